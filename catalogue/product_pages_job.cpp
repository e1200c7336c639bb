#include "catalogue/product_pages_job.h"

#include "catalogue/product_list_checks.h"

#include <algorithm>
#include <fstream>

#include "catalogue/product_page.h"
#include "catalogue/product_page_job.h"
#include "core/atomic_file.h"
#include "core/encoding.h"
#include "core/text_lines.h"

namespace trolvane::catalogue {

namespace fs = std::filesystem;

namespace {

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Whether a file's lines are to be converted from UTF-8: all valid UTF-8, some not ASCII.
// Line ends are ASCII, so a file is valid UTF-8 when each of its lines is.
bool holdsUtf8Text(std::istream& in) {
    bool ascii = true;
    for (std::string line; std::getline(in, line);) {
        if (!isValidUtf8(line))
            return false;
        ascii = ascii && isAscii(line);
    }
    return !ascii;
}

// How the lines of the details are read: whether a details file is converted from UTF-8,
// decided once for the whole file.
struct DetailsReading {
    const ProductDetails& details;
    bool fromUtf8 = false;
    bool readable = true;
};

DetailsReading readingOf(const ProductDetails& details) {
    DetailsReading reading{.details = details};
    if (details.file.empty())
        return reading;
    std::error_code ec;
    std::ifstream in;
    if (!fs::is_directory(details.file, ec))
        in.open(details.file, std::ios::binary);
    reading.readable = in.is_open();
    reading.fromUtf8 = reading.readable && holdsUtf8Text(in);
    return reading;
}

// Reads the lines of the details, converted to the program's bytes, until `each` returns
// false. False when the details file cannot be read.
bool forEachLine(const DetailsReading& reading, const std::function<bool(std::string_view)>& each) {
    if (reading.details.file.empty()) {
        for (std::string_view line : fileLines(reading.details.text))
            if (!each(line))
                break;
        return true;
    }
    std::ifstream in(reading.details.file, std::ios::binary);
    if (!reading.readable || !in)
        return false;
    for (std::string line; std::getline(in, line);)
        if (!each(reading.fromUtf8 ? utf8ToCp1252(line) : line))
            break;
    return !in.bad();
}

// The pending files of a run, by the numbers of its pages: nothing is kept per page.
class PendingRun {
  public:
    PendingRun(const fs::path& folder, std::string_view base, bool index)
        : m_folder(folder), m_base(base), m_index(index) {}
    ~PendingRun() {
        if (!m_placed)
            discard();
    }

    fs::path indexFile() const { return m_folder / indexFileName(m_base); }
    fs::path page(int number) const { return m_folder / pageFileName(m_base, number); }
    void pageStarted() { ++m_pages; }

    // Syncs the pages to the disk in one pass, then puts every page in place, the index
    // last; on failure the file that failed, and what is still pending is removed (the pages
    // placed before it stay).
    std::optional<fs::path> place() {
        if (!syncPending(m_folder))
            return m_index ? indexFile() : page(0);
        for (int n = 0; n < m_pages; ++n)
            if (!placePending(page(n)))
                return page(n);
        if (m_index && !placePending(indexFile()))
            return indexFile();
        m_placed = true;
        syncFolder(m_folder);
        return std::nullopt;
    }

  private:
    void discard() {
        for (int n = 0; n < m_pages; ++n) discardPending(page(n));
        if (m_index)
            discardPending(indexFile());
    }

    fs::path m_folder;
    std::string m_base;
    bool m_index;
    int m_pages = 0;
    bool m_placed = false;
};

// The number of products in the details, or the first product with a value refused.
struct Survey {
    int products = 0;
    std::optional<ProductKey> refused;
    bool priceNotPlain = false;  // a price is given but is not a plain number
    bool priceSubCent = false;   // a price under a cent, refused without the owner's word
    std::string price;           // the price not plain or under a cent
    bool read = true;
};

Survey survey(const DetailsReading& details, const ProductHeading& heading, bool allowSubCent) {
    Survey s;
    ProductBlockReader reader(BlockSyntax::DetailsFile, heading);
    s.read = forEachLine(details, [&](std::string_view line) {
        if (!reader.read(line))
            return true;
        s.refused = refusedValue(reader.product());
        if (s.refused)
            return false;
        // An empty price is the missing-items question's; a price given must be a number.
        const std::string& price = reader.product().value(ProductKey::Price);
        s.priceNotPlain = !price.empty() && !isPlainPrice(price);
        if (s.priceNotPlain)
            return false;
        s.priceSubCent = !allowSubCent && isSubCentPrice(price);
        if (s.priceSubCent) {
            s.price = price;
            return false;
        }
        ++s.products;
        reader.nextProduct();
        return true;
    });
    return s;
}

// How many of the run's files exist already, and the first of them.
std::size_t existingFiles(const PendingRun& run, const PagesRequest& r, int products,
                          fs::path& first) {
    std::size_t count = 0;
    auto look = [&](const fs::path& file) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(file, ec)))
            return;
        if (count++ == 0)
            first = file;
    };
    if (r.index)
        look(run.indexFile());
    for (int n = 0; n < products; ++n) look(run.page(n));
    return count;
}

