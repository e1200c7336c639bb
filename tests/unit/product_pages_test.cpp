// The single product page, the multiple pages with their index in both layouts, and the run
// that writes them: whole pages against golden files, the run's questions and refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/product_page.h"
#include "catalogue/product_page_job.h"
#include "catalogue/product_pages.h"
#include "catalogue/product_pages_job.h"
#include "tests/support/test_support.h"

using namespace trolvane;
using namespace trolvane::catalogue;
using trolvane::test::expectGolden;
using trolvane::test::readFile;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

// Gives each test its own copy of the settings, so a test may change the buttons, borders or cart
// address without touching another. The buttons and borders are not set here, so tests that leave
// them alone rely on the defaults of Settings, and the golden files depend on those too.
Settings shop() {
    Settings s;
    s.orderEmail = "orders@acme.test";
    s.cartScriptAddress = "/cgi-bin/shop.cgi";
    s.taxList = "Standard|8|Exempt|-1|\n";
    s.deliveryList = "Post|5|Courier|10|\n";
    // A bar line with a vertical bar in it stays one line.
    s.bottomLinkBar = {R"(<A HREF="index.html">Home</A> | <A HREF="acme.html">Mugs</A>)",
                       "<SMALL>Acme Ltd</SMALL>"};
    return s;
}

// Fills each value that the full golden page shows. The description holds a carriage return and
// line feed on purpose, so a line break inside a value goes through the page builder and through
// the record file.
const ProductFields kFullProduct{.price = "12.50",
                                 .name = "Blue mug",
                                 .catalogNumber = "A-100",
                                 .titleImage = "title.gif",
                                 .titleString = "Acme mugs",
                                 .image = "blue.gif",
                                 .title = "Blue mug",
                                 .subtitle = "Holds a pint",
                                 .description = "A big blue mug.\r\nDishwasher safe."};
// Leaves the images, titles and description at their defaults, to show what a page looks like with
// only price, name and catalogue number.
const ProductFields kBareProduct{.price = "3", .name = "Sticker", .catalogNumber = "NONE"};

// Three products: the first gives the heading and a tax rate; the second a delivery charge
// and a description without PRDTXT; the third is a block as the Catalogs form writes it.
const std::string kDetails = R"(# Acme mugs: the product details
>MAINTTL:Acme mugs
>MAINIMG:acme.gif
>MAINTXT:Mugs for every table
>TTLIMG:title.gif
>TTLSTR:Acme mugs
>PRICE:12.50
>NAME:Blue mug
>CATNO:A-100
>SMLIMG:blue-small.gif
>PRDIMG:blue.gif
>PRDTTL:Blue mug
>PRDSTL:Holds a pint
>PRDTXT:A big blue mug.
Dishwasher safe.
>TAX:20
}
>PRICE:8
>NAME:Tea pot
>CATNO:B-7
>SMLIMG:pot-small.gif
>PRDIMG:pot.gif
>PRDTTL:Tea pot
>PRDSTL:For four cups
>DELIVERY:12.75
Brews well.

}
{ Start of a product block
>PRICE:3
>NAME:Sticker
>CATNO:C-1
>SMLIMG:sticker-small.gif
>PRDIMG:sticker.gif
>PRDTTL:Sticker
>PRDSTL:Round
>PRDTXT:Sticks anywhere.
} End of a product block
)";

// The owner's page: a script with a line far longer than 511 characters, empty lines, and
// the place for the products before the line with the home link.
const std::string kOwnPage =
    "<HTML>\n<HEAD>\n<TITLE>Acme mugs</TITLE>\n"
    "<SCRIPT LANGUAGE=\"JavaScript\">\n<!--\nvar motto = \"" +
    std::string(600, 'm') +
    "\";\n//-->\n</SCRIPT>\n</HEAD>\n\n<BODY>\n<H1>Acme mugs</H1>\n\n"
    "<P><A HREF=\"index.html\">Home</A></P>\n</BODY>\n</HTML>\n";

// Returns bare names without their folder. The directory iterator gives entries in no set order,
// so they are sorted, and expected lists must be written in that order too: "acme.html" comes
// before "acme_0.html" because the full stop sorts before the underscore. Subfolders would be
// listed as well.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A run over `details` into `dir`, with the hooks given.
PagesResult run(Settings& s, const TempDir& dir, std::string_view details,
                const PagesHooks& hooks = {}, std::string base = "acme") {
    // Asks for an index and the built-in layout. The settings are passed on by reference, so what
    // the run stores in them, such as the heading, can be checked by the caller or reach a second
    // run. Tests that need another layout, no index or a details file call runProductPages
    // themselves.
    return runProductPages(s,
                           {.details = {.text = details, .file = {}},
                            .folder = dir.path(),
                            .baseName = std::move(base),
                            .index = true,
                            .ownTemplate = {}},
                           hooks);
}

