/*
 * Drives the command-line program as a user would, passing arguments and looking at the exit code,
 * both output streams and the files left on disk. Most tests go through a fixture that points the
 * program at a settings file in a temporary folder; since each run is separate, a value set by one
 * command reaches the next only through that file. The last tests choose the shop by its folder
 * and check that the caller's directory does not decide which settings are used.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using trolvane::test::CliRun;
using trolvane::test::readFile;

namespace {

CliRun run(std::vector<std::string> args) {
    return trolvane::test::runCli(std::move(args));
}

class SettingsCommand : public testing::Test {
  protected:
    // Puts the global option and the subcommand in front, so a test passes just what follows
    // "settings", such as {"get", "currencySymbol"}.
    CliRun settings(std::vector<std::string> args) {
        args.insert(args.begin(), {"--settings", ini.string(), "settings"});
        return run(args);
    }
    // Has to stay declared above `ini`, whose initializer uses it; members are initialized in
    // declaration order.
    trolvane::test::TempDir folder;
    // Only a path at first. No file exists until a `set` succeeds, which lets tests prove that a
    // refused command wrote nothing.
    fs::path ini = folder / "trolvane.ini";
};

// Arguments and output are UTF-8 while the file is Windows-1252: the pound sign is stored as A3,
// the accented e as E9 and the euro sign as 80. Reading the value back must reverse the
// conversion.
TEST_F(SettingsCommand, PoundSignIsStoredAsOneByteAndPrintedAsUtf8) {
    ASSERT_EQ(settings({"set", "currencySymbol=\u00a3", "Owner_name=Caf\u00e9 Z\u20ac"}).code, 0);
    EXPECT_NE(readFile(ini).find("currencySymbol=\xA3\n"), std::string::npos);
    EXPECT_NE(readFile(ini).find("Owner_name=Caf\xE9 Z\x80\n"), std::string::npos);
    EXPECT_EQ(settings({"get", "currencySymbol"}).out, "\u00a3\n");
}

TEST_F(SettingsCommand, ListsAreShownAndSetWithoutTheirNewline) {
    ASSERT_EQ(settings({"set", "saveCardTypes=VISA|Discover|"}).code, 0);
    const CliRun shown = settings({"show"});
    EXPECT_NE(shown.out.find("\nsaveCardTypes=VISA|Discover|\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // first line shown.
    EXPECT_EQ(shown.out.rfind("UnixMailProgram=/usr/lib/sendmail\n", 0), 0u);
    // One newline belongs to the stored list and one ends the line in the file. The check also
    // requires this list to be the file's last entry.
    EXPECT_TRUE(readFile(ini).ends_with("VISA|Discover|\n\n"));
}

// Ten letters go in and seven come out; the command still succeeds, so the cut is not treated as a
// mistake.
TEST_F(SettingsCommand, ValuesAreCutToTheSettingsWidth) {
    ASSERT_EQ(settings({"set", "currencySymbol=ABCDEFGHIJ"}).code, 0);
    EXPECT_EQ(settings({"get", "currencySymbol"}).out, "ABCDEFG\n");
}

TEST_F(SettingsCommand, MistakesAreReportedAndChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The second case begins with a valid assignment, which must not be written when a later one
    // fails: a `set` takes effect as a whole or not at all.
    const Case cases[] = {
        {{"get", "nosuch"}, "no setting named 'nosuch'"},
        {{"set", "currencySymbol=X", "nosuch=1"}, "no setting named 'nosuch'"},
        {{"set", "currencySymbol"}, "expected KEY=VALUE"},
        {{"set", "Owner_name=a\tb"}, "must not hold control characters"},
        {{"set", "OrderEmail=", "QueryEmail="}, "OrderEmail and QueryEmail are both empty"},
    };
    for (const auto& c : cases) {
        const CliRun r = settings(c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(ini)) << c.message;
    }
}

// Every line of the choices file is read and set by its name, as the file holds it.
TEST_F(SettingsCommand, EveryChoiceIsSetAndReadByItsName) {
    struct Case {
        std::string key, value;
    };
    const Case cases[] = {
        {"RecordOrders", "1"},
        {"OrdersFolder", "/srv/orders"},
        {"OrderMailKey", "/home/owner/key.asc"},
        {"AcknowledgementsShopPerHour", "50"},
        {"StockList", "1"},
        {"Language", "Spanish"},
        {"WebServer", "NT"},
        {"ShopperMailSubject", "Your order"},
        {"PageStyle", "current"},
        {"TaxPerProduct", "1"},
        {"PricesIncludeTax", "1"},
        {"AdminSessionUnbound", "1"},
    };
    // All choices go into one command, which also shows that a single `set` can carry many
    // assignments.
    std::vector<std::string> set = {"set"};
    for (const Case& c : cases) set.push_back(c.key + "=" + c.value);
    ASSERT_EQ(settings(set).code, 0);
    // Choices are kept in a file of their own beside the settings file, yet `show` and `get`
    // present both alike.
    const std::string choices = readFile(ini.parent_path() / "trolvane-choices.ini");
    const std::string shown = settings({"show"}).out;
    for (const Case& c : cases) {
        const std::string line = c.key + "=" + c.value + "\n";
        EXPECT_NE(choices.find(line), std::string::npos) << choices;
        // The leading newline ties the match to a whole line, so a key cannot be found as the tail
        // of a longer one.
        EXPECT_NE(shown.find("\n" + line), std::string::npos) << shown;
        EXPECT_EQ(settings({"get", c.key}).out, c.value + "\n");
    }
}

TEST_F(SettingsCommand, AChoiceTakesOnlyItsValues) {
    struct Case {
        std::string assignment, message;
    };
    // Besides wrong words, this covers numbers and flags: a negative count is refused, and a flag
    // takes 1 or 0 but neither "yes" nor 2.
    const Case cases[] = {
        {"Language=Klingon", "Language is English, German or Spanish"},
        {"WebServer=IIS", "WebServer is UNIX or NT"},
        {"PageStyle=modern", "PageStyle is classic or current"},
        {"AcknowledgementsPerHour=-3", "AcknowledgementsPerHour is a whole number"},
        {"StockList=yes", "StockList is a flag: 1 for on, 0 for off"},
        {"calcTax=2", "calcTax is a flag: 1 for on, 0 for off"},
    };
    for (const Case& c : cases) {
        const CliRun r = settings({"set", c.assignment});
        EXPECT_EQ(r.code, 2) << c.assignment;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(ini)) << c.assignment;
    }
}

// As in the Listing Options, the one address given stands in for the other.
TEST_F(SettingsCommand, OneMailAddressStandsInForTheOther) {
    ASSERT_EQ(settings({"set", "QueryEmail=ask@shop.example"}).code, 0);
    EXPECT_EQ(settings({"get", "OrderEmail"}).out, "ask@shop.example\n");
    ASSERT_EQ(settings({"set", "OrderEmail=sales@shop.example"}).code, 0);
    EXPECT_EQ(settings({"get", "QueryEmail"}).out, "ask@shop.example\n");
}

TEST_F(SettingsCommand, ChargesAndRatesMustBePlainDecimalNumbers) {
    struct Case {
        std::string assignment;
        std::string refusedLine;  // empty when the value is taken
    };
    // The value alternates names and amounts, and entries are counted in pairs from 1, so "9,90"
    // after Express is entry 2. An empty pair at the end is accepted, but a name with an empty
    // amount is not. Delivery charges may be negative, as -1 shows, while a tax rate of -2 is
    // refused.
    const Case cases[] = {
        {"saveDeliveryMethodsAndCharges=Standard|4.90|Express|9.90|", ""},
        {"saveDeliveryMethodsAndCharges=Free|0|Later|-1|||", ""},
        {"saveTaxMethodsAndCharges=Full|19|Reduced|7|", ""},
        {"saveDeliveryMethodsAndCharges=", ""},
        {"saveDeliveryMethodsAndCharges=Standard|4.90|Express|9,90|",
         "Entry 2 of saveDeliveryMethodsAndCharges, \"9,90\""},
        {"saveDeliveryMethodsAndCharges=Standard|4.9.0|",
         "Entry 1 of saveDeliveryMethodsAndCharges, \"4.9.0\""},
        {"saveDeliveryMethodsAndCharges=Standard|\u20ac5|",
         "Entry 1 of saveDeliveryMethodsAndCharges, \"\u20ac5\""},
        {"saveDeliveryMethodsAndCharges=Standard||Express|4.90|",
         "Entry 1 of saveDeliveryMethodsAndCharges, \"\""},
        {"saveTaxMethodsAndCharges=Full|19|Reduced|7 %|",
         "Entry 2 of saveTaxMethodsAndCharges, \"7 %\""},
        {"saveTaxMethodsAndCharges=Full|-2|", "Entry 1 of saveTaxMethodsAndCharges, \"-2\""},
    };
    for (const auto& c : cases) {
        // Accepted cases create the file, so it is removed first; otherwise the check that a
        // refused case wrote nothing would find an earlier case's file.
        fs::remove(ini);
        const CliRun r = settings({"set", c.assignment});
        if (c.refusedLine.empty()) {
            EXPECT_EQ(r.code, 0) << c.assignment << ": " << r.err;
            continue;
        }
        // A refused amount ends with 1, unlike the mistakes tested above, which end with 2.
        EXPECT_EQ(r.code, 1) << c.assignment;
        EXPECT_NE(r.err.find(c.refusedLine + ", is not a plain decimal number"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(ini)) << c.assignment;
    }
}

TEST(Cli, VersionAndHelp) {
    // The version text is compared in full, so this line has to change together with the program's
    // version.
    EXPECT_EQ(run({"--version"}).out, "trolvane-cli 2.9\n");
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("settings"), std::string::npos);
    EXPECT_NE(run({}).code, 0) << "a subcommand is required";
}

}  // namespace

namespace {

// --shop names the folder that holds the shop's trolvane.ini: its settings are read and
// written there, relative file names are taken in it, and the caller's directory is kept.
TEST(ShopOption, TheShopFolderHoldsTheSettingsAndTheFilesWritten) {
    const trolvane::test::TempDir shop;
    const fs::path before = fs::current_path();
    ASSERT_EQ(run({"--shop", shop.path().string(), "settings", "set", "currencySymbol=EUR"}).code,
              0);
    EXPECT_NE(readFile(shop / "trolvane.ini").find("currencySymbol=EUR\n"), std::string::npos);
    EXPECT_EQ(run({"--shop", shop.path().string(), "settings", "get", "currencySymbol"}).out,
              "EUR\n");
    // The output name is relative and must land in the shop folder, not in the directory the test
    // runs from.
    ASSERT_EQ(run({"--shop", shop.path().string(), "cart", "-o", "shop.cgi"}).code, 0);
    EXPECT_TRUE(fs::exists(shop / "shop.cgi"));
    EXPECT_EQ(fs::current_path(), before);

    // A folder that does not exist is an error that names the path.
    const CliRun missing = run({"--shop", (shop / "none").string(), "settings", "show"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("the shop folder " + (shop / "none").string() + " does not exist"),
              std::string::npos);
}

// A command given the shop's folder works on that shop's settings, not on those of the
// folder it is run from.
TEST(ShopOption, AFolderGivenToACommandIsThatShop) {
    const trolvane::test::TempDir root;
    trolvane::Settings cardsByMail;
    cardsByMail.paymentList = "Credit card via E_mail|\n";
    trolvane::Settings noCards;
    noCards.paymentList = "Cheque|\n";
    fs::create_directories(root / "shop");
    fs::create_directories(root / "elsewhere");
    const fs::path before = fs::current_path();
    // The two folders hold opposite settings and are swapped in the second round. A command that
    // read the wrong folder would therefore fail both times, whatever its default.
    for (const bool shopMailsCards : {true, false}) {
        trolvane::test::writeSettingsFile(root / "shop", shopMailsCards ? cardsByMail : noCards);
        trolvane::test::writeSettingsFile(root / "elsewhere",
                                          shopMailsCards ? noCards : cardsByMail);
        // The working directory belongs to the whole process, so it is changed just for this run
        // and put back before anything is checked. Later tests and the removal of `root` depend on
        // that.
        fs::current_path(root / "elsewhere");
        const CliRun checked = run({"check", "../shop"});
        fs::current_path(before);
        // The message about mailed card numbers is a warning: it appears on the error stream, and
        // the exit code stays 0 in both rounds.
        EXPECT_EQ(checked.code, 0) << checked.err;
        EXPECT_EQ(checked.err.find("mails the shoppers' card numbers") != std::string::npos,
                  shopMailsCards)
            << checked.err;
    }
}

}  // namespace
