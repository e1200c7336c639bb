/*
 * Builds a one-page catalogue from a product file or the shop's product table. The parsed flags
 * are laid over the open shop's settings, the product list is written to the output page's folder,
 * and the page is then built from a fresh template or an earlier page, with the list put in where
 * one was written. That order has to hold, since later steps read what earlier ones left in the
 * settings and the folder. A step that fails throws Error, which ends the command.
 */
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

#include "catalogue/one_page.h"
#include "catalogue/one_page_job.h"
#include "catalogue/product_list_job.h"
#include "catalogue/product_table_views.h"
#include "cli/cli.h"
#include "cli/page_command_support.h"
#include "core/encoding.h"

namespace trolvane::cli {

namespace fs = std::filesystem;
namespace cat = trolvane::catalogue;

namespace {

struct CatalogueOptions {
    std::string products;
    std::string page;
    std::string existing;
    std::string format;
    bool noTable = false;
    bool hideCatNo = false;
    bool allowSubCent = false;
    bool fromTable = false;
    std::string style;
};

// Sets the listing settings as the Listing Options store them from their radio buttons
// and check boxes.
void applyListing(Settings& s, const CatalogueOptions& o) {
    std::string format = o.format;
    if (format.empty())
        format = s.listingFormat == ListingFormat::Dropdown     ? "dropdown"
                 : s.listingFormat == ListingFormat::SimpleList ? "simple"
                                                                : "table";
    // "items" and "table" both pass false, false to listingFormatChosen, so listInTable alone
    // tells them apart and has to be set first. With "items", or with "table" and --no-table, it
    // is false.
    s.listInTable = format != "items" && !o.noTable;
    s.listingFormat = listingFormatChosen(format == "dropdown", format == "simple", s.listInTable);
    // Unlike the format, this is set whether or not the flag was given: without --hide-catno a
    // stored true becomes false.
    s.hideCatalogueNumbers = o.hideCatNo;
}

// The number of entries of a column read from a product file, each ended by a line end.
std::string entries(const std::string& column) {
    return std::to_string(std::count(column.begin(), column.end(), '\n'));
}

// The product list's Save, without its questions: a failing check is an error. True when a
// list was written; the products it shows renamed are put into `renamed`.
bool saveProductList(Context& context, const CatalogueOptions& o, std::string_view pageText,
                     const fs::path& folder, std::vector<cat::ShownName>& renamed) {
    Settings& s = context.shop.settings;
    cat::ProductFile file;
    if (o.fromTable) {
        const std::vector<Product> table = readShopTable(context);
        file.columns = cat::columnsFromTable(table);
        for (std::size_t row = 1; row <= table.size(); ++row) file.nameLines.push_back(row);
    } else {
        file = cat::readProductFile(o.products);
    }
    const std::string source = o.fromTable ? std::string("the product table") : o.products;
    // These checks run for both sources; for the table they see ProductFile's defaults, as only
    // columns and nameLines were set. They stop the command before saveProductList can write
    // anything.
    if (!file.opened)
        throw Error("cannot open the product file " + source);
    if (file.truncated)
        throw Error("the product file " + source +
                    " holds more than the product list's columns can take");
    if (file.commaPrice)
        throw Error(
            cat::commaPriceText(file.commaPrice->line, source, toTerminal(file.commaPrice->price)));
    cat::takeOrderEmail(s, s.orderEmail);
    const cat::ProductListSave save =
        cat::saveProductList(s, file.columns, false, pageText, folder,
                             static_cast<long long>(std::time(nullptr)), o.allowSubCent);
    switch (save.step) {
        case cat::ListSaveStep::EmailMissing:
            throw Error("no order e-mail address: set OrderEmail or QueryEmail in the settings");
        case cat::ListSaveStep::CountMismatch:
            throw Error("the product file " + source + " has " +
                        entries(file.columns.catalogNumbers) + " catalogue numbers, " +
                        entries(file.columns.prices) + " prices and " +
                        entries(file.columns.names) + " names: every line needs all three");
        // Not an error: the page is still built, only without a list folder, and `renamed` stays
        // as it was.
        case cat::ListSaveStep::NoList:
            return false;
        case cat::ListSaveStep::WriteList:
            break;
    }
    // The price checks stand before the test of `written`, so that a refused price is reported
    // with its line, not as a failure to write the temp file.
    if (save.unpriced)
        throw Error("line " + std::to_string(file.nameLines.at(save.unpriced->row)) + " of " +
                    source + ": the price \"" + toTerminal(save.unpriced->typed) +
                    "\" is not a number (digits with at most one decimal point, such as 12.50)");
    if (save.subCent)
        throw Error(subCentRefused(
            "line " + std::to_string(file.nameLines.at(save.subCent->row)) + " of " + source + ": ",
            save.subCent->typed));
    if (!save.written)
        throw Error("Unable to write the temp file, zqv1.tmp in " + folder.string());
    renamed = save.renamed;
    return true;
}

void runCatalogue(Context& context, const CatalogueOptions& o) {
    // Has to come first: it replaces context.shop as a whole, so flags applied before it would be
    // lost.
    context.openShop();
    Settings& s = context.shop.settings;
    applyListing(s, o);
    applyStyleFlag(s, o.style);

    const fs::path pageFile = context.shop.file(o.page);
    const fs::path folder = pageFile.parent_path();

    std::string pageText;
    if (o.existing.empty()) {
        pageText = cat::onePageTemplate(cat::onePageOptions(s));
    } else {
        const cat::ExistingPage earlier = cat::readExistingPage(o.existing);
        // The text may be used only once a problem is ruled out: a page read in part would be
        // written out again without its end.
        switch (earlier.problem) {
            case cat::PageProblem::CannotRead:
                throw Error("cannot read the page " + o.existing);
            case cat::PageProblem::TooBig:
                throw Error("the page " + o.existing +
                            " is too big (> 32KB) to be read completely; start with a page "
                            "holding a smaller list and add to it");
            case cat::PageProblem::None:
                break;
        }
        pageText = earlier.text;
    }
    std::vector<cat::ShownName> renamed;
    const bool listWritten = saveProductList(context, o, pageText, folder, renamed);

    // An empty optional tells buildOnePage that this run wrote no list, so it is not pointed to a
    // list file that an earlier run may have left in the folder.
    const cat::OnePageResult result =
        cat::buildOnePage(s, {s.cartScriptAddress, s.catalogTitle, s.orderEmail}, pageText,
                          pageFile, listWritten ? std::optional(folder) : std::nullopt);
    const std::string page = toTerminal(pathText(result.page));
    switch (result.error) {
        case cat::OnePageError::PageNotCreated:
            throw Error("Unable to open the file for writing: " + page);
        case cat::OnePageError::PageNotWritten:
            throw Error("Unable to write the file " + page + ".");
        case cat::OnePageError::StatusPageNotWritten:
            throw Error("Unable to open the file, ordrstat.html, for writing.");
        case cat::OnePageError::None:
            break;
    }
    context.out << "The following file has been created. Transfer it in ASCII mode to your "
                   "webserver.\n\n   Catalog file, "
                << page << ".\n   You must generate a CGI if not already done so.\n";
    reportStylesheet(context, result.stylesheet);
    reportPriceList(context, result.priceList);
    // The note is about names as the list shows them, so it is left out when the list did not get
    // into the page.
    if (result.listPlaced && !renamed.empty())
        context.out << '\n' << toTerminal(cat::renamedNote(renamed)) << '\n';
    // Comes last because the page has been written by now: the user still gets the reports above,
    // while exit code 1 shows that the list is missing.
    if (result.listLeft)
        throw Error("the page " + o.page +
                    " has no display table marker, so the product list was not inserted; it "
                    "waits in " +
                    (folder / cat::kProductListFile).string());
}

}  // namespace

void addCatalogueCommand(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand(
        "catalogue", "Write a one-page catalogue and ordrstat.html from a product file");
    // CLI11 fills these members while parsing, after this function has returned. The callback's
    // copy of the pointer keeps them alive until then.
    auto o = std::make_shared<CatalogueOptions>();
    auto* products =
        command->add_option("--products", o->products,
                            "Product file: one product a line, catalogue number, price and name");
    auto* fromTable =
        command->add_flag("--from-table", o->fromTable,
                          "Take the products from the shop's product table (products.csv) instead");
    products->excludes(fromTable);
    command
        ->add_option("-o,--output", o->page,
                     "Catalogue page to write; ordrstat.html is written beside it")
        ->required();
    command->add_option("--existing", o->existing,
                        "Earlier catalogue page to add the list to, instead of a fresh page");
    command
        ->add_option("--format", o->format,
                     "Product listing: table (separate items in a table), items (separate "
                     "items), dropdown or simple (list)")
        ->check(CLI::IsMember({"table", "items", "dropdown", "simple"}));
    command->add_flag("--no-table", o->noTable, "Do not put the listing in a table");
    command->add_flag("--hide-catno", o->hideCatNo, "Hide catalogue numbers from shoppers");
    addSubCentFlag(*command, o->allowSubCent);
    addStyleFlag(*command, o->style);
    // Runs inside app.parse in runCli, so an Error thrown here reaches the handler there.
    // `context` can be held by reference, as it lives in runCli until the parse is over.
    command->callback([&context, o] {
        if (o->products.empty() && !o->fromTable)
            throw Error("give the products: --products FILE or --from-table", 2);
        runCatalogue(context, *o);
    });
}

}  // namespace trolvane::cli
