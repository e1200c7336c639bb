/*
 * Collects one product's details, checks them and writes a single HTML page by way of a temporary
 * record: the record is started, the checked fields are written into it, and the page is built
 * from it once a file has been chosen. The settings go both ways, filling boxes when the window
 * opens and taking values back on Save and Multiple, before the code that depends on them runs.
 * From Table changes boxes and nothing else. The message helpers at the top also serve the product
 * list form, which passes them a row number.
 */
#include "forms/product_page_form.h"

#include "catalogue/product_table_views.h"
#include "forms/table_product.h"

#include <filesystem>

#include "catalogue/page_options.h"
#include "catalogue/product_page.h"
#include "catalogue/product_page_job.h"
#include "core/encoding.h"
#include "forms/price_list_note.h"
#include "forms/product_pages_form.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

enum : int {
    kCgi = 463,
    kEmail = 461,
    kTitleImage = 451,
    kTitleString = 452,
    kImage = 453,
    kTitle = 454,
    kSubtitle = 455,
    kDescription = 456,
    kLinkBar = 457,
    kPrice = 458,
    kName = 459,
    kCatalogNumber = 460,
    kCurrency = 462,
    kBorders = 307,
    kShowBar = 309,
    kAddToCart = 310,
    kPaymentDesk = 311,
    kShowContents = 312,
};

constexpr const char* kCommon = "Common Controls";
constexpr const char* kCgiHint =
    "Give the full URL of the CGI. e.g. http://www.yourshop.example/cgi-bin/trolvane.cgi";

}  // namespace

// The item number counts from 0, so item 0 is reported as "of item 1 in the input file", followed
// by the key's name in brackets. Without a number the text speaks of "the item", as suits a form
// with one product.
std::string valueTooLongText(catalogue::ProductKey key, std::optional<int> item) {
    using enum catalogue::ProductKey;
    // Whatever key is not named in this chain is called a delivery charge, so a new kind of key
    // with a limit needs a branch of its own.
    const char* what = key == Price           ? "price"
                       : key == Name          ? "name"
                       : key == CatalogNumber ? "catalogue number"
                       : key == Tax           ? "tax rate"
                                              : "delivery charge";
    // The limit comes from the same key table that names the key, so the message follows a change
    // made there.
    const std::string limit = std::to_string(catalogue::keyInfo(key).limit);
    const std::string of = item ? " of item " + std::to_string(*item + 1) + " in the input file (" +
                                      std::string(catalogue::keyInfo(key).name) + ")"
                                : " of the item";
    return "The " + std::string(what) + of + " may have at most " + limit +
           " characters; a longer one would be cut short in the order. Please shorten it.";
}

std::string priceNotNumberText(std::string_view whose, std::string_view typed) {
    // `whose` is set directly after "price", so it must be empty or begin with a space: " of row
    // 3" gives "The price of row 3", and an empty one gives "The price".
    return "The price" + std::string(whose) + ", \"" + std::string(typed) +
           "\", is not a number. Please type it as digits with at most one decimal point, "
           "such as 12.50, and press 'Save' again.";
}

std::string subCentQuestionText(std::string_view whose, std::string_view typed) {
    // The same rule holds for `whose` here. The text ends in a question, so it belongs in a box
    // with Yes and No.
    return "The price" + std::string(whose) + ", \"" + std::string(typed) +
           "\", has more than two decimals. Shoppers will be charged it exactly as typed, "
           "not rounded to cents.\n\nKeep this price ?";
}

ProductPageForm::ProductPageForm(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 1230) {
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kCancel, [this] { onCancel(); });
    onCommand(kMultiple, [this] { onMultiple(); });
    onCommand(kFromTable, [this] { onFromTable(); });
}

