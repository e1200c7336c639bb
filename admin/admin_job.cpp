/*
 * Runs the steps that produce the administration page and script, stopping at the first failure,
 * so that the error returned also tells which files have been written.
 */
#include "admin/admin_job.h"

#include "admin/admin_page.h"
#include "admin/admin_script.h"

namespace trolvane {

AdminFilesResult writeAdminFiles(
    const Settings& s, std::string_view password, const std::filesystem::path& pageDir,
    const std::function<std::optional<std::filesystem::path>()>& scriptFile) {
    // Comes first so that a refused password leaves both files untouched.
    if (const AdminPasswordFault fault = checkAdminPassword(password);
        fault != AdminPasswordFault::None)
        return {AdminFilesError::PasswordRefused, fault};
    if (writeFileAtomically(pageDir / kAdminPageName, [&](std::ostream& out) {
            return writeAdminPage(out, s.adminScriptAddress, s.pageStyle);
        }) != FileWrite::Written)
        return {AdminFilesError::PageNotWritten};
    const std::optional<std::filesystem::path> file = scriptFile();
    if (!file)
        return {AdminFilesError::NoScriptChosen};
    // Made for the chosen server and only after a file is chosen; the digest, not the password,
    // goes into the script's options.
    std::optional<std::string> digest = adminPasswordDigest(s.webServer, password);
    if (!digest)
        return {AdminFilesError::DigestFailed};
    const AdminScriptOptions options = adminScriptOptions(s, std::move(*digest));
    if (writeFileAtomically(*file, [&](std::ostream& out) {
            return writeAdminScript(out, options);
        }) != FileWrite::Written)
        return {AdminFilesError::ScriptNotWritten};
    return {};
}

}  // namespace trolvane