// Builds one page for each row of the table and compares it byte for byte with its golden file,
// then checks that the button images beside it match the buttons that were switched on.
TEST(SingleProductPage, WholePages) {
    struct Case {
        const char* golden;
        // A reference is enough here because the rows point at the constants above, which outlive
        // the table.
        const ProductFields& fields;
        CartButtons buttons;
        bool linkBar;
    };
    const Case cases[] = {
        {"product/single-full.html", kFullProduct, {true, true, true}, true},
        {"product/single-bare-add-only.html", kBareProduct, {true, false, false}, false},
        {"product/single-display-only.html", kFullProduct, {false, true, false}, true},
        {"product/single-no-buttons.html", kBareProduct, {false, false, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A new folder for each row matters: button images are written only where none exist, so
        // images left by an earlier row would make imagesWritten come out short.
        TempDir dir;
        Settings s = shop();
        // The buttons reach the page by way of the settings, so this also covers how
        // productPageOptions reads them.
        s.addToCart = c.buttons.add;
        s.showContents = c.buttons.display;
        s.showBorders = c.buttons.borders;
        if (!c.linkBar)
            s.bottomLinkBar.clear();
        const ProductPageResult result =
            buildProductPage(productRecord(c.fields), dir / "page.html", productPageOptions(s));
        // A failed assertion leaves the whole test, not just this row, since without a page there
        // is nothing to compare.
        ASSERT_EQ(result.error, ProductPageError::None);
        expectGolden(std::filesystem::path("tests/unit/golden") / c.golden,
                     readFile(dir / "page.html"));
        // The expected names come from buttonImages for the same buttons, so the row needs no list
        // of its own. The vectors are compared in order, so images must be reported in the order
        // in which buttonImages gives them.
        std::vector<std::string> images;
        for (const ButtonImage& image : buttonImages(c.buttons)) images.emplace_back(image.name);
        EXPECT_EQ(result.imagesWritten, images);
        // The files must hold exactly the bytes of the built-in images, which a text-mode write
        // could alter on Windows.
        for (const ButtonImage& image : buttonImages(c.buttons))
            EXPECT_EQ(readFile(dir / std::string(image.name)), image.bytes);
    }
}

// Commas, bars and equals signs would split or cut the cart item; quotes, ampersands and
// angle brackets would end an attribute or start markup.
TEST(SingleProductPage, OwnersTextCannotBreakTheOrderOrTheMarkup) {
    TempDir dir;
    Settings s = shop();
    s.cartScriptAddress = "/cgi-bin/shop.cgi?a=1&b=2";
    ProductFields f = kBareProduct;
    f.price = "1,50";
    // One name with both kinds of trouble: the comma, bar and equals sign matter to the cart item,
    // the double quotes to the HTML attribute around it.
    f.name = "Tom's \"big\", mug|x=1";
    f.catalogNumber = "A|1";
    f.image = "pic.gif\" onload=\"x";
    f.title = "<b>Mug</b>";
    ASSERT_EQ(buildProductPage(productRecord(f), dir / "page.html", productPageOptions(s)).error,
              ProductPageError::None);
    const std::string page = readFile(dir / "page.html");
    // In the cart item each comma, bar and equals sign of a value becomes a blank, so "1,50" turns
    // into "1 50" and "A|1" into "A 1". The comma after the quoted word becomes a second blank
    // beside the one already there, hence the two blanks before "mug". Quotes are kept but written
    // as entities, so the attribute does not end early.
    EXPECT_NE(page.find(R"(VALUE="|orders@acme.test,1,1 50,Tom's &quot;big&quot;  mug x 1,A 1|")"),
              std::string::npos)
        << page;
    // Inside an attribute the quote and the opening angle bracket are escaped, while the closing
    // bracket stays as it is. The quote in the image name therefore cannot end SRC and start an
    // attribute of its own.
    EXPECT_NE(page.find(R"(<IMG SRC="pic.gif&quot; onload=&quot;x" ALT="&lt;b>Mug&lt;/b>">)"),
              std::string::npos);
    EXPECT_NE(page.find(R"(<FORM METHOD=POST ACTION="/cgi-bin/shop.cgi?a=1&amp;b=2">)"),
              std::string::npos);
    EXPECT_NE(page.find("<FONT size=6><b>Mug</b></FONT>"), std::string::npos)
        << "the owner's markup in the page's text is kept";
    // The comma is replaced only in the cart item; the visible price keeps it.
    EXPECT_NE(page.find("$</FONT>1,50</FONT>"), std::string::npos) << "the price is shown as given";
}

// Follows a record through its life: started, filled, kept after a failed build, used up by a
// successful one, and then absent. The steps depend on each other, because the last one needs the
// record that the middle one removed.
TEST(SingleProductPage, RecordFileIsReadFromItsFolderAndRemoved) {
    TempDir dir;
    fs::create_directories(dir / "records");
    fs::create_directories(dir / "site");
    const Settings s = shop();
    // The record is started before a product is written to it, and both steps must succeed, or the
    // builds below would fail for the wrong reason.
    ASSERT_TRUE(startProductRecord(dir / "records"));
    ASSERT_TRUE(writeProductRecord(dir / "records", productRecord(kFullProduct)));
    writeFile(dir / "site" / "page.html", "the owner's earlier page");

    // A page that cannot be created is reported first, and the record stays for the next try.
    EXPECT_EQ(buildProductPageFromRecord(dir / "records", dir / "none" / "page.html",
                                         productPageOptions(s))
                  .error,
              ProductPageError::PageNotCreated);
    // Losing the record here would cost the owner the product details over a mere mistake in the
    // page's path.
    EXPECT_TRUE(fs::exists(dir / "records" / kProductRecordFile));

    const ProductPageResult result = buildProductPageFromRecord(
        dir / "records", dir / "site" / "page.html", productPageOptions(s));
    ASSERT_EQ(result.error, ProductPageError::None);
    // This is the golden file of the page built straight from the fields, so writing the product
    // to the record file and reading it back must lose nothing. It also needs the default buttons
    // and borders to be the ones that golden page was made with.
    EXPECT_EQ(readFile(dir / "site" / "page.html"),
              readFile(trolvane::test::sourceDir() / "tests/unit/golden/product/single-full.html"));
    EXPECT_FALSE(fs::exists(dir / "records" / kProductRecordFile));

    // No record: the earlier page is kept as it was.
    writeFile(dir / "site" / "page.html", "the owner's earlier page");
    // The successful build above took the record away, so this call finds none. It must notice
    // that before it opens the page for writing, or the owner's page would be emptied.
    EXPECT_EQ(buildProductPageFromRecord(dir / "records", dir / "site" / "page.html",
                                         productPageOptions(s))
                  .error,
              ProductPageError::RecordNotRead);
    EXPECT_EQ(readFile(dir / "site" / "page.html"), "the owner's earlier page");
}

TEST(SingleProductPage, RecordsThatGiveNoPage) {
    TempDir dir;
    const Settings s = shop();
    // An earlier page stands in the way on purpose, so that a refusal which still truncated the
    // file would show up.
    writeFile(dir / "page.html", "earlier");
    const ProductPageResult tooLong =
        buildProductPage(">PRICE:5\n>NAME:" + std::string(64, 'n') + "\n}\n", dir / "page.html",
                         productPageOptions(s));
    // A name of 64 characters is already over the limit. The result names the key at fault, so
    // that a caller can tell the owner which value to shorten.
    EXPECT_EQ(tooLong.error, ProductPageError::ValueTooLong);
    EXPECT_EQ(tooLong.refused, ProductKey::Name);
    // The values are fine, but no line with a closing brace ends the block, so it does not count
    // as a product.
    EXPECT_EQ(
        buildProductPage(">PRICE:5\n>NAME:Pen\n", dir / "page.html", productPageOptions(s)).error,
        ProductPageError::NoProduct);
    EXPECT_EQ(readFile(dir / "page.html"), "earlier");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"page.html"}) << "no images either";
}

TEST(ButtonImages, AreWrittenOnlyWhereTheOwnerHasNone) {
    TempDir dir;
    writeFile(dir / "addtobag.gif", "the owner's own");
    // The result lists only what this call wrote. The owner's addtobag.gif is there already, so it
    // is neither replaced nor reported.
    EXPECT_EQ(writeButtonImages(dir.path(), {true, true, true}),
              std::vector<std::string>{"showcart.gif"});
    EXPECT_EQ(readFile(dir / "addtobag.gif"), "the owner's own");
    EXPECT_TRUE(readFile(dir / "showcart.gif").starts_with("GIF89a"));
    // By now both images exist, so a second call has nothing to write; several runs into one
    // folder are therefore harmless to the images.
    EXPECT_TRUE(writeButtonImages(dir.path(), {true, true, true}).empty());
}

TEST(ProductPagesRun, BuiltInPagesAndIndex) {
    TempDir dir;
    Settings s = shop();
    const PagesResult result = run(s, dir, kDetails);
    ASSERT_EQ(result.error, PagesError::None);
    // Products are numbered from 0, so three products end at 2, the same number as in acme_2.html.
    EXPECT_EQ(result.lastProduct, 2);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the list would otherwise split the macro's arguments. Lists with a single name do
    // without them.
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"acme.html", "acme_0.html", "acme_1.html", "acme_2.html",
                                        "addtobag.gif", "showcart.gif"}));
    for (const std::string name : {"acme.html", "acme_0.html", "acme_1.html", "acme_2.html"})
        expectGolden(std::filesystem::path("tests/unit/golden/product/builtin") / name,
                     readFile(dir / name));
    // The heading was read from the first product's block and stored in the settings that the
    // caller passed in.
    EXPECT_EQ(s.productHeading.titleString, "Acme mugs") << "kept for later runs";
    EXPECT_TRUE(s.summaryPage);
}

