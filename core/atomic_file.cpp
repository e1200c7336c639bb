#include "core/atomic_file.h"

#include <fstream>
#include <system_error>

#include <unistd.h>

namespace trolvane {

namespace fs = std::filesystem;

namespace {

// Writes straight into a target that is not a regular file (a device or a pipe): such a
// target cannot be replaced, and replacing it would be wrong.
FileWrite writeInPlace(const fs::path& target, const std::function<bool(std::ostream&)>& write) {
    std::ofstream out(target, std::ios::out | std::ios::trunc);
    if (!out)
        return FileWrite::NotCreated;
    bool ok = write(out);
    out.close();
    return ok && out ? FileWrite::Written : FileWrite::NotWritten;
}

}  // namespace

FileWrite writeFileAtomically(const fs::path& requested,
                              const std::function<bool(std::ostream&)>& write) {
    std::error_code ec;
    // A link is followed: the file it names is replaced, the link stays.
    fs::path target = requested;
    if (fs::is_symlink(fs::symlink_status(requested, ec))) {
        target = fs::weakly_canonical(requested, ec);
        if (ec)
            return FileWrite::NotCreated;
    }
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status))
        return FileWrite::NotCreated;
    if (fs::exists(status) && !fs::is_regular_file(status))
        return writeInPlace(target, write);

    fs::path temp = target;
    temp += ".tmp" + std::to_string(::getpid());
    std::ofstream out(temp, std::ios::out | std::ios::trunc);
    if (!out)
        return FileWrite::NotCreated;
    bool ok = write(out);
    out.close();
    ok = ok && static_cast<bool>(out);
    if (ok && fs::exists(status))  // a replaced file keeps its permissions
        fs::permissions(temp, status.permissions(), ec);
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(temp, ec);
    return ok ? FileWrite::Written : FileWrite::NotWritten;
}

}  // namespace trolvane
