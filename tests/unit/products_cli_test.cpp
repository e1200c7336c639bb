// trolvane-cli products, and the page commands' --from-table: the shop's product table filled
// from a spreadsheet and used by the routes, and the details file written from it and read back.
#include <gtest/gtest.h>

#include <fstream>

#include "catalogue/product_table_views.h"
#include "core/products.h"
#include "core/settings.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

using namespace trolvane;
using trolvane::test::CliRun;
using trolvane::test::contains;
using trolvane::test::readFile;
using trolvane::test::runCli;
using trolvane::test::runCliOn;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
using trolvane::test::writeSettingsFile;
namespace fs = std::filesystem;

namespace {

// Each test works in a temporary shop folder of its own, holding trolvane.ini and, once something
// is imported, products.csv beside it. The commands of a test pass data to one another only
// through these files, so the order of the cli calls matters.
class ProductsCommand : public testing::Test {
  protected:
    void SetUp() override {
        // Only the order address is set here. Tests about tax write the settings file again over
        // this one before their first command.
        Settings s;
        s.orderEmail = "orders@acme.test";
        writeSettingsFile(dir, s);
    }

    // Runs the program on this shop's settings file. A test that needs a second shop calls runCli
    // instead and passes --settings itself, ahead of the command.
    CliRun cli(std::vector<std::string> args) { return runCliOn(dir / "trolvane.ini", args); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    TempDir dir;
};

}  // namespace

TEST_F(ProductsCommand, ImportsWithMappingAndDecimalCommaRefusingBadRows) {
    writeFile(dir / "sheet.csv",
              "Code;Bezeichnung;Preis;Bild\n"
              "A1;Tasse;1.234,50;tasse.jpg\n"
              "B2;Stift;;\n");
    // Each --map pairs a column header of the sheet with a field name. With --decimal-comma the
    // point counts as a thousands mark, so 1.234,50 is stored as 1234.50.
    const std::vector<std::string> import = {
        "products",        "import",      path("sheet.csv"), "--delimiter", ";",
        "--decimal-comma", "--map",       "Code=catno",      "--map",       "Bezeichnung=name",
        "--map",           "Preis=price", "--map",           "Bild=picture"};
    // One refused row stops the whole import: A1 is a good row, yet no products.csv may appear.
    // The header counts as row 1, so the pen without a price is row 3.
    CliRun refused = cli(import);
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(contains(refused.err, "row 3 (Stift) refused: no price")) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "products.csv"));

    // The same command with the flag added at the end takes A1 and leaves only the pen out.
    auto withSkip = import;
    withSkip.push_back("--skip-refused");
    const CliRun done = cli(withSkip);
    ASSERT_EQ(done.code, 0) << done.err;
    // The list prints catalogue number, price and name with tabs between them, one product to a
    // line.
    EXPECT_EQ(cli({"products", "list"}).out, "A1\t1234.50\tTasse\n");
    const ProductsFileRead table = readProductsFile(dir / "products.csv");
    // An ASSERT, because the next line indexes the first product and must not run on an empty
    // table.
    ASSERT_EQ(table.products.size(), 1u);
    EXPECT_EQ(table.products[0][ProductField::Picture], "tasse.jpg");
}

TEST_F(ProductsCommand, ReimportReplacesRowsOfTheSameCatalogueNumber) {
    writeFile(dir / "a.csv", "SKU,Name,Regular price\nA,Pen,1\nB,Ink,2\n");
    writeFile(dir / "b.csv", "SKU,Name,Regular price\nB,Blue ink,2.50\nC,Pad,3\n");
    ASSERT_EQ(cli({"products", "import", path("a.csv")}).code, 0);
    // The second import is merged into the first: B takes the new name and price in its old place,
    // C goes to the end, and A, which b.csv does not mention, stays.
    ASSERT_EQ(cli({"products", "import", path("b.csv")}).code, 0);
    EXPECT_EQ(cli({"products", "list"}).out, "A\t1\tPen\nB\t2.50\tBlue ink\nC\t3\tPad\n");
}

