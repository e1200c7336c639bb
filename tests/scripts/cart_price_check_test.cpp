// Prices shoppers cannot change: a script written to check prices takes an item into the
// cart or an order only as the price list beside it gives it. Tampered add requests, carts
// and order posts are refused with a page naming the product; untampered sessions get what
// they get without the check.
#include "catalogue/price_list.h"
#include "tests/support/cgi_harness.h"
#include "core/encoding.h"

namespace trolvane::test {
namespace {

const std::string V = "sales@shop.example";

std::string item(const std::string& qty, const std::string& price, const std::string& name,
                 const std::string& catNo) {
    return V + "," + qty + "," + price + "," + name + "," + catNo;
}

// A product page's Add: the item, its tax rate and delivery charge.
std::string addBody(const std::string& cartItem, const std::string& tax = "20",
                    const std::string& delivery = "4.50") {
    return formBody({{"sc_action", "add_to_sc"},
                     {"orderproducts", "|" + cartItem + "|"},
                     {"taxRate", tax},
                     {"delivery", delivery}});
}

// The order form's post: the shopper's details, tax and delivery as the payment desk had them.
std::string orderBody(const std::string& tax, const std::string& delivery) {
    return formBody({{"sc_action", "send_order"},
                     {"referer", "http://shop/cat.html"},
                     {"taxRate", tax},
                     {"delivery", delivery},
                     {"User_name", "Jane Doe"},
                     {"User_email", "jane.doe@example.org"},
                     {"PayMethod", "Invoice me"}});
}

// What the catalogue pages of the shop offer: a product page with its own tax and delivery,
// a one-page catalogue's product with the page's choices, a price with three decimals and a
// name holding characters the request encoding changes.
const std::vector<catalogue::PriceEntry> kList = {
    {"A-100", "Blue mug", "12.50", "20", "4.50"},
    {"B-200", "Green tea", "3.5", "10 5", "4.50 12"},
    {"C-300", "Tea & cake", "2.345", "10", "4.50"},
    {"D-400", "Big \"pot\" 100%", "7", "10", "4.50"},
    {"E-500", "Seed", "0.004", "10", "4.50"},
};

const std::string kRefused = "<H1>Order not accepted</H1>";

class PriceCheck : public CartScriptTest {
  protected:
    void SetUp() override {
        CartScriptTest::SetUp();
        settings.checkPrices = true;
        settings.chargeTax = true;
        settings.showDelivery = true;
        settings.taxList = "VAT|10|Reduced|5|\n";
        settings.deliveryList = "Post|4.50|Courier|12|\n";
        // The script lives in a folder of its own and reads the list there, wherever it runs.
        fs::create_directories(dir / "cgi-bin");
        script = dir / "cgi-bin" / "shop.cgi";
        writeList(kList);
    }

    void writeList(const std::vector<catalogue::PriceEntry>& entries) {
        writeFile(dir / "cgi-bin" / kPriceListFile, catalogue::priceListText(entries));
    }

    void expectRefused(const CgiResponse& r, const std::string& message) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.headers, (std::vector<std::string>{"Content-type: text/html"}))
            << "nothing is kept: no cookie";
        EXPECT_TRUE(contains(r.body, kRefused)) << r.body;
        EXPECT_TRUE(contains(r.body, message)) << r.body;
        EXPECT_TRUE(mailCalls().empty()) << "nothing is mailed";
    }
};

