/*
 * Follows cart buttons from a product's values to the finished page. The first tests call the
 * catalogue functions directly: one builds the snippet, one checks the values that go into it, and
 * one puts text into a page at a line and column counted from zero. The InsertCartCommand tests
 * run the same work through the command line, on a settings file and a page in a temporary folder,
 * and read back the exit code, the messages and the written page. There the lines count from one.
 */
#include "catalogue/own_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/settings.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

using namespace trolvane::catalogue;
using trolvane::test::CliRun;
using trolvane::test::readFile;
using trolvane::test::runCliOn;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
using trolvane::test::writeSettingsFile;

namespace {

// A cart that passes the checks, returned by value so that a test can spoil its own copy. The
// double quotes in the name would end a quoted HTML attribute early if they were written as they
// are.
CartSnippet mug() {
    return {.cgi = "/cgi-bin/shop.cgi",
            .vendor = "orders@acme.test",
            .catalogNumber = "M-1",
            .price = "12.50",
            .name = "Blue \"big\" mug",
            .quantity = "2",
            .taxRate = "8",
            .delivery = "5"};
}

// The snippets as whole outputs, reviewed as golden files.
TEST(OwnPageSnippet, EveryButtonChoice) {
    struct Case {
        const char* golden;
        bool add, display, borders, description;
    };
    const Case cases[] = {
        {"own/both-borders.html", true, true, true, false},
        {"own/add-no-borders.html", true, false, false, false},
        {"own/display-only.html", false, true, true, false},
        {"own/both-with-description.html", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        CartSnippet cart = mug();
        cart.addToCart = c.add;
        cart.showContents = c.display;
        cart.borders = c.borders;
        // The description takes its price from the cart, so the price shown and the price posted
        // agree. Its text has a CR LF blank line between two paragraphs, and the currency is the
        // single Windows-1252 byte of the pound sign.
        const std::string description =
            c.description ? descriptionSnippet({.image = "mug.jpg",
                                                .title = "The \"big\" mug",
                                                .subtitle = "Holds a pint",
                                                .description = "Blue.\r\n\r\nDishwasher safe.",
                                                .currency = "\xA3",
                                                .price = cart.price})
                          : std::string();
        const auto snippet = cartSnippet(cart, description);
        // A refused snippet has no value, so the test must stop before it is dereferenced below.
        ASSERT_TRUE(snippet);
        trolvane::test::expectGolden(std::filesystem::path("tests/unit/golden") / c.golden,
                                     *snippet);
    }
    // With both buttons off the result is no value at all, not an empty snippet.
    CartSnippet none = mug();
    none.addToCart = none.showContents = false;
    EXPECT_FALSE(cartSnippet(none)) << "no button, nothing to insert";
}

TEST(OwnPageSnippet, ValuesThatWouldChangeTheOrderAreRefused) {
    struct Case {
        // A pointer to member lets the table name the field to spoil; the loop sets it on a fresh
        // mug, so the other fields stay valid.
        std::string CartSnippet::*field;
        std::string value;
        SnippetProblem problem;
    };
    const Case cases[] = {
        {&CartSnippet::price, "1234.567", SnippetProblem::PriceTooLong},
        {&CartSnippet::price, "12,50", SnippetProblem::PriceNotPlain},
        {&CartSnippet::price, "", SnippetProblem::PriceNotPlain},
        {&CartSnippet::catalogNumber, std::string(16, 'C'), SnippetProblem::CatalogNumberTooLong},
        {&CartSnippet::name, std::string(64, 'n'), SnippetProblem::NameTooLong},
        {&CartSnippet::quantity, "12345678", SnippetProblem::QuantityTooLong},
        {&CartSnippet::quantity, "-1", SnippetProblem::QuantityNotCount},
        {&CartSnippet::quantity, "0", SnippetProblem::QuantityNotCount},
        {&CartSnippet::quantity, "two", SnippetProblem::QuantityNotCount},
        {&CartSnippet::quantity, "10", SnippetProblem::None},
    };
    for (const Case& c : cases) {
        CartSnippet cart = mug();
        cart.*c.field = c.value;
        EXPECT_EQ(checkCartSnippet(cart), c.problem) << c.value;
    }
}

// The snippet goes in where it is put; every other byte of the page stays as it was.
TEST(OwnPageInsertion, KeepsThePageWhole) {
    // A line of more than 2000 characters must still count as one line, or the snippet would land
    // inside the script.
    const std::string longScript = "<SCRIPT>var x = '" + std::string(2000, 'x') + "';</SCRIPT>";
    struct Case {
        const char* what;
        std::string page;
        std::size_t line, column;
        std::string expected;  // "" when refused
    };
    const Case cases[] = {
        {"at the top", "<HTML>\n<BODY>\n", 0, 0, "S1\nS2\n<HTML>\n<BODY>\n"},
        {"mid-line", "<HTML>\n<P>ab</P>\n\n  \n", 1, 5, "<HTML>\n<P>abS1\nS2\n</P>\n\n  \n"},
        {"after a long script line", longScript + "\n<P>\n", 1, 0, longScript + "\nS1\nS2\n<P>\n"},
        {"a CR LF page keeps its line ends", "<HTML>\r\n<BODY>\r\n", 1, 0,
         "<HTML>\r\nS1\r\nS2\r\n<BODY>\r\n"},
        {"a last line without line end", "<HTML>", 0, 6, "<HTML>S1\nS2\n"},
        {"no such line", "<HTML>\n", 3, 0, ""},
        {"no such column", "<HTML>\n", 0, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = insertSnippet(c.page, c.line, c.column, "S1\nS2\n");
        if (c.expected.empty())
            EXPECT_FALSE(result);
        else
            EXPECT_EQ(result.value_or("(refused)"), c.expected);
    }
}

// Runs insert-cart on a settings file in a temporary folder. The fixture is built anew for each
// test, so no page or output file carries over.
class InsertCartCommand : public testing::Test {
  protected:
    void SetUp() override {
        trolvane::Settings s;
        s.orderEmail = "orders@acme.test";
        s.cartScriptAddress = "/cgi-bin/shop.cgi";
        // The command tests pass no tax rate; the 8 expected in the hidden taxRate field comes
        // from this entry.
        s.taxList = "Standard|8|\n";
        s.deliveryList = "Post|5|\n";
        writeSettingsFile(dir, s);
    }
    // Takes the arguments by value, as it puts the command's name in front of them.
    CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), "insert-cart");
        return runCliOn(dir / "trolvane.ini", args);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    TempDir dir;
};

TEST_F(InsertCartCommand, PutsTheButtonsIntoThePageInPlace) {
    const std::string page =
        "<HTML>\r\n<BODY>\r\n<H1>Caf\xC3\xA9 mugs</H1>\r\n</BODY>\r\n</HTML>\r\n";
    writeFile(dir / "own.html", page);
    const CliRun r = cli({"--page", path("own.html"), "-o", path("own.html"), "--line", "4",
                          "--name", "Blue mug", "--price", "12.50", "--catno", "M-1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string written = readFile(dir / "own.html");
    EXPECT_TRUE(written.starts_with(
        "<HTML>\r\n<BODY>\r\n<H1>Caf\xC3\xA9 mugs</H1>\r\n<P>   <TABLE BORDER=0>\r\n"))
        << "the page's own bytes stay as they were";
    EXPECT_TRUE(written.ends_with("   </TABLE>\r\n</BODY>\r\n</HTML>\r\n"));
    // No quantity is passed, so the 1 after the address is the default.
    EXPECT_NE(written.find("VALUE=\"|orders@acme.test,1,12.50,Blue mug,M-1|\""), std::string::npos);
    EXPECT_NE(written.find("NAME=\"taxRate\" VALUE=\"8\""), std::string::npos);
}

// The values put into the owner's page are encoded as the page is: as its meta element
// declares, else UTF-8 when its bytes are UTF-8 with non-ASCII text, else Windows-1252.
TEST_F(InsertCartCommand, InsertedValuesTakeThePagesEncoding) {
    // Replaces the settings from SetUp, so there are no tax or delivery lists here.
    trolvane::Settings s;
    s.orderEmail = "orders@acme.test";
    s.cartScriptAddress = "/cgi-bin/shop.cgi";
    s.currencySymbol = "\x80";  // the euro sign, as the settings hold it
    writeSettingsFile(dir, s);
    const std::string utf8 = "<FONT size=6>Caf\xC3\xA9 pot</FONT>",
                      cp1252 = "<FONT size=6>Caf\xE9 pot</FONT>";
    // The euro sign is the one byte 80 in Windows-1252 and the three bytes E2 82 AC in UTF-8, so a
    // currency symbol copied over unconverted shows up in a UTF-8 page.
    const std::string utf8Price = "\xE2\x82\xAC</FONT>12.50", cp1252Price = "\x80</FONT>12.50";
    struct Case {
        std::string name, head;
        bool utf8;
    };
    // A declaration wins over the bytes, as the Windows-1252 page with UTF-8 text shows. A page
    // declared as Latin-1 still gets byte 80 for the euro, because it is treated as Windows-1252.
    const Case cases[] = {
        {"meta charset", "<meta charset=\"utf-8\">", true},
        {"http-equiv", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
         true},
        {"declared Latin-1", "<meta charset=iso-8859-1><TITLE>Caf\xE9</TITLE>", false},
        {"declared Windows-1252 over UTF-8 bytes",
         "<meta http-equiv=\"content-type\" content=\"text/html;charset=windows-1252\">"
         "<TITLE>Caf\xC3\xA9</TITLE>",
         false},
        {"undeclared UTF-8 bytes", "<TITLE>Caf\xC3\xA9 mugs</TITLE>", true},
        {"plain ASCII", "<TITLE>Mugs</TITLE>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = "<HTML><HEAD>" + c.head + "</HEAD>\n<BODY>\n";
        writeFile(dir / "own.html", before + "</BODY>\n</HTML>\n");
        // The arguments are UTF-8 in each case, whatever the page's encoding; the command has to
        // convert them.
        const CliRun r =
            cli({"--page", path("own.html"), "-o", path("out.html"), "--line", "3", "--name",
                 "Caf\xC3\xA9 pot", "--price", "12.50", "--product-title", "Caf\xC3\xA9 pot"});
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string written = readFile(dir / "out.html");
        EXPECT_TRUE(written.starts_with(before)) << "the page's own bytes stay as they were";
        EXPECT_NE(written.find(c.utf8 ? utf8 : cp1252), std::string::npos) << written;
        EXPECT_NE(written.find(c.utf8 ? utf8Price : cp1252Price), std::string::npos) << written;
        EXPECT_NE(written.find(c.utf8 ? ",12.50,Caf\xC3\xA9 pot," : ",12.50,Caf\xE9 pot,"),
                  std::string::npos)
            << "the posted name is encoded as the page is";
    }
}

TEST_F(InsertCartCommand, RefusalsWriteNothing) {
    writeFile(dir / "own.html", "<HTML>\n");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Each case brings its own price, since the first needs a bad one. The "-2" must be read as
    // the value of --qty, not as another option. Column 9 lies beyond the six characters of
    // "<HTML>".
    const Case cases[] = {
        {{"--price", "12,50"}, "the price \"12,50\" is not a number"},
        {{"--price", "1", "--qty", "-2"}, "the quantity \"-2\" is not a whole number"},
        {{"--price", "1", "--catno", "ABCDEFGHIJKLMNOP"}, "catalogue number has more than 15"},
        {{"--price", "1", "--no-add", "--no-display"}, "neither button is chosen"},
        {{"--price", "1", "--column", "9"}, "has no column 9 in line 1"},
    };
    for (const Case& c : cases) {
        // These arguments are valid in themselves, so the refusal comes from what the case adds.
        // The output is a separate file, so its absence proves that nothing was written.
        std::vector<std::string> args = {
            "--page", path("own.html"), "-o", path("out.html"), "--line", "1", "--name", "Mug"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 1) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.html"));
    }
}

}  // namespace
