// Runs trolvane-cli in the test's process, as the shell would run it.
#pragma once

#include <string>
#include <vector>

namespace trolvane::test {

struct CliRun {
    int code;
    std::string out, err;
};

// Runs the command line `args` (without the program's name).
CliRun runCli(std::vector<std::string> args);

}  // namespace trolvane::test
