// Taking an order: the checks, the order number, the mails and their hand-over,
// the fallback mailer search, the acknowledgement page and the status cookie.
#include "cgi/cart_texts.h"
#include "core/shop.h"
#include "tests/support/cgi_harness.h"

namespace trolvane::test {
namespace {

// The one vendor the script accepts as it stands: its allowed list holds this very address, which
// the settings test reads back and the two-vendor test extends. A cart entry with another vendor
// is refused.
const std::string V = "sales@shop.example";
// Mails and page draw their rules 64 characters wide. Bodies are compared character by character,
// so a rule of another length fails the exact comparisons.
const std::string rule(64, '-');
const std::string doubleRule(64, '=');

// The order form's fields in the order a browser posts them.
std::string orderBody(const std::vector<std::pair<std::string, std::string>>& changes = {}) {
    // The empty fields are posted on purpose: a browser sends them too, and the mails and the page
    // are expected to leave them out. The tax rate of 10 percent and the delivery charge of 5
    // enter the totals below.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"sc_action", "send_order"},
        {"referer", "http://shop/cat.html"},
        {"taxRate", "10"},
        {"delivery", "5"},
        {"User_name", "Jane Doe"},
        {"User_email", "jane.doe@example.org"},
        {"Organisation", ""},
        {"Homepage", ""},
        {"Address", ""},
        {"PayMethod", "Check via mail"},
        {"Comments", "Ring twice"},
        {"Referer", ""}};
    for (const auto& [name, value] : changes) {
        // A known name gets its value in place, so the posting order stays; an unknown one, such
        // as CardType, goes to the end. Names are compared exactly, which keeps "referer" and
        // "Referer" two separate fields.
        auto it =
            std::find_if(fields.begin(), fields.end(), [&](auto& f) { return f.first == name; });
        if (it != fields.end())
            it->second = value;
        else
            fields.emplace_back(name, value);
    }
    std::string body;
    // Values are encoded but names go in as they are, so a test must use field names that need no
    // encoding. The first pair has no "&" before it.
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + name + "=" + formEncoded(value);
    return body;
}

// An entry between bars holds vendor, quantity, unit price, product and catalogue number. The
// totals follow from it: 2 x 12.50 + 1 x 4.00 = 29.00, tax at 10 percent 2.90, delivery 5.00,
// payable 36.90. The expected listings show Tea first although it stands second here.
const std::string kCart =
    "ShoppingBasket=|" + V + ",2,12.50,Blue mug,A-100||" + V + ",1,4.00,Tea,C-9|";
// Both values name the same moment but are used apart: the seconds end the order number and give
// the mails their Date line, while the date text gives the status cookie its expiry. Change one
// and the other must be changed by hand.
const CgiRequest kAt1e9{
    .cookie = kCart, .time = "1000000000", .date = "Sun Sep  9 01:46:40 UTC 2001"};

// The header lines every mail ends its header with: the date (the script's clock), the
// message's identifier (checked for its form and then shown as "<id>") and the MIME lines.
using HeaderLines = std::vector<std::pair<std::string, std::string>>;
// The default date is second 1000000000 written as a mail date, so it fits requests that set that
// time. A request with another time needs its date passed in.
HeaderLines mimeTail(const std::string& date = "Sun, 09 Sep 2001 01:46:40 +0000") {
    return {{"Date", date},
            {"Message-ID", "<id>"},
            {"MIME-Version", "1.0"},
            {"Content-Type", "text/plain; charset=windows-1252"},
            {"Content-Transfer-Encoding", "8bit"}};
}
HeaderLines withTail(HeaderLines lines,
                     const std::string& date = "Sun, 09 Sep 2001 01:46:40 +0000") {
    // The tail goes last because expectHeaders compares names, values and order together.
    for (auto& line : mimeTail(date)) lines.push_back(line);
    return lines;
}
// The full set of header names in the order they are sent, for tests that care about which lines
// exist and not about their values. It fits mails whose sender has an address; without an enquiry
// address the customer's mail lacks Reply-To and Errors-To.
const std::vector<std::string> kHeaderNames = {
    "From", "Reply-To",   "Errors-To",    "To",           "Subject",
    "Date", "Message-ID", "MIME-Version", "Content-Type", "Content-Transfer-Encoding"};

// Compares all header lines in order. The message identifier cannot be known beforehand, so it is
// first replaced by the fixed text that mimeTail expects.
void expectHeaders(const MailMessage& m, const HeaderLines& want) {
    // The replacement works on the text of a mail and not on parsed headers, so the header is
    // written out again, changed and parsed a second time.
    EXPECT_EQ(parseMail(withoutMessageId([&] {
                  std::string text;
                  for (const auto& [name, value] : m.headers) text += name + ": " + value + "\n";
                  // The empty line ends the header block, as in a real mail, with no body after
                  // it.
                  return text + "\n";
              }()))
                  .headers,
              want);
}

using CartOrder = CartScriptTest;

// Follows one order through everything it leaves behind: the cookies, the vendor's mail, the
// customer's mail and the order log. The other tests vary single parts of this result.
TEST_F(CartOrder, OrderIsMailedToTheVendorAndTheCustomer) {
    const CgiResponse r = post(orderBody(), kAt1e9);
    ASSERT_EQ(r.status, 0) << r.err;
    // The order of the header lines counts: the emptied cart comes first and the status cookie
    // second, and later tests pick the status cookie by that position. Its expiry is one month
    // after the date given in the request.
    EXPECT_EQ(r.headers, (std::vector<std::string>{
                             "Set-Cookie: ShoppingBasket=;",
                             "Set-Cookie: VelquistShoppingCartOrder=jane.doe1000000000|Jane "
                             "Doe|jane.doe@example.org|; expires=Sunday, 9-Oct-2001 01:46:40 GMT;",
                             "Content-type: text/html"}));

    // Calls come back in the order the mailer was started, so index 0 is the vendor's mail and
    // index 1 the customer's. With this mailer the recipient is the sole argument.
    const auto calls = mailCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].program, (binDir / "mailer").string());
    EXPECT_EQ(calls[0].args, std::vector<std::string>{V});
    const MailMessage vendor = parseMail(calls[0].message);
    // The vendor's mail carries the shopper as its sender, so that a reply goes to the shopper and
    // not to the shop.
    expectHeaders(vendor, withTail({{"From", "=?UTF-8?B?SmFuZSBEb2U=?= <jane.doe@example.org>"},
                                    {"Reply-To", "jane.doe@example.org"},
                                    {"Errors-To", "jane.doe@example.org"},
                                    {"To", V},
                                    {"Subject", "Order from the web"}}));
    // Fields posted empty are left out, and so are sc_action and the delivery field; the charge
    // comes back in the totals. The Value column is quantity times price, 2 x $12.50 = $25.00, and
    // the amounts here carry the currency sign.
    EXPECT_EQ(vendor.body,
              "referer   =   http://shop/cat.html\n"
              "taxRate   =   10\n"
              "User_name   =   Jane Doe\n"
              "User_email   =   jane.doe@example.org\n"
              "PayMethod   =   Check via mail\n"
              "Comments   =   Ring twice\n"
              "Order Number\t=\tjane.doe1000000000\n"
              "\n"
              "Products ordered:\n" +
                  doubleRule +
                  "\n"
                  "Qty\tPrice\tValue\tCat. No.\tProduct\n" +
                  rule +
                  "\n"
                  "1   $4.00   $4.00   C-9   Tea\n"
                  "2   $12.50   $25.00   A-100   Blue mug\n"
                  "\n" +
                  rule +
                  "\n"
                  "Total   \t$29.00\n"
                  "Tax     \t$2.90\n"
                  "Delivery\t$5.00\n"
                  "Payable \t$36.90\n" +
                  rule + "\n");

    EXPECT_EQ(calls[1].args, std::vector<std::string>{"jane.doe@example.org"});
    const MailMessage customer = parseMail(calls[1].message);
    // Here the shop is the sender, and replies and errors go to its enquiry address, which differs
    // from the vendor's address in the cart.
    expectHeaders(customer,
                  withTail({{"From", "=?UTF-8?B?VHJvbHZhbmUgVGVhcw==?= <info@shop.example>"},
                            {"Reply-To", "info@shop.example"},
                            {"Errors-To", "info@shop.example"},
                            {"To", "jane.doe@example.org"},
                            {"Subject", "Copy of order via Internet"}}));
    // The copy has its own layout: no form fields, other labels, spaces in place of tabs in the
    // column heads, no empty line before the rule, and totals without a currency sign. The two
    // bodies therefore cannot share one expected text.
    EXPECT_EQ(customer.body,
              "Hi Jane Doe,\n"
              "\n"
              "    Thank you for your order. It is listed below for your records. We will contact "
              "you shortly.\n"
              "\n" +
                  doubleRule +
                  "\n"
                  "Order Number   =   jane.doe1000000000\n"
                  "\n"
                  "Products ordered:\n" +
                  doubleRule +
                  "\n"
                  "Qty   Price   Value   Cat. No.   Product\n" +
                  rule +
                  "\n"
                  "1   $4.00   $4.00   C-9   Tea\n"
                  "2   $12.50   $25.00   A-100   Blue mug\n" +
                  rule +
                  "\n"
                  "Total Price    \t=\t29.00\n"
                  "Tax on purchase\t=\t2.90\n"
                  "Delivery Charge\t=\t5.00\n"
                  "Total Payable  \t=\t36.90\n" +
                  rule + "\n");

    // The log has one line per product, led by the order number. It holds the unit price but not
    // the line value, so the mug shows $12.50 and not $25.00, and an empty line closes the order.
    EXPECT_EQ(readFile(dir / "forminp.txt"),
              "jane.doe1000000000 1   $4.00   C-9   Tea\n"
              "jane.doe1000000000 2   $12.50   A-100   Blue mug\n\n");
}

