#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "preview/inbox.h"
#include "preview/preview_job.h"
#include "tests/support/test_support.h"

using namespace trolvane::preview;
using trolvane::test::readFile;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The status line and body of a request sent as written (the path is not normalised).
struct Answer {
    int status = 0;
    std::string body;
};

int connectTo(in_addr_t address, int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = address;
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

Answer get(int port, const std::string& path) {
    const int s = connectTo(htonl(INADDR_LOOPBACK), port);
    if (s < 0)
        return {};
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    (void)::write(s, request.data(), request.size());
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = ::read(s, buffer, sizeof buffer)) > 0;) reply.append(buffer, n);
    ::close(s);
    Answer answer;
    if (reply.size() > 12)
        answer.status = std::atoi(reply.c_str() + 9);
    if (const auto end = reply.find("\r\n\r\n"); end != std::string::npos)
        answer.body = reply.substr(end + 4);
    return answer;
}

// A small shop: a page posting to the remote cart address, the script, a note, a helper
// script that must not run, and links leading out of the folder.
class Preview : public testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CACHE_HOME", (cache.path()).c_str(), 1);
        writeFile(shop / "shop.html",
                  "<FORM METHOD=POST ACTION=http://shop.example/cgi-bin/shop.cgi>\n");
        writeFile(shop / "shop.cgi",
                  "print \"Content-type: text/plain\\n\\nran\\n\";\n$mailprogram = "
                  "\"/usr/lib/sendmail\";\n");
        writeFile(shop / "notes.txt", "notes\n");
        writeFile(shop / "tool.pl", "print \"Content-type: text/plain\\n\\nran\\n\";\n");
        fs::create_symlink("/etc/passwd", shop / "passwd");
        fs::create_symlink("/etc", shop / "etc");
    }
    // Every file of the shop folder with its bytes.
    std::map<std::string, std::string> shopFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(shop.path()))
            if (!entry.is_symlink())
                files[entry.path().filename().string()] = readFile(entry.path());
        return files;
    }
    TempDir cache{"-cache"}, shop{"-shop"};
};

