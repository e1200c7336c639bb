// The Admin Options form without a display: the administration page and script written on
// Save, the owner password refused when the script could not protect the orders with it,
// and never kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "forms/admin_form.h"
#include "forms/headless/headless.h"
#include "tests/support/form_fixture.h"

namespace fs = std::filesystem;
using namespace trolvane;

namespace {

enum : int {
    kUnix = 302,
    kNT = 303,
    kCgiFile = 456,
    kOrganisation = 453,
    kEmail = 451,
    kPassword = 452,
    kSupplyFile = 454,
    kStatusFile = 458,
    kArchiveFile = 455,
    kOrdersFolder = 459,
    kOrdersGroup = 460,
    kBindSession = 461,
};

class AdminOptions : public trolvane::test::FormTest {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "cgi");
        s.enquiryEmail = "shop@acme.test";
        s.shopName = "Acme";
        s.perlPath = "/usr/bin/perl";
        s.iniFile = (dir / "trolvane.ini").string();
    }
    void run(std::function<void(HeadlessView&)> steps) {
        runForm<AdminForm>(1000, std::move(steps));
    }
};

TEST_F(AdminOptions, OpensWithTheSettingsAndAnEmptyPassword) {
    s.webServer = ServerKind::WindowsNT;
    run([](HeadlessView& v) {
        EXPECT_EQ(v.title(), "Choose the optional parameters");
        EXPECT_EQ(v.text(kEmail), "shop@acme.test");
        EXPECT_EQ(v.text(kOrganisation), "Acme");
        EXPECT_EQ(v.text(kCgiFile), "salesadm.cgi");
        EXPECT_EQ(v.text(kPassword), "");
        EXPECT_EQ(v.hint(kPassword), "This password is required to access the orders database");
        EXPECT_TRUE(v.checked(kNT));
        EXPECT_FALSE(v.checked(kUnix));
        for (const auto& [id, text] :
             {std::pair{kSupplyFile, "supply.txt"}, std::pair{kStatusFile, "status.msg"},
              std::pair{kArchiveFile, "orders.txt"}}) {
            EXPECT_EQ(v.text(id), text);
            EXPECT_FALSE(v.isEnabled(id));
        }
        v.type(kOrganisation, "Changed");
        v.click(AdminForm::kHelp);
        v.click(AdminForm::kClose);
    });
    EXPECT_EQ(s.shopName, "Acme") << "Close copies nothing";
    EXPECT_EQ(views.helpTopics(), std::vector<int>{1707});
}

// Save writes the page where the program works and the script where the owner says; the
// password reaches the script as a digest only, and neither settings file holds it.
TEST_F(AdminOptions, SaveWritesThePageAndTheScriptAndKeepsNoPassword) {
    views.answerFile((dir / "cgi" / "admin.cgi").string());
    run([](HeadlessView& v) {
        EXPECT_EQ(v.text(kOrdersFolder), "../trolvane-orders");
        v.type(kOrdersFolder, "/srv/shop-orders");
        v.type(kOrdersGroup, "shop");
        v.type(kCgiFile, "/cgi-bin/admin.cgi");
        v.type(kPassword, "Tea-pot 42");
        v.check(kUnix);
        v.click(AdminForm::kSave);
        EXPECT_FALSE(v.isOpen());
    });
    EXPECT_EQ(captions(), std::vector<std::string>{"Files created"});
    EXPECT_EQ(views.messages()[0].text,
              "The sales admin HTML file, salesadm.html, and its CGI have been created. Please "
              "transfer them, in ASCII mode, to your webserver and set the protections by the "
              "'chmod 755 *.cgi' command.");
    EXPECT_EQ(s.adminScriptAddress, "/cgi-bin/admin.cgi");
    EXPECT_EQ(views.fileRequests().back().initialName, "admin.cgi") << "the script the form names";
    EXPECT_NE(trolvane::test::readFile(dir / "salesadm.html").find("Action=\"/cgi-bin/admin.cgi\""),
              std::string::npos);
    const std::string script = trolvane::test::readFile(dir / "cgi" / "admin.cgi");
    EXPECT_EQ(script.rfind("#!/usr/bin/perl\n", 0), 0u);
    EXPECT_NE(script.find("$recorded_password = '$6$"), std::string::npos);
    // The orders folder is the cart script's too.
    EXPECT_NE(script.find("\n$ordersDir = \"/srv/shop-orders\";\n"), std::string::npos);
    EXPECT_NE(script.find("\n$ordersGroup = \"shop\";\n"), std::string::npos);
    EXPECT_EQ(s.ordersFolder, "/srv/shop-orders");
    ASSERT_TRUE(writeSettingsFile(s));
    EXPECT_NE(trolvane::test::readFile(dir / "trolvane-choices.ini")
                  .find("OrdersFolder=/srv/shop-orders\n"),
              std::string::npos);
    for (const char* file : {"trolvane.ini", "trolvane-choices.ini"})
        EXPECT_EQ(trolvane::test::readFile(dir / file).find("Tea-pot"), std::string::npos) << file;
    EXPECT_EQ(script.find("Tea-pot"), std::string::npos);
}

