// The live check against lighttpd serving a published shop, its scripts run as CGI.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include "publish/live_check.h"
#include "tests/publish/servers.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

using namespace trolvane::publish;

class LiveCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        // The document root holds the shop's folder and, wrongly, an orders folder.
        fs::create_directories(m_root / "shop");
        writeFile(m_root / "shop/index.html", "<FORM METHOD=POST ACTION=\"shop.cgi\"></FORM>\n");
        writeFile(m_root / "shop/about.htm", "<p>About</p>\n");
        const std::string ini = (m_dir / "trolvane.ini").string();
        ASSERT_EQ(runCli({"--settings", ini, "settings", "set", "PerlProgram=/usr/bin/perl"}).code,
                  0);
        const CliRun cart =
            runCli({"--settings", ini, "cart", "-o", (m_root / "shop/shop.cgi").string()});
        ASSERT_EQ(cart.code, 0) << cart.err;
        fs::permissions(m_root / "shop/shop.cgi", fs::perms(0755));
        fs::copy(m_root / "shop", m_local);  // the shop's folder here, as published
        fs::create_directories(m_dir / "run");
        writeFile(
            m_dir / "lighttpd.conf",
            "server.modules = ( \"mod_cgi\" )\n"
            "server.document-root = \"" +
                m_root.path().string() +
                "\"\n"
                "server.bind = \"127.0.0.1\"\nserver.port = " +
                std::to_string(m_port) +
                "\n"
                "server.errorlog = \"" +
                (m_dir / "run/error.log").string() +
                "\"\n"
                "mimetype.assign = ( \".html\" => \"text/html\", \".txt\" => \"text/plain\" )\n"
                "cgi.assign = ( \".cgi\" => \"\" )\n");
        m_pid = startProgram({"/usr/sbin/lighttpd", "-D", "-f", (m_dir / "lighttpd.conf").string()},
                             m_dir / "run/lighttpd.log");
        ASSERT_GT(m_pid, 0) << "lighttpd could not be started";
        ASSERT_TRUE(waitForPort(m_port)) << readFile(m_dir / "run/lighttpd.log");
    }
    void TearDown() override {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    std::vector<LiveFault> check(const std::string& ordersFolder = "../trolvane-orders") {
        return checkLiveShop(
            {.folder = m_local,
             .shopAddress = "http://127.0.0.1:" + std::to_string(m_port) + "/shop/",
             .ordersFolder = ordersFolder,
             .collectedOrdersFile = "forminp.txt"});
    }

    TempDir m_dir{"work"};
    TempDir m_root{"www"};
    TempDir m_local{"local"};
    int m_port = freePort();
    int m_pid = 0;
};

TEST_F(LiveCheck, AWorkingShopPasses) {
    std::string said;
    for (const LiveFault& f : check()) said += liveFaultText(f) + "\n";
    EXPECT_EQ(said, "");
}

TEST_F(LiveCheck, FindsAScriptWithoutItsExecuteBitAndServedOrders) {
    fs::permissions(m_root / "shop/shop.cgi", fs::perms(0644));
    fs::create_directories(m_root / "trolvane-orders");
    writeFile(m_root / "trolvane-orders/forminp.txt", "an order");
    fs::remove(m_root / "shop/about.htm");  // in the folder, no longer on the server

    const std::vector<LiveFault> faults = check();
    std::vector<std::pair<LiveFaultKind, std::string>> found;
    for (const LiveFault& f : faults) found.push_back({f.kind, f.address});
    const std::string at = "http://127.0.0.1:" + std::to_string(m_port);
    ASSERT_EQ(found.size(), 3u) << liveFaultText(faults[0]);
    EXPECT_EQ(found[0], std::make_pair(LiveFaultKind::PageNotServed, at + "/shop/about.htm"));
    EXPECT_EQ(found[1].second, at + "/shop/shop.cgi");
    EXPECT_TRUE(found[1].first == LiveFaultKind::ScriptRefused ||
                found[1].first == LiveFaultKind::ScriptFailed);
    EXPECT_TRUE(contains(liveFaultText(faults[1]), "0755")) << liveFaultText(faults[1]);
    EXPECT_EQ(found[2],
              std::make_pair(LiveFaultKind::OrdersServed, at + "/trolvane-orders/forminp.txt"));
}

}  // namespace
}  // namespace trolvane::test
