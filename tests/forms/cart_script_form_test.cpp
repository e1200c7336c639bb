#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "forms/cart_script_form.h"
#include "forms/headless/headless.h"
#include "tests/support/form_fixture.h"

namespace fs = std::filesystem;
using namespace trolvane;

namespace {

class CreateCgi : public trolvane::test::FormTest {
  protected:
    int run(std::function<void(HeadlessView&)> steps) {
        return runForm<CartScriptForm>(801, std::move(steps));
    }
};

TEST_F(CreateCgi, OpensWithTheMailerRuleAndNoLanguage) {
    struct Case {
        std::string setting, shown;
        std::vector<std::string> offered;
    };
    for (const Case& c : {Case{"", "postmail", {"blat"}}, Case{"postmail", "postmail", {"blat"}},
                          Case{"blat", "blat", {"postmail", "blat"}},
                          Case{"C:\\mail\\send.exe", "C:\\mail\\send.exe", {"postmail", "blat"}}}) {
        s.ntMailProgram = c.setting;
        run([&](HeadlessView& v) {
            EXPECT_EQ(v.text(401), c.shown);
            EXPECT_EQ(v.items(401), c.offered);
            EXPECT_EQ(v.selectedIndex(402), -1);
            EXPECT_EQ(v.items(402), (std::vector<std::string>{"English", "German", "Spanish"}));
            EXPECT_EQ(v.text(465), "Amex\r\nVISA\r\nMaster Card\r\n");
            EXPECT_TRUE(v.checked(303));
            EXPECT_FALSE(v.isVisible(305));
            EXPECT_EQ(v.hint(306), "The text below will be displayed in a new window");
            EXPECT_EQ(v.limit(464), 512);
            v.click(CartScriptForm::kCancel);
        });
    }
}

TEST_F(CreateCgi, UncheckedBoxesShowDefaultsAndKeepTheirSettings) {
    s.mailThankYouNote = false;
    s.thankYouNoteFile = "note.txt";
    views.answerFile(std::nullopt);
    run([](HeadlessView& v) {
        EXPECT_EQ(v.text(458), "thanks.msg");
        v.type(458, "edited.msg");
        v.check(306, false);
        v.type(466, "/cgi-bin/shop.cgi");
        v.click(CartScriptForm::kSave);
        EXPECT_TRUE(v.isOpen()) << "cancelling the file dialog leaves the form open";
    });
    EXPECT_EQ(s.thankYouNoteFile, "note.txt");
    EXPECT_FALSE(s.showAcknowledgement);
    EXPECT_EQ(s.cartScriptAddress, "/cgi-bin/shop.cgi") << "fields are stored before the dialog";
    EXPECT_EQ(s.paymentList, Settings{}.paymentList) << "lists change only once the file is open";
    EXPECT_EQ(views.fileRequests().at(0).filter, "CGI Files|*.cgi|All Files|*.*||");
    EXPECT_EQ(views.fileRequests().at(0).defaultExtension, "cgi");
    EXPECT_TRUE(views.fileRequests().at(0).confirmOverwrite);
    EXPECT_TRUE(views.messages().empty());
}

TEST_F(CreateCgi, SaveWritesTheScriptAndStoresTheLists) {
    const fs::path script = dir / "shop.cgi";
    views.answerFile(script.string());
    std::string payments;
    for (int i = 1; i <= 11; ++i) payments += "Method " + std::to_string(i) + "\r\n";
    payments.replace(0, 8, std::string(40, 'P'));
    const int result = run([&](HeadlessView& v) {
        v.check(309);
        v.type(464, payments);
        v.type(465, "");
        v.choose(402, 0);
        v.click(CartScriptForm::kSave);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(s.webServer, ServerKind::WindowsNT);
    EXPECT_EQ(listEntries(s.paymentList)[0], std::string(31, 'P'));
    EXPECT_EQ(listEntries(s.paymentList)[9], "Method 10");
    EXPECT_EQ(s.paymentList.find("Method 11"), std::string::npos);
    EXPECT_EQ(s.cardTypeList, "|\n");
    EXPECT_FALSE(offersCards(s));
    EXPECT_EQ(fs::current_path(), dir) << "the chosen file's directory becomes the working one";

    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Method 10"), std::string::npos);
    ASSERT_EQ(views.messages().size(), 1u);
    EXPECT_EQ(views.messages()[0].caption, "CGI file created");
    EXPECT_EQ(views.messages()[0].text,
              "The CGI file has been written. Please transfer it to your webserver in ASCII mode "
              "and, if UNIX webserver, set its protection by the command, 'chmod 755 *.cgi'.");
    EXPECT_EQ(views.messages()[0].code, 64);
}

// Save As offers the file the form names by its address.
TEST_F(CreateCgi, SaveAsOffersTheScriptTheFormNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"trolvane.cgi", "trolvane.cgi"},
        {"https://shop.example/cgi-bin/shop.cgi?from=menu", "shop.cgi"},
        {"/cgi-bin/", ""},
    };
    for (const auto& [address, offered] : cases) {
        run([&](HeadlessView& v) {
            v.type(466, address);
            v.click(CartScriptForm::kSave);
        });
        ASSERT_FALSE(views.fileRequests().empty());
        EXPECT_EQ(views.fileRequests().back().initialName, offered) << address;
    }
}

TEST_F(CreateCgi, NoLanguageChosenWritesEnglish) {
    views.answerFile(std::nullopt);
    run([](HeadlessView& v) {
        v.choose(402, -1);
        v.click(CartScriptForm::kSave);
    });
    EXPECT_EQ(s.language, Language::English);
}

// The language and the web server chosen last time are kept in the choices file and shown
// when the form opens again.
TEST_F(CreateCgi, KeptChoicesOpenTheFormAgain) {
    s.iniFile = (dir / "trolvane.ini").string();
    views.answerFile((dir / "shop.cgi").string());
    run([](HeadlessView& v) {
        v.choose(402, 2);
        v.check(309, true);
        v.type(463, "Your order");
        v.click(CartScriptForm::kSave);
    });
    ASSERT_TRUE(writeSettingsFile(s));

    s = Settings{};
    s.iniFile = (dir / "trolvane.ini").string();
    readSettingsFile(s);
    run([](HeadlessView& v) {
        EXPECT_EQ(v.selectedIndex(402), 2);
        EXPECT_EQ(v.text(402), "Spanish");
        EXPECT_TRUE(v.checked(309));
        EXPECT_FALSE(v.checked(303));
        EXPECT_EQ(v.text(463), "Your order");
        v.click(CartScriptForm::kCancel);
    });
}

TEST_F(CreateCgi, TheChosenLanguageIsWritten) {
    const fs::path script = dir / "shop.cgi";
    views.answerFile(script.string());
    run([](HeadlessView& v) {
        v.choose(402, 1);
        v.click(CartScriptForm::kSave);
    });
    EXPECT_EQ(s.language, Language::German);
    const std::string text = [&] {
        std::ifstream in(script, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }();
    EXPECT_NE(text.find("# Start of the Perl script - Velquist Shopping Cart v 2.9 - German\n"),
              std::string::npos);
    EXPECT_NE(text.find("<h1>Der Inhalt Ihres Einkaufswagens </h1>"), std::string::npos);
    ASSERT_EQ(views.messages().size(), 1u);
    EXPECT_EQ(views.messages()[0].caption, "CGI file created");
}

TEST_F(CreateCgi, FileThatCannotBeOpenedIsReportedAndListsStayAsTheyWere) {
    views.answerFile((dir / "no-such-dir" / "shop.cgi").string());
    bool open = false;
    run([&](HeadlessView& v) {
        v.type(465, "");
        v.click(CartScriptForm::kSave);
        open = v.isOpen();
    });
    EXPECT_TRUE(open);
    ASSERT_EQ(views.messages().size(), 1u);
    EXPECT_EQ(views.messages()[0].text, "Unable to open the file for Writing.");
    EXPECT_EQ(views.messages()[0].caption, "File Write Error.");
    EXPECT_EQ(views.messages()[0].code, 16);
    EXPECT_TRUE(offersCards(s));
}

}  // namespace

namespace {

// Recording orders for the sales administration is a choice of the form: off, the script
// keeps no order; on, it records each one, and the choice is kept for the next opening.
TEST_F(CreateCgi, TheRecordOrdersChoiceReachesTheScriptAndTheSettings) {
    for (const bool record : {false, true}) {
        SCOPED_TRACE(record ? "recording" : "not recording");
        const fs::path script = dir / (record ? "on.cgi" : "off.cgi");
        views.answerFile(script.string());
        run([&](HeadlessView& v) {
            EXPECT_EQ(v.checked(308), s.recordOrders);
            EXPECT_TRUE(v.isVisible(311)) << "the orders folder can be chosen";
            v.check(308, record);
            v.click(CartScriptForm::kSave);
        });
        EXPECT_EQ(s.recordOrders, record);
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find("\n    &RecordDatabase;\n") != std::string::npos, record);
    }
}

// Checking prices against the catalogue: off, the script is written as without the choice; on,
// the script checks every item against the price list and the closing message says where the
// list goes. The choice is kept for the page forms and the next opening.
TEST_F(CreateCgi, TheCheckPricesChoiceReachesTheScriptTheSettingsAndTheMessage) {
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "checking" : "not checking");
        const fs::path script = dir / (check ? "on.cgi" : "off.cgi");
        views.answerFile(script.string());
        run([&](HeadlessView& v) {
            EXPECT_EQ(v.checked(310), s.checkPrices);
            v.check(310, check);
            v.click(CartScriptForm::kSave);
        });
        EXPECT_EQ(s.checkPrices, check);
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find("\n    &CheckItems($cookie);\n") != std::string::npos, check);
        ASSERT_FALSE(views.messages().empty());
        EXPECT_EQ(views.messages().back().caption, "CGI file created");
        EXPECT_EQ(views.messages().back().text.find("catalog-prices.txt") != std::string::npos,
                  check);
    }
}

}  // namespace

