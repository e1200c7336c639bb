// Programs a test runs: to the end, with what they printed, or in the background (a server)
// until the test is done with them.
#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace trolvane::test {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs argv[0] (a name without a slash is looked for in the test's PATH) with exactly `env` as
// its environment, `input` on its standard input, in `cwd` when given. A program that cannot
// be started ends with status 127.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& input = {}, const fs::path& cwd = {});
// The same with the test's own environment.
ProgramRun runProgram(const std::vector<std::string>& argv);

// The test process's environment, as runProgram takes one.
std::vector<std::string> ownEnvironment();

// A program started in the background with the test's environment, its output and errors
// appended to `log`; stopped (SIGTERM, then waited for) when it goes.
class BackgroundProgram {
  public:
    BackgroundProgram() = default;
    BackgroundProgram(const std::vector<std::string>& argv, const fs::path& log);
    ~BackgroundProgram();
    BackgroundProgram(BackgroundProgram&& other) noexcept;
    BackgroundProgram& operator=(BackgroundProgram&& other) noexcept;

    // 0 when it could not be started.
    int pid() const { return m_pid; }
    // Sends `signal` and waits for the program to end.
    void stop(int signal = SIGTERM);

  private:
    int m_pid = 0;
};

}  // namespace trolvane::test
