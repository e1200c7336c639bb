// Paying online, run under the real perl as CGI against the payment stand-in over https: the
// order waits until the provider says it is paid, then is mailed and recorded once.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "cgi/cart_script.h"
#include "cgi/cart_script_options.h"
#include "tests/support/cgi_harness.h"

extern char** environ;

namespace trolvane::test {
namespace {

constexpr const char* kKey = "sk_test_paysecret";
constexpr const char* kWebhookSecret = "whsec_paysecret";
constexpr const char* kCart = "ShoppingBasket=|sales@shop.example,2,12.50,Green tea,T-1|";

class PayOnlineTest : public testing::Test {
  protected:
    TempDir dir{"pay-online"};
    fs::path script = dir / "docroot/cart.cgi";
    fs::path orders = dir / "orders";
    fs::path mails = dir / "mails";
    std::string base;
    pid_t standin = -1;

    void SetUp() override {
        fs::create_directories(dir / "docroot");
        fs::create_directories(mails);
        fs::create_directories(orders);
        fs::permissions(orders, fs::perms::owner_all, fs::perm_options::replace);
        const ProgramRun cert = runProgram(
            {"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
             (dir / "key.pem").string(), "-out", (dir / "cert.pem").string(), "-days", "1", "-subj",
             "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
            {"PATH=/usr/bin:/bin"});
        ASSERT_EQ(cert.status, 0) << cert.err;
        startStandin();
        writeConf(true);
        writeCaptureMailer(dir / "mailer", mails, false);
        CartScriptOptions o = cartScriptOptions(settings());
        o.recordOrders = true;
        o.ordersFolder = orders.string();
        o.unixMailProgram = (dir / "mailer").string();
        o.perlProgram = perlProgram();
        o.payOnline = {.provider = PaymentProvider::Stripe,
                       .live = false,
                       .currencyCode = "EUR",
                       .scriptUrl = "https://shop.example/cart.cgi"};
        std::ostringstream text;
        ASSERT_TRUE(writeCartScript(text, o));
        writeFile(script, text.str());
    }

    void TearDown() override {
        if (standin > 0) {
            kill(standin, SIGTERM);
            waitpid(standin, nullptr, 0);
        }
    }

    static Settings settings() {
        Settings s;
        s.orderEmail = "sales@shop.example";
        s.enquiryEmail = "info@shop.example";
        return s;
    }

    void startStandin() {
        const std::string program = (sourceDir() / "tests/support/payment-standin").string();
        const std::string portFile = (dir / "port").string();
        const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
        std::vector<std::string> args = {program,
                                         "--port-file",
                                         portFile,
                                         "--tls-cert",
                                         cert,
                                         "--tls-key",
                                         key,
                                         "--stripe-key",
                                         kKey,
                                         "--stripe-webhook",
                                         "http://127.0.0.1:9/unreachable",
                                         "--stripe-webhook-secret",
                                         kWebhookSecret};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&standin, program.c_str(), &actions, nullptr, argv.data(), environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 100 && !fs::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string port = readFile(portFile);
        port.erase(port.find_last_not_of("\n") + 1);
        base = "https://127.0.0.1:" + port;
    }

    void writeConf(bool trusted) {
        std::ofstream(orders / "payment.conf")
            << "secret_key = " << kKey << "\nwebhook_secret = " << kWebhookSecret
            << "\napi_base = " << base << "\n"
            << (trusted ? "ca_file = " + (dir / "cert.pem").string() + "\n" : "");
        fs::permissions(orders / "payment.conf", fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
    }

    CgiResponse run(const std::vector<std::string>& env, const std::string& body = {},
                    const std::vector<std::string>& extraLib = {}) {
        std::vector<std::string> all = {"DOCUMENT_ROOT=" + (dir / "docroot").string(),
                                        "SCRIPT_NAME=/cart.cgi", "REMOTE_ADDR=127.0.0.1",
                                        "TROLVANE_TEST_DATE=Sun Sep  9 01:46:40 UTC 2001",
                                        "CONTENT_LENGTH=" + std::to_string(body.size())};
        for (const auto& lib : extraLib) all.push_back(lib);
        all.insert(all.end(), env.begin(), env.end());
        return parseCgiOutput(runProgram({perlProgram(), script.string()}, cgiEnvironment(all),
                                         body, dir / "docroot"));
    }

    CgiResponse sendOrder(const std::vector<std::string>& extraLib = {}) {
        const std::string body = formBody({{"sc_action", "send_order"},
                                           {"referer", "http://shop.example/"},
                                           {"taxRate", "0"},
                                           {"delivery", "4.50"},
                                           {"User_name", "Jane Doe"},
                                           {"User_email", "jane@example.org"},
                                           {"Address", "1 Tea Road"},
                                           {"PayMethod", "Pay online"},
                                           {"CardNo", "4111111111111111"}});
        return run({std::string("HTTP_COOKIE=") + kCart, "TROLVANE_TEST_TIME=1000000000",
                    "CONTENT_TYPE=application/x-www-form-urlencoded"},
                   body, extraLib);
    }

    CgiResponse get(const std::string& query) {
        return run(
            {"REQUEST_METHOD=GET", "QUERY_STRING=" + query, std::string("HTTP_COOKIE=") + kCart});
    }

    // The stand-in's answer to a POST, its headers included.
    std::string standinPost(const std::string& path, const std::string& fields) {
        const ProgramRun run = runProgram({"/usr/bin/curl", "-s", "-i", "--cacert",
                                           (dir / "cert.pem").string(), "-d", fields, base + path},
                                          {"PATH=/usr/bin:/bin"});
        return run.out;
    }

    std::string header(const CgiResponse& r, const std::string& name) {
        for (const auto& h : r.headers)
            if (h.starts_with(name + ": "))
                return h.substr(name.size() + 2);
        return {};
    }

    // The session the shopper was sent to, after paying (or not) on its page.
    std::string paidSession(const std::string& choice = "pay") {
        const CgiResponse sent = sendOrder();
        const std::string location = header(sent, "Location");
        EXPECT_TRUE(location.starts_with(base + "/pay/cs_test_")) << sent.raw << sent.err;
        const std::string id = location.substr(location.rfind('/') + 1);
        standinPost("/pay/" + id, "choice=" + choice);
        return id;
    }

    // The last notification the stand-in made, as the script receives it.
    CgiResponse deliverLastNotification() {
        const ProgramRun events =
            runProgram({"/usr/bin/curl", "-s", "--cacert", (dir / "cert.pem").string(),
                        base + "/control/events"},
                       {"PATH=/usr/bin:/bin"});
        const std::string dump = (dir / "event.json").string();
        // The payload and signature of the last event, through perl's JSON::PP.
        const ProgramRun pick = runProgram({perlProgram(), "-MJSON::PP", "-e",
                                            "local $/; my $e = decode_json(<STDIN>)->[-1]; print "
                                            "$e->{headers}{'Stripe-Signature'}, "
                                            "\"\\n\", $e->{payload}"},
                                           {"PATH=/usr/bin:/bin"}, events.out);
        const std::size_t cut = pick.out.find('\n');
        return run({"QUERY_STRING=sc_action=pay_notify", "CONTENT_TYPE=application/json",
                    "HTTP_STRIPE_SIGNATURE=" + pick.out.substr(0, cut)},
                   pick.out.substr(cut + 1));
    }

    void deliverMode(const std::string& mode) { standinPost("/control/deliver", "mode=" + mode); }

    // The number of the order waiting for its payment (the last one sent).
    std::string order() {
        fs::file_time_type newest = fs::file_time_type::min();
        std::string name;
        for (const auto& e : fs::directory_iterator(orders / "pending"))
            if (e.last_write_time() >= newest) {
                newest = e.last_write_time();
                name = e.path().filename().string();
            }
        return name;
    }

    bool anyPaid() { return fs::exists(orders / "paid") && !fs::is_empty(orders / "paid"); }
};

TEST_F(PayOnlineTest, SendingTheOrderLeavesItPendingAndGoesToTheProvider) {
    const CgiResponse sent = sendOrder();
    EXPECT_EQ(header(sent, "Status"), "303 See Other") << sent.raw << sent.err;
    EXPECT_TRUE(header(sent, "Location").starts_with(base + "/pay/"));
    EXPECT_TRUE(sent.setCookies().empty());  // the cart stays
    EXPECT_TRUE(readMailCalls(mails).empty());
    ASSERT_TRUE(order().starts_with("jane1000000000")) << order();
    const fs::path pending = orders / "pending" / order();
    ASSERT_TRUE(fs::exists(pending));
    EXPECT_EQ(fs::status(pending).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string record = readFile(pending);
    EXPECT_NE(record.find("\"amount\":2950"), std::string::npos) << record;
    EXPECT_EQ(record.find("4111"), std::string::npos) << "no card field in the pending record";
    EXPECT_FALSE(anyPaid());
}

// Return and notification in both orders: one owner mail, one acknowledgement, one record.
TEST_F(PayOnlineTest, PaidOrderIsFinishedExactlyOnce) {
    for (const bool notificationFirst : {false, true}) {
        SCOPED_TRACE(notificationFirst);
        fs::remove_all(orders / "pending");
        fs::remove_all(orders / "paid");
        fs::remove_all(mails);
        fs::create_directories(mails);
        deliverMode("now");
        const std::string id = paidSession();
        CgiResponse first, second;
        const std::string query = "sc_action=pay_return&order=" + order() + "&id=" + id;
        if (notificationFirst) {
            first = deliverLastNotification();
            second = get(query);
            EXPECT_NE(second.body.find("payment has been received"), std::string::npos)
                << second.raw;
        } else {
            first = get(query);
            EXPECT_NE(first.body.find(order()), std::string::npos) << first.raw << first.err;
            second = deliverLastNotification();
            EXPECT_NE(second.body.find("done"), std::string::npos) << second.raw;
        }
        EXPECT_TRUE(fs::exists(orders / "paid" / order()));
        EXPECT_TRUE(fs::exists(orders / order()));
        const auto calls = readMailCalls(mails);
        ASSERT_EQ(calls.size(), 2u) << first.raw << second.raw;
        EXPECT_NE(calls[0].message.find("Payment   =   paid online, Stripe, " + id + ", 29.50 EUR"),
                  std::string::npos)
            << calls[0].message;
        EXPECT_EQ(calls[0].message.find("4111"), std::string::npos);
    }
}

TEST_F(PayOnlineTest, ForgedStaleAndTamperedNotificationsPayNothing) {
    for (const std::string mode : {"tampered", "stale"}) {
        SCOPED_TRACE(mode);
        deliverMode(mode);
        paidSession();
        const CgiResponse answer = deliverLastNotification();
        EXPECT_EQ(header(answer, "Status"), "400 Bad Request") << answer.raw << answer.err;
        EXPECT_FALSE(anyPaid());
        EXPECT_TRUE(readMailCalls(mails).empty());
    }
}

TEST_F(PayOnlineTest, CancelAndPendingPaymentsKeepTheCart) {
    const std::string cancelled = paidSession("cancel");
    const CgiResponse back = get("sc_action=pay_cancel&order=" + order());
    EXPECT_NE(back.body.find("The payment was cancelled"), std::string::npos) << back.raw;
    EXPECT_NE(back.body.find("Green tea"), std::string::npos);
    EXPECT_TRUE(back.setCookies().empty());
    const std::string id = paidSession("later");
    const CgiResponse later = get("sc_action=pay_return&order=" + order() + "&id=" + id);
    EXPECT_NE(later.body.find("being confirmed"), std::string::npos) << later.raw << later.err;
    EXPECT_TRUE(readMailCalls(mails).empty());
    EXPECT_FALSE(anyPaid());
}

TEST_F(PayOnlineTest, AnUntrustedCertificateIsRefusedAndNoSecretReachesThePage) {
    writeConf(false);
    const CgiResponse sent = sendOrder();
    EXPECT_EQ(header(sent, "Location"), "");
    EXPECT_NE(sent.body.find("Paying online is not possible"), std::string::npos) << sent.raw;
    EXPECT_EQ(sent.raw.find(kKey), std::string::npos);
    EXPECT_EQ(readFile(script).find(kKey), std::string::npos);
}

TEST_F(PayOnlineTest, WithoutIoSocketSslCurlCarriesTheRequestAndNoSecretInItsArguments) {
    // A module folder in which IO::Socket::SSL cannot be loaded, and a curl that notes its
    // arguments before it runs.
    fs::create_directories(dir / "lib/IO/Socket");
    writeFile(dir / "lib/IO/Socket/SSL.pm", "die \"hidden\\n\";\n");
    fs::create_directories(dir / "bin");
    writeFile(dir / "bin/curl", "#!/bin/sh\necho \"$@\" >> " + (dir / "curl-args").string() +
                                    "\nexec /usr/bin/curl \"$@\"\n");
    fs::permissions(dir / "bin/curl", fs::perms::owner_all);
    const CgiResponse sent = sendOrder(
        {"PERL5LIB=" + (dir / "lib").string() + ":" + (sourceDir() / "tests/scripts").string(),
         "PATH=" + (dir / "bin").string() + ":/usr/bin:/bin"});
    EXPECT_TRUE(header(sent, "Location").starts_with(base + "/pay/")) << sent.raw << sent.err;
    const std::string args = readFile(dir / "curl-args");
    EXPECT_EQ(args, "-K -\n");
}

}  // namespace
}  // namespace trolvane::test