// The owner's public key: placed beside the script and named in the closing message; a file
// that is no public key stops Save with nothing written and the form left open.
TEST_F(CreateCgi, OrderMailKeyIsPlacedBesideTheScript) {
    const std::string key =
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmDMEZ...\n-----END PGP PUBLIC KEY BLOCK-----\n";
    std::ofstream(dir / "owner.asc") << key;
    std::ofstream(dir / "secret.asc") << "-----BEGIN PGP PRIVATE KEY BLOCK-----\n";
    views.answerFile((dir / "refused.cgi").string());
    views.answerFile((dir / "shop.cgi").string());
    run([&](HeadlessView& v) {
        EXPECT_EQ(v.text(467), "");
        v.type(467, (dir / "secret.asc").string());
        v.click(202);
        EXPECT_TRUE(v.isOpen());
        v.type(467, (dir / "owner.asc").string());
        v.click(202);
    });
    EXPECT_FALSE(fs::exists(dir / "refused.cgi"));
    EXPECT_FALSE(fs::exists(dir / "refused.asc"));
    std::stringstream placed;
    placed << std::ifstream(dir / "shop.asc").rdbuf();
    EXPECT_EQ(placed.str(), key);
    EXPECT_EQ(s.orderMailKey, (dir / "owner.asc").string());
    ASSERT_EQ(views.messages().size(), 2u);
    EXPECT_EQ(views.messages()[0].caption, "Public Key Error.");
    EXPECT_EQ(views.messages()[0].text,
              "The public key file holds no OpenPGP public key. Please export the key with 'gpg "
              "--export --armor'. A secret key is never written beside the CGI.");
    EXPECT_EQ(views.messages()[1].caption, "CGI file created");
    EXPECT_NE(views.messages()[1].text.find("beside the CGI file as shop.asc"), std::string::npos)
        << views.messages()[1].text;
}

