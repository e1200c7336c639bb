/*
 * Collects one product's order details and turns them into the snippet for the owner's own page.
 * Setup fills the boxes from the settings, the product table can fill in the product, and a child
 * form can add a description that is kept until Save. Save gathers the boxes into one CartSnippet,
 * has it checked, and only then writes the settings and builds the snippet. Save and Cancel close
 * with the same result, so the caller tells them apart by whether snippet() holds anything.
 */
#include "forms/insert_cart_form.h"

#include "forms/table_product.h"

#include "forms/product_desc_form.h"
#include "forms/product_page_form.h"

namespace trolvane {

namespace cat = catalogue;

namespace {

enum : int {
    // These ids share one number range with the Command ids of the class, as both name controls of
    // the same form, so a new id must be absent from both.
    kCgi = 452,
    kCatalogNumber = 451,
    kPrice = 453,
    kName = 454,
    kQuantity = 455,
    kEmail = 456,
    kAddToCart = 301,
    kShowContents = 302,
    kBorders = 303,
    kPaymentDesk = 304,
};

constexpr const char* kSaveHint = "Save the HTML file and create a CGI for it.";

}  // namespace

InsertCartForm::InsertCartForm(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 1270) {
    onCommand(kFromTable, [this] { onFromTable(); });
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kDescription, [this] { onDescription(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kCancel, [this] { onCancel(); });
}

const FormLayout& InsertCartForm::layout() const {
    using K = ControlKind;
    // The show-borders and payment-desk boxes are invisible but still present, because setup and
    // Save read and write them by id.
    static const FormLayout l{
        .id = 1270,
        .viewName = "InsertCart",
        .caption = "",
        .controls = {
            {.id = 901, .kind = K::Heading, .label = "Insert Cart"},
            {.id = 751,
             .kind = K::Label,
             .label = "Two buttons will be inserted into your own page which contains the "
                      "product description."},
            {.id = 752, .kind = K::Label, .label = "Mandatory inputs are in red."},
            {.id = kCgi, .kind = K::Text, .label = "CGI :"},
            {.id = kCatalogNumber, .kind = K::Text, .label = "Cat. No."},
            {.id = kPrice, .kind = K::Text, .label = "Unit Price"},
            {.id = kName, .kind = K::Text, .label = "Product Name"},
            {.id = kQuantity, .kind = K::Text, .label = "Default Qty:"},
            {.id = kEmail, .kind = K::Text, .label = "E_mail"},
            {.id = kAddToCart, .kind = K::CheckBox, .label = "Add to Cart", .group = "Buttons"},
            {.id = kShowContents,
             .kind = K::CheckBox,
             .label = "Display Contents",
             .group = "Buttons"},
            {.id = kBorders,
             .kind = K::CheckBox,
             .label = "Show borders",
             .visible = false,
             .group = "Buttons"},
            {.id = kPaymentDesk,
             .kind = K::CheckBox,
             .label = "Payment desk",
             .visible = false,
             .group = "Buttons"},
            {.id = 753,
             .kind = K::Label,
             .label = "Click below if you want to construct product description and insert it "
                      "as well.",
             .group = "Buttons"},
            button(kHelp, "Help", "Help on building the catalog", Icon::Help),
            button(kDescription, "Product description", kSaveHint, Icon::Page),
            button(kFromTable, "From Table",
                   "Fill in the product of the catalogue number typed, from the product table",
                   Icon::Open),
            button(kSave, "Save", kSaveHint, Icon::Save),
            button(kCancel, "Cancel", "Save settings and exit this window", Icon::Cancel),
        }};
    return l;
}

void InsertCartForm::SetupWindow() {
    PVDialog::SetupWindow();
    View& v = view();
    const Settings& s = settings();
    v.setText(kCgi, s.cartScriptAddress);
    v.setText(kEmail, s.orderEmail);
    // The quantity starts at 1 each time and is not kept in the settings, unlike the addresses and
    // the tick boxes.
    v.setText(kQuantity, "1");
    v.setChecked(kAddToCart, s.addToCart);
    v.setChecked(kPaymentDesk, s.checkOut);
    v.setChecked(kShowContents, s.showContents);
    // Loaded although the box is hidden, so that Save writes the stored value back instead of
    // switching it off.
    v.setChecked(kBorders, s.showBorders);
    // A description belongs to one product, so one from an earlier run of the form must not end up
    // in the next snippet.
    m_description.reset();
}

void InsertCartForm::onHelp() {
    help(1706);
}

// The description takes its price when the snippet is built, so it always shows the price
// that is ordered.
void InsertCartForm::onDescription() {
    // Cleared first, so if the description form stores nothing, the snippet is built without a
    // description and not with the previous one.
    m_description.reset();
    ProductDescForm desc(context(), this, m_description);
    desc.Execute();
}

// Reports one problem at a time and returns true as soon as one stops the save. The cart is a copy
// of the boxes, so after a correction the person has to press Save again to have it checked
// afresh.
bool InsertCartForm::refused(const cat::CartSnippet& cart) {
    // A refusal leaves the cursor in the box to correct.
    const auto stop = [this](const std::string& text, const char* caption, int box) {
        messageBox(text, caption, MB_OK_STOP);
        view().focus(box);
        return true;
    };
    // The limits come from the snippet's width constants, so the number in the message stays in
    // step with the one the catalogue code uses.
    const auto tooLong = [&](const char* what, std::size_t limit, const char* caption, int box) {
        return stop("The " + std::string(what) + " may have at most " + std::to_string(limit) +
                        " characters; a longer one would be cut short in the order. Please "
                        "shorten it.",
                    caption, box);
    };
    bool allowSubCent = false;
    // The loop goes round again in one case, a sub-cent price that was accepted; the other cases
    // return.
    for (;;) switch (cat::checkCartSnippet(cart, allowSubCent)) {
            case cat::SnippetProblem::None:
                return false;
            case cat::SnippetProblem::PriceSubCent:
                // Any answer but Yes counts as a refusal and puts the cursor in the price box.
                if (messageBox(subCentQuestionText("", cart.price), kSubCentTitle, MB_YESNO_INFO) !=
                    IDYES) {
                    view().focus(kPrice);
                    return true;
                }
                // With this set, the check runs again, so a name or quantity that is also wrong is
                // still reported after the price was accepted. The break leaves the switch, not
                // the loop.
                allowSubCent = true;
                break;
            case cat::SnippetProblem::PriceTooLong:
                return tooLong("unit price", cat::kSnippetPriceWidth, "Product price too long",
                               kPrice);
            case cat::SnippetProblem::CatalogNumberTooLong:
                return tooLong("catalogue number", cat::kSnippetCatalogNumberWidth,
                               "Catalogue number too long", kCatalogNumber);
            case cat::SnippetProblem::NameTooLong:
                return tooLong("product name", cat::kSnippetNameWidth, "Product name too long",
                               kName);
            case cat::SnippetProblem::QuantityTooLong:
                return tooLong("default quantity", cat::kSnippetQuantityWidth, "Quantity too long",
                               kQuantity);
            case cat::SnippetProblem::PriceNotPlain:
                return stop(priceNotNumberText("", cart.price), "Price not valid", kPrice);
            case cat::SnippetProblem::QuantityNotCount:
                return stop("The default quantity, \"" + cart.quantity +
                                "\", is not a whole number of 1 or more. Please correct it and "
                                "press 'Save' again.",
                            "Quantity not valid", kQuantity);
        }
}

void InsertCartForm::onSave() {
    View& v = view();
    Settings& s = settings();
    // Reads the whole form before any setting changes, so a refused cart leaves the settings as
    // they were. Tax, delivery and page style come from the settings, as this form has no boxes
    // for them. The two addresses go through fitSetting here, so the snippet and the settings get
    // the same text.
    const cat::CartSnippet cart{.cgi = fitSetting(&Settings::cartScriptAddress, v.text(kCgi)),
                                .vendor = fitSetting(&Settings::orderEmail, v.text(kEmail)),
                                .catalogNumber = v.text(kCatalogNumber),
                                .price = amountsIn(kPrice),
                                .name = v.text(kName),
                                .quantity = v.text(kQuantity),
                                .taxRate = generalTaxRate(s),
                                .delivery = generalDeliveryCharge(s),
                                .addToCart = v.checked(kAddToCart),
                                .showContents = v.checked(kShowContents),
                                .borders = v.checked(kBorders),
                                .style = s.pageStyle,
                                .taxPerProduct = taxesPerProduct(s)};
    // With neither button ticked there is nothing to order, so empty or odd product boxes do not
    // keep the person from saving the settings.
    if ((cart.addToCart || cart.showContents) && refused(cart))
        return;
    s.cartScriptAddress = cart.cgi;
    s.orderEmail = cart.vendor;
    s.addToCart = cart.addToCart;
    s.showContents = cart.showContents;
    s.showBorders = cart.borders;
    // The payment-desk choice goes to the settings alone; the cart has no field for it.
    s.checkOut = v.checked(kPaymentDesk);
    // The description joins the cart here, after the checks, so it is built with the price that
    // passed them.
    m_snippet = cat::ownPageSnippet(cart, m_description);
    CloseWindow(0);
}

void InsertCartForm::onCancel() {
    // If the person chooses to keep the input, the form stays open and nothing has changed.
    if (!mayDiscardInput())
        return;
    // Without this, a snippet from an earlier Save of the same form object would still look like a
    // result.
    m_snippet.reset();
    CloseWindow(0);
}

void InsertCartForm::onFromTable() {
    View& v = view();
    // The lookup uses the catalogue number as typed, so that box has to be filled in first.
    const TableProduct pick = tableProduct(settings(), v.text(kCatalogNumber));
    // A failed lookup shows its reason and leaves the boxes untouched.
    if (!pick.product) {
        messageBox(pick.problem, "Product table", MB_OK_INFO);
        return;
    }
    v.setText(kPrice, (*pick.product)[ProductField::Price]);
    v.setText(kName, (*pick.product)[ProductField::Name]);
    // The number is written back too, so the box shows it as the table has it. The quantity and
    // the addresses are left alone.
    v.setText(kCatalogNumber, (*pick.product)[ProductField::CatalogNumber]);
}

}  // namespace trolvane
