// The administration script's own texts (those beyond the pages' fixed wording), in the
// shop's language, as Windows-1252 bytes. A "%1", "%2" or "%3" stands for a value the
// script fills in.
#pragma once

#include <string>

#include "core/language.h"

namespace trolvane {

struct AdminTexts {
    std::string title;  // of the pages that have no title of their own
    std::string requestRefused, nothingChanged;
    std::string noOrdersDirTitle, noOrdersDir, noOrdersDirAt;
    std::string postOnly, badLength, tooLarge;
    std::string ordersDirServed, unknownAction, foreignOrigin;
    std::string noMessageSent, noAddress, mailNotTaken, cannotMail;
    std::string deleteFailedTitle, deleteFailed;
    std::string statusRefused, catalogNumberRefused, stockStateRefused;
    std::string sessionEndedTitle, sessionEnded;
    std::string lockedOutTitle, lockedOut;
    std::string noGuardDir, noGuardWrite, noRandom;
    std::string signOut, signedOutTitle, signedOut, backToSignIn;
};

const AdminTexts& adminTexts(Language language);

}  // namespace trolvane