const FormLayout& ProductPageForm::layout() const {
    using K = ControlKind;
    // The boxes for borders and the payment desk are invisible but still needed: SetupWindow puts
    // the stored values into them and copyCommonControls reads them back. Without them those two
    // settings would not survive the round trip.
    static const FormLayout l{
        .id = 1230,
        .viewName = "ConfigCatalog",
        .caption = "",
        .controls = {
            {.id = 901, .kind = K::Heading, .label = "Catalogs"},
            {.id = 751,
             .kind = K::Label,
             .label = "For a single page, type the details into the boxes below and press "
                      "'Save'."},
            {.id = 752, .kind = K::Label, .label = "Mandatory inputs are in red."},
            {.id = kCgi,
             .kind = K::Text,
             .label = "Full URL of CGI",
             .capacity = 128,
             .hint = kCgiHint},
            {.id = kEmail,
             .kind = K::Text,
             .label = "E_mail",
             .capacity = 80,
             .hint = "Address to receive the order"},
            {.id = kTitleImage, .kind = K::Text, .label = "Page title image", .capacity = 128},
            {.id = kTitleString, .kind = K::Text, .label = "Page title string", .capacity = 128},
            {.id = kImage, .kind = K::Text, .label = "Product image", .capacity = 128},
            {.id = kTitle, .kind = K::Text, .label = "Product title", .capacity = 128},
            {.id = kSubtitle, .kind = K::Text, .label = "Product sub-title", .capacity = 128},
            {.id = kPrice, .kind = K::Text, .label = "Price", .capacity = 128},
            {.id = kName, .kind = K::Text, .label = "Name", .capacity = 128},
            {.id = kCatalogNumber, .kind = K::Text, .label = "Cat. No.", .capacity = 128},
            {.id = kCurrency, .kind = K::Text, .label = "Currency", .capacity = 80},
            {.id = kDescription,
             .kind = K::MultiLine,
             .label = "Product description",
             .capacity = 1024},
            {.id = 753,
             .kind = K::Label,
             .label = "The common controls below will appear on ALL pages. Uncheck those not "
                      "required.",
             .group = kCommon},
            {.id = kAddToCart, .kind = K::CheckBox, .label = "Add to cart", .group = kCommon},
            {.id = kShowContents,
             .kind = K::CheckBox,
             .label = "Show contents of shopping cart",
             .group = kCommon},
            {.id = kShowBar, .kind = K::CheckBox, .label = "Show Bar", .group = kCommon},
            {.id = kBorders,
             .kind = K::CheckBox,
             .label = "Show borders on buttons",
             .visible = false,
             .group = kCommon},
            {.id = kPaymentDesk,
             .kind = K::CheckBox,
             .label = "Payment desk",
             .visible = false,
             .group = kCommon},
            {.id = kLinkBar,
             .kind = K::MultiLine,
             .label = "Give the full HTML code for the bottom link bar.",
             .capacity = 512,
             .group = kCommon},
            {.id = 754,
             .kind = K::Label,
             .label = "Click below to create multple pages, using input from a file.",
             .group = "Multiple pages"},
            button(kHelp, "Help", "Help on building catalogues", Icon::Help),
            button(kSave, "Save", "Write a single product page", Icon::Save),
            button(kCancel, "Cancel", "Discard input and close window", Icon::Cancel),
            button(kFromTable, "From Table",
                   "Fill in the product of the catalogue number typed, from the product table",
                   Icon::Open),
            button(kMultiple, "Multiple", "Auto-create a separate page for each product in a list",
                   Icon::Pages),
        }};
    return l;
}

void ProductPageForm::SetupWindow() {
    PVDialog::SetupWindow();
    const Settings& s = settings();
    View& v = view();
    v.setText(kCgi, s.cartScriptAddress);
    v.setText(kEmail, s.orderEmail);
    v.setText(kCurrency, s.currencySymbol);
    v.setChecked(kAddToCart, s.addToCart);
    v.setChecked(kShowContents, s.showContents);
    // Show Bar starts checked whatever the settings hold, so the link bar's text is stored on Save
    // unless the owner unchecks it.
    v.setChecked(kShowBar, true);
    v.setChecked(kBorders, s.showBorders);
    v.setChecked(kPaymentDesk, s.checkOut);
    // The stored link bar and the text in the box are converted by a pair of functions,
    // linkBarBoxText on the way in and linkBarFromBox on the way out. A change to one has to be
    // matched in the other.
    v.setText(kLinkBar, catalogue::linkBarBoxText(s.bottomLinkBar));
}

void ProductPageForm::onHelp() {
    help(1706);
}

void ProductPageForm::onCancel() {
    closeDiscardingInput();
}

void ProductPageForm::copyCommonControls() {
    Settings& s = settings();
    View& v = view();
    s.addToCart = v.checked(kAddToCart);
    s.checkOut = v.checked(kPaymentDesk);
    s.showContents = v.checked(kShowContents);
    s.showBorders = v.checked(kBorders);
    // Unchecking Show Bar leaves the stored link bar as it was; it does not empty it.
    if (v.checked(kShowBar))
        s.bottomLinkBar = catalogue::linkBarFromBox(v.text(kLinkBar));
}