bool namesAnotherFolder(std::string_view base) {
    return base.find_first_of("/\\") != std::string_view::npos || base == "." || base == "..";
}

}  // namespace

ProductDetailsFile readProductDetails(const fs::path& file, std::optional<std::size_t> limit) {
    ProductDetailsFile details;
    const std::optional<std::string> bytes = readWholeFile(file);
    if (!bytes) {
        details.opened = false;
        return details;
    }
    const std::string text = fileTextToCp1252(*bytes);
    std::size_t count = 0;
    for (std::string_view line : fileLines(text)) {
        std::size_t printing = 0;
        while (printing < line.size() && static_cast<unsigned char>(line[printing]) >= 32)
            ++printing;
        count += printing;
        if (limit && count >= *limit) {
            details.limitReached = true;
            break;
        }
        if (!line.empty())
            details.text.append(line).append("\n");
    }
    return details;
}

bool writeOwnTemplateFile(const fs::path& folder, std::string_view editorText) {
    return writeFileAtomically(folder / kOwnTemplateFile, [&](std::ostream& out) {
               out << ownTemplateText(editorText);
               return true;
           }) == FileWrite::Written;
}

std::string indexFileName(std::string_view baseName) {
    return std::string(baseName) + ".html";
}

std::string pageFileName(std::string_view baseName, int number) {
    return std::string(baseName) + "_" + std::to_string(number) + ".html";
}