// Goes the whole way of an owner's template: read the page, put the markers at the cursor, save it
// as the template file, then run with that file. The pages go into a folder of their own, apart
// from the template and its source page.
TEST(ProductPagesRun, OwnTemplatePagesAndIndex) {
    TempDir dir;
    writeFile(dir / "own.html", kOwnPage);
    const ExistingPage page = readTemplatePage(dir / "own.html");
    ASSERT_EQ(page.problem, PageProblem::None);
    const std::size_t homeLine = page.text.find("<P><A HREF");
    // Start and end are the same position, so nothing is replaced and the markers are put in just
    // before the home link, which then follows the products on each page.
    ASSERT_TRUE(
        writeOwnTemplateFile(dir.path(), insertTemplateMarkers(page.text, homeLine, homeLine)));
    fs::create_directories(dir / "site");

    Settings s = shop();
    s.showBorders = false;
    const PagesResult result = runProductPages(s,
                                               {.details = {.text = kDetails, .file = {}},
                                                .folder = dir / "site",
                                                .baseName = "acme",
                                                .index = true,
                                                .ownTemplate = dir / kOwnTemplateFile},
                                               {});
    ASSERT_EQ(result.error, PagesError::None);
    for (const std::string name : {"acme.html", "acme_0.html", "acme_1.html", "acme_2.html"})
        expectGolden(std::filesystem::path("tests/unit/golden/product/own") / name,
                     readFile(dir / "site" / name));
    // 600 characters is more than a 511-character line buffer holds, so a reader that works in
    // such pieces would break the script's string in two.
    EXPECT_NE(readFile(dir / "site" / "acme_0.html").find(std::string(600, 'm') + "\";\n"),
              std::string::npos)
        << "the template's long line is kept whole";
}

