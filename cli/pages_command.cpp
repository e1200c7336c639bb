/*
 * Writes a page for each product and, unless told otherwise, an index page. The callback makes
 * sure that a source of products was given and calls runPages, which opens the shop, applies the
 * page flags to its settings and fills a PagesRequest from the options. With --template,
 * prepareTemplate first turns the owner's page into a template file in the target folder.
 * runProductPages does the writing and asks back through hooks; its result is then turned into an
 * Error or into the closing report.
 */
#include <algorithm>
#include <filesystem>
#include <memory>

#include "catalogue/product_pages.h"
#include "catalogue/product_pages_job.h"
#include "catalogue/product_table_views.h"
#include "cli/cli.h"
#include "cli/page_command_support.h"
#include "core/encoding.h"

namespace trolvane::cli {

namespace fs = std::filesystem;
namespace cat = trolvane::catalogue;

namespace {

// Runs writing more pages than this tell their progress, every so many pages.
constexpr std::size_t kProgressFrom = 300;
// Used only in runs above kProgressFrom pages; the last page is told as well, even when its number
// is no multiple of this.
constexpr std::size_t kProgressEvery = 100;

struct PagesOptions {
    std::string details;
    std::string base;
    std::string folder = ".";
    bool noIndex = false;
    std::string templatePage;
    // 0 stands for not given. The parser accepts this option only together with --template, and
    // prepareTemplate refuses values below 1.
    int insertLine = 0;
    bool allowMissing = false;
    bool force = false;
    bool allowSubCent = false;
    bool fromTable = false;
    PageFlags flags;
};

// Prepares the owner's page as the Own Template form does, the markers put before line
// `line` (from 1), and writes the template file into `folder`. Its path.
fs::path prepareTemplate(const PagesOptions& o, const fs::path& folder) {
    const cat::ExistingPage page = cat::readTemplatePage(o.templatePage, std::nullopt);
    if (page.problem != cat::PageProblem::None)
        throw Error("cannot read the template page " + o.templatePage);
    // Lines are counted by their line feeds. One more than that count is allowed below, which puts
    // the products after the last line.
    const auto lines = static_cast<int>(std::count(page.text.begin(), page.text.end(), '\n'));
    if (o.insertLine < 1 || o.insertLine > lines + 1)
        throw Error("--insert-line must be between 1 and " + std::to_string(lines + 1) +
                    ": the page has " + std::to_string(lines) + " lines that are not empty");
    std::size_t at = 0;
    for (int line = 1; line < o.insertLine; ++line) at = page.text.find('\n', at) + 1;
    if (!cat::writeOwnTemplateFile(folder, cat::insertTemplateMarkers(page.text, at, at)))
        throw Error("Unable to open the file, owntmplt.tmp, for writing in " +
                    toTerminal(pathText(folder)));
    return folder / cat::kOwnTemplateFile;
}

// Joins the keys with their meanings; the comma goes before each entry but the first, so an empty
// list gives an empty text.
std::string keyList(const std::vector<cat::ProductKey>& keys) {
    std::string list;
    for (cat::ProductKey key : keys) {
        const cat::ProductKeyInfo& info = cat::keyInfo(key);
        list.append(list.empty() ? "" : ", ")
            .append(info.name)
            .append(" (")
            .append(info.meaning)
            .append(")");
    }
    return list;
}

// "product 2 lacks PRICE (price of item (mandatory))"
std::string lacking(int number, const std::vector<cat::ProductKey>& missing) {
    return "product " + std::to_string(number + 1) + " lacks " + toTerminal(keyList(missing));
}

void runPages(Context& context, const PagesOptions& o) {
    context.openShop();
    Settings& s = context.shop.settings;
    // Changes the settings of the opened shop in memory, so it has to come after openShop, which
    // provides them, and before runProductPages, which reads them.
    applyPageFlags(s, o.flags);
    const std::string base = fromTerminal(o.base);
    const fs::path folder = context.shop.file(o.folder);
    std::error_code ec;
    // The overload with an error code does not throw, so a missing folder, a plain file and a
    // folder that cannot be examined end in the same error. The check comes before
    // prepareTemplate, which writes into this folder.
    if (!fs::is_directory(folder, ec))
        throw Error("no folder " + o.folder);

    cat::PagesRequest request;
    // Declared outside the branch so that the text lives until runProductPages has returned,
    // whether the request copies it or merely refers to it.
    std::string tableDetails;
    if (o.fromTable)
        request.details.text = tableDetails = cat::detailsFromTable(readShopTable(context));
    else
        request.details.file = o.details;
    request.folder = folder;
    request.baseName = base;
    request.index = !o.noIndex;
    request.allowSubCent = o.allowSubCent;
    // Without --allow-missing, a product lacking a mandatory value is to end the run with
    // MandatoryMissing. With it, the missing hook below prints a warning and answers GoOn.
    request.stopAtMandatoryMissing = !o.allowMissing;
    if (!o.templatePage.empty())
        request.ownTemplate = prepareTemplate(o, folder);

    // The lambdas refer to local variables and to the options, so the hooks must not outlive this
    // function. The answer about replacing is the same for each page: --force or not.
    const cat::PagesHooks hooks{
        .replaceExisting = [&](std::size_t, const fs::path&) { return o.force; },
        .missing =
            [&](int number, const std::vector<cat::ProductKey>& missing) {
                context.err << "trolvane-cli: " << lacking(number, missing) << "\n";
                return cat::MissingAnswer::GoOn;
            },
        .progress =
            [&](std::size_t written, std::size_t total) {
                // A run of 300 pages tells nothing. A run of 301 passes this test at 100, 200, 300
                // and 301. The lines go to context.err, apart from the report on context.out.
                if (total > kProgressFrom && (written % kProgressEvery == 0 || written == total))
                    context.err << "trolvane-cli: pages written: " << written << "/" << total
                                << "\n";
                return true;
            }};
    const cat::PagesResult result = cat::runProductPages(s, request, hooks);
    const std::string file = toTerminal(pathText(result.file));
    // None alone leaves the switch; the other cases throw, so the report below can rely on a
    // finished run. There is no default, which lets a compiler warn when a new error has no case
    // here.
    switch (result.error) {
        case cat::PagesError::None:
            break;
        case cat::PagesError::BaseNameMissing:
            throw Error("the base name is empty");
        case cat::PagesError::BaseNameTooLong:
            throw Error("the base name may have at most " + std::to_string(cat::kBaseNameLimit) +
                        " characters");
        case cat::PagesError::BaseNameInvalid:
            throw Error("the base name must be a plain file name; give the folder with -d");
        case cat::PagesError::TemplateNotRead:
            throw Error("Unable to open the file, owntmplt.tmp, for reading.");
        case cat::PagesError::DetailsNotRead:
            throw Error("cannot read the product details file " + o.details);
        case cat::PagesError::NoProducts:
            throw Error("no product in " + (o.fromTable ? "the product table" : o.details) +
                        " ends with a line beginning with '}'; nothing was written");
        case cat::PagesError::ValueTooLong:
            throw Error(tooLong(result.refused, result.product) + "; nothing was written");
        case cat::PagesError::PriceNotPlain:
            throw Error("the price of product " + std::to_string(result.product + 1) +
                        " is not a number (digits with at most one decimal point, such as "
                        "12.50); nothing was written");
        case cat::PagesError::PriceSubCent:
            throw Error(subCentRefused("product " + std::to_string(result.product + 1) + ": ",
                                       result.subCentPrice) +
                        "; nothing was written");
        case cat::PagesError::ReplaceRefused:
            throw Error("pages of the base name " + o.base + " exist already in " + o.folder +
                        "; give --force to replace them");
        case cat::PagesError::MandatoryMissing:
            throw Error(lacking(result.product, result.missing) +
                        "; give --allow-missing to write it all the same; nothing was written");
        case cat::PagesError::Cancelled:
        case cat::PagesError::Stopped:
            throw Error("the run was stopped; nothing was written");
        case cat::PagesError::IndexNotCreated:
        case cat::PagesError::PageNotCreated:
            throw Error("Unable to create the file " + file + "; nothing was written");
        // Unlike the two cases above, this message does not promise that nothing was written; keep
        // the wordings apart.
        case cat::PagesError::NotWritten:
            throw Error("Unable to write the file " + file);
    }
    // The default folder is ".", which would tell the owner little, so the full path is shown.
    const std::string where = toTerminal(pathText(fs::absolute(folder, ec)));
    if (request.index)
        context.out << "Index of all products: " << o.base << ".html\n";
    // Pages are numbered from 0, so a last product of 5 means six pages, BASE_0.html to
    // BASE_5.html.
    context.out << "Pages of the products: " << o.base << "_0.html to " << o.base << "_"
                << result.lastProduct << ".html\n";
    for (const std::string& image : result.imagesWritten)
        context.out << "Button image: " << image << "\n";
    context.out << "Written in " << where
                << ". Transfer the pages in ASCII mode, the images in BINARY mode.\n";
    // Both throw when their file could not be kept, so they follow the list of what was written.
    reportStylesheet(context, result.stylesheet);
    reportPriceList(context, result.priceList);
}

}  // namespace

void addPagesCommand(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand(
        "pages",
        "Write a page for each product of a product details file, and an index page linking "
        "them, in the built-in layout or in your own page");
    auto o = std::make_shared<PagesOptions>();
    auto* details = command->add_option(
        "--details", o->details,
        "Product details file: product blocks of >KEY:value lines, each ended by a line "
        "beginning with '}'");
    auto* fromTable =
        command->add_flag("--from-table", o->fromTable,
                          "Take the products from the shop's product table (products.csv) instead");
    // The parser refuses the two sources together. That neither was given is not caught by this,
    // so the callback checks it.
    details->excludes(fromTable);
    command->add_option("-b,--base", o->base, "Base name: the pages are BASE.html and BASE_N.html")
        ->required();
    command->add_option("-d,--dir", o->folder, "Folder to write the pages into")
        ->capture_default_str();
    command->add_flag("--no-index", o->noIndex, "No index page");
    auto* page = command->add_option("--template", o->templatePage,
                                     "Your own HTML page, made the template of the pages");
    auto* line = command->add_option(
        "--insert-line", o->insertLine,
        "Line of the template page (from 1, empty lines not counted) before which the "
        "products go");
    // Each option needs the other, so either one alone is refused while parsing: a template
    // without a line would have no place for the products, and a line without a template would go
    // unnoticed.
    page->needs(line);
    line->needs(page);
    command->add_flag("--allow-missing", o->allowMissing,
                      "Write products without a price or name all the same");
    command->add_flag("--force", o->force, "Replace pages of the base name that exist already");
    addPageFlags(*command, o->flags);
    addSubCentFlag(*command, o->allowSubCent);
    command->callback([&context, o] {
        // Checked before the shop is opened. The 2 is passed to Error along with the message,
        // unlike in the errors of runPages, which give the message alone.
        if (o->details.empty() && !o->fromTable)
            throw Error("give the products: --details FILE or --from-table", 2);
        runPages(context, *o);
    });
}

}  // namespace trolvane::cli