void ProductPageForm::onSave() {
    using namespace catalogue;
    Settings& s = settings();
    View& v = view();
    // The record is read back from where it was written, whichever folder the page goes to.
    const fs::path recordFolder = workingFolder();
    // The record is started before the fields are checked, so a folder that cannot be written to
    // is reported before the owner is asked about the product.
    if (!startProductRecord(recordFolder)) {
        messageBox("Unable to write to a temp file for writing.", "File Write Error.", MB_OK_STOP);
        return;
    }
    storeText(s, &Settings::orderEmail, v.text(kEmail));
    storeText(s, &Settings::cartScriptAddress, v.text(kCgi));

    ProductFields fields{.price = amountsIn(kPrice),
                         .name = v.text(kName),
                         .catalogNumber = v.text(kCatalogNumber),
                         .titleImage = v.text(kTitleImage),
                         .titleString = v.text(kTitleString),
                         .image = v.text(kImage),
                         .title = v.text(kTitle),
                         .subtitle = v.text(kSubtitle),
                         .description = v.text(kDescription)};
    bool subCentAllowed = false;
    // The check may change both arguments: it can fill in a substitute catalogue number and note
    // that a price with more than two decimals was accepted. A refusal removes the record just
    // started, so none is left without a product.
    if (!checkFields(fields, subCentAllowed)) {
        removeProductRecord(recordFolder);
        return;
    }
    if (v.checked(kShowBar))
        s.bottomLinkBar = linkBarFromBox(v.text(kLinkBar));
    // Up to this point the currency and the check boxes have not been stored, so a failed write
    // leaves those settings alone.
    if (!writeProductRecord(recordFolder, productRecord(fields))) {
        messageBox("Unable to write to a temp file for writing.", "File Write Error.", MB_OK_STOP);
        return;
    }
    // The currency and the common controls must be in the settings before productPageOptions reads
    // them below, or the page would be built with the previous values.
    storeText(s, &Settings::currencySymbol, v.text(kCurrency));
    copyCommonControls();

    const auto page = chooseFile({.save = true,
                                  .filter = "HTML Files|*.htm*|All Files|*.*||",
                                  .defaultExtension = "html",
                                  .initialName = "",
                                  .confirmOverwrite = true});
    // Giving up the choice of a file leaves the window open with its boxes as typed; the settings
    // stored above stay stored.
    if (!page)
        return;
    ProductPageOptions options = productPageOptions(s);
    // The owner's answer goes along to the builder, so that a price accepted in checkFields is not
    // refused when the page is built.
    options.allowSubCent = subCentAllowed;
    report(buildProductPageFromRecord(recordFolder, *page, options));
}

// Repeats the check until it passes or the owner has to correct something. With no catalogue
// number and a price of 12.345, two questions are asked: OK to the first fills in the substitute
// number, Yes to the second sets subCentAllowed, and the third pass returns true. Every other
// finding ends in false with the cursor in the box concerned.
bool ProductPageForm::checkFields(catalogue::ProductFields& fields, bool& subCentAllowed) {
    using namespace catalogue;
    // A refusal leaves the cursor in the box to correct.
    auto stop = [&](const std::string& text, const std::string& caption, int box) {
        messageBox(text, caption, MB_OK_STOP);
        view().focus(box);
        return false;
    };
    for (;;) {
        switch (checkProductFields(fields, subCentAllowed)) {
            case ProductFieldsCheck::Complete:
                return true;
            case ProductFieldsCheck::PriceMissing:
                return stop("Price of item is mandatory. Please type that in.",
                            "Product price missing", kPrice);
            case ProductFieldsCheck::PriceTooLong:
                return stop(valueTooLongText(ProductKey::Price), "Product price too long", kPrice);
            case ProductFieldsCheck::NameMissing:
                return stop("Name of item is mandatory. Please type that in.",
                            "Product name missing", kName);
            case ProductFieldsCheck::NameTooLong:
                return stop(valueTooLongText(ProductKey::Name), "Product name too long", kName);
            case ProductFieldsCheck::CatalogNumberMissing:
                if (messageBox("Though a catalogue number of the item is NOT mandatory, having "
                               "a unique ID for each product will assist in the CGI-based "
                               "administration of the order database. You can leave it out "
                               "and proceed or press cancel now to type it in.",
                               "Catalogue number missing", MB_OKCANCEL_INFO) == IDCANCEL) {
                    view().focus(kCatalogNumber);
                    return false;
                }
                // The substitute goes into the fields, not into the box, so the form still shows
                // an empty number. The break leaves the switch and not the loop, so the changed
                // fields are checked again.
                fields.catalogNumber = kNoCatalogNumber;
                break;
            case ProductFieldsCheck::CatalogNumberTooLong:
                return stop(valueTooLongText(ProductKey::CatalogNumber),
                            "Catalogue number too long", kCatalogNumber);
            case ProductFieldsCheck::PriceNotPlain:
                return stop(priceNotNumberText("", fields.price), "Price not valid", kPrice);
            case ProductFieldsCheck::PriceSubCent:
                if (messageBox(subCentQuestionText("", fields.price), kSubCentTitle,
                               MB_YESNO_INFO) != IDYES) {
                    view().focus(kPrice);
                    return false;
                }
                // The flag is an argument of the next check, which is what keeps the same price
                // from being asked about again. It also reaches the caller, who needs it for the
                // page options.
                subCentAllowed = true;
                break;
        }
    }
}