// The page is the same whether the shopper's copy is mailed, held back by the limit on one
// client's acknowledgements, or kept for the owner beyond the shop's ceiling, which it says:
// the totals are worked out with the order, whatever is mailed.
TEST_F(CartOrder, AcknowledgementPage) {
    // The owner's own markup, expected in the page unescaped and followed by a line break tag.
    settings.acknowledgementHtml = "<H2>Thanks!</H2>";
    struct Path {
        std::string name;
        // Both limits count acknowledgements per hour. A limit of 0 is already used up by the
        // first order, which spares the test from sending many.
        int perClient, perShop;
        std::string held;
    };
    // Only the shop's ceiling adds a sentence to the page. A copy held back by the limit on one
    // client goes unmentioned, so its held text is empty.
    const Path paths[] = {
        {"mailed", 20, 200, ""},
        {"beyond the limit of one client", 0, 200, ""},
        {"beyond the shop's ceiling", 20, 0,
         "Many orders have reached the shop this hour: the mail with your copy of the order "
         "will follow later.<p>\n"},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        settings.acknowledgementsPerHour = path.perClient;
        settings.acknowledgementsShopPerHour = path.perShop;
        CgiRequest request = kAt1e9;
        // The switch -w makes Perl warn when an undefined value is used. The check of the error
        // output below depends on it: a total that was not worked out because no copy was mailed
        // would show up there.
        request.env = {"PERL5OPT=-MFixedClock -MLocalMailers -w"};
        // The word "delivery" stands in the value here and not in the field's name, which is
        // enough to keep the field out of the vendor's mail while the page still shows it.
        const CgiResponse r = post(orderBody({{"Comments", "Free delivery please"}}), request);
        EXPECT_FALSE(contains(r.err, "uninitialized")) << r.err;
        // The vendor's mail goes out whatever the limits say; they hold back the shopper's copy
        // alone.
        EXPECT_EQ(mailCalls().size(), path.name == "mailed" ? 2u : 1u);
        // The whole body is compared, so the three rounds may differ in the held sentence and in
        // nothing else. Unlike the vendor's mail, the page lists the delivery field.
        EXPECT_EQ(r.body,
                  "<HEAD>\n"
                  "<TITLE>Acknowledgement</TITLE>\n"
                  "<META HTTP-EQUIV=\"refresh\" CONTENT=\"5; URL=/\">\n"
                  "</HEAD>\n"
                  "<BODY BGCOLOR=\"#C0DCC0\">\n"
                  "<H1><Center>Acknowledgement</Center></H1>\n"
                  "Dear Jane Doe, <p>\n"
                  "<H2>Thanks!</H2><br>\n"
                  "<H2><Font Color=\"#800040\">Mail has been sent.</Font></H2>\n" +
                      path.held +
                      "<H2>Please make a note of this order number: <Font "
                      "Color=Red>jane.doe1000000000</Font></H2>\n"
                      "You will need the order number to make enquiries about this order.<p>\n"
                      "<Font Color=\"#008000\">\n"
                      "<Hr>\n"
                      "<h3>The following data has been sent:</H3>\n"
                      "<Pre>\n"
                      "referer   =   http://shop/cat.html\n"
                      "taxRate   =   10\n"
                      "delivery   =   5\n"
                      "User_name   =   Jane Doe\n"
                      "User_email   =   jane.doe@example.org\n"
                      "PayMethod   =   Check via mail\n"
                      "Comments   =   Free delivery please\n"
                      "<B>Products Ordered:</B>\n"
                      "Qty   Price   Value   Cat.No.   Product\n" +
                      rule +
                      "\n"
                      "1   $4.00   $4.00   C-9   Tea\n"
                      "2   $12.50   $25.00   A-100   Blue mug\n"
                      "\n"
                      "Total Price   \t=\t29.00\n"
                      "Tax on purchase\t=\t2.90\n"
                      "Delivery Charge\t=\t5.00\n"
                      "Total Payable  \t=\t36.90\n" +
                      rule +
                      "\n"
                      "</Pre>\n"
                      "</Font>\n"
                      "<Hr>\n"
                      "<A Href=\"http://shop/cat.html\">Continue Shopping</A>\n"
                      "<Center>\n"
                      "</Center>\n"
                      "<hr><hr>\n"
                      "</BODY></Html>\n");
        // The vendor's copy of the form leaves out every field that mentions delivery.
        const std::string vendorMail = mailCalls().at(0).message;
        EXPECT_FALSE(contains(vendorMail, "Comments"));
        // The search text is the field's form with a small letter and spaces. The totals still
        // hold "Delivery" followed by a tab, and a wider search would hit that line.
        EXPECT_FALSE(contains(vendorMail, "delivery   ="));
        // mailCalls reads what the capturing mailers left in this directory. Without emptying it,
        // the next round would count this round's mails as its own.
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
    }
}

