/*
 * Checks the product table's functions directly, on text in memory and a few temporary files,
 * without running the program. The table's own format is written by productsText and read by
 * readProductsText, and the two must undo each other. Spreadsheets from elsewhere go through
 * importProducts, which matches their headers to fields and sorts the rows into products and
 * refused rows with a reason. The rules behind those reasons, fieldFault and activeContent, are
 * also tried alone, and mergeProducts is the step that joins imported rows to an existing table.
 */
#include "core/products.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/settings.h"
#include "tests/support/test_support.h"

using namespace trolvane;
using namespace trolvane::test;

namespace {

// Fills the three fields nearly every test needs and leaves the others empty, so whole products
// can be compared with ==.
Product product(std::string catno, std::string name, std::string price) {
    Product p;
    p[ProductField::CatalogNumber] = std::move(catno);
    p[ProductField::Name] = std::move(name);
    p[ProductField::Price] = std::move(price);
    return p;
}

// The order of these names is the order of the cells in each record, and the rows of commas
// expected below depend on it.
constexpr const char* kHeader =
    "catalogue number,name,price,tax rate,delivery charge,picture,title,sub-title,description,"
    "stock state\r\n";

}  // namespace

// Values that need quoting survive writing and reading back, and the file is RFC 4180 with
// the program's bytes as UTF-8.
TEST(ProductsTable, RoundTripsValuesThatNeedQuoting) {
    // One value for each difficulty: a comma, double quotes, a byte outside ASCII and blanks at
    // both ends. Reading the table's own file must keep those blanks, unlike an import, which
    // trims such cells.
    std::vector<Product> products = {
        product("A-1", "Mug, blue", "12.50"),
        product("B-2", "The \"best\" pen", "3"),
        product("C-3", "Caf\xE9 set", "40"),  // Windows-1252 e acute
        product(" D-4 ", "Blanks kept", "1"),
    };
    products[0][ProductField::Description] = "First line\nSecond line";
    products[2][ProductField::Stock] = "in stock";

    const std::string text = productsText(products);
    EXPECT_EQ(text.substr(0, std::string(kHeader).size()), kHeader);
    // The five empty cells after the price are tax rate, delivery charge, picture, title and
    // sub-title; the last one, after the description, is the stock state. The line break inside
    // the quotes stays a bare LF, while the record ends in CR LF.
    EXPECT_TRUE(contains(text, "A-1,\"Mug, blue\",12.50,,,,,,\"First line\nSecond line\",\r\n"));
    EXPECT_TRUE(contains(text, "B-2,\"The \"\"best\"\" pen\",3,"));
    // In memory the e acute is the single byte E9; in the file it is the UTF-8 pair C3 A9.
    EXPECT_TRUE(contains(text, "C-3,Caf\xC3\xA9 set,40,"));

    const ProductsRead read = readProductsText(text);
    EXPECT_FALSE(read.malformedAt);
    EXPECT_EQ(read.products, products);
}

TEST(ProductsTable, ReadsColumnsByHeaderWithBomAndCrLfInsideValues) {
    // The byte order mark must come off first, or the first header would not match "price". The
    // columns stand in another order, one is unknown, and "Name" has a capital, so they can only
    // be found by header.
    const ProductsRead read = readProductsText(
        "\xEF\xBB\xBFprice,Name,notes,description\r\n"
        "5,Pen,ignored,\"one\r\ntwo\"\r\n"
        "\r\n"
        ",,,\r\n"
        "7,Ink,,\r\n");
    // The empty line and the line of bare commas make no product, so two remain of the four lines
    // after the header.
    ASSERT_EQ(read.products.size(), 2u);
    EXPECT_EQ(read.products[0][ProductField::Price], "5");
    EXPECT_EQ(read.products[0][ProductField::Name], "Pen");
    // A CR LF inside a quoted value is read as a single LF.
    EXPECT_EQ(read.products[0][ProductField::Description], "one\ntwo");
    EXPECT_EQ(read.products[1][ProductField::Name], "Ink");
    // A field whose column is absent is left empty and is no error.
    EXPECT_TRUE(read.products[1][ProductField::CatalogNumber].empty());
}

