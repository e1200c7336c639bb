#include "core/mail_addresses.h"

namespace trolvane {

bool shareMailAddresses(Settings& s) {
    if (s.orderEmail.empty() && s.enquiryEmail.empty())
        return false;
    if (s.enquiryEmail.empty())
        s.enquiryEmail = s.orderEmail;
    if (s.orderEmail.empty())
        s.orderEmail = s.enquiryEmail;
    return true;
}

}  // namespace trolvane
