/*
 * Edits the settings that decide how a catalogue lists products and what it says about tax,
 * delivery, payment and contacts. Setup spreads the settings over the controls, splitting stored
 * list lines into one box line per entry; Save does the reverse. Delivery and tax are pairs of
 * boxes in which line n of one belongs to line n of the other, and storePairs joins them into one
 * setting. Save works from top to bottom and stops at the first problem, leaving the form open
 * with the cursor where the correction belongs, unless the person cancels at the missing-address
 * message.
 */
#include "forms/listing_options.h"

#include <algorithm>

#include "core/choices.h"
#include "core/mail_addresses.h"

namespace trolvane {

namespace {

// clang-format off
enum : int {
    // These ids share one number range with the button ids used in the constructor, so a new one
    // must differ from those as well.
    kSeparateItems = 301, kDropdown = 302, kSimpleList = 303, kInTable = 309, kHideCatNo = 310,
    kCalcTax = 313, kTaxNames = 453, kTaxRates = 454, kShowDelivery = 312, kDeliveryNames = 451,
    kDeliveryCharges = 452, kPayments = 455, kCards = 456, kOrderEmail = 463, kQueryEmail = 464,
    kPhone = 465, kFax = 466, kAddress = 462, kCurrency = 461, kClassicStyle = 315,
    kCurrentStyle = 316, kTaxPerProduct = 317, kPricesIncludeTax = 318,
};
// clang-format on

}  // namespace

ListingOptionsForm::ListingOptionsForm(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 1220) {
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kCancel, [this] { onCancel(); });
    // The box acts as a command so that its partner follows it at once. Only the enabled state
    // changes: a tick in the partner box survives being disabled, which is why onSave combines
    // both boxes.
    onCommand(kTaxPerProduct,
              [this] { view().setEnabled(kPricesIncludeTax, view().checked(kTaxPerProduct)); });
}

const FormLayout& ListingOptionsForm::layout() const {
    using K = ControlKind;
    // The group text decides which radio buttons exclude one another, so the three listing formats
    // must share one text and the two page styles another. Check boxes in the same group stay
    // independent.
    static const FormLayout l{
        1220,
        "CatalogOptions",
        "",
        {
            {901, K::Heading, "Listing Options"},
            {kSeparateItems,
             K::Radio,
             "Separate items (allows images next to each item)",
             0,
             {},
             true,
             true,
             "Product listing as..."},
            {kDropdown,
             K::Radio,
             "Dropdown list (compact listing)",
             0,
             {},
             true,
             true,
             "Product listing as..."},
            {kSimpleList,
             K::Radio,
             "Simple list (select one item at a time)",
             0,
             {},
             true,
             true,
             "Product listing as..."},
            {kInTable,
             K::CheckBox,
             "Display in a table",
             0,
             {},
             true,
             true,
             "Product listing as..."},
            {kHideCatNo,
             K::CheckBox,
             "Hide catalogue number from user",
             0,
             {},
             true,
             true,
             "Product listing as..."},
            {kClassicStyle, K::Radio, "as laid down", 0, {}, true, true, "Page style"},
            {kCurrentStyle, K::Radio, "current", 0, {}, true, true, "Page style"},
            {kCalcTax, K::CheckBox, "Calculate Tax", 0, {}, true, true, "Tax"},
            {kTaxPerProduct, K::CheckBox, "Tax per product", 0, {}, true, true, "Tax"},
            {kPricesIncludeTax, K::CheckBox, "Prices include tax", 0, {}, true, true, "Tax"},
            {kTaxNames, K::MultiLine, "Category/Area", 80, {}, true, true, "Tax"},
            {kTaxRates, K::MultiLine, "Rate (%)", 80, {}, true, true, "Tax"},
            {kShowDelivery, K::CheckBox, "Show delivery methods", 0, {}, true, true, "Delivery"},
            {kDeliveryNames, K::MultiLine, "Methods", 80, {}, true, true, "Delivery"},
            {kDeliveryCharges, K::MultiLine, "Charge", 80, {}, true, true, "Delivery"},
            {kPayments, K::MultiLine, "Methods", 80, {}, true, true, "Payment Methods"},
            {kCards, K::MultiLine, "Cards", 80, {}, true, true, "Payment Methods"},
            {kOrderEmail, K::Text, "Order E_mail :", 80, {}, true, true, "Contacts"},
            {kQueryEmail, K::Text, "Query E_mail :", 80, {}, true, true, "Contacts"},
            {kPhone, K::Text, "Phone :", 80, {}, true, true, "Contacts"},
            {kFax, K::Text, "Fax :", 80, {}, true, true, "Contacts"},
            {kAddress,
             K::MultiLine,
             "Your Organization's Name and Address",
             80,
             {},
             true,
             true,
             "Contacts"},
            {kCurrency, K::Text, "Currency symbol", 80, {}, true, true, "Contacts"},
            button(kHelp, "Help", {}, Icon::Help),
            button(kSave, "Save", {}, Icon::Save),
            button(kCancel, "Cancel", {}, Icon::Cancel),
        }};
    return l;
}

