// The chooser's Catalogs route without a display: the Catalogs form and its single product
// page, the Multiple Catalogues form and its run, the Own Template form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "forms/catalogue_chooser.h"
#include "forms/headless/headless.h"
#include "forms/own_template_form.h"
#include "forms/product_page_form.h"
#include "forms/product_pages_form.h"
#include "tests/support/form_fixture.h"

namespace fs = std::filesystem;
using namespace trolvane;

namespace {

// Controls of the form run as 1230. They are used with that form's view alone, since the enum
// below gives some of the same numbers to other boxes.
enum Catalogs : int {
    kCgi = 463,
    kEmail = 461,
    kTitleString = 452,
    kDescription = 456,
    kLinkBar = 457,
    kPrice = 458,
    kName = 459,
    kCatNo = 460,
    kCurrency = 462,
    kBorders = 307,
    kShowBar = 309,
    kAdd = 310,
    kPaymentDesk = 311,
    kDisplay = 312,
};
// Controls of the form run as 1240. Here 452 is the script address, while in the enum above it is
// kTitleString.
enum Multiple : int {
    kDetails = 451,
    kPagesCgi = 452,
    kBase = 453,
    kPagesEmail = 454,
    kIndex = 301,
    kOwnFile = 302,
    kAuto = 303,
};
// The editor of the form run as 1290; it has the same number as kDetails.
constexpr int kEditor = 451;

// Writes the bytes unchanged and replaces a file of that name. The stream closes at the end of the
// statement, so a form run afterwards finds the file complete.
void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

const std::string kMissingTail = "\nPress NO if you do not wish to have this warning again.";
// Shared by the report of a run with an index and by the one of a run without, which differ in the
// lines before it.
const std::string kReportTail =
    "\n   You must create a CGI by clicking 'Create your CGI' in the main window.\tThen,\n"
    "   1. Transfer all HTML and CGI file(s) in ASCII mode.\n"
    "   2. Transfer all image files in BINARY mode.\n"
    "   3. If UNIX webserver set the protections on the CGI file(s) by the command, "
    "'chmod 755 *.cgi'";

// A product details file of two complete products.
const std::string kTwoProducts =
    ">MAINTTL:Acme\n>MAINIMG:a.gif\n>MAINTXT:Mugs\n>TTLIMG:t.gif\n>TTLSTR:Acme mugs\n"
    ">PRICE:12.50\n>NAME:Blue mug\n>CATNO:A-1\n>SMLIMG:s.gif\n>PRDIMG:p.gif\n>PRDTTL:Blue\n"
    ">PRDSTL:Big\n>PRDTXT:A mug.\n}\n"
    ">PRICE:8\n>NAME:Tea pot\n>CATNO:B-2\n>SMLIMG:s.gif\n>PRDIMG:p.gif\n>PRDTTL:Pot\n"
    ">PRDSTL:Round\n>PRDTXT:A pot.\n}\n";

// Holds the settings and the two ways of running a form that the tests below share. Work goes on
// in dir, and the site folder serves as a second place for pages to go.
class CatalogsRoute : public trolvane::test::FormTest {
  protected:
    void SetUp() override {
        // Made in advance because a save into a folder that does not exist fails, as SaveFailures
        // shows with "none".
        fs::create_directories(dir / "site");
        s.orderEmail = "orders@acme.test";
        s.cartScriptAddress = "/cgi-bin/shop.cgi";
        s.taxList = "Standard|8|\n";
        s.deliveryList = "Post|5|\n";
        // Page names are built from this: the first product of a run lands in products_0.html and
        // the index in products.html.
        s.baseFileName = "products";
    }
    // Runs the Catalogs form with `steps`.
    void catalogs(std::function<void(HeadlessView&)> steps) {
        runForm<ProductPageForm>(1230, std::move(steps));
    }
    // Runs the Multiple Catalogues form on `details`, chosen as `name` in the working folder.
    void multiple(const std::string& details, std::function<void(HeadlessView&)> steps,
                  const std::string& name = "shop.inp") {
        // Writes the details afresh on every call, so a second run in one test starts from the
        // given text and not from what an earlier run left in the file.
        put(dir / name, details);
        // The form asks for its details file while opening, so this answer comes first. An answer
        // for a dialog opened by the steps has to be queued inside the steps.
        views.answerFile((dir / name).string());
        views.whenOpened(1240, std::move(steps));
        ProductPagesForm form(context, nullptr);
        form.Execute();
    }
};

TEST_F(CatalogsRoute, TheChooserOpensTheCatalogsForm) {
    views.whenOpened(1250, [](HeadlessView& v) {
        v.click(CatalogueChooser::kProductPages);
        v.click(CatalogueChooser::kClose);
    });
    views.whenOpened(1230, [](HeadlessView& v) {
        v.click(ProductPageForm::kHelp);
        v.click(ProductPageForm::kCancel);
    });
    CatalogueChooser chooser(context, nullptr);
    chooser.Execute();
    EXPECT_EQ(views.formsRun(), (std::vector<int>{1250, 1230}));
    EXPECT_EQ(views.helpTopics(), std::vector<int>{1706});
    EXPECT_TRUE(views.messages().empty()) << "the route is no longer 'not available'";
}

TEST_F(CatalogsRoute, OpeningShowsTheSettingsAndTheCommonControls) {
    // These settings differ from what the other tests rely on, so the boxes can agree with them
    // only if the form has read them.
    s.showContents = false;
    s.showBorders = false;
    s.currencySymbol = "\xA3";
    s.bottomLinkBar = {"<A HREF=/>Home</A> | <A HREF=/shop>Shop</A>", "<I>Acme</I>"};
    catalogs([](HeadlessView& v) {
        EXPECT_EQ(v.text(kCgi), "/cgi-bin/shop.cgi");
        EXPECT_EQ(v.text(kEmail), "orders@acme.test");
        EXPECT_EQ(v.text(kCurrency), "\xA3");
        EXPECT_TRUE(v.checked(kAdd));
        EXPECT_FALSE(v.checked(kDisplay));
        EXPECT_TRUE(v.checked(kShowBar));
        EXPECT_FALSE(v.checked(kBorders));
        EXPECT_FALSE(v.isVisible(kBorders));
        EXPECT_FALSE(v.isVisible(kPaymentDesk));
        // The two entries of the setting are joined with a CR LF after each, the last one
        // included.
        EXPECT_EQ(v.text(kLinkBar),
                  "<A HREF=/>Home</A> | <A HREF=/shop>Shop</A>\r\n<I>Acme</I>\r\n");
        EXPECT_EQ(v.limit(kCgi), 128);
        EXPECT_EQ(v.limit(kDescription), 1024);
        EXPECT_EQ(v.limit(kLinkBar), 512);
        EXPECT_EQ(v.hint(202), "Write a single product page");
        v.click(ProductPageForm::kCancel);
    });
    // Opening this form asks for no file, unlike the Multiple Catalogues form.
    EXPECT_TRUE(views.fileRequests().empty());
}

// Save checks the fields in order; each stop removes the record and leaves the form open,
// with the address and the script's address already taken.
TEST_F(CatalogsRoute, SaveChecksInOrderThenWritesThePageWhereverItGoes) {
    views.answerMessage(IDOK);      // price missing
    views.answerMessage(IDOK);      // price too long
    views.answerMessage(IDOK);      // name missing
    views.answerMessage(IDCANCEL);  // no catalogue number: type it in
    views.answerMessage(IDOK);      // no catalogue number: go on without
    views.answerFile((dir / "site" / "mug.html").string());
    std::vector<bool> recordLeft;
    std::vector<int> cursor;  // the box the cursor was put in after each refusal
    catalogs([&](HeadlessView& v) {
        // Saves and notes which box has the cursor, or 0 if none has, so that the list can be
        // compared with the order of the refusals.
        const auto save = [&] {
            v.click(ProductPageForm::kSave);
            cursor.push_back(v.focused() ? v.focused()->first : 0);
        };
        v.type(kEmail, "sales@acme.test");
        v.type(kCgi, "/shop.cgi");
        v.type(kCurrency, "EUR");
        v.check(kDisplay, false);
        save();
        // Read after the first refusal: the record must not stay in the working folder.
        recordLeft.push_back(fs::exists(dir / "zqv.tmp"));
        // Nine characters, one more than the price may have.
        v.type(kPrice, "123456789");
        save();
        v.type(kPrice, "12,50");  // kept as 12.50
        save();
        // With price and name in place, the next Save gets as far as the catalogue number. Its
        // question is answered with Cancel, which puts the cursor in that box.
        v.type(kName, "Blue mug");
        save();
        recordLeft.push_back(fs::exists(dir / "zqv.tmp"));
        EXPECT_EQ(s.currencySymbol, "$") << "not taken before the checks pass";
        // Clicked directly and not through save(), because this one succeeds; the cursor list
        // keeps just the four refusals.
        v.click(ProductPageForm::kSave);
        ASSERT_TRUE(v.isOpen()) << "the form stays open after Save";
        v.click(ProductPageForm::kCancel);
    });
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"Product price missing", "Product price too long",
                                        "Product name missing", "Catalogue number missing",
                                        "Catalogue number missing"}));
    EXPECT_EQ(views.messages()[0].text, "Price of item is mandatory. Please type that in.");
    EXPECT_EQ(views.messages()[0].code, MB_OK_STOP);
    EXPECT_EQ(views.messages()[1].text,
              "The price of the item may have at most 8 characters; a longer one would be cut "
              "short in the order. Please shorten it.");
    EXPECT_EQ(views.messages()[3].code, MB_OKCANCEL_INFO);
    EXPECT_EQ(cursor, (std::vector<int>{kPrice, kPrice, kName, kCatNo}));
    EXPECT_EQ(recordLeft, (std::vector<bool>{false, false}));
    EXPECT_EQ(s.orderEmail, "sales@acme.test");
    EXPECT_EQ(s.cartScriptAddress, "/shop.cgi");
    EXPECT_EQ(s.currencySymbol, "EUR");
    EXPECT_FALSE(s.showContents);

    // The record was read back from the working folder though the page went elsewhere.
    const std::string page = trolvane::test::readFile(dir / "site" / "mug.html");
    // The order holds the address, quantity 1, the price with a point, the name, and NONE in place
    // of the number the owner chose to leave out.
    EXPECT_NE(page.find(R"(VALUE="|sales@acme.test,1,12.50,Blue mug,NONE|")"), std::string::npos);
    EXPECT_NE(page.find("<FORM METHOD=POST ACTION=\"/shop.cgi\">"), std::string::npos);
    // The display button was unchecked before the first Save, so its field must not be in the
    // page.
    EXPECT_EQ(page.find("disp_sc"), std::string::npos);
    // A finished save removes the record, whereas a cancelled file dialog leaves it, as the next
    // test shows.
    EXPECT_FALSE(fs::exists(dir / "zqv.tmp"));
    EXPECT_TRUE(fs::exists(dir / "site" / "addtobag.gif"));
    EXPECT_EQ(views.fileRequests().back().filter, "HTML Files|*.htm*|All Files|*.*||");
    EXPECT_EQ(views.fileRequests().back().defaultExtension, "html");
    EXPECT_TRUE(views.fileRequests().back().confirmOverwrite);
    EXPECT_EQ(fs::current_path(), dir / "site") << "the page's folder is the working folder";
}

