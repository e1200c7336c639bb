// The live check against lighttpd serving a published shop, its scripts run as CGI.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "publish/live_check.h"
#include "tests/publish/servers.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

using namespace trolvane::publish;

// Starts lighttpd on a temporary document root and compares the faults checkLiveShop reports with
// those a test has planted. SetUp makes the shop twice: under m_root, which is served, and in
// m_local, which the check takes as the published folder. A test changes one copy, both, or the
// server's configuration, then asks through found() or check(). Expected addresses are built with
// at(), which needs a server in m_web, so serve() has to come first.
class LiveCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        // The document root holds the shop's folder and, wrongly, an orders folder.
        fs::create_directories(m_root / "shop");
        writeFile(m_root / "shop/index.html", "<FORM METHOD=POST ACTION=\"shop.cgi\"></FORM>\n");
        writeFile(m_root / "shop/about.htm", "<p>About</p>\n");
        const std::string ini = (m_dir / "trolvane.ini").string();
        // The settings go to an ini in the test's own folder, and the cart command below is given
        // the same one. A fatal failure in SetUp makes googletest skip the test's body, so no test
        // runs on half a shop.
        ASSERT_EQ(runCli({"--settings", ini, "settings", "set", "PerlProgram=/usr/bin/perl"}).code,
                  0);
        const CliRun cart =
            runCli({"--settings", ini, "cart", "-o", (m_root / "shop/shop.cgi").string()});
        ASSERT_EQ(cart.code, 0) << cart.err;
        fs::permissions(m_root / "shop/shop.cgi", fs::perms(0755));
        // Without options fs::copy takes just the files directly in the folder, and the shop here
        // has no subfolders. The copy is made before a test alters the served files, so it starts
        // out as a working reference.
        fs::copy(m_root / "shop", m_local);  // the shop's folder here, as published
        serve(kRunsCgi);
    }
    // (Re)starts lighttpd on the document root with `cgi` as its CGI configuration.
    void serve(const std::string& cgi) {
        m_web.reset();
        m_web.emplace(m_dir / "run", m_root, cgi);
    }
    // Kinds and addresses of what the check found.
    std::vector<std::pair<LiveFaultKind, std::string>> found(const std::string& orders = {}) {
        std::vector<std::pair<LiveFaultKind, std::string>> list;
        for (const LiveFault& f : orders.empty() ? check() : check(orders))
            list.push_back({f.kind, f.address});
        return list;
    }
    std::string at() const { return m_web->address(); }
    // The orders folder is given relative to the shop: from /shop/, "../trolvane-orders" leads to
    // /trolvane-orders/, where forminp.txt would be served. SetUp makes no such folder, so a test
    // that wants the fault creates it.
    std::vector<LiveFault> check(const std::string& ordersFolder = "../trolvane-orders") {
        return checkLiveShop({.folder = m_local,
                              .shopAddress = at() + "/shop/",
                              .ordersFolder = ordersFolder,
                              .collectedOrdersFile = "forminp.txt"});
    }

    TempDir m_dir{"work"};
    TempDir m_root{"www"};
    TempDir m_local{"local"};
    std::optional<WebServer> m_web;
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
    // The locals `found` and `at` hide the fixture's methods of the same names, hence this-> here.
    const std::string at = this->at();
    ASSERT_EQ(found.size(), 3u) << liveFaultText(faults[0]);
    EXPECT_EQ(found[0], std::make_pair(LiveFaultKind::PageNotServed, at + "/shop/about.htm"));
    EXPECT_EQ(found[1].second, at + "/shop/shop.cgi");
    // Either kind is accepted, as it is up to the server how it answers for a script it cannot
    // start; the advice to set 0755 must be there in both cases.
    EXPECT_TRUE(found[1].first == LiveFaultKind::ScriptRefused ||
                found[1].first == LiveFaultKind::ScriptFailed);
    EXPECT_TRUE(contains(liveFaultText(faults[1]), "0755")) << liveFaultText(faults[1]);
    EXPECT_EQ(found[2],
              std::make_pair(LiveFaultKind::OrdersServed, at + "/trolvane-orders/forminp.txt"));
}

// A stand-in for a cart script that answers whether it is ready as `ready` says.
std::string readyScript(const std::string& ready) {
    // `ready` lands inside a double-quoted Perl string, so it must hold no quote, backslash, $ or
    // @. The doubled backslashes leave \n for Perl to turn into line ends, and the blank line ends
    // the CGI header. Other requests get a page with an sc_action field, which passes as a cart
    // page.
    return "#!/usr/bin/perl\n"
           "if (($ENV{QUERY_STRING} // '') eq 'sc_action=ready') {\n"
           "    print \"Content-type: text/plain\\n\\n" +
           ready +
           "\\n\";\n"
           "} else {\n"
           "    print \"Content-type: text/html\\n\\n<input name=sc_action>\\n\";\n"
           "}\n";
}

