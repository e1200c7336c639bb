/*
 * Adds the products command with its import, export and list subcommands, and gives other commands
 * access to the product table through readShopTable. An import reads a spreadsheet or a details
 * file into an ImportResult, reports its columns and refused rows, takes the pictures into the
 * shop and then merges the products into the table. Export and list go the other way and start
 * from shopTable, which needs a shop that is already open. Table text is converted with toTerminal
 * before it is printed.
 */
#include <algorithm>
#include <filesystem>
#include <memory>

#include "catalogue/product_table_views.h"
#include "cli/cli.h"
#include "core/atomic_file.h"
#include "core/encoding.h"
#include "core/products.h"
#include "core/shop_pictures.h"

namespace trolvane::cli {

namespace fs = std::filesystem;
namespace cat = trolvane::catalogue;

namespace {

// One object serves both import and export: each binds its own FILE and --details to the same
// fields. That works because exactly one subcommand is required per run.
struct ProductsOptions {
    std::string file;
    std::vector<std::string> mapping;  // COLUMN=FIELD
    bool decimalComma = false;
    std::string delimiter = ",";
    bool details = false;
    bool skipRefused = false;
    bool allowMarkup = false;
    bool raw = false;
};

// Turns the typed options into those of the spreadsheet importer and throws on a bad delimiter or
// mapping. The number of rate decimals comes from the shop's settings, so the shop must be open.
ImportOptions importOptions(const ProductsOptions& o, const Settings& settings) {
    ImportOptions options{.rateDecimals = shopRateDecimals(settings)};
    // The word tab stands for the tab character; otherwise exactly one byte is accepted, so an
    // empty delimiter or a multi-byte UTF-8 character is refused.
    if (o.delimiter == "tab")
        options.delimiter = '\t';
    else if (o.delimiter.size() == 1)
        options.delimiter = o.delimiter[0];
    else
        throw Error("--delimiter is one character, or tab", 2);
    options.decimalComma = o.decimalComma;
    options.allowMarkup = o.allowMarkup;
    for (const std::string& pair : o.mapping) {
        // The last equals sign splits the pair, so a column header may hold one itself:
        // "Price=net=price" maps the column "Price=net" to the field price.
        const auto eq = pair.rfind('=');
        // The missing sign is tested first because npos + 1 wraps to 0, and the whole text would
        // then be looked up as a field name.
        const auto field =
            eq == std::string::npos ? std::nullopt : fieldFromName(pair.substr(eq + 1));
        if (!field)
            throw Error(
                "--map takes COLUMN=FIELD, FIELD one of catno, name, price, tax, "
                "delivery, picture, title, subtitle, description, stock: " +
                    pair,
                2);
        options.mapping.emplace_back(fromTerminal(pair.substr(0, eq)), *field);
    }
    return options;
}

// Reads and reports first and leaves the decision whether the table may change to importIntoTable,
// whose result is turned into an error or the closing message.
void runImport(Context& context, const ProductsOptions& o) {
    context.openShop();
    const fs::path table = context.shop.productsFile();
    const std::optional<std::string> text = readWholeFile(o.file);
    if (!text)
        throw Error("cannot read " + o.file);
    ImportResult import;
    // A details file has no header row, so import.columns stays empty and no column lines are
    // printed. The mapping, delimiter and decimal comma are not consulted on this path, as only
    // the other one calls importOptions; --allow-markup counts on both.
    if (o.details) {
        import.products = cat::productsFromDetails(fileTextToCp1252(*text));
        if (!o.allowMarkup)
            import.refused = refuseRowsWithMarkup(import.products);
    } else
        import = importProducts(*text, importOptions(o, context.shop.settings));

    // Shows how each header was understood, so that a column left out by mistake can be named with
    // --map.
    for (const ImportColumn& column : import.columns)
        context.out << "column \"" << toTerminal(column.header) << "\": "
                    << (column.field ? std::string(fieldHeader(*column.field)) : "left out")
                    << "\n";
    // Refused rows are listed before the import is decided, so they appear with --skip-refused as
    // well as when the import is then turned down. The column and the text found are added only
    // for active content.
    for (const RefusedRow& row : import.refused) {
        context.err << "trolvane-cli: row " << row.row << " (" << toTerminal(row.name) << ")";
        if (row.fault == RowFault::ActiveContent)
            context.err << ", column \"" << toTerminal(row.column) << "\" (" << row.found << ")";
        context.err << " refused: " << rowFaultText(row.fault) << "\n";
    }
    // The hint is printed once, however many rows were refused for active content.
    if (std::ranges::any_of(import.refused, [](const RefusedRow& row) {
            return row.fault == RowFault::ActiveContent;
        }))
        context.err << "trolvane-cli: give --allow-markup to take markup that runs in the "
                       "browser onto the shop's pages\n";
    for (const PictureCopied& copy :
         takePicturesIntoShop(fs::absolute(table).parent_path(), import.products))
        context.out << "picture \"" << toTerminal(copy.from) << "\": "
                    << (copy.to.empty() ? "outside the shop folder and not copied"
                                        : "copied to " + copy.to)
                    << "\n";
    switch (importIntoTable(table, import, o.skipRefused)) {
        case TableImport::Done:
            break;
        case TableImport::NoColumns:
            throw Error("no column of " + o.file +
                        " gives the name or the price; name them with --map COLUMN=FIELD, or "
                        "choose the delimiter with --delimiter");
        case TableImport::Malformed:
            // malformedAt is dereferenced unchecked, which relies on Malformed being returned only
            // when a row number is set.
            throw Error(o.file + " is not well-formed CSV at row " +
                        std::to_string(*import.malformedAt) + "; nothing was imported");
        case TableImport::RowsRefused:
            throw Error(std::to_string(import.refused.size()) +
                        " rows were refused; nothing was imported. Mend them, or give "
                        "--skip-refused to import the others");
        case TableImport::TableNotRead:
            throw Error("cannot read the product table " + toTerminal(pathText(table)));
        case TableImport::TableNotWritten:
            throw Error("Unable to write the product table " + toTerminal(pathText(table)));
    }
    context.out << import.products.size() << " products imported into "
                << toTerminal(pathText(table)) << "\n";
}

// The table beside the settings already loaded: a page command's flags stay applied to them.
std::vector<Product> shopTable(const Context& context) {
    // Does not open the shop itself. Opening it here would load the settings again and drop the
    // flags a page command has applied.
    const fs::path table = context.shop.productsFile();
    ProductsFileRead read = readProductsFile(table);
    if (!read.opened)
        throw Error("cannot read the product table " + toTerminal(pathText(table)));
    // A table that is malformed part way is an error, so no caller works with just the rows read
    // before the fault.
    if (read.malformedAt)
        throw Error("the product table " + toTerminal(pathText(table)) +
                    " is not well-formed CSV at row " + std::to_string(*read.malformedAt));
    return std::move(read.products);
}

// The whole text is built before the output file is touched, so a table that cannot be read leaves
// an existing file as it was.
void runExport(Context& context, const ProductsOptions& o) {
    context.openShop();
    const std::vector<Product> products = shopTable(context);
    // --details decides first; --raw has an effect only on the CSV form.
    const std::string text =
        o.details ? cat::detailsFromTable(products)
                  : productsText(products, o.raw ? FormulaCells::Raw : FormulaCells::Guarded);
    // The callback returns the state of the stream, so a failed write is reported to the atomic
    // writer and ends in the error below.
    const FileWrite written = writeFileAtomically(o.file, [&](std::ostream& out) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return static_cast<bool>(out);
    });
    if (written != FileWrite::Written)
        throw Error("Unable to write the file " + o.file);
    context.out << products.size() << " products written to " << o.file << "\n";
}

// Prints nothing for an empty table, as it calls shopTable directly and not readShopTable, which
// would throw.
void runList(Context& context) {
    context.openShop();
    for (const Product& p : shopTable(context))
        context.out << toTerminal(p[ProductField::CatalogNumber]) << '\t'
                    << toTerminal(p[ProductField::Price]) << '\t'
                    << toTerminal(p[ProductField::Name]) << '\n';
}

}  // namespace

