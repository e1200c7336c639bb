// What a publish does: the shop's files against what was sent before (the manifest kept on
// this computer) and what the server holds (its listing), turned into one action per file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/sha256.h"
#include "publish/shop_files.h"

namespace trolvane::publish {

// A file as sent: the SHA-256 digest (hex) and size of its bytes.
struct Sent {
    std::string digest;
    std::uint64_t size = 0;
    bool operator==(const Sent&) const = default;
};

// Keyed by the file's path relative to the shop folder.
using Manifest = std::map<std::string, Sent>;

// The program's own folder for what publishing keeps between runs, in its data folder.
std::filesystem::path publishDataFolder();

// The manifest's file for a target, in the program's data folder: one per pages' and
// scripts' address (the password never part of them).
std::filesystem::path manifestFile(const std::string& pagesTarget,
                                   const std::string& scriptsTarget);
Manifest readManifest(const std::filesystem::path& file);
bool writeManifest(const std::filesystem::path& file, const Manifest& manifest);

// The server's regular files by their path relative to the pages' or scripts' folder.
using Listing = std::map<std::string, std::uint64_t>;

enum class ActionKind { Send, Replace, Delete };

struct Action {
    ActionKind kind = ActionKind::Send;
    ShopFile file;
    Sent sent;  // for Send and Replace
};

struct Plan {
    std::vector<Action> actions;  // sends and replaces first, then deletes
    std::size_t unchanged = 0;
    std::size_t keptOnServer = 0;  // files gone here that stay on the server (no delete asked)
};

struct LocalFile {
    ShopFile file;
    Sent sent;
};

// Sends a file the server lacks, replaces one whose digest differs from the manifest's or
// whose size differs from the server's; with `deleteGone`, deletes files this program sent
// (the manifest's) that are gone from the folder and are still on the server. Nothing the
// program did not send is ever deleted.
Plan makePlan(const std::vector<LocalFile>& local, const Manifest& manifest, const Listing& pages,
              const Listing& scripts, bool deleteGone);

}  // namespace trolvane::publish