TEST(ProductsTable, MalformedRecordStopsReadingAndIsNamed) {
    const ProductsRead read =
        readProductsText("name,price\r\nPen,5\r\nInk,\"7\r\nPaper,1\r\n");  // quote left open
    // The header is record 1 and Pen record 2, so the open quote is in record 3. It swallows the
    // Paper line too, and only what was read before it is kept.
    EXPECT_EQ(read.malformedAt, 3u);
    ASSERT_EQ(read.products.size(), 1u);
    EXPECT_EQ(read.products[0][ProductField::Name], "Pen");
}

TEST(ProductsTable, FileMissingIsEmptyAndWriteReadsBack) {
    TempDir dir;
    // The table's path is derived from the settings file: same folder, fixed name.
    const auto file = productsFile(dir / "trolvane.ini");
    EXPECT_EQ(file, dir / "products.csv");
    const ProductsFileRead none = readProductsFile(file);
    // A file that is not there counts as opened and empty, because a new shop has no table yet.
    // Only a path that exists but cannot be read clears the flag, so a caller can tell the two
    // apart.
    EXPECT_TRUE(none.opened);
    EXPECT_TRUE(none.products.empty());

    const std::vector<Product> products = {product("A", "Pen", "1.50")};
    ASSERT_EQ(writeProductsFile(file, products), FileWrite::Written);
    EXPECT_EQ(readProductsFile(file).products, products);
    EXPECT_FALSE(readProductsFile(dir.path()).opened);  // a folder cannot be read
}

TEST(ProductsImport, RecognisesShopExportColumnsAndRefusesRowsByName) {
    // A spreadsheet as a web shop exports it: a picture list, extra columns, variant rows.
    const ImportResult r = importProducts(
        "ID,Type,SKU,Name,Published,Regular price,Images\n"
        "1,simple,MUG-1,Blue mug,1,12.50,\"https://x/a.jpg, https://x/b.jpg\"\n"
        "2,simple,PEN-2,Pen,1,,\n"
        "3,simple,INK-3,Ink,1,cheap,\n"
        "4,simple,NIB-4,,1,2,\n"
        "5,simple,PAD-5,Pad,1, 4 ,pad.png\n");
    EXPECT_FALSE(r.noHeader);
    // There is one entry for each header of the sheet, known or not; an unknown one such as ID has
    // no field set.
    ASSERT_EQ(r.columns.size(), 7u);
    EXPECT_FALSE(r.columns[0].field);
    EXPECT_EQ(r.columns[2].field, ProductField::CatalogNumber);
    EXPECT_EQ(r.columns[5].field, ProductField::Price);
    EXPECT_EQ(r.columns[6].field, ProductField::Picture);

    // The blue mug and the pad remain; the three rows between them are refused, each for a
    // different reason.
    ASSERT_EQ(r.products.size(), 2u);
    EXPECT_EQ(r.products[0][ProductField::CatalogNumber], "MUG-1");
    // Of a list of pictures only the first is taken, up to the comma.
    EXPECT_EQ(r.products[0][ProductField::Picture], "https://x/a.jpg");
    // The blanks around " 4 " are trimmed before the price is checked.
    EXPECT_EQ(r.products[1][ProductField::Price], "4");

    struct Expected {
        std::size_t row;
        RowFault fault;
        std::string name;
    };
    // Rows are counted with the header as row 1, so the pen, the second product, is row 3. The
    // last row has no name and is reported by its catalogue number instead, so the owner can still
    // find it.
    const std::vector<Expected> expected = {
        {3, RowFault::PriceMissing, "Pen"},
        {4, RowFault::PriceNotPlain, "Ink"},
        {5, RowFault::NameMissing, "NIB-4"},
    };
    ASSERT_EQ(r.refused.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.refused[i].row, expected[i].row);
        EXPECT_EQ(r.refused[i].fault, expected[i].fault);
        EXPECT_EQ(r.refused[i].name, expected[i].name);
    }
}

