// trolvane-cli given a shop's folder works on that shop from any directory: its settings, its
// files, never those of the directory it is run from.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/publish/servers.h"
#include "tests/support/cgi_harness.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

// A shop written with --shop, and beside it a folder with settings and a page of its own
// whose cart script has another name.
class ShopFolderGiven : public ::testing::Test {
  protected:
    void SetUp() override {
        writeShop(m_root / "shop");
        const std::string shop = (m_root / "shop").string();
        ASSERT_EQ(runCli({"--shop", shop, "settings", "set",
                          "cgiFileName=http://shop.example/cgi-bin/shop.cgi"})
                      .code,
                  0);
        ASSERT_EQ(runCli({"--shop", shop, "cart", "-o", "shop.cgi"}).code, 0);
        Settings other;
        other.cartScriptAddress = "http://other.example/cgi-bin/other.cgi";
        fs::create_directories(m_root / "elsewhere");
        writeSettingsFile(m_root / "elsewhere", other);
        writeFile(m_root / "elsewhere/elsewhere.html", "<p>Not the shop</p>\n");
    }

    // trolvane-cli run in the sibling folder, its user files kept under the test's folder.
    ProgramRun runBeside(std::vector<std::string> argv, const std::string& input = {}) const {
        const char* path = std::getenv("PATH");
        return runProgram(argv,
                          {"PATH=" + std::string(path ? path : "/usr/bin:/bin"),
                           "HOME=" + (m_root / "home").string(),
                           "XDG_CONFIG_HOME=" + (m_root / "config").string(),
                           "XDG_CACHE_HOME=" + (m_root / "cache").string(),
                           "XDG_DATA_HOME=" + (m_root / "data").string()},
                          input, m_root / "elsewhere");
    }

    TempDir m_root{"root"};
    TempDir m_server{"server"};
};

TEST_F(ShopFolderGiven, CheckPreviewAndPublishWorkOnThatShop) {
    FtpServer ftp(m_root / "ftpd", m_server, false);
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        std::string input;
        std::vector<std::string> shown;  // in the standard output
    };
    const Case cases[] = {
        {"check",
         {TROLVANE_CLI, "check", "../shop"},
         "",
         {"The shop in ../shop is ready to publish."}},
        {"publish --dry-run",
         {TROLVANE_CLI, "publish", "../shop", "--dry-run", "--pages-to", ftp.address("ftp", "/www"),
          "--password-stdin"},
         "secret\n",
         {"would send index.html\n", "would send shop.cgi\n"}},
        // The preview serves until it is interrupted.
        {"preview",
         {"/usr/bin/timeout", "-s", "INT", "5", TROLVANE_CLI, "preview", "../shop", "--port", "0"},
         "",
         {"Previewing ../shop at http://127.0.0.1:", "Preview stopped."}},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runBeside(c.argv, c.input);
        for (const std::string& part : c.shown)
            EXPECT_TRUE(contains(run.out, part)) << c.what << ": " << run.out << run.err;
        EXPECT_FALSE(contains(run.out + run.err, "elsewhere")) << c.what << ": " << run.err;
        EXPECT_FALSE(contains(run.err, "no cart script")) << c.what << ": " << run.err;
    }
}

}  // namespace
}  // namespace trolvane::test