// With the optional parts off and the name empty, the page goes from its heading straight to the
// line break and the notice: no refresh tag, no greeting and no list of the data sent.
TEST_F(CartOrder, AcknowledgementPageWithoutOptionalParts) {
    settings.showAcknowledgement = false;
    settings.pageRefresh = false;
    settings.showMailedOrder = false;
    const CgiResponse r = post(orderBody({{"User_name", ""}}), kAt1e9);
    // Comparing the start of the page, and not searching in it, proves that nothing stands between
    // these lines.
    EXPECT_TRUE(
        r.body.starts_with("<HEAD>\n<TITLE>Acknowledgement</TITLE>\n</HEAD>\n"
                           "<BODY BGCOLOR=\"#C0DCC0\">\n<H1><Center>Acknowledgement</Center></H1>\n"
                           "<br>\n<H2><Font Color=\"#800040\">Mail has been sent.</Font></H2>\n"))
        << r.body;
    EXPECT_FALSE(contains(r.body, "The following data has been sent"));
}

TEST_F(CartOrder, OrderNumberIsTheAddressBeforeItsAtFollowedByTheTime) {
    struct Case {
        std::string email, orderNo;
    };
    // The part before the "@" keeps its dot, and the seconds follow with nothing between:
    // "jane.doe" and "1000000000".
    const Case cases[] = {
        {"jane.doe@example.org", "jane.doe1000000000"},
    };
    for (const auto& c : cases) {
        const CgiResponse r = post(orderBody({{"User_email", c.email}}), kAt1e9);
        // The number has to be the same in the page, where the shopper reads it, and in the first
        // field of the status cookie.
        EXPECT_TRUE(contains(r.body, "<Font Color=Red>" + c.orderNo + "</Font>")) << c.email;
        EXPECT_TRUE(r.cookie("VelquistShoppingCartOrder")->starts_with(c.orderNo + "|")) << c.email;
    }
}

// A refused order gets its own page and causes no mail. The cases take the checks one at a time,
// and those with an empty page are near misses that must go through.
TEST_F(CartOrder, RefusedOrders) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> changes;
        std::string page;  // empty: the order goes through
    };
    const std::string noEmail =
        "<HTML>\n<Body bgColor=Black Text=\"#FFFFC0\">\n<Center>\n<H1>Error in form input! </h1>\n"
        "<Blink><Font Size=+2 Color=Red>Your E_mail address is mandatory. Please supply it to "
        "proceed.</Blink></Font>\n</Center>\n<Hr>\n</Body>\n</HTML>\n";
    const std::string noPayment =
        "<HTML>\n<Body bgColor=Black Text=\"#FFFFC0\">\n<Center><H1>Payment method missing ! "
        "</h1></Center>\n<Blink><Font Size=+2 Color=Red>Please choose a method of payment to "
        "proceed.</Blink></Font>\n<Hr>\n</Body>\n</HTML>\n";
    const std::string noCard =
        "<HTML>\n<Body bgColor=Black Text=\"#FFFFC0\">\n<Center><H1>Credit card details missing ! "
        "</h1></Center>\n<Blink><Font Size=+2 Color=Red>Please supply the credit card details to "
        "proceed.</Blink></Font>\n<Hr>\n</Body>\n</HTML>\n";
    const std::vector<std::pair<std::string, std::string>> card = {{"CardType", "VISA"},
                                                                   {"CardNo", "4111111111111111"},
                                                                   {"Cardholder", "J Doe"},
                                                                   {"CardExpiry", "12/30"}};
    // Builds the changes for a card payment with one detail missing. The missing field is not
    // posted at all, since orderBody knows no card fields of its own. An empty leaveOut matches no
    // field name, so all four details are sent.
    auto withCard = [&](std::string method, std::string leaveOut) {
        std::vector<std::pair<std::string, std::string>> changes = {{"PayMethod", method}};
        for (const auto& f : card)
            if (f.first != leaveOut)
                changes.push_back(f);
        return changes;
    };
    // Card details are asked for when the method names both a card and e-mail, in capitals or not
    // and spelled "E_mail", "e-mail" or "email". The last two cases have one of the two words each
    // and pass without details.
    const Case cases[] = {
        {"no address", {{"User_email", ""}}, noEmail},
        {"no payment method", {{"PayMethod", ""}}, noPayment},
        {"card by e-mail, no card number", withCard("Credit card via E_mail", "CardNo"), noCard},
        {"card by e-mail, no card type", withCard("credit CARD by e-mail", "CardType"), noCard},
        {"card by email, no cardholder", withCard("Card by email", "Cardholder"), noCard},
        {"card by e-mail, no expiry", withCard("Credit card via E_mail", "CardExpiry"), noCard},
        {"card by e-mail with every detail", withCard("Credit card via E_mail", ""), ""},
        {"card by fax needs no card", {{"PayMethod", "Credit card via FAX"}}, ""},
        {"invoice by e-mail needs no card", {{"PayMethod", "Invoice by e-mail"}}, ""},
    };
    for (const auto& c : cases) {
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        const CgiResponse r = post(orderBody(c.changes), kAt1e9);
        if (c.page.empty()) {
            // Two mails, the vendor's and the customer's, show that the order was taken in full.
            EXPECT_EQ(mailCalls().size(), 2u) << c.name;
            EXPECT_TRUE(contains(r.body, "Mail has been sent.")) << c.name;
        } else {
            // The exact header list also proves that no cookie was set: the cart stays as it was,
            // and the shopper can correct the form and send it again.
            EXPECT_EQ(r.headers, std::vector<std::string>{"Content-type: text/html"}) << c.name;
            EXPECT_EQ(r.body, c.page) << c.name;
            EXPECT_TRUE(mailCalls().empty()) << c.name;
        }
    }
}

