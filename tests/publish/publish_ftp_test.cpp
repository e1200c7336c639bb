// Publishing over FTP with explicit TLS to a Python FTP server of the test's own.
#include <gtest/gtest.h>

#include "publish/publish_job.h"
#include "tests/publish/servers.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

using namespace trolvane::publish;

// Each test gets its own shop, its own server root and a TLS server over that root. Pages go to
// /www and scripts to /cgi-bin, which show up as www and cgi-bin under m_root, so a test runs the
// publisher and then judges the result by reading local files.
class PublishFtps : public ::testing::Test {
  protected:
    // Runs after the members are built and before the test body, so the data folder is in place
    // before the first publish. A second publish in the same test finds what the first one kept
    // there.
    void SetUp() override {
        keepPublishDataIn(m_dir / "data");
        writeShop(m_shop);
    }

    // Returns a fresh request each time, so a test can alter its copy freely. The default password
    // is the one the server accepts, and caFile names the server's own certificate, without which
    // the TLS check fails.
    PublishRequest request(const std::string& password = "secret") const {
        PublishRequest r;
        r.folder = m_shop.path();
        r.pagesTo = m_server.address("ftps", "/www");
        r.scriptsTo = m_server.address("ftps", "/cgi-bin");
        r.login.password = password;
        r.login.caFile = m_server.certificate().string();
        return r;
    }

    TempDir m_dir{"work"};
    TempDir m_shop{"shop"};
    TempDir m_root{"root"};
    // Declared last because it is built from m_dir and m_root; it is therefore also destroyed
    // first, before the folders it works in are removed.
    FtpServer m_server{m_dir / "ftpd", m_root};
};

TEST_F(PublishFtps, SendsPagesAndScriptsToTheirFoldersThenOnlyWhatChanged) {
    const PublishResult first = runPublish(request());
    ASSERT_EQ(first.problem, PublishProblem::None) << problemText(first, request());
    EXPECT_FALSE(first.unencrypted);
    EXPECT_EQ(readFile(m_root / "www/pics/mug.gif"), "GIF89a");
    EXPECT_EQ(readFile(m_root / "cgi-bin/shop.cgi"), kCartScript);
    // With separate targets a script must land in the scripts folder alone, not in both.
    EXPECT_FALSE(fs::exists(m_root / "www/shop.cgi"));
    // A web server has to be able to execute the script, while a page needs only to be readable.
    EXPECT_EQ(fileMode(m_root / "cgi-bin/shop.cgi"), 0755);
    EXPECT_EQ(fileMode(m_root / "www/index.html"), 0644);

    writeFile(m_shop / "about.htm", "<p>About us</p>\n");
    const PublishResult second = runPublish(request());
    ASSERT_EQ(second.problem, PublishProblem::None) << problemText(second, request());
    // The shop holds four files: about.htm differs from what was sent, so one is done and three
    // are unchanged.
    EXPECT_EQ(second.done, 1u);
    EXPECT_EQ(second.plan.unchanged, 3u);
    EXPECT_EQ(readFile(m_root / "www/about.htm"), "<p>About us</p>\n");
    EXPECT_EQ(unfinishedUploads(m_root), std::vector<fs::path>{});
}

TEST_F(PublishFtps, ErrorsSayWhatToDo) {
    struct Row {
        PublishRequest request;
        RemoteProblem problem;
        const char* says;
    };
    // With no CA file nothing vouches for the test server's certificate, so the run must end
    // before the password is of use.
    PublishRequest untrusted = request();
    untrusted.login.caFile.clear();
    PublishRequest closed = request();
    // Only the pages target moves to a port where nothing listens; the scripts target still names
    // the running server, and the run must fail all the same.
    closed.pagesTo = "ftps://owner@127.0.0.1:" + std::to_string(freePort()) + "/www";
    const Row rows[] = {
        {request("wrong"), RemoteProblem::LoginRefused, "check the user name and the password"},
        {untrusted, RemoteProblem::NoTls, "certificate is not trusted"},
        {closed, RemoteProblem::NoConnection, "The server does not answer"},
    };
    // The rows share one server root. That works because each run has to fail before it stores
    // anything, which the check after the loop confirms.
    for (const Row& row : rows) {
        const PublishResult result = runPublish(row.request);
        EXPECT_EQ(result.remote, row.problem) << row.says;
        EXPECT_TRUE(contains(problemText(result, row.request), row.says))
            << problemText(result, row.request);
    }
    EXPECT_FALSE(fs::exists(m_root / "www"));
}

