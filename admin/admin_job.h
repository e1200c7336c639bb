// Writing the sales administration files: the jobs under the Admin form and the
// command line. The owner password is given to the job and never kept in the settings.
#pragma once

#include <filesystem>
#include <string_view>

#include "admin/admin_password.h"
#include "core/atomic_file.h"
#include "core/settings.h"

namespace trolvane {

// The administration page's fixed name.
inline constexpr std::string_view kAdminPageName = "salesadm.html";

// Writes "salesadm.html" into `dir`, whole or not at all; its forms post to adminScriptAddress.
FileWrite writeAdminPageFile(const Settings& s, const std::filesystem::path& dir);

enum class AdminScriptWrite {
    Written,
    PasswordRefused,  // checkAdminPassword finds a fault: nothing is written
    DigestFailed,     // no digest could be made, or the system's perl did not confirm it
    WriteFailed,      // the file could not be written; an earlier one is left as it was
};

// Writes the administration script for the settings' server to `file`, whole or not at
// all, holding a digest of `password` made for it.
AdminScriptWrite writeAdminScriptFile(const Settings& s, std::string_view password,
                                      const std::filesystem::path& file);

}  // namespace trolvane
