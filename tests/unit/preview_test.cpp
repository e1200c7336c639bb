/*
 * Exercises the shop preview from outside: a test fills a temporary shop folder, calls
 * startPreview on it and then talks to the running server over raw sockets, so that odd paths and
 * headers arrive exactly as typed. The fixture owns the folders, the settings and a PATH whose
 * mail programs are traps. Port 0 leaves the choice of port to the system, and the real number is
 * read from the session, which has to stay in scope while requests are made. Results are judged
 * from the answers, from the mails in the preview's inbox and from the shop folder itself. The
 * cache variable and PATH belong to the whole process, so they must be set before a preview
 * starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "admin/admin_password.h"
#include "admin/admin_script.h"
#include "catalogue/one_page.h"
#include "catalogue/product_block.h"
#include "catalogue/product_page_job.h"
#include "cgi/cart_script.h"
#include "cgi/cart_script_job.h"
#include "core/html_reader.h"
#include "preview/inbox.h"
#include "preview/preview_job.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

using namespace trolvane::preview;
using trolvane::ServerKind;
using trolvane::Settings;
using trolvane::test::ownEnvironment;
using trolvane::test::readFile;
using trolvane::test::runProgram;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The status line and body of a request sent as written (the path is not normalised).
struct Answer {
    // Stays 0 when the connection fails or the reply is too short, a value that matches neither an
    // expected success nor an expected refusal.
    int status = 0;
    std::string body;
};

// Takes the address in network byte order and the port in host order. Returns -1 when the
// connection is refused; otherwise the caller owns the descriptor and must close it.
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

// Sends a request as written: `head` holds the request line's method and path and the header
// lines after it (each ending in CR LF); the body is sent with its length.
Answer send(int port, const std::string& head, const std::string& body = {}) {
    const int s = connectTo(htonl(INADDR_LOOPBACK), port);
    if (s < 0)
        return {};
    // The head must already end in CR LF, because the length header is joined straight onto it.
    // Asking for the connection to be closed is what ends the read loop below, also for HTTP/1.1
    // requests, where a connection otherwise stays open.
    const std::string request = head + "Content-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
    (void)::write(s, request.data(), request.size());
    std::string reply;
    char buffer[4096];
    // Collects the reply in pieces until read returns 0, when the server has closed, or a negative
    // number on an error.
    for (ssize_t n; (n = ::read(s, buffer, sizeof buffer)) > 0;) reply.append(buffer, n);
    ::close(s);
    Answer answer;
    // In "HTTP/1.0 200 OK" the code starts at offset 9 and ends at offset 12, so a shorter reply
    // has no status to read. The conversion stops at the space after the digits.
    if (reply.size() > 12)
        answer.status = std::atoi(reply.c_str() + 9);
    // The first blank line ends the headers; the body starts four characters after the place
    // found. A reply without one keeps an empty body.
    if (const auto end = reply.find("\r\n\r\n"); end != std::string::npos)
        answer.body = reply.substr(end + 4);
    return answer;
}

// The path goes into the request line unchanged, so a name with spaces or signs must be
// percent-encoded by the caller. The Host line carries the port because the server refuses a
// request that does not name both.
Answer get(int port, const std::string& path) {
    return send(port,
                "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n");
}

// Keeps letters and digits and turns any other byte into a percent group, so "open sesame" becomes
// "open%20sesame". The loop variable is unsigned because isalnum is undefined for negative values.
std::string urlEncoded(const std::string& value) {
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hexadecimal digits and the closing zero byte.
            char group[4];
            std::snprintf(group, sizeof group, "%%%02X", c);
            out += group;
        }
    }
    return out;
}

// Joins the fields in the order given, which a map would not keep. Only the values are encoded, so
// names must need no encoding: {a, "1 2"} and {b, "x"} give "a=1%202&b=x".
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + name + "=" + urlEncoded(value);
    return body;
}

// Trap programs named like the mail programs a script for a server would run, first on PATH
// while the test runs: each records that it ran.
class MailTraps {
  public:
    // Keeps the old PATH before changing it, both to put it after the trap folder and to restore
    // it later.
    explicit MailTraps(const fs::path& dir) : m_dir(dir), m_path(std::getenv("PATH")) {
        fs::create_directories(dir);
        for (const char* name : {"sendmail", "postmail", "blat", "mail", "Mail", "mailer"}) {
            // Reading standard input to its end lets the caller finish writing its mail, so a trap
            // that is run does not show up as a broken pipe instead of as the marker file.
            writeFile(dir / name,
                      "#!/bin/sh\ntouch '" + (dir / "ran").string() + "'\ncat >/dev/null\n");
            // A PATH search passes over files that are not executable, and a real mail program
            // further along could then be found.
            fs::permissions(dir / name, fs::perms::owner_all);
        }
        // The trap folder goes in front, so its programs hide installed ones of the same name.
        setenv("PATH", (dir.string() + ":" + m_path).c_str(), 1);
    }
    // Later tests in the same process get the PATH they would have had without this one.
    ~MailTraps() { setenv("PATH", m_path.c_str(), 1); }
    fs::path program(const std::string& name) const { return m_dir / name; }
    // The programs share one marker, so this tells that a trap ran but not which. Nothing here
    // removes the marker: once true, it stays true for the rest of the test.
    bool ran() const { return fs::exists(m_dir / "ran"); }

  private:
    fs::path m_dir;
    std::string m_path;
};

// The settings of a shop whose scripts are on another server.
Settings shopSettings(const fs::path& traps) {
    // The script addresses name a remote host, so the preview has to redirect the forms itself,
    // and both mail programs are traps, so a script that still used its configured program would
    // be noticed.
    Settings s;
    s.cartScriptAddress = "http://shop.example/cgi-bin/shop.cgi";
    s.adminScriptAddress = "http://shop.example/cgi-bin/salesadm.cgi";
    s.orderEmail = "sales@shop.example";
    s.enquiryEmail = "info@shop.example";
    s.shopName = "Trolvane Teas";
    s.unixMailProgram = (traps / "sendmail").string();
    s.ntMailProgram = (traps / "mailer").string();
    s.perlPath = "/usr/bin/perl";
    return s;
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this function, before
// the file is written, and the calling test goes on.
void writeCartScript(const fs::path& file, const Settings& s) {
    std::ostringstream text;
    ASSERT_TRUE(trolvane::writeCartScript(text, trolvane::cartScriptOptions(s)));
    writeFile(file, text.str());
}

// A small shop: a page posting to the remote cart address, the script, a note, a helper
// script that must not run, and links leading out of the folder.
class Preview : public testing::Test {
  protected:
    // The cache root must point into the temporary folder before a preview starts, so that its
    // copies and inbox land there and not in the user's own cache.
    void SetUp() override {
        setenv("XDG_CACHE_HOME", (cache.path()).c_str(), 1);
        writeFile(shop / "shop.html",
                  "<FORM METHOD=POST ACTION=http://shop.example/cgi-bin/shop.cgi>\n");
        writeCartScript(shop / "shop.cgi", settings);
        // This script and tool.pl would answer with a plain 200 if they were run, which the status
        // checks would catch.
        writeFile(shop / "other.cgi", "print \"Content-type: text/plain\\n\\nran\\n\";\n");
        writeFile(shop / "notes.txt", "notes\n");
        writeFile(shop / "tool.pl", "print \"Content-type: text/plain\\n\\nran\\n\";\n");
        fs::create_symlink("/etc/passwd", shop / "passwd");
        fs::create_symlink("/etc", shop / "etc");
    }
    // Every file of the shop folder with its bytes.
    std::map<std::string, std::string> shopFiles() const {
        // Being sorted by name, two snapshots compare equal whatever order the directory is read
        // in. Links and subfolders are left out, so changes inside a subfolder are not seen.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(shop.path()))
            if (!entry.is_symlink() && !entry.is_directory())
                files[entry.path().filename().string()] = readFile(entry.path());
        return files;
    }
    // The cache has to be declared first: the traps and the settings are built from its path.
    // Destruction runs in reverse, so PATH is restored before the trap folder is deleted.
    TempDir cache{"-cache"}, shop{"-shop"};
    MailTraps traps{cache / "traps"};
    Settings settings = shopSettings(cache / "traps");
};

TEST(PreviewPages, FormsPostToTheCopiedScript) {
    struct Case {
        std::string page, previewed;
    };
    // One script lies in a subfolder, to show that the rewritten action keeps the folder.
    const std::vector<std::string> scripts = {"shop.cgi", "admin/salesadm.cgi"};
    // What decides is the last part of the action's path: "/cgi/salesadm.cgi" ends in salesadm.cgi
    // and becomes "/admin/salesadm.cgi". The whole part must match, so myshop.cgi is left alone,
    // as are links, an unfinished tag and an attribute whose name merely ends in "action". Quotes,
    // letter case and spacing stay as the page has them.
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

// The folder's name is the same on every build, so a shop keeps its inbox and carts when the
// program is built again: the first digits of the SHA-256 of the folder's full path.
TEST(PreviewPages, APlaceIsNamedByTheShopFoldersDigest) {
    // This test has no fixture to set the cache root, and the expected path needs a fixed one. The
    // fixture sets its own again in SetUp.
    setenv("XDG_CACHE_HOME", "/cache", 1);
    // The folder's own name comes first, then a hyphen and 16 hexadecimal digits. A change to this
    // scheme would part shops from the inbox and carts they already have.
    EXPECT_EQ(previewPlace("/srv/shops/mugs").root,
              fs::path("/cache/trolvane/preview/mugs-bdcafa1b86ed83e6"));
}

TEST_F(Preview, AFolderWithoutPagesOrScriptSaysWhatIsMissing) {
    struct Case {
        std::vector<std::string> remove;
        PreviewProblem problem;
        std::string says;
    };
    // With shop.cgi gone, other.cgi is still in the folder, so the first case also shows that a
    // script of another kind does not count as the cart script.
    const Case cases[] = {
        {{"shop.cgi"}, PreviewProblem::NoCartScript, "holds no cart script (.cgi)"},
        {{"shop.html"}, PreviewProblem::NoPages, "holds no catalogue page (.html)"},
    };
    for (const Case& c : cases) {
        // The file is put back at the end of the round, so the next case lacks just its own file.
        const std::string kept = readFile(shop / c.remove[0]);
        fs::remove(shop / c.remove[0]);
        const PreviewSession session = startPreview(shop.path(), 0, settings);
        EXPECT_EQ(session.problem, c.problem);
        EXPECT_NE(problemText(session.problem, shop.path(), 0).find(c.says), std::string::npos);
        writeFile(shop / c.remove[0], kept);
    }
    // A folder that does not exist gets a problem of its own, and is not reported as one without
    // pages or script.
    EXPECT_EQ(startPreview(shop / "missing", 0, settings).problem, PreviewProblem::NotAFolder);
}

TEST_F(Preview, ServesOnlyTheShopsFilesAndRunsOnlyItsScripts) {
    // This link has a name that could be published but leads out of the shop, so it must be
    // refused; same.gif below is a link too, but its target is inside the folder and it is served.
    fs::create_symlink("/etc/passwd", shop / "logo.png");
    writeFile(shop / "mug.gif", "GIF89a");
    fs::create_symlink("mug.gif", shop / "same.gif");
    writeFile(shop / "trolvane.ini", "[Settings]\n");
    writeFile(shop / "products.csv", "catno,name\r\n");
    fs::create_directories(shop / ".git");
    writeFile(shop / ".git/config", "[core]\n");
    // Taken after the last file is added and before the preview starts, so that a difference at
    // the end can come only from the preview.
    const auto before = shopFiles();
    const PreviewSession session = startPreview(shop.path(), 0, settings);
    ASSERT_EQ(session.problem, PreviewProblem::None);
    const int port = session.server->port();
    EXPECT_EQ(session.pageAddress, session.server->address() + "shop.html");
    struct Case {
        std::string path;
        int status;
        std::string body;  // checked when not empty
    };
    // The ways out of the folder are spelled with plain dots, encoded dots (%2e), encoded slashes
    // (%2f) and a doubled slash, because a check made before decoding would miss some of them.
    const Case cases[] = {
        {"/shop.html", 200, "<FORM METHOD=POST ACTION=/shop.cgi>\n"},
        {"/same.gif", 200, "GIF89a"},
        {"/shop.cgi", 405, ""},  // it runs, and answers a GET that it takes only POST
        {"/other.cgi", 404, ""},
        // Only what publishing would send is served.
        {"/notes.txt", 404, ""},
        {"/tool.pl", 404, ""},
        {"/trolvane.ini", 404, ""},
        {"/products.csv", 404, ""},
        {"/.git/config", 404, ""},
        {"/logo.png", 404, ""},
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
        // A 404 in the table stands for any refusal: a status of 400 or more passes. The other
        // statuses must match exactly.
        if (c.status == 404) {
            EXPECT_GE(answer.status, 400);
        } else {
            EXPECT_EQ(answer.status, c.status);
        }
        if (!c.body.empty()) {
            EXPECT_EQ(answer.body, c.body);
        }
        // The usual first line of /etc/passwd begins with "root:", so this text in an answer would
        // show that a path or link was followed out of the shop.
        EXPECT_EQ(answer.body.find("root:"), std::string::npos);
    }
    // Scripts left out of the preview are reported by name. The .pl helper is not served either,
    // but it is not in this list.
    EXPECT_EQ(session.shop.skipped, std::vector<std::string>{"other.cgi"});
    EXPECT_EQ(shopFiles(), before) << "the shop folder is only read";
}

// "/" answers with the shop's pages, the catalogue first and the page opened first, not with
// the order-status or administration page written last nor with a folder listing.
TEST_F(Preview, TheStartPageListsThePagesCatalogueFirst) {
    using namespace std::chrono_literals;
    const auto now = fs::file_time_type::clock::now();
    // The marker makes this page a one-page catalogue, which gives it a claim to the first place
    // besides its age.
    writeFile(shop / "shop.html", readFile(shop / "shop.html") +
                                      std::string(trolvane::catalogue::marker::kDisplayTableBegin) +
                                      "\n");
    const std::pair<const char*, std::chrono::seconds> written[] = {
        {"older.html", -60s},   {"shop.html", -30s},   {"tea.html", -40s},
        {"tea_1.html", -35s},   {"tea_2.html", -35s},  {"ordrstat.html", -5s},
        {"salesadm.html", -1s}, {"a&b <x>.html", -50s}};
    for (const auto& [page, age] : written) {
        // shop.html already exists and must keep its form and marker; the other pages need no real
        // content.
        if (!fs::exists(shop / page))
            writeFile(shop / page, "<P>\n");
        // Set after the writing, which would renew the time. Taking the ages from a single clock
        // reading keeps their distances exact.
        fs::last_write_time(shop / page, now + age);
    }
    const PreviewSession session = startPreview(shop.path(), 0, settings);
    ASSERT_EQ(session.problem, PreviewProblem::None);
    // Ordinary pages go newest first, so "a&b <x>.html" at 50 seconds comes before older.html at
    // 60. The pages tea_1 and tea_2 are newer at 35 seconds, yet follow them as parts of the run
    // that tea.html heads. The order-status and administration pages come last although they were
    // written last.
    const std::vector<std::string> order = {"shop.html",     "tea.html",     "a&b <x>.html",
                                            "older.html",    "tea_1.html",   "tea_2.html",
                                            "ordrstat.html", "salesadm.html"};
    EXPECT_EQ(pagesInOrder(session.shop, settings), order);
    EXPECT_EQ(session.pageAddress, session.server->address() + "shop.html");

    const Answer start = get(session.server->port(), "/");
    EXPECT_EQ(start.status, 200);
    std::size_t at = 0;
    // The file name is escaped in two ways: percent-encoded in the address, where "&" is %26, and
    // as HTML in the visible text, where it is &amp;.
    for (const char* link : {"<a href=\"/shop.html\">shop.html</a>",
                             "<a href=\"/a%26b%20%3Cx%3E.html\">a&amp;b &lt;x&gt;.html</a>",
                             "<a href=\"/salesadm.html\">salesadm.html</a>"}) {
        // Searching from the previous hit makes this a check of order as well as presence. A
        // missing link leaves the position alone, so the links after it are still looked for.
        const std::size_t found = start.body.find(link, at);
        EXPECT_NE(found, std::string::npos) << link << " in order in\n" << start.body;
        at = found == std::string::npos ? at : found;
    }
    // Follows the encoded link, to show that the server decodes it back to the file's real name.
    EXPECT_EQ(get(session.server->port(), "/a%26b%20%3Cx%3E.html").status, 200);
}

// The catalogue opened first is the page the settings give as the shop's address, else a
// one-page catalogue or the index of a run of product pages, before a single product page
// written later.
TEST(PreviewPages, TheCatalogueIsThePageTheSettingsNameElseACataloguePage) {
    using namespace std::chrono_literals;
    const std::string onePage = std::string(trolvane::catalogue::marker::kDisplayTableBegin) + "\n";
    struct Case {
        std::string name, refreshAddress;
        std::vector<std::pair<std::string, std::string>> pages;  // oldest first, with their text
        std::vector<std::string> order;
    };
    // In the first case mug.html is the newest page, yet it comes third: index.html holds the
    // one-page marker and product.html heads the run of product_0.html. In the third case the
    // query and fragment are dropped from the address, leaving teas.html, which then goes before a
    // page with the marker.
    const Case cases[] = {
        {"the site's root serves index.html",
         "/",
         {{"index.html", onePage},
          {"product.html", "<P>\n"},
          {"product_0.html", "<P>\n"},
          {"mug.html", "<P>\n"}},
         {"index.html", "product.html", "mug.html", "product_0.html"}},
        {"a new shop's address",
         "index.html",
         {{"index.html", onePage}, {"product.html", "<P>\n"}, {"product_0.html", "<P>\n"}},
         {"index.html", "product.html", "product_0.html"}},
        {"a full address names its last part",
         "https://shop.example/teas/teas.html?from=cart#top",
         {{"teas.html", "<P>\n"}, {"index.html", onePage}, {"ordrstat.html", "<P>\n"}},
         {"teas.html", "index.html", "ordrstat.html"}},
        {"no page named: the one-page catalogue before a page written later",
         "/",
         {{"catalog.html", onePage}, {"mug.html", "<P>\n"}, {"salesadm.html", "<P>\n"}},
         {"catalog.html", "mug.html", "salesadm.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir folder;
        // Filled by hand, since the order depends on the folder, its page names and the settings,
        // and needs no running server.
        PreparedShop shop;
        shop.folder = folder.path();
        auto written = fs::file_time_type::clock::now() - 100s;
        for (const auto& [page, text] : c.pages) {
            writeFile(folder / page, text);
            // The time moves on before it is used, so the first page is dated 90 seconds back, the
            // second 80 and so on. The age of a page thus follows from its place in the table.
            fs::last_write_time(folder / page, written += 10s);
            shop.pages.push_back(page);
        }
        Settings settings;
        settings.refreshAddress = c.refreshAddress;
        EXPECT_EQ(pagesInOrder(shop, settings), c.order);
    }
}

TEST_F(Preview, ListensOnTheLoopbackAddressOnly) {
    const PreviewSession session = startPreview(shop.path(), 0, settings);
    ASSERT_EQ(session.problem, PreviewProblem::None);
    ifaddrs* addresses = nullptr;
    ASSERT_EQ(getifaddrs(&addresses), 0);
    int others = 0;
    for (ifaddrs* a = addresses; a; a = a->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before the family is
        // read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr_t address = reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
        // The whole range whose first byte is 127 is loopback, not just 127.0.0.1. The address is
        // brought into host order first, so that the shift leaves that byte.
        if ((ntohl(address) >> 24) == 127)
            continue;
        ++others;
        // Connecting from this machine to its own outer address would succeed if the server
        // listened on all interfaces, so a refusal shows that it does not.
        const int s = connectTo(address, session.server->port());
        EXPECT_LT(s, 0) << "reachable on another address";
        if (s >= 0)
            ::close(s);
    }
    freeifaddrs(addresses);
    // With nothing tried, a pass would claim something that was not tested, so the test reports
    // itself as skipped.
    if (others == 0) {
        GTEST_SKIP() << "this machine has no other address";
    }
}

TEST_F(Preview, ABusyPortIsNamed) {
    const PreviewSession first = startPreview(shop.path(), 0, settings);
    ASSERT_EQ(first.problem, PreviewProblem::None);
    const int port = first.server->port();
    // The first session is still in scope and holds the port, and this one asks for that very
    // number instead of 0.
    const PreviewSession second = startPreview(shop.path(), port, settings);
    EXPECT_EQ(second.problem, PreviewProblem::PortInUse);
    EXPECT_EQ(problemText(second.problem, shop.path(), port),
              "Port " + std::to_string(port) + " is in use by another program. Try another port, " +
                  "for example " + std::to_string(port + 1) + ".");
}

// The copied script hands its mail to the inbox, whose listing reads the headers.
TEST_F(Preview, MailsLandInTheInboxInOrder) {
    const PreviewSession session = startPreview(shop.path(), 0, settings);
    ASSERT_EQ(session.problem, PreviewProblem::None);
    const fs::path deliverer = session.shop.place.root / "deliver-mail";
    // The two mails give From and To in opposite order, so a listing that relied on the position
    // of the headers would mix them up.
    for (const char* mail : {"From: a@x\nTo: shop@x\nSubject: Order\n\nbody one\n",
                             "To: a@x\nFrom: shop@x\nSubject: Copy\n\nbody two\n"}) {
        // The mail goes in on standard input, and the first run has ended before the second
        // starts, which fixes the order expected in the inbox.
        ASSERT_EQ(runProgram({deliverer.string(), "a@x"}, ownEnvironment(), mail).status, 0);
    }
    const std::vector<InboxMail> mails = readInbox(session.shop.place.inbox());
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].from, "a@x");
    EXPECT_EQ(mails[0].to, "shop@x");
    EXPECT_EQ(mails[0].subject, "Order");
    EXPECT_EQ(mails[1].subject, "Copy");
    // The text shown is the whole message as delivered, headers included.
    EXPECT_EQ(mailText(mails[1]), "To: a@x\nFrom: shop@x\nSubject: Copy\n\nbody two\n");
    // Mails hold customers' details, so just the owner may read and write them (mode 0600).
    for (const InboxMail& mail : mails)
        EXPECT_EQ(fs::status(mail.file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
}

// Every script variant's mail, the cart script's order mails and the administration
// script's notice to the customer, reaches the inbox and no mail program of the server's.
TEST_F(Preview, EveryVariantsMailLandsInTheInbox) {
    struct Case {
        std::string name;
        ServerKind server;
        std::string ntMailProgram;
        bool admin;
        std::size_t mails;
    };
    // The names postmail and blat are bare, so running them would search PATH and meet a trap,
    // while the last Windows NT case gives a trap by its full path.
    const Case cases[] = {
        {"cart, UNIX", ServerKind::Unix, "", false, 2},
        {"cart, Windows NT, postmail", ServerKind::WindowsNT, "postmail", false, 2},
        {"cart, Windows NT, blat", ServerKind::WindowsNT, "blat", false, 2},
        {"cart, Windows NT, another program", ServerKind::WindowsNT,
         traps.program("mailer").string(), false, 2},
        {"administration, UNIX", ServerKind::Unix, "", true, 1},
    };
    const std::string password = "open sesame";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are set in each round, since the settings object is shared and would
        // otherwise keep the values of the case before.
        settings.webServer = c.server;
        settings.ntMailProgram = c.ntMailProgram;
        // Written for the administration case too, because a preview does not start without a cart
        // script.
        writeCartScript(shop / "shop.cgi", settings);
        if (c.admin) {
            // The script is given a digest made for its kind of server, while the request further
            // down sends the password itself.
            const auto digest = trolvane::adminPasswordDigest(c.server, password, "perl");
            ASSERT_TRUE(digest);
            std::ostringstream text;
            ASSERT_TRUE(
                trolvane::writeAdminScript(text, trolvane::adminScriptOptions(settings, *digest)));
            writeFile(shop / "salesadm.cgi", text.str());
        }
        // The preview's place depends on the shop's path, so the rounds share one inbox and older
        // mails would be counted again. This has to come before the new session starts.
        fs::remove_all(previewPlace(shop.path()).inbox());
        const PreviewSession session = startPreview(shop.path(), 0, settings);
        ASSERT_EQ(session.problem, PreviewProblem::None);
        if (c.admin) {  // an order in the preview's orders folder, beside its copy of the site
            const fs::path orders = session.shop.place.root / "trolvane-orders";
            fs::create_directories(orders);
            // The file name is the order number that the form posts below, and the record's third
            // field is the customer's address.
            writeFile(orders / "jane1",
                      "jane1|Jane Doe|jane@example.org|today|Order received.|1 Mug;|\n");
        }
        const int port = session.server->port();
        const std::string head =
            "POST /" + std::string(c.admin ? "salesadm.cgi" : "shop.cgi") +
            " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
            "Cookie: ShoppingBasket=|sales@shop.example,2,12.50,Blue mug,A-1|\r\n";
        const std::string body = c.admin ? formBody({{"sc_action", "update_database"},
                                                     {"orderNo", "jane1"},
                                                     {"order_status", "Shipped"},
                                                     {"sendMail", "Yes"},
                                                     {"owner_password", password}})
                                         : formBody({{"sc_action", "send_order"},
                                                     {"referer", "http://shop.example/shop.html"},
                                                     {"User_name", "Jane Doe"},
                                                     {"User_email", "jane@example.org"},
                                                     {"PayMethod", "Check via mail"}});
        const Answer answer = send(port, head, body);
        EXPECT_EQ(answer.status, 200) << answer.body;
        const std::vector<InboxMail> mails = readInbox(session.shop.place.inbox());
        EXPECT_EQ(mails.size(), c.mails) << answer.body;
        for (const InboxMail& mail : mails)
            EXPECT_EQ(fs::status(mail.file).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        // The marker outlives a round, so after a failure here the later cases fail as well; the
        // first one reported is the one to look at.
        EXPECT_FALSE(traps.ran()) << "a mail program of the server's ran";
    }
}

// A shopper's click on the page's first form: its fields as the page holds them, posted to
// where the preview points it, with the cart cookie the script set before.
Answer submitFirstForm(int port, std::string_view page, const std::string& cookie = {}) {
    // Doubles as the sign that the form has begun: while it is empty, inputs are ignored, and so
    // is a closing form tag.
    std::string action;
    std::vector<std::pair<std::string, std::string>> fields;
    bool ended = false;
    trolvane::html::forEachTag(page, [&](const trolvane::html::Tag& tag) {
        // Set at the end of the form whose action was taken, so that fields of later forms on the
        // page do not join the order.
        ended = ended || (tag.closing && tag.name == "form" && !action.empty());
        if (ended)
            return;
        // The attribute is null when the tag lacks it; an input without a name or a value is left
        // out of the post.
        const std::string* name = tag.attribute("name");
        const std::string* value = tag.attribute("value");
        if (!tag.closing && tag.name == "form" && tag.attribute("action"))
            action = *tag.attribute("action");
        else if (!tag.closing && tag.name == "input" && name && value && !action.empty())
            fields.emplace_back(*name, *value);
    });
    // The action is put into the request line as it stands, so the page must be the preview's
    // copy, whose form points at a path on this server.
    return send(port,
                "POST " + action + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                    "\r\nContent-Type: application/x-www-form-urlencoded\r\nReferer: "
                    "http://127.0.0.1:" +
                    std::to_string(port) + "/mug.html\r\n" +
                    (cookie.empty() ? "" : "Cookie: ShoppingBasket=" + cookie + "\r\n"),
                formBody(fields));
}

// Whichever comes first, the pages or the cart script that checks their prices, the preview
// takes the orders the pages offer at their prices, and none at a price the pages no longer
// ask.
TEST_F(Preview, PagesAndACartScriptThatChecksPricesTakeOrdersInEitherOrder) {
    settings.checkPrices = true;
    settings.cartScriptAddress = "/cgi-bin/shop.cgi";
    // Leaves mug.html, written below, as the one page that offers anything.
    fs::remove(shop / "shop.html");
    // Works on a copy of the settings, so a page can be built as if prices were not checked while
    // the cart script still checks them.
    const auto writePage = [&](const std::string& price, bool checking) {
        Settings s = settings;
        s.checkPrices = checking;
        const std::string record = trolvane::catalogue::productRecord(
            {.price = price, .name = "Blue mug", .catalogNumber = "A-1"});
        ASSERT_EQ(trolvane::catalogue::buildProductPage(record, shop / "mug.html",
                                                        trolvane::catalogue::productPageOptions(s))
                      .error,
                  trolvane::catalogue::ProductPageError::None);
    };
    const auto writeScript = [&] {
        ASSERT_EQ(trolvane::writeCartScriptFile(settings, shop / "shop.cgi").script,
                  trolvane::FileWrite::Written);
    };
    // What a shopper adding the mug and then sending the order is answered.
    const auto order = [&](const std::string& price) {
        const PreviewSession session = startPreview(shop.path(), 0, settings);
        EXPECT_EQ(session.problem, PreviewProblem::None);
        if (session.problem != PreviewProblem::None)
            return std::string("no preview");
        const int port = session.server->port();
        // Read from the preview's site and not from the shop folder, since the form is redirected
        // only in the copy.
        const Answer added =
            submitFirstForm(port, readFile(session.shop.place.site() / "mug.html"));
        if (added.body.find("Order not accepted") != std::string::npos)
            return std::string("refused");
        // Mails from an earlier call lie in the same inbox and would add to the count. The folder
        // is made again because this session is already running.
        fs::remove_all(session.shop.place.inbox());
        fs::create_directories(session.shop.place.inbox());
        // The price in the cookie is the caller's and need not be the page's, which allows an
        // order at a price that the page has since dropped.
        const Answer sent =
            send(port,
                 "POST /shop.cgi HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                     "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                     "Cookie: ShoppingBasket=|sales@shop.example,1," +
                     price + ",Blue mug,A-1|\r\n",
                 formBody({{"sc_action", "send_order"},
                           {"User_name", "Jane Doe"},
                           {"User_email", "jane@example.org"},
                           {"PayMethod", "Check via mail"}}));
        if (sent.body.find("Order not accepted") != std::string::npos)
            return std::string("refused");
        return std::to_string(readInbox(session.shop.place.inbox()).size()) + " mails";
    };
    {
        SCOPED_TRACE("the cart script first");
        // No page exists yet, but the list file is already made; the page written next has to get
        // its price accepted all the same.
        writeScript();
        EXPECT_TRUE(fs::exists(shop / trolvane::kPriceListFile));
        writePage("12.50", true);
        EXPECT_EQ(order("12.50"), "2 mails");
    }
    // Page and list both go, so that the next part starts with pages that no list has recorded.
    fs::remove(shop / "mug.html");
    fs::remove(shop / trolvane::kPriceListFile);
    {
        SCOPED_TRACE("the pages first, written before prices were checked");
        writePage("9.90", false);
        // Here the script comes after the page, so the list has to be gathered from pages already
        // in the folder.
        writeScript();
        EXPECT_EQ(order("9.90"), "2 mails");
    }
    {
        SCOPED_TRACE("a page changed since the list was made");
        // The list on disk still says 9.90 from the part before. The order at 11.00 passes only if
        // the preview makes the list again from the page, and the cart that still asks 9.90 is
        // then refused.
        writePage("11.00", false);
        EXPECT_EQ(order("11.00"), "2 mails");
        EXPECT_EQ(order("9.90"), "refused");
    }
}

// The server answers only requests named for itself, so that a web site whose name is made to
// point at 127.0.0.1 cannot read the shop or post to its scripts, and refuses a form posted from
// another site.
TEST_F(Preview, OnlyItsOwnHostAndItsOwnPagesAreAnswered) {
    const PreviewSession session = startPreview(shop.path(), 0, settings);
    ASSERT_EQ(session.problem, PreviewProblem::None);
    const std::string port = std::to_string(session.server->port());
    struct Case {
        std::string name, head;
        bool answered;
    };
    const std::string post =
        "POST /shop.cgi HTTP/1.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\n";
    // Host must match in name and port, with letter case ignored. In the last case Host and Origin
    // agree with each other but name another site, so comparing the two with each other would not
    // be enough. A browser sends "Origin: null" for a page that has no origin to show.
    const Case cases[] = {
        {"the address", "GET /shop.html HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n", true},
        {"localhost", "GET /shop.html HTTP/1.1\r\nHost: LocalHost:" + port + "\r\n", true},
        {"another name", "GET /shop.html HTTP/1.1\r\nHost: evil.example:" + port + "\r\n", false},
        {"another port", "GET /shop.html HTTP/1.1\r\nHost: 127.0.0.1:1\r\n", false},
        {"no port", "GET /shop.html HTTP/1.1\r\nHost: 127.0.0.1\r\n", false},
        {"no host", "GET /shop.html HTTP/1.0\r\n", false},
        {"a form of its own",
         post + "Host: 127.0.0.1:" + port + "\r\nOrigin: http://127.0.0.1:" + port + "\r\n", true},
        {"a form of another site",
         post + "Host: 127.0.0.1:" + port + "\r\nOrigin: http://evil.example\r\n", false},
        {"a form of a page without an origin",
         post + "Host: 127.0.0.1:" + port + "\r\nOrigin: null\r\n", false},
        {"the script by another name",
         post + "Host: evil.example:" + port + "\r\nOrigin: http://evil.example:" + port + "\r\n",
         false},
    };
    for (const Case& c : cases) {
        const Answer answer = send(session.server->port(), c.head, "sc_action=disp_sc");
        // Either 421 or 403 counts as a refusal, so the test does not fix which of the two checks
        // turned the request away.
        if (c.answered)
            EXPECT_EQ(answer.status, 200) << c.name;
        else
            EXPECT_TRUE(answer.status == 421 || answer.status == 403) << c.name << answer.status;
    }
}

}  // namespace