TEST(ProductsImport, DelimiterDecimalCommaAndHeaderVariants) {
    // Each case is a sheet with a single product, followed by the four values that must come out
    // of it.
    struct Case {
        const char* what;
        std::string text;
        ImportOptions options;
        std::string catno, name, price, picture;
    };
    // In the mapping case "code" and "COST" find Code and Cost, so case is ignored, and Label,
    // mapped by hand to the name, wins over a column that is really called Name. In the last case
    // the UTF-8 bytes become the single byte E9 the table uses.
    const std::vector<Case> cases = {
        {"variant export",
         "Handle,Title,Variant SKU,Variant Price,Image Src\nh,Mug,V-1,9.00,m.jpg\n",
         {},
         "V-1",
         "Mug",
         "9.00",
         "m.jpg"},
        {"semicolon, decimal comma",
         "SKU;Name;Regular price\nA;\"Tea; green\";1.234,50\n",
         {.delimiter = ';', .decimalComma = true},
         "A",
         "Tea; green",
         "1234.50",
         ""},
        {"own headers, any case",
         "NAME,Price,Catalogue Number\nPen,2,P1\n",
         {},
         "P1",
         "Pen",
         "2",
         ""},
        {"hand mapping over recognition",
         "Code,Label,Cost,Name\nc1,Lamp,30,ignored\n",
         {.mapping = {{"code", ProductField::CatalogNumber},
                      {"Label", ProductField::Name},
                      {"COST", ProductField::Price}}},
         "c1",
         "Lamp",
         "30",
         ""},
        {"UTF-8 with BOM",
         "\xEF\xBB\xBFName,Regular price\nCaf\xC3\xA9,3\n",
         {},
         "",
         "Caf\xE9",
         "3",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportResult r = importProducts(c.text, c.options);
        EXPECT_TRUE(r.refused.empty());
        ASSERT_EQ(r.products.size(), 1u);
        const Product& p = r.products[0];
        EXPECT_EQ(p[ProductField::CatalogNumber], c.catno);
        EXPECT_EQ(p[ProductField::Name], c.name);
        EXPECT_EQ(p[ProductField::Price], c.price);
        EXPECT_EQ(p[ProductField::Picture], c.picture);
    }
}

TEST(ProductsImport, DecimalCommaLeftOffRefusesCommaPrices) {
    // The semicolon is the delimiter here, so 2,50 arrives as one cell. It must be refused, since
    // a guess could make it 2 or 250.
    const ImportResult r = importProducts("Name;Regular price\nTea;2,50\n", {.delimiter = ';'});
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].fault, RowFault::PriceNotPlain);
}

TEST(ProductsImport, WithoutNameOrPriceColumnNothingIsTaken) {
    // An empty text, a header with nothing known, and a name column without a price column: each
    // lacks one of the two fields a product needs.
    for (const char* text : {"", "a,b,c\n1,2,3\n", "Name,Stock\nPen,3\n"}) {
        SCOPED_TRACE(text);
        const ImportResult r = importProducts(text);
        EXPECT_TRUE(r.noHeader);
        EXPECT_TRUE(r.products.empty());
    }
}

// What the table writes, an import takes back unchanged: export and import are one format.
TEST(ProductsImport, ExportedTableImportsUnchanged) {
    std::vector<Product> products = {product("A-1", "Mug, blue", "12.50"),
                                     product("B-2", "Pen", "3")};
    products[0][ProductField::TaxRate] = "7.5";
    products[0][ProductField::Title] = "A mug";
    // The description is the field whose outer blanks an import keeps; if they were trimmed, the
    // comparison below would fail.
    products[1][ProductField::Description] = "  indented\nlines  ";
    const ImportResult r = importProducts(productsText(products));
    EXPECT_TRUE(r.refused.empty());
    EXPECT_EQ(r.products, products);
}

// A cell a spreadsheet would take for a formula is exported with a leading "'"; import takes
// it off, so every value comes back, one that itself begins with "'" included.
TEST(ProductsExport, FormulaCellsGuardedAndRoundTrip) {
    // The second string is the cell as it stands in the file, so the double quotes inside it are
    // doubled for CSV as well.
    struct Case {
        std::string value, written;
    };
    // Only the first character decides: "Mug = cup" is left alone. A value that starts with a
    // single quote gets one more, so '=kept is written as ''=kept and, with one taken off, comes
    // back whole.
    const std::vector<Case> cases = {
        {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"\"http://x\"\")"},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"-2+3", "'-2+3"},
        {"+1", "'+1"},
        {"\tTab", "'\tTab"},
        {"'quoted'", "''quoted'"},
        {"'=kept", "''=kept"},
        {"Mug = cup", "Mug = cup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<Product> products = {product("A", "Mug", "1")};
        products[0][ProductField::Description] = c.value;
        if (!c.value.starts_with('\t'))  // import trims the other fields' blanks
            products[0][ProductField::Title] = c.value;
        const std::string text = productsText(products, FormulaCells::Guarded);
        EXPECT_TRUE(contains(text, c.written)) << text;
        const ImportResult back = importProducts(text);
        ASSERT_EQ(back.products.size(), 1u);
        EXPECT_EQ(back.products[0], products[0]);
        // The shop's own file and a raw export keep the value as it is.
        EXPECT_EQ(readProductsText(productsText(products)).products, products);
    }
}

