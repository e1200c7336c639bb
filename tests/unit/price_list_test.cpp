// The price list the page writers keep for the cart script: what each page writer's output
// offers to the cart, the list file and its merging across runs, and the jobs that keep it
// only while prices are checked.
#include <gtest/gtest.h>

#include <sstream>

#include "catalogue/one_page.h"
#include "catalogue/one_page_job.h"
#include "catalogue/own_page.h"
#include "catalogue/own_page_job.h"
#include "catalogue/price_list.h"
#include "catalogue/product_list.h"
#include "catalogue/product_page.h"
#include "catalogue/product_page_job.h"
#include "catalogue/product_pages.h"
#include "catalogue/product_pages_job.h"
#include "tests/support/test_support.h"

using namespace trolvane;
using namespace trolvane::catalogue;
using trolvane::test::readFile;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The lists hold name|value pairs, and the first pair gives the general figure: a product without
// its own is expected with tax 8 and delivery 5, while a one-page catalogue can offer both
// choices, 8 -1 and 5 10. Changing a figure here changes the expected entries below.
Settings shop(bool checkPrices) {
    Settings s;
    s.orderEmail = "orders@acme.test";
    s.cartScriptAddress = "/cgi-bin/shop.cgi";
    s.chargeTax = true;
    s.showDelivery = true;
    s.taxList = "Standard|8|Exempt|-1|\n";
    s.deliveryList = "Post|5|Courier|10|\n";
    s.checkPrices = checkPrices;
    return s;
}

// The default "0" for tax and delivery stands for no figure of the product's own: the pages below
// then carry 8 and 5 from the settings.
ProductValues product(std::string price, std::string name, std::string catalogNumber,
                      std::string tax = "0", std::string delivery = "0") {
    ProductValues p;
    p.price = std::move(price);
    p.name = std::move(name);
    p.catalogNumber = std::move(catalogNumber);
    p.tax = std::move(tax);
    p.delivery = std::move(delivery);
    return p;
}

template <class Write>
std::string written(Write write) {
    std::ostringstream out;
    write(out);
    return out.str();
}

// A one-page catalogue holding two lists: items in a table and a dropdown list.
// `rates`: the products' own rates, with tax per product; none for a list saved without them.
std::string onePage(const Settings& s, std::vector<std::string> rates = {"", "", ""}) {
    // The rates are taken by position, 0 and 1 for the table and 2 for the dropdown, so a caller
    // that passes its own must give three; a shorter vector would be read past its end.
    const std::vector<ProductRow> table = {{"A-100", "12.50", "Blue mug", rates[0]},
                                           {"B-200", "3.99", "Green tea", rates[1]}};
    const std::vector<ProductRow> dropdown = {{"C-300", "0.35", "Tea bag", rates[2]}};
    ListingOptions options = listingOptions(s);
    options.format = ListingFormat::ItemsInTable;
    std::string lists =
        written([&](std::ostream& out) { writeProductListFragment(out, table, options, 10); });
    options.format = ListingFormat::Dropdown;
    lists +=
        written([&](std::ostream& out) { writeProductListFragment(out, dropdown, options, 20); });
    // The fragments go into the page as one string, table first, because A-100 and B-200 are
    // expected before C-300.
    return written([&](std::ostream& out) {
        writeOnePageCatalogue(out, onePageTemplate(onePageOptions(s)), onePageOptions(s), lists);
    });
}

