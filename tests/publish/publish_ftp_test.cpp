// Publishing over FTP with explicit TLS to a Python FTP server of the test's own.
#include <gtest/gtest.h>

#include "publish/publish_job.h"
#include "tests/publish/servers.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

using namespace trolvane::publish;

class PublishFtps : public ::testing::Test {
  protected:
    void SetUp() override {
        keepPublishDataIn(m_dir / "data");
        writeShop(m_shop);
    }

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
    FtpServer m_server{m_dir / "ftpd", m_root};
};

TEST_F(PublishFtps, SendsPagesAndScriptsToTheirFoldersThenOnlyWhatChanged) {
    const PublishResult first = runPublish(request());
    ASSERT_EQ(first.problem, PublishProblem::None) << problemText(first, request());
    EXPECT_FALSE(first.unencrypted);
    EXPECT_EQ(readFile(m_root / "www/pics/mug.gif"), "GIF89a");
    EXPECT_EQ(readFile(m_root / "cgi-bin/shop.cgi"), kCartScript);
    EXPECT_FALSE(fs::exists(m_root / "www/shop.cgi"));
    EXPECT_EQ(fileMode(m_root / "cgi-bin/shop.cgi"), 0755);
    EXPECT_EQ(fileMode(m_root / "www/index.html"), 0644);

    writeFile(m_shop / "about.htm", "<p>About us</p>\n");
    const PublishResult second = runPublish(request());
    ASSERT_EQ(second.problem, PublishProblem::None) << problemText(second, request());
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
    PublishRequest untrusted = request();
    untrusted.login.caFile.clear();
    PublishRequest closed = request();
    closed.pagesTo = "ftps://owner@127.0.0.1:" + std::to_string(freePort()) + "/www";
    const Row rows[] = {
        {request("wrong"), RemoteProblem::LoginRefused, "check the user name and the password"},
        {untrusted, RemoteProblem::NoTls, "certificate is not trusted"},
        {closed, RemoteProblem::NoConnection, "The server does not answer"},
    };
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
    for (int i = 0; i < 12; ++i)
        writeFile(shop / ("page" + std::to_string(i) + ".html"), "<p>" + std::to_string(i));
    FtpServer server(work / "ftpd", root, false, 2);
    PublishRequest request;
    request.folder = shop.path();
    request.pagesTo = server.address("ftp", "/www");
    request.login.password = "secret";
    const PublishResult result = runPublish(request);
    ASSERT_EQ(result.problem, PublishProblem::None) << problemText(result, request);
    EXPECT_EQ(result.done, 16u);
    EXPECT_EQ(readFile(root / "www/page11.html"), "<p>11");
    EXPECT_EQ(unfinishedUploads(root), std::vector<fs::path>{});
}

}  // namespace
}  // namespace trolvane::test