TEST_F(CartOrder, SecondSendFindsTheCartEmpty) {
    const CgiResponse first = post(orderBody(), kAt1e9);
    ASSERT_EQ(first.cookie("ShoppingBasket"), "");
    // Sends back the cookie as the first answer left it: present, but with an empty value. That is
    // how the script comes to say that the order was already sent.
    const CgiResponse second =
        post(orderBody(), {.cookie = "ShoppingBasket=" + *first.cookie("ShoppingBasket")});
    // The raw answer is compared to cover the header as well, which sets no cookie this time.
    EXPECT_EQ(
        second.raw,
        "Content-type: text/html\n\n<HTML>\n<Body bgColor=#FFFFFF Text=\"#000000\">\n"
        "<Center><H1>Your shopping cart is empty ! </h1></Center>\n"
        "<Blink><Font Size=+2 Color=#FF0000>Your order has already been sent.</Blink></Font>\n"
        "<Hr>\n</Center>\n<hr><hr>\n</Body>\n</HTML>\n");
    // Both mails come from the first order, as the directory was not emptied in between; the
    // second added none.
    EXPECT_EQ(mailCalls().size(), 2u);
}

// A German or Spanish shopper reads the pages and the acknowledgement mail in the
// script's language; the vendor's mail stays word for word the English one.
TEST_F(CartOrder, TranslatedOrder) {
    // This order runs before the language is changed and supplies the vendor's mail that the
    // others are measured against.
    post(orderBody(), kAt1e9);
    const std::string englishVendorMail = mailCalls().at(0).message;
    struct Case {
        Language language;
        std::string customerMail, page, emptyAfterOrder;
    };
    // The accented letters are single windows-1252 bytes, the character set the mails declare. A
    // hex escape takes in every hex digit after it, so when such a letter is followed by a to f or
    // a digit the literal must be split there.
    const Case cases[] = {
        {Language::German,
         "Hi Jane Doe,\n\n"
         "   Danke f\xFCr Ihre Bestellung. Alle Artikel sind hier nochmal aufgelistet. \n\n"
         "   Sie h\xF6ren von uns.\n\n"
         "eine Offizielle Rechnung drucken ,oder\n"
         "eine seperate Rechnung angefordern.\n\n" +
             doubleRule + "\nBestellnummer   =   jane.doe1000000000\n\nBestellte Produkte:\n" +
             doubleRule + "\nAnzahl   Preis   Total   Kat.Nr.   Produkt\n",
         "<H1><Center>Auftragsbest\xE4tigung</Center></H1>\nLiebe/r Jane Doe, <p>",
         "<Body bgColor=Black Text=\"#FFFFC0\">\n"
         "<Center><H1>Ihr Einkaufswagen ist leer! </h1></Center>\n"
         "<Blink><Font Size=+2 Color=Red>Ihre Bestellung ist gesendet worden!</Blink></Font>\n"},
        {Language::Spanish,
         "Hi Jane Doe,\n\n"
         "   Gracias por su orden reciente a Trolvane Teas. \n\n"
         "   Para su control esta reproducida a continuaci\xF3n. Ud. puede \n"
         "imprimirla y mantenerla como documento oficial, a menos que \n"
         "solicite una factura aparte.\n\n" +
             doubleRule + "\nOrden N\xFAmero   =   jane.doe1000000000\n",
         "<H1><Center>Confirmaci\xF3n</Center></H1>\nEstimado Jane Doe, <p>",
         "<Body bgColor=Black Text=\"#FFFFC0\">\n"
         "<Center><H1>Su shopping cart est\xE1 vac\xEDo ! </h1></Center>\n"
         "<Blink><Font Size=+2 Color=Red>Su Orden ya fu\xE9 enviada.</Blink></Font>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(languageName(c.language));
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        settings.language = c.language;
        const CgiResponse r = post(orderBody(), kAt1e9);
        EXPECT_TRUE(contains(r.body, c.page)) << r.body;
        const auto calls = mailCalls();
        ASSERT_EQ(calls.size(), 2u);
        // The identifiers differ from mail to mail and are taken out on both sides. The Date lines
        // agree because both orders use the same fixed time.
        EXPECT_EQ(withoutMessageId(calls[0].message), withoutMessageId(englishVendorMail));
        EXPECT_TRUE(contains(parseMail(calls[1].message).body, c.customerMail)) << calls[1].message;
        // An empty cart cookie brings up the page for an order already sent, this time in the
        // chosen language.
        const CgiResponse again = post(orderBody(), {.cookie = "ShoppingBasket="});
        EXPECT_TRUE(contains(again.body, c.emptyAfterOrder)) << again.body;
    }
}

// A new shop's acknowledgement page goes back to the catalogue page after a few seconds; the
// order number it asks the shopper to note stays in the shopper's mail.
TEST_F(CartOrder, ANewShopsAcknowledgementLeadsToTheCatalogueAndTheMailKeepsTheOrderNumber) {
    // Takes over just the refresh address of a new shop; the other settings stay those of the
    // fixture. The page must then name index.html and not "/".
    settings.refreshAddress = newShopSettings().refreshAddress;
    for (const auto& [language, name] : kLanguages) {
        SCOPED_TRACE(name);
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        settings.language = language;
        const CgiResponse r = post(orderBody(), kAt1e9);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.body, "<META HTTP-EQUIV=\"refresh\" CONTENT=\"5; URL=index.html\">"))
            << r.body;
        // The expected wording comes from the text table and is not repeated here, so a changed
        // translation needs no change in this test.
        const CartTexts& texts = cartTexts(language);
        EXPECT_TRUE(
            contains(r.body, texts.noteOrderNumber + " <Font Color=Red>jane.doe1000000000</Font>"))
            << r.body;
        const auto calls = mailCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].args, std::vector<std::string>{"jane.doe@example.org"});
        // The label in the table has to end with its own separator, since the number follows it
        // directly and the line ends after the number.
        EXPECT_TRUE(contains(parseMail(calls[1].message).body,
                             texts.mailOrderNumber + "jane.doe1000000000\n"))
            << calls[1].message;
    }
}

