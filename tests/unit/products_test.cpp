#include "core/products.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

using namespace trolvane;
using namespace trolvane::test;

namespace {

Product product(std::string catno, std::string name, std::string price) {
    Product p;
    p[ProductField::CatalogNumber] = std::move(catno);
    p[ProductField::Name] = std::move(name);
    p[ProductField::Price] = std::move(price);
    return p;
}

constexpr const char* kHeader =
    "catalogue number,name,price,tax rate,delivery charge,picture,title,sub-title,description,"
    "stock state\r\n";

}  // namespace

// Values that need quoting survive writing and reading back, and the file is RFC 4180 with
// the program's bytes as UTF-8.
TEST(ProductsTable, RoundTripsValuesThatNeedQuoting) {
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
    EXPECT_TRUE(contains(text, "A-1,\"Mug, blue\",12.50,,,,,,\"First line\nSecond line\",\r\n"));
    EXPECT_TRUE(contains(text, "B-2,\"The \"\"best\"\" pen\",3,"));
    EXPECT_TRUE(contains(text, "C-3,Caf\xC3\xA9 set,40,"));

    const ProductsRead read = readProductsText(text);
    EXPECT_FALSE(read.malformedAt);
    EXPECT_EQ(read.products, products);
}

TEST(ProductsTable, ReadsColumnsByHeaderWithBomAndCrLfInsideValues) {
    const ProductsRead read = readProductsText(
        "\xEF\xBB\xBFprice,Name,notes,description\r\n"
        "5,Pen,ignored,\"one\r\ntwo\"\r\n"
        "\r\n"
        ",,,\r\n"
        "7,Ink,,\r\n");
    ASSERT_EQ(read.products.size(), 2u);
    EXPECT_EQ(read.products[0][ProductField::Price], "5");
    EXPECT_EQ(read.products[0][ProductField::Name], "Pen");
    EXPECT_EQ(read.products[0][ProductField::Description], "one\ntwo");
    EXPECT_EQ(read.products[1][ProductField::Name], "Ink");
    EXPECT_TRUE(read.products[1][ProductField::CatalogNumber].empty());
}

TEST(ProductsTable, MalformedRecordStopsReadingAndIsNamed) {
    const ProductsRead read =
        readProductsText("name,price\r\nPen,5\r\nInk,\"7\r\nPaper,1\r\n");  // quote left open
    EXPECT_EQ(read.malformedAt, 3u);
    ASSERT_EQ(read.products.size(), 1u);
    EXPECT_EQ(read.products[0][ProductField::Name], "Pen");
}

TEST(ProductsTable, FileMissingIsEmptyAndWriteReadsBack) {
    TempDir dir;
    const auto file = productsFile(dir / "trolvane.ini");
    EXPECT_EQ(file, dir / "products.csv");
    const ProductsFileRead none = readProductsFile(file);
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
    ASSERT_EQ(r.columns.size(), 7u);
    EXPECT_FALSE(r.columns[0].field);
    EXPECT_EQ(r.columns[2].field, ProductField::CatalogNumber);
    EXPECT_EQ(r.columns[5].field, ProductField::Price);
    EXPECT_EQ(r.columns[6].field, ProductField::Picture);

    ASSERT_EQ(r.products.size(), 2u);
    EXPECT_EQ(r.products[0][ProductField::CatalogNumber], "MUG-1");
    EXPECT_EQ(r.products[0][ProductField::Picture], "https://x/a.jpg");
    EXPECT_EQ(r.products[1][ProductField::Price], "4");

    struct Expected {
        std::size_t row;
        RowFault fault;
        std::string name;
    };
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
    struct Case {
        const char* what;
        std::string text;
        ImportOptions options;
        std::string catno, name, price, picture;
    };
    const std::vector<Case> cases = {
        {"variant export", "Handle,Title,Variant SKU,Variant Price,Image Src\nh,Mug,V-1,9.00,m.jpg\n",
         {}, "V-1", "Mug", "9.00", "m.jpg"},
        {"semicolon, decimal comma",
         "SKU;Name;Regular price\nA;\"Tea; green\";1.234,50\n",
         {.delimiter = ';', .decimalComma = true}, "A", "Tea; green", "1234.50", ""},
        {"own headers, any case", "NAME,Price,Catalogue Number\nPen,2,P1\n", {}, "P1", "Pen", "2", ""},
        {"hand mapping over recognition", "Code,Label,Cost,Name\nc1,Lamp,30,ignored\n",
         {.mapping = {{"code", ProductField::CatalogNumber},
                      {"Label", ProductField::Name},
                      {"COST", ProductField::Price}}},
         "c1", "Lamp", "30", ""},
        {"UTF-8 with BOM", "\xEF\xBB\xBFName,Regular price\nCaf\xC3\xA9,3\n", {}, "", "Caf\xE9", "3", ""},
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
    const ImportResult r = importProducts("Name;Regular price\nTea;2,50\n", {.delimiter = ';'});
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].fault, RowFault::PriceNotPlain);
}

TEST(ProductsImport, WithoutNameOrPriceColumnNothingIsTaken) {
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
    products[1][ProductField::Description] = "  indented\nlines  ";
    const ImportResult r = importProducts(productsText(products));
    EXPECT_TRUE(r.refused.empty());
    EXPECT_EQ(r.products, products);
}
