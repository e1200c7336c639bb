/*
 * Exercises the text form of products, where a ">KEY:value" line sets a value, other lines may add
 * to the description and a "}" line ends the product. The reader works a line at a time and needs
 * a fixed order of calls: read a line, take the product once read returns true, then call
 * nextProduct before going on. The reader tests feed it through one helper that keeps this order.
 * The rest check the judgements made on a product's values, and that a record written from form
 * fields reads back as the same product.
 */
#include "catalogue/product_block.h"

#include <gtest/gtest.h>

using namespace trolvane;
using namespace trolvane::catalogue;

namespace {

// What a reader collects from some lines: the products that "}" lines ended.
std::vector<ProductValues> readAll(BlockSyntax syntax, std::string_view text,
                                   ProductHeading heading = {}) {
    ProductBlockReader reader(syntax, std::move(heading));
    std::vector<ProductValues> products;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // The product must be taken before nextProduct, which clears its own values and keeps the
        // heading. Lines left over after the last } are dropped with the reader.
        if (reader.read(text.substr(start, end - start))) {
            products.push_back(reader.product());
            reader.nextProduct();
        }
        // Steps over the line end; after a last line without one this is past the size and ends
        // the loop.
        start = end + 1;
    }
    return products;
}

TEST(RecordLine, SplitsAtTheFirstColonAndKeepsTheRest) {
    struct Case {
        std::string_view line;
        std::optional<std::pair<std::string_view, std::string_view>> split;
    };
    // An empty value makes the line no record line at all, whereas an empty key still splits. The
    // first colon divides, so the address keeps its own, and blanks around a value stay.
    const Case cases[] = {
        {">PRDIMG:http://shop.test/mug.gif", {{"PRDIMG", "http://shop.test/mug.gif"}}},
        {">NAME:  Blue mug  ", {{"NAME", "  Blue mug  "}}},
        {">NAME:", std::nullopt},
        {">NAME Blue mug", std::nullopt},
        {"NAME:Blue mug", std::nullopt},
        {">:value", {{"", "value"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto split = splitRecordLine(c.line);
        ASSERT_EQ(split.has_value(), c.split.has_value());
        if (split) {
            EXPECT_EQ(split->key, c.split->first);
            EXPECT_EQ(split->value, c.split->second);
        }
    }
}

// The two reader modes over the same kinds of lines.
TEST(ProductBlockReader, ReadsLinesAsEachSyntaxSays) {
    struct Case {
        const char* what;
        BlockSyntax syntax;
        std::string text;
        std::size_t products;
        // Left empty where no product is expected, since the checks look at the first product.
        std::function<void(const ProductValues&)> check = {};
    };
    using enum BlockSyntax;
    const Case cases[] = {
        {"a value keeps its colons and blanks", Record, ">PRDIMG:http://a.test:8080/x.gif  \n}", 1,
         [](const ProductValues& p) { EXPECT_EQ(p.image, "http://a.test:8080/x.gif  "); }},
        {"an empty value counts as no line", Record, ">PRICE:5\n>PRICE:\n}", 1,
         [](const ProductValues& p) { EXPECT_EQ(p.price, "5"); }},
        {"a repeated key replaces the value", Record, ">NAME:Pen\n>NAME:Ink\n}", 1,
         [](const ProductValues& p) { EXPECT_EQ(p.name, "Ink"); }},
        {"keys compare with their case", Record, ">name:Pen\n>NAMES:Ink\n}", 1,
         [](const ProductValues& p) { EXPECT_EQ(p.name, ""); }},
        {"PRDTXT starts the description afresh", Record, "early text\n>PRDTXT:First\nSecond\n}", 1,
         [](const ProductValues& p) { EXPECT_EQ(p.description, "First\nSecond\n"); }},
        {"text before PRDTXT is the description", DetailsFile, "One\nTwo\n}", 1,
         [](const ProductValues& p) { EXPECT_EQ(p.description, "One\nTwo\n"); }},
        {"a record skips { and # lines, keeps empty ones", Record,
         "{ Start of a product block\n# note\n>PRDTXT:A\n\nB\n}", 1,
         [](const ProductValues& p) { EXPECT_EQ(p.description, "A\n\nB\n"); }},
        {"a details file skips # and empty lines, keeps { lines", DetailsFile,
         "# note\n>PRDTXT:A\n\n{ B   \n}", 1,
         [](const ProductValues& p) { EXPECT_EQ(p.description, "A\n{ B\n"); }},
        {"a record ignores the details file's own keys", Record,
         ">TAX:20\n>SMLIMG:s.gif\n>MAINTTL:Main\n}", 1,
         [](const ProductValues& p) {
             EXPECT_EQ(p.tax, "0");
             EXPECT_EQ(p.smallImage, "");
             EXPECT_EQ(p.heading.mainTitle, "");
         }},
        {"a details file reads them", DetailsFile,
         ">TAX:20\n>DELIVERY:4.50\n>SMLIMG:s.gif\n>MAINTTL:Main\n}", 1,
         [](const ProductValues& p) {
             EXPECT_EQ(p.tax, "20");
             EXPECT_EQ(p.delivery, "4.50");
             EXPECT_EQ(p.smallImage, "s.gif");
             EXPECT_EQ(p.heading.mainTitle, "Main");
         }},
        {"a line beginning with } ends the block early", Record, ">PRDTXT:A\n} B\n>PRICE:5\n}", 2,
         [](const ProductValues& p) {
             // The line "} B" ends the first product, and the price line after it goes to the
             // second. The check looks at the first, whose price is therefore empty.
             EXPECT_EQ(p.description, "A\n");
             EXPECT_EQ(p.price, "");
         }},
        {"a > line with a colon in a description is a record line", Record,
         ">PRICE:5\n>PRDTXT:A\n>PRICE:7\n}", 1,
         [](const ProductValues& p) { EXPECT_EQ(p.price, "7"); }},
        {"CR LF line ends", DetailsFile, ">NAME:Pen\r\n>PRDTXT:A\r\n}\r", 1,
         [](const ProductValues& p) {
             EXPECT_EQ(p.name, "Pen");
             EXPECT_EQ(p.description, "A\n");
         }},
        {"end of the text before }: no product", Record, ">NAME:Pen\n>PRICE:5", 0},
        {"lines after the last } give no product", DetailsFile, ">NAME:Pen\n}\n>NAME:Ink", 1},
        {"a long title is cut, a long price kept whole to be refused", DetailsFile,
         ">PRDTTL:" + std::string(70, 't') + "\n>PRICE:123456789\n}", 1,
         [](const ProductValues& p) {
             // Of 70 characters the title keeps 63. The nine-character price is over its limit of
             // 8 and stays whole, because cut to 12345678 it would pass as another amount;
             // refusedValue then names it.
             EXPECT_EQ(p.title, std::string(63, 't'));
             EXPECT_EQ(p.price, "123456789");
             EXPECT_EQ(refusedValue(p), ProductKey::Price);
         }},
        {"the description keeps 2,047 characters in all", DetailsFile,
         ">PRDTXT:" + std::string(1500, 'a') + "\n" + std::string(1500, 'b') + "\n}", 1,
         [](const ProductValues& p) {
             // 1500 characters, a line end and 546 more make 2,047; the rest of the second line
             // and its line end fall away.
             EXPECT_EQ(p.description.size(), 2047u);
             EXPECT_EQ(p.description, std::string(1500, 'a') + "\n" + std::string(546, 'b'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto products = readAll(c.syntax, c.text);
        ASSERT_EQ(products.size(), c.products);
        if (c.check)
            c.check(products.front());
    }
}

TEST(ProductBlockReader, TheHeadingCarriesOverAndTheProductStartsAfresh) {
    const auto products =
        readAll(BlockSyntax::DetailsFile,
                ">TTLSTR:Teas\n>PRICE:3\n>TAX:20\n}\n>NAME:Mug\n}\n>TTLSTR:Mugs\n}",
                {.mainTitle = "From an earlier run"});
    ASSERT_EQ(products.size(), 3u);
    // The given main title serves the first product. Teas, set in the first block, holds for the
    // second without being repeated, until the third block sets Mugs.
    EXPECT_EQ(products[0].heading.mainTitle, "From an earlier run");
    EXPECT_EQ(products[1].heading.titleString, "Teas");
    EXPECT_EQ(products[1].price, "") << "a price does not carry over";
    EXPECT_EQ(products[1].tax, "0");
    EXPECT_EQ(products[2].heading.titleString, "Mugs");
}

TEST(ProductBlock, MissingValuesInTheWarningsOrder) {
    ProductValues p;
    p.heading.titleString = "Teas";
    p.price = "3";
    p.description = "Tea\n";
    using enum ProductKey;
    // Price, title string and description are set and so are not listed. With 0 the missing
    // heading values are reported; with 1 they are left out.
    EXPECT_EQ(missingValues(p, 0),
              (std::vector{MainTitle, MainImage, MainText, TitleImage, Name, CatalogNumber,
                           SmallImage, Image, Title, Subtitle}));
    EXPECT_EQ(missingValues(p, 1),
              (std::vector{Name, CatalogNumber, SmallImage, Image, Title, Subtitle}));
}

TEST(ProductBlock, FieldsAreCheckedInSaveOrder) {
    struct Case {
        ProductFields fields;
        ProductFieldsCheck check;
    };
    using enum ProductFieldsCheck;
    // The first fault decides: a price of nine characters is reported before the empty name beside
    // it. The limits are 8 characters for the price, 63 for the name and 15 for the catalogue
    // number. Blanks count as a value, so a price of two blanks passes this check.
    const Case cases[] = {
        {{}, PriceMissing},
        {{.price = "123456789", .name = ""}, PriceTooLong},
        {{.price = "12345678", .name = ""}, NameMissing},
        {{.price = "  ", .name = std::string(64, 'n')}, NameTooLong},
        {{.price = "5", .name = " ", .catalogNumber = ""}, CatalogNumberMissing},
        {{.price = "5", .name = "Pen", .catalogNumber = std::string(16, 'c')},
         CatalogNumberTooLong},
        {{.price = "5", .name = std::string(63, 'n'), .catalogNumber = "NONE"}, Complete},
    };
    for (const Case& c : cases) EXPECT_EQ(checkProductFields(c.fields), c.check);
}

TEST(ProductBlock, RecordReadsBackAsTheProduct) {
    const ProductFields fields{.price = "12.50",
                               .name = "Blue mug",
                               .catalogNumber = "A-100",
                               .titleImage = "",
                               .titleString = "Mugs",
                               .image = "mug.gif",
                               .title = "Blue",
                               .subtitle = "",
                               .description = "Holds a pint.   \r\nDishwasher safe\xE9\r\n"};
    const std::string record = productRecord(fields);
    // Blanks at line ends and the CRs go, while the 0xE9 byte stays. Empty fields are still
    // written as a bare key, which the reader takes as no line, so they come back empty.
    EXPECT_EQ(record,
              "{ Start of a product block\n>PRICE:12.50\n>NAME:Blue mug\n>CATNO:A-100\n>TTLIMG:\n"
              ">TTLSTR:Mugs\n>PRDIMG:mug.gif\n>PRDTTL:Blue\n>PRDSTL:\n>PRDTXT:Holds a pint.\n"
              "Dishwasher safe\xE9\n\n} End of a product block\n");
    const auto p = readProductRecord(record);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->price, "12.50");
    EXPECT_EQ(p->heading.titleString, "Mugs");
    EXPECT_EQ(p->heading.titleImage, "");
    EXPECT_EQ(p->description, "Holds a pint.\nDishwasher safe\xE9\n\n")
        << "the box's empty last line stays a line of the description";
    EXPECT_EQ(readProductRecord(productRecord({.price = "1", .name = "x"}))->description, "")
        << "an empty box gives no description";
}

}  // namespace