TEST_F(CartOrder, TwoVendorsGetAMailEachAndTheCustomerOne) {
    const std::string other = "b@vendor.example";
    // A pair of the text to find in the script and the text to put there. The backslash before "@"
    // belongs to the Perl source: inside double quotes Perl would otherwise read "@shop" as an
    // array.
    scriptEdits.push_back(
        {"@allowedVendors = (\"sales\\@shop.example\");",
         "@allowedVendors = (\"sales\\@shop.example\", \"b\\@vendor.example\");"});
    const CgiResponse r =
        post(orderBody(), {.cookie = "ShoppingBasket=|" + V + ",2,12.50,Blue mug,A-100||" + other +
                                     ",1,10.00,Kettle,K-1|",
                           .time = "1000000000"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto calls = mailCalls();
    // One mail for each of the two vendors and a single copy for the customer that covers both.
    ASSERT_EQ(calls.size(), 3u);
    std::vector<MailMessage> mails;
    for (const auto& c : calls) mails.push_back(parseMail(c.message));
    // The second vendor of the cart is mailed first, so the position in the cart does not decide
    // the order of the mails.
    EXPECT_EQ(calls[0].args, std::vector<std::string>{other});
    EXPECT_EQ(calls[1].args, std::vector<std::string>{V});
    EXPECT_EQ(calls[2].args, std::vector<std::string>{"jane.doe@example.org"});
    EXPECT_EQ(mails[0].header("To"), other);
    EXPECT_EQ(mails[1].header("To"), V);
    for (const auto& m : mails) EXPECT_EQ(m.headerNames(), kHeaderNames);

    // The form fields open the first vendor's mail, while the second one starts at once with the
    // order number.
    EXPECT_TRUE(mails[0].body.starts_with("referer   =   http://shop/cat.html\n"));
    EXPECT_TRUE(mails[1].body.starts_with("Order Number\t=\tjane.doe1000000000\n"));
    // A vendor's totals cover that vendor's goods alone: 10.00 + 1.00 tax + 5.00 delivery = 16.00,
    // and for the other one 25.00 + 2.50 + 5.00 = 32.50.
    EXPECT_TRUE(contains(mails[0].body, "1   $10.00   $10.00   K-1   Kettle\n\n" + rule +
                                            "\nTotal   \t$10.00\nTax     \t$1.00\nDelivery\t$5.00\n"
                                            "Payable \t$16.00\n"));
    EXPECT_FALSE(contains(mails[0].body, "Blue mug"));
    EXPECT_TRUE(contains(mails[1].body, "2   $12.50   $25.00   A-100   Blue mug\n\n" + rule +
                                            "\nTotal   \t$25.00\nTax     \t$2.50\nDelivery\t$5.00\n"
                                            "Payable \t$32.50\n"));
    // The customer's copy adds up the whole cart and counts delivery once: 35.00 + 3.50 + 5.00 =
    // 43.50. The vendors' payable sums come to 48.50 together, as both of their mails show the
    // full delivery charge.
    EXPECT_TRUE(contains(mails[2].body,
                         "1   $10.00   $10.00   K-1   Kettle\n"
                         "2   $12.50   $25.00   A-100   Blue mug\n" +
                             rule +
                             "\nTotal Price    \t=\t35.00\nTax on purchase\t=\t3.50\n"
                             "Delivery Charge\t=\t5.00\nTotal Payable  \t=\t43.50\n"));
}

TEST_F(CartOrder, VendorsOfTheCartAreCheckedBeforeAnythingIsMailed) {
    struct Case {
        std::string vendor, message;
    };
    // The address ends up as an argument of the mail program, where a leading dash would be read
    // as an option. Such an address is not on the vendor list either, so its message shows that
    // the dash is checked before the list.
    const Case cases[] = {
        {"other@vendor.example", "Invalid Vendor E_mail. Not a vendor of this shop"},
        {"-fsales@shop.example", "Invalid Vendor E_mail. No leading dash allowed"},
    };
    for (const auto& c : cases) {
        // The valid vendor stands first in the cart, so a script that checked and mailed entry by
        // entry would already have written to it.
        const CgiResponse r = post(
            orderBody(),
            {.cookie = "ShoppingBasket=|" + V + ",1,1.00,Tea,T||" + c.vendor + ",1,1.00,Mug,M|"});
        EXPECT_EQ(r.body, "<Html>\n<Body bgColor=#FFFFFF>\n<H1>Error in processing the data.</H1>" +
                              c.message + "\n</Body>\n</html>\n")
            << c.vendor;
    }
    // Checked once after both rounds, which is enough because nothing empties the directory
    // between them.
    EXPECT_TRUE(mailCalls().empty());
}

TEST_F(CartOrder, StatusCookieExpiresAMonthLater) {
    struct Case {
        std::string date, expires;
    };
    // The month moves on by one, and from December the year does too. A day above 28 becomes 28 so
    // that it exists in every month: Jan 31 gives 28-Feb, and Mar 30 gives 28-Apr. The weekday and
    // the time of day are copied from the input, and an unknown weekday such as "Xyz" becomes
    // Sunday.
    const Case cases[] = {
        {"Thu Dec  3 10:11:12 UTC 2026", "Thursday, 3-Jan-2027 10:11:12 GMT"},
        {"Mon Mar 30 08:00:00 UTC 2026", "Monday, 28-Apr-2026 08:00:00 GMT"},
        {"Sat Jan 31 23:59:59 CET 2026", "Saturday, 28-Feb-2026 23:59:59 GMT"},
        {"Wed Jul 28 12:00:00 UTC 2027", "Wednesday, 28-Aug-2027 12:00:00 GMT"},
        {"Xyz Jun 15 12:00:00 UTC 2026", "Sunday, 15-Jul-2026 12:00:00 GMT"},
    };
    for (const auto& c : cases) {
        const CgiResponse r =
            post(orderBody(), {.cookie = kCart, .time = "1000000000", .date = c.date});
        // Index 0 is the cookie that empties the cart. The order number is the same in all rounds
        // because the time stays fixed while the date text changes.
        EXPECT_EQ(r.setCookies().at(1),
                  "VelquistShoppingCartOrder=jane.doe1000000000|Jane "
                  "Doe|jane.doe@example.org|; expires=" +
                      c.expires + ";")
            << c.date;
    }
}

class CartOrderNt : public CartScriptTest {
  protected:
    void SetUp() override {
        // The base class comes first: the lines below use its settings and its test directories.
        CartScriptTest::SetUp();
        settings.webServer = ServerKind::WindowsNT;
        settings.ntMailServer = "smtp.shop.example";
        ntBin = dir / "ntbin";
        fs::create_directories(ntBin);
        // The last argument says whether the program fails after it has recorded its call; these
        // two succeed.
        writeCaptureMailer(ntBin / "postmail", mailDir, false);
        writeCaptureMailer(ntBin / "blat", mailDir, false);
    }
    // Tests hand this directory to the script as its search path, because the settings name
    // postmail and blat without a directory.
    fs::path ntBin;
};

TEST_F(CartOrderNt, MailHandOverByMailProgram) {
    struct Case {
        std::string program;
        // The file name of the program that must really have been started. It differs from the
        // setting in the last case, where the setting is a full path.
        std::string started;
        std::vector<std::string> vendorArgs, customerArgs;
    };
    // postmail gets the sender's address and name as two options, blat as one. For the customer's
    // mail both get the vendor's address as sender and not the enquiry address. Any other program
    // is started without arguments, so it has to find the recipient in the message.
    const Case cases[] = {
        {"postmail",
         "postmail",
         {"-H", "smtp.shop.example", "-s", "Order from the web", "-f", "jane.doe@example.org", "-F",
          "=?UTF-8?B?SmFuZSBEb2U=?=", "-t", V},
         {"-H", "smtp.shop.example", "-s", "Copy of order via Internet", "-f", V, "-F",
          "=?UTF-8?B?VHJvbHZhbmUgVGVhcw==?=", "-t", "jane.doe@example.org"}},
        {"blat",
         "blat",
         {"-", "-s", "Order from the web", "-i", "=?UTF-8?B?SmFuZSBEb2U=?= <jane.doe@example.org>",
          "-server", "smtp.shop.example", "-t", V},
         {"-", "-s", "Copy of order via Internet", "-i",
          "=?UTF-8?B?VHJvbHZhbmUgVGVhcw==?= <" + V + ">", "-server", "smtp.shop.example", "-t",
          "jane.doe@example.org"}},
        {"(other)", "mailer", {}, {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        settings.ntMailProgram = c.program == "(other)" ? (binDir / "mailer").string() : c.program;
        const CgiResponse r =
            post(orderBody(), {.cookie = kCart, .time = "1000000000", .path = ntBin.string()});
        // On this server kind the expected expiry is a fixed text and is not worked out from the
        // order's date.
        EXPECT_EQ(r.setCookies().at(1),
                  "VelquistShoppingCartOrder=jane.doe1000000000|Jane "
                  "Doe|jane.doe@example.org|; expires=Friday, 31-Dec-1999 23:59 GMT;");
        const auto calls = mailCalls();
        ASSERT_EQ(calls.size(), 2u) << c.program << r.raw << r.err;
        EXPECT_EQ(fs::path(calls[0].program).filename(), c.started);
        EXPECT_EQ(calls[0].args, c.vendorArgs) << c.program;
        EXPECT_EQ(calls[1].args, c.customerArgs) << c.program;
        // The To line is present even when the recipient was also passed as an argument; for the
        // last case it is the one place that names the recipient.
        EXPECT_EQ(parseMail(calls[0].message).header("To"), V);
        EXPECT_EQ(parseMail(calls[1].message).header("To"), "jane.doe@example.org");
    }
}

TEST_F(CartOrderNt, FailedMailIsNotRetried) {
    settings.ntMailProgram = (binDir / "failing-mailer").string();
    const CgiResponse r = post(orderBody(), {.cookie = kCart});
    EXPECT_EQ(r.headers.at(0), "Set-Cookie: ShoppingBasket=;");
    EXPECT_TRUE(contains(r.body, "Mail has been sent."));
    // One call for each of the two mails: the failure starts neither a second attempt nor the
    // search for another mailer that a Unix shop makes. The cart is emptied and the page is the
    // usual one all the same.
    EXPECT_EQ(mailCalls().size(), 2u);
}

// The fallback search asks a locator; under test it finds the test's own sendmail, Mail and
// mail, and none the machine has installed.
class FallbackMailer : public CartScriptTest {
  protected:
    void SetUp() override {
        CartScriptTest::SetUp();
        // This mailer records its call and then reports failure, which is what sets off the
        // search.
        settings.unixMailProgram = (binDir / "failing-mailer").string();
        fallbackDir = dir / "fallback";
        fs::create_directories(fallbackDir);
    }
    // Starts out empty; a test puts in the programs that the search is meant to find.
    fs::path fallbackDir;
};

TEST_F(FallbackMailer, FindsSendmailWhenTheMailProgramFails) {
    writeCaptureMailer(fallbackDir / "sendmail", mailDir, false);
    const CgiResponse r =
        post(orderBody(), {.cookie = kCart, .fallbackMailers = fallbackDir.string()});
    // The notice is printed while the first mail is being handed over, before the script gets to
    // its own header lines. That is why the raw answer is checked and not the parsed headers.
    EXPECT_TRUE(r.raw.starts_with(
        "Content-type: text/html\n\n<Html>\n<Body bgColor=#FFFFFF>\n"
        "The mailer specified in the CGI is wrong. Attempting to locate a suitable mailer "
        "program...<br>\nPlease recreate the CGI to avoid this message appearing again.<p>\n"
        "Mailer used is : " +
        (fallbackDir / "sendmail").string() + "<br>\nSet-Cookie: ShoppingBasket=;\n"))
        << r.raw;
    const auto calls = mailCalls();
    // The vendor's mail is tried twice, first with the failing program and then with the one
    // found. The customer's mail goes straight to sendmail, so the script remembers what it found.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].program, (binDir / "failing-mailer").string());
    EXPECT_EQ(calls[1].program, (fallbackDir / "sendmail").string());
    // A sendmail is told not to end the message at a lone "." and where bounces go.
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"-oi", "-f", V, V}));
    // The second attempt gets the complete message again, not just what the first had left unread.
    EXPECT_EQ(calls[1].message, calls[0].message);
    EXPECT_EQ(calls[2].program, (fallbackDir / "sendmail").string());
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{"-oi", "-f", V, "jane.doe@example.org"}));
}

