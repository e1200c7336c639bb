// Requests a public server receives that no shop page sends, against every variant of the
// cart script (each language, UNIX and Windows NT, with and without recording orders and
// checking prices): each gets a page of its own, and nothing is written or mailed that
// should not be. Then where orders are kept: outside the document root, readable by the
// web server's user only.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "admin_harness.h"
#include "cgi/cart_script.h"
#include "cgi/cart_script_options.h"
#include "cgi/cart_texts.h"
#include "core/price_list_file.h"

namespace trolvane::test {
namespace {

const std::string V = "sales@shop.example";
const std::string kCart =
    "ShoppingBasket=|" + V + ",2,12.50,Blue mug,A-100||" + V + ",1,4.00,Tea,C-9|";

struct Variant {
    Language language;
    ServerKind server;
    bool record;
    bool checkPrices;

    std::string name() const {
        return std::string(languageName(language)) +
               (server == ServerKind::Unix ? " UNIX" : " NT") + (record ? " recording" : "") +
               (checkPrices ? " price-checking" : "");
    }
};

std::vector<Variant> allVariants() {
    std::vector<Variant> out;
    for (const auto& [language, name] : kLanguages)
        for (const ServerKind server : {ServerKind::Unix, ServerKind::WindowsNT})
            for (const bool record : {false, true})
                for (const bool check : {false, true})
                    out.push_back({language, server, record, check});
    return out;
}

class ScriptAttack : public AdminScriptTest {
  protected:
    void SetUp() override {
        AdminScriptTest::SetUp();
        fs::remove_all(ordersDir);  // the cart script makes it
        fs::create_directories(docRoot);
        settings.orderEmail = V;
        settings.ntMailProgram = (binDir / "mailer").string();  // Windows NT: the same capture
        settings.chargeTax = settings.showDelivery = true;
        settings.taxList = "VAT|10|\n";
        settings.deliveryList = "Post|5|\n";
        cartScript = dir / "trolvane.cgi";
        writeFile(dir / kPriceListFile, "A-100|Blue mug|12.50|10|5\nC-9|Tea|4.00|10|5\n");
    }

    void use(const Variant& v) {
        settings.language = v.language;
        settings.webServer = v.server;
        settings.recordOrders = v.record;
        settings.checkPrices = v.checkPrices;
        std::ostringstream text;
        if (!writeCartScript(text, cartScriptOptions(settings)))
            throw std::runtime_error("cart writer failed");
        writeFile(cartScript, text.str());
    }

    // Runs the cart script as a CGI server does; `env` adds to or replaces the environment.
    // The processor time the script took is kept in `cpuSeconds`.
    CgiResponse cart(const std::string& body, std::vector<std::string> env = {}) {
        env.insert(env.begin(), "CONTENT_LENGTH=" + std::to_string(body.size()));
        env.insert(env.begin(), "HTTP_COOKIE=" + kCart);
        rusage before{};
        getrusage(RUSAGE_CHILDREN, &before);
        CgiResponse r = parseCgiOutput(
            runProgram({perlProgram(), cartScript.string()}, environment(env), body, dir));
        rusage after{};
        getrusage(RUSAGE_CHILDREN, &after);
        const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        cpuSeconds = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                     seconds(before.ru_stime);
        return r;
    }

    std::string order(const std::string& email) {
        return formBody({{"sc_action", "send_order"},
                         {"referer", "http://shop/cat.html"},
                         {"taxRate", "10"},
                         {"delivery", "5"},
                         {"User_name", "Jane Doe"},
                         {"User_email", email},
                         {"PayMethod", "Check via mail"}});
    }

    // Every file below the document root and in the orders folder, with its mode.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        const auto modeOf = [](const fs::file_status& status) {
            std::ostringstream mode;
            mode << std::oct << static_cast<int>(status.permissions());
            return mode.str();
        };
        if (fs::exists(ordersDir))
            out[fs::relative(ordersDir, dir).string()] = modeOf(fs::status(ordersDir));
        for (const fs::path& top : {docRoot, ordersDir})
            if (fs::exists(top))
                for (const auto& entry : fs::recursive_directory_iterator(top))
                    out[fs::relative(entry.path(), dir).string()] = modeOf(entry.symlink_status());
        return out;
    }

    fs::path cartScript;
    double cpuSeconds = 0;
};

// The recorded order's number, from the acknowledgement page.
std::string orderNumberIn(const std::string& page) {
    std::smatch m;
    return std::regex_search(page, m, std::regex("<Font Color=Red>([^<]+)</Font></H2>"))
               ? m[1].str()
               : "";
}

