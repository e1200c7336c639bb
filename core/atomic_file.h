// Writing a whole file so that a failure never leaves half of it: the text goes
// to a temporary file beside the target, which is renamed into place once complete.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

namespace trolvane {

enum class FileWrite {
    Written,
    NotCreated,  // the temporary file could not be created: the folder is not writable
    NotWritten,  // writing or renaming failed; the old file, if any, is left as it was
};

// Opens the temporary file as a text stream (the platform's line ends), lets `write` fill
// it and renames it to `target`. `write` may return false to report an error of its own,
// which counts as NotWritten.
FileWrite writeFileAtomically(const std::filesystem::path& target,
                              const std::function<bool(std::ostream&)>& write);

}  // namespace trolvane
