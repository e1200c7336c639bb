// Writing the sales administration files: the jobs under the Admin form and the
// command line. The owner password is given to the job and never kept in the settings.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "admin/admin_password.h"
#include "core/atomic_file.h"
#include "core/settings.h"

namespace trolvane {

// The administration page's fixed name.
inline constexpr std::string_view kAdminPageName = "salesadm.html";

enum class AdminFilesError {
    None,
    PasswordRefused,   // checkAdminPassword found `passwordFault`: nothing is written
    PageNotWritten,    // "salesadm.html" could not be written
    NoScriptChosen,    // the person chose no file for the script; the page is written
    DigestFailed,      // no digest could be made, or the system's perl did not confirm it
    ScriptNotWritten,  // the script could not be written; an earlier one is left as it was
};

struct AdminFilesResult {
    AdminFilesError error = AdminFilesError::None;
    AdminPasswordFault passwordFault = AdminPasswordFault::None;
};

// Writes the administration files: the password checked, then "salesadm.html" into
// `pageDir`, then the script for the settings' server, holding a digest of `password`, to
// the file `scriptFile` names once the page is written (nothing when it names none). Each
// file is written whole or not at all.
AdminFilesResult writeAdminFiles(
    const Settings& s, std::string_view password, const std::filesystem::path& pageDir,
    const std::function<std::optional<std::filesystem::path>()>& scriptFile);

}  // namespace trolvane