TEST(ProductPagesRun, TemplateWithoutAMarkerOnALineOfItsOwn) {
    TempDir dir;
    // Inserted inside a line, the marker does not stand alone: the template has no place for
    // the products, which then follow the whole template.
    writeFile(dir / kOwnTemplateFile,
              "<HTML>\n<BODY>x <!--## ZQV product insert; Begin -->\n"
              "</BODY>\n</HTML>\n");
    // The product has only a name and no hook answers for missing values; the run goes on all the
    // same and writes the page.
    Settings s = shop();
    const PagesResult result = runProductPages(s,
                                               {.details = {.text = ">NAME:Pen\n}\n", .file = {}},
                                                .folder = dir.path(),
                                                .baseName = "pen",
                                                .index = true,
                                                .ownTemplate = dir / kOwnTemplateFile},
                                               {});
    ASSERT_EQ(result.error, PagesError::None);
    const std::string product = readFile(dir / "pen_0.html");
    // With no marker found, the whole template becomes the head, stray marker included, and the
    // products' table starts right after it.
    EXPECT_TRUE(product.starts_with(readFile(dir / kOwnTemplateFile) + "   <CENTER>\n"));
    // The tail is empty in that case, so the page stops at the end of its table and the template's
    // closing tags stand before the products.
    EXPECT_TRUE(product.ends_with("   <TR>\n   </TABLE>\n   </CENTER>\n"));
    EXPECT_TRUE(readFile(dir / "pen.html").ends_with("</TR>\n   </TABLE>\n   </CENTER>\n"))
        << "the index ends after its table, without a tail";
}

TEST(ProductPagesRun, TheHeadingCarriesIntoLaterRuns) {
    TempDir dir;
    Settings s = shop();
    ASSERT_EQ(run(s, dir, kDetails).error, PagesError::None);
    // These details hold no heading lines, so the title and heading can only come from the
    // settings the first run filled in. The other base name keeps the second run from meeting
    // pages of the first.
    ASSERT_EQ(run(s, dir, ">PRICE:9\n>NAME:Jug\n}\n", {}, "jug").error, PagesError::None);
    EXPECT_NE(readFile(dir / "jug_0.html").find("<TITLE>Acme mugs</TITLE>"), std::string::npos);
    EXPECT_NE(readFile(dir / "jug.html").find("<H1>Acme mugs</H1>"), std::string::npos);
}