TEST(PublishFtp, AServerTakingFewerConnectionsIsServedOverThoseItTakes) {
    const TempDir shop("shop"), root("root"), work("work");
    keepPublishDataIn(work / "data");
    writeShop(shop);
    // Twelve extra pages give the run far more files than the two connections the server allows,
    // so the uploads have to share them.
    for (int i = 0; i < 12; ++i)
        writeFile(shop / ("page" + std::to_string(i) + ".html"), "<p>" + std::to_string(i));
    // The last two arguments make this a plain FTP server that takes two connections at a time.
    FtpServer server(work / "ftpd", root, false, 2);
    PublishRequest request;
    request.folder = shop.path();
    request.pagesTo = server.address("ftp", "/www");
    request.login.password = "secret";
    const PublishResult result = runPublish(request);
    ASSERT_EQ(result.problem, PublishProblem::None) << problemText(result, request);
    // Twelve pages from the loop and the four files of the basic shop: 12 + 4 = 16, so no file was
    // dropped when a connection was turned away.
    EXPECT_EQ(result.done, 16u);
    EXPECT_EQ(readFile(root / "www/page11.html"), "<p>11");
    EXPECT_EQ(unfinishedUploads(root), std::vector<fs::path>{});
}

// A file name carrying FTP commands: the clean-up of its upload once sent "DELE victim.html".
TEST(PublishFtp, NoNameWithAControlCharacterReachesACommand) {
    const TempDir shop("shop"), root("root"), work("work");
    keepPublishDataIn(work / "data");
    writeShop(shop);
    // CR LF ends a command in FTP. Put into a command unchanged, this name would be read as three
    // lines, the middle one deleting victim.html.
    const std::string attack = "x\r\nDELE victim.html\r\nX.html";
    writeFile(shop / attack, "attack");
    // It lies directly in the server root because the pages go there too, so a stray DELE with
    // this bare name would hit it.
    writeFile(root / "victim.html", "the owner's page");
    FtpServer server(work / "ftpd", root, false);
    PublishRequest request;
    request.folder = shop.path();
    request.pagesTo = server.address("ftp", "");
    request.login.password = "secret";
    // A control character in a name counts as a shop fault, so the run has to be told to carry on
    // past faults to reach the sending stage.
    request.ignoreFaults = true;

    const PublishResult result = runPublish(request);
    ASSERT_EQ(result.problem, PublishProblem::None) << problemText(result, request);
    EXPECT_EQ(result.leftOut, (std::vector<LeftOut>{{attack, LeftOutReason::ControlCharacter}}));
    EXPECT_EQ(readFile(root / "victim.html"), "the owner's page");
    // Leaving out one name must not stop the rest of the shop from being sent.
    EXPECT_EQ(readFile(root / "index.html"), readFile(shop / "index.html"));

    // The remote layer refuses such a name whoever hands it one.
    Remote remote(*parseTarget(request.pagesTo), request.login);
    const std::atomic<bool> cancel = false;
    EXPECT_EQ(remote.send(attack, "x", 0644, false, &cancel), RemoteProblem::BadName);
    EXPECT_EQ(remote.remove(attack), RemoteProblem::BadName);
    // The line break sits in the folder part while the last part is a well-formed upload name, so
    // checking the last part alone would let it through.
    EXPECT_EQ(remote.remove("a\nb/" + partName("c")), RemoteProblem::BadName);
    EXPECT_EQ(readFile(root / "victim.html"), "the owner's page");
    // %0D%0A decodes to CR LF, so the same trick in the address must yield no target.
    EXPECT_FALSE(parseTarget(server.address("ftp", "/www%0D%0ADELE%20victim.html")));
}

