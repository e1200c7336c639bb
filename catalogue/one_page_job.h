// Saving a one-page catalogue: the page with a waiting product list inserted, and the
// order-status page beside it. Shared by the one-page form and the command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/page_style.h"
#include "catalogue/price_list.h"
#include "core/settings.h"

namespace trolvane::catalogue {

// The three fields of the one-page form that Save copies into the settings.
struct OnePageFields {
    std::string cartScriptAddress;
    std::string catalogTitle;
    std::string orderEmail;
};

enum class OnePageError {
    None,
    PageNotCreated,        // the page's folder takes no file; nothing was changed
    PageNotWritten,        // the page could not be written; an earlier page is kept
    StatusPageNotWritten,  // the page was written, "ordrstat.html" was not
};

struct OnePageResult {
    OnePageError error = OnePageError::None;
    std::filesystem::path page;  // the page's absolute path
    bool listPlaced = false;     // the waiting list went into the page and its file is gone
    bool listLeft = false;       // a list was waiting but the page has no place for it
    // The price list kept beside the page while prices are checked.
    PriceListOutcome priceList = {};
    StylesheetWrite stylesheet = StylesheetWrite::NotNeeded;  // beside the page
};

// Copies `fields` into the settings once the page's file is created, writes the page from
// `pageText` with the list waiting in `listFolder` (if any) inserted, removes the list's
// file once the page holding it is written, then writes "ordrstat.html" beside the page.
// While the cart script checks prices, the page's products go into the price list beside it.
OnePageResult buildOnePage(Settings& s, const OnePageFields& fields, std::string_view pageText,
                           const std::filesystem::path& pageFile,
                           const std::optional<std::filesystem::path>& listFolder);

}  // namespace trolvane::catalogue
