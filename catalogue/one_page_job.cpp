/*
 * Saves the page first and lets the rest depend on it: the waiting list is read into memory, and
 * the page is written through a callback that also updates the settings. A failed page write
 * returns before the list's file, the stylesheet, the price list or the status page is touched.
 * The later steps read the settings the callback changed, so they must stay behind it.
 */
#include "catalogue/one_page_job.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "catalogue/one_page.h"
#include "catalogue/product_list.h"
#include "catalogue/product_list_checks.h"
#include "core/atomic_file.h"

namespace trolvane::catalogue {

namespace fs = std::filesystem;

namespace {

// The text of the list waiting in `folder`; nothing when there is none.
std::optional<std::string> waitingList(const std::optional<fs::path>& folder) {
    if (!folder)
        return std::nullopt;
    std::ifstream in(*folder / kProductListFile, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    // An empty file gives an empty string rather than nullopt, so it still counts as a waiting
    // list.
    text << in.rdbuf();
    return text.str();
}

}  // namespace

OnePageResult buildOnePage(Settings& s, const OnePageFields& fields, std::string_view pageText,
                           const fs::path& pageFile, const std::optional<fs::path>& listFolder) {
    OnePageResult result;
    std::error_code ec;
    // Made absolute first because the parent_path() of a bare name such as "shop.html" is empty,
    // and the files beside the page are placed by it.
    result.page = fs::absolute(pageFile, ec);
    const std::optional<std::string> list = waitingList(listFolder);
    bool listPlaced = false;
    const FileWrite page = writeFileAtomically(result.page, [&](std::ostream& out) {
        s.cartScriptAddress = fitWidth(fields.cartScriptAddress, 128);
        s.catalogTitle = fitWidth(fields.catalogTitle, 128);
        s.orderEmail = fitWidth(fields.orderEmail, 120);
        OnePageOptions o = onePageOptions(s);
        // The list becomes part of the page, so a price under a cent in either text sets this for
        // the whole page.
        o.unroundedPrices = std::ranges::any_of(
            pricesInPage(std::string(pageText) + list.value_or("")),
            [](const PriceEntry& entry) { return isSubCentPrice(entry.price); });
        listPlaced = writeOnePageCatalogue(out, pageText, o, list.value_or(""));
        return true;
    });
    if (page == FileWrite::NotCreated) {
        result.error = OnePageError::PageNotCreated;
        return result;
    }
    if (page == FileWrite::NotWritten) {
        result.error = OnePageError::PageNotWritten;
        return result;
    }
    // The list is consumed only once the page holding it is safely written.
    if (list && listPlaced)
        fs::remove(*listFolder / kProductListFile, ec);
    // With no list waiting both flags stay false, even when the page has the marker.
    result.listPlaced = list && listPlaced;
    result.listLeft = list && !listPlaced;
    result.stylesheet = writeShopStylesheet(result.page.parent_path(), s.pageStyle);
    if (s.checkPrices)
        result.priceList = keepPricesOfPages(result.page.parent_path(), {result.page});

    const FileWrite status =
        writeFileAtomically(result.page.parent_path() / kOrderStatusFile, [&](std::ostream& out) {
            writeOrderStatusPage(out, onePageOptions(s));
            return true;
        });
    // This failure is only reported: the page stays written and a list file already removed is not
    // brought back.
    if (status != FileWrite::Written)
        result.error = OnePageError::StatusPageNotWritten;
    return result;
}

}  // namespace trolvane::catalogue