TEST_F(FallbackMailer, GivesUpWhenNoMailProgramWorks) {
    // The last argument makes all three fail after recording the call, so the list below shows
    // every attempt in order.
    for (const char* name : {"sendmail", "Mail", "mail"})
        writeCaptureMailer(fallbackDir / name, mailDir, true);
    const CgiResponse r =
        post(orderBody(), {.cookie = kCart, .fallbackMailers = fallbackDir.string()});
    const std::string givingUp =
        "<Blink><B>Tried sendmail, Mail and mail but could not find any. Please ask your sysadmin "
        "for advice<br></b></Blink>";
    // The giving-up notice is followed by another content type line, the start of the notice for
    // the second mail, so failing once does not end the script.
    EXPECT_TRUE(contains(r.raw, givingUp + "Content-type: text/html\n\n<Html>")) << r.raw;
    std::vector<std::string> tried;
    // The recipient is the last argument with all of these programs, whatever options come before
    // it, so one rule serves them all.
    for (const auto& call : mailCalls())
        tried.push_back(fs::path(call.program).filename().string() + " " + call.args.back());
    // Four attempts per mail. After the first round "mail" remains the current program, so the
    // customer's mail begins with it and not with the failing mailer, and then runs through the
    // same three names again.
    EXPECT_EQ(tried, (std::vector<std::string>{
                         "failing-mailer " + V, "sendmail " + V, "Mail " + V, "mail " + V,
                         "mail jane.doe@example.org", "sendmail jane.doe@example.org",
                         "Mail jane.doe@example.org", "mail jane.doe@example.org"}));
}

