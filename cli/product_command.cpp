/*
 * Adds the product command, which writes a single product page. The product comes from one of
 * three sources: field flags, a row of the shop's product table, or a record file. The first two
 * are turned into record text by fieldsRecord, so runProduct hands buildProductPage the same kind
 * of input whichever source was used. The shop has to be open and the page flags applied before
 * either step, because the table and the page options are both read from the loaded shop. Failures
 * come back as enum values and are turned into thrown errors here.
 */
#include <filesystem>
#include <memory>

#include "catalogue/page_options.h"
#include "catalogue/product_block.h"
#include "catalogue/product_page_job.h"
#include "catalogue/product_table_views.h"
#include "cli/cli.h"
#include "cli/page_command_support.h"
#include "core/encoding.h"

namespace trolvane::cli {

namespace cat = trolvane::catalogue;

namespace {

// Filled by the option parser and read only once the command's callback runs. The strings hold the
// text as typed; fieldsRecord converts the field values with fromTerminal. An empty string stands
// for an option that was not given.
struct ProductOptions {
    std::string page;
    std::string record;
    std::string name, price, catalogNumber;
    bool noCatalogNumber = false;
    bool allowSubCent = false;
    std::string titleImage, title, image, productTitle, subtitle;
    std::string description;  // a file
    bool fromTable = false;
    PageFlags flags;
};

// The record the Catalogs form's Save would write for the fields given as flags, with its
// checks; a failing check is an error.
std::string fieldsRecord(Context& context, const ProductOptions& o) {
    cat::ProductFields f{.price = fromTerminal(o.price),
                         .name = fromTerminal(o.name),
                         .catalogNumber = fromTerminal(o.catalogNumber),
                         .titleImage = fromTerminal(o.titleImage),
                         .titleString = fromTerminal(o.title),
                         .image = fromTerminal(o.image),
                         .title = fromTerminal(o.productTitle),
                         .subtitle = fromTerminal(o.subtitle),
                         .description = o.description.empty()
                                            ? std::string()
                                            : ownerFile(o.description, "description file")};
    // The flag values are read first because two of them, the title image and the page title,
    // still matter when a table row supplies the rest.
    if (o.fromTable) {
        const std::vector<Product> table = readShopTable(context);
        // Without --catno the first row is taken. front() needs a table with at least one row,
        // which holds because readShopTable throws on an empty one.
        const auto row = o.catalogNumber.empty() ? std::optional(table.front())
                                                 : cat::productNumbered(table, f.catalogNumber);
        if (!row)
            throw Error("no product of the catalogue number " + o.catalogNumber +
                        " in the product table");
        cat::ProductFields fromRow = cat::fieldsFromProduct(*row);
        // The title image is taken from the flag even when that is empty, whereas the page title
        // replaces the row's only when one was typed. Every other field stays as the row gave it.
        fromRow.titleImage = f.titleImage;
        if (!f.titleString.empty())
            fromRow.titleString = f.titleString;
        f = std::move(fromRow);
    }
    // This has to come after the table row has replaced the fields, so that --no-catno also covers
    // a row without a number. A number that is present is kept.
    if (o.noCatalogNumber && f.catalogNumber.empty())
        f.catalogNumber = cat::kNoCatalogNumber;
    // Name and price are checked here and not marked as required options, since a table row or a
    // record file may supply them instead.
    switch (cat::checkProductFields(f, o.allowSubCent)) {
        case cat::ProductFieldsCheck::Complete:
            break;
        case cat::ProductFieldsCheck::PriceMissing:
            throw Error("the price of the product is mandatory: give --price");
        case cat::ProductFieldsCheck::NameMissing:
            throw Error("the name of the product is mandatory: give --name");
        case cat::ProductFieldsCheck::CatalogNumberMissing:
            throw Error(
                "no catalogue number: give --catno, or --no-catno to go on without one "
                "(the page then orders NONE)");
        case cat::ProductFieldsCheck::PriceTooLong:
            throw Error(tooLong(cat::ProductKey::Price));
        case cat::ProductFieldsCheck::NameTooLong:
            throw Error(tooLong(cat::ProductKey::Name));
        case cat::ProductFieldsCheck::CatalogNumberTooLong:
            throw Error(tooLong(cat::ProductKey::CatalogNumber));
        case cat::ProductFieldsCheck::PriceNotPlain:
            throw Error("the price \"" + toTerminal(f.price) +
                        "\" is not a number (digits with at most one decimal point, such as "
                        "12.50)");
        case cat::ProductFieldsCheck::PriceSubCent:
            throw Error(subCentRefused("", f.price));
    }
    return cat::productRecord(f);
}

// Opens the shop, applies the flags, gets the record, builds the page and reports the outcome, in
// that order.
void runProduct(Context& context, const ProductOptions& o) {
    context.openShop();
    Settings& s = context.shop.settings;
    // The flags change the loaded settings through the reference, so they must be applied before
    // productPageOptions derives the options from them.
    applyPageFlags(s, o.flags);
    const std::string record =
        o.record.empty() ? fieldsRecord(context, o) : ownerFile(o.record, "record file");

    cat::ProductPageOptions options = cat::productPageOptions(s);
    // A record file skips the checks of fieldsRecord, so the builder needs the sub-cent permission
    // as well and reports such a price itself.
    options.allowSubCent = o.allowSubCent;
    const cat::ProductPageResult result =
        cat::buildProductPage(record, context.shop.file(o.page), options);
    const std::string page = toTerminal(pathText(result.page));
    switch (result.error) {
        case cat::ProductPageError::None:
            break;
        case cat::ProductPageError::PageNotCreated:
            throw Error("Unable to open the file for writing: " + page);
        // Both cases share one message, which names the record file.
        case cat::ProductPageError::RecordNotRead:
        case cat::ProductPageError::NoProduct:
            throw Error("no product block in " + o.record + " ends with a line beginning with '}'");
        case cat::ProductPageError::ValueTooLong:
            throw Error(tooLong(result.refused));
        case cat::ProductPageError::PriceSubCent:
            throw Error(subCentRefused("", result.subCentPrice));
        case cat::ProductPageError::PageNotWritten:
            throw Error("Unable to write the file " + page + "; an earlier file is kept.");
    }
    context.out << "The product page has been created: " << page << "\n";
    for (const std::string& image : result.imagesWritten)
        context.out << "Button image written beside it: " << image << "\n";
    reportStylesheet(context, result.stylesheet);
    reportPriceList(context, result.priceList);
}

}  // namespace

void addProductCommand(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand(
        "product",
        "Write a single product page from the product's details, or from the first product "
        "block of a record file");
    // The options are bound to the fields of this object and parsed after this function has
    // returned. The callback holds a copy of the shared pointer, which keeps them alive until
    // then; context is captured by reference and must outlive the app.
    auto o = std::make_shared<ProductOptions>();
    command->add_option("-o,--output", o->page, "Product page to write")->required();
    auto* record = command->add_option("--record", o->record,
                                       "Record file whose first product block gives the product");
    // The order matters: the exclusions below pick options by their index in this list.
    std::vector<CLI::Option*> fields = {
        command->add_option("--name", o->name, "Name of the product (mandatory)"),
        command->add_option("--price", o->price, "Unit price (mandatory)"),
        command->add_option("--catno", o->catalogNumber, "Catalogue number"),
        command->add_flag("--no-catno", o->noCatalogNumber,
                          "Go on without a catalogue number; the page orders NONE"),
        command->add_option("--title-image", o->titleImage, "Address of the page title image"),
        command->add_option("--title", o->title, "Page title"),
        command->add_option("--image", o->image, "Address of the product image"),
        command->add_option("--product-title", o->productTitle, "Product title"),
        command->add_option("--subtitle", o->subtitle, "Product sub-title"),
        command->add_option("--description", o->description,
                            "File holding the product description"),
    };
    for (CLI::Option* field : fields) record->excludes(field);
    auto* fromTable = command->add_flag(
        "--from-table", o->fromTable,
        "Take the product from the shop's product table (products.csv): the row of --catno, "
        "or the first row");
    fromTable->excludes(record);
    // The indexes are name, price, image, product title, sub-title and description, which the row
    // supplies. --catno (2) stays allowed because it chooses the row, and --no-catno (3),
    // --title-image (4) and --title (5) because fieldsRecord still uses them.
    for (std::size_t i : {0, 1, 6, 7, 8, 9}) fromTable->excludes(fields[i]);
    fields[2]->excludes(fields[3]);
    addPageFlags(*command, o->flags);
    addSubCentFlag(*command, o->allowSubCent);
    command->callback([&context, o] { runProduct(context, *o); });
}

}  // namespace trolvane::cli