TEST_F(CatalogsRoute, SaveFailures) {
    put(dir / "site" / "mug.html", "the owner's page");
    // A folder with the record's name makes opening it for writing fail. Save then stops before
    // the file dialog, so neither file answer below is used up by the first click.
    fs::create_directories(dir / "zqv.tmp");  // the record cannot be written
    views.answerFile(std::nullopt);           // the page's file dialog cancelled
    views.answerFile((dir / "none" / "mug.html").string());
    catalogs([&](HeadlessView& v) {
        v.type(kPrice, "5");
        v.type(kName, "Mug");
        v.type(kCatNo, "M");
        v.click(ProductPageForm::kSave);
        // Clears the way for the record, so the second click reaches the dialog and takes the
        // cancelled answer. The third one gets a path in a folder that does not exist.
        fs::remove(dir / "zqv.tmp");
        v.click(ProductPageForm::kSave);
        EXPECT_TRUE(fs::exists(dir / "zqv.tmp")) << "a cancelled dialog leaves the record";
        v.click(ProductPageForm::kSave);
    });
    EXPECT_EQ(captions(), (std::vector<std::string>{"File Write Error.", "File Write Error."}));
    EXPECT_EQ(views.messages()[0].text, "Unable to write to a temp file for writing.");
    EXPECT_EQ(views.messages()[1].text, "Unable to open the file for writing.");
    // No save was completed, so a page already standing in the site folder has to be as it was.
    EXPECT_EQ(trolvane::test::readFile(dir / "site" / "mug.html"), "the owner's page");
}