// Whether a sign-in holds at one address only is the owner's choice: kept beside the
// settings and written into the script.
TEST_F(AdminOptions, SessionBindingIsKeptAndWrittenIntoTheScript) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound);
        views.answerFile((dir / "cgi" / "admin.cgi").string());
        run([bound](HeadlessView& v) {
            EXPECT_EQ(v.checked(kBindSession), !bound) << "as the last Save left it";
            v.type(kPassword, "Tea-pot 42");
            v.check(kBindSession, bound);
            v.click(AdminForm::kSave);
        });
        EXPECT_EQ(s.adminSessionBoundToAddress, bound);
        ASSERT_TRUE(writeSettingsFile(s));
        EXPECT_EQ(trolvane::test::readFile(dir / "trolvane-choices.ini")
                          .find("AdminSessionUnbound=1\n") != std::string::npos,
                  !bound);
        EXPECT_EQ(
            trolvane::test::readFile(dir / "cgi" / "admin.cgi")
                    .find("&SameText($known, $hash) && $boundTo eq $client") != std::string::npos,
            bound);
    }
}

// A password the script could not protect the orders with stops Save before anything is
// written; so does a cancelled file dialog for the script (the page is written by then).
TEST_F(AdminOptions, RefusedPasswordsAndCancelledDialogsLeaveTheFormOpen) {
    const struct {
        std::string password;
        std::optional<std::string> scriptFile;
        std::vector<std::string> captions;
        bool pageWritten;
    } cases[] = {
        {"", std::nullopt, {"Authorization Password"}, false},
        {"fish&chips", std::nullopt, {"Authorization Password"}, false},
        {"good one", std::nullopt, {}, true},
        {"good one",
         (fs::path("cgi") / "x.cgi" / "in-the-way").string(),
         {"File Write Error."},
         true},
    };
    fs::create_directories(dir / "cgi" / "x.cgi" / "in-the-way");
    for (const auto& c : cases) {
        SCOPED_TRACE("password \"" + c.password + "\"");
        fs::remove(dir / "salesadm.html");
        views = HeadlessViewManager{};
        if (c.pageWritten)
            views.answerFile(c.scriptFile);
        run([&](HeadlessView& v) {
            v.type(kPassword, c.password);
            v.click(AdminForm::kSave);
            EXPECT_TRUE(v.isOpen());
        });
        EXPECT_EQ(captions(), c.captions);
        EXPECT_EQ(fs::exists(dir / "salesadm.html"), c.pageWritten);
    }
}

TEST_F(AdminOptions, APageThatCannotBeWrittenIsReported) {
    fs::create_directories(dir / "salesadm.html" / "x");
    run([](HeadlessView& v) {
        v.type(kPassword, "good one");
        v.click(AdminForm::kSave);
        EXPECT_TRUE(v.isOpen());
    });
    EXPECT_EQ(captions(), std::vector<std::string>{"File Write Error."});
    EXPECT_EQ(views.messages()[0].text, "Unable to open the file, salesadm.html, for writing.");
    EXPECT_TRUE(views.fileRequests().empty()) << "no script is asked for";
}

}  // namespace
