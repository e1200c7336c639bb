#include "admin/admin_job.h"

#include "admin/admin_page.h"
#include "admin/admin_script.h"

namespace trolvane {

FileWrite writeAdminPageFile(const Settings& s, const std::filesystem::path& dir) {
    return writeFileAtomically(dir / kAdminPageName, [&](std::ostream& out) {
        return writeAdminPage(out, s.adminScriptAddress);
    });
}

AdminScriptWrite writeAdminScriptFile(const Settings& s, std::string_view password,
                                      const std::filesystem::path& file) {
    if (checkAdminPassword(password) != AdminPasswordFault::None)
        return AdminScriptWrite::PasswordRefused;
    std::optional<std::string> digest = adminPasswordDigest(s.webServer, password);
    if (!digest)
        return AdminScriptWrite::DigestFailed;
    const AdminScriptOptions options = adminScriptOptions(s, std::move(*digest));
    const FileWrite written = writeFileAtomically(
        file, [&](std::ostream& out) { return writeAdminScript(out, options); });
    return written == FileWrite::Written ? AdminScriptWrite::Written
                                         : AdminScriptWrite::WriteFailed;
}

}  // namespace trolvane
