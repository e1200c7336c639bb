// The price list made again from the pages of a folder: by the cart script job with prices
// checked, before a preview and before publishing, so that it is always the pages' own.
#include <gtest/gtest.h>

#include <map>

#include "catalogue/price_list.h"
#include "cgi/cart_script_job.h"
#include "tests/support/test_support.h"

using namespace trolvane;
using namespace trolvane::catalogue;
using trolvane::test::readFile;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

// Builds a page with one product in the hidden field that the list is read from: price 2.00, name
// Mug and number M-1 give the value "|v,1,2.00,Mug,M-1|".
std::string pageOffering(const std::string& price, const std::string& name,
                         const std::string& number) {
    return "<HTML><FORM METHOD=POST ACTION=/cgi-bin/shop.cgi>\n"
           "<INPUT TYPE=hidden NAME=orderproducts VALUE=\"|v,1," +
           price + "," + name + "," + number + "|\"></FORM></HTML>\n";
}

std::vector<PriceEntry> listIn(const fs::path& folder) {
    return readPriceList(readFile(folder / kPriceListFile));
}

TEST(PriceListRebuild, HoldsWhatThePagesOfferNowAndNothingElse) {
    TempDir dir;
    // The old list is wrong in two ways, with an outdated price for the mug and a product whose
    // page is gone, so merging into it instead of replacing it would show.
    writeFile(dir / kPriceListFile,
              priceListText({{"M-1", "Mug", "1.00", "0", "0", "mug.html"},
                             {"G-1", "Gone", "5.00", "0", "0", "gone.html"}}));
    writeFile(dir / "mug.html", pageOffering("2.00", "Mug", "M-1"));
    // An upper-case .HTM counts as a page. The same mug at the same price on a second page is no
    // conflict and gives one entry, and the .txt file is passed over.
    writeFile(dir / "pot.HTM", pageOffering("7.00", "Pot", "P-1"));
    writeFile(dir / "also-mug.html", pageOffering("2.00", "Mug", "M-1"));
    writeFile(dir / "notes.txt", pageOffering("0.01", "Note", "N-1"));
    const PriceListOutcome made = rebuildPriceList(dir.path());
    EXPECT_EQ(made.write, PriceListWrite::Written);
    // The sixth field, the page, is left out here because a line of the list has just five fields.
    EXPECT_EQ(listIn(dir.path()), (std::vector<PriceEntry>{{"M-1", "Mug", "2.00", "0", "0"},
                                                           {"P-1", "Pot", "7.00", "0", "0"}}));
}

TEST(PriceListRebuild, TwoPricesForOneProductLeaveTheListAndNameBoth) {
    TempDir dir;
    // The price 1.00 is on neither page, so finding this text unchanged afterwards proves that a
    // conflict writes nothing.
    const std::string earlier = "M-1|Mug|1.00|0|0\n";
    writeFile(dir / kPriceListFile, earlier);
    writeFile(dir / "a.html", pageOffering("2.00", "Mug", "M-1"));
    writeFile(dir / "b.html", pageOffering("2.50", "Mug", "M-1"));
    const PriceListOutcome made = rebuildPriceList(dir.path());
    EXPECT_EQ(made.write, PriceListWrite::Conflict);
    EXPECT_EQ(priceConflictsText(made.conflicts),
              "\"Mug\" (catalogue number M-1) costs 2.00 on a.html and 2.50 on b.html");
    EXPECT_EQ(readFile(dir / kPriceListFile), earlier);
}

// Publishing knows no settings: it makes the list again where the shop keeps one.
TEST(PriceListRebuild, RefreshedWhereTheShopKeepsAList) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> files;
        PriceListWrite write;
    };
    // The list counts as kept when its file exists or when a script's text names it. The last case
    // has no list on disk and still gets one.
    const Case cases[] = {
        {"no list, no script", {}, PriceListWrite::NotKept},
        {"a script that checks no prices", {{"shop.cgi", "print 1;\n"}}, PriceListWrite::NotKept},
        {"a stale list", {{kPriceListFile, "G-1|Gone|5.00|0|0\n"}}, PriceListWrite::Written},
        {"a script that reads the list",
         {{"shop.cgi", std::string("open(PRICES, \"") + kPriceListFile + "\");\n"}},
         PriceListWrite::Written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "mug.html", pageOffering("2.00", "Mug", "M-1"));
        for (const auto& [name, text] : c.files) writeFile(dir / name, text);
        EXPECT_EQ(refreshPriceList(dir.path()).write, c.write);
        // Where no list is kept, none may appear: the refresh must not start price checking for a
        // shop that does not use it.
        if (c.write == PriceListWrite::Written)
            EXPECT_EQ(listIn(dir.path()),
                      (std::vector<PriceEntry>{{"M-1", "Mug", "2.00", "0", "0"}}));
        else
            EXPECT_FALSE(fs::exists(dir / kPriceListFile));
    }
}

// A cart script kept in a folder of its own (cgi-bin) has no page beside it: the list copied
// there stays.
TEST(PriceListRebuild, AListBesideNoPageIsKept) {
    // Rebuilding from no pages would leave nothing in the list, so the job reports NoPages and
    // does not touch the file.
    TempDir dir;
    writeFile(dir / kPriceListFile, "M-1|Mug|2.00|0|0\n");
    EXPECT_EQ(rebuildPriceList(dir.path()).write, PriceListWrite::NoPages);
    EXPECT_EQ(readFile(dir / kPriceListFile), "M-1|Mug|2.00|0|0\n");
}

TEST(PriceListRebuild, TheCartScriptJobMakesTheListOnlyWhilePricesAreChecked) {
    // Both rounds have the same page and script name, so the setting alone decides whether a list
    // is made.
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "checking prices" : "not checking");
        TempDir dir;
        writeFile(dir / "mug.html", pageOffering("2.00", "Mug", "M-1"));
        Settings s;
        s.checkPrices = check;
        const CartScriptWrite written = writeCartScriptFile(s, dir / "shop.cgi");
        ASSERT_EQ(written.script, FileWrite::Written);
        // A list that is not wanted is reported as NotKept and not as a failure, and the script is
        // written either way.
        EXPECT_EQ(written.priceList.write,
                  check ? PriceListWrite::Written : PriceListWrite::NotKept);
        EXPECT_EQ(fs::exists(dir / kPriceListFile), check);
    }
}

}  // namespace