TEST_F(ProductsCommand, PicturesFromOutsideTheShopAreCopiedIntoIt) {
    // A second temporary folder, so that the picture's path points outside the shop and the import
    // has to copy the file.
    const TempDir elsewhere("elsewhere");
    writeFile(elsewhere / "mug.jpg", "mug");
    // The path goes into the sheet unquoted, so it must hold no comma, which would split the cell.
    // Pad's picture is a web address, to show that only the local file is copied.
    writeFile(dir / "sheet.csv", "Name,Regular price,Images\nMug,9," +
                                     (elsewhere / "mug.jpg").string() +
                                     "\nPad,3,https://example.test/pad.jpg\n");
    const CliRun run = cli({"products", "import", path("sheet.csv")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "copied to pictures/mug.jpg")) << run.out;
    EXPECT_EQ(readFile(dir / "pictures" / "mug.jpg"), "mug");
    const ProductsFileRead table = readProductsFile(dir / "products.csv");
    ASSERT_EQ(table.products.size(), 2u);
    // The table names the copy by its path relative to the shop folder, while the web address
    // below is kept as it was.
    EXPECT_EQ(table.products[0][ProductField::Picture], "pictures/mug.jpg");
    EXPECT_EQ(table.products[1][ProductField::Picture], "https://example.test/pad.jpg");
}

TEST_F(ProductsCommand, SpreadsheetWithoutNameOrPriceColumnIsNotImported) {
    // Whether or not this line is split at its semicolons, none of its headers is known as a name
    // or a price, so there is nothing to import by. The message then has to point to --map.
    writeFile(dir / "a.csv", "Code;Label;Cost\nA;Pen;1\n");
    const CliRun run = cli({"products", "import", path("a.csv")});
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(contains(run.err, "--map COLUMN=FIELD")) << run.err;
    EXPECT_FALSE(fs::exists(dir / "products.csv"));
}

TEST_F(ProductsCommand, ExportWritesTheTableInItsOwnFormat) {
    // The comma inside the name forces quoting, so equal bytes also show that both files quote
    // alike. No cell here starts with a formula sign; an export would put a mark before such a
    // cell and the two files would differ.
    writeFile(dir / "a.csv", "SKU,Name,Regular price\nA,\"Pen, red\",1\n");
    ASSERT_EQ(cli({"products", "import", path("a.csv")}).code, 0);
    ASSERT_EQ(cli({"products", "export", path("out.csv")}).code, 0);
    EXPECT_EQ(readFile(dir / "out.csv"), readFile(dir / "products.csv"));
}

// A details file written from the table, imported into another shop and written again, is the
// same bytes; the pages from it are those --from-table writes.
TEST_F(ProductsCommand, DetailsFileRoundTripAndPagesFromTable) {
    // The first product fills most fields and the second only name and price, so the details file
    // is tried with fields present and with fields left out.
    std::vector<Product> products(2);
    products[0][ProductField::CatalogNumber] = "M-1";
    products[0][ProductField::Name] = "Mug";
    products[0][ProductField::Price] = "4.50";
    products[0][ProductField::TaxRate] = "7";
    products[0][ProductField::Picture] = "mug.jpg";
    // These lines look like details file syntax, where ">" opens a key and "}" ends a product.
    // Written without protection, they would cut the description short when read back.
    products[0][ProductField::Description] =
        "Big: 1 l\n\n>not a key  \n# not a comment\n}still text";
    products[1][ProductField::Name] = "Pen";
    products[1][ProductField::Price] = "1";
    // Writing the table directly skips the checks and trimming of an import, so the blank line and
    // the trailing blanks of the description reach the export.
    ASSERT_EQ(writeProductsFile(dir / "products.csv", products), FileWrite::Written);

    ASSERT_EQ(cli({"products", "export", "--details", path("first.inp")}).code, 0);
    const std::string first = readFile(dir / "first.inp");
    // The second shop starts without a table, so what it exports can only have come from the
    // details file. It gets the same settings, leaving the table as the only thing that could
    // differ.
    TempDir other("other");
    fs::copy_file(dir / "trolvane.ini", other / "trolvane.ini");
    const std::vector<std::string> settings = {"--settings", (other / "trolvane.ini").string()};
    auto args = settings;
    args.insert(args.end(), {"products", "import", "--details", path("first.inp")});
    ASSERT_EQ(runCli(args).code, 0);
    args = settings;
    args.insert(args.end(), {"products", "export", "--details", (other / "again.inp").string()});
    ASSERT_EQ(runCli(args).code, 0);
    // The description is changed by the first export, not by the second. Once in the details form
    // it is stable, which is why the files are compared with each other and not with the products
    // above.
    EXPECT_EQ(readFile(other / "again.inp"), first);

    const auto back = readProductsFile(other / "products.csv").products;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0][ProductField::TaxRate], "7");
    // The blank line and the blanks after "key" are gone, and each line that began with ">", "#"
    // or "}" now has one blank before it, which keeps it from being read as syntax.
    EXPECT_EQ(back[0][ProductField::Description],
              "Big: 1 l\n >not a key\n # not a comment\n }still text");

    // One folder for each source, so the pages can have the same base name and be compared one by
    // one.
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    ASSERT_EQ(cli({"pages", "--from-table", "-b", "shop", "-d", path("a"), "--allow-missing"}).code,
              0);
    ASSERT_EQ(cli({"pages", "--details", path("first.inp"), "-b", "shop", "-d", path("b"),
                   "--allow-missing"})
                  .code,
              0);
    // The base name gives the front page, and the products are numbered from 0 in table order, so
    // shop_0.html is the mug and shop_1.html the pen.
    for (const char* page : {"shop.html", "shop_0.html", "shop_1.html"})
        EXPECT_EQ(readFile(dir / "a" / page), readFile(dir / "b" / page)) << page;
    EXPECT_TRUE(contains(readFile(dir / "a" / "shop_0.html"), "mug.jpg"));
}

