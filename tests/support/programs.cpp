/*
 * Starts other programs for tests. runProgram forks a child with three pipes, feeds it the input,
 * collects both outputs and waits for it, while BackgroundProgram owns a child that runs on until
 * stopped. The pid in BackgroundProgram is the sign of ownership: 0 means there is nothing to
 * signal or wait for.
 */
#include "tests/support/programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

extern char** environ;

namespace trolvane::test {

namespace {

// The pointers borrow from `strings`, which must outlive the result. The closing null is the end
// mark that the exec and spawn calls need.
std::vector<char*> cStrings(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Follows the shell's convention: a program ended by SIGTERM (15) gives 143.
int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::vector<std::string> ownEnvironment() {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
    return env;
}

ProgramRun runProgram(const std::vector<std::string>& argv) {
    return runProgram(argv, ownEnvironment());
}

ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& input, const fs::path& cwd) {
    int in[2], out[2], err[2];
    // Close-on-exec drops the child's spare pipe ends when the program starts; dup2 clears the
    // flag on 0, 1 and 2. Otherwise the child would hold the write end of its own input and never
    // see it end.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    auto args = cStrings(argv);
    auto envp = cStrings(env);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        // execvpe returns only on failure, and it searches the PATH of this process, not the one
        // in `env`. _exit leaves without running the test process's exit handlers or flushing its
        // copied buffers.
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    // The parent must give up its copies of the child's ends, or the reads below would never reach
    // end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);

    ProgramRun run;
    std::size_t written = 0;
    int toChild = in[1];
    if (input.empty()) {
        close(toChild);
        toChild = -1;
    }
    std::vector<pollfd> fds;
    bool outOpen = true, errOpen = true;
    // Both outputs are read in one loop, because reading one to its end first could leave the
    // child blocked on a full pipe for the other. The loop ends when both are closed, or when 20
    // seconds pass with no pipe ready.
    while (outOpen || errOpen) {
        fds.clear();
        if (outOpen)
            fds.push_back({out[0], POLLIN, 0});
        if (errOpen)
            fds.push_back({err[0], POLLIN, 0});
        if (toChild >= 0)
            fds.push_back({toChild, POLLOUT, 0});
        if (poll(fds.data(), fds.size(), 20000) <= 0)
            break;
        for (const auto& p : fds) {
            // Hang-ups count as well as data: the read then returns 0, which marks that stream as
            // finished.
            if (!p.revents)
                continue;
            if (p.fd == toChild) {
                const ssize_t n = write(toChild, input.data() + written, input.size() - written);
                if (n > 0)
                    written += static_cast<std::size_t>(n);
                // Closing the pipe after the last byte is what tells the child that its input has
                // ended.
                if (n < 0 || written == input.size()) {
                    close(toChild);
                    toChild = -1;
                }
                continue;
            }
            char buffer[8192];
            const ssize_t n = read(p.fd, buffer, sizeof buffer);
            std::string& target = p.fd == out[0] ? run.out : run.err;
            if (n > 0) {
                target.append(buffer, static_cast<std::size_t>(n));
            } else {
                (p.fd == out[0] ? outOpen : errOpen) = false;
            }
        }
    }
    if (toChild >= 0)
        close(toChild);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = exitStatus(status);
    return run;
}

// posix_spawnp, unlike a fork, reports a program that cannot be started.
BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv, const fs::path& log) {
    auto args = cStrings(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Each stream opens the log on its own, and O_APPEND keeps the two from writing over each
    // other.
    for (int stream : {1, 2})
        posix_spawn_file_actions_addopen(&actions, stream, log.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProgram::~BackgroundProgram() {
    stop();
}

BackgroundProgram::BackgroundProgram(BackgroundProgram&& other) noexcept
    : m_pid(std::exchange(other.m_pid, 0)) {}

// The program this object already runs is stopped first, or its pid would be lost. The source is
// left with 0, so only one object stops the program.
BackgroundProgram& BackgroundProgram::operator=(BackgroundProgram&& other) noexcept {
    if (this != &other) {
        stop();
        m_pid = std::exchange(other.m_pid, 0);
    }
    return *this;
}

void BackgroundProgram::stop(int signal) {
    // The check makes a second stop harmless and matters for 0, which kill would take as the whole
    // process group. Clearing the pid after the wait keeps a later call from signalling a process
    // that reuses it.
    if (m_pid > 0) {
        ::kill(m_pid, signal);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
}

}  // namespace trolvane::test