TEST_F(CartOrder, MailHeaderLines) {
    struct Case {
        std::string name;
        std::function<void(Settings&)> change;
        std::string userName;
        std::vector<std::pair<std::string, std::string>> customerHeaders;
    };
    // Without an enquiry address a placeholder fills the From line, and Reply-To and Errors-To are
    // dropped. Without a shop name the address also serves as the name, and with neither, "No
    // Name" is used.
    const Case cases[] = {
        {"no enquiry address",
         [](Settings& s) { s.enquiryEmail = ""; },
         "Jane Doe",
         {{"From", "=?UTF-8?B?VHJvbHZhbmUgVGVhcw==?= <No_Address>"},
          {"To", "jane.doe@example.org"},
          {"Subject", "Copy of order via Internet"}}},
        {"neither name nor enquiry address",
         [](Settings& s) {
             s.enquiryEmail = "";
             s.shopName = "";
         },
         "Jane Doe",
         {{"From", "No Name <No_Address>"},
          {"To", "jane.doe@example.org"},
          {"Subject", "Copy of order via Internet"}}},
        {"no shop name",
         [](Settings& s) { s.shopName = ""; },
         "Jane Doe",
         {{"From", "info@shop.example <info@shop.example>"},
          {"Reply-To", "info@shop.example"},
          {"Errors-To", "info@shop.example"},
          {"To", "jane.doe@example.org"},
          {"Subject", "Copy of order via Internet"}}},
    };
    for (const auto& c : cases) {
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        // The cases change the settings shared by all rounds, so both values are put back before
        // the next change is made.
        settings.enquiryEmail = "info@shop.example";
        settings.shopName = "Trolvane Teas";
        c.change(settings);
        // The time is fixed because the expected Date line is the default one of withTail.
        post(orderBody({{"User_name", c.userName}}), {.cookie = kCart, .time = "1000000000"});
        const auto calls = mailCalls();
        ASSERT_EQ(calls.size(), 2u) << c.name;
        expectHeaders(parseMail(calls[1].message), withTail(c.customerHeaders));
    }
}

TEST_F(CartOrder, HeaderValuesLoseTheirLineBreaks) {
    // The form encoding carries the line break through to the script. Left in a header line, it
    // would end the From line and make the rest of the name a Bcc line of its own.
    post(orderBody({{"User_name", "Jane\r\nBcc: all@example.org"}}), {.cookie = kCart});
    const MailMessage vendor = parseMail(mailCalls().at(0).message);
    // A name holding ":" or "@" goes as an encoded word, which no reader takes for an address.
    EXPECT_EQ(vendor.header("From"),
              "=?UTF-8?B?SmFuZUJjYzogYWxsQGV4YW1wbGUub3Jn?= <jane.doe@example.org>");
    // Compares the complete list of names, so an additional header line would show up whatever it
    // was called.
    EXPECT_EQ(vendor.headerNames(), kHeaderNames);
    // The customer's mail greets the name in its first body line, on one line.
    const MailMessage customer = parseMail(mailCalls().at(1).message);
    EXPECT_EQ(customer.headerNames(), kHeaderNames);
    // In the body the line break turns into a single space, and the greeting stays one line.
    EXPECT_TRUE(customer.body.starts_with("Hi Jane Bcc: all@example.org,\n\n")) << customer.body;
}

