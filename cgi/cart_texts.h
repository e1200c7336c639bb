// The texts of the cart script in each language, what else differs between the
// languages, and the texts that every language keeps in English. One writer writes
// every language; a new language is one more CartTexts table and CartBehaviour.
//
// Each text is placed as it stands into an interpolating Perl here-document or
// double-quoted string, so "$name" stands for that script variable (as in
// "Total($currency)") and a text holds no "@" or backslash of its own (the fixed
// English texts use "\t" for a tab). Texts that end before the next table cell or
// field carry their own trailing spaces, because the languages differ there.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/language.h"

namespace trolvane {

// Every text a shopper sees in the pages and mails of the script, in script order.
// The tables are held in Windows-1252, one byte per letter.
struct CartTexts {
    // The cart page.
    std::string cartTitle;
    std::string contents;
    std::string cartQty;
    std::string cartUnitPrice;         // heading row with catalogue numbers
    std::string cartUnitPriceNoCatNo;  // heading row without them
    std::string cartTotal;
    std::string cartCatalogNo;
    std::string cartProducts;
    std::string grandTotal;
    std::string chargesExtra;
    std::string deliveryExtra;  // in its place where the prices include the tax
    std::string changeQuantity;
    std::string updateButton;
    std::string cartEmpty;
    std::string returnToCatalogEmpty;
    std::string summary;
    std::string totalPriceCell;  // up to the next cell
    std::string salesTax;        // the order form uses it too
    // A line per tax rate, where each product is taxed at its own rate: "SalesTax (19%) on
    // net 20.00", or with prices that include the tax "Tax included (19%) on net 16.81".
    std::string taxIncluded;
    std::string taxOnNet;
    std::string deliveryCell;  // up to the next cell; the order form uses it too
    std::string totalPayable;
    std::string taxAndDelivery;
    std::string taxCategories;
    std::string taxAsPreviouslySelected;
    std::string deliveryMethod;
    std::string deliveryAsPreviouslySelected;
    std::string changeTaxAndDelivery;
    std::string prepareButton;
    std::string emptyCartButton;
    std::string returnToCatalog;

    // The customer's mail.
    std::string mailThanks;  // the lines used when no thank-you note is read
    std::string mailOrderNumber;
    std::string mailProductsOrdered;
    std::string mailColumns;
    std::string mailTotalPrice;
    std::string mailTax;
    std::string mailDelivery;
    std::string mailTotalPayable;

    // The acknowledgement page.
    std::string acknowledgement;
    std::string dear;
    std::string mailSent;
    std::string noteOrderNumber;
    std::string needOrderNumber;
    std::string dataSent;
    std::string pageProductsOrdered;
    std::string pageColumns;
    std::string pageTotalPrice;
    std::string pageTax;
    std::string pageDelivery;
    std::string pageTotalPayable;
    std::string continueShopping;

    // Pages of an order that is refused.
    std::string cartEmptyAfterOrder;
    std::string orderAlreadySent;
    std::string cardMissing;
    std::string cardMissingText;
    std::string payMissing;
    std::string payMissingText;
    std::string inputError;
    std::string emailMandatory;

    // Pages of a request refused because it does not match the price list: a heading, and
    // the message for an item ("$product_html" names it), for the order's tax rate or
    // delivery charge, and for a list the script cannot read. The heading also stands above
    // an item refused for its quantity ("$qty_html"), with or without the price list.
    std::string priceRefused;
    std::string itemNotListed;
    std::string quantityRefused;
    std::string chargesNotListed;
    std::string priceListMissing;

    // The order form.
    std::string orderFormTitle;
    std::string itemsOrderedNote;
    std::string cannotAlterNote;
    std::string itemsToBeOrdered;
    std::string formQty;
    std::string formUnitPrice;
    std::string formTotal;
    std::string formCatalogNo;
    std::string formProducts;
    std::string orderFormEmpty;
    std::string formSummary;
    std::string formTotalPrice;
    std::string formTotalPayable;
    std::string fillDetails;
    std::string customerDetails;
    std::string nameLabel;   // labels padded to the field column (CartBehaviour)
    std::string emailLabel;  // one shorter: the mandatory mark stands before it
    std::string organisationLabel;
    std::string homepageLabel;
    std::string addressLabel;
    std::string billingDetails;
    std::string paymentMethod;
    std::string creditCardDetails;
    std::string forCardOnly;
    std::string cardType;
    std::string cardNumberLabel;  // padded up to the field
    std::string cardholderLabel;
    std::string expiryLabel;
    std::string feedback;
    std::string comments;
    std::string existingCustomer;
    std::string yes;
    std::string no;
    std::string findUs;
    std::string mandatoryItems;
    std::string sendButton;
    std::string resetButton;
    std::string returnToCatalogForm;

