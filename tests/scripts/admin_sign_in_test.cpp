// The administration script's sign-in, run as CGI requests under the real perl: the
// password once, then a session token in every page; forged, stale and cross-site
// requests refused; wrong passwords slowed down per client address and overall.
#include <chrono>
#include <regex>
#include <thread>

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

}  // namespace
}  // namespace trolvane::test