TEST_F(CartOrder, FirstUserEmailInTheBodyCounts) {
    // Written by hand because orderBody would put the unknown field at the end, and here it has to
    // come first. Its name merely contains "User_email", yet its value is the one used.
    const std::string body =
        "sc_action=send_order&ZUser_email=x@one.example&User_email=y@two.example&PayMethod=Invoice";
    post(body, {.cookie = kCart});
    EXPECT_EQ(mailCalls().at(1).args, std::vector<std::string>{"x@one.example"});
}

TEST_F(CartOrder, ThankYouNoteAndSponsor) {
    // The text of this file takes the place of the standard thanks in the customer's mail, between
    // the greeting and the double rule.
    writeFile(dir / "thanks.msg", "Dear customer,\nthanks from Trolvane Teas.\n\n");
    // The sponsor's cookie is sent ahead of the cart, so the script must also find the cart when
    // it is not the first cookie.
    post(orderBody(), {.cookie = "Orvamede=partner42; " + kCart});
    const auto calls = mailCalls();
    ASSERT_EQ(calls.size(), 2u);
    // The sponsor line belongs between the heading of the product list and its rule; without the
    // cookie these two follow each other directly.
    EXPECT_TRUE(
        contains(calls[0].message, "Products ordered:\nSponsor ID = partner42\n" + doubleRule));
    EXPECT_TRUE(contains(calls[1].message,
                         "Hi Jane Doe,\n\nDear customer,\nthanks from Trolvane Teas.\n\n" +
                             doubleRule + "\nOrder Number"));
}

TEST_F(CartOrder, EchoedOrderValuesAreEscaped) {
    // Markup comes in by both routes, through the form fields and through a product name in the
    // cart cookie.
    const CgiResponse r =
        post(orderBody({{"User_name", "<b>Jane</b>"}, {"Comments", "<script>alert(1)</script>"}}),
             {.cookie = "ShoppingBasket=|" + V + ",1,2.00,<i>Mug</i>,M|", .time = "1000000000"});
    EXPECT_FALSE(contains(r.body, "<script>"));
    // The search depends on the small letter: the page itself prints its product heading in a
    // capital B tag, which does not match.
    EXPECT_FALSE(contains(r.body, "<b>"));
    EXPECT_FALSE(contains(r.body, "<i>"));
    EXPECT_TRUE(contains(r.body, "Dear &lt;b&gt;Jane&lt;/b&gt;, <p>"));
    EXPECT_TRUE(contains(r.body, "Comments   =   &lt;script&gt;alert(1)&lt;/script&gt;\n"));
    EXPECT_TRUE(contains(r.body, "1   $2.00   $2.00   M   &lt;i&gt;Mug&lt;/i&gt;\n"));
    // Mails are plain text and carry the values as they were posted.
    EXPECT_TRUE(contains(mailCalls().at(0).message, "Comments   =   <script>alert(1)</script>\n"));
}

// The settings are written into Perl source, where quotes, "$", "@" and backslashes have a meaning
// of their own. The test reads them back inside the script, and then looks at the pages and mails
// made from them.
TEST_F(CartOrder, SettingsWithPerlCharactersReadBackAsTyped) {
    settings.shopName = "Tea \"&\" Co \\ $5 @home";
    settings.ownerMailSubject = "Order @ \"web\" for $shop \\o/";
    settings.shopperMailSubject = "Your order @ $shop";
    // A backslash at the very end is the hardest case: unescaped, it would take away the meaning
    // of the closing quote after it.
    settings.acknowledgementHtml = "<H2 class=\"x\">Thanks, @all!</H2> $ \\";
    settings.refreshAddress = "/thanks?a=\"1\"&b=$2";
    settings.cartScriptAddress = "/cgi-bin/c\"a$r@t.cgi";
    settings.paymentList = "Pay \"@\" $door\\|\n";
    settings.currencySymbol = "US$ 5";
    settings.enquiryEmail = "info@shop.example x";
    // The values are printed one per line, which works because none of them contains a line break.
    // The payment list does, so it is checked in the order form instead.
    const ProgramRun run = evalInScript(
        "print join(\"\\n\", $Owner_name, $Form_subject_owner, $Form_subject_user, "
        "$acknowledgement, $RefreshHTML, $currency, $Enquiry_email, @allowedVendors), \"\\n\";");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(run.out),
              (std::vector<std::string>{settings.shopName, settings.ownerMailSubject,
                                        settings.shopperMailSubject, settings.acknowledgementHtml,
                                        settings.refreshAddress, "US$", "info@shop.example", V}));

    const CgiResponse order = post("sc_action=prep_order", {.cookie = kCart});
    EXPECT_TRUE(contains(order.body, "<Form Method=Post Action=\"/cgi-bin/c\"a$r@t.cgi\">"));
    // The bar that ends the entry in the setting is gone, while the backslash before it is kept.
    EXPECT_TRUE(
        contains(order.body,
                 "<INPUT TYPE=radio NAME=PayMethod VALUE=\"Pay \"@\" $door\\\">Pay \"@\" $door\\"));
    const CgiResponse sent = post(orderBody(), {.cookie = kCart});
    EXPECT_TRUE(contains(sent.body, settings.acknowledgementHtml + "<br>"));
    EXPECT_EQ(parseMail(mailCalls().at(1).message).header("Subject"), settings.shopperMailSubject);
    // Double quotes become single ones in the mail's subject. The variable read back above still
    // held the double ones, so the change happens when the mail is made; the shopper's subject has
    // no quotes and arrives as typed.
    EXPECT_EQ(parseMail(mailCalls().at(0).message).header("Subject"),
              "Order @ 'web' for $shop \\o/");
}

}  // namespace
}  // namespace trolvane::test