    // Routines that no request reaches: the record warning, the status query
    // and the directory checks. Multi-line texts are whole lines of the page.
    std::string recordWarning;
    std::string orderNotTraced;
    std::string orderMismatch;
    std::string statusReportFor;
    std::string statusDate;
    std::string statusStatus;
    std::string statusProducts;
    std::string statusAnotherOrder;
    // The page for a status query when the script records no orders ("$contact" is how to
    // reach the shop), and the labels of that contact line.
    std::string statusNotOnline;
    std::string contactEmail;
    std::string contactPhone;
    std::string contactFax;
    std::string ordersDirMissing;
    std::string tmpDirMissing;

    // The pages of this script's own checks. A request it does not carry out: a heading and
    // why. Addresses the mail program must not see. A field of an order longer than a mail
    // takes ("$field_html" names it, "$limit" is its length). The line of an acknowledgement
    // page whose mail waits, the warning for an orders folder that the web server serves,
    // and an item of the stock list that is out of stock ("$product_html").
    std::string requestRefusedHeading;
    std::string postOnly;
    std::string badLength;
    std::string tooLarge;
    std::string unknownAction;
    std::string notAVendor;
    std::string userAddressNotSingle;
    std::string fieldTooLong;
    std::string acknowledgementHeld;
    std::string ordersFolderServed;
    std::string outOfStock;
};

// Every field of CartTexts with its name, for walking a whole table.
struct CartTextField {
    std::string_view name;
    std::string CartTexts::*member;
};
inline constexpr CartTextField kCartTextFields[] = {
    {"cartTitle", &CartTexts::cartTitle},
    {"contents", &CartTexts::contents},
    {"cartQty", &CartTexts::cartQty},
    {"cartUnitPrice", &CartTexts::cartUnitPrice},
    {"cartUnitPriceNoCatNo", &CartTexts::cartUnitPriceNoCatNo},
    {"cartTotal", &CartTexts::cartTotal},
    {"cartCatalogNo", &CartTexts::cartCatalogNo},
    {"cartProducts", &CartTexts::cartProducts},
    {"grandTotal", &CartTexts::grandTotal},
    {"chargesExtra", &CartTexts::chargesExtra},
    {"deliveryExtra", &CartTexts::deliveryExtra},
    {"changeQuantity", &CartTexts::changeQuantity},
    {"updateButton", &CartTexts::updateButton},
    {"cartEmpty", &CartTexts::cartEmpty},
    {"returnToCatalogEmpty", &CartTexts::returnToCatalogEmpty},
    {"summary", &CartTexts::summary},
    {"totalPriceCell", &CartTexts::totalPriceCell},
    {"salesTax", &CartTexts::salesTax},
    {"taxIncluded", &CartTexts::taxIncluded},
    {"taxOnNet", &CartTexts::taxOnNet},
    {"deliveryCell", &CartTexts::deliveryCell},
    {"totalPayable", &CartTexts::totalPayable},
    {"taxAndDelivery", &CartTexts::taxAndDelivery},
    {"taxCategories", &CartTexts::taxCategories},
    {"taxAsPreviouslySelected", &CartTexts::taxAsPreviouslySelected},
    {"deliveryMethod", &CartTexts::deliveryMethod},
    {"deliveryAsPreviouslySelected", &CartTexts::deliveryAsPreviouslySelected},
    {"changeTaxAndDelivery", &CartTexts::changeTaxAndDelivery},
    {"prepareButton", &CartTexts::prepareButton},
    {"emptyCartButton", &CartTexts::emptyCartButton},
    {"returnToCatalog", &CartTexts::returnToCatalog},
    {"mailThanks", &CartTexts::mailThanks},
    {"mailOrderNumber", &CartTexts::mailOrderNumber},
    {"mailProductsOrdered", &CartTexts::mailProductsOrdered},
    {"mailColumns", &CartTexts::mailColumns},
    {"mailTotalPrice", &CartTexts::mailTotalPrice},
    {"mailTax", &CartTexts::mailTax},
    {"mailDelivery", &CartTexts::mailDelivery},
    {"mailTotalPayable", &CartTexts::mailTotalPayable},
    {"acknowledgement", &CartTexts::acknowledgement},
    {"dear", &CartTexts::dear},
    {"mailSent", &CartTexts::mailSent},
    {"noteOrderNumber", &CartTexts::noteOrderNumber},
    {"needOrderNumber", &CartTexts::needOrderNumber},
    {"dataSent", &CartTexts::dataSent},
    {"pageProductsOrdered", &CartTexts::pageProductsOrdered},
    {"pageColumns", &CartTexts::pageColumns},
    {"pageTotalPrice", &CartTexts::pageTotalPrice},
    {"pageTax", &CartTexts::pageTax},
    {"pageDelivery", &CartTexts::pageDelivery},
    {"pageTotalPayable", &CartTexts::pageTotalPayable},
    {"continueShopping", &CartTexts::continueShopping},
    {"cartEmptyAfterOrder", &CartTexts::cartEmptyAfterOrder},
    {"orderAlreadySent", &CartTexts::orderAlreadySent},
    {"cardMissing", &CartTexts::cardMissing},
    {"cardMissingText", &CartTexts::cardMissingText},
    {"payMissing", &CartTexts::payMissing},
    {"payMissingText", &CartTexts::payMissingText},
    {"inputError", &CartTexts::inputError},
    {"emailMandatory", &CartTexts::emailMandatory},
    {"priceRefused", &CartTexts::priceRefused},
    {"itemNotListed", &CartTexts::itemNotListed},
    {"quantityRefused", &CartTexts::quantityRefused},
    {"chargesNotListed", &CartTexts::chargesNotListed},
    {"priceListMissing", &CartTexts::priceListMissing},
    {"orderFormTitle", &CartTexts::orderFormTitle},
    {"itemsOrderedNote", &CartTexts::itemsOrderedNote},
    {"cannotAlterNote", &CartTexts::cannotAlterNote},
    {"itemsToBeOrdered", &CartTexts::itemsToBeOrdered},
    {"formQty", &CartTexts::formQty},
    {"formUnitPrice", &CartTexts::formUnitPrice},
    {"formTotal", &CartTexts::formTotal},
    {"formCatalogNo", &CartTexts::formCatalogNo},
    {"formProducts", &CartTexts::formProducts},
    {"orderFormEmpty", &CartTexts::orderFormEmpty},
    {"formSummary", &CartTexts::formSummary},
    {"formTotalPrice", &CartTexts::formTotalPrice},
    {"formTotalPayable", &CartTexts::formTotalPayable},
    {"fillDetails", &CartTexts::fillDetails},
    {"customerDetails", &CartTexts::customerDetails},
    {"nameLabel", &CartTexts::nameLabel},
    {"emailLabel", &CartTexts::emailLabel},
    {"organisationLabel", &CartTexts::organisationLabel},
    {"homepageLabel", &CartTexts::homepageLabel},
    {"addressLabel", &CartTexts::addressLabel},
    {"billingDetails", &CartTexts::billingDetails},
    {"paymentMethod", &CartTexts::paymentMethod},
    {"creditCardDetails", &CartTexts::creditCardDetails},
    {"forCardOnly", &CartTexts::forCardOnly},
    {"cardType", &CartTexts::cardType},
    {"cardNumberLabel", &CartTexts::cardNumberLabel},
    {"cardholderLabel", &CartTexts::cardholderLabel},
    {"expiryLabel", &CartTexts::expiryLabel},
    {"feedback", &CartTexts::feedback},
    {"comments", &CartTexts::comments},
    {"existingCustomer", &CartTexts::existingCustomer},
    {"yes", &CartTexts::yes},
    {"no", &CartTexts::no},
    {"findUs", &CartTexts::findUs},
    {"mandatoryItems", &CartTexts::mandatoryItems},
    {"sendButton", &CartTexts::sendButton},
    {"resetButton", &CartTexts::resetButton},
    {"returnToCatalogForm", &CartTexts::returnToCatalogForm},
    {"recordWarning", &CartTexts::recordWarning},
    {"orderNotTraced", &CartTexts::orderNotTraced},
    {"orderMismatch", &CartTexts::orderMismatch},
    {"statusReportFor", &CartTexts::statusReportFor},
    {"statusDate", &CartTexts::statusDate},
    {"statusStatus", &CartTexts::statusStatus},
    {"statusProducts", &CartTexts::statusProducts},
    {"statusAnotherOrder", &CartTexts::statusAnotherOrder},
    {"statusNotOnline", &CartTexts::statusNotOnline},
    {"contactEmail", &CartTexts::contactEmail},
    {"contactPhone", &CartTexts::contactPhone},
    {"contactFax", &CartTexts::contactFax},
    {"ordersDirMissing", &CartTexts::ordersDirMissing},
    {"tmpDirMissing", &CartTexts::tmpDirMissing},
    {"requestRefusedHeading", &CartTexts::requestRefusedHeading},
    {"postOnly", &CartTexts::postOnly},
    {"badLength", &CartTexts::badLength},
    {"tooLarge", &CartTexts::tooLarge},
    {"unknownAction", &CartTexts::unknownAction},
    {"notAVendor", &CartTexts::notAVendor},
    {"userAddressNotSingle", &CartTexts::userAddressNotSingle},
    {"fieldTooLong", &CartTexts::fieldTooLong},
    {"acknowledgementHeld", &CartTexts::acknowledgementHeld},
    {"ordersFolderServed", &CartTexts::ordersFolderServed},
    {"outOfStock", &CartTexts::outOfStock},
};
// Each field stands in the list once: a field added to CartTexts but not to the list
// stops the build here.
static_assert(sizeof(CartTexts) == std::size(kCartTextFields) * sizeof(std::string));
static_assert([] {
    for (std::size_t i = 0; i < std::size(kCartTextFields); ++i)
        for (std::size_t j = i + 1; j < std::size(kCartTextFields); ++j)
            if (kCartTextFields[i].member == kCartTextFields[j].member)
                return false;
    return true;
}());

// What differs between the languages beyond their words.
struct CartBehaviour {
    bool resetFormRepeatsReferer;  // the cart page's reset form carries referer twice
    bool spacedPayableAmount;      // the order form shows "$currency $gtot", not "$currency$gtot"
    bool noteEndsParagraph;        // the order form's note line ends with "<p>"
    bool darkEmptyCartAfterOrder;  // that page is black with a red message
    bool wideCardFields;           // card number and cardholder fields 30 wide
    int customerLabelWidth;        // the column of the customer details' fields
    bool statusQueryReadsCookie;   // a query without order number uses the status cookie
    bool dirChecksTestTmpDir;      // the directory checks test $tmpDir as well
    // The header line of every page the script prints. Where the texts hold letters beyond
    // ASCII (one Windows-1252 byte each) it names the character set, which a browser would
    // otherwise have to guess.
    std::string_view contentType;
};

// The texts every language keeps in English: the error page, the vendor's mail
// (the shop reads it), the mail headers, the mailer search (the shop owner reads
// it), "(Excl. delivery)" and the customer mail's greeting. The status cookie's
// expiry date is English too, as cookies require (MakeExpiryDate).
struct FixedEnglishTexts {
    std::string_view errorHeading;
    std::string_view addressWithSpace;  // "$who" names whose address it is
    std::string_view addressWithSemicolon;
    std::string_view addressWithPipe;
    std::string_view addressWithDash;

