// The administration page "salesadm.html": three password forms (one order, all
// orders, the stock list) that post to the administration script.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace trolvane {

// Writes the page whose forms post to `adminCgiFile`. Returns false when writing to
// `out` failed.
bool writeAdminPage(std::ostream& out, std::string_view adminCgiFile);

}  // namespace trolvane
