/*
 * Collects a product's picture, titles, description and currency symbol, and hands them to the
 * caller as one snippet. The result travels through an optional that the caller owns and the form
 * keeps by reference, so it must outlive the form. Save fills it and Cancel leaves it untouched.
 * The currency symbol is also shared with the settings, which supply its first value and take back
 * the typed one.
 */
#include "forms/product_desc_form.h"

namespace trolvane {

namespace {

enum : int {
    kImage = 453,
    kTitle = 454,
    kSubtitle = 455,
    kDescription = 456,
    kCurrency = 457,
};

}  // namespace

ProductDescForm::ProductDescForm(FormContext& context, PVDialog* parent,
                                 std::optional<catalogue::DescriptionSnippet>& made)
    : PVDialog(context, parent, 1280), m_made(made) {
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kCancel, [this] { onCancel(); });
}

// The picture, titles and currency take no more than they keep, so nothing typed is cut.
const FormLayout& ProductDescForm::layout() const {
    using K = ControlKind;
    static const FormLayout l{
        .id = 1280,
        .viewName = "ProdDesc",
        .caption = "",
        .controls = {
            {.id = 901, .kind = K::Heading, .label = "Product Desc"},
            {.id = 751,
             .kind = K::Label,
             .label = "Give the details below to be inserted into your own page.  None of them "
                      "is mandatory."},
            {.id = kImage, .kind = K::Text, .label = "Product image", .capacity = 63},
            {.id = kTitle, .kind = K::Text, .label = "Product title", .capacity = 63},
            {.id = kSubtitle, .kind = K::Text, .label = "Product sub-title", .capacity = 63},
            {.id = kDescription,
             .kind = K::MultiLine,
             .label = "Product description",
             .capacity = 2048},
            {.id = kCurrency, .kind = K::Text, .label = "Currency Symbol:", .capacity = 7},
            button(kHelp, "Help", {}, Icon::Help),
            button(kSave, "Save", {}, Icon::Save),
            button(kCancel, "Cancel", {}, Icon::Cancel),
        }};
    return l;
}

void ProductDescForm::SetupWindow() {
    PVDialog::SetupWindow();
    // The currency is the one box filled in beforehand, from the settings.
    view().setText(kCurrency, settings().currencySymbol);
}

void ProductDescForm::onHelp() {
    help(1706);
}

void ProductDescForm::onSave() {
    View& v = view();
    // The currency must reach the settings first, because the snippet below copies it from there;
    // in the other order it would carry the previous symbol.
    storeText(settings(), &Settings::currencySymbol, v.text(kCurrency));
    // Empty boxes are accepted as they are, since no detail is mandatory. The assignment replaces
    // whatever the optional held before.
    m_made = catalogue::DescriptionSnippet{.image = v.text(kImage),
                                           .title = v.text(kTitle),
                                           .subtitle = v.text(kSubtitle),
                                           .description = v.text(kDescription),
                                           .currency = settings().currencySymbol};
    CloseWindow(0);
}

void ProductDescForm::onCancel() {
    // m_made is not written here, so a caller that passed an empty optional can tell Cancel from
    // Save.
    closeDiscardingInput();
}

}  // namespace trolvane