TEST(ProductsImport, ActiveContentRefusedByRowColumnAndProduct) {
    // The second member is the label activeContent reports, not the text it matched: ONMOUSEOVER=
    // and onerror= both give "on...=".
    struct Case {
        std::string cell;
        std::optional<std::string_view> found;
    };
    // The javascript: cases hide the word behind capitals, a tab or character references, which a
    // browser would see through, so the check has to as well. The harmless cases show that "on"
    // followed by "=" counts only inside a tag, and "javascript:" not in the middle of plain text.
    const std::vector<Case> cases = {
        {"<script>alert(1)</script>", "<script"},
        {"Mug <SCRIPT src=//x>", "<script"},
        {"<iframe src=x>", "<iframe"},
        {"<object data=x>", "<object"},
        {"<embed src=x>", "<embed"},
        {"<img src=x onerror=alert(1)>", "on...="},
        {"<svg/onload =alert(1)>", "on...="},
        {"<a href=\"x\"\tONMOUSEOVER=\"y\">", "on...="},
        {"<a href=\"javascript:alert(1)\">x</a>", "javascript:"},
        {"<a href=\"java\tscript:x\">", "javascript:"},
        {"<a href=\"&#106;avascript&#x3A;x\">", "javascript:"},
        {" JavaScript:alert(1)", "javascript:"},
        // Text, and markup that runs nothing, stay the owner's to keep.
        {"Learn javascript: the basics", std::nullopt},
        {"<b>Bold</b> mug, <i>only</i> on sale", std::nullopt},
        {"Prices on=request", std::nullopt},
        {"<a href=\"mugs.html\" title=\"on offer\">Mugs</a>", std::nullopt},
        {"3 < 4 and 5 > 4; onion=sweet", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(activeContent(c.cell), c.found);
    }

    const std::string sheet =
        "SKU,Name,Regular price,Description\n"
        "A,Mug,1,\"<img src=x onerror=alert(1)>\"\n"
        "B,Pen,2,A pen\n";
    // Only the mug's row is refused and the pen is still taken. Whether a refused row stops
    // everything is decided by the caller, not by importProducts.
    const ImportResult refused = importProducts(sheet);
    ASSERT_EQ(refused.refused.size(), 1u);
    EXPECT_EQ(refused.refused[0].row, 2u);
    EXPECT_EQ(refused.refused[0].fault, RowFault::ActiveContent);
    EXPECT_EQ(refused.refused[0].name, "Mug");
    // The column is given as the sheet spells it, so the owner can look it up there.
    EXPECT_EQ(refused.refused[0].column, "Description");
    ASSERT_EQ(refused.products.size(), 1u);

    const ImportResult allowed = importProducts(sheet, {.allowMarkup = true});
    EXPECT_TRUE(allowed.refused.empty());
    ASSERT_EQ(allowed.products.size(), 2u);
    // With markup allowed the cell is kept character for character, not cleaned.
    EXPECT_EQ(allowed.products[0][ProductField::Description], "<img src=x onerror=alert(1)>");
}

TEST(ProductsImport, TaxColumnAndRateDecimalsOfTheShop) {
    const std::string sheet =
        "Name,Regular price,Tax\n"
        "Tea,4.90,7\n"
        "Mug,12,19.00\n"
        "Odd,1,20.0000001\n"
        "Half,1,7.5\n";
    Settings s;
    s.chargeTax = true;
    s.taxList = "Standard|19|Reduced|7|\n";
    // The list has 19 and 7, so no decimals are allowed. 19.00 still passes, because zeros at the
    // end do not count, and it is stored as typed; 20.0000001 and 7.5 are refused.
    const ImportResult r = importProducts(sheet, {.rateDecimals = shopRateDecimals(s)});
    ASSERT_EQ(r.products.size(), 2u);
    EXPECT_EQ(r.products[0][ProductField::TaxRate], "7");
    EXPECT_EQ(r.products[1][ProductField::TaxRate], "19.00");
    ASSERT_EQ(r.refused.size(), 2u);
    EXPECT_EQ(r.refused[0].name, "Odd");
    EXPECT_EQ(r.refused[0].fault, RowFault::TaxRateTooPrecise);
    EXPECT_EQ(r.refused[1].name, "Half");

    // The most precise rate, 5.5, sets the limit to one decimal. Now 7.5 passes and only
    // 20.0000001 is refused.
    s.taxList = "Standard|20|Reduced|5.5|\n";
    EXPECT_EQ(shopRateDecimals(s), 1u);
    EXPECT_EQ(importProducts(sheet, {.rateDecimals = shopRateDecimals(s)}).refused.size(), 1u);
    s.taxList = "\n";
    // Without any rate there is no limit to derive, which is not the same as a limit of 0
    // decimals.
    EXPECT_EQ(shopRateDecimals(s), std::nullopt);
    EXPECT_EQ(shopRateDecimals(Settings{}), std::nullopt) << "no tax charged";
}

// Each imported row replaces the first row of its catalogue number; the rows without one and
// those new to the table are added in their order, a number repeated in the import replacing
// the row it added.
// One check per field, the same for a row imported and a cell typed in the Products window.
TEST(ProductFields, EachFieldIsCheckedByTheTablesRule) {
    using F = ProductField;
    // An empty rateDecimals means no limit on decimals, and an empty fault means that the value is
    // accepted.
    struct Case {
        F field;
        std::string value;
        std::optional<std::size_t> rateDecimals;
        std::optional<RowFault> fault;
    };
    // Name and price must be filled, while tax rate, delivery charge and catalogue number may be
    // empty. With a limit of 1, 7.50 passes since its last zero does not count; with a limit of 0,
    // 7.5 fails; without a limit 7.25 is fine.
    const Case cases[] = {
        {F::Name, "", {}, RowFault::NameMissing},
        {F::Name, "Mug", {}, std::nullopt},
        {F::Price, "", {}, RowFault::PriceMissing},
        {F::Price, "4.9.0", {}, RowFault::PriceNotPlain},
        {F::Price, "4,90", {}, RowFault::PriceNotPlain},
        {F::Price, "4.90", {}, std::nullopt},
        {F::TaxRate, "", 0, std::nullopt},
        {F::TaxRate, "7 %", {}, RowFault::TaxRateNotPlain},
        {F::TaxRate, "7.5", 0, RowFault::TaxRateTooPrecise},
        {F::TaxRate, "7.50", 1, std::nullopt},
        {F::TaxRate, "7.25", {}, std::nullopt},
        {F::Delivery, "", {}, std::nullopt},
        {F::Delivery, "-1", {}, RowFault::DeliveryNotPlain},
        {F::CatalogNumber, "", {}, std::nullopt},
        {F::Stock, "none", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldFault(c.field, c.value, c.rateDecimals), c.fault)
            << fieldHeader(c.field) << " \"" << c.value << "\"";
}

TEST(ProductsImport, MergeReplacesByCatalogueNumberAndAddsTheRest) {
    // A stands in the table twice, to show that only the first of the two is replaced.
    const std::vector<Product> table = {product("A", "Pen", "1"), product("", "Loose", "2"),
                                        product("B", "Ink", "3"), product("A", "Pen again", "4")};
    // The imported rows are taken in order. B and A find their rows and replace them in place.
    // Loose has no number, so it is added even though a row of that name exists. The first C is
    // added at the end, and the second then replaces it, leaving six rows.
    const std::vector<Product> merged =
        mergeProducts(table, {product("B", "Blue ink", "3.5"), product("", "Loose", "9"),
                              product("C", "Pad", "5"), product("A", "Red pen", "1.2"),
                              product("C", "Big pad", "6")});
    const std::vector<Product> expected = {
        product("A", "Red pen", "1.2"), product("", "Loose", "2"), product("B", "Blue ink", "3.5"),
        product("A", "Pen again", "4"), product("", "Loose", "9"), product("C", "Big pad", "6")};
    EXPECT_EQ(merged, expected);
}