TEST_F(LiveCheck, TheScriptSaysWhetherItIsReadyAndOnlyItsOwnLinesCount) {
    struct Row {
        std::string said;
        std::vector<LiveFaultKind> kinds;
    };
    const Row rows[] = {
        {"ready", {}},
        {"not ready: prices", {LiveFaultKind::PricesUnreadable}},
        {"not ready: orders", {LiveFaultKind::OrdersNotWritable}},
        {"not ready: /var/www/orders", {}},  // not an answer of ours: an older script
    };
    for (const Row& row : rows) {
        writeFile(m_root / "shop/shop.cgi", readyScript(row.said));
        std::vector<LiveFaultKind> kinds;
        for (const auto& [kind, address] : found()) {
            kinds.push_back(kind);
            EXPECT_EQ(address, at() + "/shop/shop.cgi");
        }
        EXPECT_EQ(kinds, row.kinds) << row.said;
    }
}

TEST_F(LiveCheck, EachScriptIsAskedAsWhatItIs) {
    writeFile(m_dir / "password", "owner secret\n");
    const CliRun admin =
        runCli({"--settings", (m_dir / "trolvane.ini").string(), "admin", "-o",
                (m_local / "salesadm.cgi").string(), "--page-dir", m_local.path().string(),
                "--password-file", (m_dir / "password").string()});
    ASSERT_EQ(admin.code, 0) << admin.err;
    writeFile(m_root / "shop/salesadm.html", readFile(m_local / "salesadm.html"));
    const std::string adminScript = readFile(m_local / "salesadm.cgi");
    const std::string cart = readFile(m_local / "shop.cgi");
    struct Row {
        std::string servedAsAdmin, servedAsCart;
        std::vector<std::pair<LiveFaultKind, std::string>> found;
    };
    // m_local stays the same for all rows, so the check expects the admin script at salesadm.cgi
    // and the cart at shop.cgi. Each wrong row puts one script in the other's place and must yield
    // one fault, at the address where the wrong script answers.
    const Row rows[] = {
        {adminScript, cart, {}},
        {cart, cart, {{LiveFaultKind::NotTheAdminScript, at() + "/shop/salesadm.cgi"}}},
        {adminScript, adminScript, {{LiveFaultKind::NotTheCartPage, at() + "/shop/shop.cgi"}}},
    };
    for (const Row& row : rows) {
        writeFile(m_root / "shop/salesadm.cgi", row.servedAsAdmin);
        writeFile(m_root / "shop/shop.cgi", row.servedAsCart);
        for (const char* script : {"shop/salesadm.cgi", "shop/shop.cgi"})
            fs::permissions(m_root / script, fs::perms(0755));
        EXPECT_EQ(found(), row.found);
    }
}

TEST_F(LiveCheck, AServerShowingTheScriptsTextIsNamed) {
    serve("");  // no CGI: the script is a text file
    const auto faults = found();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], std::make_pair(LiveFaultKind::ScriptNotRun, at() + "/shop/shop.cgi"));
}

