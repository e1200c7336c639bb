/*
 * Builds a complete small tea shop in a folder from a fixed product table. writeExampleShop writes
 * the pictures, the product pages, the product list, the catalogue page and the cart script, then
 * the settings file. From the product pages on, the steps share one Settings object that lives in
 * the result. The first step that fails ends the run, and the result names the file concerned. A
 * folder that already has a settings file is refused before anything is written.
 */
#include "example/example_shop.h"

#include <array>
#include <sstream>
#include <string_view>
#include <system_error>

#include "catalogue/one_page.h"
#include "catalogue/one_page_job.h"
#include "catalogue/page_options.h"
#include "catalogue/product_list_checks.h"
#include "catalogue/product_list_job.h"
#include "catalogue/product_pages_job.h"
#include "cgi/cart_script_job.h"
#include "core/atomic_file.h"
#include "core/emitter.h"
#include "core/shop.h"

namespace trolvane {

namespace fs = std::filesystem;
namespace cat = trolvane::catalogue;

namespace {

struct ExampleProduct {
    std::string_view catalogNumber, name, price, colour, text;
};

// A product's place in this table numbers its picture files, so reordering the rows renames the
// pictures. The array size must follow the number of rows: too small does not compile, too large
// adds empty products.
constexpr std::array<ExampleProduct, 6> kProducts{{
    {"T-101", "Green tea", "3.99", "#5a9e3a", "A light green tea from the first picking."},
    {"T-102", "Black tea", "4.50", "#6b3a1e", "A strong breakfast tea, good with milk."},
    {"T-103", "Mint tea", "3.50", "#3aa08a", "Peppermint leaves, dried whole."},
    {"M-201", "Blue mug", "12.50", "#2f5fb3", "A stoneware mug that holds half a litre."},
    {"P-301", "Teapot", "24.00", "#b3472f", "A round teapot for four cups."},
    {"S-401", "Tea strainer", "6.75", "#7a7a7a", "A fine steel strainer that sits on any cup."},
}};

// The index page and the product pages are named from this base. It must differ from the catalogue
// page's name without its extension, or the index page and the catalogue would share one file.
constexpr std::string_view kPagesBase = "teas";
constexpr std::string_view kCataloguePage = "catalog.html";
constexpr std::string_view kCartScript = "shop.cgi";

// A picture of the product: a plate of its colour with its catalogue number and name.
std::string picture(const ExampleProduct& p, int width, int height) {
    // The drawing is laid out once in a 240 by 180 view and scaled by the width and height. Sizes
    // should keep that 4 to 3 shape: 80 by 60 shows the same plate at a third of the size.
    std::ostringstream out;
    Emitter e(out);
    e.block(R"(
<svg xmlns="http://www.w3.org/2000/svg" width="{{w}}" height="{{h}}" viewBox="0 0 240 180">
<rect width="240" height="180" rx="16" fill="{{colour}}"/>
<circle cx="120" cy="78" r="46" fill="#ffffff" fill-opacity="0.85"/>
<text x="120" y="90" font-family="sans-serif" font-size="30" text-anchor="middle" fill="{{colour}}">{{number}}</text>
<text x="120" y="160" font-family="sans-serif" font-size="24" text-anchor="middle" fill="#ffffff">{{name}}</text>
</svg>
)",
            {{"w", std::to_string(width)},
             {"h", std::to_string(height)},
             {"colour", p.colour},
             {"number", p.catalogNumber},
             {"name", p.name}});
    return out.str();
}

// Counts files from 1 while the table counts from 0: "small" with n = 0 gives "small1.svg". The
// picture files and the product details both take their names from here, which keeps the
// references matching.
std::string pictureName(std::string_view kind, std::size_t n) {
    return std::string(kind) + std::to_string(n + 1) + ".svg";
}

// The settings of the example shop: a tea shop whose cart script checks prices.
Settings exampleSettings(const fs::path& folder) {
    Settings s;
    // Ties the settings to this folder; with an empty path, saving would locate a settings file by
    // itself.
    s.iniFile = shopSettingsFile(folder).string();
    s.shopName = "Example Tea House";
    s.shopNameAndAddress = "Example Tea House|1 High Street|Exampleton|";
    s.catalogTitle = "Example Tea House";
    s.orderEmail = "orders@example.com";
    s.enquiryEmail = "info@example.com";
    s.cartScriptAddress = std::string(kCartScript);
    // With this on, shopProgress counts the cart script as written only when a price list lies
    // beside it.
    s.checkPrices = true;
    return s;
}

// The product details from which the product pages are made.
std::string productDetails() {
    std::ostringstream out;
    Emitter e(out);
    // The heading values are given once, ahead of the first product, because later products keep
    // them until they are given again.
    e.block(R"(
>MAINTTL:Example Tea House
>MAINTXT:Teas and what you make them with
>TTLSTR:Example Tea House
)");
    for (std::size_t n = 0; n < kProducts.size(); ++n) {
        const ExampleProduct& p = kProducts[n];
        e.block(R"(
>PRICE:{{price}}
>NAME:{{name}}
>CATNO:{{number}}
>SMLIMG:{{small}}
>PRDIMG:{{big}}
>PRDTTL:{{name}}
>PRDSTL:{{number}}
>PRDTXT:{{text}}
}
)",
                {{"price", p.price},
                 {"name", p.name},
                 {"number", p.catalogNumber},
                 {"small", pictureName("small", n)},
                 {"big", pictureName("picture", n)},
                 {"text", p.text}});
    }
    return out.str();
}