void ListingOptionsForm::SetupWindow() {
    PVDialog::SetupWindow();
    View& v = view();
    Settings& s = settings();

    // Replaces the layout's 80 characters, which would be too few for boxes that hold a whole
    // list.
    for (int box : {kDeliveryNames, kDeliveryCharges, kTaxNames, kTaxRates, kPayments, kCards})
        v.setLimit(box, 512);
    v.setLimit(kAddress, 128);

    // A format other than the two named shows as separate items, so one button of the group is
    // ticked whatever is stored.
    v.setChecked(s.listingFormat == ListingFormat::Dropdown     ? kDropdown
                 : s.listingFormat == ListingFormat::SimpleList ? kSimpleList
                                                                : kSeparateItems,
                 true);
    v.setChecked(kInTable, s.listInTable);
    v.setChecked(kShowDelivery, s.showDelivery);
    v.setChecked(kCalcTax, s.chargeTax);
    v.setChecked(kHideCatNo, s.hideCatalogueNumbers);
    v.setChecked(kTaxPerProduct, s.taxPerProduct);
    v.setChecked(kPricesIncludeTax, grossPricesChosen(s));
    // Gives the same starting state as the handler of the tax-per-product box, which has not run
    // yet at this point.
    v.setEnabled(kPricesIncludeTax, s.taxPerProduct);
    v.setChecked(s.pageStyle == PageStyle::Current ? kCurrentStyle : kClassicStyle, true);

    v.setText(kCurrency, s.currencySymbol);
    // The address is one setting with its lines run together; the box shows them as separate
    // lines, and onSave joins them again with '|'.
    v.setText(kAddress, boxText(splitListFields(s.shopNameAndAddress)));
    v.setText(kOrderEmail, s.orderEmail);
    v.setText(kQueryEmail, s.enquiryEmail);
    v.setText(kPhone, s.enquiryPhone);
    v.setText(kFax, s.enquiryFax);

    // One stored line holds both names and charges. Splitting it once for both boxes keeps entry n
    // of the names beside entry n of the charges.
    const PairEntries delivery = pairListEntries(s.deliveryList);
    const PairEntries tax = pairListEntries(s.taxList);
    v.setText(kDeliveryNames, entriesBoxText(delivery.names));
    v.setText(kDeliveryCharges, entriesBoxText(delivery.charges));
    v.setText(kTaxNames, entriesBoxText(tax.names));
    v.setText(kTaxRates, entriesBoxText(tax.charges));
    v.setText(kPayments, entriesBoxText(listEntries(s.paymentList)));
    v.setText(kCards, entriesBoxText(listEntries(s.cardTypeList)));
}

void ListingOptionsForm::onHelp() {
    help(1708);
}
void ListingOptionsForm::onCancel() {
    closeDiscardingInput();
}

