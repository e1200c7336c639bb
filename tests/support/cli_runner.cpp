#include "tests/support/cli_runner.h"

#include <sstream>

#include "cli/cli.h"

namespace trolvane::test {

CliRun runCli(std::vector<std::string> args) {
    args.insert(args.begin(), "trolvane-cli");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int code = cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

}  // namespace trolvane::test