    std::string_view vendorOrderNumber;
    std::string_view vendorProductsOrdered;
    std::string_view sponsorId;
    std::string_view vendorColumns;
    std::string_view vendorTotal;  // the totals' labels, padded to one width
    std::string_view vendorTax;
    std::string_view vendorTaxIncluded;  // a tax line of prices that include the tax
    std::string_view vendorDelivery;
    std::string_view vendorPayable;
    std::string_view noName;  // a mail's sender without name or address
    std::string_view noAddress;
    std::string_view cardDetailsLeftOut;  // the owner's mail when it could not be encrypted

    std::string_view wrongMailer;  // whole lines of the mailer search's page
    std::string_view noWhereis;
    std::string_view givingUp;  // within blinking text
    std::string_view mailerUsed;

    std::string_view exclDelivery;
    std::string_view greeting;
};

inline constexpr FixedEnglishTexts kFixedEnglish{
    .errorHeading = "Error in processing the data.",
    .addressWithSpace = "Invalid $who E_mail. No space char allowed",
    .addressWithSemicolon = "Invalid $who E_mail. No semicolon char allowed",
    .addressWithPipe = "Invalid $who E_mail. No piping char allowed",
    .addressWithDash = "Invalid $who E_mail. No leading dash allowed",
    .vendorOrderNumber = "Order Number",
    .vendorProductsOrdered = "Products ordered:",
    .sponsorId = "Sponsor ID = ",
    .vendorColumns = R"(Qty\tPrice\tValue\tCat. No.\tProduct)",
    .vendorTotal = "Total   ",
    .vendorTax = "Tax     ",
    .vendorTaxIncluded = "Tax incl",
    .vendorDelivery = "Delivery",
    .vendorPayable = "Payable ",
    .noName = "No Name",
    .noAddress = "No_Address",
    .cardDetailsLeftOut =
        "The card details are left out of this mail: it could not be encrypted. Please ask "
        "the customer for them.",
    .wrongMailer =
        "The mailer specified in the CGI is wrong. Attempting to locate a suitable mailer "
        "program...<br>\n"
        "Please recreate the CGI to avoid this message appearing again.<p>",
    .noWhereis =
        "Sorry, the 'whereis' command cannot be found. Giving up. Please ask your sysadmin for\n"
        "the correct pathnames for programs: 'sendmail', 'Mail', 'mail' and 'date'<p>",
    .givingUp =
        "<B>Tried sendmail, Mail and mail but could not find any. Please ask your "
        "sysadmin for advice<br></b>",
    .mailerUsed = "Mailer used is : ",
    .exclDelivery = "(Excl. delivery)",
    .greeting = "Hi $User_name,",
};

// The texts and the behaviour of a language's script.
const CartTexts& cartTexts(Language language);
const CartBehaviour& cartBehaviour(Language language);

}  // namespace trolvane
