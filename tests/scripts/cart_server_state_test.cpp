// What the cart script makes of the server it runs on: its answer to the shop's live check,
// the stock list of the sales administration, an orders folder the web server serves, and
// the status cookie of a recorded order.
#include "tests/support/cgi_harness.h"

namespace trolvane::test {
namespace {

const std::string V = "sales@shop.example";

using CartServerState = CartScriptTest;

// The action travels in QUERY_STRING, so the caller passes an empty body and no content length.
CgiRequest readyRequest() {
    return {.contentLength = "", .env = {"REQUEST_METHOD=GET", "QUERY_STRING=sc_action=ready"}};
}

// One line for the live check: what is missing, never where.
TEST_F(CartServerState, ReadyNamesWhatIsMissing) {
    struct Case {
        std::string name;
        bool checkPrices, recordOrders;
        bool priceList;
        std::string ordersFolder;  // below the test's folder
        std::string answer;
    };
    // The two orders folders that do not exist yet differ in their parent: "orders" could be made
    // inside the test's folder, while "none/orders" lacks its parent as well. The last row fails
    // on both counts and expects the prices alone, since the answer is a single line and prices
    // come first.
    const Case cases[] = {
        {"nothing to check", false, false, false, "orders", "ready"},
        {"price list missing", true, false, false, "orders", "not ready: prices"},
        {"price list there", true, false, true, "orders", "ready"},
        {"orders folder made by the first order", false, true, false, "orders", "ready"},
        {"orders folder there", false, true, false, "kept", "ready"},
        {"orders folder cannot be made", false, true, false, "none/orders", "not ready: orders"},
        {"orders folder a file", false, true, false, "a-file", "not ready: orders"},
        {"orders folder served", false, true, false, "www/orders", "not ready: orders"},
        {"both missing", true, true, false, "none/orders", "not ready: prices"},
    };
    // Only "kept" and "a-file" are made here. "orders" and "none" must stay absent, or the rows
    // that count on their absence would test nothing.
    fs::create_directories(dir / "kept");
    writeFile(dir / "a-file", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.checkPrices = c.checkPrices;
        settings.recordOrders = c.recordOrders;
        settings.ordersFolder = (dir / c.ordersFolder).string();
        // The row with a price list leaves the file behind. Without this removal the last row
        // would find it and no longer report the prices.
        fs::remove(dir / "catalog-prices.txt");
        if (c.priceList)
            writeFile(dir / "catalog-prices.txt", "A-100|Blue mug|12.50|0|0\n");
        const CgiResponse r = post("", readyRequest());
        // The whole header list is compared, so a cookie or a second header fails the check too.
        EXPECT_EQ(r.headers, std::vector<std::string>{"Content-type: text/plain"}) << r.raw;
        // Comparing the whole body keeps a folder's path, or a second line, out of the answer.
        EXPECT_EQ(r.body, c.answer + "\n") << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "orders")) << "the check makes nothing";
}

TEST_F(CartServerState, ItemsOutOfStockAreNotAdded) {
    // The stock list is read from supply.txt in the orders folder; order recording itself is not
    // switched on here.
    settings.stockList = true;
    settings.ordersFolder = (dir / "orders").string();
    fs::create_directories(dir / "orders");
    const std::string add = "|" + V + ",1,12.50,Blue mug,A-100|";
    const std::string addTea = "|" + V + ",2,4.00,Green tea,C-9|";
    struct Case {
        Language language;
        std::string products;
        bool added;
        std::string sentence;
    };
    // The page text is Windows-1252, so accented letters are given as single bytes. The Spanish
    // sentence is split after \xF1 because the "ad" that follows would otherwise be read as
    // further hex digits. In the last row the tea is in stock and the mug is not: one missing item
    // refuses the whole addition.
    const Case cases[] = {
        {Language::English, add, false,
         "Sorry, Blue mug is out of stock and cannot be added to the cart."},
        {Language::German, add, false,
         "Leider ist Blue mug nicht vorr\xE4tig und kann nicht in den Warenkorb gelegt werden."},
        {Language::Spanish, add, false,
         "Lo sentimos, Blue mug est\xE1 agotado y no se puede a\xF1"
         "adir al carrito."},
        {Language::English, addTea, true, ""},
        {Language::English, " " + addTea + add, false, "Blue mug is out of stock"},
    };
    writeFile(dir / "orders" / "supply.txt",
              "A-100|<Font Color=Red><B>Out of Stock</B></Font>|\n"
              "C-9|<Font Color=Green><B>In Stock</B></Font>|\n"
              "B-7|<Font Color=Blue><B>Shipment Waiting</B></Font>|\n");
    for (const Case& c : cases) {
        settings.language = c.language;
        const CgiResponse r =
            post(formBody({{"sc_action", "add_to_sc"}, {"orderproducts", c.products}}));
        // The cart lives in a cookie, so a response that sets none has left the cart as it was.
        EXPECT_EQ(r.setCookies().empty(), !c.added) << r.raw;
        EXPECT_TRUE(contains(r.body, c.sentence)) << r.body;
    }
    // Without the list, or with the choice off, every item may be added.
    fs::remove(dir / "orders" / "supply.txt");
    // The choice is still on and only the file is gone: the same mug that was refused above now
    // gets its cookie.
    EXPECT_FALSE(
        post(formBody({{"sc_action", "add_to_sc"}, {"orderproducts", add}})).setCookies().empty());
}

// An orders folder inside the document root is never written to, and the page says why.
TEST_F(CartServerState, OrdersFolderThatIsServedRecordsNothing) {
    settings.recordOrders = true;
    // The folder lies under www, the document root of these tests, and does not exist beforehand,
    // so its absence at the end shows that nothing was made.
    settings.ordersFolder = (dir / "www" / "orders").string();
    const CgiResponse r = post(formBody({{"sc_action", "send_order"},
                                         {"User_name", "Jane Doe"},
                                         {"User_email", "jane@example.org"},
                                         {"PayMethod", "Invoice me"}}),
                               {.cookie = "ShoppingBasket=|" + V + ",1,4.00,Tea,C-9|"});
    EXPECT_TRUE(contains(r.body,
                         "<H1>Warning: The order has not been recorded.</H1>\n"
                         "The folder of the order records lies inside the web server's "
                         "document root"))
        << r.body;
    // Advice on permissions would mislead here, as the folder is refused for its place and not for
    // its access rights.
    EXPECT_FALSE(contains(r.body, "chmod"));
    EXPECT_FALSE(fs::exists(dir / "www" / "orders"));
    // One mail goes to the shop and one to the customer.
    EXPECT_EQ(mailCalls().size(), 2u) << "the order is still mailed";
}

// A status query without an order number takes the status cookie of the last order, in
// every language.
TEST_F(CartServerState, StatusQueryReadsTheStatusCookie) {
    settings.recordOrders = true;
    for (const Language language : {Language::English, Language::German, Language::Spanish}) {
        settings.language = language;
        const CgiResponse ordered = post(formBody({{"sc_action", "send_order"},
                                                   {"User_name", "Jane Doe"},
                                                   {"User_email", "jane@example.org"},
                                                   {"PayMethod", "Invoice me"}}),
                                         {.cookie = "ShoppingBasket=|" + V + ",1,4.00,Tea,C-9|"});
        const std::optional<std::string> status = ordered.cookie("VelquistShoppingCartOrder");
        // The value is dereferenced below, so the test has to stop here when no cookie came.
        ASSERT_TRUE(status);
        // The order number is the cookie's text up to the first bar; without a bar the whole value
        // would be taken.
        const std::string orderNo = status->substr(0, status->find('|'));
        // Both fields are sent empty, so the number shown on the page can only come from the
        // cookie.
        const CgiResponse r = post("sc_action=ordr_status&orderNo=&User_email=",
                                   {.cookie = "VelquistShoppingCartOrder=" + *status});
        EXPECT_TRUE(contains(r.body, "<Font Color=Green>" + orderNo + "</Font>")) << r.body;
    }
}

// The order form's yes and no are one group, so that the answer given is the one mailed.
TEST_F(CartServerState, PreviousCustomerAnswerIsMailed) {
    const CgiResponse form =
        post("sc_action=prep_order", {.cookie = "ShoppingBasket=|" + V + ",1,4.00,Tea,C-9|"});
    // Both inputs must carry exactly the same name, since a browser groups radio buttons by it and
    // sends one value for the group.
    EXPECT_TRUE(contains(form.body, "NAME=Prev_Customer VALUE=yes>"));
    EXPECT_TRUE(contains(form.body, "NAME=Prev_Customer VALUE=no>"));
    EXPECT_FALSE(contains(form.body, "prevCustomer"));
    const CgiResponse r = post(formBody({{"sc_action", "send_order"},
                                         {"User_email", "jane@example.org"},
                                         {"PayMethod", "Invoice me"},
                                         {"Prev_Customer", "no"}}),
                               {.cookie = "ShoppingBasket=|" + V + ",1,4.00,Tea,C-9|"});
    ASSERT_FALSE(mailCalls().empty()) << r.body;
    // The newlines on both sides make the answer a line of its own in the first mail.
    EXPECT_TRUE(contains(mailCalls().at(0).message, "\nPrev_Customer   =   no\n"));
}

// Under perl -w a script whose orders folder is a full path says nothing of $docRoot.
TEST_F(CartServerState, FullOrdersFolderCompilesQuietly) {
    settings.recordOrders = true;
    settings.ordersFolder = "/var/lib/shop-orders";
    for (const Language language : {Language::English, Language::German, Language::Spanish}) {
        settings.language = language;
        // Perl is started directly below, without a request through post(), so the script has to
        // be written here for each language.
        writeScript();
        // With -c perl compiles the script without running its main part, so the orders folder
        // need not exist on the test machine.
        const ProgramRun run =
            runProgram({perlProgram(), "-wc", script.string()}, cgiEnvironment());
        EXPECT_EQ(run.status, 0) << run.err;
        // A warning leaves the exit status at 0, which is why the error output is searched as
        // well.
        EXPECT_FALSE(contains(run.err, "docRoot")) << run.err;
    }
}

}  // namespace
}  // namespace trolvane::test