TEST_F(ProductsCommand, ProductAndCatalogueFromTable) {
    writeFile(dir / "a.csv",
              "SKU,Name,Regular price\nA,Pen,1.25\nB,Ink,2.75\nC,\"Mug \"\"Linden\"\"\",9\n");
    ASSERT_EQ(cli({"products", "import", path("a.csv")}).code, 0);

    // --catno picks one row of the table. The page carries price, name and catalogue number joined
    // by commas, hence "2.75,Ink,B" below.
    const CliRun page = cli({"product", "--from-table", "--catno", "B", "-o", path("ink.html")});
    ASSERT_EQ(page.code, 0) << page.err;
    const std::string ink = readFile(dir / "ink.html");
    EXPECT_TRUE(contains(ink, "2.75,Ink,B")) << ink;
    // A catalogue number that is not in the table has to fail, not fall back to another product.
    EXPECT_NE(cli({"product", "--from-table", "--catno", "Z", "-o", path("z.html")}).code, 0);

    const CliRun catalogue = cli({"catalogue", "--from-table", "-o", path("cat.html")});
    ASSERT_EQ(catalogue.code, 0) << catalogue.err;
    const std::string cat = readFile(dir / "cat.html");
    EXPECT_TRUE(contains(cat, "'1.25', 'Pen', 'A'")) << cat;
    EXPECT_TRUE(contains(cat, "'2.75', 'Ink', 'B'"));
    // Each double quote in a name becomes a blank on the page: Mug "Linden" turns into Mug, two
    // blanks, Linden and one blank more. The run reports this so that the owner notices.
    EXPECT_TRUE(contains(catalogue.out, "Mug \"Linden\"   is shown as   'Mug  Linden '"))
        << catalogue.out;
    // A name that is shown unchanged must not be reported.
    EXPECT_FALSE(contains(catalogue.out, "Pen   is shown"));

    // The shop does have a table here, but without --from-table the command must not use it on its
    // own.
    EXPECT_NE(cli({"catalogue", "-o", path("none.html")}).code, 0);
}

TEST(ProductTableViews, ProductListColumnsKeepTheOtherFieldsOfTheirRows) {
    std::vector<Product> table(2);
    table[0][ProductField::CatalogNumber] = "A";
    table[0][ProductField::Name] = "Pen";
    table[0][ProductField::Price] = "1";
    table[0][ProductField::Picture] = "pen.jpg";
    table[1][ProductField::Name] = "Ink";
    table[1][ProductField::Price] = "2";

    // The columns hold one line per product for the fields that can be edited. The picture is not
    // among them, so tableFromColumns needs the old table as its second argument to put it back.
    const catalogue::ProductColumns columns = catalogue::columnsFromTable(table);
    EXPECT_EQ(columns.names, "Pen\nInk\n");
    EXPECT_EQ(catalogue::tableFromColumns(columns, table), table);

    // Prices changed, a row added, a row left out, an empty row between.
    const auto edited = catalogue::tableFromColumns(
        {.catalogNumbers = "A\n\nC", .prices = "1.50\n\n3", .names = "Pen\n\nPad"}, table);
    // The second line is empty in all three columns and makes no product, so Pad on the third line
    // becomes the second row. Ink is no longer listed and drops out.
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[0][ProductField::Price], "1.50");
    // The picture came from the old row although the price went from 1 to 1.50, so a changed price
    // does not break the link to that row.
    EXPECT_EQ(edited[0][ProductField::Picture], "pen.jpg");
    EXPECT_EQ(edited[1][ProductField::Name], "Pad");
}