TEST_F(CatalogsRoute, TheLinkBarKeepsItsLines) {
    views.answerFile((dir / "site" / "a.html").string());
    views.answerFile((dir / "site" / "b.html").string());
    catalogs([&](HeadlessView& v) {
        v.type(kPrice, "5");
        v.type(kName, "Mug");
        v.type(kCatNo, "M");
        // Two lines separated by CR LF; the setting is expected to hold them as two entries
        // without line ends.
        v.type(kLinkBar, "<A HREF=/>Home</A> | <A HREF=/a>A</A>\r\n<I>Acme</I>");
        v.click(ProductPageForm::kSave);
        EXPECT_EQ(s.bottomLinkBar, (std::vector<std::string>{
                                       "<A HREF=/>Home</A> | <A HREF=/a>A</A>", "<I>Acme</I>"}));
        v.check(kShowBar, false);
        // The box is emptied while Show Bar is off, which must not reach the setting.
        v.type(kLinkBar, "");
        v.click(ProductPageForm::kSave);
        v.click(ProductPageForm::kCancel);
    });
    EXPECT_NE(trolvane::test::readFile(dir / "site" / "a.html")
                  .find("<HR>\n<A HREF=/>Home</A> | <A HREF=/a>A</A>\n<I>Acme</I>\n\n</BODY>"),
              std::string::npos);
    EXPECT_EQ(s.bottomLinkBar.size(), 2u) << "without Show Bar the bar stays as it was";
    // The page written with Show Bar off still carries the bar kept in the setting.
    EXPECT_NE(trolvane::test::readFile(dir / "site" / "b.html").find("<I>Acme</I>\n\n</BODY>"),
              std::string::npos);

    // Shown again, the bar's box ends with an empty line, which is saved as one more line.
    views.answerFile((dir / "site" / "c.html").string());
    // Types nothing into the bar, so the box holds what the form put there. The page gets three
    // line ends after the last entry, where a.html had two.
    catalogs([&](HeadlessView& v) {
        v.type(kPrice, "5");
        v.type(kName, "Mug");
        v.type(kCatNo, "M");
        v.click(ProductPageForm::kSave);
        v.click(ProductPageForm::kCancel);
    });
    EXPECT_NE(trolvane::test::readFile(dir / "site" / "c.html").find("<I>Acme</I>\n\n\n</BODY>"),
              std::string::npos);
}

