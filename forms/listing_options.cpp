#include "forms/listing_options.h"

namespace trolvane {

namespace {

// clang-format off
enum : int {
    kSeparateItems = 301, kDropdown = 302, kSimpleList = 303, kInTable = 309, kHideCatNo = 310,
    kCalcTax = 313, kTaxNames = 453, kTaxRates = 454, kShowDelivery = 312, kDeliveryNames = 451,
    kDeliveryCharges = 452, kPayments = 455, kCards = 456, kOrderEmail = 463, kQueryEmail = 464,
    kPhone = 465, kFax = 466, kAddress = 462, kCurrency = 461,
};
// clang-format on

// Box lines as list entries: at most ten, each cut to the entry width.
std::vector<std::string> entryLines(const std::string& boxText, std::size_t width) {
    auto lines = boxLines(boxText, width);
    if (lines.size() > kListEntries)
        lines.resize(kListEntries);
    return lines;
}

}  // namespace

ListingOptionsForm::ListingOptionsForm(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 1220) {
    onCommand(201, [this] { onHelp(); });
    onCommand(202, [this] { onSave(); });
    onCommand(203, [this] { onCancel(); });
}

const FormLayout& ListingOptionsForm::layout() const {
    using K = ControlKind;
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
            {kCalcTax, K::CheckBox, "Calculate Tax", 0, {}, true, true, "Tax"},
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
            button(201, "Help", {}, Icon::Help),
            button(202, "Save", {}, Icon::Save),
            button(203, "Cancel", {}, Icon::Cancel),
        }};
    return l;
}

void ListingOptionsForm::SetupWindow() {
    PVDialog::SetupWindow();
    View& v = view();
    Settings& s = settings();

    for (int box : {kDeliveryNames, kDeliveryCharges, kTaxNames, kTaxRates, kPayments, kCards})
        v.setLimit(box, 512);
    v.setLimit(kAddress, 128);

    v.setChecked(s.listingFormat == ListingFormat::Dropdown     ? kDropdown
                 : s.listingFormat == ListingFormat::SimpleList ? kSimpleList
                                                             : kSeparateItems,
                 true);
    v.setChecked(kInTable, s.listInTable);
    v.setChecked(kShowDelivery, s.showDelivery);
    v.setChecked(kCalcTax, s.chargeTax);
    v.setChecked(kHideCatNo, s.hideCatalogueNumbers);

    v.setText(kCurrency, s.currencySymbol);
    v.setText(kAddress, boxText(splitListFields(s.shopNameAndAddress)));
    v.setText(kOrderEmail, s.orderEmail);
    v.setText(kQueryEmail, s.enquiryEmail);
    v.setText(kPhone, s.enquiryPhone);
    v.setText(kFax, s.enquiryFax);

    splitAllLists(s);
    v.setText(kDeliveryNames, entriesBoxText(s.deliveryMethods));
    v.setText(kDeliveryCharges, entriesBoxText(s.deliveryCharges));
    v.setText(kTaxNames, entriesBoxText(s.taxCategories));
    v.setText(kTaxRates, entriesBoxText(s.taxCharges));
    v.setText(kPayments, entriesBoxText(s.paymentMethods));
    v.setText(kCards, entriesBoxText(s.cardTypes));
}

void ListingOptionsForm::onHelp() {
    help(1708);
}
void ListingOptionsForm::onCancel() {
    CloseWindow(0);
}

bool ListingOptionsForm::storePairs(int namesBox, int chargesBox, EntryArray& names,
                                    EntryArray& charges, std::string& listLine,
                                    const char* disparity, const char* caption) {
    const auto nameLines = entryLines(view().text(namesBox), kNameWidth);
    const auto chargeLines = entryLines(view().text(chargesBox), kChargeWidth);
    if (nameLines.size() != chargeLines.size() &&
        messageBox(disparity, caption, MB_OKCANCEL_INFO) == IDCANCEL)
        return false;

    const std::size_t n = nameLines.size();
    for (std::size_t i = 0; i < n; ++i) names[i] = nameLines[i];
    // Charges beyond the charge box's lines keep what they held before.
    for (std::size_t i = 0; i < chargeLines.size(); ++i) charges[i] = chargeLines[i];
    if (n < names.size()) {
        names[n].clear();
        charges[n].clear();
    }
    listLine.clear();
    for (std::size_t i = 0; i < n; ++i) listLine += names[i] + '|' + charges[i] + '|';
    listLine += '\n';
    return true;
}

void ListingOptionsForm::onSave() {
    View& v = view();
    Settings& s = settings();

    s.listInTable = v.checked(kInTable);
    s.showDelivery = v.checked(kShowDelivery);
    s.chargeTax = v.checked(kCalcTax);
    s.listingFormat = listingFormatChosen(v.checked(kDropdown), v.checked(kSimpleList), s.listInTable);
    s.hideCatalogueNumbers = v.checked(kHideCatNo);

    std::string address;
    for (const auto& line : boxLines(v.text(kAddress), 129))
        if (!line.empty())
            address += line + '|';
    s.shopNameAndAddress = fitWidth(address, 128);

    s.orderEmail = fitWidth(v.text(kOrderEmail), 120);
    s.enquiryEmail = fitWidth(v.text(kQueryEmail), 120);
    s.enquiryPhone = fitWidth(v.text(kPhone), 120);
    s.enquiryFax = fitWidth(v.text(kFax), 120);
    s.currencySymbol = fitWidth(v.text(kCurrency), 8);

    if (s.orderEmail.empty() && s.enquiryEmail.empty()) {
        if (messageBox("Both the order and enquiry E_mail addresses are missing. You must provide "
                       "at least one address.",
                       "E_Mail address(es) missing", MB_OKCANCEL_STOP) == IDCANCEL)
            CloseWindow(0);
        return;
    }
    if (s.enquiryEmail.empty())
        s.enquiryEmail = s.orderEmail;
    if (s.orderEmail.empty())
        s.orderEmail = s.enquiryEmail;

    if (!storePairs(kDeliveryNames, kDeliveryCharges, s.deliveryMethods, s.deliveryCharges,
                    s.deliveryList,
                    "Disparity in numbers of lines in delivery methods versus charges. Potential "
                    "trouble ahead. \n\n Continue ?",
                    "Error in delivery methods"))
        return;
    if (!storePairs(kTaxNames, kTaxRates, s.taxCategories, s.taxCharges, s.taxList,
                    "Disparity in numbers of lines in Tax methods versus charges. Potential "
                    "trouble ahead. \n\n Continue ?",
                    "Error in Tax methods"))
        return;
    s.paymentList = storeListBox(v.text(kPayments), s.paymentMethods);
    s.cardTypeList = storeListBox(v.text(kCards), s.cardTypes);
    s.creditCards = !s.cardTypes[0].empty();
    CloseWindow(0);
}

}  // namespace trolvane
