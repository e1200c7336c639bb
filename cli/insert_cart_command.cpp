/*
 * Puts the cart buttons of one product into a page of the owner's. The parsed options go to
 * runInsertCart, which opens the shop and builds a cart snippet from the options and the shop's
 * settings. The snippet is checked, joined with an optional description and inserted at the chosen
 * line and column. The output page is written as the last step but the reports, so a refused value
 * or a wrong position ends the command before that.
 */
#include <memory>
#include <optional>
#include <utility>

#include "catalogue/own_page.h"
#include "catalogue/own_page_job.h"
#include "cli/cli.h"
#include "cli/page_command_support.h"
#include "core/atomic_file.h"

namespace trolvane::cli {

namespace cat = trolvane::catalogue;

namespace {

struct InsertCartOptions {
    std::string page, output;
    // Both count from 1. The 0 of line is never used: the option is required and must be positive,
    // since runInsertCart subtracts 1 from both and an unsigned 0 would wrap round to a huge
    // position.
    std::size_t line = 0, column = 1;
    std::string name, price, catalogNumber, quantity = "1";
    bool noAdd = false, noDisplay = false, noBorders = false;
    bool allowSubCent = false;
    std::string image, productTitle, subtitle, description;  // description: a file
    std::string style;
};

// Words the refusal of a snippet for the owner. Values quoted from the snippet go back through
// toTerminal, because they were converted with fromTerminal when it was built. None gives an empty
// text, which runInsertCart does not ask for.
std::string problemText(cat::SnippetProblem problem, const cat::CartSnippet& c) {
    const auto tooLong = [](const char* what, std::size_t limit) {
        return std::string("the ") + what + " has more than " + std::to_string(limit) +
               " characters, which would be cut short in the order; shorten it";
    };
    switch (problem) {
        case cat::SnippetProblem::PriceTooLong:
            return tooLong("price", cat::kSnippetPriceWidth);
        case cat::SnippetProblem::CatalogNumberTooLong:
            return tooLong("catalogue number", cat::kSnippetCatalogNumberWidth);
        case cat::SnippetProblem::NameTooLong:
            return tooLong("name", cat::kSnippetNameWidth);
        case cat::SnippetProblem::QuantityTooLong:
            return tooLong("quantity", cat::kSnippetQuantityWidth);
        case cat::SnippetProblem::PriceNotPlain:
            return "the price \"" + toTerminal(c.price) +
                   "\" is not a number (digits with at most one decimal point, such as 12.50)";
        case cat::SnippetProblem::QuantityNotCount:
            return "the quantity \"" + toTerminal(c.quantity) +
                   "\" is not a whole number of 1 or more";
        case cat::SnippetProblem::PriceSubCent:
            // The place is left empty because this command has one product only, so there is no
            // line or product number to name.
            return subCentRefused("", c.price);
        case cat::SnippetProblem::None:
            break;
    }
    return {};
}

void runInsertCart(Context& context, const InsertCartOptions& o) {
    context.openShop();
    Settings& s = context.shop.settings;
    // Must come before the snippet is built: both the snippet and writeOwnPage below take
    // s.pageStyle, and --style has to reach them alike.
    applyStyleFlag(s, o.style);
    // What the owner typed is converted with fromTerminal, while the values from the settings are
    // taken as they stand. The three button flags are worded as refusals, so they are negated
    // here: without flags both buttons and the borders are on.
    const cat::CartSnippet cart{.cgi = s.cartScriptAddress,
                                .vendor = s.orderEmail,
                                .catalogNumber = fromTerminal(o.catalogNumber),
                                .price = fromTerminal(o.price),
                                .name = fromTerminal(o.name),
                                .quantity = fromTerminal(o.quantity),
                                .taxRate = generalTaxRate(s),
                                .delivery = generalDeliveryCharge(s),
                                .addToCart = !o.noAdd,
                                .showContents = !o.noDisplay,
                                .borders = !o.noBorders,
                                .style = s.pageStyle,
                                .taxPerProduct = taxesPerProduct(s)};
    if (const cat::SnippetProblem problem = cat::checkCartSnippet(cart, o.allowSubCent);
        problem != cat::SnippetProblem::None)
        throw Error(problemText(problem, cart));
    std::optional<cat::DescriptionSnippet> description;
    // One of the four options is enough for a description, and those not given stay empty: --image
    // alone gives a description with a picture and no title. The description file is read only
    // when named, as ownerFile throws for a file it cannot read.
    if (!o.image.empty() || !o.productTitle.empty() || !o.subtitle.empty() ||
        !o.description.empty())
        description = cat::DescriptionSnippet{
            .image = fromTerminal(o.image),
            .title = fromTerminal(o.productTitle),
            .subtitle = fromTerminal(o.subtitle),
            .description = o.description.empty() ? std::string()
                                                 : ownerFile(o.description, "description file"),
            .currency = s.currencySymbol};
    // An empty result is reported as both buttons being left out, which happens when --no-add and
    // --no-display are given together.
    const auto snippet = cat::ownPageSnippet(cart, std::move(description));
    if (!snippet)
        throw Error("neither button is chosen: leave out --no-add or --no-display");
    // The page's bytes as they are: only the snippet is added to them.
    const std::optional<std::string> page = readWholeFile(o.page);
    if (!page)
        throw Error("cannot read the page " + o.page);
    const auto withCart = cat::insertSnippet(*page, o.line - 1, o.column - 1, *snippet);
    if (!withCart)
        throw Error("the page " + o.page + " has no column " + std::to_string(o.column) +
                    " in line " + std::to_string(o.line));
    const cat::OwnPageResult result =
        cat::writeOwnPage(context.shop.file(o.output), *withCart,
                          {.add = cart.addToCart, .display = cart.showContents}, s.checkPrices,
                          s.pageStyle, s.language);
    if (!result.written)
        throw Error("cannot write " + o.output + "; it is left as it was");
    context.out << "Inserted the cart buttons of " << o.name << " into " << o.output << ".\n";
    for (const std::string& image : result.imagesWritten)
        context.out << "Button image written beside it: " << image << "\n";
    // These two come last because they throw when the stylesheet or the price list could not be
    // kept. By then the page is written and its buttons have been reported.
    reportStylesheet(context, result.stylesheet);
    reportPriceList(context, result.priceList);
}

}  // namespace

void addInsertCartCommand(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand(
        "insert-cart", "Put the cart buttons of one product into the owner's own page");
    // Shared with the callback, which runs after this function has returned; the options bound
    // below write straight into this object.
    auto o = std::make_shared<InsertCartOptions>();
    command->add_option("--page", o->page, "The owner's page to read")->required();
    command->add_option("-o,--output", o->output, "The page to write (may be the same)")
        ->required();
    command->add_option("--line", o->line, "Line (from 1) to insert at")
        ->required()
        ->check(CLI::PositiveNumber);
    command->add_option("--column", o->column, "Column (from 1) of the line; default 1")
        ->check(CLI::PositiveNumber);
    command->add_option("--name", o->name, "Product name")->required();
    command->add_option("--price", o->price, "Unit price")->required();
    command->add_option("--catno", o->catalogNumber, "Catalogue number");
    command->add_option("--qty", o->quantity, "Default quantity (default 1)");
    command->add_flag("--no-add", o->noAdd, "Leave out the Add button");
    command->add_flag("--no-display", o->noDisplay, "Leave out the Display button");
    command->add_flag("--no-borders", o->noBorders, "Draw the buttons without a border");
    addSubCentFlag(*command, o->allowSubCent);
    command->add_option("--image", o->image, "Picture of the product (description)");
    command->add_option("--product-title", o->productTitle, "Title (description)");
    command->add_option("--subtitle", o->subtitle, "Sub-title (description)");
    command->add_option("--description", o->description, "File with the description's text");
    addStyleFlag(*command, o->style);
    command->callback([&context, o] { runInsertCart(context, *o); });
}

}  // namespace trolvane::cli
