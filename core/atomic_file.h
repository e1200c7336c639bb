// Writing a whole file so that a failure never leaves half of it: the text goes
// to a temporary file beside the target, which is synced to the disk and renamed into place
// once complete, so that a crash of the computer, too, leaves the old file or the new one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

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

// For a run that writes many files and places all of them or none: each file is written to
// its pending path beside the target, and the run places them only once all are complete.
// The pending path is derived from the target alone, so a run of any size keeps nothing per
// file in memory.
std::filesystem::path pendingPath(const std::filesystem::path& target);
// Syncs the complete pending files of a run to the disk in one pass, before they are placed:
// one sync of the file system that holds `folder`, however many files the run wrote. False
// when the disk reported an error.
bool syncPending(const std::filesystem::path& folder);
// Syncs `folder`'s entries once files have been renamed into it.
bool syncFolder(const std::filesystem::path& folder);
// Renames the complete pending file of `target` into place; a replaced file keeps its
// permissions and a link keeps naming the file it named. False when it could not be placed
// (the pending file is then removed).
bool placePending(const std::filesystem::path& target);
// Removes the pending file of `target`, if there is one.
void discardPending(const std::filesystem::path& target);

// The bytes of a whole file; nothing when it cannot be opened or read (a folder included).
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

}  // namespace trolvane
