/*
 * Turns a product record into a finished page with its button images, stylesheet and price list
 * beside it. Both public builders give `build` a function that fetches the record, and `build`
 * calls it while the page is being written, so a refused record leaves no new page. The files
 * beside the page are touched only after the page itself is in place.
 */
#include "catalogue/product_page_job.h"

#include <fstream>
#include <functional>
#include <optional>

#include "catalogue/product_list_checks.h"
#include "catalogue/product_page.h"
#include "core/atomic_file.h"

namespace trolvane::catalogue {

namespace fs = std::filesystem;

bool startProductRecord(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder / kProductRecordFile, ec))
        return false;
    // Truncating empties a record left by an earlier Save, so its product cannot be taken for the
    // new one. The temporary stream closes the file at the end of this statement.
    return static_cast<bool>(std::ofstream(folder / kProductRecordFile, std::ios::trunc));
}

bool writeProductRecord(const fs::path& folder, std::string_view record) {
    return writeFileAtomically(folder / kProductRecordFile, [&](std::ostream& out) {
               out << record;
               return true;
           }) == FileWrite::Written;
}

void removeProductRecord(const fs::path& folder) {
    std::error_code ec;
    fs::remove(folder / kProductRecordFile, ec);
}

std::vector<std::string> writeButtonImages(const fs::path& folder, const CartButtons& buttons) {
    std::vector<std::string> written;
    for (const ButtonImage& image : buttonImages(buttons)) {
        const fs::path file = folder / image.name;
        std::error_code ec;
        // The link itself is examined, not its target, so a link that points nowhere still counts
        // as the owner's file and is kept. If the status cannot be determined, the write is tried.
        if (fs::exists(fs::symlink_status(file, ec)))
            continue;
        // Whole or not at all: a torn picture would be kept by every later run.
        if (writeFileAtomically(file, [&](std::ostream& out) {
                // Written by length, so zero bytes inside the picture do not end it early.
                out.write(image.bytes.data(), static_cast<std::streamsize>(image.bytes.size()));
                return true;
            }) == FileWrite::Written)
            written.emplace_back(image.name);
    }
    return written;
}

std::string imageNames(const std::vector<std::string>& images) {
    std::string names;
    for (const std::string& image : images) names += (names.empty() ? "" : " and ") + image;
    return names;
}

namespace {

// The page of the record that `readRecord` gives; the page's file is created first, so that a
// page that cannot be created is reported before the record is looked at.
ProductPageResult build(const std::function<std::optional<std::string>()>& readRecord,
                        const fs::path& pageFile, const ProductPageOptions& o) {
    ProductPageResult result;
    std::error_code ec;
    // A bare "shop.html" has an empty parent path; made absolute, it gives the folder that the
    // images, stylesheet and price list need below.
    result.page = fs::absolute(pageFile, ec);
    // The writing function can only return true or false, so the reason for a refusal is carried
    // out through this variable.
    ProductPageError found = ProductPageError::None;
    const FileWrite page = writeFileAtomically(result.page, [&](std::ostream& out) {
        const std::optional<std::string> record = readRecord();
        if (!record) {
            found = ProductPageError::RecordNotRead;
            return false;
        }
        const std::optional<ProductValues> product = readProductRecord(*record);
        if (!product) {
            found = ProductPageError::NoProduct;
            return false;
        }
        if (const auto refused = refusedValue(*product)) {
            found = ProductPageError::ValueTooLong;
            result.refused = *refused;
            return false;
        }
        // "2.345" is refused unless the owner allowed it. A price that is not a plain number, such
        // as "on request", is not under a cent by this test and goes on the page.
        if (!o.allowSubCent && isSubCentPrice(product->price)) {
            found = ProductPageError::PriceSubCent;
            result.subCentPrice = product->price;
            return false;
        }
        writeSingleProductPage(out, *product, o);
        return true;
    });
    // The order matters: a refusal also leaves the page unwritten, so `found` is looked at before
    // NotWritten, which would hide the actual reason.
    if (page == FileWrite::NotCreated)
        result.error = ProductPageError::PageNotCreated;
    else if (found != ProductPageError::None)
        result.error = found;
    else if (page == FileWrite::NotWritten)
        result.error = ProductPageError::PageNotWritten;
    else {
        result.imagesWritten = writeButtonImages(result.page.parent_path(), o.buttons);
        result.stylesheet = writeShopStylesheet(result.page.parent_path(), o.style);
    }
    // The price list is given the path of the page just written, so this has to come after the
    // page is in place.
    if (result.error == ProductPageError::None && o.keepPriceList)
        result.priceList = keepPricesOfPages(result.page.parent_path(), {result.page});
    return result;
}

}  // namespace

ProductPageResult buildProductPage(std::string_view record, const fs::path& pageFile,
                                   const ProductPageOptions& o) {
    // This function always gives a text, so RecordNotRead cannot come from here.
    return build([record] { return std::optional<std::string>(record); }, pageFile, o);
}

ProductPageResult buildProductPageFromRecord(const fs::path& recordFolder, const fs::path& pageFile,
                                             const ProductPageOptions& o) {
    bool read = false;
    const ProductPageResult result = build(
        [&] {
            std::optional<std::string> text = readWholeFile(recordFolder / kProductRecordFile);
            read = text.has_value();
            return text;
        },
        pageFile, o);
    // Once read, the record is removed even if its product was refused or the page failed. If it
    // was not read, it stays for another try.
    if (read)
        removeProductRecord(recordFolder);
    return result;
}

}  // namespace trolvane::catalogue
