/*
 * Takes a shop folder to a listening preview server and reports the outcome as a PreviewProblem,
 * which problemText puts into words. startPreview looks for Perl, rebuilds the price list if
 * prices are checked, copies the shop, orders its pages and starts the server, returning early
 * when Perl, the copy or the server fails. pagesInOrder ranks pages by name, content and write
 * time; its order becomes the list on the start page, and its first entry the page opened by
 * default.
 */
#include "preview/preview_job.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "catalogue/one_page.h"
#include "core/emitter.h"
#include "core/encoding.h"

namespace trolvane::preview {

namespace fs = std::filesystem;

namespace {

// Without a default branch, a compiler can warn when ShopProblem gains a value that is not mapped
// here.
PreviewProblem fromShop(ShopProblem problem) {
    switch (problem) {
        case ShopProblem::NotAFolder:
            return PreviewProblem::NotAFolder;
        case ShopProblem::NoPages:
            return PreviewProblem::NoPages;
        case ShopProblem::NoCartScript:
            return PreviewProblem::NoCartScript;
        case ShopProblem::NotCopied:
            return PreviewProblem::NotCopied;
        case ShopProblem::None:
            break;
    }
    return PreviewProblem::None;
}

// Pages the program writes beside the catalogue that are no catalogue themselves.
bool isToolPage(const std::string& page) {
    // Compares the file name alone, so "admin/salesadm.html" counts as well.
    const std::string name = fs::path(page).filename().string();
    return name == "ordrstat.html" || name == "salesadm.html";
}

// The index "base.html" of a page named as a product page of a run, "base_N.html".
std::optional<std::string> runIndex(const std::string& page) {
    const std::size_t cut = page.rfind('_');
    const std::size_t dot = page.rfind('.');
    // At least one digit must stand between the underscore and the dot. "shoes_12.html" has cut 5
    // and dot 8 and gives "shoes.html"; "shoes_.html" has dot 6, less than 5 + 2, and gives
    // nothing.
    if (cut == std::string::npos || dot == std::string::npos || dot < cut + 2)
        return std::nullopt;
    for (std::size_t i = cut + 1; i < dot; ++i)
        if (!std::isdigit(static_cast<unsigned char>(page[i])))
            return std::nullopt;
    return page.substr(0, cut) + page.substr(dot);
}

bool listed(const std::vector<std::string>& pages, const std::string& page) {
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

// A product page of a run: "base_N.html" beside its index "base.html".
bool isProductPage(const std::string& page, const std::vector<std::string>& pages) {
    // The name does not decide alone: "summer_2024.html" is a product page if the shop also holds
    // "summer.html", and an ordinary page otherwise.
    const auto index = runIndex(page);
    return index && listed(pages, *index);
}

// Asks the reverse of isProductPage: whether some page of the shop has this one as its index. An
// empty optional is unequal to any string, so pages without a number do not match.
bool isRunIndex(const std::string& page, const std::vector<std::string>& pages) {
    return std::any_of(pages.begin(), pages.end(),
                       [&](const std::string& other) { return runIndex(other) == page; });
}

bool isOnePageCatalogue(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The marker must stand at the very start of a line. A file that cannot be opened yields no
    // lines and so counts as no catalogue.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(catalogue::marker::kDisplayTableBegin))
            return true;
    return false;
}

// The page the settings give as the shop's address, which the acknowledgement leads back to.
std::string namedPage(const Settings& settings) {
    std::string_view address = settings.refreshAddress;
    // The query and fragment go first, since a slash inside them would otherwise be taken for the
    // last one of the path: "/a/start.html?x=/b" gives "start.html", not "b".
    address = address.substr(0, address.find_first_of("?#"));
    const std::size_t slash = address.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? address : address.substr(slash + 1);
    return name.empty() ? "index.html" : std::string(name);
}

// A relative page path as a link target: every byte but letters, digits and "/-._~"
// percent-encoded.
std::string escapedPath(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        // strchr also finds the terminating zero of its string, so without the test for '\0' a
        // zero byte would pass unescaped. A space, 0x20, becomes "%20" from its high and low four
        // bits.
        if (std::isalnum(b) || (c != '\0' && std::strchr("/-._~", c))) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> pagesInOrder(const PreparedShop& shop, const Settings& settings) {
    // The order of these values is the order of the result; the sort below compares them as
    // numbers.
    enum Rank { Named, Catalogue, Other, ProductPage, ToolPage };
    struct Ranked {
        Rank rank;
        fs::file_time_type written;
        std::string page;
    };
    const std::string named = namedPage(settings);
    // The first test that matches wins. A page the settings name therefore keeps the rank of a
    // product or tool page if it is one, and a file is opened to look for the catalogue marker
    // only when its name has settled nothing.
    const auto rankOf = [&](const std::string& page) {
        if (isToolPage(page))
            return ToolPage;
        if (isProductPage(page, shop.pages))
            return ProductPage;
        if (page == named)
            return Named;
        if (isRunIndex(page, shop.pages) || isOnePageCatalogue(shop.folder / page))
            return Catalogue;
        return Other;
    };
    std::vector<Ranked> ranked;
    for (const std::string& page : shop.pages) {
        std::error_code ec;
        // A write time that cannot be read comes back as the smallest time, which puts the page
        // behind the others of its rank where the newest comes first.
        ranked.push_back({rankOf(page), fs::last_write_time(shop.folder / page, ec), page});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        // Named, catalogue and other pages go newest first, with the name deciding between equal
        // times. Product and tool pages go by name as text, so "a_10.html" comes before
        // "a_2.html".
        if (a.rank < ProductPage && a.written != b.written)
            return a.written > b.written;
        return a.page < b.page;
    });
    std::vector<std::string> pages;
    for (const Ranked& r : ranked) pages.push_back(r.page);
    return pages;
}

std::string startPageHtml(const std::vector<std::string>& pages) {
    std::ostringstream out;
    Emitter e(out);
    e.block(R"(
<!DOCTYPE html>
<html>
<head>
<meta charset="windows-1252">
<title>Shop preview</title>
</head>
<body>
<h1>Shop preview</h1>
<p>The pages of the shop, its catalogue first:</p>
<ul>
)");
    // The same path is escaped in two ways: percent-encoded as a link target, and as HTML where it
    // is shown.
    for (const std::string& page : pages)
        e.line(R"(<li><a href="/{{href}}">{{name}}</a></li>)",
               {{"href", escapedPath(page)}, {"name", htmlAttribute(page)}});
    e.block(R"(
</ul>
</body>
</html>
)");
    return out.str();
}

PreviewSession startPreview(const fs::path& shopFolder, int port, const Settings& settings,
                            const fs::path& page) {
    PreviewSession session;
    const auto perl = findPerl();
    if (!perl) {
        session.problem = PreviewProblem::PerlMissing;
        return session;
    }
    // Has to come before prepareShop, which copies the folder as it then stands. The outcome is
    // kept for the caller and does not stop the preview.
    if (settings.checkPrices)
        session.priceList = catalogue::rebuildPriceList(shopFolder);
    session.shop = prepareShop(shopFolder, *perl, settings);
    session.problem = fromShop(session.shop.problem);
    if (session.problem != PreviewProblem::None)
        return session;
    const std::vector<std::string> pages = pagesInOrder(session.shop, settings);
    session.server = std::make_unique<PreviewServer>();
    // Must precede start, which sets up the page at "/" only if there is text for it by then.
    session.server->setStartPage(startPageHtml(pages));
    switch (session.server->start(session.shop.place.site(), *perl, port)) {
        case ServeProblem::PortInUse:
            session.problem = PreviewProblem::PortInUse;
            break;
        case ServeProblem::NotStarted:
            session.problem = PreviewProblem::NotStarted;
            break;
        case ServeProblem::None:
            break;
    }
    if (session.problem != PreviewProblem::None) {
        // A session with a problem holds no server, so the pointer is set exactly when the preview
        // is being served.
        session.server.reset();
        return session;
    }
    // The list has a first entry here: prepareShop reports NoPages for a shop without pages, and
    // pagesInOrder drops none.
    const std::string first = page.empty() ? pages.front() : page.generic_string();
    session.pageAddress = session.server->address() + first;
    return session;
}

std::string problemText(PreviewProblem problem, const fs::path& shopFolder, int port) {
    const std::string folder = shopFolder.string();
    // None is the one value that breaks out of the switch and gives an empty text.
    switch (problem) {
        case PreviewProblem::PerlMissing:
            return "Perl is not installed, and the cart script needs it to run. Install Perl "
                   "(the package \"perl\") and start the preview again.";
        case PreviewProblem::NotAFolder:
            return "The folder " + folder + " does not exist.";
        case PreviewProblem::NoPages:
            return "The folder " + folder +
                   " holds no catalogue page (.html). Write one with the Catalogues button "
                   "(or trolvane-cli catalogue) and save it into this folder.";
        case PreviewProblem::NoCartScript:
            return "The folder " + folder +
                   " holds no cart script (.cgi) of the current settings. Write one with the CGI "
                   "button's Create CGI form (or trolvane-cli cart) and save it into this "
                   "folder.";
        case PreviewProblem::NotCopied:
            return "The preview copy of " + folder +
                   " could not be written. Please check the disk and try again.";
        case PreviewProblem::PortInUse:
            return "Port " + std::to_string(port) + " is in use by another program. Try another " +
                   "port, for example " + std::to_string(port + 1) + ".";
        case PreviewProblem::NotStarted:
            return "The preview server could not start on port " + std::to_string(port) + ".";
        case PreviewProblem::None:
            break;
    }
    return {};
}

}  // namespace trolvane::preview