// Checks the two boxes and joins them into pairList. The setting changes only on the last step, so
// a return of false leaves it as it was and tells onSave to stop with the form open.
bool ListingOptionsForm::storePairs(int namesBox, int chargesBox, std::string& pairList,
                                    const char* disparity, const char* caption,
                                    const char* chargesName) {
    const auto names = listBoxEntries(view().text(namesBox), kNameWidth);
    const auto charges = listBoxEntries(amountsIn(chargesBox), kChargeWidth);
    // The question is asked only when the counts differ, and any answer but Cancel goes on with
    // the uneven lists.
    if (names.size() != charges.size() &&
        messageBox(disparity, caption, MB_OKCANCEL_INFO) == IDCANCEL) {
        // The cursor goes to the first line that has no partner.
        const std::size_t paired = std::min(names.size(), charges.size());
        // With 3 names and 2 charges, paired is 2 and the cursor goes to index 2, the third line,
        // of the charges box: the shorter box, where an entry is lacking.
        view().focus(names.size() > charges.size() ? chargesBox : namesBox, paired);
        return false;
    }
    // Built in a local string, because the old pairList is still an input here and must survive if
    // a charge is refused below.
    std::string line = pairListLine(names, charges, pairList);
    if (const auto bad = firstUnplainCharge(line)) {
        messageBox(
            unplainChargeText("Line " + std::to_string(bad->index + 1) + " of the " + chargesName,
                              bad->text),
            caption, MB_OK_STOP);
        view().focus(chargesBox, bad->index);
        return false;
    }
    pairList = std::move(line);
    return true;
}

void ListingOptionsForm::onSave() {
    View& v = view();
    Settings& s = settings();

    // Set before the listing format, which takes this value as one of its inputs.
    s.listInTable = v.checked(kInTable);
    s.showDelivery = v.checked(kShowDelivery);
    s.chargeTax = v.checked(kCalcTax);
    s.listingFormat =
        listingFormatChosen(v.checked(kDropdown), v.checked(kSimpleList), s.listInTable);
    s.hideCatalogueNumbers = v.checked(kHideCatNo);
    s.taxPerProduct = v.checked(kTaxPerProduct);
    // The second box can be ticked while disabled, so its tick counts only together with tax per
    // product, which must be stored first.
    s.pricesIncludeTax = s.taxPerProduct && v.checked(kPricesIncludeTax);
    s.pageStyle = v.checked(kCurrentStyle) ? PageStyle::Current : PageStyle::Classic;

    std::string address;
    // Blank lines are dropped and each kept line ends with '|', the last one too: "Shop", an empty
    // line and "Town" become "Shop|Town|".
    for (const auto& line : boxLines(v.text(kAddress), 129))
        if (!line.empty())
            address += line + '|';
    storeNameAndAddress(s, address);

    storeText(s, &Settings::orderEmail, v.text(kOrderEmail));
    storeText(s, &Settings::enquiryEmail, v.text(kQueryEmail));
    storeText(s, &Settings::enquiryPhone, v.text(kPhone));
    storeText(s, &Settings::enquiryFax, v.text(kFax));
    storeText(s, &Settings::currencySymbol, v.text(kCurrency));

    // Works on the settings and not on the boxes, so both addresses must have been stored above.
    if (!shareMailAddresses(s)) {
        if (messageBox("Both the order and enquiry E_mail addresses are missing. You must provide "
                       "at least one address.",
                       "E_Mail address(es) missing", MB_OKCANCEL_STOP) == IDCANCEL)
            CloseWindow(0);
        else
            v.focus(kOrderEmail);
        // Both answers end the save here, before the delivery, tax, payment and card lists are
        // touched.
        return;
    }

    // Delivery comes first, so when the tax boxes stop the save, the new delivery list is already
    // in the settings.
    if (!storePairs(kDeliveryNames, kDeliveryCharges, s.deliveryList,
                    "Disparity in numbers of lines in delivery methods versus charges. Potential "
                    "trouble ahead. \n\n Continue ?",
                    "Error in delivery methods", "delivery charges"))
        return;
    if (!storePairs(kTaxNames, kTaxRates, s.taxList,
                    "Disparity in numbers of lines in Tax methods versus charges. Potential "
                    "trouble ahead. \n\n Continue ?",
                    "Error in Tax methods", "tax rates"))
        return;
    // Payment methods and cards have no partner box, so they need no line count or charge check
    // and are stored once both pair lists have passed.
    s.paymentList = listLine(listBoxEntries(v.text(kPayments)));
    s.cardTypeList = listLine(listBoxEntries(v.text(kCards)));
    CloseWindow(0);
}

}  // namespace trolvane