// Tells the owner how the build ended. None of the branches closes the window, so the details can
// be corrected and saved again, or changed for another product.
void ProductPageForm::report(const catalogue::ProductPageResult& result) {
    using namespace catalogue;
    switch (result.error) {
        case ProductPageError::None:
            inputKept();  // the page holds what was typed
            // The page can be written while its price list is not, so the list's outcome is
            // reported within the success case. An outcome other than these three passes without a
            // message.
            if (result.priceList.write == PriceListWrite::NotWritten)
                messageBox(priceListNotWrittenText(result.priceList), "File Write Error.",
                           MB_OK_STOP);
            else if (result.priceList.write == PriceListWrite::Conflict)
                messageBox(priceListConflictText(result.priceList), kPriceConflictCaption,
                           MB_OK_STOP);
            else if (result.priceList.write == PriceListWrite::Written)
                messageBox(priceListNote(result.priceList), "Price list", MB_OK_INFO);
            return;
        case ProductPageError::PageNotCreated:
            messageBox("Unable to open the file for writing.", "File Write Error.", MB_OK_STOP);
            return;
        // A record that cannot be read and one that holds no product get the same message, since
        // both mean that the input did not arrive through the temporary file.
        case ProductPageError::RecordNotRead:
        case ProductPageError::NoProduct:
            messageBox(
                "Unable to open the data file for reading. This probably indicates that the "
                "input from the dialog box could not be written to a tempfile. Please check "
                "that the file, zqv.tmp, exists in the current working directory.",
                "File Read Error.", MB_OK_STOP);
            return;
        case ProductPageError::ValueTooLong:
            // No item number is passed, because the page holds a single product and the message
            // then names no input file.
            messageBox(valueTooLongText(result.refused), "Product details too long", MB_OK_STOP);
            return;
        case ProductPageError::PriceSubCent:  // asked about before the page is written
            return;
        case ProductPageError::PageNotWritten:
            messageBox("Unable to write the file " + pathText(result.page) +
                           ". An earlier file of that name is kept as it was.",
                       "File Write Error.", MB_OK_STOP);
            return;
    }
}

void ProductPageForm::onMultiple() {
    Settings& s = settings();
    // The settings are brought up to date before the next window is built, since both windows work
    // on the same context and the common controls apply to all pages. The product boxes are not
    // carried over.
    copyCommonControls();
    storeText(s, &Settings::cartScriptAddress, view().text(kCgi));
    storeText(s, &Settings::currencySymbol, view().text(kCurrency));
    {
        // The block ends the life of the pages window, whose parent is this one, before this
        // window closes.
        ProductPagesForm pages(context(), this);
        pages.Execute();
    }
    CloseWindow(0);
}

void ProductPageForm::onFromTable() {
    View& v = view();
    // The result carries either a product or the text of the problem, and the product must be
    // tested before it is used. On a problem the boxes keep what was typed.
    const TableProduct pick = tableProduct(settings(), v.text(kCatalogNumber));
    if (!pick.product) {
        messageBox(pick.problem, "Product table", MB_OK_INFO);
        return;
    }
    const catalogue::ProductFields f = catalogue::fieldsFromProduct(*pick.product);
    // All seven product boxes are overwritten, so a field that is empty in the table empties its
    // box. The page title boxes, the address, the currency and the common controls keep their
    // contents, as they do not come from the product.
    v.setText(kPrice, f.price);
    v.setText(kName, f.name);
    v.setText(kCatalogNumber, f.catalogNumber);
    v.setText(kImage, f.image);
    v.setText(kTitle, f.title);
    v.setText(kSubtitle, f.subtitle);
    v.setText(kDescription, f.description);
}

}  // namespace trolvane
