/*
 * Calls the command line's entry function directly, with string streams in place of standard
 * output and error, and returns its code with both texts. It also writes the settings files such a
 * run reads.
 */
#include "tests/support/cli_runner.h"

#include <fstream>
#include <sstream>

#include "cli/cli.h"

namespace trolvane::test {

CliRun runCli(std::vector<std::string> args) {
    // This insert must come before the pointers are taken, since argv points into the strings of
    // args.
    args.insert(args.begin(), "trolvane-cli");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int code = cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

CliRun runCliOn(const std::filesystem::path& settingsFile, std::vector<std::string> args) {
    args.insert(args.begin(), {"--settings", settingsFile.string()});
    return runCli(std::move(args));
}

std::filesystem::path writeSettingsFile(const std::filesystem::path& folder,
                                        const Settings& settings) {
    const std::filesystem::path file = folder / "trolvane.ini";
    std::ofstream out(file, std::ios::binary);
    writeSettings(out, settings);
    std::ostringstream choices;
    writeChoices(choices, settings);
    // The text is built in memory first, so that default choices, which write nothing, create no
    // file.
    if (!choices.str().empty())
        std::ofstream(choicesFile(file), std::ios::binary) << choices.str();
    return file;
}

}  // namespace trolvane::test