TEST_F(PriceCheck, AddsWhatThePagesOfferAsTheyOfferIt) {
    struct Case {
        std::string name, body, cart;
    };
    const Case cases[] = {
        {"product page", addBody(item("1", "12.50", "Blue mug", "A-100")),
         item("1", "12.50", "Blue mug", "A-100")},
        {"price spelt otherwise", addBody(item("2", "012.5", "Blue mug", "A-100")),
         item("2", "012.5", "Blue mug", "A-100")},
        {"one-page script rounds to cents",
         addBody(item("3", "3.50", "Green tea", "B-200"), "5", "12"),
         item("3", "3.50", "Green tea", "B-200")},
        {"three decimals as listed", addBody(item("1", "2.345", "Tea & cake", "C-300"), "10"),
         item("1", "2.345", "Tea and cake", "C-300")},
        {"name as the request decoding delivers it",
         addBody(item("1", "7.00", "Big \"pot\" 100%", "D-400"), "10"),
         item("1", "7.00", "Big \"pot\" 100%", "D-400")},
        // A one-page catalogue without its script posts its fields by position.
        {"one-page catalogue without script",
         formBody({{"sc_action", "add_to_sc"},
                   {"turn", "0"},
                   {"Owner_email", V},
                   {"T11", "2"},
                   {"T12", "3.5,Green tea,B-200"},
                   {"displayProducts", ""},
                   {"orderproducts", ""},
                   {"total", "7.00"},
                   {"taxRate", "5"},
                   {"delivery", "4.50"},
                   {"subTotal", "11.85"}}),
         item("2", "3.5", "Green tea", "B-200")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CgiResponse r = post(c.body, {.referer = "http://shop/cat.html"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.cookie("ShoppingBasket"), "|" + c.cart + "|") << r.body;
        EXPECT_FALSE(contains(r.body, kRefused));
    }
}

TEST_F(PriceCheck, TamperedAddIsRefusedNamingTheProduct) {
    struct Case {
        std::string name, body, product;
    };
    const Case cases[] = {
        {"price lowered", addBody(item("1", "1.25", "Blue mug", "A-100")), "Blue mug"},
        {"price with an exponent", addBody(item("1", "1.25e1", "Blue mug", "A-100")), "Blue mug"},
        {"catalogue number changed", addBody(item("1", "12.50", "Blue mug", "A-101")), "Blue mug"},
        {"not a product of the shop", addBody(item("1", "0.01", "Gold mug", "A-100")), "Gold mug"},
        {"tax rate not the product's", addBody(item("1", "12.50", "Blue mug", "A-100"), "0"),
         "Blue mug"},
        {"no tax rate sent",
         formBody({{"sc_action", "add_to_sc"},
                   {"orderproducts", "|" + item("1", "12.50", "Blue mug", "A-100") + "|"},
                   {"delivery", "4.50"}}),
         "Blue mug"},
        {"delivery not the product's", addBody(item("1", "12.50", "Blue mug", "A-100"), "20", "0"),
         "Blue mug"},
        {"second of two items tampered",
         addBody(item("1", "12.50", "Blue mug", "A-100") + "|" +
                     item("1", "0.35", "Tea & cake", "C-300"),
                 "20"),
         "Tea and cake"},
        {"one-page hidden value edited",
         formBody({{"sc_action", "add_to_sc"},
                   {"turn", "0"},
                   {"Owner_email", V},
                   {"T11", "2"},
                   {"T12", "0.5,Green tea,B-200"},
                   {"displayProducts", ""},
                   {"orderproducts", ""},
                   {"total", "1.00"},
                   {"taxRate", "5"},
                   {"delivery", "4.50"},
                   {"subTotal", "5.55"}}),
         "Green tea"},
        // A price with more than two decimals is taken only as listed: its rounded cents,
        // nothing at all included, would make goods cheaper or free.
        {"three decimals rounded up", addBody(item("1", "2.35", "Tea & cake", "C-300"), "10"),
         "Tea and cake"},
        {"three decimals rounded down", addBody(item("1", "2.34", "Tea & cake", "C-300"), "10"),
         "Tea and cake"},
        {"sub-cent price rounded to nothing", addBody(item("1", "0", "Seed", "E-500"), "10"),
         "Seed"},
        {"sub-cent price as cents", addBody(item("1", "0.00", "Seed", "E-500"), "10"), "Seed"},
        {"product name that would be markup", addBody(item("1", "1.00", "<i>x</i>", "Z")),
         "&lt;i&gt;x&lt;/i&gt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(post(c.body, {.referer = "http://shop/cat.html"}),
                      "<b>" + c.product + "</b> is not in our catalogue at this price");
    }
}

// The cart comes back from the browser, where it can be edited: every action that reads it
// checks it again, and the order mail never holds what the list does not.
TEST_F(PriceCheck, TamperedCartIsRefusedByEveryActionThatReadsIt) {
    const std::string tampered = "ShoppingBasket=|" + item("2", "12.50", "Blue mug", "A-100") +
                                 "||" + item("3", "0.50", "Green tea", "B-200") + "|";
    struct Case {
        std::string name, body;
    };
    const Case cases[] = {
        {"display", "sc_action=disp_sc"},
        {"add another", addBody(item("1", "12.50", "Blue mug", "A-100"))},
        {"payment desk", "sc_action=prep_order&taxRate=10&delivery=4.50"},
        {"order", orderBody("10", "4.50")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(post(c.body, {.cookie = tampered, .referer = "http://shop/cat.html"}),
                      "<b>Green tea</b> is not in our catalogue");
    }
    // The cart page's update form carries the prices too.
    SCOPED_TRACE("update");
    expectRefused(post(formBody({{"sc_action", "update_sc"},
                                 {"referer", "http://shop/cat.html"},
                                 {"dest_email1", V},
                                 {"qty1", "2"},
                                 {"catNo1", "A-100"},
                                 {"price1", "1.25"},
                                 {"product1", "Blue mug"},
                                 {"taxRate", "20"},
                                 {"delivery", "4.50"}})),
                  "<b>Blue mug</b> is not in our catalogue");
    // The refusal page lets the shopper empty the cart.
    const CgiResponse r = post("sc_action=disp_sc", {.cookie = tampered});
    EXPECT_TRUE(contains(r.body, "<INPUT TYPE=hidden NAME=sc_action VALUE=reset_sc>")) << r.body;
}

// The order form posts the tax rate and delivery charge: they must be ones the cart page
// offers (its categories and methods) or the list gives for an item of the cart.
TEST_F(PriceCheck, OrderTakesOnlyOfferedTaxAndDelivery) {
    const CgiRequest inCart{
        .cookie = "ShoppingBasket=|" + item("1", "12.50", "Blue mug", "A-100") + "|",
        .time = "1000000000",
        .date = "Sun Sep  9 01:46:40 UTC 2001"};
    struct Case {
        std::string tax, delivery;
        bool taken;
    };
    const Case cases[] = {
        {"20", "4.50", true},   // the product's own
        {"5", "12", true},      // a category and a method of the cart page
        {"20.0", "4.5", true},  // the same amounts
        {"0", "4.50", false},  {"19.99", "4.50", false}, {"-1", "4.50", false},
        {"20", "0", false},    {"20", "4.49", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tax + " / " + c.delivery);
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        const CgiResponse desk = post(formBody({{"sc_action", "prep_order"},
                                                {"referer", "http://shop/cat.html"},
                                                {"taxRate", c.tax},
                                                {"delivery", c.delivery}}),
                                      inCart);
        const CgiResponse order = post(orderBody(c.tax, c.delivery), inCart);
        if (c.taken) {
            EXPECT_TRUE(contains(desk.body, "Order Form")) << desk.body;
            EXPECT_TRUE(contains(order.body, "Mail has been sent.")) << order.body;
            EXPECT_EQ(mailCalls().size(), 2u);
        } else {
            expectRefused(desk, "The tax rate or delivery charge sent is not one");
            expectRefused(order, "The tax rate or delivery charge sent is not one");
        }
    }
}

TEST_F(PriceCheck, WithoutAReadableListEveryAddIsRefused) {
    const std::string missing = "The price list of this shop cannot be read";
    fs::remove(dir / "cgi-bin" / kPriceListFile);
    expectRefused(post(addBody(item("1", "12.50", "Blue mug", "A-100"))), missing);
    // In the folder the server runs the script in, rather than the script's own, it is no list.
    writeFile(dir / kPriceListFile, catalogue::priceListText(kList));
    expectRefused(post(addBody(item("1", "12.50", "Blue mug", "A-100"))), missing);
    fs::create_directory(dir / "cgi-bin" / kPriceListFile);
    expectRefused(post(addBody(item("1", "12.50", "Blue mug", "A-100"))), missing);
    // Emptying the cart needs no list.
    const CgiResponse reset = post("sc_action=reset_sc&referer=x");
    EXPECT_EQ(reset.cookie("ShoppingBasket"), "");
}

TEST_F(PriceCheck, RefusalIsInTheShoppersLanguage) {
    struct Case {
        Language language;
        std::string title, message;
    };
    const Case cases[] = {
        {Language::German, "Bestellung nicht angenommen",
         "<b>Blue mug</b> ist zu diesem Preis nicht in unserem Katalog"},
        {Language::Spanish, "Pedido no aceptado",
         "<b>Blue mug</b> no figura en nuestro cat\xE1logo a este precio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        settings.language = c.language;
        const CgiResponse r = post(addBody(item("1", "1.00", "Blue mug", "A-100")));
        EXPECT_EQ(r.headers,
                  (std::vector<std::string>{"Content-type: text/html; charset=windows-1252"}));
        EXPECT_TRUE(contains(r.body, "<H1>" + c.title + "</H1>")) << r.body;
        EXPECT_TRUE(contains(r.body, c.message)) << cp1252ToUtf8(r.body);
    }
}

// A whole session with untampered requests gives the same pages, cookies and mails as the
// script without the check.
TEST_F(PriceCheck, UntamperedSessionGoesAsWithoutTheCheck) {
    auto session = [&](bool check) {
        settings.checkPrices = check;
        std::vector<CgiResponse> responses;
        std::string cart;
        auto step = [&](const std::string& body) {
            responses.push_back(post(body, {.cookie = "ShoppingBasket=" + cart,
                                            .referer = "http://shop/cat.html",
                                            .time = "1000000000",
                                            .date = "Sun Sep  9 01:46:40 UTC 2001"}));
            if (const auto kept = responses.back().cookie("ShoppingBasket"))
                cart = *kept;
        };
        step(addBody(item("1", "12.50", "Blue mug", "A-100")));
        step(addBody(item("2", "3.50", "Green tea", "B-200"), "10", "12"));
        step("sc_action=disp_sc&taxRate=10&delivery=12");
        step(formBody({{"sc_action", "update_sc"},
                       {"referer", "http://shop/cat.html"},
                       {"dest_email1", V},
                       {"qty1", "3"},
                       {"catNo1", "A-100"},
                       {"price1", "12.50"},
                       {"product1", "Blue mug"},
                       {"dest_email2", V},
                       {"qty2", "2"},
                       {"catNo2", "B-200"},
                       {"price2", "3.50"},
                       {"product2", "Green tea"},
                       {"taxRate", "10"},
                       {"delivery", "12.00"}}));
        step("sc_action=prep_order&referer=http%3A%2F%2Fshop%2Fcat.html&taxRate=10&delivery=12.00");
        step(orderBody("10", "12.00"));
        return responses;
    };
    const std::vector<CgiResponse> without = session(false);
    const std::vector<CgiResponse> with = session(true);
    ASSERT_EQ(with.size(), without.size());
    for (std::size_t n = 0; n < with.size(); ++n) {
        SCOPED_TRACE("request " + std::to_string(n + 1));
        EXPECT_EQ(with[n].status, 0) << with[n].err;
        EXPECT_EQ(with[n].raw, without[n].raw);
    }
    EXPECT_TRUE(contains(with.back().body, "Mail has been sent."));
    const std::vector<MailCall> mails = mailCalls();
    ASSERT_EQ(mails.size(), 4u) << "two mails for each session";
    EXPECT_EQ(withoutMessageId(mails[2].message), withoutMessageId(mails[0].message));
    EXPECT_EQ(withoutMessageId(mails[3].message), withoutMessageId(mails[1].message));
    EXPECT_TRUE(contains(mails[0].message, "3   $12.50   $37.50   A-100   Blue mug\n"))
        << mails[0].message;
}

// A quantity is a whole number from 1 to 99999 in every action, with the price check and
// without it: anything else would change the amount charged.
TEST_F(PriceCheck, QuantitiesAreWholeNumbersUpTo99999) {
    struct Case {
        std::string qty;
        std::string total;  // the cart's total of 12.50 each; empty when refused
    };
    const Case cases[] = {
        {"1", "12.50"}, {"99999", "1249987.50"}, {"0.001", ""}, {"1.5", ""}, {"-3", ""}, {"0", ""},
        {"100000", ""}, {"200000000000000", ""}, {"1e3", ""},   {"", ""},    {" 2", ""},
    };
    for (const bool check : {true, false}) {
        settings.checkPrices = check;
        for (const Case& c : cases) {
            SCOPED_TRACE((check ? "checked, " : "unchecked, ") + c.qty);
            const CgiResponse r = post(addBody(item(c.qty, "12.50", "Blue mug", "A-100")),
                                       {.referer = "http://shop/cat.html"});
            if (c.total.empty()) {
                expectRefused(r, "<b>Blue mug</b> cannot be ordered in the quantity <b>" + c.qty +
                                     "</b>: a quantity is a whole number from 1 to 99999.");
                continue;
            }
            EXPECT_EQ(r.cookie("ShoppingBasket"),
                      "|" + item(c.qty, "12.50", "Blue mug", "A-100") + "|");
            EXPECT_TRUE(contains(r.body, "$ " + c.total + "<TD")) << r.body;
            EXPECT_FALSE(contains(r.body, "e+")) << r.body;
        }

        // A cart that comes back holding one is refused by every action that reads it.
        const std::string cart =
            "ShoppingBasket=|" + item("0.001", "12.50", "Blue mug", "A-100") + "|";
        for (const std::string& body :
             {std::string("sc_action=disp_sc"),
              addBody(item("1", "3.5", "Green tea", "B-200"), "10", "4.50"),
              std::string("sc_action=prep_order&taxRate=20&delivery=4.50"),
              orderBody("20", "4.50")}) {
            SCOPED_TRACE(body);
            expectRefused(post(body, {.cookie = cart, .referer = "http://shop/cat.html"}),
                          "<b>Blue mug</b> cannot be ordered in the quantity <b>0.001</b>");
        }

        // The cart page's update: 0 removes an item, a broken quantity is refused.
        auto update = [&](const std::string& qty) {
            return post(formBody({{"sc_action", "update_sc"},
                                  {"referer", "http://shop/cat.html"},
                                  {"dest_email1", V},
                                  {"qty1", qty},
                                  {"catNo1", "A-100"},
                                  {"price1", "12.50"},
                                  {"product1", "Blue mug"},
                                  {"dest_email2", V},
                                  {"qty2", "2"},
                                  {"catNo2", "B-200"},
                                  {"price2", "3.50"},
                                  {"product2", "Green tea"},
                                  {"taxRate", "20"},
                                  {"delivery", "4.50"}}));
        };
        EXPECT_EQ(update("0").cookie("ShoppingBasket"),
                  "|" + item("2", "3.50", "Green tea", "B-200") + "|");
        expectRefused(update("2.5"),
                      "<b>Blue mug</b> cannot be ordered in the quantity <b>2.5</b>");
    }
}

// Each line's value is kept unrounded and the cart's total is rounded once, so that
// splitting a quantity over many lines changes nothing.
TEST_F(PriceCheck, TheTotalIsRoundedOnceNotPerLine) {
    settings.checkPrices = false;
    settings.chargeTax = false;
    settings.showDelivery = false;
    auto lines = [](int count, const std::string& qty, const std::string& price) {
        std::string cart = "|";
        for (int n = 0; n < count; ++n)
            cart += item(qty, price, "Tea " + std::to_string(n), "T-" + std::to_string(n)) + "|";
        return cart;
    };
    struct Case {
        std::string name, cart, total;
    };
    const Case cases[] = {
        {"one line of 1000 x 0.004", lines(1, "1000", "0.004"), "4.00"},
        {"1000 lines of 1 x 0.004", lines(1000, "1", "0.004"), "4.00"},
        {"3 lines of 1 x 0.005", lines(3, "1", "0.005"), "0.02"},
        {"cents add up exactly", lines(3, "7", "0.10"), "2.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CgiResponse page = post("sc_action=disp_sc", {.cookie = "ShoppingBasket=" + c.cart});
        EXPECT_TRUE(contains(
            page.body, "Grand Total </FONT><Td bgColor=#C0DCC0 Align=right>$ " + c.total + "<TD"))
            << page.body.substr(0, 2000);
        const CgiResponse order = post(orderBody("0", "0"), {.cookie = "ShoppingBasket=" + c.cart});
        ASSERT_FALSE(mailCalls().empty()) << order.body;
        EXPECT_TRUE(contains(mailCalls().back().message, "Total Payable  \t=\t" + c.total + "\n"))
            << mailCalls().back().message;
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
    }
}

// A posted rate is shown as a plain decimal however small or large it is.
TEST_F(PriceCheck, RatesAreNeverShownInExponentForm) {
    settings.checkPrices = false;
    const std::string cart = "ShoppingBasket=|" + item("2", "12.50", "Blue mug", "A-100") + "|";
    struct Case {
        std::string rate, shown;
    };
    const Case cases[] = {{"20", "(20%)"},
                          {"7.5", "(7.5%)"},
                          {"0.0000001", "(0%)"},
                          {"99999999999999999999", "(100000000000000000000%)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const CgiResponse r =
            post("sc_action=disp_sc&taxRate=" + c.rate + "&delivery=4.50", {.cookie = cart});
        EXPECT_TRUE(contains(r.body, c.shown)) << r.body;
        EXPECT_FALSE(contains(r.body, "e-0")) << r.body;
        EXPECT_FALSE(contains(r.body, "e+")) << r.body;
    }
}

TEST_F(PriceCheck, ScriptWithoutTheCheckHasNoneOfIt) {
    settings.checkPrices = false;
    fs::remove(dir / "cgi-bin" / kPriceListFile);
    const std::string text = readFile(writeScript());
    for (const char* part : {"CheckItems", "PriceListFile", kPriceListFile, "RefuseItem"})
        EXPECT_FALSE(contains(text, part)) << part;
    const CgiResponse r = post(addBody(item("1", "0.01", "Blue mug", "A-100")));
    EXPECT_EQ(r.cookie("ShoppingBasket"), "|" + item("1", "0.01", "Blue mug", "A-100") + "|");
}

}  // namespace
}  // namespace trolvane::test
