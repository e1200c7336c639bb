// Program start to the main window shown: the desktop program against a bare Qt main window
// built in the same tree, and against the same window showing one line of text (what loading
// the fonts adds to any window that shows text). Each start is a fresh process on the offscreen platform, with the
// probe (window_shown_probe) preloaded to end it once its main window is shown and painted;
// the time from fork to exit is the start. The programs take turns, so that both see the
// same load, and the medians are compared.
//
// Run: build/bench/window_start_bench [RUNS]   (RUNS starts of each, default 30)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Start {
    double wallMs = 0;
    double cpuMs = 0;
};

// A place of its own for the programs: no settings file, a fresh configuration folder.
fs::path scratch() {
    const fs::path dir =
        fs::temp_directory_path() / ("trolvane-window-bench-" + std::to_string(getpid()));
    for (const char* sub : {"work", "config", "home", "runtime"}) fs::create_directories(dir / sub);
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    return dir;
}

struct Program {
    const char* title;
    const char* file;
    const char* option;  // nullptr: none
};

Start start(const Program& program, const fs::path& dir) {
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("LD_PRELOAD", WINDOW_SHOWN_PROBE, 1);
        setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("HOME", (dir / "home").c_str(), 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir((dir / "work").c_str()) != 0)
            _exit(126);
        execl(program.file, program.file, program.option, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const auto deadline = began + std::chrono::seconds(60);
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            std::fprintf(stderr, "%s showed no main window within a minute\n", program.title);
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed to start (status %d)\n", program.title, status);
        std::exit(1);
    }
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count(),
        ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
    const fs::path dir = scratch();
    const Program programs[] = {{"bare Qt main window", BARE_WINDOW, nullptr},
                                {"the same with a line of text", BARE_WINDOW, "--text"},
                                {"trolvane", TROLVANE_PROGRAM, nullptr}};
    constexpr int kPrograms = std::size(programs);
    std::vector<double> wall[kPrograms], cpu[kPrograms];
    for (int run = -2; run < runs; ++run) {  // two starts of each first, to warm the caches
        for (int p = 0; p < kPrograms; ++p) {
            const Start s = start(programs[p], dir);
            if (run >= 0) {
                wall[p].push_back(s.wallMs);
                cpu[p].push_back(s.cpuMs);
            }
        }
    }
    fs::remove_all(dir);
    std::printf("%-30s %10s %10s   (median of %d starts)\n", "", "wall ms", "CPU ms", runs);
    for (int p = 0; p < kPrograms; ++p)
        std::printf("%-30s %10.1f %10.1f\n", programs[p].title, median(wall[p]), median(cpu[p]));
    std::printf(
        "start to main window shown: trolvane / bare = %.2f (goal: at most 1.5); CPU %.2f\n",
        median(wall[2]) / median(wall[0]), median(cpu[2]) / median(cpu[0]));
    std::printf("trolvane / bare with a line of text = %.2f; CPU %.2f\n",
                median(wall[2]) / median(wall[1]), median(cpu[2]) / median(cpu[1]));
    return 0;
}
