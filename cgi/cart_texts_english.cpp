/*
 * Builds the English wording of the cart script as one CartTexts value: the cart page, the
 * customer's mail, the order form, the refusals and the warnings. The one function here takes no
 * input and reads no state, so each call gives an equal table, and the caller owns its strings.
 * The entries are raw Perl text, not final wording: a name such as $currency leaves here
 * unexpanded and gets its value only when the script runs. germanCartTexts fills the same fields,
 * so a change to what a field holds, such as its variables or line breaks, concerns both tables.
 */
#include "cgi/cart_text_tables.h"

namespace trolvane {

// The designated initialisers must follow the order in which CartTexts declares its fields, so a
// new text goes in at the same place here as in the struct. A field left out can still compile: it
// becomes an empty string, and its text is missing from the page or mail. The static_asserts after
// kCartTextFields do not catch that, because they compare the struct with the list of names and
// never look at a table. A new field therefore needs four edits: the struct, the list, this
// function and germanCartTexts.
CartTexts englishCartTexts() {
    // Spaces inside the quotes are layout. The mail's four total labels have 15 characters each
    // ("Total Price" is 11 plus 4 spaces), so what follows them starts in one column; the three
    // padded card labels have 12. Long texts are joined from adjacent literals with nothing put
    // between them, so a piece has to carry the space before the next word itself, and each \n
    // becomes a real line break in the Perl text. Perl reads the longest name it can after a
    // dollar sign: a letter, digit or underscore directly after $product_html would name a
    // different variable.
    return {
        .cartTitle = "Contents of your shopping cart",
        .contents = "Contents",
        .cartQty = "Qty",
        .cartUnitPrice = "Unit Price",
        .cartUnitPriceNoCatNo = "Unit Price($currency)",
        .cartTotal = "Total($currency)",
        .cartCatalogNo = "Catalog No.",
        .cartProducts = "Products",
        .grandTotal = "Grand Total",
        .chargesExtra = "(Note: Tax and delivery charges extra.)",
        .deliveryExtra = "(Note: Delivery charges extra.)",
        .changeQuantity =
            "Change the quantity to zero (0) to <b>delete</b> an item or any other number "
            "to change to. Then press the <b>'Update'</b> button.",
        .updateButton = "Update the display",
        .cartEmpty = "Your shopping cart is empty",
        .returnToCatalogEmpty = "Return to catalog",
        .summary = "Summary",
        .totalPriceCell = "Total price ",
        .salesTax = "Sales Tax",
        .taxIncluded = "Tax included",
        .taxOnNet = "on net",
        .deliveryCell = "Delivery ",
        .totalPayable = "Total payable",
        .taxAndDelivery = "Tax and delivery",
        .taxCategories = "Tax categories",
        .taxAsPreviouslySelected = "As previously selected",
        .deliveryMethod = "Delivery method",
        .deliveryAsPreviouslySelected = "As previously selected",
        .changeTaxAndDelivery =
            "You may change the tax and delivery methods. When ready to send the "
            "order, press <b>'Prepare Order'</b>, which will ask for payment and "
            "delivery details.",
        .prepareButton = "Prepare the order",
        .emptyCartButton = "Empty the shopping cart",
        .returnToCatalog = "Return to Catalog",

        .mailThanks =
            "    Thank you for your order. It is listed below for your records. "
            "We will contact you shortly.",
        .mailOrderNumber = "Order Number   =   ",
        .mailProductsOrdered = "Products ordered:",
        .mailColumns = "Qty   Price   Value   Cat. No.   Product",
        .mailTotalPrice = "Total Price    ",
        .mailTax = "Tax on purchase",
        .mailDelivery = "Delivery Charge",
        .mailTotalPayable = "Total Payable  ",

        .acknowledgement = "Acknowledgement",
        .dear = "Dear",
        .mailSent = "Mail has been sent.",
        .noteOrderNumber = "Please make a note of this order number:",
        .needOrderNumber = "You will need the order number to make enquiries about this order.",
        .dataSent = "The following data has been sent:",
        .pageProductsOrdered = "Products Ordered:",
        .pageColumns = "Qty   Price   Value   Cat.No.   Product",
        .pageTotalPrice = "Total Price   ",
        .pageTax = "Tax on purchase",
        .pageDelivery = "Delivery Charge",
        .pageTotalPayable = "Total Payable  ",
        .continueShopping = "Continue Shopping",

        .cartEmptyAfterOrder = "Your shopping cart is empty !",
        .orderAlreadySent = "Your order has already been sent.",
        .cardMissing = "Credit card details missing !",
        .cardMissingText = "Please supply the credit card details to proceed.",
        .payMissing = "Payment method missing !",
        .payMissingText = "Please choose a method of payment to proceed.",
        .inputError = "Error in form input!",
        .emailMandatory = "Your E_mail address is mandatory. Please supply it to proceed.",
        .priceRefused = "Order not accepted",
        .itemNotListed =
            "<b>$product_html</b> is not in our catalogue at this price, so it cannot be "
            "ordered. Please order it from the catalogue page, or empty the shopping cart "
            "and start again.",
        .quantityRefused =
            "<b>$product_html</b> cannot be ordered in the quantity <b>$qty_html</b>: a "
            "quantity is a whole number from 1 to 99999. Please go back and change it, or "
            "empty the shopping cart and start again.",
        .chargesNotListed =
            "The tax rate or delivery charge sent is not one that our catalogue offers for "
            "the products in your cart. Please choose the tax and delivery on the cart page "
            "and prepare the order again.",
        .priceListMissing =
            "The price list of this shop cannot be read, so no product can be added to the "
            "cart or ordered at the moment. Please try again later.",

        .orderFormTitle = "Order Form",
        .itemsOrderedNote =
            "The following items will be ordered when you press <b>'Send the "
            "order'.<br></b>",
        .cannotAlterNote =
            "<b>Note:</b> You cannot alter the order on this page. Please go back a "
            "page to do so.",
        .itemsToBeOrdered = "Items to be ordered",
        .formQty = "Qty",
        .formUnitPrice = "Unit Price($currency)",
        .formTotal = "Total($currency)",
        .formCatalogNo = "Catalog No.",
        .formProducts = "Products",
        .orderFormEmpty = "Your shopping cart is empty.",
        .formSummary = "Summary",
        .formTotalPrice = "Total price",
        .formTotalPayable = "Total payable",
        .fillDetails =
            "Please remember to fill in the customer and billing details below. Items "
            "marked by asterik (*) are mandatory.",
        .customerDetails = "Customer Details",
        .nameLabel = "Name           ",
        .emailLabel = "Email Address ",
        .organisationLabel = "Organisation   ",
        .homepageLabel = "Homepage       ",
        .addressLabel = "Postal Address",
        .billingDetails = "Billing  Details",
        .paymentMethod = "Payment Method",
        .creditCardDetails = "Credit Card Details",
        .forCardOnly = "For payment by credit card only",
        .cardType = "Card Type",
        .cardNumberLabel = "Card Number ",
        .cardholderLabel = "Cardholder  ",
        .expiryLabel = "Expiry Date ",
        .feedback = "Feedback",
        .comments = "Comments",
        .existingCustomer = "Are you an existing customer?",
        .yes = "Yes",
        .no = "No",
        .findUs = "How did you find out about us?",
        .mandatoryItems = "Mandatory items",
        .sendButton = "Send the order",
        .resetButton = "Reset",
        .returnToCatalogForm = "Return to Catalog",

        .recordWarning =
            "<H1>Warning: Error in recording the order.</H1>\n"
            "Error in writing to $dbsfilename.<br>\n"
            "Non-existent directory or insufficient privilege.<br>\n"
            "If you are the owner please create the directory and set its protection \n"
            " so that only the web server's user can write in it, e.g. <em>chmod 700 "
            "$ordersDir</em> as that user<p>\n"
            "\n"
            "If you are not the owner of this order form please write \n"
            "to <A Href=mailto:$Owner_email>$Owner_email</A> to notify the error. <p>\n"
            "<b>Please Note:</b> The above error is not fatal. The order will still be sent "
            "to the owner. <p>",
        .orderNotTraced =
            "<Center><h1>Error in locating the order !</h1></Center>\n"
            "<Font Color=Red><h2>The requested order [$orderNo_html] could not be "
            "traced.</Font></h2>\n"
            "Possible reasons:\n"
            "<Ul>\n"
            "<Li>The order may have been processed and delivered.\n"
            "<Li>Cancelled order.\n"
            "<Li>Incorrect order number.\n"
            "</Ul>\n"
            "Please write to <A Href=mailto:$Enquiry_email>$Enquiry_email</A> quoting your "
            "order number.<p>",
        .orderMismatch =
            "<Center><h1>Error in validating the order details</h1></Center>\n"
            "The supplied order number and E_mail address do not match. Please try again or "
            "write to <A href=mailto:$Owner_email>$Owner_email</a> quoting your order "
            "number.<p>",
        .statusReportFor = "Order status report for",
        .statusDate = "Date",
        .statusStatus = "Status",
        .statusProducts = "Products",
        .statusAnotherOrder =
            "Order number <INPUT SIZE=30 NAME=orderNo> E_mail <INPUT SIZE=30 NAME=User_email>\n"
            "<Input Type=Submit Value=\"Check another order\">",
        .statusNotOnline =
            "<Center><h1>Order status</h1></Center>\n"
            "The status of an order cannot be looked up online at this shop.<p>\n"
            "Please ask the shop, quoting your order number: $contact<p>",
        .contactEmail = "E_mail",
        .contactPhone = "Phone",
        .contactFax = "Fax",
        .ordersDirMissing =
            "<Center><H1>Orders directory cannot be created ! </h1></Center>\n"
            "The directory for the records of orders, <b>$ordersDir</b>, is missing and this "
            "script cannot create it.<p>\n"
            "<Ol>\n"
            "<LI> Log in to your web server and change to the document root of your web site\n"
            "<LI> Create the directory (e.g. 'mkdir Zqv')\n"
            "<LI> Let the web server's user, and nobody else, write in it (e.g. 'chmod 700 "
            "Zqv' as that user)\n"
            "<LI> Find out its full pathname (e.g. 'cd Zqv; pwd')\n"
            "<LI> Re-create the CGI, giving the above full pathname under 'Directory for "
            "orders records'\n"
            "</Ol>",
        .tmpDirMissing =
            "<Center><H1>Temp directory is missing and cannot be created ! </h1></Center>\n"
            "The directory <b>$tmpDir</b>, which keeps the carts of browsers without cookies, "
            "is missing and this script cannot create it.<p>\n"
            "<Ol>\n"
            "<LI> Log in to your web server and change to the directory above it (e.g. 'cd /; "
            "cd www/Zqv' )\n"
            "<LI> Create it and let the web server's user, and nobody else, write in it (e.g. "
            "'mkdir tmp; chmod 700 tmp' as that user)\n"
            "</Ol>",

        .requestRefusedHeading = "Error in processing the data.",
        .postOnly =
            "This address answers the forms of the shop's pages only. Please use the shop's "
            "catalogue pages.",
        .badLength = "The length of the request is not a number.",
        .tooLarge =
            "The request is larger than any form of this shop sends. None of it has been read.",
        .unknownAction = "The request names no action of this shop's cart.",
        .notAVendor = "Invalid Vendor E_mail. Not a vendor of this shop",
        .userAddressNotSingle = "Invalid User E_mail. Only one plain address allowed",
        .fieldTooLong =
            "The field $field_html holds more than $limit characters. Please shorten it and send "
            "the order again; nothing has been sent.",
        .acknowledgementHeld =
            "Many orders have reached the shop this hour: the mail with your copy of the order "
            "will follow later.",
        .ordersFolderServed =
            "<H1>Warning: The order has not been recorded.</H1>\n"
            "The folder of the order records lies inside the web server's document root, where the "
            "server would hand the records to anyone who asks for them. If you are the owner, "
            "please write the CGI again with an orders folder outside the document root.<p>\n"
            "<b>Please Note:</b> The order will still be sent to the owner. <p>",
        .outOfStock = "Sorry, $product_html is out of stock and cannot be added to the cart.",
    };
}

}  // namespace trolvane
