// The language-dependent texts of the cart script. One writer writes every
// language; a language is one CartTexts table.
//
// Each text is placed as it stands into an interpolating Perl here-document, so
// "$name" stands for that script variable (as in "Total($currency)") and a text
// must hold no "@" or backslash of its own. Texts that end before the next table
// cell carry their own trailing spaces, because the languages differ there.
#pragma once

#include <string_view>

namespace trolvane {

struct CartTexts {
    std::string_view language;  // named in the script's first comment line

    // The cart page.
    std::string_view cartTitle;
    std::string_view contents;
    std::string_view cartQty;
    std::string_view cartUnitPrice;         // heading row with catalogue numbers
    std::string_view cartUnitPriceNoCatNo;  // heading row without them
    std::string_view cartTotal;
    std::string_view cartCatalogNo;
    std::string_view cartProducts;
    std::string_view grandTotal;
    std::string_view changeQuantity;
    std::string_view updateButton;
    std::string_view cartEmpty;
    std::string_view returnToCatalogEmpty;
    std::string_view summary;
    std::string_view totalPriceCell;  // up to the next cell
    std::string_view salesTax;
    std::string_view deliveryCell;  // up to the next cell; the order form uses it too
    std::string_view totalPayable;
    std::string_view taxAndDelivery;
    std::string_view taxAsPreviouslySelected;
    std::string_view deliveryMethod;
    std::string_view deliveryAsPreviouslySelected;
    std::string_view changeTaxAndDelivery;
    std::string_view prepareButton;
    std::string_view emptyCartButton;
    std::string_view returnToCatalog;
    bool repeatResetReferer;  // the reset form carries its referer field twice

    // The customer's mail.
    std::string_view mailThanks;  // lines used when no thank-you note is read
    std::string_view mailOrderNumber;
    std::string_view mailProductsOrdered;
    std::string_view mailColumns;
    std::string_view mailTotalPrice;
    std::string_view mailTax;
    std::string_view mailDelivery;
    std::string_view mailTotalPayable;

    // The acknowledgement page.
    std::string_view acknowledgement;
    std::string_view dear;
    std::string_view mailSent;
    std::string_view noteOrderNumber;
    std::string_view needOrderNumber;
    std::string_view dataSent;
    std::string_view pageProductsOrdered;
    std::string_view pageColumns;
    std::string_view pageTotalPrice;
    std::string_view pageTax;
    std::string_view pageDelivery;
    std::string_view pageTotalPayable;
    std::string_view continueShopping;

    // Pages of an order that is refused.
    std::string_view cartEmptyAfterOrder;
    std::string_view orderAlreadySent;
    std::string_view emptyAfterOrderBody;   // the page's <Body> line
    std::string_view emptyAfterOrderColor;  // colour of its message
    std::string_view cardMissing;
    std::string_view cardMissingText;
    std::string_view payMissing;
    std::string_view payMissingText;
    std::string_view inputError;
    std::string_view emailMandatory;

    // The order form.
    std::string_view orderFormTitle;
    std::string_view itemsOrderedNote;
    std::string_view cannotAlterLine;  // the whole line
    std::string_view itemsToBeOrdered;
    std::string_view formQty;
    std::string_view formUnitPrice;
    std::string_view formTotal;
    std::string_view formCatalogNo;
    std::string_view formProducts;
    std::string_view orderFormEmpty;
    std::string_view formSummary;
    std::string_view formTotalPrice;
    std::string_view formTotalPayable;
    std::string_view formPayableAmount;
    std::string_view fillDetails;
    std::string_view customerDetails;
    std::string_view nameLabel;  // labels padded to the width of the field column
    std::string_view emailLabel;
    std::string_view organisationLabel;
    std::string_view homepageLabel;
    std::string_view addressLabel;
    std::string_view addressIndent;
    std::string_view billingDetails;
    std::string_view paymentMethod;
    std::string_view creditCardDetails;
    std::string_view forCardOnly;
    std::string_view cardType;
    std::string_view cardNumberLine;  // whole lines: the field sizes differ too
    std::string_view cardholderLine;
    std::string_view expiryLine;
    std::string_view feedback;
    std::string_view comments;
    std::string_view existingCustomer;
    std::string_view yes;
    std::string_view findUs;
    std::string_view mandatoryItems;
    std::string_view sendButton;
    std::string_view returnToCatalogForm;

    // Routines that no request reaches: the record warning, the status query
    // and the directory checks. Multi-line texts are whole lines of the page.
    std::string_view recordWarning;
    std::string_view orderNotTraced;
    std::string_view orderMismatch;
    std::string_view statusReportFor;
    std::string_view statusDate;
    std::string_view statusStatus;
    std::string_view statusProducts;
    std::string_view statusAnotherOrder;
    std::string_view ordersDirMissing;
    std::string_view tmpDirMissing;
    bool statusReadsCookie;    // a query without order number uses the status cookie
    bool dirChecksTestTmpDir;  // the directory checks test $tmpDir as well
};

extern const CartTexts kEnglishCartTexts;

}  // namespace trolvane