TEST_F(ScriptAttack, UnwantedRequestsGetAPageAndChangeNothing) {
    // The decoding that replaced each group throughout the body again and again took
    // 12 s of processor time for this body of 160 KB.
    std::string manyGroups = "sc_action=disp_sc&x=%25";
    for (int i = 0; i < 80000; ++i) manyGroups += "25";
    struct Case {
        std::string name;
        std::string body;
        std::vector<std::string> env;
        std::string status;  // the Status header; none for 200
        std::string page;    // a part of the page, or the text of the script's language:
        std::string CartTexts::*text = nullptr;
    };
    const Case cases[] = {
        {"GET",
         "",
         {"REQUEST_METHOD=GET", "CONTENT_LENGTH="},
         "405 Method Not Allowed",
         "",
         &CartTexts::postOnly},
        {"HEAD",
         "",
         {"REQUEST_METHOD=HEAD"},
         "405 Method Not Allowed",
         "",
         &CartTexts::requestRefusedHeading},
        {"no action", "referer=x", {}, "", "", &CartTexts::unknownAction},
        {"unknown action", "sc_action=buy_now", {}, "", "", &CartTexts::unknownAction},
        {"action in other letters", "sc_action=DISP_SC", {}, "", "", &CartTexts::unknownAction},
        {"no body", "", {"CONTENT_LENGTH="}, "", "", &CartTexts::unknownAction},
        {"negative length",
         "sc_action=disp_sc",
         {"CONTENT_LENGTH=-5"},
         "",
         "",
         &CartTexts::unknownAction},
        {"length not a number",
         "sc_action=disp_sc",
         {"CONTENT_LENGTH=12abc"},
         "400 Bad Request",
         "",
         &CartTexts::badLength},
        {"body beyond any form, not read",
         "sc_action=disp_sc",
         {"CONTENT_LENGTH=9999999"},
         "413 Payload Too Large",
         "",
         &CartTexts::tooLarge},
        {"160 KB of percent groups", manyGroups, {}, "", "<Hr>"},
        {"status query of an order that is not there",
         "sc_action=ordr_status&orderNo=x1&User_email=a@b",
         {},
         "",
         "x1"},
        {"status query for the vendor",
         "sc_action=ordr_status&orderNo=x1&vendor=vendor",
         {},
         "",
         "x1"},
        {"status query naming the archive",
         "sc_action=ordr_status&orderNo=orders.txt&User_email=a@b",
         {},
         "",
         "orders.txt"},
    };
    for (const Variant& v : allVariants()) {
        use(v);
        const auto before = files();
        for (const auto& c : cases) {
            SCOPED_TRACE(v.name() + ": " + c.name);
            const CgiResponse r = cart(c.body, c.env);
            ASSERT_EQ(r.status, 0) << r.err;
            std::vector<std::string> head;
            if (!c.status.empty())
                head.push_back("Status: " + c.status);
            if (c.status.starts_with("405"))
                head.push_back("Allow: POST");
            const bool translated = v.language != Language::English;
            head.push_back(translated ? "Content-type: text/html; charset=windows-1252"
                                      : "Content-type: text/html");
            if (c.name.starts_with("160 KB"))
                head = {head.back()};
            EXPECT_EQ(r.headers, head) << r.raw.substr(0, 300);
            const bool statusQuery = c.name.starts_with("status query");
            if (statusQuery && !v.record) {
                EXPECT_TRUE(contains(r.body, "mailto:info@shop.example")) << r.body;
                EXPECT_TRUE(contains(r.body, "555 0100")) << r.body;
            } else {
                const std::string page = c.text ? cartTexts(v.language).*c.text : c.page;
                EXPECT_TRUE(contains(r.body, page)) << r.body.substr(0, 400);
            }
            EXPECT_FALSE(contains(r.body, "Order status report")) << "no record is shown";
            EXPECT_LT(cpuSeconds, 1.0);
        }
        EXPECT_EQ(files(), before) << v.name();
        EXPECT_TRUE(mailCalls().empty()) << v.name();
    }
}