TEST_F(CatalogsRoute, MultipleTakesTheCommonControlsAndClosesAfterwards) {
    put(dir / "shop.inp", kTwoProducts);
    views.answerFile((dir / "shop.inp").string());
    // The form hands its common controls over and closes itself; the check on isOpen right after
    // the click shows that no separate Cancel is needed.
    views.whenOpened(1230, [](HeadlessView& v) {
        v.type(kCgi, "/other.cgi");
        v.type(kEmail, "not@taken.test");
        v.type(kCurrency, "EUR");
        v.check(kAdd, false);
        v.type(kLinkBar, "<B>Bar</B>");
        v.click(ProductPageForm::kMultiple);
        EXPECT_FALSE(v.isOpen());
    });
    views.whenOpened(1240, [&](HeadlessView& v) {
        EXPECT_EQ(v.text(kPagesCgi), "/other.cgi");
        // The mail address typed into the first form is not handed over, unlike the script
        // address: the second form shows the one from the settings.
        EXPECT_EQ(v.text(kPagesEmail), "orders@acme.test");
        v.click(ProductPagesForm::kClose);
    });
    ProductPageForm form(context, nullptr);
    form.Execute();
    EXPECT_EQ(views.formsRun(), (std::vector<int>{1230, 1240}));
    EXPECT_FALSE(s.addToCart);
    EXPECT_EQ(s.currencySymbol, "EUR");
    EXPECT_EQ(s.orderEmail, "orders@acme.test");
    // The bar was typed as one line and is stored as one entry.
    EXPECT_EQ(s.bottomLinkBar, std::vector<std::string>{"<B>Bar</B>"});
}

TEST_F(CatalogsRoute, MultipleCataloguesOpening) {
    s.baseFileName = "mugs";
    s.summaryPage = false;
    // Set so that the test can see opening the form clear it: Auto is checked and Own File is not.
    s.ownTemplate = true;
    multiple("# products\n\n>NAME:Pen\n}\n", [](HeadlessView& v) {
        // The empty line after the comment line is left out, and the comment line itself is kept.
        EXPECT_EQ(v.text(kDetails), "# products\n>NAME:Pen\n}\n");
        EXPECT_EQ(v.text(kBase), "mugs");
        EXPECT_EQ(v.text(kPagesCgi), "/cgi-bin/shop.cgi");
        EXPECT_TRUE(v.checked(kAuto));
        EXPECT_FALSE(v.checked(kOwnFile));
        EXPECT_FALSE(v.checked(kIndex));
        EXPECT_EQ(v.limit(kDetails), 32767);
        v.click(ProductPagesForm::kClose);
    });
    EXPECT_FALSE(s.ownTemplate);
    EXPECT_EQ(views.fileRequests().back().filter, "Product Details Files|*.inp*|All Files|*.*||");
    EXPECT_EQ(views.fileRequests().back().defaultExtension, "inp");
}

TEST_F(CatalogsRoute, MultipleCataloguesOpeningThatEndsEarly) {
    // Cancelled file dialog, then a file that cannot be read: the form closes.
    views.answerFile(std::nullopt);
    // The object lives for this statement only, so the two runs share nothing but the context.
    ProductPagesForm(context, nullptr).Execute();
    views.answerFile((dir / "none.inp").string());
    ProductPagesForm(context, nullptr).Execute();
    // Neither run got as far as showing its window. The cancelled dialog gives no message, which
    // leaves the single one for the unreadable file.
    EXPECT_TRUE(views.formsRun().empty());
    ASSERT_EQ(views.messages().size(), 1u);
    EXPECT_EQ(views.messages()[0].caption, "File Read Error.");

    // A file too big for the box: OK keeps the lines before the limit, Cancel an empty box.
    const std::string line(20000, 'x');
    // Each answer serves one of the two runs below. Their file is 40002 bytes long: the first line
    // with its line end takes 20001 and fits under 32767, the second does not.
    views.answerMessage(IDOK);
    views.answerMessage(IDCANCEL);
    multiple(line + "\n" + line + "\n", [&](HeadlessView& v) {
        EXPECT_EQ(v.text(kDetails), line + "\n");
        v.click(ProductPagesForm::kClose);
    });
    multiple(line + "\n" + line + "\n", [&](HeadlessView& v) {
        EXPECT_EQ(v.text(kDetails), "");
        // After Cancel the box shows trolvane.cgi and not the /cgi-bin/shop.cgi of the settings,
        // and Auto is unchecked, which differs from a normal opening.
        EXPECT_EQ(v.text(kPagesCgi), "trolvane.cgi");
        EXPECT_EQ(v.text(kBase), "products");
        EXPECT_FALSE(v.checked(kAuto));
        v.click(ProductPagesForm::kClose);
    });
    // Index 0 is the read error from the start of the test.
    EXPECT_EQ(views.messages()[1].text,
              "File too big (> 32KB) to be read completely.Proceeding with generating the "
              "catalogs may or may not cause an error, but not all product catalogs will be "
              "generated. Try splitting the input file and use them successively.");
    EXPECT_EQ(views.messages()[1].code, MB_OKCANCEL_STOP);
}