// Writes a page with a real writer and reads it back with pricesInPage, so a writer and the reader
// that drift apart fail here. An expected entry gives catalogue number, name, price, tax and
// delivery, as a cart form would send them and not as they were passed in.
TEST(PriceList, EachPageWriterOffersItsProductsWithWhatItSendsWithThem) {
    const Settings s = shop(true);
    const ProductPageOptions o = productPageOptions(s);
    Settings untaxed = shop(true);
    untaxed.chargeTax = false;
    untaxed.showDelivery = false;
    Settings perProduct = shop(true);
    // With this switch the one-page catalogue's entries hold a single tax figure, 8 or the item's
    // own, where they otherwise hold the choices 8 -1. Delivery keeps its choices 5 10.
    perProduct.taxPerProduct = true;
    const ProductPageOptions perProductPages = productPageOptions(perProduct);
    struct Case {
        std::string name, page;
        // The entries stand in page order; the vectors are compared whole, so an item offered
        // twice or out of turn fails.
        std::vector<PriceEntry> offered;
    };
    const Case cases[] = {
        // Commas are blanked in the cart item, and the quote is escaped in the attribute: the
        // list holds what the browser sends.
        {"single product page",
         written([&](std::ostream& out) {
             // The comma becomes a blank beside the one already there, hence two blanks before
             // blue in the expected name. A comma left in would split the item, whose fields
             // commas separate.
             writeSingleProductPage(out, product("12.50", "Big \"pot\", blue", "A-100"), o);
         }),
         {{"A-100", "Big \"pot\"  blue", "12.50", "8", "5"}}},
        {"multiple pages, the product's own tax and delivery",
         written([&](std::ostream& out) {
             writeProductPageInBuiltInLayout(out, product("3", "Sticker", "S-1", "20", "7.25"), o);
         }),
         {{"S-1", "Sticker", "3", "20", "7.25"}}},
        {"own page snippet without tax or delivery",
         cartSnippet({.cgi = "/shop.cgi",
                      .vendor = "orders@acme.test",
                      .catalogNumber = "M-1",
                      .price = "9.95",
                      .name = "Tea & cake",
                      .taxRate = "",
                      .delivery = ""})
             .value(),
         {{"M-1", "Tea & cake", "9.95", "0", "0"}}},
        // Every product of the page's lists once (not again from their script), each with
        // every choice of the page's tax and delivery lists.
        {"one-page catalogue",
         onePage(s),
         {{"A-100", "Blue mug", "12.50", "8 -1", "5 10"},
          {"B-200", "Green tea", "3.99", "8 -1", "5 10"},
          {"C-300", "Tea bag", "0.35", "8 -1", "5 10"}}},
        // Each item carries its rate, which is the one listed for it; the one-page catalogue
        // offers no choice of rate, and its items take their own, or without one the first.
        {"multiple pages, each product's own rate",
         written([&](std::ostream& out) {
             // Both pages go into one stream, so the reader has to keep the figures of one form
             // out of the next: S-1 has 20 and 7.25, then P-1, with the default "0" for both, gets
             // 8 and 5.
             writeProductPageInBuiltInLayout(out, product("3", "Sticker", "S-1", "20", "7.25"),
                                             perProductPages);
             writeProductPageInBuiltInLayout(out, product("4", "Pin", "P-1"), perProductPages);
         }),
         {{"S-1", "Sticker", "3", "20", "7.25"}, {"P-1", "Pin", "4", "8", "5"}}},
        {"one-page catalogue, rate per product",
         onePage(perProduct),
         {{"A-100", "Blue mug", "12.50", "8", "5 10"},
          {"B-200", "Green tea", "3.99", "8", "5 10"},
          {"C-300", "Tea bag", "0.35", "8", "5 10"}}},
        {"one-page catalogue, each product's own rate",
         onePage(perProduct, {"19", "7", "7.5"}),
         {{"A-100", "Blue mug", "12.50", "19", "5 10"},
          {"B-200", "Green tea", "3.99", "7", "5 10"},
          {"C-300", "Tea bag", "0.35", "7.5", "5 10"}}},
        {"one-page catalogue without tax and delivery",
         onePage(untaxed),
         {{"A-100", "Blue mug", "12.50", "0", "0"},
          {"B-200", "Green tea", "3.99", "0", "0"},
          {"C-300", "Tea bag", "0.35", "0", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pricesInPage(c.page), c.offered);
    }
}

TEST(PriceList, OnlyFormsThatSendAnItemOffer) {
    // One form in this page offers a product. The items in the comment and the script are no form
    // fields, the first form has no item, and the last has an empty one and a T5 value without
    // commas. Notes looks like an item but stands in a field of another name. The offering form
    // mixes lower case, single quotes and unquoted attributes, which the reader must accept.
    const std::string page = R"(<HTML>
<!-- <INPUT TYPE=hidden NAME="orderproducts" VALUE="|v,1,1.00,In a comment,C-1|"> -->
<SCRIPT>var s = '<INPUT NAME=T1 VALUE="1.00,In a script,S-1">';</SCRIPT>
<FORM METHOD=POST><INPUT TYPE=hidden NAME=sc_action VALUE=disp_sc>
<INPUT TYPE=hidden NAME=taxRate VALUE=10></FORM>
<form><input type=hidden name='orderproducts' value='|v,2,3.00,Tea &amp; cake,T-1|'>
<input type=hidden name=taxRate value=" 7.5 "><input name="Notes" value="1.00,Not,N-1"></form>
<FORM><INPUT TYPE=hidden NAME="orderproducts" VALUE=""><INPUT NAME=T5 VALUE="no product"></FORM>
</HTML>
)";
    // Of the item's fields the first two are dropped and price, name and number taken. The entity
    // is decoded, the blanks around 7.5 go, and delivery is "0" because the form has no field for
    // it.
    EXPECT_EQ(pricesInPage(page),
              (std::vector<PriceEntry>{{"T-1", "Tea & cake", "3.00", "7.5", "0"}}));
}

TEST(PriceList, ProductWrittenAgainReplacesItsEntryWhereItStands) {
    std::vector<PriceEntry> list = {{"A", "Mug", "1.00", "0", "0"},
                                    {"B", "Pot", "2.00", "0", "0"},
                                    {"B", "Lid", "0.50", "0", "0"}};
    // Catalogue number and name together identify a product: B Pot is replaced in place, while B
    // Lid shares the number and stays. C Cup is new and goes to the end; it comes twice, so the
    // later 3.50 stands, in one entry.
    mergePrices(list, {{"B", "Pot", "2.50", "8", "5"},
                       {"C", "Cup", "3.00", "0", "0"},
                       {"C", "Cup", "3.50", "0", "0"}});
    EXPECT_EQ(list, (std::vector<PriceEntry>{{"A", "Mug", "1.00", "0", "0"},
                                             {"B", "Pot", "2.50", "8", "5"},
                                             {"B", "Lid", "0.50", "0", "0"},
                                             {"C", "Cup", "3.50", "0", "0"}}));
}

TEST(PriceList, FileReadsBackWhatWasWrittenAndSkipsOtherLines) {
    // The second entry has no catalogue number: its line begins with the separator, and the empty
    // field must still count.
    const std::vector<PriceEntry> entries = {{"A-100", "Blue mug", "12.50", "8 -1", "5 10"},
                                             {"", "No number", "3", "0", "0"}};
    const std::string text = priceListText(entries);
    EXPECT_EQ(text.substr(0, 1), "#");
    EXPECT_EQ(readPriceList(text), entries);
    // An entry needs exactly five fields, so the lines with four and six are dropped like the
    // plain text. The CR must be taken off, or it would stay in the last field, and the last line
    // counts without a line end.
    EXPECT_EQ(readPriceList("A|B|1|0|0\r\nnot an entry\r\nA|B|1|0\r\nA|B|1|0|0|9\r\nC|D|2|0|0"),
              (std::vector<PriceEntry>{{"A", "B", "1", "0", "0"}, {"C", "D", "2", "0", "0"}}));
}

TEST(PriceList, KeptListMergesWithTheOneInTheFolder) {
    TempDir dir;
    writeFile(dir / kPriceListFile, "A|Mug|1.00|0|0\nB|Pot|2.00|0|0\n");
    // The new prices hold B alone; A must come through from the file, or a run that writes one
    // page would lose the products of the others.
    const PriceListOutcome kept = keepPrices(dir.path(), {{"B", "Pot", "2.50", "0", "0"}});
    EXPECT_EQ(kept.write, PriceListWrite::Written);
    EXPECT_EQ(kept.file, dir / kPriceListFile);
    EXPECT_EQ(
        readPriceList(readFile(dir / kPriceListFile)),
        (std::vector<PriceEntry>{{"A", "Mug", "1.00", "0", "0"}, {"B", "Pot", "2.50", "0", "0"}}));
}

TEST(PriceList, ListThatCannotBeReadOrWrittenIsReportedAndLeftAlone) {
    TempDir dir;
    // A directory under the list's name makes the path exist, while neither reading nor writing a
    // file there can work.
    fs::create_directory(dir / kPriceListFile);
    EXPECT_EQ(keepPrices(dir.path(), {{"A", "Mug", "1.00", "0", "0"}}).write,
              PriceListWrite::NotWritten);
    EXPECT_TRUE(fs::is_directory(dir / kPriceListFile));
    // With the folder itself absent the outcome is the same: the failure is returned and no
    // exception reaches the caller.
    EXPECT_EQ(keepPrices(dir / "missing", {{"A", "Mug", "1.00", "0", "0"}}).write,
              PriceListWrite::NotWritten);
}

// Every job keeps the list beside its pages while prices are checked, and none otherwise.
TEST(PriceList, JobsKeepTheListOnlyWhilePricesAreChecked) {
    struct Job {
        std::string name;
        std::function<PriceListOutcome(Settings&, const fs::path&)> run;
        std::vector<std::string> names;  // the products the list then holds
    };
    const Job jobs[] = {
        {"one-page catalogue",
         [](Settings& s, const fs::path& folder) {
             // The one-page job takes its products from list files in the folder, so one must be
             // written first. The check is EXPECT because ASSERT returns without a value and would
             // not compile in a lambda that returns one.
             EXPECT_TRUE(writeProductListFile({{"A-100", "12.50", "Blue mug"}}, listingOptions(s),
                                              1, folder));
             return buildOnePage(s, {s.cartScriptAddress, s.catalogTitle, s.orderEmail},
                                 onePageTemplate(onePageOptions(s)), folder / "shop.html", folder)
                 .priceList;
         },
         {"Blue mug"}},
        {"single product page",
         [](Settings& s, const fs::path& folder) {
             return buildProductPage(
                        productRecord({.price = "3", .name = "Sticker", .catalogNumber = "S-1"}),
                        folder / "sticker.html", productPageOptions(s))
                 .priceList;
         },
         {"Sticker"}},
        {"multiple pages",
         [](Settings& s, const fs::path& folder) {
             const std::string details =
                 ">PRICE:1\n>NAME:Cup\n>CATNO:C-1\n}\n>PRICE:2\n>NAME:Pot\n>CATNO:P-1\n}\n";
             return runProductPages(
                        s, {.details = {.text = details}, .folder = folder, .baseName = "shop"}, {})
                 .priceList;
         },
         {"Cup", "Pot"}},
        {"own page",
         [](Settings& s, const fs::path& folder) {
             const std::string page = "<HTML>\n" +
                                      *cartSnippet({.cgi = s.cartScriptAddress,
                                                    .vendor = s.orderEmail,
                                                    .catalogNumber = "M-1",
                                                    .price = "9.95",
                                                    .name = "Mug",
                                                    .taxRate = generalTaxRate(s),
                                                    .delivery = generalDeliveryCharge(s)}) +
                                      "</HTML>\n";
             return writeOwnPage(folder / "mine.html", page, {}, s.checkPrices).priceList;
         },
         {"Mug"}},
    };
    for (const Job& job : jobs) {
        for (const bool check : {false, true}) {
            SCOPED_TRACE(job.name + (check ? ", checking prices" : ", not checking"));
            // A fresh folder for each pass means that a list found there comes from this job and
            // this setting.
            TempDir dir(check ? "-on" : "-off");
            Settings s = shop(check);
            const PriceListOutcome kept = job.run(s, dir.path());
            EXPECT_EQ(kept.write, check ? PriceListWrite::Written : PriceListWrite::NotKept);
            EXPECT_EQ(fs::exists(dir / kPriceListFile), check);
            if (!check)
                continue;
            std::vector<std::string> names;
            for (const PriceEntry& e : readPriceList(readFile(dir / kPriceListFile)))
                names.push_back(e.name);
            EXPECT_EQ(names, job.names);
        }
    }
}

// A run that writes the pages again keeps the products of earlier runs and takes the new
// prices of the products written again.
TEST(PriceList, LaterRunReplacesThePricesOfItsProducts) {
    TempDir dir;
    Settings s = shop(true);
    auto run = [&](const std::string& details) {
        return runProductPages(
            s, {.details = {.text = details}, .folder = dir.path(), .baseName = "b"}, {});
    };
    ASSERT_EQ(run(">PRICE:1\n>NAME:Cup\n>CATNO:C-1\n}\n>PRICE:2\n>NAME:Pot\n>CATNO:P-1\n}\n").error,
              PagesError::None);
    ASSERT_EQ(
        run(">PRICE:1\n>NAME:Cup\n>CATNO:C-1\n}\n>PRICE:2.50\n>NAME:Pot\n>CATNO:P-1\n>TAX:20\n}\n")
            .error,
        PagesError::None);
    // Pot goes from 2 to 2.50 and from the general tax 8 to its own 20, while delivery stays at
    // the general 5. Cup is unchanged and keeps its place, and neither product is listed twice.
    EXPECT_EQ(readPriceList(readFile(dir / kPriceListFile)),
              (std::vector<PriceEntry>{{"C-1", "Cup", "1", "8", "5"},
                                       {"P-1", "Pot", "2.50", "20", "5"}}));
}

}  // namespace