// The three products lack different values. The first has price, name and catalogue number, the
// second only a name, the third only a price, so each of them gives cause for a question as long
// as warnings are on.
TEST(ProductPagesRun, MissingItemsAreAskedPerProductUntilSwitchedOff) {
    const std::string details = ">PRICE:1\n>NAME:Pen\n>CATNO:P\n}\n>NAME:Ink\n}\n>PRICE:3\n}\n";
    using enum ProductKey;
    struct Case {
        const char* what;
        // The hook takes its answers from here by question number, so a row needs at least as many
        // answers as the questions it expects.
        std::vector<MissingAnswer> answers;
        std::size_t asked;
        PagesError error;
        bool warningsOff;
    };
    const Case cases[] = {
        {"Yes each time",
         {MissingAnswer::GoOn, MissingAnswer::GoOn, MissingAnswer::GoOn},
         3,
         PagesError::None,
         false},
        {"No switches the warning off",
         {MissingAnswer::GoOnWithoutWarnings},
         1,
         PagesError::None,
         true},
        {"Cancel at the second product",
         {MissingAnswer::GoOn, MissingAnswer::Cancel},
         2,
         PagesError::Cancelled,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // An earlier index lets the cancelled row prove that nothing was replaced, although the
        // hook below agrees to replacing it.
        writeFile(dir / "acme.html", "the owner's earlier index");
        Settings s = shop();
        std::vector<std::pair<int, std::vector<ProductKey>>> asked;
        const PagesResult result =
            run(s, dir, details,
                {.replaceExisting = [](std::size_t, const fs::path&) { return true; },
                 .missing =
                     [&](int number, const std::vector<ProductKey>& missing) {
                         // The question is stored before the answer is looked up, so the size less
                         // one is the index of the present question: 0 for the first, 1 for the
                         // second.
                         asked.emplace_back(number, missing);
                         return c.answers[asked.size() - 1];
                     },
                 .progress = {}});
        EXPECT_EQ(result.error, c.error);
        // This has to be an assertion that stops the test, because the entries are read by index
        // below.
        ASSERT_EQ(asked.size(), c.asked);
        // The first question covers the heading as well as the product, and the keys come in a
        // fixed order. Price, name and catalogue number are absent from the list because the first
        // product gives them.
        EXPECT_EQ(asked[0], (std::pair<int, std::vector<ProductKey>>{
                                0,
                                {MainTitle, MainImage, MainText, TitleImage, TitleString,
                                 SmallImage, Image, Title, Subtitle, Description}}));
        // From the second product on, the heading keys are no longer asked about; only the
        // product's own gaps are listed.
        if (c.asked > 1) {
            EXPECT_EQ(asked[1].second, (std::vector{Price, CatalogNumber, SmallImage, Image, Title,
                                                    Subtitle, Description}));
        }
        // The answer to go on without warnings is stored in the settings, so it holds for later
        // runs with them too.
        EXPECT_EQ(s.noMoreWarning, c.warningsOff);
        if (c.error == PagesError::None) {
            EXPECT_TRUE(fs::exists(dir / "acme_2.html")) << "a product without a price is written";
        } else {
            EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"acme.html"})
                << "a cancelled run leaves the folder as it was";
            EXPECT_EQ(readFile(dir / "acme.html"), "the owner's earlier index");
        }
    }
}

