/*
 * Follows product text along the whole path from typed or loaded columns to the saved list file.
 * Three newline-separated columns are zipped into rows by line position, the writer turns the rows
 * into HTML and script, and a row base keeps the names on a page distinct. Further down come the
 * checks that run before a save, the reader that fills the columns from a product file, and a
 * complete save with tax rates. Expected strings are compared byte for byte in Windows-1252, so
 * spaces and field numbers in them matter.
 */
#include "catalogue/product_list.h"

#include <gtest/gtest.h>

#include <sstream>

#include "catalogue/product_list_job.h"
#include "core/products.h"
#include "tests/support/test_support.h"

using namespace trolvane;
using namespace trolvane::catalogue;
using trolvane::test::TempDir;

namespace {

// The row base is the number that field names count on from: with 1000 the first row owns T1001
// and T1002. The literals in the tests below rely on this default.
std::string fragment(const std::vector<ProductRow>& rows, const ListingOptions& o,
                     long long rowBase = 1000) {
    std::ostringstream out;
    writeProductListFragment(out, rows, o, rowBase);
    return out.str();
}

// The integer follows the order of ListingFormat, which the name array in the golden test repeats:
// 0 items, 1 table, 2 dropdown, 3 simple. Reordering the enum would silently pair outputs with the
// wrong golden files.
ListingOptions listing(int format, bool inTable, bool showCatNo) {
    return {.format = static_cast<ListingFormat>(format),
            .inTable = inTable,
            .showCatalogNumbers = showCatNo,
            .currency = "\xA3"};  // the pound sign, one byte
}

// Every listing format with and without a table, catalogue numbers shown and hidden,
// over the same two products; each whole output is a reviewed golden file.
TEST(ProductListFragment, EveryListingAsAWhole) {
    const auto rows = productRows({"A-100\nB-7\n", "12.50\n3\n", "Blue mug\nTea pot\n"});
    const char* formats[] = {"items", "table", "dropdown", "simple"};
    // Four formats, two table settings and two catalogue number settings give 16 golden files.
    for (int format = 0; format < 4; ++format)
        for (bool inTable : {true, false})
            for (bool showCatNo : {true, false}) {
                // Format 1 in a table with hidden numbers, for example, is compared with
                // fragment/table-intable-nocatno.html.
                const std::string name = std::string("fragment/") + formats[format] +
                                         (inTable ? "-intable" : "-notable") +
                                         (showCatNo ? "-catno" : "-nocatno") + ".html";
                SCOPED_TRACE(name);
                trolvane::test::expectGolden(std::filesystem::path("tests/unit/golden") / name,
                                             fragment(rows, listing(format, inTable, showCatNo)));
            }
}

// Rows that the writer must skip or clean, each checked in every format it touches.
TEST(ProductListFragment, RowsThatNeedCare) {
    // Each string in `present` must occur somewhere in the output and no string in `absent` may,
    // so a case pins the part it is about and leaves the rest to the golden files.
    struct Case {
        const char* what;
        ProductColumns columns;
        int format;
        std::vector<std::string> present, absent;
    };
    // Cleaning puts one space in place of one character and does not merge the spaces, hence the
    // doubled ones: "Mug, large" becomes "Mug  large". Commas have to go because they separate
    // price, name and catalogue number in the cart item. A listed row uses two field numbers and
    // an all-empty row none, so rows 0 and 2 of three take T1001 to T1004. The width case shows
    // the limits: 7 characters for a price, 255 for a name, 31 for a catalogue number.
    const Case cases[] = {
        {"quotes and apostrophes become spaces everywhere",
         {"Q1\n", "2\n", "Tom's \"best\" mug\n"},
         1,
         {"<TD bgColor=#C0DCC0>Tom s  best  mug\n",
          "D_M_Table(this.form, this.form.T1001, '2', 'Tom s  best  mug', 'Q1')",
          "Value=\"2,Tom s  best  mug,Q1\""},
         {"'s", "\"best"}},
        {"commas, bars and equals signs would split the cart item",
         {"A,1|x\n", "1=2\n", "Mug, large|blue=new\n"},
         1,
         {"Value=\"1 2,Mug  large blue new,A 1 x\"",
          "D_M_Table(this.form, this.form.T1001, '1 2', 'Mug  large blue new', 'A 1 x')"},
         {"|", "blue=new", "Mug,", "A,1", "1=2"}},
        {"quotes in a catalogue number or price would end the script's strings",
         {"O'Neil\"\n", "3'\n", "a\n"},
         1,
         {"'3 ', 'a', 'O Neil '"},
         {}},
        {"quotes in a dropdown list",
         {"Q1\n", "2\n", "Tom's \"best\" mug\n"},
         2,
         {"       \"2,Tom s  best  mug,Q1\",\n",
          "       <OPTION VALUE=\"2,Tom s  best  mug,Q1\">Tom s  best  mug\n"},
         {"'s"}},
        {"an all-empty middle row takes no field numbers",
         {"A\n\nC\n", "1\n\n3\n", "a\n  \nc\n"},
         1,
         {"NAME=T1001 ", "Name=T1002 ", "NAME=T1003 ", "Name=T1004 "},
         {"T1005", "<TD bgColor=#C0DCC0>\n"}},
        {"an all-empty middle row without a table",
         {"A\n\nC\n", "1\n\n3\n", "a\n\nc\n"},
         0,
         {"NAME=T1001 ", "Name=T1002 ", "NAME=T1003 ", "Name=T1004 "},
         {"T1005"}},
        {"a simple list whose row 0 is empty preselects nothing",
         {"\nB\n", "\n2\n", "\nb\n"},
         3,
         {"       <OPTION VALUE=\"2,b,B\">b\n"},
         {"SELECTED", "\"\n       \"\""}},
        {"a simple list preselects row 0",
         {"A\nB\n", "1\n2\n", "a\nb\n"},
         3,
         {"       <OPTION VALUE=\"1,a,A\" SELECTED>a\n", "       <OPTION VALUE=\"2,b,B\">b\n"},
         {}},
        {"a dropdown list preselects nothing", {"A\nB\n", "1\n2\n", "a\nb\n"}, 2, {}, {"SELECTED"}},
        {"fewer prices than names leave the last price empty",
         {"A\nB\nC\n", "1\n2\n", "a\nb\nc\n"},
         1,
         {"D_M_Table(this.form, this.form.T1005, '', 'c', 'C')", "Value=\",c,C\""},
         {}},
        {"more catalogue numbers than names are not listed",
         {"A\nB\nC\n", "1\n", "a"},
         1,
         {"'1', 'a', 'A'"},
         {"'B'", "T1003"}},
        {"cells are cut to their widths and trimmed",
         {std::string(40, 'c') + "\n", "123456789\n", std::string(300, 'n') + "  \t\n"},
         1,
         {"'1234567', '" + std::string(255, 'n') + "', '" + std::string(31, 'c') + "'"},
         {"12345678"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Table and catalogue number flags stay on for all cases; the format alone varies.
        ListingOptions o = listing(c.format, true, true);
        o.currency = "$";
        const std::string out = fragment(productRows(c.columns), o);
        for (const std::string& text : c.present)
            EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
        for (const std::string& text : c.absent)
            EXPECT_EQ(out.find(text), std::string::npos) << text << "\n" << out;
    }
}

// The base goes into the script function's name as well as the field names, so lists saved with
// different bases do not define the same function twice on one page.
TEST(ProductListFragment, DifferentSavesGiveDifferentNames) {
    const auto rows = productRows({"A\nB\nC\n", "1\n2\n3\n", "a\nb\nc\n"});
    const ListingOptions dropdown = listing(2, true, true);
    const std::string a = fragment(rows, dropdown, 1000), b = fragment(rows, dropdown, 1001);
    EXPECT_NE(a.find("function D_S_List1000("), std::string::npos);
    EXPECT_NE(b.find("function D_S_List1001("), std::string::npos);
    // Three products in a table take T(D+1) to T(D+6).
    const std::string table = fragment(rows, listing(1, true, true));
    EXPECT_NE(table.find("Name=T1006 "), std::string::npos);
    EXPECT_EQ(table.find("T1007"), std::string::npos);
}

// The wanted base, 5000, is kept when the page's numbers lie below it and moved past them
// otherwise: fields T5001 to T5004 give 5005, a function D_S_List5000 gives 5001. A run of 30
// digits is ignored instead of overflowing or pushing the base up.
TEST(ProductListFragment, ARowBaseNotUsedByThePage) {
    struct Case {
        const char* what;
        std::string page;
        long long base;
    };
    const Case cases[] = {
        {"no lists", "<HTML>\n", 5000},
        {"older lists", "function D_S_List4000(form\nNAME=T4001 Name=T4002\n", 5000},
        {"a list of this second", "function D_S_List5000(form, f, q)\n", 5001},
        {"items of this second", "NAME=T5001 x Name=T5002 NAME=T5003 Name=T5004 \n", 5005},
        {"a number too long to be a time", "NAME=T" + std::string(30, '9') + "\n", 5000},
    };
    for (const Case& c : cases) EXPECT_EQ(unusedRowBase(c.page, 5000), c.base) << c.what;
}

// The file must hold exactly what the stream writer produces. The columns here lack a final
// newline, which still yields two complete rows.
TEST(ProductListFile, WritesTheFragmentIntoTheFolder) {
    TempDir dir;
    const ListingOptions table = listing(1, true, true);
    const auto rows = productRows({"A\nB", "1\n2.50", "a\nb"});
    EXPECT_TRUE(writeProductListFile(rows, table, 4242, dir.path()));
    EXPECT_EQ(trolvane::test::readFile(dir / kProductListFile), fragment(rows, table, 4242));
}

// The folder "missing" is not created beforehand, and the writer must report failure by its return
// value instead of creating it or throwing.
TEST(ProductListFile, AFolderThatTakesNoFileIsReported) {
    TempDir dir;
    const auto rows = productRows({"A\n", "1\n", "a\n"});
    EXPECT_FALSE(writeProductListFile(rows, listing(1, true, true), 1, dir / "missing"));
}

TEST(ProductListSave, ChecksInTheirOrder) {
    struct Case {
        const char* what;
        std::string emailField, queryEmail;
        ProductColumns columns;
        // Stands for the answer to the count question: the same short columns that give
        // CountMismatch go on to WriteList once this is true.
        bool mismatchAccepted;
        ListSaveStep step;
    };
    const ProductColumns two{"A\nB\n", "1\n2\n", "a\nb\n"};
    const ProductColumns shortPrices{"A\nB\nC\n", "1\n2\n", "a\nb\nc\n"};
    // The first case breaks two rules at once, no address and too few prices, which proves that
    // the address is checked first. The last cases turn on how the first name line starts: an
    // empty line or a tab means there is no list, while a blank is accepted.
    const Case cases[] = {
        {"no address at all comes before the count check", "", "", shortPrices, false,
         ListSaveStep::EmailMissing},
        {"an enquiry address will do", "", "q@x", two, false, ListSaveStep::WriteList},
        {"fewer prices than names", "o@x", "", shortPrices, false, ListSaveStep::CountMismatch},
        {"more catalogue numbers than names",
         "o@x",
         "",
         {"A\nB\nC\n", "1\n2\n", "a\nb\n"},
         false,
         ListSaveStep::CountMismatch},
        {"a mismatch answered Yes", "o@x", "", shortPrices, true, ListSaveStep::WriteList},
        {"empty columns", "o@x", "", {"", "", ""}, false, ListSaveStep::NoList},
        {"a first name line that is empty",
         "o@x",
         "",
         {"A\nB\n", "1\n2\n", "\nb\n"},
         false,
         ListSaveStep::NoList},
        {"a first name line that begins with a tab",
         "o@x",
         "",
         {"A\n", "1\n", "\ta\n"},
         false,
         ListSaveStep::NoList},
        {"a first name line that begins with a blank",
         "o@x",
         "",
         {"A\n", "1\n", " a\n"},
         false,
         ListSaveStep::WriteList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        s.enquiryEmail = c.queryEmail;
        // Must run before the check, since it settles the order address the check looks at. With
        // an empty field the enquiry address is taken over, which is why "q@x" alone is enough to
        // reach WriteList.
        takeOrderEmail(s, c.emailField);
        EXPECT_EQ(checkProductListSave(s, c.columns, c.mismatchAccepted), c.step);
    }
}

TEST(ProductListSave, EmailExchange) {
    struct Case {
        std::string field, queryBefore, order, query;
    };
    // A typed address wins for orders and fills the enquiry address only if that is empty. An
    // empty field takes the enquiry address instead.
    const Case cases[] = {
        {"o@x", "", "o@x", "o@x"},
        {"", "q@x", "q@x", "q@x"},
        {"o@x", "q@x", "o@x", "q@x"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        Settings s;
        // An older order address that must not survive: with both inputs empty the result is
        // empty, not "earlier@x".
        s.orderEmail = "earlier@x";
        s.enquiryEmail = c.queryBefore;
        takeOrderEmail(s, c.field);
        EXPECT_EQ(s.orderEmail, c.order) << c.field << "/" << c.queryBefore;
        EXPECT_EQ(s.enquiryEmail, c.query) << c.field << "/" << c.queryBefore;
    }
}

TEST(ProductFileReading, TokensAndLines) {
    struct Case {
        const char* what;
        std::string file;
        ProductColumns columns;
    };
    // The first two tokens of a line are catalogue number and price, and the rest is the name.
    // Runs of separators are skipped before a token, but after the price just one is dropped, so
    // three spaces leave two at the front of the name. In the long line, "A 1 " and 507 letters
    // make 511 characters, the most one record takes; reading resumes at "B" as a new record.
    const Case cases[] = {
        {"spaces", "A-100 12.50 Blue mug\n", {"A-100\n", "12.50\n", "Blue mug\n"}},
        {"commas, no line end at the end",
         "A-100,12.50,Blue mug",
         {"A-100\n", "12.50\n", "Blue mug\n"}},
        {"tabs and CR LF",
         "A-100\t12.50\tBlue mug\r\nB\t2\tTea\r\n",
         {"A-100\nB\n", "12.50\n2\n", "Blue mug\nTea\n"}},
        {"runs of separators before a token; the name keeps blanks after the first",
         "  A-100 ,, 12.50   Blue  mug\n",
         {"A-100\n", "12.50\n", "  Blue  mug\n"}},
        {"an empty line is skipped and a missing name adds no name line",
         "A1 5 Pen\n\nB2 7\n",
         {"A1\nB2\n", "5\n7\n", "Pen\n"}},
        {"a line of one token", "A1\n", {"A1\n", "", ""}},
        {"a line of separators only", " ,\t\nA 1 a\n", {"A\n", "1\n", "a\n"}},
        {"UTF-8 text is taken into the code page",
         "A 2 Caf\xC3\xA9 \xE2\x82\xAC\n",
         {"A\n", "2\n", "Caf\xE9 \x80\n"}},
        {"Windows-1252 bytes are kept", "A 2 Caf\xE9\n", {"A\n", "2\n", "Caf\xE9\n"}},
        {"a line longer than a record is read as two",
         "A 1 " + std::string(507, 'n') + "B 2 b\n",
         {"A\nB\n", "1\n2\n", std::string(507, 'n') + "\nb\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProductFile read = readProductText(c.file);
        EXPECT_TRUE(read.opened);
        EXPECT_FALSE(read.truncated);
        // Comparing column by column lets a failure show which one went wrong.
        EXPECT_EQ(read.columns.catalogNumbers, c.columns.catalogNumbers);
        EXPECT_EQ(read.columns.prices, c.columns.prices);
        EXPECT_EQ(read.columns.names, c.columns.names);
    }
}

TEST(ProductFileReading, AFileThatCannotBeOpened) {
    TempDir dir;
    // A directory is tried too, because on Linux it can be opened for reading and fails only when
    // read. It must count as not opened, not as an empty file.
    for (const auto& path : {dir / "nosuch.txt", dir.path()}) {
        const ProductFile read = readProductFile(path);
        EXPECT_FALSE(read.opened);
        EXPECT_EQ(read.columns,
                  (ProductColumns{"File not found.", "File not found.", "File not found."}));
    }
}

TEST(ProductFileReading, ReadsAFileFromDisk) {
    TempDir dir;
    trolvane::test::writeFile(dir / "p.txt", "A1 5 Pen\r\n\r\nB2 7\r\n");
    const ProductFile read = readProductFile(dir / "p.txt");
    EXPECT_EQ(read.columns, (ProductColumns{"A1\nB2\n", "5\n7\n", "Pen\n"}));
    // The next Save asks the mismatch question.
    Settings s;
    // Without an address the check would stop at EmailMissing and not get to the counts, two
    // catalogue numbers against one name.
    s.orderEmail = "o@x";
    EXPECT_EQ(checkProductListSave(s, read.columns), ListSaveStep::CountMismatch);
}

TEST(ProductFileReading, StopsBeforeARecordThatOverflowsAColumn) {
    // Each name line takes 500 characters: the 33rd does not fit 16,384.
    std::string file;
    // Each line is at most 505 characters, short enough to be one record, so the column limit is
    // what stops the reading.
    for (int i = 0; i < 40; ++i)
        file += "C" + std::to_string(i) + " 1 " + std::string(499, 'n') + "\n";
    const ProductFile read = readProductText(file);
    EXPECT_TRUE(read.truncated);
    // 32 names fill 16,000 characters and a 33rd would make 16,500.
    EXPECT_EQ(read.columns.names.size(), 32u * 500u);
    EXPECT_EQ(productRows(read.columns).size(), 33u);  // 32 and the empty line after them
    // The record that does not fit is left out of all columns: C32 is missing although its
    // catalogue number alone would have had room.
    EXPECT_EQ(read.columns.catalogNumbers.substr(read.columns.catalogNumbers.size() - 4), "C31\n");
}

}  // namespace

// With tax per product, Save gives each typed row the rate the product table holds for its
// catalogue number and name (as the list shows the name); any other row takes the first rate.
TEST(ProductListSave, EachRowTakesItsRateFromTheProductTable) {
    TempDir dir;
    Settings s;
    // The product table's path is derived from this one, so it has to be set before the table is
    // written and before the save looks up rates.
    s.iniFile = dir / "trolvane.ini";
    s.orderEmail = "o@x";
    s.chargeTax = true;
    s.taxPerProduct = true;
    // Name and rate alternate, which makes 19 the first rate and thus the fallback.
    s.taxList = "Standard|19|Reduced|7|\n";
    std::vector<Product> table(3);
    table[0][ProductField::CatalogNumber] = "C-1";
    table[0][ProductField::Name] = "Coffee, ground";
    table[0][ProductField::TaxRate] = "7";
    table[1][ProductField::CatalogNumber] = "T-1";
    table[1][ProductField::Name] = "Tea";
    table[2][ProductField::CatalogNumber] = "X-1";
    table[2][ProductField::Name] = "Odd";
    table[2][ProductField::TaxRate] = "7');alert(1);//";  // written by hand, no number
    ASSERT_EQ(writeProductsFile(productsFile(s.iniFile), table), FileWrite::Written);

    const ProductColumns typed{"C-1\nT-1\nX-1\nC-1\n", "4.90\n3\n1\n5\n",
                               "Coffee, ground\nTea\nOdd\nOther\n"};
    const ProductListSave save = saveProductList(s, typed, false, "", dir, 100);
    ASSERT_TRUE(save.written);
    const std::string list = trolvane::test::readFile(dir / kProductListFile);
    // The rate is the last part of the cart item, so the closing quote in these strings pins it
    // whole. Coffee matches despite its comma, which the list shows as a space, and gets 7. Tea
    // has no stored rate, Odd has one that is not a number, and Other shares C-1 but not the name,
    // so these three get 19.
    for (const char* value :
         {"4.90,Coffee  ground,C-1,7\"", "3,Tea,T-1,19\"", "1,Odd,X-1,19\"", "5,Other,C-1,19\""})
        EXPECT_NE(list.find(value), std::string::npos) << value << "\n" << list;

    // The same save with the option off replaces the file, and the items end without a rate.
    s.taxPerProduct = false;
    ASSERT_TRUE(saveProductList(s, typed, false, "", dir, 100).written);
    EXPECT_EQ(trolvane::test::readFile(dir / kProductListFile).find(",C-1,7"), std::string::npos);
}