TEST_F(LiveCheck, OnlyTheShopsOwnHostIsAskedAndOnlyOverHttp) {
    // Something listening where the forms would send their requests.
    const int trap = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // Port 0 from the zeroed structure lets the system pick a free port, which getsockname reads
    // back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(trap, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Once the socket listens, the system completes connections and queues them without accept, so
    // a request made during the check is still there to be found afterwards.
    ASSERT_EQ(::listen(trap, 8), 0);
    socklen_t size = sizeof address;
    ::getsockname(trap, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string port = std::to_string(ntohs(address.sin_port));
    // Both addresses lead to the trap's port on this computer: one by another protocol, its path
    // holding an encoded CR LF, the other by http but to a port that is not the shop's.
    const std::string gopher = "gopher://127.0.0.1:" + port + "/_FLUSHALL%0D%0Ax.cgi";
    const std::string other = "http://localhost:" + port + "/x.cgi";
    writeFile(m_local / "index.html",
              "<FORM METHOD=POST ACTION=\"shop.cgi\"></FORM>\n"
              "<FORM METHOD=POST ACTION=\"" +
                  gopher +
                  "\"></FORM>\n"
                  "<FORM METHOD=POST ACTION=\"" +
                  other + "\"></FORM>\n");
    writeFile(m_root / "shop/index.html", readFile(m_local / "index.html"));

    std::vector<std::pair<LiveFaultKind, std::string>> expected{{LiveFaultKind::NotOwnHost, gopher},
                                                                {LiveFaultKind::NotOwnHost, other}};
    auto faults = found();
    std::sort(faults.begin(), faults.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(faults, expected);
    // The socket is non-blocking, so accept returns -1 at once when nothing is queued instead of
    // waiting. It has to come after found() and before the socket is closed.
    EXPECT_LT(::accept(trap, nullptr, nullptr), 0) << "a request reached the trap";
    ::close(trap);
    for (const LiveFault& f : check()) EXPECT_TRUE(isWarning(f.kind));
}

TEST_F(LiveCheck, APageBeyondAsciiServedWithoutACharsetWarns) {
    // In Windows-1252 the byte E9 is an accented e, and before "<" it is not valid UTF-8, so a
    // browser told no charset has to guess. index.html is plain ASCII and must bring no warning.
    writeFile(m_local / "about.htm", "<p>Caf\xe9</p>\n");
    writeFile(m_root / "shop/about.htm", "<p>Caf\xe9</p>\n");
    EXPECT_EQ(found(), (std::vector<std::pair<LiveFaultKind, std::string>>{
                           {LiveFaultKind::NoCharset, at() + "/shop/about.htm"}}));
}

TEST_F(LiveCheck, AnOrdersFolderUnderTheDocumentRootIsAskedFor) {
    // With listings on, the server answers for a folder that has no index page. The orders folder
    // is empty, so the fault names the folder itself, with its closing slash, and no file in it.
    serve(kRunsCgi + "server.dir-listing = \"enable\"\n");
    fs::create_directories(m_root / "orders");
    EXPECT_EQ(found("../orders"), (std::vector<std::pair<LiveFaultKind, std::string>>{
                                      {LiveFaultKind::OrdersServed, at() + "/orders/"}}));
}

// Probes put straight into the served scripts' folder, as publishing puts them on a server.
class FolderProbes : public ProbePlacer {
  public:
    explicit FolderProbes(fs::path folder) : m_folder(std::move(folder)) {}
    bool put(const std::string& name, const std::string& bytes, int mode) override {
        writeFile(m_folder / name, bytes);
        fs::permissions(m_folder / name, fs::perms(mode));
        return true;
    }
    void remove(const std::string& name) override { fs::remove(m_folder / name); }
    // Reads the file's bytes from disk, not through the web server, so a script comes back as text
    // and is not run.
    std::optional<std::string> fetch(const std::string& name) override {
        return readFile(m_folder / name);
    }

  private:
    fs::path m_folder;
};

TEST_F(LiveCheck, ProbesBesideAScriptThatDoesNotRunNameItsCause) {
    const std::string script = readFile(m_local / "shop.cgi");
    std::string crLf;
    // Every LF becomes CR LF. The system then takes the CR as part of the interpreter's name on
    // the first line and finds no Perl of that name.
    for (char c : script) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string elsewhere = script;
    // The first line is replaced up to but without its line end, so the rest of the script stays
    // as generated.
    elsewhere.replace(0, elsewhere.find('\n'), "#!/usr/local/bin/perl");
    struct Row {
        std::string served;
        int mode;
        LiveFaultKind cause;
        const char* says;
    };
    const Row rows[] = {
        {crLf, 0755, LiveFaultKind::ScriptCrLf, "CR LF line ends"},
        {script, 0644, LiveFaultKind::NoExecuteBit, "lacks its execute bit"},
        {elsewhere, 0755, LiveFaultKind::PerlNotThere, "Perl named in the script's first line"},
    };
    FolderProbes probes(m_root / "shop");
    for (const Row& row : rows) {
        writeFile(m_root / "shop/shop.cgi", row.served);
        fs::permissions(m_root / "shop/shop.cgi", fs::perms(row.mode));
        writeFile(m_local / "shop.cgi", row.served);
        // Called directly because check() passes no probes. With them the one fault must name the
        // cause itself, in place of a general one about the script.
        const std::vector<LiveFault> faults = checkLiveShop({.folder = m_local,
                                                             .shopAddress = at() + "/shop/",
                                                             .ordersFolder = "../trolvane-orders",
                                                             .collectedOrdersFile = "forminp.txt",
                                                             .probes = &probes});
        ASSERT_EQ(faults.size(), 1u) << row.says;
        EXPECT_EQ(faults[0].kind, row.cause) << liveFaultText(faults[0]);
        EXPECT_TRUE(contains(liveFaultText(faults[0]), row.says)) << liveFaultText(faults[0]);
    }
    // The probes must be gone from the served folder once the checks are over; a file left behind
    // with "probe" in its name fails the test.
    for (const auto& entry : fs::directory_iterator(m_root / "shop"))
        EXPECT_FALSE(contains(entry.path().filename().string(), "probe")) << entry.path();
}

}  // namespace
}  // namespace trolvane::test