// An export keeps a spreadsheet from running a cell as a formula; --raw writes the cells as
// they are; importing the guarded export gives the same table.
TEST_F(ProductsCommand, ExportGuardsFormulaCellsUnlessRaw) {
    std::vector<Product> products(1);
    products[0][ProductField::Name] = "Mug";
    products[0][ProductField::Price] = "4";
    products[0][ProductField::Description] = "=HYPERLINK(\"http://evil.example\",\"Click\")";
    // A value that itself begins with a single quote gets another in the guarded export. The
    // import takes one off, and without the second it would lose a character of the owner's text.
    products[0][ProductField::Subtitle] = "'single-quoted'";
    ASSERT_EQ(writeProductsFile(dir / "products.csv", products), FileWrite::Written);

    ASSERT_EQ(cli({"products", "export", path("guarded.csv")}).code, 0);
    ASSERT_EQ(cli({"products", "export", "--raw", path("raw.csv")}).code, 0);
    EXPECT_TRUE(contains(readFile(dir / "guarded.csv"), ",\"'=HYPERLINK("))
        << readFile(dir / "guarded.csv");
    EXPECT_TRUE(contains(readFile(dir / "guarded.csv"), ",''single-quoted',"));
    EXPECT_EQ(readFile(dir / "raw.csv"), readFile(dir / "products.csv"));

    // Import into an empty shop: the mug has no catalogue number, so in the first shop it would be
    // added as a second row instead of replacing the first.
    TempDir other("other");
    fs::copy_file(dir / "trolvane.ini", other / "trolvane.ini");
    ASSERT_EQ(runCli({"--settings", (other / "trolvane.ini").string(), "products", "import",
                      path("guarded.csv")})
                  .code,
              0);
    EXPECT_EQ(readProductsFile(other / "products.csv").products, products);
}

TEST_F(ProductsCommand, MarkupThatRunsIsRefusedByRowColumnAndProductUnlessAllowed) {
    writeFile(dir / "supplier.csv",
              "SKU,Name,Regular price,description\n"
              "A,Mug,4,\"<b>Big</b> mug\"\n"
              "B,Pen,1,\"<img src=x onerror=alert(document.cookie)>\"\n");
    // The good first row does not save the import: without --allow-markup the table is not
    // written. The message names the column by the sheet's own header.
    const CliRun refused = cli({"products", "import", path("supplier.csv")});
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(contains(refused.err, "row 3 (Pen), column \"description\" (on...=) refused"))
        << refused.err;
    EXPECT_TRUE(contains(refused.err, "--allow-markup"));
    EXPECT_FALSE(fs::exists(dir / "products.csv"));

    ASSERT_EQ(cli({"products", "import", "--allow-markup", path("supplier.csv")}).code, 0);
    EXPECT_EQ(cli({"products", "list"}).out, "A\t4\tMug\nB\t1\tPen\n");

    // A product details file is another's text too.
    writeFile(dir / "other.inp",
              ">PRICE:2\n>NAME:Ink\n>CATNO:C\n}\n"
              ">PRICE:3\n>NAME:Pad\n>CATNO:D\n>PRDTTL:<script>x()</script>\n}\n");
    // A details file has no header row, so Pad, its second product, is row 2, and the column is
    // named by the table's field, "title", not by the key PRDTTL.
    const CliRun details = cli({"products", "import", "--details", path("other.inp")});
    EXPECT_NE(details.code, 0);
    EXPECT_TRUE(contains(details.err, "row 2 (Pad), column \"title\" (<script) refused"))
        << details.err;
    ASSERT_EQ(cli({"products", "import", "--details", "--allow-markup", path("other.inp")}).code,
              0);
    // C and D join the rows of the earlier import, because each import merges into the table
    // already there.
    EXPECT_EQ(cli({"products", "list"}).out, "A\t4\tMug\nB\t1\tPen\nC\t2\tInk\nD\t3\tPad\n");
}