TEST(PreviewPages, FormsPostToTheCopiedScript) {
    struct Case {
        std::string page, previewed;
    };
    const std::vector<std::string> scripts = {"shop.cgi", "admin/salesadm.cgi"};
    const Case cases[] = {
        {"<FORM METHOD=POST ACTION=/cgi-bin/shop.cgi>", "<FORM METHOD=POST ACTION=/shop.cgi>"},
        {"<FORM ACTION=\"http://shop.example/cgi-bin/shop.cgi\">", "<FORM ACTION=\"/shop.cgi\">"},
        {"<form action='shop.cgi' method=post>", "<form action='/shop.cgi' method=post>"},
        {"<Form Action = \"/cgi/salesadm.cgi\">", "<Form Action = \"/admin/salesadm.cgi\">"},
        {"<FORM ACTION=/cgi-bin/other.cgi>", "<FORM ACTION=/cgi-bin/other.cgi>"},
        {"<FORM ACTION=/cgi-bin/myshop.cgi>", "<FORM ACTION=/cgi-bin/myshop.cgi>"},
        {"<A HREF=/cgi-bin/shop.cgi>", "<A HREF=/cgi-bin/shop.cgi>"},
        {"<FORM ACTION=\"/cgi-bin/shop.cgi", "<FORM ACTION=\"/cgi-bin/shop.cgi"},
        {"<FORM TRANSACTION=shop.cgi>", "<FORM TRANSACTION=shop.cgi>"},
        {"<FORM ACTION=shop.cgi><FORM ACTION=x/shop.cgi>",
         "<FORM ACTION=/shop.cgi><FORM ACTION=/shop.cgi>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointFormsAtCopies(c.page, scripts), c.previewed) << c.page;
}

TEST(PreviewScripts, MailAndFilesStayInThePreview) {
    const std::string script =
        "$mailprogram = \"/usr/lib/sendmail\";\n"
        "$cumulOrdersFile = \"/tmp/forminp.txt\";\n"
        "$tmpDir = \"/tmp\"; \n"
        "    $mailprogram = &LocatedProgram($name);\n";
    EXPECT_EQ(keepMailLocal(script, "/p/deliver-mail", "/p/carts $x"),
              "$mailprogram = \"/p/deliver-mail\";\n"
              "$cumulOrdersFile = \"/p/carts \\$x/orders.txt\";\n"
              "$tmpDir = \"/p/carts \\$x\";\n"
              "    $mailprogram = &LocatedProgram($name);\n");
}

TEST_F(Preview, AFolderWithoutPagesOrScriptSaysWhatIsMissing) {
    struct Case {
        std::vector<std::string> remove;
        PreviewProblem problem;
        std::string says;
    };
    const Case cases[] = {
        {{"shop.cgi"}, PreviewProblem::NoCartScript, "holds no cart script (.cgi)"},
        {{"shop.html"}, PreviewProblem::NoPages, "holds no catalogue page (.html)"},
    };
    for (const Case& c : cases) {
        const std::string kept = readFile(shop / c.remove[0]);
        fs::remove(shop / c.remove[0]);
        const PreviewSession session = startPreview(shop.path(), 0);
        EXPECT_EQ(session.problem, c.problem);
        EXPECT_NE(problemText(session.problem, shop.path(), 0).find(c.says), std::string::npos);
        writeFile(shop / c.remove[0], kept);
    }
    EXPECT_EQ(startPreview(shop / "missing", 0).problem, PreviewProblem::NotAFolder);
}

TEST_F(Preview, ServesOnlyTheShopsFilesAndRunsOnlyItsScripts) {
    const auto before = shopFiles();
    const PreviewSession session = startPreview(shop.path(), 0);
    ASSERT_EQ(session.problem, PreviewProblem::None);
    const int port = session.server->port();
    EXPECT_EQ(session.pageAddress, session.server->address() + "shop.html");
    struct Case {
        std::string path;
        int status;
        std::string body;  // checked when not empty
    };
    const Case cases[] = {
        {"/shop.html", 200, "<FORM METHOD=POST ACTION=/shop.cgi>\n"},
        {"/notes.txt", 200, "notes\n"},
        {"/shop.cgi", 200, "ran\n"},
        {"/tool.pl", 200, "print \"Content-type: text/plain\\n\\nran\\n\";\n"},
        {"/../../../../etc/passwd", 404, ""},
        {"/%2e%2e/%2e%2e/%2e%2e/etc/passwd", 404, ""},
        {"/..%2f..%2f..%2fetc/passwd", 404, ""},
        {"//etc/passwd", 404, ""},
        {"/passwd", 404, ""},
        {"/etc/passwd", 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer answer = get(port, c.path);
        if (c.status == 404) {
            EXPECT_GE(answer.status, 400);
        } else {
            EXPECT_EQ(answer.status, c.status);
        }
        if (!c.body.empty()) {
            EXPECT_EQ(answer.body, c.body);
        }
        EXPECT_EQ(answer.body.find("root:"), std::string::npos);
    }
    const int listing = get(port, "/").status;
    EXPECT_TRUE(listing == 403 || listing == 404) << "no folder listing";
    EXPECT_EQ(shopFiles(), before) << "the shop folder is only read";
}

TEST_F(Preview, ListensOnTheLoopbackAddressOnly) {
    const PreviewSession session = startPreview(shop.path(), 0);
    ASSERT_EQ(session.problem, PreviewProblem::None);
    ifaddrs* addresses = nullptr;
    ASSERT_EQ(getifaddrs(&addresses), 0);
    int others = 0;
    for (ifaddrs* a = addresses; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr_t address = reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
        if ((ntohl(address) >> 24) == 127)
            continue;
        ++others;
        const int s = connectTo(address, session.server->port());
        EXPECT_LT(s, 0) << "reachable on another address";
        if (s >= 0)
            ::close(s);
    }
    freeifaddrs(addresses);
    if (others == 0) {
        GTEST_SKIP() << "this machine has no other address";
    }
}

TEST_F(Preview, ABusyPortIsNamed) {
    const PreviewSession first = startPreview(shop.path(), 0);
    ASSERT_EQ(first.problem, PreviewProblem::None);
    const int port = first.server->port();
    const PreviewSession second = startPreview(shop.path(), port);
    EXPECT_EQ(second.problem, PreviewProblem::PortInUse);
    EXPECT_EQ(problemText(second.problem, shop.path(), port),
              "Port " + std::to_string(port) + " is in use by another program. Try another port, " +
                  "for example " + std::to_string(port + 1) + ".");
}

// The copied script hands its mail to the inbox, whose listing reads the headers.
TEST_F(Preview, MailsLandInTheInboxInOrder) {
    const PreviewSession session = startPreview(shop.path(), 0);
    ASSERT_EQ(session.problem, PreviewProblem::None);
    const fs::path deliverer = session.shop.place.root / "deliver-mail";
    for (const char* mail : {"From: a@x\nTo: shop@x\nSubject: Order\n\nbody one\n",
                             "To: a@x\nFrom: shop@x\nSubject: Copy\n\nbody two\n"}) {
        writeFile(cache / "mail", mail);
        const std::string command =
            "'" + deliverer.string() + "' a@x < '" + (cache / "mail").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    const std::vector<InboxMail> mails = readInbox(session.shop.place.inbox());
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].from, "a@x");
    EXPECT_EQ(mails[0].to, "shop@x");
    EXPECT_EQ(mails[0].subject, "Order");
    EXPECT_EQ(mails[1].subject, "Copy");
    EXPECT_EQ(mailText(mails[1]), "To: a@x\nFrom: shop@x\nSubject: Copy\n\nbody two\n");
}

}  // namespace