// For commands that need at least one product. The shop must be open already; an empty table is an
// error, so callers may use front() on the result.
std::vector<Product> readShopTable(Context& context) {
    std::vector<Product> products = shopTable(context);
    if (products.empty())
        throw Error("the product table " + toTerminal(pathText(context.shop.productsFile())) +
                    " holds no products; fill it with 'products import'");
    return products;
}

void addProductsCommand(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand(
        "products", "The shop's product table, products.csv beside the settings file");
    command->require_subcommand(1);
    // Held by the callbacks through copies of the pointer, because parsing happens after this
    // function has returned.
    auto o = std::make_shared<ProductsOptions>();

    auto* import = command->add_subcommand(
        "import",
        "Add the products of a spreadsheet (CSV with a header row) to the table; a row with the "
        "catalogue number of a row there replaces it");
    import->add_option("FILE", o->file, "CSV file to import")->required();
    import->add_option("--map", o->mapping,
                       "Column of the file and the field it fills: COLUMN=FIELD, FIELD one of "
                       "catno, name, price, tax, delivery, picture, title, subtitle, "
                       "description, stock");
    import->add_flag("--decimal-comma", o->decimalComma,
                     "Numbers are written 1.234,50: comma as the decimal point");
    import->add_option("--delimiter", o->delimiter, "Field delimiter: one character, or tab")
        ->capture_default_str();
    import->add_flag("--details", o->details,
                     "FILE is a product details file (>KEY:value blocks), not a spreadsheet");
    import->add_flag("--skip-refused", o->skipRefused,
                     "Import the other rows when some are refused");
    import->add_flag("--allow-markup", o->allowMarkup,
                     "Take cells holding markup that runs in the browser (script, iframe, "
                     "object or embed tags, event attributes, javascript: addresses) instead "
                     "of refusing their rows");
    import->callback([&context, o] { runImport(context, *o);
});

auto* exportCommand =
    command->add_subcommand("export", "Write the table to a CSV file in its own format");
exportCommand->add_option("FILE", o->file, "CSV file to write")->required();
exportCommand->add_flag("--details", o->details,
                        "Write a product details file (>KEY:value blocks) instead");
exportCommand->add_flag("--raw", o->raw,
                        "Write cells beginning with =, +, -, @, tab or CR as they are, "
                        "without the leading quote that keeps a spreadsheet from running "
                        "them as formulas");
exportCommand->callback([&context, o] { runExport(context, *o); });

auto* list = command->add_subcommand(
    "list", "Print the table: catalogue number, price and name, tab-separated");
list->callback([&context] { runList(context); });
}  // namespace trolvane::cli

}  // namespace trolvane::cli