TEST_F(ProductsCommand, TaxColumnTakesRatesOfAtMostTheShopsDecimals) {
    Settings s;
    s.orderEmail = "orders@acme.test";
    s.chargeTax = true;
    // Both rates are whole numbers, so the shop allows no decimals: 7 passes and 20.0000001 is
    // refused.
    s.taxList = "Standard|19|Reduced|7|\n";
    writeSettingsFile(dir, s);
    writeFile(dir / "sheet.csv", "Name,Regular price,Tax\nTea,4.90,7\nMug,12,20.0000001\n");
    const CliRun refused = cli({"products", "import", path("sheet.csv")});
    EXPECT_NE(refused.code, 0);
    // How the Tax column was understood is told on the normal output even when the run is refused;
    // the refused rows go to the error output.
    EXPECT_TRUE(contains(refused.out, "column \"Tax\": tax rate")) << refused.out;
    EXPECT_TRUE(contains(refused.err,
                         "row 3 (Mug) refused: the tax rate has more decimals than "
                         "the shop's tax rates"))
        << refused.err;
    ASSERT_EQ(cli({"products", "import", "--skip-refused", path("sheet.csv")}).code, 0);
    const auto table = readProductsFile(dir / "products.csv").products;
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0][ProductField::TaxRate], "7");
}

// With tax per product, the one-page catalogue from the table gives each product its own rate:
// in its field's call, in the value its form posts, and in the price list beside the page.
TEST_F(ProductsCommand, CatalogueFromTableCarriesEachProductsRate) {
    Settings s;
    s.orderEmail = "orders@acme.test";
    s.chargeTax = true;
    s.taxPerProduct = true;
    s.checkPrices = true;
    s.taxList = "Standard|19|Reduced|7|\n";
    writeSettingsFile(dir, s);
    // The mug's Tax cell is left empty on purpose: it has to come out with 19, the first rate in
    // the list, while the coffee keeps its own 7.
    writeFile(dir / "a.csv", "SKU,Name,Regular price,Tax\nC-1,Coffee,4.90,7\nM-1,Mug,12,\n");
    ASSERT_EQ(cli({"products", "import", path("a.csv")}).code, 0);

    // Both formats write the same cat.html and catalog-prices.txt, so each pass reads the files of
    // its own run before the next one replaces them.
    for (const char* format : {"table", "dropdown"}) {
        SCOPED_TRACE(format);
        const CliRun run =
            cli({"catalogue", "--from-table", "--format", format, "-o", path("cat.html")});
        ASSERT_EQ(run.code, 0) << run.err;
        const std::string cat = readFile(dir / "cat.html");
        // The closing quote is part of the text searched for, so the rate must be the last item of
        // the posted value.
        EXPECT_TRUE(contains(cat, "4.90,Coffee,C-1,7\"")) << cat;
        EXPECT_TRUE(contains(cat, "12,Mug,M-1,19\""));
        if (std::string(format) == "table")
            EXPECT_TRUE(contains(cat, "'4.90', 'Coffee', 'C-1', '7')"));
        else  // the flag holds with --from-table too
            EXPECT_TRUE(contains(cat, "\"12,Mug,M-1,19\",")) << cat;
        const std::string prices = readFile(dir / "catalog-prices.txt");
        EXPECT_TRUE(contains(prices, "C-1|Coffee|4.90|7|")) << prices;
        EXPECT_TRUE(contains(prices, "M-1|Mug|12|19|")) << prices;
    }
}

// A product page from the table without a title is headed by the product's name, and a
// product without a picture gets no picture tag.
TEST_F(ProductsCommand, PagesFromTableWithoutTitleOrPicture) {
    writeFile(dir / "a.csv", "SKU,Name,Regular price\nT-1,Green tea,3\n");
    ASSERT_EQ(cli({"products", "import", path("a.csv")}).code, 0);
    fs::create_directory(dir / "p");
    ASSERT_EQ(cli({"pages", "--from-table", "-b", "shop", "-d", path("p"), "--allow-missing"}).code,
              0);
    // No --catno is needed here, as the table holds a single product.
    ASSERT_EQ(cli({"product", "--from-table", "-o", path("tea.html")}).code, 0);
    // The pages command and the product command each write a page for the same tea, and both must
    // follow the same rules for a missing title and picture.
    for (const fs::path& file : {dir / "p" / "shop_0.html", dir / "tea.html"}) {
        SCOPED_TRACE(file.string());
        const std::string page = readFile(file);
        EXPECT_TRUE(contains(page, "<TITLE>Green tea</TITLE>")) << page;
        EXPECT_TRUE(contains(page, "<H1>Green tea</H1>"));
        EXPECT_FALSE(contains(page, "<IMG")) << page;
    }
}
