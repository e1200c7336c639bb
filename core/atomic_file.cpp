#include "core/atomic_file.h"

#include <cerrno>
#include <ext/stdio_filebuf.h>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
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

// Opens `path` for syncing: a file or a folder, read-only, links not followed in the last
// step. -1 when it cannot be opened.
int openForSync(const fs::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

bool syncOpened(const fs::path& path, int (*sync)(int)) {
    const int fd = openForSync(path);
    if (fd < 0)
        return false;
    const bool ok = sync(fd) == 0;
    ::close(fd);
    return ok;
}

// The file a write replaces: a link is followed, so the file it names is replaced and the
// link stays. Empty when the link cannot be followed.
fs::path replacedFile(const fs::path& requested) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(requested, ec)))
        return requested;
    fs::path target = fs::weakly_canonical(requested, ec);
    return ec ? fs::path() : target;
}

// The pending file of the file a write replaces.
fs::path pendingOf(const fs::path& replaced) {
    fs::path temp = replaced;
    temp += ".tmp" + std::to_string(::getpid());
    return temp;
}

// Creates a temporary file of a new name beside `target`, as mkstemp does, but with the
// permissions a new file gets from the umask: nothing that already has the name (a file, or a
// link someone placed there) is ever opened. -1 when none can be created.
int createTemporaryBeside(const fs::path& target, fs::path& temp) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target;
        temp += ".tmp" + std::to_string(random() % 1000000000);
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Moves a complete temporary file over `target`: a replaced file keeps its permissions. False
// when it could not be placed (the temporary file is then removed).
bool placeOver(const fs::path& temp, const fs::path& target) {
    std::error_code ec;
    bool ok = !target.empty();
    const fs::file_status status = fs::status(target, ec);
    if (ok && fs::exists(status))
        fs::permissions(temp, status.permissions(), ec);
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}

}  // namespace

fs::path pendingPath(const fs::path& target) {
    const fs::path replaced = replacedFile(target);
    return pendingOf(replaced.empty() ? target : replaced);
}

bool placePending(const fs::path& requested) {
    const fs::path target = replacedFile(requested);
    return placeOver(pendingOf(target.empty() ? requested : target), target);
}

bool syncPending(const fs::path& folder) {
#ifdef __linux__
    return syncOpened(folder.empty() ? fs::path(".") : folder, ::syncfs);
#else
    bool ok = true;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            ok = syncOpened(entry.path(), ::fsync) && ok;
    return ok && !ec;
#endif
}

bool syncFolder(const fs::path& folder) {
    return syncOpened(folder.empty() ? fs::path(".") : folder, ::fsync);
}

void discardPending(const fs::path& target) {
    std::error_code ec;
    fs::remove(pendingPath(target), ec);
}

std::optional<std::string> readWholeFile(const fs::path& file) {
    std::error_code ec;
    if (fs::is_directory(file, ec))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return bytes;
}

FileWrite writeFileAtomically(const fs::path& requested,
                              const std::function<bool(std::ostream&)>& write) {
    std::error_code ec;
    const fs::path target = replacedFile(requested);
    if (target.empty())
        return FileWrite::NotCreated;
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status))
        return FileWrite::NotCreated;
    if (fs::exists(status) && !fs::is_regular_file(status))
        return writeInPlace(target, write);

    fs::path temp;
    const int fd = createTemporaryBeside(target, temp);
    if (fd < 0)
        return FileWrite::NotCreated;
    bool ok;
    {
        __gnu_cxx::stdio_filebuf<char> file(fd, std::ios::out);
        std::ostream out(&file);
        ok = write(out) && out.flush() && ::fsync(fd) == 0;
    }  // the buffer closes the file
    if (!ok) {
        fs::remove(temp, ec);
        return FileWrite::NotWritten;
    }
    if (!placeOver(temp, target))
        return FileWrite::NotWritten;
    syncFolder(target.parent_path());
    return FileWrite::Written;
}

}  // namespace trolvane
