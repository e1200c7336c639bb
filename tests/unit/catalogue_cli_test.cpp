
/*
 * Runs the catalogue command with real arguments and checks its exit code, its messages and the
 * files it generates. The fixture gives each test a fresh directory with a settings file and a
 * two-product list; that directory is the state the steps of a test share, and several tests
 * rewrite the product file or the settings before a run. Pages are checked by searching for
 * fragments, not by comparing them whole. Loops that expect some runs to write no page remove the
 * earlier page first, so a page found afterwards comes from the current run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/settings.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

using trolvane::test::CliRun;
using trolvane::test::readFile;
using trolvane::test::runCliOn;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
using trolvane::test::writeSettingsFile;
namespace fs = std::filesystem;

namespace {

class CatalogueCommand : public testing::Test {
  protected:
    void SetUp() override {
        trolvane::Settings s;
        // The command refuses to run without an order address, so the fixture has to set one; the
        // last test shows the refusal.
        s.orderEmail = "orders@acme.test";
        s.cartScriptAddress = "/cgi-bin/shop.cgi";
        s.catalogTitle = "Acme mugs";
        writeSettingsFile(dir, s);
        // One line separates its columns with blanks and the other with commas, so a single run
        // covers both forms. The accented letter takes two bytes here and a single one on the
        // page, which makes the conversion visible.
        writeFile(dir / "products.txt", "A-100 12.50 Blue mug\nB-7,3,Caf\xC3\xA9 pot\n");
    }

    // The arguments are taken by value because the command name is inserted in front of them;
    // callers pass only what follows it.
    CliRun catalogue(std::vector<std::string> args) {
        args.insert(args.begin(), "catalogue");
        return runCliOn(dir / "trolvane.ini", args);
    }

    std::string products() const { return (dir / "products.txt").string(); }
    std::string page() const { return (dir / "page.html").string(); }

    TempDir dir;
};

TEST_F(CatalogueCommand, WritesThePageAndTheOrderStatusPage) {
    const CliRun r = catalogue({"--products", products(), "-o", page()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "The following file has been created. Transfer it in ASCII mode to your "
              "webserver.\n\n   Catalog file, " +
                  fs::absolute(page()).string() +
                  ".\n   You must generate a CGI if not already done so.\n");
    const std::string html = readFile(page());
    EXPECT_TRUE(html.starts_with("<HTML>\n<HEAD>\n<TITLE>Acme mugs</TITLE>\n"));
    EXPECT_NE(html.find("<FORM METHOD=POST ACTION=/cgi-bin/shop.cgi>\n"), std::string::npos);
    // The columns change order on the way to the page: the line "A-100 12.50 Blue mug" becomes
    // price, name, catalogue number.
    EXPECT_NE(html.find("Value=\"12.50,Blue mug,A-100\""), std::string::npos);
    // The UTF-8 product file is taken into the code page the pages are written in.
    EXPECT_NE(html.find("Value=\"3,Caf\xE9 pot,B-7\""), std::string::npos);
    // The list belongs above the display table. A missing "Blue mug" would fail here too, since
    // npos is the largest possible position and is not less than the marker's.
    EXPECT_LT(html.find("Blue mug"), html.find("<!-- ZQV Display table - Begin; DO NOT ALTER -->"));
    EXPECT_NE(
        readFile(dir / "ordrstat.html").find("<Form Method=Post Action=\"/cgi-bin/shop.cgi\">"),
        std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "zqv1.tmp"));
}

// The format flags choose the listing as the Listing Options would store it.
TEST_F(CatalogueCommand, FormatFlags) {
    // The text stops in the middle of the heading tag, so it matches whatever attributes follow.
    // Together with the strings below it tells the listing forms apart.
    const std::string tableHead =
        "<CENTER>\n<TABLE Border WIDTH=\"70%\" CELLSPACING=2 CELLPADDING=2>\n   <TH";
    const std::string listTableHead = "<TH Colspan=3 bgColor=#800000>";
    const std::string catNoHead = "<B>Cat. No.</B>";
    const std::string separateItem = "\n   <INPUT TYPE=text NAME=T";
    struct Case {
        std::vector<std::string> flags;
        std::vector<std::string> present, absent;
    };
    // No flags gives the table with catalogue numbers. The option --no-table overrides "--format
    // table" and yields separate items, and with "simple" it leaves out the coloured list heading
    // that "dropdown" shows here. For separate items even the closing table tags right above the
    // display table must be absent.
    const Case cases[] = {
        {{}, {tableHead, catNoHead}, {listTableHead}},
        {{"--format", "table", "--hide-catno"}, {tableHead}, {catNoHead}},
        {{"--format", "items"},
         {separateItem},
         {tableHead, listTableHead, "</TABLE>\n</CENTER>\n<!-- ZQV Display"}},
        {{"--format", "table", "--no-table"}, {separateItem}, {tableHead, listTableHead}},
        {{"--format", "dropdown"}, {"<SELECT NAME=DDL", listTableHead}, {"<SELECT NAME=DSL"}},
        {{"--format", "simple", "--no-table"},
         {"<SELECT NAME=DSL", "\" SELECTED>Blue mug"},
         {listTableHead}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--products", products(), "-o", page()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        SCOPED_TRACE(testing::PrintToString(c.flags));
        const CliRun r = catalogue(args);
        // A failed run ends the whole test here, because the page searched below could otherwise
        // be the one written for the previous flags.
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string html = readFile(page());
        for (const auto& text : c.present) EXPECT_NE(html.find(text), std::string::npos) << text;
        for (const auto& text : c.absent) EXPECT_EQ(html.find(text), std::string::npos) << text;
    }
}

TEST_F(CatalogueCommand, AddsAListToAnEarlierPage) {
    // The two runs use different formats so that their lists can be told apart on one page: DDL
    // names come from the dropdown, DSL names from the simple list.
    ASSERT_EQ(catalogue({"--products", products(), "-o", page(), "--format", "dropdown"}).code, 0);
    writeFile(dir / "more.txt", "C-1 9.99 Tea cosy\n");
    // The result goes to a file of its own, which leaves the first page as plain input for
    // --existing.
    const std::string second = (dir / "second.html").string();
    const CliRun r = catalogue({"--products", (dir / "more.txt").string(), "-o", second,
                                "--existing", page(), "--format", "simple"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string html = readFile(second);
    const auto first = html.find("<SELECT NAME=DDL"), added = html.find("<SELECT NAME=DSL");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(added, std::string::npos);
    EXPECT_LT(first, added);
    EXPECT_LT(added, html.find("<!-- ZQV Display table - Begin; DO NOT ALTER -->"));
    EXPECT_EQ(html.find("<SELECT NAME=DDL", first + 1), std::string::npos)
        << "the earlier list once";
    // The second search starts one character past the first hit, so it can only find a repeat.
    // Both lists use the same function, and the page must define it once.
    EXPECT_EQ(html.find("function Monify", html.find("function Monify") + 1), std::string::npos);
    // Made within one second, the two lists still get names of their own.
    const auto names = [&](const std::string& prefix) {
        // Takes the text from the end of the prefix to the next blank: "<SELECT NAME=DDL1000 "
        // gives "1000". Comparing only this part matters, since the prefixes differ anyway.
        const auto at = html.find(prefix) + prefix.size();
        return html.substr(at, html.find(' ', at) - at);
    };
    EXPECT_NE(names("<SELECT NAME=DDL"), names("<SELECT NAME=DSL"));
}

TEST_F(CatalogueCommand, FailuresAreReported) {
    // The empty line adds nothing to any column, and "B2 7" has no name. That gives 2 catalogue
    // numbers, 2 prices and 1 name, the counts the message must state.
    writeFile(dir / "mismatch.txt", "A1 5 Pen\n\nB2 7\n");
    writeFile(dir / "plain.html", "<HTML>\n</HTML>\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string message;
        // True only for the earlier page without a marker: that page is written although the
        // command fails, because the list found no place on it. In the other cases no page may
        // appear.
        bool pageWritten;
    };
    const Case cases[] = {
        {"no product file",
         {"--products", (dir / "nosuch.txt").string(), "-o", page()},
         "cannot open the product file",
         false},
        {"columns of different lengths",
         {"--products", (dir / "mismatch.txt").string(), "-o", page()},
         "has 2 catalogue numbers, 2 prices and 1 names",
         false},
        {"an output directory that does not exist",
         {"--products", products(), "-o", (dir / "no" / "page.html").string()},
         "Unable to write the temp file, zqv1.tmp",
         false},
        {"an earlier page that is not there",
         {"--products", products(), "-o", page(), "--existing", (dir / "nosuch.html").string()},
         "cannot read the page",
         false},
        {"an earlier page without a display table",
         {"--products", products(), "-o", page(), "--existing", (dir / "plain.html").string()},
         "has no display table marker",
         true},
        {"an unknown format",
         {"--products", products(), "-o", page(), "--format", "grid"},
         "grid",
         false},
        {"no output", {"--products", products()}, "--output", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that is not there is no error, so the first round needs no special
        // handling. The temp file goes too, so that no case starts with what another left behind.
        fs::remove(page());
        fs::remove(dir / "zqv1.tmp");
        const CliRun r = catalogue(c.args);
        // The cases mix faulty arguments with failures during the run, so any code other than 0
        // will do.
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(fs::exists(page()), c.pageWritten);
    }
}

// A price that is not a plain number stops the command, naming its line, and writes nothing.
TEST_F(CatalogueCommand, PricesMustBePlainNumbers) {
    struct Case {
        std::string price;
        bool accepted;
    };
    // The whole field has to be a number. Reading as far as the digits go would turn "12.50abc"
    // into 12.50 and "12;50" into 12, and neither may happen. A sign, a second point and a
    // currency symbol are refused as well.
    const Case cases[] = {{"12.50", true},
                          {"12", true},
                          {"0.5", true},
                          {"1.2.3", false},
                          {"-3", false},
                          {"\u00a3"
                           "5",
                           false},
                          {"12;50", false},
                          {"12.50abc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        fs::remove(page());
        writeFile(dir / "products.txt", "A-0 1 First\n\nA-1 " + c.price + " Pen\n");
        const CliRun r = catalogue({"--products", products(), "-o", page()});
        if (c.accepted) {
            ASSERT_EQ(r.code, 0) << r.err;
            // An accepted price reaches the page exactly as typed: "12" stays "12" and does not
            // become "12.00".
            EXPECT_NE(readFile(page()).find("Value=\"" + c.price + ",Pen,A-1\""),
                      std::string::npos);
        } else {
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.err.find("line 3 of " + products() + ": the price \"" + c.price + "\""),
                      std::string::npos)
                << r.err;
            EXPECT_FALSE(fs::exists(page()));
            EXPECT_FALSE(fs::exists(dir / "zqv1.tmp"));
        }
    }
}

TEST_F(CatalogueCommand, APriceWithADecimalCommaIsRefused) {
    struct Case {
        std::string line;
        std::string refusedPrice;  // empty when the line is read
        std::string listed;        // the product's value on the page when it is read
    };
    // A comma also separates columns, so "12,50" could be taken for the price 12 and a name
    // starting with 50. A comma with digits on both sides is refused, even with a blank after it.
    // "B-200,12,Green tea" is fine because no digit follows the comma, and "12 50" without a comma
    // is read as price 12 and name "50 Green tea".
    const Case cases[] = {
        {"B-200 12,50 Green tea", "12,50", ""},
        {"B-200,12,50,Green tea", "12,50", ""},
        {"B-200 12, 50 Green tea", "12, 50", ""},
        {"B-200 12.50 Green tea", "", "12.50,Green tea,B-200"},
        {"B-200,12,Green tea", "", "12,Green tea,B-200"},
        {"B-200 12 50 Green tea", "", "12,50 Green tea,B-200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove(page());
        writeFile(dir / "products.txt", "A-0 1 First\n\n" + c.line + "\n");
        const CliRun r = catalogue({"--products", products(), "-o", page()});
        if (c.refusedPrice.empty()) {
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_NE(readFile(page()).find("Value=\"" + c.listed + "\""), std::string::npos);
            continue;
        }
        EXPECT_EQ(r.code, 1);
        // The message quotes the price as it stands in the file, including the blank in "12, 50".
        EXPECT_NE(r.err.find("line 3 of " + products() + ": the price \"" + c.refusedPrice +
                             "\" is written with a decimal comma; the price needs a decimal point"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(page()));
    }
}

// Only digits other than 0 after the cents make a price under a cent. A one-page catalogue
// whose list holds one posts its prices as listed; any other keeps rounding them to cents.
TEST_F(CatalogueCommand, APriceUnderACentIsWrittenOnlyWhenAllowed) {
    const std::string rounding = "   price = Monify (price);";
    struct Case {
        std::string price;
        bool allowed;
        bool written;
        bool unrounded;  // the page's script posts the price as listed
    };
    // "2.500" passes without the flag because its third decimal is 0, while the 5 in "2.345" and
    // the 4 in "0.004" need permission. The last case shows that the flag alone changes nothing in
    // the script: with 2.50 the rounding line stays.
    const Case cases[] = {
        {"2.50", false, true, false},   {"2.500", false, true, false},
        {"2.345", false, false, false}, {"0.004", false, false, false},
        {"0.004", true, true, true},    {"2.50", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price + (c.allowed ? " allowed" : ""));
        fs::remove(page());
        writeFile(dir / "products.txt", "A-0 1 First\n\nA-1 " + c.price + " Pen\n");
        std::vector<std::string> args = {"--products", products(), "-o", page()};
        if (c.allowed)
            args.push_back("--allow-sub-cent");
        const CliRun r = catalogue(args);
        if (!c.written) {
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.err.find("line 3 of " + products() + ": the price \"" + c.price +
                                 "\" has more than two decimals"),
                      std::string::npos)
                << r.err;
            EXPECT_FALSE(fs::exists(page()));
            EXPECT_FALSE(fs::exists(dir / "zqv1.tmp"));
            continue;
        }
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string text = readFile(page());
        EXPECT_NE(text.find("Value=\"" + c.price + ",Pen,A-1\""), std::string::npos);
        // Compares two truth values: the rounding line must be missing exactly when the case says
        // the price is posted as listed.
        EXPECT_EQ(text.find(rounding) == std::string::npos, c.unrounded);
    }
}

TEST_F(CatalogueCommand, NeedsAnOrderAddress) {
    // Default settings replace those of the fixture, which takes the order address away while the
    // product list stays valid.
    writeSettingsFile(dir, trolvane::Settings{});
    const CliRun r = catalogue({"--products", products(), "-o", page()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no order e-mail address"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(page()));
}

}  // namespace
