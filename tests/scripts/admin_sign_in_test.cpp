// The administration script's sign-in, run as CGI requests under the real perl: the
// password once, then a session token in every page; forged, stale and cross-site
// requests refused; wrong passwords slowed down per client address and overall.
#include <chrono>
#include <regex>
#include <thread>

#include "core/encoding.h"

#include "admin_harness.h"

namespace trolvane::test {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

const std::string kSignIn = "TROLVANE_TEST_TIME=1700000000";
std::string at(int seconds) {
    return "TROLVANE_TEST_TIME=" + std::to_string(1700000000 + seconds);
}
const std::string kAuthorizationError = "<h1>Authorization error! - Incorrect Password";
const std::string kSessionEnded = "<h1>Your session has ended</h1>";
const std::string kLockedOut = "<h1>Too many wrong passwords</h1>";

class AdminSignIn : public AdminScriptTest {
  protected:
    void SetUp() override {
        AdminScriptTest::SetUp();
        settings.adminScriptAddress = "salesadm.cgi";
        password = "Tea at 4 o'clock";
        writeOrder("jane1", "Jane Doe", "jane@example.org");
        writeFile(ordersDir / "supply.txt", "A-100|<Font Color=Green><B>In Stock</B></Font>|\n");
    }
    // A request with the token in place of the password, as the script's forms post it.
    CgiResponse withSession(Fields fields, const std::string& token,
                            std::vector<std::string> env = {}) {
        fields.emplace_back("session", token);
        return post(formBody(fields), env);
    }
    std::string signIn() {
        const std::string token = sessionIn(act({{"sc_action", "pending_orders"}}, {kSignIn}).body);
        EXPECT_EQ(token.size(), 32u);
        return token;
    }
    // The password as it stands, as a form posts it and as a page would escape it.
    bool holdsPassword(const std::string& page) const {
        return contains(page, password) || contains(page, "Tea at 4 o&#39;clock") ||
               contains(page, formBody({{"p", password}}).substr(2));
    }
};

// After the password every page the owner can reach carries the token and never the
// password; each form it prints posts the token back and is answered.
TEST_F(AdminSignIn, PagesCarryTheSessionAndNeverThePassword) {
    const CgiResponse first = act({{"sc_action", "ordr_status"}, {"orderNo", "jane1"}}, {kSignIn});
    const std::string token = sessionIn(first.body);
    ASSERT_EQ(token.size(), 32u) << first.body;
    EXPECT_FALSE(holdsPassword(first.body));
    EXPECT_NE(signIn(), token) << "every sign-in starts a session of its own";
    const Fields steps[] = {
        {{"sc_action", "pending_orders"}},
        {{"sc_action", "display_change_status"}, {"orderNo", "jane1"}},
        {{"sc_action", "update_database"}, {"orderNo", "jane1"}, {"order_status", "Shipped"}},
        {{"sc_action", "update_database"}, {"orderNo", "nobody"}, {"order_status", "x"}},
        {{"sc_action", "stock_take"}},
        {{"sc_action", "stock_take_alter"},
         {"catNo1", "A-100"},
         {"stock1", "<Font Color_Green><B>In Stock</B></Font>"},
         {"catNo1", "B-200"},
         {"catNo2", ""},
         {"catNo3", ""},
         {"catNo4", ""},
         {"catNo5", ""},
         {"catNo6", ""}},
        {{"sc_action", "delete_order_by_vendor"}, {"orderNo", "jane1"}},
    };
    for (const Fields& step : steps) {
        const CgiResponse r = withSession(step, token, {at(60)});
        SCOPED_TRACE(step[0].second);
        EXPECT_FALSE(holdsPassword(r.body)) << r.body;
        EXPECT_FALSE(contains(r.body, kAuthorizationError) || contains(r.body, kSessionEnded))
            << r.body;
        if (contains(r.body, "<Form")) {
            EXPECT_EQ(sessionIn(r.body), token) << r.body;
        }
    }
    EXPECT_EQ(readFile(ordersDir / "supply.txt"),
              "A-100|<Font Color=Green><B>In Stock</B></Font>|\n"
              "B-200|<Font Color=Green><B>In Stock</B></Font>|\n");
    EXPECT_TRUE(contains(readFile(ordersDir / "orders.txt"), "|Shipped|"));
    // The sign-in records are the script user's alone and hold no token as it is.
    for (const char* file : {".salesadm-sessions", ".salesadm-passwords", ".salesadm-guard.lock"}) {
        EXPECT_EQ(fs::status(ordersDir / file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << file;
        EXPECT_FALSE(contains(readFile(ordersDir / file), token)) << file;
    }
}

// Requests that do not come from a live session change nothing: a token made up or
// taken from another script, one left unused too long, and a cross-site form, which
// can carry neither the token nor the password.
TEST_F(AdminSignIn, RequestsWithoutALiveSessionAreRefused) {
    const std::string token = signIn();
    struct Case {
        std::string name, token, time, shown;
    };
    const Case cases[] = {
        {"a made-up token", "0123456789abcdef0123456789abcdef", at(1), kSessionEnded},
        {"a token changed in its last digit", token.substr(0, 31) + (token[31] == '0' ? "1" : "0"),
         at(1), kSessionEnded},
        {"a token of another form", token + "00", at(1), kSessionEnded},
        {"idle for longer than 30 minutes", token, at(1801), kSessionEnded},
        {"a cross-site form", "", at(1), kAuthorizationError},
    };
    const auto before = tree();
    for (const Case& c : cases) {
        const CgiResponse r = withSession(
            {{"sc_action", "update_database"}, {"orderNo", "jane1"}, {"order_status", "Stolen"}},
            c.token, {c.time, anotherClient()});
        EXPECT_TRUE(contains(r.body, c.shown)) << c.name << "\n" << r.body;
        EXPECT_EQ(tree(), before) << c.name;
    }
    // The expired session is gone; a fresh one lasts while it is used.
    const std::string fresh = signIn();
    for (int minute : {29, 58, 87})
        EXPECT_TRUE(contains(
            withSession({{"sc_action", "pending_orders"}}, fresh, {at(minute * 60)}).body, "jane1"))
            << minute;
    EXPECT_TRUE(contains(withSession({{"sc_action", "pending_orders"}}, token, {at(60)}).body,
                         kSessionEnded));
}

// Five wrong passwords from one address within ten minutes shut that address out for ten
// minutes, the right password too; other addresses are not affected.
TEST_F(AdminSignIn, WrongPasswordsLockOutTheirAddressOnly) {
    const std::string stranger = "REMOTE_ADDR=198.51.100.7";
    const std::string owner = "REMOTE_ADDR=203.0.113.5";
    const auto tryPassword = [&](const std::string& typed, const std::string& client, int time) {
        return post(formBody({{"sc_action", "pending_orders"}, {"owner_password", typed}}),
                    {client, at(time)})
            .body;
    };
    struct Step {
        std::string typed, client;
        int time;
        std::string shown;
    };
    const Step steps[] = {
        {"guess1", stranger, 0, kAuthorizationError},
        {"guess2", stranger, 60, kAuthorizationError},
        {"guess3", stranger, 120, kAuthorizationError},
        {"guess4", stranger, 180, kAuthorizationError},
        {password, owner, 200, "jane1"},
        {"guess5", stranger, 240, kAuthorizationError},
        {password, stranger, 241, kLockedOut},
        {"guess6", stranger, 600, kLockedOut},
        {password, owner, 601, "jane1"},
        {"owner's typo", owner, 602, kAuthorizationError},
        {password, stranger, 840, "jane1"},  // ten minutes after the fifth
        // Four wrong ones spread over more than ten minutes never add up to five.
        {"a", stranger, 900, kAuthorizationError},
        {"b", stranger, 1200, kAuthorizationError},
        {"c", stranger, 1500, kAuthorizationError},
        {"d", stranger, 1800, kAuthorizationError},
        {"e", stranger, 1801, kAuthorizationError},
        {password, stranger, 1802, "jane1"},
    };
    for (const Step& s : steps)
        EXPECT_TRUE(contains(tryPassword(s.typed, s.client, s.time), s.shown))
            << s.typed << " from " << s.client << " at " << s.time;
}

// The token's random source: /dev/urandom; on Windows NT, where there is none, two GUIDs of
// the system's; without either no session is started and nothing is shown.
TEST_F(AdminSignIn, TokenComesFromTheSystemsRandomSource) {
    const fs::path modules = dir / "modules";
    fs::create_directories(modules);
    writeFile(modules / "Win32.pm",
              "package Win32;\nmy $n = 0;\nsub GuidGen { $n++; return sprintf("
              "'{%08X-0000-4000-8000-%012X}', $$, $n); }\n1;\n");
    const std::string withModules =
        "PERL5LIB=" + (sourceDir() / "tests/scripts").string() + ":" + modules.string();
    struct Case {
        std::string name;
        ServerKind server;
        bool urandom;
        bool session;
    };
    const Case cases[] = {
        {"UNIX", ServerKind::Unix, true, true},
        {"Windows NT", ServerKind::WindowsNT, true, true},
        {"Windows NT without /dev/urandom", ServerKind::WindowsNT, false, true},
        {"UNIX without /dev/urandom", ServerKind::Unix, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.webServer = c.server;
        scriptEdits.clear();
        if (!c.urandom)
            scriptEdits = {{"\"/dev/urandom\"", "\"/nonexistent/urandom\""}};
        const CgiResponse r =
            act({{"sc_action", "pending_orders"}}, {withModules, anotherClient()});
        EXPECT_EQ(sessionIn(r.body).size(), c.session ? 32u : 0u) << r.body << r.err;
        EXPECT_EQ(contains(r.body, "No session could be started"), !c.session) << r.body;
        EXPECT_EQ(contains(r.body, "jane1"), c.session);
    }
}

// Across all addresses at most one password is checked a second: three wrong passwords
// sent at once take two seconds more than one does. Run with the real clock and sleep.
TEST_F(AdminSignIn, AtMostOnePasswordCheckASecond) {
    writeScript();
    const auto run = [&](int n, CgiResponse& response) {
        const std::string body =
            formBody({{"sc_action", "pending_orders"}, {"owner_password", "guess"}});
        response = parseCgiOutput(runProgram(
            {perlProgram(), script.string()},
            environment({"CONTENT_LENGTH=" + std::to_string(body.size()),
                         "PERL5OPT=-MAdminFileFaults", "REMOTE_ADDR=192.0.2." + std::to_string(n)}),
            body, dir));
    };
    const auto start = std::chrono::steady_clock::now();
    CgiResponse responses[3];
    std::vector<std::thread> threads;
    for (int n = 0; n < 3; ++n) threads.emplace_back(run, n + 1, std::ref(responses[n]));
    for (auto& t : threads) t.join();
    const auto took = std::chrono::steady_clock::now() - start;
    for (const CgiResponse& r : responses) EXPECT_TRUE(contains(r.body, kAuthorizationError));
    // Three checks in three different clock seconds: the first may come at the end of its
    // second, so more than one second passes, not necessarily two.
    EXPECT_GT(took, std::chrono::seconds(1));
}

// Password checks wait for their turn with the guard's lock released: while wrong passwords
// from many addresses (IPv4 and IPv6) sleep through their turns, the signed-in owner's
// change is answered, and no process ever sleeps holding a lock, the script's closing pause
// included. Run with the real clock.
TEST_F(AdminSignIn, PasswordChecksNeverStallTheSignedInOwner) {
    const fs::path watch = dir / "watch";
    fs::create_directories(watch);
    const auto environmentWith = [&](const std::string& body, const std::string& client) {
        return environment({"CONTENT_LENGTH=" + std::to_string(body.size()),
                            "PERL5OPT=-MAdminFileFaults -MLocalMailers -MGuardWatch",
                            "TROLVANE_WATCH_DIR=" + watch.string(), "REMOTE_ADDR=" + client});
    };
    // Signed in on the real clock, as the requests below run on it.
    const std::string token = sessionIn(act({{"sc_action", "pending_orders"}}).body);
    ASSERT_EQ(token.size(), 32u);
    const std::vector<std::string> clients = {"192.0.2.1", "192.0.2.2",     "2001:db8:1::7",
                                              "192.0.2.3", "2001:db8:2::7", "192.0.2.4"};
    std::vector<CgiResponse> guesses(clients.size());
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < clients.size(); ++n)
        threads.emplace_back([&, n] {
            const std::string body =
                formBody({{"sc_action", "pending_orders"}, {"owner_password", "guess"}});
            guesses[n] = parseCgiOutput(runProgram({perlProgram(), script.string()},
                                                   environmentWith(body, clients[n]), body, dir));
        });
    const auto sleeping = [&] {
        return std::count_if(
            fs::directory_iterator(watch), fs::directory_iterator(),
            [](const auto& e) { return e.path().filename().string().starts_with("sleeping."); });
    };
    // Several checks wait at once: their turns were given out and the lock let go.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sleeping() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(sleeping(), 3) << "the password checks did not wait side by side";
    // The owner changes an order, which takes the orders' lock as well.
    const std::string body = formBody({{"sc_action", "update_database"},
                                       {"orderNo", "jane1"},
                                       {"order_status", "Shipped"},
                                       {"session", token}});
    const CgiResponse owner = parseCgiOutput(runProgram(
        {perlProgram(), script.string()}, environmentWith(body, "127.0.0.1"), body, dir));
    const auto stillSleeping = sleeping();
    for (auto& t : threads) t.join();
    EXPECT_TRUE(contains(owner.body, "Changed status report for")) << owner.body;
    EXPECT_GE(stillSleeping, 1) << "the owner's page came only after the password checks";
    for (const CgiResponse& r : guesses) EXPECT_TRUE(contains(r.body, kAuthorizationError));
    for (const auto& entry : fs::directory_iterator(watch))
        EXPECT_FALSE(entry.path().filename().string().starts_with("held."))
            << "a process slept holding a lock";
}

// A session ends when the owner signs out, eight hours after it began however busy, and
// when a request comes from another address than the one it began at (for IPv6 another
// /64 network), unless the owner switched that binding off.
TEST_F(AdminSignIn, SessionEndsOnSignOutAfterItsLifetimeAndAtAnotherAddress) {
    const auto from = [](const std::string& address) { return "REMOTE_ADDR=" + address; };
    const auto shows = [&](const std::string& token, std::vector<std::string> env) {
        return withSession({{"sc_action", "pending_orders"}}, token, env).body;
    };
    struct Case {
        std::string name;
        bool bound;
        std::string signedInAt, askedFrom;
        bool answered;
    };
    const Case cases[] = {
        {"the same IPv4 address", true, "203.0.113.5", "203.0.113.5", true},
        {"another IPv4 address", true, "203.0.113.5", "203.0.113.6", false},
        {"the same IPv6 /64", true, "2001:db8:1:2::5", "2001:db8:1:2:ffff:0:0:9", true},
        {"the same IPv6 address written short", true, "2001:0db8:0001:0002::5", "2001:db8:1:2::5",
         true},
        {"another IPv6 /64", true, "2001:db8:1:2::5", "2001:db8:1:3::5", false},
        {"IPv4 and IPv6", true, "203.0.113.5", "::ffff:203.0.113.6", false},
        {"another address, binding off", false, "203.0.113.5", "198.51.100.9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.adminSessionBoundToAddress = c.bound;
        const std::string token =
            sessionIn(act({{"sc_action", "pending_orders"}}, {kSignIn, from(c.signedInAt)}).body);
        ASSERT_EQ(token.size(), 32u);
        const std::string page = shows(token, {at(60), from(c.askedFrom)});
        EXPECT_EQ(contains(page, "jane1"), c.answered) << page;
        EXPECT_EQ(contains(page, kSessionEnded), !c.answered) << page;
    }

    settings.adminSessionBoundToAddress = true;
    const std::string busy = signIn();
    for (int minute = 25; minute < 8 * 60; minute += 25)
        ASSERT_TRUE(contains(shows(busy, {at(minute * 60)}), "jane1")) << minute;
    EXPECT_TRUE(contains(shows(busy, {at(8 * 3600 + 1)}), kSessionEnded));

    const std::string token = signIn();
    const CgiResponse out = withSession({{"sc_action", "sign_out"}}, token, {at(60)});
    EXPECT_TRUE(contains(out.body, "<h1>You have signed out</h1>")) << out.body;
    EXPECT_TRUE(contains(out.body, "<A Href=\"salesadm.html\">Back to the sign-in page</A>"));
    EXPECT_TRUE(contains(shows(token, {at(61)}), kSessionEnded));
    EXPECT_FALSE(
        contains(readFile(ordersDir / ".salesadm-sessions"), "|1700000000|1700000000|127.0.0.1"))
        << "the ended session stays on file";
}

// Every page the script prints is kept by no cache, shown in no other site's frame and
// says the charset of its bytes.
TEST_F(AdminSignIn, EveryPageSaysHowItMayBeKeptAndShown) {
    const std::string token = signIn();
    const std::vector<std::string> wanted = {"Cache-Control: no-store", "X-Frame-Options: DENY",
                                             "Content-Security-Policy: frame-ancestors 'none'",
                                             "Content-type: text/html; charset=windows-1252"};
    struct Case {
        std::string name;
        CgiResponse response;
    };
    const Case cases[] = {
        {"an order",
         withSession({{"sc_action", "ordr_status"}, {"orderNo", "jane1"}}, token, {at(60)})},
        {"the stock list", withSession({{"sc_action", "stock_take"}}, token, {at(60)})},
        {"a wrong password", act({{"sc_action", "pending_orders"}, {"owner_password", "x"}})},
        {"an ended session",
         withSession({{"sc_action", "pending_orders"}}, "0" + token.substr(1), {at(60)})},
        {"a refused status",
         withSession(
             {{"sc_action", "update_database"}, {"orderNo", "jane1"}, {"order_status", "a|b"}},
             token, {at(60)})},
        {"an unknown action", withSession({{"sc_action", "nothing"}}, token, {at(60)})},
        {"a request that is no POST", post("", {"REQUEST_METHOD=GET"})},
        {"signing out", withSession({{"sc_action", "sign_out"}}, token, {at(60)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& header : wanted)
            EXPECT_NE(std::find(c.response.headers.begin(), c.response.headers.end(), header),
                      c.response.headers.end())
                << header << "\n"
                << c.response.raw;
    }
}

// A browser that says the form came from another site is refused for every action that
// changes something; a form of the script's own site, or a request without Origin, is not.
TEST_F(AdminSignIn, ChangesFromAnotherSiteAreRefused) {
    const std::string token = signIn();
    const std::string host = "HTTP_HOST=shop.example:8080";
    struct Case {
        std::string name, origin;
        bool refused;
    };
    const Case cases[] = {
        {"another site", "HTTP_ORIGIN=https://attacker.example", true},
        {"another port", "HTTP_ORIGIN=http://shop.example:8081", true},
        {"a page without an origin", "HTTP_ORIGIN=null", true},
        {"the same host as a prefix", "HTTP_ORIGIN=http://shop.example:8080.attacker.example",
         true},
        {"the script's own site", "HTTP_ORIGIN=http://SHOP.example:8080", false},
        {"no Origin at all", "HTTP_ORIGIN_NOT_SENT=1", false},
    };
    const Fields changes[] = {
        {{"sc_action", "update_database"}, {"orderNo", "jane1"}, {"order_status", "Stolen"}},
        {{"sc_action", "delete_order_by_vendor"}, {"orderNo", "jane1"}},
        {{"sc_action", "stock_take_alter"},
         {"catNo1", "A-100"},
         {"stock1", "<Font Color_Red><B>Out of Stock</B></Font>"},
         {"catNo1", ""},
         {"catNo2", ""},
         {"catNo3", ""},
         {"catNo4", ""},
         {"catNo5", ""},
         {"catNo6", ""}},
        {{"sc_action", "sign_out"}},
    };
    for (const Case& c : cases) {
        for (const Fields& change : changes) {
            SCOPED_TRACE(c.name + ": " + change[0].second);
            writeOrder("jane1", "Jane Doe", "jane@example.org");
            writeFile(ordersDir / "supply.txt",
                      "A-100|<Font Color=Green><B>In Stock</B></Font>|\n");
            const std::string live = c.refused ? token : signIn();
            const auto before = tree();
            const CgiResponse r = withSession(change, live, {host, c.origin, at(60)});
            EXPECT_EQ(r.headers.at(0) == "Status: 403 Forbidden", c.refused) << r.raw;
            EXPECT_EQ(contains(r.body, "This request came from a page of another site."),
                      c.refused);
            if (change[0].second == "sign_out")
                EXPECT_EQ(
                    contains(withSession({{"sc_action", "pending_orders"}}, live, {at(61)}).body,
                             "jane1"),
                    c.refused);
            else
                EXPECT_EQ(tree() == before, c.refused);
        }
    }
    EXPECT_TRUE(
        contains(withSession({{"sc_action", "pending_orders"}}, token, {at(62)}).body, "jane1"))
        << "a refused sign-out ends no session";
}

}  // namespace
}  // namespace trolvane::test
