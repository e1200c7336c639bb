// The shopping actions, run through the generated script as a CGI server runs it.
#include <sys/stat.h>

#include <fstream>

#include "tests/support/cgi_harness.h"
#include "core/encoding.h"

namespace trolvane::test {
namespace {

const std::string V = "sales@shop.example";

std::string item(const std::string& qty, const std::string& price, const std::string& name,
                 const std::string& catNo, const std::string& vendor = V) {
    return vendor + "," + qty + "," + price + "," + name + "," + catNo;
}

// Gives the complete output of a refused request, header and blank line included. Tests compare it
// with r.raw, so an extra header such as a Set-Cookie would fail them as much as a wrong message.
std::string errorPage(const std::string& message) {
    return "Content-type: text/html\n\n<Html>\n<Body bgColor=#FFFFFF>\n"
           "<H1>Error in processing the data.</H1>" +
           message + "\n</Body>\n</html>\n";
}

using CartRequest = CartScriptTest;

// Each request starts from the same cart of one mug. The header lists are compared whole and in
// order, so the cases for disp_sc and prep_order also prove that merely showing a page sets no
// cookie.
TEST_F(CartRequest, EachActionAnswersWithItsPage) {
    const std::string cart = "|" + item("1", "2.50", "Mug", "M1") + "|";
    struct Case {
        std::string body;
        std::vector<std::string> headers;
        std::string page;
    };
    // An add puts the new entry behind the old cart, each in its own pair of pipes, so "|mug|" and
    // "|tea|" become "|mug||tea|" and the tea is shown as qty2. The update takes its quantity from
    // the form and not from the cookie: 4 at 2.50 makes the 10.00 looked for in the page.
    const Case cases[] = {
        {"sc_action=disp_sc",
         {"Content-type: text/html"},
         "<h1>Contents of your shopping cart </h1>"},
        {formBody({{"sc_action", "add_to_sc"},
                   {"orderproducts", "|" + item("2", "1.00", "Tea", "T1") + "|"}}),
         {"Set-Cookie: ShoppingBasket=" + cart + "|" + item("2", "1.00", "Tea", "T1") + "|;",
          "Content-type: text/html"},
         "NAME=qty2 value=\"2\""},
        {"sc_action=reset_sc&referer=http://shop/cat.html",
         {"Set-Cookie: ShoppingBasket=;", "Content-type: text/html"},
         "<h2><Blink>Your shopping cart is empty</Blink></H2>\n"
         "<A Href=\"http://shop/cat.html\">Return to catalog</A><hr>\n"},
        {formBody({{"sc_action", "update_sc"},
                   {"referer", "r"},
                   {"dest_email1", V},
                   {"qty1", "4"},
                   {"catNo1", "M1"},
                   {"price1", "2.50"},
                   {"product1", "Mug"},
                   {"taxRate", "0"},
                   {"delivery", "0"}}),
         {"Set-Cookie: ShoppingBasket=|" + item("4", "2.50", "Mug", "M1") + "|;",
          "Content-type: text/html"},
         "<Td bgColor=#C0DCC0 Align=Right> 10.00 <Td"},
        {"sc_action=prep_order", {"Content-type: text/html"}, "<h1>Order Form </h1>"},
    };
    for (const auto& c : cases) {
        // The cookie is sent with all five actions, so the reset case starts from a filled cart
        // and has something to empty.
        const CgiResponse r = post(c.body, {.cookie = "ShoppingBasket=" + cart});
        EXPECT_EQ(r.headers, c.headers) << c.body;
        EXPECT_TRUE(contains(r.body, c.page)) << c.body << "\n" << r.body;
    }
}

TEST_F(CartRequest, AddReturnsToTheCatalogueWhenTheCartIsNotShownEachTime) {
    // With this off, an add stores the cart and sends the browser back to the page it came from
    // instead of showing the cart.
    settings.showCartAfterEachAdd = false;
    const CgiResponse r =
        post(formBody({{"sc_action", "add_to_sc"},
                       {"orderproducts", "|" + item("1", "1.00", "Tea", "T") + "|"}}),
             {.referer = "http://shop/cat.html"});
    // The raw output is compared to the last byte: the cookie must come before the location line,
    // there is no Content-type, and a blank line ends the headers with no page after it.
    EXPECT_EQ(r.raw, "Set-Cookie: ShoppingBasket=|" + item("1", "1.00", "Tea", "T") +
                         "|;\nlocation: http://shop/cat.html\n\n");
}

TEST_F(CartRequest, BodyIsDecodedOnceForAllFields) {
    struct Case {
        std::string encoded, decoded;
    };
    // Decoding is a single pass from left to right: in "%252526" the first "%25" becomes "%" and
    // the "2526" after it stays, which gives "%2526". A decoded "&" ends up as the word "and", hex
    // digits may be in either case, and a percent sign with no digits after it is kept as it is.
    const Case cases[] = {
        {"Tea+%26+Coffee", "Tea and Coffee"},
        {"%2541", "%41"},  // what a group decodes to is not decoded again
        {"%252526", "%2526"},
        {"%41%42", "AB"},
        {"50%25+off", "50% off"},
        {"x%3Dy", "x=y"},
        {"caf%c3%A9", "caf\xC3\xA9"},
        {"100%", "100%"},
    };
    for (const auto& c : cases) {
        // The body is written out by hand so that the encoded text reaches the script exactly as
        // it stands in the table. The decoded result is read from the cookie, where HTML escaping
        // plays no part.
        const CgiResponse r =
            post("sc_action=add_to_sc&orderproducts=|" + V + ",1,2.00," + c.encoded + ",C1|");
        EXPECT_EQ(r.cookie("ShoppingBasket"), "|" + item("1", "2.00", c.decoded, "C1") + "|")
            << c.encoded;
    }
}

TEST_F(CartRequest, AddressesAreChecked) {
    struct Case {
        std::string field, value, message;
    };
    // The dash cases matter because a mail program can take an address that begins with "-" for an
    // option. The dash, like the other forbidden characters, has its own message, so a case passes
    // only if the intended check fired.
    const Case cases[] = {
        {"Owner_email", "sales @shop.example", "Invalid Vendor E_mail. No space char allowed"},
        {"Owner_email", "sales@shop.example;x", "Invalid Vendor E_mail. No semicolon char allowed"},
        {"Owner_email", "sales@shop.example|x", "Invalid Vendor E_mail. No piping char allowed"},
        {"Owner_email", "-fsales@shop.example", "Invalid Vendor E_mail. No leading dash allowed"},
        {"Owner_email", "other@vendor.example", "Invalid Vendor E_mail. Not a vendor of this shop"},
        {"User_email", "jane doe@example.org", "Invalid User E_mail. No space char allowed"},
        {"User_email", "jane;doe@example.org", "Invalid User E_mail. No semicolon char allowed"},
        {"User_email", "jane|doe@example.org", "Invalid User E_mail. No piping char allowed"},
        {"User_email", "-oQ/tmp/x@example.org", "Invalid User E_mail. No leading dash allowed"},
    };
    // Each request carries just the one address under test, next to a filled cart, a name and a
    // payment method. A faulty user address must therefore be reported even though no Owner_email
    // was sent.
    for (const auto& c : cases) {
        const CgiResponse r =
            post(formBody({{"sc_action", "send_order"},
                           {c.field, c.value},
                           {"User_name", "Jane"},
                           {"PayMethod", "Invoice me"}}),
                 {.cookie = "ShoppingBasket=|" + item("1", "1.00", "Tea", "T") + "|"});
        EXPECT_EQ(r.raw, errorPage(c.message)) << c.field << "=" << c.value;
    }
    // Checked once after the loop, so it covers all nine requests: a refused order must not have
    // got as far as sending mail.
    EXPECT_TRUE(mailCalls().empty());
}

TEST_F(CartRequest, UpdateFormRebuildsTheCartByPosition) {
    struct Case {
        std::string secondQty;
        std::string cart;
    };
    // A row whose quantity is "0" or empty is left out, and the rows behind it move up. The
    // rebuilt cart has a single pipe between entries, where repeated adds leave two.
    const Case cases[] = {
        {"0",
         "|" + item("1", "1.50", "Apple", "A1") + "|" + item("3", "3.00", "Cheese", "C3") + "|"},
        {"",
         "|" + item("1", "1.50", "Apple", "A1") + "|" + item("3", "3.00", "Cheese", "C3") + "|"},
        {"2", "|" + item("1", "1.50", "Apple", "A1") + "|" + item("2", "2.00", "Bread", "B2") +
                  "|" + item("3", "3.00", "Cheese", "C3") + "|"},
    };
    for (const auto& c : cases) {
        // The cookie holds an entry that is not in the form. It must vanish from the result,
        // because an update builds the cart from the posted rows alone and does not merge them
        // with the old one.
        const CgiResponse r =
            post(formBody({{"sc_action", "update_sc"},
                           {"referer", "http://shop/cat.html"},
                           {"dest_email1", V},
                           {"qty1", "1"},
                           {"catNo1", "A1"},
                           {"price1", "1.50"},
                           {"product1", "Apple"},
                           {"dest_email2", V},
                           {"qty2", c.secondQty},
                           {"catNo2", "B2"},
                           {"price2", "2.00"},
                           {"product2", "Bread"},
                           {"dest_email3", V},
                           {"qty3", "3"},
                           {"catNo3", "C3"},
                           {"price3", "3.00"},
                           {"product3", "Cheese"},
                           {"taxRate", "0"},
                           {"delivery", "0"}}),
                 {.cookie = "ShoppingBasket=|" + item("9", "9.00", "Old", "O") + "|"});
        EXPECT_EQ(r.cookie("ShoppingBasket"), c.cart) << "qty2=" << c.secondQty;
        // The page numbers its rows anew. With Bread dropped, Cheese becomes row 2 and there is no
        // qty3; only a second quantity of "2" leaves three rows.
        EXPECT_EQ(contains(r.body, "NAME=qty3"), c.secondQty == "2");
    }
}

TEST_F(CartRequest, TwoAddsGiveTwoItems) {
    const std::string a = item("1", "2.00", "Tea", "T1");
    const std::string b = item("2", "3.00", "Mug", "M1");
    const CgiResponse first =
        post(formBody({{"sc_action", "add_to_sc"}, {"orderproducts", "|" + a + "|"}}));
    // Has to be an ASSERT: the next request dereferences this optional, so the test must stop here
    // if the script set no cookie.
    ASSERT_EQ(first.cookie("ShoppingBasket"), "|" + a + "|");
    // The cart is not the first cookie in the header, so the script has to find its own piece by
    // name behind "theme=dark; ".
    const CgiResponse second =
        post(formBody({{"sc_action", "add_to_sc"}, {"orderproducts", "|" + b + "|"}}),
             {.cookie = "theme=dark; ShoppingBasket=" + *first.cookie("ShoppingBasket")});
    ASSERT_EQ(second.cookie("ShoppingBasket"), "|" + a + "||" + b + "|");

    // The last ShoppingBasket piece of the cookie header counts.
    const CgiResponse shown =
        post("sc_action=disp_sc", {.cookie = "ShoppingBasket=|x,1,1,Gone,G|; ShoppingBasket=" +
                                             *second.cookie("ShoppingBasket")});
    EXPECT_TRUE(contains(shown.body, "NAME=product1 value=\"Tea\""));
    EXPECT_TRUE(contains(shown.body, "NAME=product2 value=\"Mug\""));
    EXPECT_FALSE(contains(shown.body, "Gone"));
    // The total is 1 x 2.00 for the tea plus 2 x 3.00 for the mugs, which is 8.00. The "Gone"
    // entry at price 1 from the earlier cookie piece would have made it 9.00.
    EXPECT_TRUE(contains(shown.body, "Align=right>$ 8.00<TD"));
}

TEST_F(CartRequest, ProductsByPositionFromAOnePageCatalogue) {
    // Field names that the script never looks up by name: only positions count.
    const std::vector<std::pair<std::string, std::string>> products = {
        {"sc_action", "add_to_sc"},
        {"turn", "1"},
        {"Owner_email", V},
        {"T4", "2"},
        {"H4", "12.50,Blue mug,A-100"},
        {"T5", "0"},
        {"H5", "3.00,Spoon,B-7"},
        {"teaDDL", "4.00,Tea,C-9"},
        {"T6", "3"},
        {"T7", ""},
        {"H7", "1.00,Lid,L-1"},
        {"orderproducts", ""},
        {"T8", "display"},
        {"T9", "37.00"}};
    struct Case {
        std::string name;
        bool tax, delivery;
        // The fields that follow T9. The tax rate and the delivery charge are there only when the
        // shop shows them, so the last total stands at a different position in the two cases.
        std::vector<std::pair<std::string, std::string>> tail;
        std::vector<std::string> summary;
    };
    // The products come to 2 x 12.50 + 3 x 4.00 = 37.00. With tax at 10% (3.70) and delivery of
    // 5.00 the page must show 45.70, although the form itself posts 37.00 in T12. Without both,
    // the sum stays at 37.00.
    const Case cases[] = {
        {"tax and delivery shown",
         true,
         true,
         {{"T10", "10"}, {"T11", "5"}, {"T12", "37.00"}},
         {"<Td bgColor=#C0DCC0 Align=left>Sales Tax (10%) <Td bgColor=#C0DCC0 Align=right>$ "
          "3.70<Tr>",
          "<Td bgColor=#C0DCC0 Align=left>Delivery <Td bgColor=#C0DCC0 Align=right>$ 5.00<Tr>",
          "$ 45.70</Font>"}},
        {"neither shown", false, false, {{"T12", "37.00"}}, {"$ 37.00</Font>"}},
    };
    for (const auto& c : cases) {
        // The settings must agree with the tail that is posted: they tell the script whether to
        // expect the two extra positions.
        settings.chargeTax = c.tax;
        settings.showDelivery = c.delivery;
        // A fresh copy for each case, since the tail of the first must not remain in front of the
        // tail of the second.
        auto fields = products;
        fields.insert(fields.end(), c.tail.begin(), c.tail.end());
        const CgiResponse r = post(formBody(fields));
        // Spoon has quantity "0" and Lid an empty one, so neither enters the cart. For the tea the
        // product field teaDDL comes before its quantity T6, the reverse of T4 and H4, and it must
        // still be paired to give 3 at 4.00.
        EXPECT_EQ(r.cookie("ShoppingBasket"), "|" + item("2", "12.50", "Blue mug", "A-100") + "|" +
                                                  item("3", "4.00", "Tea", "C-9") + "|")
            << c.name;
        for (const auto& line : c.summary)
            EXPECT_TRUE(contains(r.body, line)) << c.name << ": " << line;
    }
}

// An empty field where a product's quantity stands (a page's script that left "&&") is
// a quantity of nothing, and perl -w finds nothing to warn about.
TEST_F(CartRequest, EmptyFieldAmongProductsByPosition) {
    // Turns on Perl's warnings by changing the end of the script's interpreter line. Warnings go
    // to standard error, which is why r.err can be checked below.
    scriptEdits.push_back({"perl\n", "perl -w\n"});
    // Joined by hand because the empty field between the two "&" has neither a name nor an equals
    // sign, which a list of name and value pairs does not express.
    const CgiResponse r = post("sc_action=add_to_sc&turn=1&Owner_email=" + formEncoded(V) +
                               "&&T4=2&H4=12.50%2CBlue+mug%2CA-100&orderproducts=&T8=display"
                               "&T9=25.00&T12=25.00");
    EXPECT_EQ(r.err, "");
    // An empty error output alone would also fit a script that printed nothing, so this makes sure
    // that it did answer.
    EXPECT_FALSE(r.headers.empty()) << r.raw;
}

TEST_F(CartRequest, CartPageFigures) {
    settings.chargeTax = true;
    settings.showDelivery = true;
    struct Case {
        std::string taxRate, delivery;
        std::vector<std::string> lines;
    };
    // The goods cost 3 x 19.99 = 59.97. At 10% the tax is 5.997, shown as 6.00, and the total
    // 65.97. A rate of -1 counts as 0%, so 59.97 + 4.50 = 64.47. At 17.5% the tax is 10.49475,
    // shown as 10.49, and the total 70.46. A delivery of 0 or -1 adds nothing and marks the total
    // as "Excl. delivery"; a real charge removes that note.
    const Case cases[] = {
        {"10",
         "0",
         {"<Td bgColor=#C0DCC0 Align=Center><Input Type=text SIZE=3 NAME=qty1 value=\"3\"> <Td "
          "bgColor=#C0DCC0 Align=Right> 19.99 <Td bgColor=#C0DCC0 Align=Right> 59.97 <Td "
          "bgColor=#C0DCC0 Align=Center><Input Type=Hidden NAME=catNo1 value=\"A-100\"> A-100 <Td "
          "bgColor=#C0DCC0 Align=Left> Blue mug <Tr>",
          "<Td bgColor=#C0DCC0 Align=left Colspan=2><FONT Size=+1 Color=Red>Grand Total </FONT><Td "
          "bgColor=#C0DCC0 Align=right>$ 59.97<TD bgColor=#C0DCC0 Colspan=2>(Note: Tax and "
          "delivery charges extra.)<Tr>",
          "<Td bgColor=#C0DCC0 Align=left>Sales Tax (10%) <Td bgColor=#C0DCC0 Align=right>$ "
          "6.00<Tr>",
          "<Td bgColor=#C0DCC0 Align=left>Delivery <Td bgColor=#C0DCC0 Align=right>$ 0.00<Tr>",
          "<Td bgColor=#C0DCC0 Align=left><b><Font Color=Red>Total payable (Excl. "
          "delivery)</Font></b><Td bgColor=#C0DCC0 Align=right><b><Font Color=Red>$ "
          "65.97</Font></b><Tr>",
          "<Input Type=Hidden Name=taxRate Size=5 Value=10>",
          "<Input Type=Hidden Name=delivery Size=5 Value=0.00>",
          "<OPTION Value=10>As previously selected (10 %)",
          "<OPTION Value=0.00>As previously selected($ 0.00)"}},
        {"-1",
         "4.5",
         {"<Td bgColor=#C0DCC0 Align=left>Sales Tax (0%) <Td bgColor=#C0DCC0 Align=right>$ "
          "0.00<Tr>",
          "<Td bgColor=#C0DCC0 Align=left>Delivery <Td bgColor=#C0DCC0 Align=right>$ 4.50<Tr>",
          "<Td bgColor=#C0DCC0 Align=left><b><Font Color=Red>Total payable </Font></b><Td "
          "bgColor=#C0DCC0 Align=right><b><Font Color=Red>$ 64.47</Font></b><Tr>"}},
        {"17.5",
         "-1",
         {"<Td bgColor=#C0DCC0 Align=left>Sales Tax (17.5%) <Td bgColor=#C0DCC0 Align=right>$ "
          "10.49<Tr>",
          "Total payable (Excl. delivery)", "$ 70.46</Font>"}},
    };
    for (const auto& c : cases) {
        const CgiResponse r =
            post("sc_action=disp_sc&taxRate=" + c.taxRate + "&delivery=" + c.delivery,
                 {.cookie = "ShoppingBasket=|" + item("3", "19.99", "Blue mug", "A-100") + "|"});
        const auto page = lines(r.body);
        // An expected text may be a whole line or just a piece of one, such as "$ 70.46</Font>",
        // so finding it anywhere in the body is enough.
        for (const auto& line : c.lines)
            EXPECT_TRUE(std::find(page.begin(), page.end(), line) != page.end() ||
                        contains(r.body, line))
                << "tax " << c.taxRate << ", delivery " << c.delivery << ": " << line;
    }
}

TEST_F(CartRequest, CartPageAsAWhole) {
    settings.chargeTax = true;
    settings.showDelivery = true;
    const CgiResponse r =
        post("sc_action=disp_sc&taxRate=10&delivery=5",
             {.cookie = "ShoppingBasket=|" + item("3", "19.99", "Blue mug", "A-100") + "|",
              .referer = "http://shop/cat.html"});
    // Byte for byte, so any change to the page's markup, even in white space, needs the same
    // change in the expected file.
    EXPECT_EQ(r.body, readFile(sourceDir() / "tests/scripts/expected/cart_page.html"));
}

TEST_F(CartRequest, OrderFormAsAWhole) {
    settings.chargeTax = true;
    settings.showDelivery = false;
    // Two entries, one with the price written as plain "5", so that the order form is tested with
    // more than one row and with an amount that has no decimals. Delivery is switched off here,
    // unlike in the cart page test above.
    const CgiResponse r =
        post("sc_action=prep_order&taxRate=10&referer=http://shop/cat.html",
             {.cookie = "ShoppingBasket=|" + item("3", "19.99", "Blue mug", "A-100") + "||" +
                        item("1", "5", "Tea", "T-1") + "|"});
    EXPECT_EQ(r.body, readFile(sourceDir() / "tests/scripts/expected/order_form.html"));
}

// The German and Spanish pages byte for byte, each in the variant that shows most of
// what differs from English.
TEST_F(CartRequest, TranslatedPagesAsAWhole) {
    const std::string twoItems = "ShoppingBasket=|" + item("3", "19.99", "Blue mug", "A-100") +
                                 "||" + item("1", "5", "Tea", "T-1") + "|";
    struct Case {
        std::string golden;
        Language language;
        bool hideCatNo, showDelivery;
        std::string body;
    };
    const Case cases[] = {
        {"cart_page.german.html", Language::German, false, true,
         "sc_action=disp_sc&taxRate=10&delivery=5"},
        {"cart_page.spanish.html", Language::Spanish, true, true,
         "sc_action=disp_sc&taxRate=10&delivery=0"},
        {"order_form.german.html", Language::German, false, true,
         "sc_action=prep_order&taxRate=10&delivery=5&referer=http://shop/cat.html"},
        {"order_form.spanish.html", Language::Spanish, false, false,
         "sc_action=prep_order&taxRate=10&referer=http://shop/cat.html"},
    };
    // The settings live on from one case to the next, so each one that differs between the cases
    // is set again on every round.
    for (const auto& c : cases) {
        settings.language = c.language;
        settings.chargeTax = true;
        settings.showDelivery = c.showDelivery;
        settings.hideCatalogueNumbers = c.hideCatNo;
        const CgiResponse r = post(c.body, {.cookie = twoItems, .referer = "http://shop/cat.html"});
        EXPECT_EQ(r.body, readFile(sourceDir() / "tests/scripts/expected" / c.golden)) << c.golden;
        // Accented letters written as single bytes above 0x7F do not form valid UTF-8 here. The
        // check guards the expected files too: if script and file were both turned into UTF-8, the
        // comparison above would still pass.
        EXPECT_FALSE(isValidUtf8(r.body)) << c.golden << ": letters must be single bytes";
    }
}

TEST_F(CartRequest, CatalogueNumbersHidden) {
    settings.hideCatalogueNumbers = true;
    const std::string cookie = "ShoppingBasket=|" + item("1", "2.00", "Tea", "T-9") + "|";
    const CgiResponse cart = post("sc_action=disp_sc", {.cookie = cookie});
    EXPECT_TRUE(
        contains(cart.body,
                 "<Th bgColor=#008080><Font Color=white>Qty</Font><Th bgColor=#008080 "
                 "Align=center><Font Color=white>Unit Price($)</Font><Th bgColor=#008080><Font "
                 "Color=white>Total($)</Font><Th bgColor=#008080 Align=center><Font "
                 "Color=White>Products</Font><Tr>\n"));
    // Hiding the number removes it from view but not from the form. It stays as a hidden catNo1
    // field beside the price, because an update rebuilds the cart from the posted rows and would
    // otherwise lose it.
    EXPECT_TRUE(contains(cart.body,
                         "<Td bgColor=#C0DCC0 Align=Right> 2.00 <Input Type=Hidden NAME=catNo1 "
                         "value=\"T-9\"> <Td bgColor=#C0DCC0 Align=Left> Tea <Tr>\n"));
    // The order form has no rows to edit, so there the number is left out altogether, with no
    // hidden field between price and name.
    const CgiResponse order = post("sc_action=prep_order", {.cookie = cookie});
    EXPECT_TRUE(contains(
        order.body,
        "<Td bgColor=#C0DCC0 Align=Right> 2.00 <Td bgColor=#C0DCC0 Align=Left> Tea <Tr>\n"));
    EXPECT_FALSE(contains(order.body, "Catalog No."));
}

TEST_F(CartRequest, EmptyCartPages) {
    // No cookie is sent at all, which must count as an empty cart and not as an error. The link
    // back to the catalogue is taken from the referer.
    const CgiResponse cart = post("sc_action=disp_sc", {.referer = "http://shop/cat.html"});
    EXPECT_TRUE(contains(cart.body,
                         "<Input Type=Submit Value=\"Update the display\">\n"
                         "<h2><Blink>Your shopping cart is empty</Blink></H2>\n"
                         "<A Href=\"http://shop/cat.html\">Return to catalog</A><hr>\n"
                         "</Center>\n</Body>\n</Html>\n"));
    EXPECT_TRUE(cart.body.ends_with("</Html>\n"));
    const CgiResponse order = post("sc_action=prep_order");
    // Matching the end of the page shows that nothing follows the message, so no order fields are
    // offered for an empty cart.
    EXPECT_TRUE(
        order.body.ends_with("</Table><p>\n<h2><Blink><Font Color=Red>Your shopping cart is "
                             "empty.</Font></Blink></H2>\n</Center>\n</Body>\n</Html>\n"));
}

TEST_F(CartRequest, MonifyRoundsHalfAwayFromZero) {
    struct Case {
        std::string amount, text;
    };
    // 2.005 has no exact binary form and is held slightly below its value, so plain two-digit
    // formatting would give 2.00 where 2.01 is wanted. 12.995 has to carry into the whole part,
    // -0.001 must not come out as "-0.00", and text that is no number counts as zero.
    const Case cases[] = {
        {"12", "12.00"},     {"12.5", "12.50"},
        {"1.05", "1.05"},    {"12.345", "12.35"},
        {"12.995", "13.00"}, {"0.1", "0.10"},
        {"2", "2.00"},       {"2.004", "2.00"},
        {"2.005", "2.01"},   {"-2.005", "-2.01"},
        {"-0.001", "0.00"},  {"59.97", "59.97"},
        {"abc", "0.00"},     {"1234567.005", "1234567.01"},
    };
    std::vector<std::string> amounts;
    for (const auto& c : cases) amounts.push_back(c.amount);
    // Runs the script's own Monify on all amounts in one go. They arrive as arguments and leave
    // one to a line in the same order, so line k belongs to case k.
    const ProgramRun run =
        evalInScript("print join(\"\\n\", map { &Monify($_) } @ARGV), \"\\n\";", amounts);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto got = lines(run.out);
    // Stops the test if the number of lines is off, because the loop below uses the line index to
    // reach into cases.
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_EQ(got[k], cases[k].text) << cases[k].amount;
}

// The server-side cart copy lives in $tmpDir ("/tmp" as written); these tests
// point $tmpDir at a directory of their own, shared and sticky like /tmp.
class CartCopy : public CartScriptTest {
  protected:
    // The base SetUp has to run first, since dir is used right after it. The mode is set with
    // chmod and not left to the directory's creation, where the umask would take bits away.
    void SetUp() override {
        CartScriptTest::SetUp();
        tmp = dir / "tmp";
        fs::create_directories(tmp);
        ::chmod(tmp.c_str(), 01777);
        // Replaces the assignment by its exact text, quotes and trailing space included. If the
        // script spells that line differently, this has to be changed with it, or the tests lose
        // their own directory.
        scriptEdits.push_back({"$tmpDir = \"/tmp\"; ", "$tmpDir = \"" + tmp.string() + "\"; "});
    }
    // Returns the permission bits together with the sticky and set-id bits, without the file type,
    // so a shared directory reads as 01777 and not as 0777. If stat fails, the zeroed struct makes
    // the result 0.
    unsigned mode(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    // The copy of a browser that reaches the server as `host`: its name in hexadecimal.
    fs::path copyOf(const std::string& host) const {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string name = "sc-cart-";
        for (unsigned char c : host) {
            name += kHex[c >> 4];
            name += kHex[c & 15];
        }
        return tmp / name;
    }
    fs::path tmp;
};

TEST_F(CartCopy, BrowserWithoutCookiesKeepsItsCartOnTheServer) {
    const std::string a = item("1", "2.00", "Tea", "T1");
    const std::string add =
        formBody({{"sc_action", "add_to_sc"}, {"orderproducts", "|" + a + "|"}});
    // No cookie option is given, so the script sees a browser that returns none and keeps the cart
    // in a file under the host's name. The file holds the cart text and a newline.
    post(add, {.remoteHost = "shopper1.example"});
    EXPECT_EQ(readFile(copyOf("shopper1.example")), "|" + a + "|\n");
    const CgiResponse shown = post("sc_action=disp_sc", {.remoteHost = "shopper1.example"});
    EXPECT_TRUE(contains(shown.body, "NAME=product1 value=\"Tea\""));
    // The second add sends no cookie either, so the first tea can only come from the file. Finding
    // both entries there proves that the copy is read before it is written again.
    post(add, {.remoteHost = "shopper1.example"});
    EXPECT_EQ(readFile(copyOf("shopper1.example")), "|" + a + "||" + a + "|\n");

    // A browser that sends the cookie needs no copy; an update or reset deletes it.
    post(add, {.cookie = "ShoppingBasket=", .remoteHost = "shopper1.example"});
    EXPECT_FALSE(fs::exists(copyOf("shopper1.example")));
    post(add, {.remoteHost = "shopper2.example"});
    // Each removal gets a host of its own, so a file deleted by an earlier step cannot make a
    // later one pass. This update posts no rows at all and must still delete the copy.
    post("sc_action=update_sc&referer=x&taxRate=0&delivery=0", {.remoteHost = "shopper2.example"});
    EXPECT_FALSE(fs::exists(copyOf("shopper2.example")));
    post(add, {.remoteHost = "shopper3.example"});
    post("sc_action=reset_sc", {.remoteHost = "shopper3.example"});
    EXPECT_FALSE(fs::exists(copyOf("shopper3.example")));
}

// The host name comes from the client: whatever it holds, it names only its own copy in
// the temporary folder, and a link or another user's file there is never followed or read.
TEST_F(CartCopy, AHostileRemoteHostNamesOnlyItsOwnCopy) {
    const std::string add =
        formBody({{"sc_action", "add_to_sc"},
                  {"orderproducts", "|" + item("1", "2.00", "Tea", "T1") + "|"}});
    // A private directory: keeping a copy would also change its mode.
    ::chmod(tmp.c_str(), 0700);
    // Covers a host variable that is not set and one that is set but empty. Neither gives a name
    // for a copy, so nothing may be written, but the cart must still go out as a cookie.
    for (const std::optional<std::string>& host :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        const CgiResponse r = post(add, {.remoteHost = host});
        EXPECT_TRUE(r.cookie("ShoppingBasket").has_value()) << host.value_or("(unset)");
        EXPECT_TRUE(fs::is_empty(tmp)) << host.value_or("(unset)");
        EXPECT_EQ(mode(tmp), 0700u) << host.value_or("(unset)");
    }
    // Read as paths, these names would climb out of the folder, make a hidden file or need a
    // subfolder. Each must end up as an ordinary file under its hexadecimal name.
    for (const std::string host : {"../escape", ".hidden", "a/b"}) {
        post(add, {.remoteHost = host});
        EXPECT_TRUE(fs::is_regular_file(copyOf(host))) << host;
    }
    // This is where "../escape" would have landed if it had been appended to the temporary folder
    // unchanged.
    EXPECT_FALSE(fs::exists(dir / "escape"));

    // A link planted at a copy's name: neither read into the cart nor written through.
    const fs::path outside = dir / "outside.txt";
    std::ofstream(outside) << "|x@y.z,1,0.01,Planted,P|\n";
    // The link has the very name the script works out for the host "victim", so both the display
    // and the add below run into it.
    fs::create_symlink(outside, copyOf("victim"));
    const CgiResponse shown = post("sc_action=disp_sc", {.remoteHost = "victim"});
    EXPECT_FALSE(contains(shown.body, "Planted"));
    post(add, {.remoteHost = "victim"});
    // The file behind the link must keep its text after an add, which is the request that writes a
    // copy.
    EXPECT_EQ(readFile(outside), "|x@y.z,1,0.01,Planted,P|\n");
}

TEST_F(CartCopy, DirectoryModesAreChangedOnlyForAPrivateDirectory) {
    const std::string add =
        formBody({{"sc_action", "add_to_sc"},
                  {"orderproducts", "|" + item("1", "2.00", "Tea", "T1") + "|"}});
    post(add, {.remoteHost = "shopper.example"});
    // The reset deletes the copy, so the mode is checked after the folder has been both written to
    // and cleaned up.
    post("sc_action=reset_sc", {.remoteHost = "shopper.example"});
    EXPECT_EQ(mode(tmp), 01777u) << "a shared directory keeps its mode";

    ::chmod(tmp.c_str(), 0700);
    post(add, {.remoteHost = "shopper.example"});
    // The counterpart of the shared case: a directory at 0700 is opened to 0755 when a copy is
    // kept. The test above relies on this when it takes an unchanged 0700 as proof that no copy
    // was tried.
    EXPECT_EQ(mode(tmp), 0755u) << "the script's own directory is left at 0755";
}

// The cart keeps the text as it was entered, and escaping happens only when a value is written
// into a page. Both halves are checked, since escaping in the cookie would pile up with every
// update.
TEST_F(CartRequest, EchoedValuesAreEscapedAndStillRoundTrip) {
    const std::string product = "<script>alert(1)</script> & \"Mug\"";
    const std::string catNo = "x onmouseover=alert(2)";
    const std::string qty = "1";
    const CgiResponse cart =
        post(formBody({{"sc_action", "add_to_sc"},
                       {"orderproducts", "|" + item(qty, "2.00", product, catNo) + "|"}}),
             {.referer = "http://shop/cat.html?a=\"><script>alert(3)</script>"});
    EXPECT_FALSE(contains(cart.body, "<script>"));
    EXPECT_FALSE(contains(cart.body, "\"><b>"));
    EXPECT_TRUE(contains(cart.body,
                         "NAME=product1 value=\"&lt;script&gt;alert(1)&lt;/script&gt; and "
                         "&quot;Mug&quot;\">"));
    // The value holds a space and no character that needs escaping. What keeps "onmouseover" from
    // becoming an attribute of its own is the pair of quotes around the value.
    EXPECT_TRUE(contains(cart.body, "NAME=catNo1 value=\"x onmouseover=alert(2)\">"));
    EXPECT_TRUE(contains(cart.body, "NAME=qty1 value=\"1\">"));
    // A quantity that is not a number is refused, and echoed escaped.
    const CgiResponse refused =
        post(formBody({{"sc_action", "add_to_sc"},
                       {"orderproducts", "|" + item("1\"><b>", "2.00", product, catNo) + "|"}}));
    EXPECT_FALSE(contains(refused.body, "\"><b>"));
    EXPECT_TRUE(contains(refused.body, "the quantity <b>1&quot;&gt;&lt;b&gt;</b>")) << refused.body;
    EXPECT_TRUE(contains(cart.body,
                         "Name=referer Value=\"http://shop/cat.html?a=&quot;&gt;&lt;script&gt;"
                         "alert(3)&lt;/script&gt;\">"));

    // The browser posts the fields back as they were before escaping.
    const CgiResponse updated = post(formBody({{"sc_action", "update_sc"},
                                               {"referer", "r"},
                                               {"dest_email1", V},
                                               {"qty1", "2"},
                                               {"catNo1", "A 1"},
                                               {"price1", "2.00"},
                                               {"product1", "<i>Mug</i>"},
                                               {"taxRate", "0"},
                                               {"delivery", "0"}}));
    // The cookie has the product with its tags intact, while the page made by the same request
    // must not contain "<i>".
    EXPECT_EQ(updated.cookie("ShoppingBasket"), "|" + item("2", "2.00", "<i>Mug</i>", "A 1") + "|");
    EXPECT_TRUE(contains(updated.body, "NAME=catNo1 value=\"A 1\">"));
    EXPECT_FALSE(contains(updated.body, "<i>"));

    // The values now come from the cookie and are shown as plain table text, not inside input
    // fields, so this covers a second place where they have to be escaped. The referer is no web
    // address and must leave the link empty, not merely escaped.
    const CgiResponse order =
        post("sc_action=prep_order&referer=javascript:alert(4)",
             {.cookie = "ShoppingBasket=|" + item("1", "2.00", "<i>Mug</i>", "<u>") + "|"});
    EXPECT_TRUE(contains(
        order.body,
        "Align=Center> &lt;u&gt; <Td bgColor=#C0DCC0 Align=Left> &lt;i&gt;Mug&lt;/i&gt; <Tr>"));
    EXPECT_FALSE(contains(order.body, "javascript"));
    EXPECT_TRUE(contains(order.body, "<A Href=\"\">Return to Catalog</A>"));
}

TEST_F(CartRequest, LineBreaksNeverReachTheHeaders) {
    const CgiResponse r = post(formBody({{"sc_action", "update_sc"},
                                         {"referer", "r"},
                                         {"dest_email1", V},
                                         {"qty1", "1"},
                                         {"catNo1", "C"},
                                         {"price1", "1"},
                                         {"product1", "Mug\r\nSet-Cookie: admin"},
                                         {"taxRate", "0"},
                                         {"delivery", "0"}}));
    // The line break is taken out and the rest kept, so "Mug" and "Set-Cookie: admin" run together
    // inside the one cookie value. Comparing the whole list would reveal a second Set-Cookie line.
    // The price also stays "1" here, as posted, because amounts get their two decimals only on the
    // page.
    EXPECT_EQ(r.headers, (std::vector<std::string>{
                             "Set-Cookie: ShoppingBasket=|" + V + ",1,1,MugSet-Cookie: admin,C|;",
                             "Content-type: text/html"}));
}

}  // namespace
}  // namespace trolvane::test
