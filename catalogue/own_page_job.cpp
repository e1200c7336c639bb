/*
 * Writes the page first and puts the images, stylesheet and price list beside it only once that
 * succeeded; otherwise the other result fields keep their defaults. The price list is taken from
 * the text after withPhoneHead, the same text the file holds.
 */
#include "catalogue/own_page_job.h"

#include "catalogue/product_page_job.h"
#include "core/atomic_file.h"

namespace trolvane::catalogue {

OwnPageResult writeOwnPage(const std::filesystem::path& file, std::string_view page,
                           const CartButtons& buttons, bool keepPriceList, PageStyle style,
                           Language language) {
    OwnPageResult result;
    const std::string fitted = withPhoneHead(page, style, language);
    result.written = writeFileAtomically(file, [&](std::ostream& out) {
                         out << fitted;
                         return true;
                     }) == FileWrite::Written;
    if (!result.written)
        return result;
    // Made absolute because a bare file name has an empty parent_path().
    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    result.imagesWritten = writeButtonImages(folder, buttons);
    result.stylesheet = writeShopStylesheet(folder, style);
    if (keepPriceList)
        result.priceList = keepPrices(folder, pricesInPage(fitted, file.filename().string()));
    return result;
}

}  // namespace trolvane::catalogue