namespace {

// A run whose request and details passed the checks.
struct CheckedRun {
    std::optional<OwnTemplate> ownTemplate;
    int products = 0;
};

// The checks before anything is written: the base name, the template, every product's
// values. An error in `result` ends the run.
CheckedRun checkRun(const PagesRequest& r, const DetailsReading& details,
                    const ProductHeading& heading, PagesResult& result) {
    CheckedRun run;
    if (r.baseName.empty() || r.baseName.size() > kBaseNameLimit) {
        result.error =
            r.baseName.empty() ? PagesError::BaseNameMissing : PagesError::BaseNameTooLong;
        return run;
    }
    if (namesAnotherFolder(r.baseName)) {
        result.error = PagesError::BaseNameInvalid;
        return run;
    }
    if (!r.ownTemplate.empty()) {
        run.ownTemplate = readOwnTemplate(r.ownTemplate);
        if (!run.ownTemplate) {
            result.error = PagesError::TemplateNotRead;
            return run;
        }
    }
    const Survey products = survey(details, heading, r.allowSubCent);
    if (!products.read)
        result.error = PagesError::DetailsNotRead;
    else if (products.refused) {
        result.product = products.products;
        result.refused = *products.refused;
        result.error = PagesError::ValueTooLong;
    } else if (products.priceNotPlain) {
        result.product = products.products;
        result.error = PagesError::PriceNotPlain;
    } else if (products.priceSubCent) {
        result.product = products.products;
        result.error = PagesError::PriceSubCent;
        result.subCentPrice = products.price;
    } else if (products.products == 0)
        result.error = PagesError::NoProducts;
    run.products = products.products;
    return run;
}

// Writes the pending pages and index of a checked run, asking about missing values as it
// goes; the number of the last page written. The heading values the details give carry
// over into `s.productHeading`.
int writePages(Settings& s, const PagesRequest& r, const DetailsReading& details,
               const CheckedRun& checked, PendingRun& run, const PagesHooks& hooks,
               PagesResult& result) {
    const ProductPageOptions options = productPageOptions(s);
    const OwnTemplate* ownTemplate = checked.ownTemplate ? &*checked.ownTemplate : nullptr;
    const ProductIndex index(options, ownTemplate);
    std::ofstream indexPage;
    if (r.index) {
        indexPage.open(pendingPath(run.indexFile()), std::ios::trunc);
        if (!indexPage) {
            result.file = run.indexFile();
            result.error = PagesError::IndexNotCreated;
            return -1;
        }
    }

    ProductBlockReader reader(BlockSyntax::DetailsFile, s.productHeading);
    int number = -1;
    forEachLine(details, [&](std::string_view line) {
        if (!reader.read(line))
            return true;
        ++number;
        const ProductValues& product = reader.product();
        if (r.stopAtMandatoryMissing) {
            std::vector<ProductKey> missing = missingValues(product, number);
            if (std::ranges::any_of(missing, isMandatory)) {
                result.product = number;
                result.missing = std::move(missing);
                result.error = PagesError::MandatoryMissing;
                return false;
            }
        }
        if (!s.noMoreWarning && hooks.missing) {
            const std::vector<ProductKey> missing = missingValues(product, number);
            const MissingAnswer answer =
                missing.empty() ? MissingAnswer::GoOn : hooks.missing(number, missing);
            if (answer == MissingAnswer::Cancel) {
                result.product = number;
                result.error = PagesError::Cancelled;
                return false;
            }
            if (answer == MissingAnswer::GoOnWithoutWarnings)
                s.noMoreWarning = true;
        }
        const fs::path pageFile = run.page(number);
        std::ofstream page(pendingPath(pageFile), std::ios::trunc);
        run.pageStarted();
        if (!page) {
            result.file = pageFile;
            result.error = PagesError::PageNotCreated;
            return false;
        }
        if (r.index) {
            if (number == 0)
                index.writeHead(indexPage, product.heading);
            index.writeRow(indexPage, product, pageFileName(r.baseName, number));
        }
        if (ownTemplate)
            writeProductPageInOwnTemplate(page, *ownTemplate, product, options);
        else
            writeProductPageInBuiltInLayout(page, product, options);
        page.close();
        if (!page) {
            result.file = pageFile;
            result.error = PagesError::NotWritten;
            return false;
        }
        reader.nextProduct();
        if (hooks.progress && !hooks.progress(static_cast<std::size_t>(number + 1),
                                              static_cast<std::size_t>(checked.products))) {
            result.error = PagesError::Stopped;
            return false;
        }
        return true;
    });
    s.productHeading = reader.product().heading;
    if (result.error == PagesError::None && r.index) {
        index.writeEnd(indexPage);
        indexPage.close();
        if (!indexPage) {
            result.file = run.indexFile();
            result.error = PagesError::NotWritten;
        }
    }
    return number;
}

// Puts a written run in place, then the button images its pages show and, while prices
// are checked, the price list beside them.
void placeRun(PendingRun& run, const PagesRequest& r, int lastProduct,
              const ProductPageOptions& options, PagesResult& result) {
    if (const std::optional<fs::path> failed = run.place()) {
        result.file = *failed;
        result.error = PagesError::NotWritten;
        return;
    }
    result.lastProduct = lastProduct;
    result.imagesWritten = writeButtonImages(r.folder, options.buttons);
    result.stylesheet = writeShopStylesheet(r.folder, options.style);
    if (options.keepPriceList) {
        std::vector<fs::path> pages;
        for (int n = 0; n <= lastProduct; ++n) pages.push_back(run.page(n));
        result.priceList = keepPricesOfPages(r.folder, pages);
    }
}

}  // namespace

bool isMandatory(ProductKey key) {
    return key == ProductKey::Price || key == ProductKey::Name;
}

PagesResult runProductPages(Settings& s, const PagesRequest& r, const PagesHooks& hooks) {
    PagesResult result;
    const DetailsReading details = readingOf(r.details);
    CheckedRun checked = checkRun(r, details, s.productHeading, result);
    if (result.error != PagesError::None)
        return result;
    // The pages of the current style fit a phone, the owner's template's among them.
    if (checked.ownTemplate)
        checked.ownTemplate->head =
            withPhoneHead(checked.ownTemplate->head, s.pageStyle, s.language);

    PendingRun run(r.folder, r.baseName, r.index);
    fs::path first;
    if (const std::size_t existing = existingFiles(run, r, checked.products, first);
        existing > 0 && hooks.replaceExisting && !hooks.replaceExisting(existing, first)) {
        result.error = PagesError::ReplaceRefused;
        return result;
    }

    s.summaryPage = r.index;
    const int lastProduct = writePages(s, r, details, checked, run, hooks, result);
    if (result.error == PagesError::None)
        placeRun(run, r, lastProduct, productPageOptions(s), result);
    return result;
}

}  // namespace trolvane::catalogue
