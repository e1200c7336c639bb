// Publishing over FTP with explicit TLS to a Python FTP server of the test's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "publish/publish_job.h"
#include "tests/publish/servers.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

using namespace trolvane::publish;

class PublishFtps : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        writeFile(m_shop / "index.html",
                  "<FORM ACTION=\"shop.cgi\"></FORM><IMG SRC=\"pics/mug.gif\">\n");
        fs::create_directories(m_shop / "pics");
        writeFile(m_shop / "pics/mug.gif", "GIF89a");
        writeFile(m_shop / "about.htm", "<p>About</p>\n");
        writeFile(m_shop / "shop.cgi", "#!/usr/bin/perl\n# Start of the Perl script - cart\n");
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

    static int mode(const fs::path& file) {
        struct stat s {};
        ::stat(file.c_str(), &s);
        return s.st_mode & 07777;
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
    EXPECT_EQ(readFile(m_root / "cgi-bin/shop.cgi"),
              "#!/usr/bin/perl\n# Start of the Perl script - cart\n");
    EXPECT_FALSE(fs::exists(m_root / "www/shop.cgi"));
    EXPECT_EQ(mode(m_root / "cgi-bin/shop.cgi"), 0755);
    EXPECT_EQ(mode(m_root / "www/index.html"), 0644);

    writeFile(m_shop / "about.htm", "<p>About us</p>\n");
    const PublishResult second = runPublish(request());
    ASSERT_EQ(second.problem, PublishProblem::None) << problemText(second, request());
    EXPECT_EQ(second.done, 1u);
    EXPECT_EQ(second.plan.unchanged, 3u);
    EXPECT_EQ(readFile(m_root / "www/about.htm"), "<p>About us</p>\n");
    for (const auto& entry : fs::recursive_directory_iterator(m_root))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".trolvane-part")) << entry.path();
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

}  // namespace
}  // namespace trolvane::test