// Corrections typed into the box go back into the details file only when the owner agrees.
TEST_F(CatalogsRoute, MultipleCataloguesWritesCorrectionsBackWhenAsked) {
    const std::string original = ">NAME:Pen\n>PRICE:1\n}\n";
    // One way of closing the form: what is typed, how the question is answered, and what the file
    // has to hold afterwards. The typed corrections use CR LF and lack the last line end; the file
    // gets bare line feeds and a final one.
    struct Case {
        const char* what;
        std::string typed;
        std::optional<int> answer;  // nothing: no question
        std::string file;
    };
    for (const Case& c :
         {Case{"unchanged", original, std::nullopt, original},
          Case{"No keeps the file", ">NAME:Pen\r\n>PRICE:2\r\n}", IDNO, original},
          Case{"Yes writes it", ">NAME:Pen\r\n>PRICE:2\r\n}", IDYES, ">NAME:Pen\n>PRICE:2\n}\n"}}) {
        SCOPED_TRACE(c.what);
        // Starts each case without messages, so the count below is either 0 or 1.
        HeadlessViewManager manager;
        FormContext formContext{manager, shop};
        put(dir / "shop.inp", original);
        manager.answerFile((dir / "shop.inp").string());
        if (c.answer)
            manager.answerMessage(*c.answer);
        manager.whenOpened(1240, [&](HeadlessView& v) {
            v.type(kDetails, c.typed);
            v.click(ProductPagesForm::kClose);
            EXPECT_FALSE(v.isOpen());
        });
        ProductPagesForm(formContext, nullptr).Execute();
        // The unchanged text must not raise the question: it is typed again exactly as it was
        // read.
        EXPECT_EQ(manager.messages().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(manager.messages()[0].caption, "Product details changed");
        }
        EXPECT_EQ(trolvane::test::readFile(dir / "shop.inp"), c.file);
    }
}

// With products in the shop's table the form offers them, written as a details file beside it.
TEST_F(CatalogsRoute, MultipleCataloguesTakesTheProductTable) {
    s.iniFile = (dir / "trolvane.ini").string();
    put(dir / "products.csv",
        "catalogue number,name,price,picture\r\nA-1,Blue mug,12.50,mug.jpg\r\n");
    // Moves the work away from the table's folder. The details file and the pages are still
    // expected in dir, so the form has to go by the table and not by the folder it was started in.
    fs::current_path(dir / "site");
    views.answerMessage(IDYES);
    views.whenOpened(1240, [](HeadlessView& v) {
        // A table row becomes one item closed by a brace. Details the table has no column for get
        // no line.
        EXPECT_EQ(v.text(kDetails),
                  ">PRICE:12.50\n>NAME:Blue mug\n>CATNO:A-1\n>PRDIMG:mug.jpg\n}\n");
        v.type(kBase, "mugs");
        v.click(ProductPagesForm::kSave);
    });
    ProductPagesForm(context, nullptr).Execute();
    // Taking the table replaces the choice of a details file, so no dialog may appear.
    EXPECT_TRUE(views.fileRequests().empty());
    EXPECT_EQ(views.messages()[0].caption, "Product table");
    EXPECT_TRUE(fs::exists(dir / "products.inp"));
    EXPECT_TRUE(trolvane::test::contains(trolvane::test::readFile(dir / "mugs_0.html"), "mug.jpg"));
}