// A server address's folder is taken as libcurl decodes it; one whose escapes decode to a
// NUL or a line break, or that climbs out with "..", names no folder at all.
TEST(PublishTarget, TheFolderIsTheDecodedPathOrNone) {
    // An empty path means the address must be refused. The accepted rows show %20 becoming a
    // space, a trailing slash being dropped and a missing path becoming "/". In the last row
    // %2E%2E is ".." only once decoded, so the climb has to be looked for after decoding.
    const struct {
        const char* address;
        std::optional<std::string> path;
    } cases[] = {
        {"sftp://me@host/var/www/shop", "/var/www/shop"},
        {"sftp://me@host/var/www%20shop/", "/var/www shop"},
        {"ftp://me@host", "/"},
        {"ftp://me@host/a%00b", std::nullopt},
        {"ftp://me@host/a%0Ab", std::nullopt},
        {"ftp://me@host/a/%2E%2E/b", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto target = parseTarget(c.address);
        EXPECT_EQ(target ? std::optional(target->path) : std::nullopt, c.path) << c.address;
    }
}

// The command line run as a program of its own, with `input` and the environment entries `env`.
ProgramRun runCommand(const std::string& input, const std::vector<std::string>& env,
                      const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TROLVANE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    // The child starts from this process's environment, with the extra entries added at the end.
    std::vector<std::string> environment = ownEnvironment();
    environment.insert(environment.end(), env.begin(), env.end());
    return runProgram(argv, environment, input);
}

TEST(PublishFtp, TheCommandWarnsForEachPlainTargetAndSendsAPasswordOnlyToItsOwnServer) {
    const TempDir shop("shop"), root("root"), work("work");
    keepPublishDataIn(work / "data");
    writeShop(shop);
    FtpServer server(work / "ftpd", root, false);
    const std::string pagesTo = server.address("ftp", "/www");
    std::string scriptsTo = server.address("ftp", "/cgi-bin");
    scriptsTo.replace(scriptsTo.find("127.0.0.1"), 9, "localhost");  // to the program another host
    // none.ini is never created, so settings of the user running the tests can't affect the
    // outcome.
    const std::vector<std::string> args = {"--settings",      (work / "none.ini").string(),
                                           "publish",         shop.path().string(),
                                           "--pages-to",      pagesTo,
                                           "--scripts-to",    scriptsTo,
                                           "--password-stdin"};

    // The two targets count as different hosts, so one password line covers just the first. The
    // command must stop with status 2 before it sends anything.
    const ProgramRun oneLine = runCommand("secret\n", {}, args);
    EXPECT_EQ(oneLine.status, 2);
    EXPECT_TRUE(contains(oneLine.err, "give its password on the second line")) << oneLine.err;
    EXPECT_FALSE(fs::exists(root / "www"));

    // The empty second line gives the scripts host an empty password. Its login must fail rather
    // than fall back on the first host's password, which this server would have accepted.
    const ProgramRun wrong = runCommand("secret\n\n", {}, args);
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(contains(wrong.err, "unencrypted to " + pagesTo + ";")) << wrong.err;
    EXPECT_TRUE(contains(wrong.err, "unencrypted to " + scriptsTo + ";")) << wrong.err;
    EXPECT_TRUE(contains(wrong.err, "refused the login")) << wrong.err;
    EXPECT_FALSE(fs::exists(root / "cgi-bin/shop.cgi"));

    // Both hosts now get the right password, and the trace is on so that the login commands appear
    // in the error output, where the password must be masked.
    const ProgramRun traced = runCommand("secret\nsecret\n", {"TROLVANE_DEBUG_CURL=1"}, args);
    EXPECT_EQ(traced.status, 0) << traced.err;
    EXPECT_TRUE(contains(traced.err, "> PASS (hidden)")) << traced.err;
    EXPECT_FALSE(contains(traced.err, "PASS secret"));
    EXPECT_EQ(readFile(root / "cgi-bin/shop.cgi"), kCartScript);
}

}  // namespace
}  // namespace trolvane::test
