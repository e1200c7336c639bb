// Loaded into a writer under test (LD_PRELOAD) to cut it short at a chosen point. The points
// are every write to a regular file and every rename, in the order the writer reaches them.
//
//   TROLVANE_KILL_AT      the point (from 1) where the process kills itself with SIGKILL: at a
//                         write, after writing half of its bytes; at a rename, before it
//   TROLVANE_KILL_POINTS  a file that receives, at a normal exit, the number of points passed
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

long g_points = 0;

long killAt() {
    static const long at = [] {
        const char* value = std::getenv("TROLVANE_KILL_AT");
        return value ? std::atol(value) : 0L;
    }();
    return at;
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isRegularFile(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// True when this point is the one to die at.
bool atKillPoint() {
    ++g_points;
    return g_points == killAt();
}

void die() {
    kill(getpid(), SIGKILL);
    pause();
}

// Writes the number of points passed when the writer ends normally.
__attribute__((destructor)) void reportPoints() {
    const char* file = std::getenv("TROLVANE_KILL_POINTS");
    if (!file)
        return;
    const std::string count = std::to_string(g_points) + "\n";
    const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    (void)real<ssize_t (*)(int, const void*, size_t)>("write")(fd, count.data(), count.size());
    close(fd);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
    static const auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (isRegularFile(fd) && atKillPoint()) {
        (void)realWrite(fd, buffer, size / 2);
        die();
    }
    return realWrite(fd, buffer, size);
}

extern "C" ssize_t writev(int fd, const struct iovec* parts, int count) {
    static const auto realWritev = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (isRegularFile(fd) && atKillPoint()) {
        if (count > 0) {
            const struct iovec half = {parts[0].iov_base, parts[0].iov_len / 2};
            (void)realWritev(fd, &half, 1);
        }
        die();
    }
    return realWritev(fd, parts, count);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto realRename = real<int (*)(const char*, const char*)>("rename");
    if (atKillPoint())
        die();
    return realRename(from, to);
}
