/*
 * Keeps the record of what was sent to a target and works out from it what the next publish has to
 * do. readManifest loads that record, makePlan holds it against the folder's files and the
 * server's two listings, and writeManifest stores a record in the form readManifest takes back.
 * makePlan touches neither disk nor server: it returns the actions and two counts.
 */
#include "publish/publish_plan.h"

#include <cstdlib>
#include <sstream>

#include "core/atomic_file.h"
#include "core/text_lines.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kManifestHead = "trolvane publish manifest 1";

const Listing& listingFor(FileRole role, const Listing& pages, const Listing& scripts) {
    return goesWithScripts(role) ? scripts : pages;
}

}  // namespace

fs::path publishDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "trolvane" / "publish";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "trolvane" / "publish";
}

// Hashing gives a name of fixed length with no slash in it: 24 hex digits and ".manifest". The
// line break between the addresses keeps "a" with "bc" apart from "ab" with "c".
fs::path manifestFile(const std::string& pagesTarget, const std::string& scriptsTarget) {
    return publishDataFolder() /
           (sha256Hex(pagesTarget + "\n" + scriptsTarget).substr(0, 24) + ".manifest");
}

Manifest readManifest(const fs::path& file) {
    Manifest manifest;
    const std::optional<std::string> text = readWholeFile(file);
    if (!text)
        return manifest;
    const std::vector<std::string_view> lines = fileLines(*text);
    if (lines.empty() || lines[0] != kManifestHead)
        return manifest;  // a file of another kind: everything is sent again
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream in{std::string(lines[i])};
        Sent sent;
        std::string path;
        // The path comes last and runs to the end of the line, so it may hold spaces. A line that
        // does not parse is passed over, and its file then counts as not sent before.
        if (in >> sent.digest >> sent.size && in.get() == ' ' && std::getline(in, path) &&
            sent.digest.size() == 64)
            manifest[path] = sent;
    }
    return manifest;
}

bool writeManifest(const fs::path& file, const Manifest& manifest) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return writeFileAtomically(file, [&](std::ostream& out) {
               out << kManifestHead << '\n';
               for (const auto& [path, sent] : manifest)
                   out << sent.digest << ' ' << sent.size << ' ' << path << '\n';
               return bool(out);
           }) == FileWrite::Written;
}

Plan makePlan(const std::vector<LocalFile>& local, const Manifest& manifest, const Listing& pages,
              const Listing& scripts, bool deleteGone) {
    Plan plan;
    std::map<std::string, bool> here;
    for (const LocalFile& f : local) {
        here[f.file.path] = true;
        const Listing& listing = listingFor(f.file.role, pages, scripts);
        const auto onServer = listing.find(f.file.path);
        const auto before = manifest.find(f.file.path);
        // The server's listing decides first: a file it lacks is sent even if the manifest knows
        // it. With equal digests but 10 bytes here and 7 on the server, the file is replaced.
        if (onServer == listing.end()) {
            plan.actions.push_back({ActionKind::Send, f.file, f.sent});
        } else if (before == manifest.end() || before->second != f.sent ||
                   onServer->second != f.sent.size) {
            plan.actions.push_back({ActionKind::Replace, f.file, f.sent});
        } else {
            ++plan.unchanged;
        }
    }
    for (const auto& [path, sent] : manifest) {
        if (here.count(path))
            continue;
        FileRole role;
        if (!roleOf(fs::path(path).filename().string(), role))
            continue;
        if (!listingFor(role, pages, scripts).count(path))
            continue;
        if (deleteGone)
            plan.actions.push_back({ActionKind::Delete, {path, role}, sent});
        else
            ++plan.keptOnServer;
    }
    return plan;
}

}  // namespace trolvane::publish