// Asked to, a run ends at the first product without its price or name, even with the warnings
// off, and writes nothing; the other missing values are still asked about.
TEST(ProductPagesRun, AMandatoryValueMissingEndsARunThatStopsAtIt) {
    // The first two products have price and name but lack other values; the third has a price and
    // no name, so the run must get as far as product number 2 before it ends.
    const std::string details = ">PRICE:1\n>NAME:Pen\n}\n>PRICE:2\n>NAME:Ink\n}\n>PRICE:3\n}\n";
    for (const bool warningsOff : {false, true}) {
        SCOPED_TRACE(warningsOff);
        TempDir dir;
        Settings s = shop();
        s.noMoreWarning = warningsOff;
        int asked = 0;
        const PagesResult result =
            runProductPages(s,
                            {.details = {.text = details, .file = {}},
                             .folder = dir.path(),
                             .baseName = "acme",
                             .stopAtMandatoryMissing = true},
                            {.missing = [&](int, const std::vector<ProductKey>&) {
                                ++asked;
                                return MissingAnswer::GoOn;
                            }});
        EXPECT_EQ(result.error, PagesError::MandatoryMissing);
        EXPECT_EQ(result.product, 2);
        // The third product has its price, so the name is the first missing key. Only the front of
        // the list is checked.
        EXPECT_EQ(result.missing.front(), ProductKey::Name);
        // With warnings on, the first two products are each asked about once. The third ends the
        // run without a question, so a count of 3 would mean that the hook was called before the
        // check for mandatory values.
        EXPECT_EQ(asked, warningsOff ? 0 : 2);
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}

// Runs twice over the same folder, first refusing and then agreeing. One page there collides with
// the run; the other has a number that three products do not reach.
TEST(ProductPagesRun, ReplacingExistingPagesIsAskedOnce) {
    TempDir dir;
    writeFile(dir / "acme_1.html", "earlier page 1");
    writeFile(dir / "acme_7.html", "a page of an earlier, longer run");
    Settings s = shop();
    std::vector<std::pair<std::size_t, fs::path>> asked;
    // Makes the hooks for one answer. The inner function holds the answer by value, because the
    // parameter is gone once this function returns, and the list of questions by reference, so
    // that both runs add to the same one.
    auto answer = [&](bool replace) {
        return PagesHooks{.replaceExisting =
                              [&asked, replace](std::size_t count, const fs::path& first) {
                                  asked.emplace_back(count, first);
                                  return replace;
                              },
                          .missing = {},
                          .progress = {}};
    };
    EXPECT_EQ(run(s, dir, kDetails, answer(false)).error, PagesError::ReplaceRefused);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"acme_1.html", "acme_7.html"}));
    // The count takes in only files this run would replace, so acme_7.html is not part of it, and
    // the path given is the first of them.
    EXPECT_EQ(asked, (std::vector<std::pair<std::size_t, fs::path>>{{1, dir / "acme_1.html"}}));

    EXPECT_EQ(run(s, dir, kDetails, answer(true)).error, PagesError::None);
    // One question for each of the two runs, not one for each page.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_NE(readFile(dir / "acme_1.html"), "earlier page 1");
    // Pages left over from a longer run are not cleared away, even when the owner agrees to
    // replacing.
    EXPECT_EQ(readFile(dir / "acme_7.html"), "a page of an earlier, longer run");
}

// Every refusal leaves the folder as it was: nothing is written, nothing half-written stays.
TEST(ProductPagesRun, RefusedRunsWriteNothing) {
    struct Case {
        const char* what;
        std::string details;
        std::string base;
        PagesError error;
        // Stays at -1 where the refusal concerns the run as a whole; otherwise it is the number of
        // the product at fault, counted from 0, so 3 in the table means the fourth product.
        int product = -1;
    };
    const Case cases[] = {
        {"no base name", kDetails, "", PagesError::BaseNameMissing},
        {"a base name with a folder", kDetails, "sub/acme", PagesError::BaseNameInvalid},
        {"no product ends with }", ">PRICE:1\n>NAME:Pen\n", "acme", PagesError::NoProducts},
        {"only lines after the last }", "# none\n", "acme", PagesError::NoProducts},
        {"a price too long in the fourth product", kDetails + ">PRICE:123456789\n>NAME:Pen\n}\n",
         "acme", PagesError::ValueTooLong, 3},
        {"a tax rate too long", ">NAME:Pen\n>TAX:" + std::string(15, '1') + "\n}\n", "acme",
         PagesError::ValueTooLong, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Settings s = shop();
        // The details with a bad fourth product have three good ones before it, so the values must
        // be checked before pages are left in the folder.
        const PagesResult result = run(s, dir, c.details, {}, c.base);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.product, c.product);
        // An empty folder also means that no button images were written.
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}

// Covers a stop by the caller and three failures to open something, one after the other in the
// same folder, so the check at the end holds for them together.
TEST(ProductPagesRun, StoppedBetweenPagesOrFailingLeavesTheFolderAsItWas) {
    TempDir dir;
    writeFile(dir / "acme_0.html", "earlier page 0");
    Settings s = shop();
    std::vector<std::size_t> told;
    // No hook is given for replacing, and the run still goes on although acme_0.html exists: the
    // question is put only where there is a hook to answer it.
    const PagesResult stopped = run(s, dir, kDetails,
                                    {.replaceExisting = {},
                                     .missing = {},
                                     .progress = [&](std::size_t written, std::size_t total) {
                                         // Called after each product page. It returns true at 1
                                         // and false at 2, which ends the run with one page still
                                         // to go; the total is 3, so the index is not counted.
                                         told.push_back(written);
                                         EXPECT_EQ(total, 3u);
                                         return written < 2;
                                     }});
    EXPECT_EQ(stopped.error, PagesError::Stopped);
    EXPECT_EQ(told, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"acme_0.html"});
    // Page 0 had already been reported as written when the run stopped, yet the owner's earlier
    // text is still there. Finished pages must not take the place of earlier ones until the run
    // can no longer be stopped.
    EXPECT_EQ(readFile(dir / "acme_0.html"), "earlier page 0");

    // The folder does not exist, so neither the index nor the pages can be created. With an index
    // asked for, its failure is the one reported; the next call, without an index, gets as far as
    // the first product page.
    EXPECT_EQ(runProductPages(s,
                              {.details = {.text = kDetails, .file = {}},
                               .folder = dir / "none",
                               .baseName = "acme",
                               .index = true,
                               .ownTemplate = {}},
                              {})
                  .error,
              PagesError::IndexNotCreated);
    EXPECT_EQ(runProductPages(s,
                              {.details = {.text = kDetails, .file = {}},
                               .folder = dir / "none",
                               .baseName = "acme",
                               .index = false,
                               .ownTemplate = {}},
                              {})
                  .error,
              PagesError::PageNotCreated);
    // The folder is fine here, but no template file was ever written to it. The run must fail
    // rather than fall back on the built-in layout.
    EXPECT_EQ(runProductPages(s,
                              {.details = {.text = kDetails, .file = {}},
                               .folder = dir.path(),
                               .baseName = "acme",
                               .index = true,
                               .ownTemplate = dir / kOwnTemplateFile},
                              {})
                  .error,
              PagesError::TemplateNotRead);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"acme_0.html"});
}

