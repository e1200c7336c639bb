#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

#include "catalogue/one_page.h"
#include "catalogue/product_list.h"
#include "cli/cli.h"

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
};

// Sets the listing settings as the Listing Options store them from their radio buttons
// and check boxes: separate items are in a table only when the table box is checked.
void applyListing(Settings& s, const CatalogueOptions& o) {
    std::string format = o.format;
    if (format.empty())
        format = s.dispFormat == 2 ? "dropdown" : s.dispFormat == 3 ? "simple" : "table";
    const bool inTable = format != "items" && !o.noTable;
    s.dispInTable = inTable ? 1 : 0;
    s.dispFormat = format == "dropdown" ? 2 : format == "simple" ? 3 : inTable ? 1 : 0;
    s.hideCatNoDisplay = o.hideCatNo ? '1' : '0';
}

// The number of entries of a column read from a product file, each ended by a line end.
std::string entries(const std::string& column) {
    return std::to_string(std::count(column.begin(), column.end(), '\n'));
}

// The product list's Save, without its questions: a failing check is an error. The list's
// function and field names are numbered from `rowBase`.
void writeProductList(Settings& s, const CatalogueOptions& o, const fs::path& listFile,
                      long long rowBase) {
    const cat::ProductFile file = cat::readProductFile(o.products);
    if (!file.opened)
        throw Error("cannot open the product file " + o.products);
    if (file.truncated)
        throw Error("the product file " + o.products +
                    " holds more than the product list's columns can take");
    cat::takeOrderEmail(s, s.OrderEmail);
    const cat::ListSaveCheck check = cat::checkProductListSave(s, file.columns);
    switch (check.step) {
        case cat::ListSaveStep::EmailMissing:
            throw Error("no order e-mail address: set OrderEmail or QueryEmail in the settings");
        case cat::ListSaveStep::CountMismatch:
            throw Error("the product file " + o.products + " has " +
                        entries(file.columns.catalogNumbers) + " catalogue numbers, " +
                        entries(file.columns.prices) + " prices and " +
                        entries(file.columns.names) + " names: every line needs all three");
        case cat::ListSaveStep::NoList:
            return;
        case cat::ListSaveStep::WriteList:
            if (const auto failure =
                    cat::writeProductListFile(s, cat::productRows(file.columns), listFile, rowBase))
                throw Error(toTerminal(failure->text) + " in " + listFile.parent_path().string());
            return;
    }
}

void runCatalogue(Context& context, const CatalogueOptions& o) {
    context.loadSettings();
    Settings& s = context.settings;
    splitAllLists(s);
    applyListing(s, o);

    fs::path workDir = fs::path(o.page).parent_path();
    if (workDir.empty())
        workDir = ".";
    const fs::path listFile = workDir / cat::kProductListFile;

    std::string pageText;
    if (o.existing.empty()) {
        pageText = cat::onePageTemplate(s);
    } else {
        const cat::ExistingPage earlier = cat::readExistingPage(o.existing);
        if (earlier.failure)
            throw Error("cannot read the page " + o.existing);
        if (earlier.tooBig)
            throw Error(toTerminal(earlier.tooBig->text));
        pageText = earlier.text;
    }
    writeProductList(s, o, listFile,
                     cat::unusedRowBase(pageText, static_cast<long long>(std::time(nullptr))));

    const cat::CatalogueSave saved = cat::saveOnePageCatalogue(
        s, {s.cgiFileName, s.catalogTitle, s.OrderEmail}, pageText, o.page, workDir);
    if (!saved.saved)
        throw Error(toTerminal(saved.message.text));
    context.out << toTerminal(saved.message.text) << '\n';
    std::error_code ec;
    if (fs::exists(listFile, ec))
        throw Error("the page " + o.page +
                    " has no display table marker, so the product list was not inserted; it "
                    "waits in " +
                    listFile.string());
}

}  // namespace

void addCatalogueCommand(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand(
        "catalogue", "Write a one-page catalogue and ordrstat.html from a product file");
    auto o = std::make_shared<CatalogueOptions>();
    command
        ->add_option("--products", o->products,
                     "Product file: one product a line, catalogue number, price and name")
        ->required();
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
    command->callback([&context, o] { runCatalogue(context, *o); });
}

}  // namespace trolvane::cli