cat::ProductColumns productColumns() {
    cat::ProductColumns columns;
    for (const ExampleProduct& p : kProducts) {
        columns.catalogNumbers += std::string(p.catalogNumber) + "\n";
        columns.prices += std::string(p.price) + "\n";
        columns.names += std::string(p.name) + "\n";
    }
    return columns;
}

// Takes the result by value, so a failing step can hand its own over and return in one statement.
ExampleShopResult failed(ExampleShopResult result, const fs::path& file) {
    result.error = ExampleShopError::NotWritten;
    result.file = file;
    return result;
}

}  // namespace

ExampleShopResult writeExampleShop(const fs::path& folder, long long now) {
    ExampleShopResult result;
    // Asked before the folder is created or anything is written, so an existing shop is left as it
    // was.
    if (isShopFolder(folder)) {
        result.error = ExampleShopError::ShopThere;
        return result;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        result.error = ExampleShopError::FolderMissing;
        return result;
    }
    // A reference into the result: what the later steps change in the settings reaches the caller
    // without being copied back.
    Settings& s = result.settings = exampleSettings(folder);

    for (std::size_t n = 0; n < kProducts.size(); ++n)
        for (const auto& [kind, width, height] :
             {std::tuple{"picture", 240, 180}, std::tuple{"small", 80, 60}}) {
            // Each product gets two files, for instance "picture1.svg" and "small1.svg", the names
            // its product details use for the big and the small image.
            const fs::path file = folder / pictureName(kind, n);
            if (writeFileAtomically(file, [&](std::ostream& out) {
                    out << picture(kProducts[n], width, height);
                    return true;
                }) != FileWrite::Written)
                return failed(std::move(result), file);
        }

    // The product pages first, so that the catalogue is the page written last.
    const std::string details = productDetails();
    const cat::PagesResult pages = cat::runProductPages(
        s, {.details = {.text = details}, .folder = folder, .baseName = std::string(kPagesBase)},
        {});
    // An error that names no file is reported against the index page, so the caller still has a
    // file to show.
    if (pages.error != cat::PagesError::None)
        return failed(std::move(result),
                      pages.file.empty() ? folder / cat::indexFileName(kPagesBase) : pages.file);

    // Made once and handed to both the product list and the catalogue page, so that the two work
    // from the same template text.
    const std::string pageText = cat::onePageTemplate(cat::onePageOptions(s));
    cat::takeOrderEmail(s, s.orderEmail);
    const cat::ProductListSave list =
        cat::saveProductList(s, productColumns(), false, pageText, folder, now);
    if (!list.written)
        return failed(std::move(result), folder / cat::kProductListFile);
    const fs::path page = folder / kCataloguePage;
    const cat::OnePageResult onePage = cat::buildOnePage(
        s, {s.cartScriptAddress, s.catalogTitle, s.orderEmail}, pageText, page, folder);
    if (onePage.error != cat::OnePageError::None)
        return failed(std::move(result), page);

    // The same constant fills the cart script address in the settings, so the address the pages
    // are given leads to this file.
    const fs::path script = folder / kCartScript;
    if (writeCartScriptFile(s, script).script != FileWrite::Written)
        return failed(std::move(result), script);
    // Saved after the other steps, so that the file also holds what they changed in the settings.
    if (!writeSettingsFile(s))
        return failed(std::move(result), s.iniFile);
    // Filled in only once every file is written; a failed run returns without setting it.
    result.cataloguePage = std::string(kCataloguePage);
    return result;
}

}  // namespace trolvane