TEST_F(CatalogsRoute, SaveRunsThePagesAndReports) {
    views.answerMessage(IDOK);  // the base name missing
    // The first product has gaps and the two after it are complete, so exactly one warning about
    // missing items is expected, for item 1.
    multiple(">PRICE:1\n>NAME:Pen\n}\n" + kTwoProducts, [&](HeadlessView& v) {
        // An empty base name has to stop Save with a message while the form stays open for the
        // correction.
        v.type(kBase, "");
        v.click(ProductPagesForm::kSave);
        ASSERT_TRUE(v.isOpen());
        // 21 characters long; the first 15, "a_very_long_bas", are what the files and the setting
        // get.
        v.type(kBase, "a_very_long_base_name");
        v.check(kIndex);
        v.click(ProductPagesForm::kSave);
        EXPECT_FALSE(v.isOpen());
    });
    // Three messages in order: the missing base name, the gaps of item 1, and the report. The test
    // stops here if one is lacking, since they are read by index next.
    ASSERT_EQ(views.messages().size(), 3u);
    EXPECT_EQ(views.messages()[0].caption, "Mandatory input missing");
    EXPECT_EQ(views.messages()[1].caption, "Missing Items Warning");
    EXPECT_EQ(views.messages()[1].code, MB_YESNOCANCEL_INFO);
    EXPECT_EQ(views.messages()[1].text,
              "The following details are missing in item 1 in the input file. The catalogs will "
              "be created even if you ignore these omissions. However, the pages may look "
              "incomplete/unprofessional.\n\nElements missing:\n\n"
              "   MAINTTL: Main title for summary page\n   MAINIMG: Main image for summary page\n"
              "   MAINTXT: Main text for summary page\n   TTLIMG: Title image for product page.\n"
              "   TTLSTR: Title string for product page.\n   CATNO: Cat. No. of item\n"
              "   SMLIMG: Small product image for summary page.\n"
              "   PRDIMG: Product image for product page.\n"
              "   PRDTTL: Product title for product page.\n"
              "   PRDSTL: Product sub-title for product page.\n"
              "   PRDTXT: Product text for product page.\n" +
                  kMissingTail);
    EXPECT_EQ(views.messages()[2].caption, "Catalogs Created Successfully");
    // Pages are numbered from 0, so three products end at _2.
    EXPECT_EQ(views.messages()[2].text,
              "The following files have been created.\n\n"
              "   1. Main index of all products:    a_very_long_bas.html\n"
              "   2. Separate pages for each product:    a_very_long_bas_0.html to "
              "a_very_long_bas_2.html \n"
              "   3. Button images:    addtobag.gif and showcart.gif\n" +
                  kReportTail);
    EXPECT_EQ(s.baseFileName, "a_very_long_bas") << "15 characters kept";
    EXPECT_TRUE(fs::exists(dir / "a_very_long_bas_2.html"));
    EXPECT_TRUE(s.summaryPage);
}

TEST_F(CatalogsRoute, NoToTheWarningSwitchesItOffAndCancelWritesNothing) {
    // Both products have gaps, so the two answers meet two warnings: Yes goes on to item 2, and
    // Cancel there ends the run.
    const std::string gaps = ">NAME:Pen\n}\n>NAME:Ink\n}\n";
    views.answerMessage(IDYES);     // item 1
    views.answerMessage(IDCANCEL);  // item 2
    multiple(gaps, [&](HeadlessView& v) {
        v.click(ProductPagesForm::kSave);
        EXPECT_TRUE(v.isOpen());
        v.click(ProductPagesForm::kClose);
    });
    // Item 1 had been accepted before the run was cancelled and still has no page, so the
    // questions come before any writing.
    EXPECT_FALSE(fs::exists(dir / "products_0.html")) << "a cancelled run writes nothing";
    EXPECT_FALSE(fs::exists(dir / "products.html"));

    views.answerMessage(IDNO);  // item 1: no more warnings
    multiple(gaps, [&](HeadlessView& v) {
        v.check(kIndex, false);
        v.click(ProductPagesForm::kSave);
    });
    EXPECT_TRUE(s.noMoreWarning);
    // Two warnings of the cancelled run, one of this run answered with No, and the report. Item 2
    // raised no warning any more.
    ASSERT_EQ(views.messages().size(), 4u);
    EXPECT_EQ(views.messages()[3].text,
              "The following files have been created successfully.\n\n"
              "   Separate pages for each product:    products_0.html to products_1.html \n"
              "   Button images:    addtobag.gif and showcart.gif\n" +
                  kReportTail);
    EXPECT_FALSE(s.summaryPage);

    // Later runs ask nothing; replacing the pages of the earlier run is asked once.
    views.answerMessage(IDNO);
    multiple(gaps, [&](HeadlessView& v) {
        v.check(kIndex, false);
        v.click(ProductPagesForm::kSave);
        EXPECT_TRUE(v.isOpen()) << "No keeps the pages";
        v.click(ProductPagesForm::kClose);
    });
    ASSERT_EQ(views.messages().size(), 5u);
    EXPECT_EQ(views.messages()[4].caption, "Replace existing pages?");
    // The count covers the two product pages. The button pictures are there from the earlier run
    // as well, but do not count.
    EXPECT_EQ(views.messages()[4].text,
              "2 of the files to be written, among them products_0.html, exist already in " +
                  dir.string() +
                  ". Replace them?\n\nPress No to keep them; nothing is then written.");
}

TEST_F(CatalogsRoute, ALongRunShowsItsProgressAndCanBeStopped) {
    std::string many;
    for (int i = 0; i < 250; ++i)
        many += ">PRICE:1\n>NAME:Pen " + std::to_string(i) + "\n>CATNO:P\n}\n";
    // Each of the 250 products has gaps, so the warnings have to be off for the run to reach its
    // progress display.
    s.noMoreWarning = true;
    // Has the progress display ask for a stop at its 120th call, well inside the run of 250.
    views.stopProgressAt = 120;
    multiple(many, [&](HeadlessView& v) {
        v.click(ProductPagesForm::kSave);
        EXPECT_TRUE(v.isOpen());
        v.click(ProductPagesForm::kClose);
    });
    ASSERT_EQ(views.progressShown().size(), 120u);
    // Progress counts from 1 and gives the total with it.
    EXPECT_EQ(views.progressShown().front(), (std::pair<std::size_t, std::size_t>{1, 250}));
    // The display has to be closed once even though the run did not finish.
    EXPECT_EQ(views.progressEnded(), 1);
    EXPECT_EQ(captions(), std::vector<std::string>{"Catalogs not created"});
    // The stop came after the first product had been counted, and its page still must not be
    // there.
    EXPECT_FALSE(fs::exists(dir / "products_0.html"));
}

