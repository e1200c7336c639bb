// Orders recorded by the cart script when the owner chooses so, read by the
// administration script: the record, its directory, and orders that must not replace
// one another.
#include <algorithm>
#include <regex>
#include <sstream>

#include "admin_harness.h"
#include "cgi/cart_script.h"
#include "cgi/cart_script_options.h"

namespace trolvane::test {
namespace {

// Two items, the mug before the tea. The record checked below lists them the other way round, as
// "1 Tea;2 Blue mug;".
const std::string kCart =
    "ShoppingBasket=|sales@shop.example,2,12.50,Blue mug,A-100||sales@shop.example,1,4.00,Tea,"
    "C-9|";

// Adds the cart script to the administration fixture. Both scripts use the same orders directory,
// so what order() records can be read from disk with recordedNumbers() or through the
// administration script with act().
class OrderRecording : public AdminScriptTest {
  protected:
    void SetUp() override {
        AdminScriptTest::SetUp();
        // With the folder gone, the mode and the .htaccess checked below come from the cart script
        // and not from the base SetUp.
        fs::remove_all(ordersDir);  // the cart script makes it
        settings.orderEmail = "sales@shop.example";
        settings.collectOrders = false;
        settings.recordOrders = true;
        cartScript = dir / "trolvane.cgi";
    }

    // Writes the cart script anew from settings on each call, so a test may change settings
    // between orders, then posts the order form with the cart as a cookie. The time passed in is
    // fixed, which makes the number and date of an order predictable and puts all orders of a test
    // in the same second.
    CgiResponse order(const std::string& name, const std::string& email) {
        std::ostringstream text;
        if (!writeCartScript(text, cartScriptOptions(settings)))
            throw std::runtime_error("cart writer failed");
        writeFile(cartScript, text.str());
        const std::string body = formBody({{"sc_action", "send_order"},
                                           {"referer", "http://shop/cat.html"},
                                           {"taxRate", "10"},
                                           {"delivery", "5"},
                                           {"User_name", name},
                                           {"User_email", email},
                                           {"PayMethod", "Check via mail"}});
        return parseCgiOutput(
            runProgram({perlProgram(), cartScript.string()},
                       environment({"CONTENT_LENGTH=" + std::to_string(body.size()),
                                    "HTTP_COOKIE=" + kCart, "TROLVANE_TEST_TIME=1000000000",
                                    "TROLVANE_TEST_DATE=Sun Sep  9 01:46:40 UTC 2001"}),
                       body, dir));
    }

