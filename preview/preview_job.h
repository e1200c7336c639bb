// Starting a shop preview, shared by the main window's Preview button and the command line.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "preview/preview_server.h"
#include "preview/preview_shop.h"

namespace trolvane::preview {

enum class PreviewProblem {
    None,
    PerlMissing,
    NotAFolder,
    NoPages,
    NoCartScript,
    NotCopied,
    PortInUse,
    NotStarted,
};

struct PreviewSession {
    PreviewProblem problem = PreviewProblem::None;
    PreparedShop shop;
    std::unique_ptr<PreviewServer> server;  // serving while the session lives
    std::string pageAddress;                // the page to open first
};

// Copies the shop in `shopFolder` to its preview place, its scripts written again from
// `settings` (prepareShop), and serves it on `port` (0: any free port). `page`, when given,
// is the page to open first; else the page last written.
PreviewSession startPreview(const std::filesystem::path& shopFolder, int port,
                            const Settings& settings, const std::filesystem::path& page = {});

// What went wrong, said for the shop owner: what is missing and how to get it.
std::string problemText(PreviewProblem problem, const std::filesystem::path& shopFolder, int port);

}  // namespace trolvane::preview
