// A script is sent only to a folder where a probe ran first: published over SFTP to sshd, the
// folder served by lighttpd.
#include <gtest/gtest.h>

#include "publish/publish_job.h"
#include "tests/publish/servers.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

using namespace trolvane::publish;

class ScriptsProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keepPublishDataIn(m_dir / "data");
        writeShop(m_shop);
    }

    // The shop to `folder` under the served root, found by shoppers at `web`.
    PublishRequest request(const std::string& folder, const WebServer& web) const {
        PublishRequest r;
        r.folder = m_shop.path();
        // The same folder is named in two ways: for "shop1" the upload goes to the path of
        // www/shop1 over SFTP, and shoppers find it at /shop1/ on the web server. A probe uploaded
        // through the first can be run through the second.
        r.pagesTo = m_server.address(m_www / folder);
        r.shopAddress = web.address() + "/" + folder + "/";
        r.login.identity = m_server.clientKey().string();
        r.login.knownHosts = (m_dir / "known_hosts").string();
        // Accepts the new server's key without asking; it is recorded under the test's own folder.
        r.login.trustNewHost = [](const std::string&, const std::string&) { return true; };
        return r;
    }

    // Files under the served root left by a probe.
    std::vector<fs::path> probesLeft() const {
        std::vector<fs::path> left;
        for (const auto& entry : fs::recursive_directory_iterator(m_www))
            if (contains(entry.path().filename().string(), "probe"))
                left.push_back(entry.path());
        return left;
    }

    // The order matters: m_www and m_server are built from m_dir, and destruction runs in reverse,
    // so the server goes before the folder it works in.
    TempDir m_dir{"work"};
    TempDir m_shop{"shop"};
    fs::path m_www = m_dir / "www";
    SshServer m_server{m_dir / "sshd"};
};

TEST_F(ScriptsProbeTest, AScriptGoesOnlyWhereAProbeRunsWhichNamesThePerlThatRanIt) {
    struct Row {
        std::string cgi;        // the web server's CGI configuration
        std::string ownPerl;    // the script's first line
        std::string perlFound;  // empty: no probe ran
        const char* says;
    };
    // The rows cover a script naming the Perl that runs, a script naming another Perl, and a web
    // server that runs no CGI at all.
    const Row rows[] = {
        {kRunsCgi, "/usr/bin/perl", "/usr/bin/perl",
         "The scripts' folder runs CGI scripts with /usr/bin/perl."},
        {kRunsCgi, "/usr/local/bin/perl", "/usr/bin/perl",
         "but the scripts name /usr/local/bin/perl in their first line and will not run: set "
         "the Perl path to /usr/bin/perl"},
        {"", "/usr/bin/perl", "", "No script was sent: a test script put in the scripts' folder"},
    };
    // Each row gets its own folder and web server, shop1 with webshop1 and so on, so files sent
    // for one row cannot satisfy the checks of the next.
    int n = 0;
    for (const Row& row : rows) {
        const std::string folder = "shop" + std::to_string(++n);
        fs::create_directories(m_www / folder);
        const WebServer web(m_dir / ("web" + folder), m_www, row.cgi);
        writeFile(m_shop / "shop.cgi",
                  "#!" + row.ownPerl + "\n# Start of the Perl script - cart\n");

        const PublishResult result = runPublish(request(folder, web));
        // Holding a script back is not a problem in this sense: the third row must pass here too.
        ASSERT_EQ(result.problem, PublishProblem::None)
            << problemText(result, request(folder, web));
        // The probe's result is present even when no probe ran; its perl is then empty, while
        // scriptsPerl still gives the script's first line.
        ASSERT_TRUE(result.probe) << folder;
        EXPECT_EQ(result.probe->perl, row.perlFound) << folder;
        EXPECT_EQ(result.probe->scriptsPerl, row.ownPerl) << folder;
        EXPECT_TRUE(contains(scriptsProbeText(result), row.says)) << scriptsProbeText(result);
        // What counts is whether a probe ran, not whether the Perl paths agree. In the second row
        // the script is sent although it names /usr/local/bin/perl, and only the text tells of the
        // mismatch.
        const bool sent = !row.perlFound.empty();
        EXPECT_EQ(fs::exists(m_www / folder / "shop.cgi"), sent) << folder;
        EXPECT_EQ(result.scriptsHeldBack,
                  sent ? std::vector<std::string>{} : std::vector<std::string>{"shop.cgi"});
        // The pages are sent in each row, including the one whose script is held back.
        EXPECT_EQ(readFile(m_www / folder / "index.html"), readFile(m_shop / "index.html"));
        EXPECT_EQ(probesLeft(), std::vector<fs::path>{});
    }
}

TEST_F(ScriptsProbeTest, TheCommandSendsNoScriptWhereNoneRunsAndSaysWhichPerlRuns) {
    fs::create_directories(m_www / "shop");
    // With no CGI configuration the web server hands out a .cgi as text, so the probe cannot run.
    const WebServer web(m_dir / "web", m_www, "");
    const PublishRequest r = request("shop", web);
    const std::vector<std::string> args{"--settings",    (m_dir / "none.ini").string(),
                                        "publish",       m_shop.path().string(),
                                        "--pages-to",    r.pagesTo,
                                        "--check",       r.shopAddress,
                                        "--identity",    r.login.identity,
                                        "--known-hosts", r.login.knownHosts,
                                        "--trust-host",  m_server.hostFingerprint()};
    const CliRun held = runCli(args);
    // The command reports failure when a script is held back, even though the pages have been
    // sent.
    EXPECT_EQ(held.code, 1);
    EXPECT_TRUE(contains(held.err, "No script was sent")) << held.err;
    EXPECT_FALSE(fs::exists(m_www / "shop/shop.cgi"));
    EXPECT_TRUE(fs::exists(m_www / "shop/index.html"));

    // A second server on the same root, now running CGI, stands for the same shop after its host
    // was set up.
    const WebServer runs(m_dir / "web2", m_www);
    std::vector<std::string> again = args;
    // Index 7 is the value after --check: --settings and its file are 0 and 1, publish and the
    // folder 2 and 3, --pages-to and its address 4 and 5.
    again[7] = runs.address() + "/shop/";
    const CliRun sent = runCli(again);
    EXPECT_TRUE(contains(sent.out, "The scripts' folder runs CGI scripts with /usr/bin/perl."))
        << sent.out << sent.err;
    // The script held back by the first run must go now, although the pages were already sent.
    EXPECT_TRUE(fs::exists(m_www / "shop/shop.cgi"));
}

}  // namespace
}  // namespace trolvane::test