TEST_F(CatalogsRoute, OwnFileAndAuto) {
    put(dir / "own.html", "<HTML>\n<BODY>\n<H1>Acme</H1>\n</BODY>\n</HTML>\n");
    views.whenOpened(1290, [](HeadlessView& v) {
        // Puts the cursor just before the closing BODY tag, so the products go below the owner's
        // heading.
        v.select(kEditor, v.text(kEditor).find("</BODY>"));
        v.click(OwnTemplateForm::kSave);
    });
    multiple(kTwoProducts, [&](HeadlessView& v) {
        // Queued inside the steps because the details dialog has taken its answer by now. Queued
        // before multiple(), it would have been read as the details file.
        views.answerFile((dir / "own.html").string());  // the Own Template form's page
        v.click(kOwnFile);
        EXPECT_TRUE(s.ownTemplate);
        v.click(ProductPagesForm::kSave);
    });
    // The first three come from choosing Own File: what is about to happen, where to insert, and
    // that the template is ready. The last is the report of the run.
    EXPECT_EQ(captions(),
              (std::vector<std::string>{
                  "Multiple catalogs using your own template", "Inserting the products' list",
                  "Multiple catalogs using your own template", "Catalogs Created Successfully"}));
    EXPECT_EQ(views.messages()[2].text,
              "The template has been prepared. Please ensure that a valid base filename is typed "
              "into its box and, then, press 'Save' to create your catalogs.");
    EXPECT_TRUE(trolvane::test::readFile(dir / "products_1.html")
                    .starts_with("<HTML>\n<BODY>\n<H1>Acme</H1>\n"
                                 "<!--## ZQV product insert; Begin -->\n   <CENTER>\n"));
    EXPECT_FALSE(s.ownTemplate) << "a complete run clears it";

    // Auto goes back to the built-in layout.
    views.whenOpened(1290, [](HeadlessView& v) {
        // Offset 7 is the start of the second line, after the six characters of "<HTML>" and the
        // line feed. It avoids the question asked for a place in the first line.
        v.select(kEditor, 7);
        v.click(OwnTemplateForm::kSave);
    });
    multiple(kTwoProducts, [&](HeadlessView& v) {
        views.answerFile((dir / "own.html").string());
        v.click(kOwnFile);
        v.click(kAuto);
        EXPECT_FALSE(s.ownTemplate);
        EXPECT_TRUE(v.checked(kAuto));
        // Another base name than in the first run, so no existing page stands in the way and no
        // question about replacing is asked.
        v.type(kBase, "auto");
        v.click(ProductPagesForm::kSave);
    });
    // A page starting with its own title instead of the owner's heading shows that the prepared
    // template was not used, although its file had been written.
    EXPECT_TRUE(trolvane::test::readFile(dir / "auto_0.html")
                    .starts_with("<HTML>\n<HEAD>\n<TITLE>Acme mugs"));
}

TEST_F(CatalogsRoute, ATemplateThatCannotBeReadWritesNothing) {
    put(dir / "own.html", "<HTML>\n<BODY>\n</BODY>\n");
    views.whenOpened(1290, [](HeadlessView& v) {
        v.select(kEditor, 7);
        v.click(OwnTemplateForm::kSave);
    });
    multiple(kTwoProducts, [&](HeadlessView& v) {
        views.answerFile((dir / "own.html").string());
        v.click(kOwnFile);
        // The template was prepared in the working folder when the Own Template form was saved.
        // Removing it here makes the run fail while reading it.
        fs::remove(dir / "owntmplt.tmp");
        v.click(ProductPagesForm::kSave);
        EXPECT_TRUE(v.isOpen());
        v.click(ProductPagesForm::kClose);
    });
    EXPECT_EQ(views.messages().back().text, "Unable to open the file, owntmplt.tmp, for reading.");
    EXPECT_EQ(views.messages().back().caption, "File Read Error.");
    // The template has to be read before the index or a page is written.
    EXPECT_FALSE(fs::exists(dir / "products.html"));
}

// Runs the Own Template form by itself, without the Multiple Catalogues form in front of it.
class OwnTemplateRoute : public CatalogsRoute {
  protected:
    // Queues no file, although the form asks for a page while opening. Each test has to give that
    // answer before the call.
    void ownTemplate(std::function<void(HeadlessView&)> steps) {
        views.whenOpened(1290, std::move(steps));
        OwnTemplateForm form(context, nullptr);
        form.Execute();
    }
};