TEST(ProductPagesRun, WithoutAnIndex) {
    TempDir dir;
    Settings s = shop();
    s.addToCart = false;
    const PagesResult result = runProductPages(s,
                                               {.details = {.text = kDetails, .file = {}},
                                                .folder = dir.path(),
                                                .baseName = "acme",
                                                .index = false,
                                                .ownTemplate = {}},
                                               {});
    ASSERT_EQ(result.error, PagesError::None);
    // The run stores in the settings whether an index was asked for.
    EXPECT_FALSE(s.summaryPage);
    // With the add button off, its image is not needed, so only the one for showing the cart is
    // written.
    EXPECT_EQ(result.imagesWritten, std::vector<std::string>{"showcart.gif"});
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"acme_0.html", "acme_1.html",
                                                             "acme_2.html", "showcart.gif"}));
}

TEST(ProductPagesRun, DetailsFromAFileLikeTheBox) {
    TempDir dir;
    // UTF-8 with an accented letter: taken into the pages' code page line by line.
    writeFile(dir / "shop.inp", ">NAME:Caf\xC3\xA9 mug\r\n>PRICE:4\r\n}\r\n");
    Settings s = shop();
    fs::create_directories(dir / "site");
    const PagesResult result = runProductPages(s,
                                               {.details = {.text = {}, .file = dir / "shop.inp"},
                                                .folder = dir / "site",
                                                .baseName = "cafe",
                                                .index = true,
                                                .ownTemplate = {}},
                                               {});
    ASSERT_EQ(result.error, PagesError::None);
    // The two UTF-8 bytes C3 A9 have become the single byte E9. No catalogue number was given, so
    // its place in the cart item is empty and the last comma is followed directly by the bar.
    EXPECT_NE(readFile(dir / "site" / "cafe_0.html").find(",4,Caf\xE9 mug,|"), std::string::npos);
    // Reading the same file for the box gives the same conversion and also turns the carriage
    // return and line feed pairs into plain line feeds.
    const ProductDetailsFile box = readProductDetails(dir / "shop.inp");
    EXPECT_EQ(box.text, ">NAME:Caf\xE9 mug\n>PRICE:4\n}\n");
}

TEST(ProductDetailsFile, TheBoxReadsUpToItsLimit) {
    TempDir dir;
    // Three lines of 15,000 characters: the limit is reached at the third.
    const std::string line(15000, 'x');
    // Besides its length, the file has an empty line, which is to be dropped, and a tab within a
    // line, which is to be kept.
    writeFile(dir / "big.inp", "# " + line + "\n\n" + line + "\t tab\n" + line + "\n");
    const ProductDetailsFile all = readProductDetails(dir / "big.inp");
    EXPECT_FALSE(all.limitReached);
    // Three lines of 15,000 characters, 2 for the hash and blank, 5 for the tab, blank and "tab",
    // and 3 line feeds make 45,010. The empty line adds nothing.
    EXPECT_EQ(all.text.size(), 3 * 15000 + 2 + 5 + 3u) << "empty lines are dropped";
    const ProductDetailsFile box = readProductDetails(dir / "big.inp", kDetailsBoxLimit);
    EXPECT_TRUE(box.limitReached);
    // The line that would pass the limit is left out whole, not cut, so the box never shows half a
    // value.
    EXPECT_EQ(box.text, "# " + line + "\n" + line + "\t tab\n");
    EXPECT_FALSE(readProductDetails(dir / "none.inp").opened);
}