TEST_F(ScriptAttack, OrdersAreKeptOffTheDocumentRootForTheirShopperOnly) {
    for (const Variant& v : allVariants()) {
        SCOPED_TRACE(v.name());
        fs::remove_all(ordersDir);
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        use(v);
        const CgiResponse r = cart(
            order("jane.doe@example.org"),
            {"TROLVANE_TEST_TIME=1000000000", "TROLVANE_TEST_DATE=Sun Sep  9 01:46:40 UTC 2001"});
        ASSERT_TRUE(contains(r.body, "<H2>")) << r.raw << r.err;
        EXPECT_FALSE(contains(r.body, "Warning")) << r.body;
        EXPECT_EQ(mailCalls().size(), 2u);
        const std::string number = orderNumberIn(r.body);
        // Recorded, the number carries a random part that no one can guess from the address
        // and the time; mailed only, it stays as it was.
        EXPECT_TRUE(std::regex_match(
            number,
            std::regex(v.record ? "jane\\.doe1000000000-[0-9a-f]{16}" : "jane\\.doe1000000000")))
            << number;
        // Nothing below the document root; in the orders folder beside it, each file for the
        // web server's user alone.
        EXPECT_TRUE(fs::is_empty(docRoot));
        std::map<std::string, std::string> want = {
            {"trolvane-orders", "700"},
            {"trolvane-orders/.htaccess", "644"},
            {"trolvane-orders/forminp.txt", "600"},
        };
        if (v.record) {
            want["trolvane-orders/" + number] = "600";
            want["trolvane-orders/.acknowledged"] = "600";  // the acknowledgements' count
        }
        EXPECT_EQ(files(), want);
        EXPECT_TRUE(contains(readFile(ordersDir / "forminp.txt"), number + " 2   $12.50   A-100"));

        if (!v.record)
            continue;
        // The shopper's status query: the number and the address it was placed with.
        const CgiResponse mine = cart(formBody({{"sc_action", "ordr_status"},
                                                {"orderNo", number},
                                                {"User_email", "jane.doe@example.org"}}));
        EXPECT_TRUE(contains(mine.body, "Order received. Clearance waiting.")) << mine.body;
        for (const FormFields& other :
             {FormFields{{"sc_action", "ordr_status"}, {"orderNo", number}},
              FormFields{{"sc_action", "ordr_status"}, {"orderNo", number}, {"vendor", "vendor"}},
              FormFields{{"sc_action", "ordr_status"},
                         {"orderNo", number},
                         {"User_email", "jane.doe@example.net"}}}) {
            const CgiResponse theirs = cart(formBody(other));
            EXPECT_FALSE(contains(theirs.body, "Clearance waiting")) << formBody(other);
            EXPECT_TRUE(contains(theirs.body, "mailto:")) << theirs.body;
        }
    }
}

// A collected-orders file that another user made first, or a link put in its place, is not
// written to.
TEST_F(ScriptAttack, CollectedOrdersAreNeverWrittenThroughALinkOrIntoAnotherUsersFile) {
    use({Language::English, ServerKind::Unix, false, false});
    fs::create_directories(ordersDir);
    const fs::path decoy = dir / "decoy.txt";
    writeFile(decoy, "");
    fs::create_symlink(decoy, ordersDir / "forminp.txt");
    EXPECT_TRUE(contains(cart(order("a@example.org")).body, "Mail has been sent."));
    EXPECT_EQ(readFile(decoy), "");

    fs::remove(ordersDir / "forminp.txt");
    writeFile(ordersDir / "forminp.txt", "");
    fs::permissions(ordersDir / "forminp.txt", fs::perms::all);
    ASSERT_EQ(chown((ordersDir / "forminp.txt").c_str(), 65534, 65534), 0);
    EXPECT_TRUE(contains(cart(order("a@example.org")).body, "Mail has been sent."));
    EXPECT_EQ(readFile(ordersDir / "forminp.txt"), "");
}

// An orders folder configured inside the document root: the cart records nothing and says so
// inside its page, the order is still mailed, and the administration script tells the owner.
TEST_F(ScriptAttack, AFolderInsideTheDocumentRootIsRefused) {
    settings.ordersFolder = "Zqv";
    settings.collectOrders = false;
    use({Language::English, ServerKind::Unix, true, false});
    const CgiResponse r = cart(order("jane.doe@example.org"));
    EXPECT_FALSE(fs::exists(docRoot / "Zqv"));
    EXPECT_EQ(mailCalls().size(), 2u);
    const auto warning = r.body.find("<H1>Warning: The order has not been recorded.</H1>");
    ASSERT_NE(warning, std::string::npos) << r.body;
    EXPECT_GT(warning, r.body.find("<BODY BGCOLOR=\"#C0DCC0\">")) << "inside the page";
    EXPECT_TRUE(contains(r.body, "lies inside the web server's document root"));
    EXPECT_FALSE(contains(r.body, "chmod")) << "no advice to keep the records there";

    const CgiResponse owner = act({{"sc_action", "pending_orders"}});
    EXPECT_TRUE(contains(owner.body, "lies inside the web server's document root")) << owner.raw;
    EXPECT_FALSE(fs::exists(docRoot / "Zqv"));
}

// The owner password reaches the script as typed, "%" and all.
TEST_F(ScriptAttack, APasswordHoldingPercentGroupsLogsIn) {
    fs::create_directories(ordersDir);
    for (const std::string typed : {"%41", "100%25 sure"}) {
        password = typed;
        const CgiResponse r = act({{"sc_action", "pending_orders"}});
        EXPECT_FALSE(contains(r.body, "Authorization error")) << typed << r.body;
        EXPECT_TRUE(contains(r.body, "Order status report")) << typed;
    }
}

}  // namespace
}  // namespace trolvane::test
