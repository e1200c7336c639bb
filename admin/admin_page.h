// The administration page "salesadm.html": three password forms (one order, all
// orders, the stock list) that post to the administration script.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace trolvane {

// Writes the page whose forms post to `adminCgiFile`; the current `style` links the shop's
// stylesheet beside it and labels its fields. Returns false when writing to `out` failed.
bool writeAdminPage(std::ostream& out, std::string_view adminCgiFile,
                    PageStyle style = PageStyle::Classic);

}  // namespace trolvane
