// Runs trolvane-cli in the test's process, as the shell would run it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"

namespace trolvane::test {

struct CliRun {
    int code;
    std::string out, err;
};

// Runs the command line `args` (without the program's name).
CliRun runCli(std::vector<std::string> args);
// The same on the settings file `settingsFile`: "--settings FILE" before `args`.
CliRun runCliOn(const std::filesystem::path& settingsFile, std::vector<std::string> args);

// Writes `settings` as `folder`/trolvane.ini, with its choices file when they are not the
// defaults, and returns the settings file.
std::filesystem::path writeSettingsFile(const std::filesystem::path& folder,
                                        const Settings& settings);

}  // namespace trolvane::test