TEST(OwnTemplate, MarkersGoWhereTheCursorIs) {
    const std::string page = "<HTML>\n<BODY>\n<P>Home</P>\n</BODY>\n";
    // Both markers stand on lines of their own, as the template is searched for whole lines.
    const std::string markers = std::string(kInsertBegin) + "\n" + std::string(kInsertEnd) + "\n";
    struct Case {
        const char* what;
        std::size_t start, end;
        std::string text;
    };
    // The first two lines of the page take 7 characters each, so 14 is the start of the third
    // line. 17 lies just behind its opening tag, and 26 is the start of the line after it, which
    // makes 14 to 26 exactly that one line with its line feed.
    const Case cases[] = {
        {"at the start of a line", 14, 14, "<HTML>\n<BODY>\n" + markers + "<P>Home</P>\n</BODY>\n"},
        {"inside a line, which is broken first", 17, 17,
         "<HTML>\n<BODY>\n<P>\n" + markers + "Home</P>\n</BODY>\n"},
        {"in place of a selection", 14, 26, "<HTML>\n<BODY>\n" + markers + "</BODY>\n"},
        {"at the very start", 0, 0, markers + page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = insertTemplateMarkers(page, c.start, c.end);
        EXPECT_EQ(text, c.text);
        // Puts the result through the same clean-up and split as a template file, to show that the
        // inserted markers survive the first and are found by the second. The begin marker stays
        // at the end of the head and the end marker opens the tail, so both remain in the finished
        // page.
        const OwnTemplate t = splitOwnTemplate(ownTemplateText(text));
        EXPECT_TRUE(t.head.ends_with(std::string(kInsertBegin) + "\n")) << "the marker is found";
        EXPECT_TRUE(t.tail.starts_with(std::string(kInsertEnd) + "\n"));
    }
    // The line feed of the first line is at position 6, so 3 lies within that line and 7 is the
    // first position of the second.
    EXPECT_TRUE(inFirstLine(page, 3));
    EXPECT_FALSE(inFirstLine(page, 7));
}

TEST(OwnTemplate, FileTextAndItsSplit) {
    // The text behind the last line feed counts as one more line, though it is empty, and so gives
    // the final blank and line feed. The tab before the x is kept, while the one after it goes as
    // a trailing blank.
    EXPECT_EQ(ownTemplateText("<P>caf\xE9   \r\n\r\n   \n\tx\t\n"), "<P>caf\xE9\n \n \n\tx\n \n")
        << "trailing blanks go, accented letters stay, an empty line is one blank";
    const std::string begin(kInsertBegin);
    const OwnTemplate twice = splitOwnTemplate("a\n" + begin + "\nb\n" + begin + "\nc\n");
    EXPECT_EQ(twice.head, "a\n" + begin + "\n") << "the first marker counts";
    EXPECT_EQ(twice.tail, "b\n" + begin + "\nc\n");
    // The comparison is exact. With no marker recognised the whole text is the head and the tail
    // is empty.
    const OwnTemplate blank = splitOwnTemplate("a\n" + begin + " \nb\n");
    EXPECT_EQ(blank.head, "a\n" + begin + " \nb\n") << "a marker with a blank after it is text";
    EXPECT_EQ(blank.tail, "");
}

TEST(OwnTemplate, ThePageIsReadWithItsLinesWhole) {
    TempDir dir;
    writeFile(dir / "own.html", kOwnPage);
    const ExistingPage page = readTemplatePage(dir / "own.html");
    EXPECT_EQ(page.problem, PageProblem::None);
    EXPECT_NE(page.text.find("var motto = \"" + std::string(600, 'm') + "\";\n"),
              std::string::npos);
    EXPECT_EQ(page.text.find("\n\n"), std::string::npos) << "empty lines are dropped";
    EXPECT_EQ(readTemplatePage(dir / "none.html").problem, PageProblem::CannotRead);
    // 40,000 characters are over the default limit for a template page. Passing no limit lets the
    // same file through, so the refusal comes from its size and not from its long line.
    writeFile(dir / "big.html", std::string(40000, 'x') + "\n");
    EXPECT_EQ(readTemplatePage(dir / "big.html").problem, PageProblem::TooBig);
    EXPECT_EQ(readTemplatePage(dir / "big.html", std::nullopt).problem, PageProblem::None);
}

}  // namespace
