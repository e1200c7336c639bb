// trolvane-cli product and pages: the pages from the settings file and the flags, the checks
// the forms make turned into errors, and no questions asked.
#include <gtest/gtest.h>

#include <algorithm>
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

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Runs the command as its users do, with arguments in and exit code, output and files out. Each
// test gets a folder of its own with a settings file, so pages, images and lists from one test
// cannot reach another.
class ProductCommands : public testing::Test {
  protected:
    // The first pair of a list is the general one, so pages are expected to carry tax 8. A test
    // that needs other settings writes the file again, which replaces this one.
    void SetUp() override {
        trolvane::Settings s;
        s.orderEmail = "orders@acme.test";
        s.cartScriptAddress = "/cgi-bin/shop.cgi";
        s.taxList = "Standard|8|Exempt|-1|\n";
        s.deliveryList = "Post|5|Courier|10|\n";
        writeSettingsFile(dir, s);
    }

    CliRun cli(std::vector<std::string> args) { return runCliOn(dir / "trolvane.ini", args); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // A details file of `n` products, numbered from 1.
    std::string details(int n, const std::string& name = "shop.inp") {
        // The heading lines stand once, before the first product, and carry over to the later
        // ones.
        std::string text = ">TTLSTR:Acme\n>TTLIMG:t.gif\n>MAINTTL:M\n>MAINIMG:m.gif\n>MAINTXT:x\n";
        // Products count from 1 and their page files from 0, so product 3, at 3.50, ends up in
        // mugs_2.html for the base name mugs.
        for (int i = 1; i <= n; ++i) {
            const std::string k = std::to_string(i);
            text += ">PRICE:" + k + ".50\n>NAME:Mug " + k + "\n>CATNO:M-" + k + "\n>SMLIMG:s" + k +
                    ".gif\n>PRDIMG:p" + k + ".gif\n>PRDTTL:Mug " + k + "\n>PRDSTL:Sub\n" +
                    ">PRDTXT:Text\n}\n";
        }
        writeFile(dir / name, text);
        return path(name);
    }

    TempDir dir;
};

TEST_F(ProductCommands, ProductFromItsFields) {
    writeFile(dir / "bar.txt", "<A HREF=\"/\">Home</A> | <A HREF=\"/shop\">Shop</A>\n");
    // The text is UTF-8, as is the product title among the arguments; the page holds a single byte
    // per character, so C3 A9 must arrive as E9.
    writeFile(dir / "text.txt", "A big mug.\nCaf\xC3\xA9 size.\n");
    const CliRun r =
        cli({"product", "-o", path("mug.html"), "--name", "Blue mug", "--price", "12.50",
             "--no-catno", "--title", "Acme", "--product-title", "Caf\xC3\xA9 mug", "--description",
             path("text.txt"), "--link-bar", path("bar.txt"), "--no-borders"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "The product page has been created: " + fs::absolute(path("mug.html")).string() +
                  "\nButton image written beside it: addtobag.gif\n"
                  "Button image written beside it: showcart.gif\n");
    const std::string page = readFile(dir / "mug.html");
    // The item lists the order address, a 1, the price, the name and the catalogue number, for
    // which --no-catno has put NONE.
    EXPECT_NE(page.find(R"(VALUE="|orders@acme.test,1,12.50,Blue mug,NONE|")"), std::string::npos);
    EXPECT_NE(page.find(R"(NAME="taxRate" VALUE="8")"), std::string::npos);
    EXPECT_NE(page.find("<FONT size=6>Caf\xE9 mug</FONT>"), std::string::npos);
    EXPECT_NE(page.find("   <P>\nA big mug.\nCaf\xE9 size.\n\n   </BLOCKQUOTE>"),
              std::string::npos);
    // The link bar is markup and goes in unchanged; escaping it would show its tags to the
    // shopper.
    EXPECT_NE(page.find("   <HR>\n<A HREF=\"/\">Home</A> | <A HREF=\"/shop\">Shop</A>\n\n</BODY>"),
              std::string::npos);
    EXPECT_NE(page.find(R"(SRC="addtobag.gif" BORDER=0 ALT="Add")"), std::string::npos);
}

TEST_F(ProductCommands, ProductFromTheFirstBlockOfARecord) {
    // Of the two blocks the command takes the first: Pen is written, and the name Ink may not
    // appear.
    writeFile(dir / "rec.txt", "{\n>PRICE:4\n>NAME:Pen\n>CATNO:P-1\n>TAX:20\n}\n>NAME:Ink\n}\n");
    const CliRun r =
        cli({"product", "-o", path("pen.html"), "--record", path("rec.txt"), "--no-add"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string page = readFile(dir / "pen.html");
    // The price is still shown, while --no-add leaves out the cart item and the image of the add
    // button. The image of the cart button remains.
    EXPECT_NE(page.find("$</FONT>4</FONT>"), std::string::npos);
    EXPECT_EQ(page.find("orderproducts"), std::string::npos);
    EXPECT_EQ(page.find("Ink"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "addtobag.gif"));
    EXPECT_TRUE(fs::exists(dir / "showcart.gif"));
}

TEST_F(ProductCommands, ProductRefusals) {
    // The record stops without a } line, so no product is complete even though price and name are
    // there.
    writeFile(dir / "open.txt", ">PRICE:4\n>NAME:Pen\n");
    writeFile(dir / "long.txt", ">PRICE:4\n>NAME:Pen\n>CATNO:0123456789abcdef\n}\n");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The first missing value is the one reported, in the order price, name, catalogue number, so
    // the second and third cases give the values that come before the one they lack.
    const Case cases[] = {
        {{"--name", "Pen"}, "the price of the product is mandatory: give --price"},
        {{"--price", "4"}, "the name of the product is mandatory: give --name"},
        {{"--price", "4", "--name", "Pen"}, "no catalogue number: give --catno, or --no-catno"},
        {{"--price", "123456789", "--name", "Pen", "--no-catno"},
         "the PRICE has more than 8 characters"},
        {{"--price", "4", "--name", std::string(64, 'n'), "--no-catno"},
         "the NAME has more than 63 characters"},
        {{"--record", path("long.txt")}, "the CATNO has more than 15 characters"},
        {{"--record", path("open.txt")}, "ends with a line beginning with '}'"},
        {{"--record", path("none.txt")}, "cannot read the record file"},
        {{"--record", path("open.txt"), "--name", "Pen"}, "excludes"},
        {{"--catno", "P", "--no-catno"}, "excludes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"product", "-o", path("page.html")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = cli(args);
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "page.html"));
    }
    // The values are in order this time, so what is left to fail is opening the page in a folder
    // that does not exist.
    const CliRun noFolder = cli(
        {"product", "-o", path("none/page.html"), "--price", "4", "--name", "Pen", "--catno", "P"});
    EXPECT_EQ(noFolder.code, 1);
    EXPECT_NE(noFolder.err.find("Unable to open the file for writing"), std::string::npos);
}

// A price that is not a plain number is refused, for a single page and in a run, and
// nothing is written; a plain one reaches the page as typed.
TEST_F(ProductCommands, PricesMustBePlainNumbers) {
    struct Case {
        std::string price;
        bool accepted;
    };
    // A comma is refused as a decimal sign. Commas separate the fields of the cart item, so 12,50
    // left as typed would read there as a price of 12 and a name of 50. A sign, a second point and
    // a currency symbol before the digits are refused too.
    const Case cases[] = {{"12.50", true},
                          {"12", true},
                          {"0.5", true},
                          {"12,50", false},
                          {"1.2.3", false},
                          {"-3", false},
                          {"\u00a3"
                           "5",
                           false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // An accepted price leaves the page behind, and for a refused one after it the check that
        // no page exists would then fail.
        fs::remove(dir / "mug.html");
        const CliRun single = cli({"product", "-o", path("mug.html"), "--name", "Mug", "--price",
                                   c.price, "--catno", "M-1"});
        writeFile(dir / "run.inp",
                  ">TTLSTR:Acme\n>PRICE:" + c.price + "\n>NAME:Mug\n>CATNO:M-1\n}\n");
        // The same price goes through a run as well. --force is needed because accepted cases
        // leave pages of this base name in the folder.
        const CliRun run = cli({"pages", "--details", path("run.inp"), "-b", "run", "-d",
                                dir.path().string(), "--force", "--allow-missing"});
        if (c.accepted) {
            EXPECT_EQ(single.code, 0) << single.err;
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_NE(trolvane::test::readFile(dir / "mug.html").find(c.price), std::string::npos);
        } else {
            EXPECT_EQ(single.code, 1);
            EXPECT_NE(single.err.find("the price \"" + c.price + "\" is not a number"),
                      std::string::npos)
                << single.err;
            EXPECT_FALSE(fs::exists(dir / "mug.html"));
            EXPECT_EQ(run.code, 1);
            EXPECT_NE(run.err.find("the price of product 1 is not a number"), std::string::npos)
                << run.err;
        }
    }
}

TEST_F(ProductCommands, PagesWithTheirIndex) {
    const CliRun r = cli({"pages", "--details", details(3), "-b", "mugs", "-d", dir.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Index of all products: mugs.html\n"
              "Pages of the products: mugs_0.html to mugs_2.html\n"
              "Button image: addtobag.gif\nButton image: showcart.gif\n"
              "Written in " +
                  fs::absolute(dir.path()).string() +
                  ". Transfer the pages in ASCII mode, the images in BINARY mode.\n");
    EXPECT_EQ(r.err, "") << "nothing missing, no progress for a few pages";
    EXPECT_EQ(count(readFile(dir / "mugs.html"), "<TR><TD><A HREF=mugs_"), 3u);
    EXPECT_NE(readFile(dir / "mugs_2.html").find(",1,3.50,Mug 3,M-3|"), std::string::npos);

    // Pages that exist are replaced only when asked to.
    const CliRun again = cli({"pages", "--details", details(3), "-b", "mugs", "-d", dir.path()});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("give --force to replace them"), std::string::npos);
    // The same call with --force goes through, so the refusal came from the existing files alone.
    EXPECT_EQ(
        cli({"pages", "--details", details(3), "-b", "mugs", "-d", dir.path(), "--force"}).code, 0);
}

TEST_F(ProductCommands, PagesWithMissingValues) {
    // Products 1 and 3 have price and name but no catalogue number; product 2 has no price.
    writeFile(dir / "gaps.inp",
              ">PRICE:1\n>NAME:Pen\n}\n>NAME:Ink\n>CATNO:I\n}\n>PRICE:3\n>NAME:Pad\n}\n");
    const CliRun stopped =
        cli({"pages", "--details", path("gaps.inp"), "-b", "p", "-d", dir.path(), "--no-index"});
    EXPECT_EQ(stopped.code, 1);
    EXPECT_NE(stopped.err.find("trolvane-cli: product 2 lacks PRICE (price of item (mandatory)), "
                               "SMLIMG"),
              std::string::npos)
        << stopped.err;
    EXPECT_NE(stopped.err.find("give --allow-missing to write it all the same; nothing was "
                               "written"),
              std::string::npos);
    // Product 1 has its price, yet its page is not written either: the values are checked for the
    // whole run before the pages are written.
    EXPECT_FALSE(fs::exists(dir / "p_0.html"));

    const CliRun written = cli({"pages", "--details", path("gaps.inp"), "-b", "p", "-d", dir.path(),
                                "--no-index", "--allow-missing"});
    ASSERT_EQ(written.code, 0) << written.err;
    EXPECT_TRUE(fs::exists(dir / "p_2.html"));
    EXPECT_FALSE(fs::exists(dir / "p.html"));
    // One message for each product that lacks something, and these three all do.
    EXPECT_EQ(count(written.err, " lacks "), 3u) << written.err;
    EXPECT_NE(written.err.find("product 1 lacks MAINTTL (Main title for summary page)"),
              std::string::npos);
}

TEST_F(ProductCommands, PagesTellTheirProgressOnLongRuns) {
    // 301 is one past a hundred, which shows that progress is told at each hundred and once more
    // at the end.
    const CliRun r = cli({"pages", "--details", details(301), "-b", "m", "-d", dir.path()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err,
              "trolvane-cli: pages written: 100/301\ntrolvane-cli: pages written: 200/301\n"
              "trolvane-cli: pages written: 300/301\ntrolvane-cli: pages written: 301/301\n");
    EXPECT_TRUE(fs::exists(dir / "m_300.html"));
}

TEST_F(ProductCommands, PagesInTheOwnersTemplate) {
    writeFile(dir / "own.html", "<HTML>\n<BODY>\n\n<H1>Acme</H1>\n<P>Home</P>\n</BODY>\n</HTML>\n");
    fs::create_directories(dir / "site");
    const CliRun r = cli({"pages", "--details", details(2), "-b", "m", "-d", path("site"),
                          "--template", path("own.html"), "--insert-line", "4"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readFile(dir / "site" / "owntmplt.tmp"),
              "<HTML>\n<BODY>\n<H1>Acme</H1>\n<!--## ZQV product insert; Begin -->\n"
              "<!--## ZQV product insert; End -->\n<P>Home</P>\n</BODY>\n</HTML>\n \n");
    // The second product's page is the prepared template with the product between the markers, so
    // the template's text above and below them is compared exactly.
    const std::string page = readFile(dir / "site" / "m_1.html");
    EXPECT_TRUE(page.starts_with(
        "<HTML>\n<BODY>\n<H1>Acme</H1>\n<!--## ZQV product insert; Begin -->\n   <CENTER>\n"));
    EXPECT_NE(page.find(R"(NAME="taxRate" VALUE="8")"), std::string::npos);
    EXPECT_TRUE(
        page.ends_with("<!--## ZQV product insert; End -->\n<P>Home</P>\n</BODY>\n"
                       "</HTML>\n \n"));

    // 8 is one past the template's last line. --force keeps the pages of the first run from being
    // the reason for the refusal.
    const CliRun beyond = cli({"pages", "--details", details(2), "-b", "m", "-d", path("site"),
                               "--template", path("own.html"), "--insert-line", "8", "--force"});
    EXPECT_EQ(beyond.code, 1);
    EXPECT_NE(beyond.err.find("--insert-line must be between 1 and 7"), std::string::npos);
    EXPECT_NE(
        cli({"pages", "--details", details(2), "-b", "m", "--template", path("own.html")}).code, 0)
        << "a template needs its insertion line";
}

// The products put into the owner's template, on the pages and the index, are encoded as
// the template is; the template's own bytes are kept.
TEST_F(ProductCommands, PagesInAUtf8TemplateGetUtf8Values) {
    trolvane::Settings s;
    s.orderEmail = "orders@acme.test";
    s.cartScriptAddress = "/cgi-bin/shop.cgi";
    // The byte 0x80 is the euro sign in Windows-1252, while UTF-8 needs three bytes for it, so it
    // tells a converted value from one merely copied.
    s.currencySymbol = "\x80";
    writeSettingsFile(dir, s);
    writeFile(dir / "cafe.inp",
              ">PRICE:12.50\n>NAME:Caf\xC3\xA9 mug\n>CATNO:C-1\n"
              ">PRDTTL:Caf\xC3\xA9 mug\n}\n");
    struct Case {
        std::string name, head;
        bool utf8;
    };
    // A template counts as UTF-8 when it declares so or when its bytes show it. Plain ASCII gives
    // neither sign, and the values then take the single-byte form.
    const Case cases[] = {
        {"meta charset", "<HEAD><meta charset=\"UTF-8\"></HEAD>", true},
        {"undeclared UTF-8 bytes", "<HEAD><TITLE>Caf\xC3\xA9</TITLE></HEAD>", true},
        {"plain ASCII", "<HEAD><TITLE>Cafe</TITLE></HEAD>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "own.html", "<HTML>\n" + c.head + "\n<BODY>\n</BODY>\n</HTML>\n");
        const CliRun r = cli({"pages", "--details", path("cafe.inp"), "-b", "m", "-d", dir.path(),
                              "--template", path("own.html"), "--insert-line", "4", "--force"});
        ASSERT_EQ(r.code, 0) << r.err;
        // The details file gives the name in UTF-8, so for the plain template C3 A9 shrinks to E9.
        // The symbol goes the other way, from 80 to E2 82 AC, for the UTF-8 ones.
        const std::string name = c.utf8 ? "Caf\xC3\xA9 mug" : "Caf\xE9 mug";
        const std::string euro = c.utf8 ? "\xE2\x82\xAC" : "\x80";
        for (const char* file : {"m_0.html", "m.html"}) {
            SCOPED_TRACE(file);
            const std::string page = readFile(dir / file);
            // The owner's head must come out byte for byte; converting the page as a whole would
            // encode the accented letter of the second case twice.
            EXPECT_TRUE(page.starts_with("<HTML>\n" + c.head + "\n")) << page;
            EXPECT_NE(page.find(name), std::string::npos) << page;
            EXPECT_NE(page.find(euro), std::string::npos) << page;
        }
    }
}

TEST_F(ProductCommands, PagesRefusals) {
    writeFile(dir / "open.inp", ">PRICE:1\n>NAME:Pen\n");
    // The fault sits in the second product, with 15 nines against a limit of 14, so a run that
    // wrote pages as it read would leave the first one behind.
    writeFile(dir / "long.inp", ">PRICE:1\n>NAME:Pen\n}\n>PRICE:1\n>NAME:Ink\n>DELIVERY:" +
                                    std::string(15, '9') + "\n}\n");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The base name sixteen_letters_ is 16 characters long, one over the limit, and a/b would lead
    // into another folder than the one given with -d.
    const Case cases[] = {
        {{"--details", path("open.inp"), "-b", "p"}, "ends with a line beginning with '}'"},
        {{"--details", path("long.inp"), "-b", "p"},
         "the DELIVERY of product 2 has more than 14 characters"},
        {{"--details", path("none.inp"), "-b", "p"}, "cannot read the product details file"},
        {{"--details", details(1), "-b", "sixteen_letters_"},
         "the base name may have at most 15 characters"},
        {{"--details", details(1), "-b", "a/b"}, "the base name must be a plain file name"},
        {{"--details", details(1), "-b", "p", "-d", path("none")}, "no folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"pages"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Output goes to the test's folder unless the case names one itself, as the one about the
        // absent folder does.
        if (std::find(args.begin(), args.end(), "-d") == args.end())
            args.insert(args.end(), {"-d", dir.path().string()});
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // Looked at after the whole loop, as no refused run may have left a page, neither an index nor
    // a product's.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().extension() == ".html") << entry.path();
}

}  // namespace

// Two pages of one folder that offer a product at different prices: the price list keeps the
// earlier page's price, and the command names the product, both pages and both prices and
// fails. The same page at a new price, a page since removed and another catalogue number are
// no conflict.
TEST_F(ProductCommands, PriceConflictBetweenPagesKeepsTheList) {
    // Replaces the fixture's settings to switch the price check on, without which no list would be
    // kept.
    trolvane::Settings s;
    s.orderEmail = "orders@acme.test";
    s.cartScriptAddress = "/cgi-bin/shop.cgi";
    s.checkPrices = true;
    writeSettingsFile(dir, s);
    // The steps build on one another: a step finds the pages and the list that the earlier ones
    // left, so their order is part of the test.
    struct Step {
        std::string page, name, catalogNumber, price;
        std::vector<std::string> removed;  // pages deleted first
        int code;
        std::string says;  // in the error
    };
    // mug.html may change its own price to 13.00. sale.html at 11.00 then clashes with it, and at
    // 13.00 agrees. cup.html has the same name under another number, which makes it another
    // product. With mug.html gone, sale.html still holds 13.00 against gift.html; once sale.html
    // is gone too, no page speaks against 10.00 and the list takes it.
    const Step steps[] = {
        {"mug.html", "Blue mug", "M-1", "12.50", {}, 0, ""},
        {"mug.html", "Blue mug", "M-1", "13.00", {}, 0, ""},
        {"sale.html",
         "Blue mug",
         "M-1",
         "11.00",
         {},
         1,
         "\"Blue mug\" (catalogue number M-1) costs 13.00 on mug.html and 11.00 on sale.html"},
        {"sale.html", "Blue mug", "M-1", "13.00", {}, 0, ""},
        {"cup.html", "Blue mug", "M-2", "9.00", {}, 0, ""},
        {"gift.html",
         "Blue mug",
         "M-1",
         "10.00",
         {"mug.html"},
         1,
         "costs 13.00 on sale.html and 10.00 on gift.html"},
        {"gift.html", "Blue mug", "M-1", "10.00", {"sale.html"}, 0, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.page + " " + step.price);
        // Must come before the run, since whether the other page still exists decides if there is
        // a conflict.
        for (const std::string& page : step.removed) fs::remove(dir / page);
        const std::string before =
            fs::exists(dir / "catalog-prices.txt") ? readFile(dir / "catalog-prices.txt") : "";
        const CliRun r = cli({"product", "-o", path(step.page), "--name", step.name, "--price",
                              step.price, "--catno", step.catalogNumber});
        EXPECT_EQ(r.code, step.code) << r.err;
        EXPECT_NE(readFile(dir / step.page).find("," + step.price + "," + step.name + ","),
                  std::string::npos)
            << "the page is written either way";
        const std::string list = readFile(dir / "catalog-prices.txt");
        if (step.code != 0) {
            EXPECT_NE(r.err.find(step.says), std::string::npos) << r.err;
            EXPECT_EQ(list, before) << "the earlier list is kept";
        } else {
            // A "# page:" line names the page that the entry right below it came from. Such a
            // record lets a later run tell a page's own new price from a clash between two pages.
            EXPECT_NE(list.find("\n# page: " + step.page + "\n" + step.catalogNumber + "|" +
                                step.name + "|" + step.price + "|"),
                      std::string::npos)
                << list;
        }
    }
}

// A price with more than two decimals goes into a page only when the owner passes
// --allow-sub-cent, and then as typed: rounded, the cart would charge another price than the
// one the list keeps.
TEST_F(ProductCommands, PricesUnderACentNeedTheOwnersWord) {
    // The same product in the forms the commands read: a details block for product --record and
    // pages, and a list line for catalogue.
    writeFile(dir / "seed.inp", ">PRICE:0.004\n>NAME:Seed\n>CATNO:S-1\n}\n");
    writeFile(dir / "seeds.txt", "S-1 0.004 Seed\n");
    writeFile(dir / "own.html", "<HTML>\n<BODY>\n</BODY>\n</HTML>\n");
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string page;     // the page written when the price is allowed
        std::string refusal;  // what names the price in the error
    };
    // Five ways for a price to get into a page, with the words that point to it in that command's
    // input: the bare price, the number of the product or the line of the list file.
    const Case cases[] = {
        {"product",
         {"product", "-o", path("seed.html"), "--name", "Seed", "--price", "0.004", "--catno",
          "S-1"},
         "seed.html",
         "the price \"0.004\""},
        {"product --record",
         {"product", "-o", path("seed-record.html"), "--record", path("seed.inp")},
         "seed-record.html",
         "the price \"0.004\""},
        {"pages",
         {"pages", "--details", path("seed.inp"), "-b", "seeds", "-d", dir.path()},
         "seeds_0.html",
         "product 1: the price \"0.004\""},
        {"catalogue",
         {"catalogue", "--products", path("seeds.txt"), "-o", path("cat.html")},
         "cat.html",
         "line 1 of " + path("seeds.txt") + ": the price \"0.004\""},
        {"insert-cart",
         {"insert-cart", "--page", path("own.html"), "-o", path("own-seed.html"), "--line", "3",
          "--name", "Seed", "--price", "0.004", "--catno", "S-1"},
         "own-seed.html",
         "the price \"0.004\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun refused = cli(c.args);
        EXPECT_EQ(refused.code, 1);
        EXPECT_NE(refused.err.find(c.refusal +
                                   " has more than two decimals; pass --allow-sub-cent to charge "
                                   "it unrounded"),
                  std::string::npos)
            << refused.err;
        EXPECT_FALSE(fs::exists(dir / c.page));

        // The same arguments with the flag added, so the flag alone makes the difference.
        std::vector<std::string> allowed = c.args;
        allowed.push_back("--allow-sub-cent");
        const CliRun r = cli(allowed);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string page = readFile(dir / c.page);
        EXPECT_NE(page.find("0.004"), std::string::npos);
        // In a cart item a comma follows the price, so one rounded to two decimals would show as
        // 0.00 and a comma, which 0.004 does not match.
        EXPECT_EQ(page.find("0.00,"), std::string::npos) << "no rounded price is posted";
    }
}