TEST_F(OwnTemplateRoute, ReadingThePage) {
    const std::string script = "var x = \"" + std::string(600, 'x') + "\";";
    put(dir / "site" / "own.html", "<HTML>\r\n\r\n<SCRIPT>\r\n" + script + "\r\n</SCRIPT>\r\n");
    // One answer for the opening and one for each of the two Read Page clicks: cancelled,
    // readable, and a file that does not exist.
    views.answerFile(std::nullopt);
    views.answerFile((dir / "site" / "own.html").string());
    views.answerFile((dir / "site" / "none.html").string());
    ownTemplate([&](HeadlessView& v) {
        EXPECT_EQ(v.text(kEditor), "") << "the first dialog was cancelled";
        EXPECT_EQ(v.limit(kEditor), 32767);
        v.click(OwnTemplateForm::kReadPage);
        // The CR LF pairs arrive as line feeds and the empty second line is gone, while the script
        // line of more than 600 characters stays in one piece.
        EXPECT_EQ(v.text(kEditor), "<HTML>\n<SCRIPT>\n" + script + "\n</SCRIPT>\n");
        v.click(OwnTemplateForm::kReadPage);
        EXPECT_EQ(v.text(kEditor), "<HTML>\n<SCRIPT>\n" + script + "\n</SCRIPT>\n")
            << "a page that cannot be read changes nothing";
        v.click(OwnTemplateForm::kClose);
    });
    EXPECT_EQ(captions(), std::vector<std::string>{"File Read Error."});
    EXPECT_EQ(fs::current_path(), dir / "site");
    // The page was read but not saved, so the template must not be in use.
    EXPECT_FALSE(s.ownTemplate);
}

TEST_F(OwnTemplateRoute, SaveAsksThenPutsTheMarkersOnALineOfTheirOwn) {
    put(dir / "site" / "own.html", "<HTML>\n<BODY>\n<P>Home</P>\n</BODY>\n");
    views.answerFile((dir / "site" / "own.html").string());
    // Three clicks on Save use four answers: the first is cancelled at once, the second gets OK
    // and then No, the third gets OK.
    views.answerMessage(IDCANCEL);  // not yet placed
    views.answerMessage(IDOK);
    views.answerMessage(IDNO);  // in the first line: not there
    views.answerMessage(IDOK);
    ownTemplate([&](HeadlessView& v) {
        v.click(OwnTemplateForm::kSave);
        v.select(kEditor, 3);
        v.click(OwnTemplateForm::kSave);
        EXPECT_EQ(v.text(kEditor), "<HTML>\n<BODY>\n<P>Home</P>\n</BODY>\n");
        // 17 is 7 for "<HTML>" with its line feed, 7 for "<BODY>" with its own, and 3 for "<P>".
        // The markers therefore split the line between the tag and "Home".
        v.select(kEditor, 17);  // inside "<P>Home</P>"
        v.click(OwnTemplateForm::kSave);
        EXPECT_FALSE(v.isOpen());
    });
    EXPECT_EQ(captions(), (std::vector<std::string>{
                              "Inserting the products' list", "Inserting the products' list",
                              "Wrong Insert point?", "Inserting the products' list"}));
    EXPECT_EQ(views.messages()[2].code, MB_YESNO_STOP);
    // The line is broken before and after the markers so that each stands alone. The file also
    // ends with an extra line holding one blank.
    EXPECT_EQ(trolvane::test::readFile(dir / "site" / "owntmplt.tmp"),
              "<HTML>\n<BODY>\n<P>\n<!--## ZQV product insert; Begin -->\n"
              "<!--## ZQV product insert; End -->\nHome</P>\n</BODY>\n \n");
    EXPECT_TRUE(s.ownTemplate);
    // The folder is kept in the context, so the template can be found again from there.
    EXPECT_EQ(context.ownTemplateFolder, dir / "site");
}

TEST_F(OwnTemplateRoute, ATemplateFileThatCannotBeWritten) {
    put(dir / "site" / "own.html", "<HTML>\n<BODY>\n</BODY>\n");
    // A folder with the template's name makes opening it for writing fail.
    fs::create_directories(dir / "site" / "owntmplt.tmp");
    views.answerFile((dir / "site" / "own.html").string());
    ownTemplate([&](HeadlessView& v) {
        v.select(kEditor, 0, 6);  // "<HTML>" selected, in the first line: go on
        v.click(OwnTemplateForm::kSave);
        EXPECT_TRUE(v.isOpen());
        // The markers replaced the selected tag but not the line feed after it, which is why an
        // empty line follows them.
        EXPECT_EQ(v.text(kEditor),
                  "<!--## ZQV product insert; Begin -->\n"
                  "<!--## ZQV product insert; End -->\n\n<BODY>\n</BODY>\n")
            << "the markers stay in the editor";
    });
    EXPECT_EQ(views.messages().back().text, "Unable to open the file, owntmplt.tmp, for writing.");
    EXPECT_EQ(views.messages().back().caption, "File Write Error.");
    // The flag is set only once the template is on disk, so a failed write leaves the built-in
    // layout in use.
    EXPECT_FALSE(s.ownTemplate);
}

}  // namespace