    // The order numbers recorded, in name order.
    std::vector<std::string> recordedNumbers() const {
        // Names with a leading dot, such as .htaccess and .acknowledged, are no orders. The order
        // of a directory listing is unspecified, hence the sort. The folder must exist, or the
        // iterator throws.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(ordersDir))
            if (!entry.path().filename().string().starts_with("."))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path cartScript;
};

// The entries of the orders directory other than the cart script's count of acknowledgements.
long entriesBesideTheCounts(const fs::path& dir) {
    return std::count_if(fs::directory_iterator(dir), fs::directory_iterator(),
                         [](const auto& e) { return e.path().filename() != ".acknowledged"; });
}

// Follows one order from the customer's page through the file on disk to the owner's list. The
// name contains "|", the separator of the record: it has to be stored as a space, "Jane Doe", or
// the fields after it would move by one.
TEST_F(OrderRecording, RecordedOrderReachesTheAdministration) {
    const CgiResponse r = order("Jane|Doe", "jane.doe@example.org");
    ASSERT_TRUE(contains(r.body, "Mail has been sent.")) << r.raw << r.err;
    EXPECT_FALSE(contains(r.body, "Warning"));
    const std::vector<std::string> numbers = recordedNumbers();
    ASSERT_EQ(numbers.size(), 1u);
    const std::string number = numbers[0];
    // The number is the address up to the "@", the time in seconds and 16 hex digits: jane.doe,
    // 1000000000, then "-" and the digits.
    EXPECT_TRUE(std::regex_match(number, std::regex("jane\\.doe1000000000-[0-9a-f]{16}")))
        << number;
    EXPECT_TRUE(contains(r.body, "<Font Color=Red>" + number + "</Font>"));
    EXPECT_EQ(readFile(ordersDir / number),
              number +
                  "|Jane Doe|jane.doe@example.org|Sun Sep  9 01:46:40 UTC 2001|"
                  "Order received. Clearance waiting.|1 Tea;2 Blue mug;|\n");
    EXPECT_EQ(fs::status(ordersDir / number).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(contains(readFile(ordersDir / ".htaccess"), "Require all denied"));
    EXPECT_EQ(fs::status(ordersDir).permissions() & fs::perms::all, fs::perms::owner_all);
    // The two are the order record and .htaccess. recordedNumbers() skips names with a leading
    // dot, so a hidden leftover would show up in this count alone.
    EXPECT_EQ(entriesBesideTheCounts(ordersDir), 2) << "no temporary file is left";

    const CgiResponse listed = act({{"sc_action", "pending_orders"}});
    EXPECT_TRUE(contains(listed.body, "Order: " + number + " ")) << listed.body;
    // In the list each ";" of the stored products has become a line break.
    EXPECT_TRUE(contains(listed.body, "<Font Color=Black>1 Tea<br>2 Blue mug<br></Font>"));
}

// SetUp has removed the folder, so its absence afterwards shows that the script did not even
// create it.
TEST_F(OrderRecording, NothingIsRecordedWhenTheChoiceIsOff) {
    settings.recordOrders = false;
    const CgiResponse r = order("Jane Doe", "jane.doe@example.org");
    ASSERT_TRUE(contains(r.body, "Mail has been sent.")) << r.raw << r.err;
    EXPECT_FALSE(fs::exists(ordersDir));
}

// Two customers whose addresses begin alike, ordering in the same second, get order
// numbers of their own: both orders are recorded.
TEST_F(OrderRecording, SameSecondOrdersKeepRecordsOfTheirOwn) {
    // Both addresses begin with jane.doe and the clock stands still, so the numbers can differ
    // only in their last 16 digits. Were they equal, one file would be left and the count below
    // would be 1.
    order("Jane Doe", "jane.doe@example.org");
    const CgiResponse second = order("Jane Other", "jane.doe@example.net");
    EXPECT_FALSE(contains(second.body, "Warning")) << second.body;
    const std::vector<std::string> numbers = recordedNumbers();
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_NE(numbers[0], numbers[1]);
}

TEST_F(OrderRecording, OrderNumbersThatNameNoOrderFileAreNotRecorded) {
    // The part before the "@" begins the order number, so these would give a hidden file or a name
    // with a path separator in it.
    for (const std::string email : {".hidden@example.org", "a/b@example.org", "a\\b@example.org"}) {
        fs::remove_all(ordersDir);
        fs::create_directories(ordersDir);
        // Such an address is no plain address: the order is refused before it is recorded.
        const CgiResponse r = order("Jane Doe", email);
        EXPECT_TRUE(contains(r.body, "Invalid User E_mail.")) << email << r.body << r.err;
        // Looks at the whole folder, because recordedNumbers() would pass over a file named
        // .hidden.
        EXPECT_TRUE(fs::is_empty(ordersDir)) << email;
    }
}

// Goes through each language with both kinds of server, with recordOrders still on from SetUp. A
// script that does not compile is reported and the loop goes on, while a failing writer ends the
// test.
TEST_F(OrderRecording, EveryScriptThatRecordsPassesPerlCompileCheck) {
    for (const auto& [language, name] : kLanguages)
        for (const ServerKind server : {ServerKind::Unix, ServerKind::WindowsNT}) {
            settings.language = language;
            settings.webServer = server;
            std::ostringstream text;
            ASSERT_TRUE(writeCartScript(text, cartScriptOptions(settings)));
            writeFile(cartScript, text.str());
            // With -c perl compiles the script without running its main code, so no form, cookie
            // or CGI variables are needed.
            const ProgramRun run =
                runProgram({perlProgram(), "-c", cartScript.string()}, {"PATH=/usr/bin:/bin"});
            EXPECT_EQ(run.status, 0) << name << "\n" << run.err;
        }
}

}  // namespace
}  // namespace trolvane::test
