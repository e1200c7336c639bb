// Writing the owner's page with its cart buttons: the job under the Own Catalogue form and
// the command line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/page_options.h"
#include "catalogue/page_style.h"
#include "catalogue/price_list.h"

namespace trolvane::catalogue {

struct OwnPageResult {
    bool written = false;                    // false: an earlier file of that name is kept
    std::vector<std::string> imagesWritten;  // the button images put beside the page
    PriceListOutcome priceList = {};         // with `keepPriceList`, beside the page
    StylesheetWrite stylesheet = StylesheetWrite::NotNeeded;  // beside the page
};

// Writes `page` to `file`, whole or not at all, then beside it the images of the buttons it
// shows, each only where no file of its name is there yet. With `keepPriceList` (the cart
// script checks prices) the products the page offers go into the price list beside it; in the
// current `style` the page gets the `lang` of the shop's `language` and the viewport where it
// lacks them (withPhoneHead), and the stylesheet its cart buttons link to goes beside it too.
OwnPageResult writeOwnPage(const std::filesystem::path& file, std::string_view page,
                           const CartButtons& buttons, bool keepPriceList = false,
                           PageStyle style = PageStyle::Classic,
                           Language language = Language::English);

}  // namespace trolvane::catalogue