// An orders folder inside the document root stops Save with nothing written; the stock list
// is a kept choice that reaches the script; card numbers mailed in clear are warned of in
// the closing message.
TEST_F(CreateCgi, OrdersFolderStockListAndCardsByMail) {
    views.answerFile((dir / "refused.cgi").string());
    views.answerFile((dir / "shop.cgi").string());
    run([&](HeadlessView& v) {
        EXPECT_FALSE(v.checked(313));
        v.check(308, true);
        v.check(313, true);
        v.type(311, "orders");
        v.click(CartScriptForm::kSave);
        EXPECT_TRUE(v.isOpen());
        v.type(311, "../orders");
        v.click(CartScriptForm::kSave);
    });
    EXPECT_FALSE(fs::exists(dir / "refused.cgi"));
    EXPECT_TRUE(s.stockList);
    std::stringstream text;
    text << std::ifstream(dir / "shop.cgi").rdbuf();
    EXPECT_NE(text.str().find("\n    &CheckStock;\n"), std::string::npos);
    ASSERT_EQ(views.messages().size(), 2u);
    EXPECT_EQ(views.messages()[0].caption, "Orders Folder Error.");
    EXPECT_EQ(views.messages()[1].caption, "CGI file created");
    EXPECT_NE(views.messages()[1].text.find(
                  "Warning: the payment method \"Credit card via E_mail\" mails the card numbers "
                  "of your customers to you in clear."),
              std::string::npos)
        << views.messages()[1].text;
}
