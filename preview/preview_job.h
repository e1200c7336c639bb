// Starting a shop preview, shared by the main window's Preview button and the command line.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/price_list.h"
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
    catalogue::PriceListOutcome priceList;  // made again from the pages, with prices checked
};

// With prices checked, makes the shop's price list again from its pages, so the preview takes
// the orders the pages offer; then copies the shop in `shopFolder` to its preview place, its
// scripts written again from `settings` (prepareShop), and serves it on `port` (0: any free
// port). `page`, when given,
// is the page to open first; else the first of pagesInOrder. "/" serves startPageHtml.
PreviewSession startPreview(const std::filesystem::path& shopFolder, int port,
                            const Settings& settings, const std::filesystem::path& page = {});

// The shop's pages in the order the preview offers them: first the page `settings` name as the
// shop's address (the refresh address's last part; one ending in "/" names "index.html", as a
// web server serves the folder), then the catalogue pages (one-page catalogues and the indexes
// of runs of product pages, the one written last at the top), the other pages likewise, the
// product pages of runs, the order-status and administration pages last.
std::vector<std::string> pagesInOrder(const PreparedShop& shop, const Settings& settings);

// The page the preview serves at "/": a link to each of `pages`, in their order.
std::string startPageHtml(const std::vector<std::string>& pages);

// What went wrong, said for the shop owner: what is missing and how to get it.
std::string problemText(PreviewProblem problem, const std::filesystem::path& shopFolder, int port);

}  // namespace trolvane::preview
