// Writing the cart script file: the job under the Create-CGI form and the command line.
#pragma once

#include <filesystem>

#include "core/atomic_file.h"
#include "core/settings.h"

namespace trolvane {

// Writes the cart script for the settings' server and language to `file`, whole or
// not at all.
FileWrite writeCartScriptFile(const Settings& s, const std::filesystem::path& file);

}  // namespace trolvane
