// A run of the multiple product pages: a page for each product of a product details file and
// an index page linking them, in the built-in layout or the owner's template. Shared by the
// Multiple Catalogues form and the command line; the questions a run asks go to hooks.
//
// A run places all its pages or none: every page is written beside its final name and the
// pages are put in place only once the last one is complete, so a run that is cancelled,
// stopped or fails while writing leaves the folder as it was. (Should a rename fail while the
// pages are put in place, those placed before it stay.)
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/page_style.h"
#include "catalogue/price_list.h"
#include "catalogue/product_block.h"
#include "catalogue/product_pages.h"
#include "core/settings.h"

namespace trolvane::catalogue {

// A product details file read for the form's box: taken as Windows-1252 bytes unless it is
// valid UTF-8 holding non-ASCII text; lines whole (LF or CR LF), empty ones dropped, each
// followed by "\n".
struct ProductDetailsFile {
    std::string text = {};
    bool opened = true;
    // Reading stopped at the line that brought the count of characters (each line's
    // characters before its first control character) to the limit; the text holds the lines
    // before it.
    bool limitReached = false;
};
ProductDetailsFile readProductDetails(const std::filesystem::path& file,
                                      std::optional<std::size_t> limit = std::nullopt);
// The count of characters at which the form's box asks before reading on.
inline constexpr std::size_t kDetailsBoxLimit = 32000;
inline constexpr std::size_t kDetailsBoxCapacity = 32767;

// The longest base name a run takes.
inline constexpr std::size_t kBaseNameLimit = 15;

// Where a run's product details come from: the form's box, or a file read as
// readProductDetails reads it, line by line however long it is.
struct ProductDetails {
    std::string_view text = {};
    std::filesystem::path file = {};  // read when given, in place of the text
};

struct PagesRequest {
    ProductDetails details = {};
    std::filesystem::path folder = {};  // where the pages go
    std::string baseName = {};          // the pages are base.html and base_N.html
    bool index = true;                  // write the index page
    // The owner's template file; the built-in layout when none is given.
    std::filesystem::path ownTemplate = {};
    // The owner's word that prices under a cent (isSubCentPrice) go into the pages unrounded.
    bool allowSubCent = false;
    // A product without a mandatory value (isMandatory) ends the run, whether warnings are
    // asked or not; off, the missing-items question decides, as it does for the other values.
    bool stopAtMandatoryMissing = false;
};

// A product page needs its price and name: the values the missing-items warning calls
// mandatory.
bool isMandatory(ProductKey key);

enum class MissingAnswer {
    GoOn,
    GoOnWithoutWarnings,  // and ask no more until the program ends
    Cancel,
};

// What a run asks while it goes. Every hook may be left empty: then existing pages are
// replaced, missing items pass and the run is never stopped.
struct PagesHooks {
    // Asked once, before anything is written, when `count` of the run's pages (the first of
    // them `first`) exist already. False keeps them and ends the run.
    std::function<bool(std::size_t count, const std::filesystem::path& first)> replaceExisting = {};
    // Asked for product `number` (from 0) with values missing, unless the warnings are off.
    std::function<MissingAnswer(int number, const std::vector<ProductKey>& missing)> missing = {};
    // Told after each page; false stops the run there.
    std::function<bool(std::size_t written, std::size_t total)> progress = {};
};

enum class PagesError {
    None,
    BaseNameMissing,
    BaseNameTooLong,  // longer than kBaseNameLimit
    BaseNameInvalid,  // it names another folder
    TemplateNotRead,
    DetailsNotRead,
    NoProducts,     // no "}" line ends a product
    ValueTooLong,   // a product's value that would change its order is too long
    PriceNotPlain,  // a product's price is not a plain number (isPlainPrice)
    PriceSubCent,   // a product's price is under a cent, without `allowSubCent`
    ReplaceRefused,
    Cancelled,         // at the missing items of a product
    MandatoryMissing,  // a product lacks a mandatory value, with stopAtMandatoryMissing
    Stopped,           // between pages
    IndexNotCreated,
    PageNotCreated,
    NotWritten,  // a page could not be written or put in place
};

struct PagesResult {
    PagesError error = PagesError::None;
    int lastProduct = -1;  // the number of the last product page
    int product = -1;      // the product a refused value, a cancel or a missing value belongs to
    std::vector<ProductKey> missing = {};  // the values a MandatoryMissing product lacks
    ProductKey refused = ProductKey::Price;
    std::string subCentPrice = {};                // the price of a PriceSubCent refusal
    std::filesystem::path file = {};              // the file that could not be created or written
    std::vector<std::string> imagesWritten = {};  // button images written beside the pages
    PriceListOutcome priceList = {};              // while prices are checked, beside the pages
    StylesheetWrite stylesheet = StylesheetWrite::NotNeeded;  // beside the pages
};

// Writes the owner's template from the editor's text (see ownTemplateText) to the template
// file in `folder`, whole or not at all. False when it could not be written.
bool writeOwnTemplateFile(const std::filesystem::path& folder, std::string_view editorText);

// The names of a run's files.
std::string indexFileName(std::string_view baseName);
std::string pageFileName(std::string_view baseName, int number);

// Runs the pages with the product page options of `s`. The heading values a file gives carry
// over into `s.productHeading` for later runs; the warnings' switch is `s.noMoreWarning`;
// `s.summaryPage` records whether the run writes an index. While prices are checked, the
// products of the pages placed go into the price list in the folder.
PagesResult runProductPages(Settings& s, const PagesRequest& request, const PagesHooks& hooks);

}  // namespace trolvane::catalogue
