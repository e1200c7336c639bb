// The chooser's Own Catalogue route without a display: the owner's page read into the
// editor, the Insert Cart and Product Desc forms, and the page written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/own_page.h"
#include "core/encoding.h"
#include "forms/catalogue_chooser.h"
#include "forms/headless/headless.h"
#include "forms/insert_cart_form.h"
#include "forms/own_catalogue_form.h"
#include "forms/product_desc_form.h"
#include "tests/support/form_fixture.h"

namespace fs = std::filesystem;
using namespace trolvane;

namespace {

// Control numbers repeat from form to form: 451 is the editor here and the catalogue number box of
// the Insert Cart form below. A number has a meaning only together with the view it is passed to.
constexpr int kEditor = 451;
// Boxes and buttons of the form run as 1270. The enum is unscoped over int, so its names pass
// straight into the view's calls, which take plain numbers.
enum Insert : int {
    kCgi = 452,
    kCatNo = 451,
    kPrice = 453,
    kName = 454,
    kQty = 455,
    kEmail = 456,
    kAdd = 301,
    kDisplay = 302,
    kBorders = 303,
    kPaymentDesk = 304,
};
// Controls of the form run as 1280. The numbers overlap with the Insert Cart ones, so kImage and
// kPrice are both 453; a name from the wrong enum compiles and fills a different box.
enum Desc : int { kImage = 453, kTitle = 454, kSubtitle = 455, kText = 456, kCurrency = 457 };

// An owner's page with CR LF line ends, an empty line, trailing blanks and a script line far
// longer than any editor line limit.
const std::string kScriptLine = "<SCRIPT>var x = \"" + std::string(2000, 'x') + "\";</SCRIPT>";
// Ends just after the line end of the BODY line, so kHead.size() is the offset of the first byte
// of kTail. Tests use that offset as the insertion point. The strings are built in the order they
// are defined, so kScriptLine has to stay above this line.
const std::string kHead = "<HTML>\r\n<HEAD>" + kScriptLine + "</HEAD>\r\n\r\n<BODY>  \r\n";
// Has no line end after the last tag, so a byte comparison also notices one added at the end of
// the page.
const std::string kTail = "<P>Our mugs</P>\r\n</BODY>\r\n</HTML>";
const std::string kPage = kHead + kTail;

// Gives each test a page on disk and settings whose values reappear in blueMug(). The tests queue
// answers and steps first and then run a form, because Execute returns only when the form is done.
class OwnPageRoute : public trolvane::test::FormTest {
  protected:
    void SetUp() override {
        // Binary mode keeps the CR LF pairs as written on platforms that translate line ends. The
        // stream is a temporary, so the file is closed before a form reads it.
        std::ofstream(dir / "mine.html", std::ios::binary) << kPage;
        s.orderEmail = "orders@acme.test";
        s.cartScriptAddress = "/cgi-bin/shop.cgi";
        s.currencySymbol = "$";
        s.taxList = "Standard|8|\n";
        s.deliveryList = "Post|5|\n";
    }
    // Runs the Own Catalogue form on the owner's page with `steps`; the file dialogs after
    // the first choose `laterFiles`.
    void ownCatalogue(std::function<void(HeadlessView&)> steps,
                      const std::vector<fs::path>& laterFiles = {}) {
        // The form asks for its page while opening, so mine.html has to be the first file answer
        // queued. The later files then serve the dialogs opened by the steps, in the order given.
        views.answerFile((dir / "mine.html").string());
        for (const auto& file : laterFiles) views.answerFile(file.string());
        views.whenOpened(1260, std::move(steps));
        OwnCatalogueForm form(context, nullptr);
        form.Execute();
    }
    // Fills the Insert Cart form with one product.
    static void typeProduct(HeadlessView& v, const std::string& price = "12.50") {
        // The script address and the mail address are not typed here; the form takes them from the
        // settings. The default price and the other values have to agree with blueMug().
        v.type(kCatNo, "M-1");
        v.type(kPrice, price);
        v.type(kName, "Blue mug");
        v.type(kQty, "2");
    }
    // The snippet expected from typeProduct() together with the settings of SetUp: the tax rate 8
    // comes from "Standard|8|" and the delivery 5 from "Post|5|". The button choices keep their
    // defaults, so a test that unchecks a button has to change its copy too.
    catalogue::CartSnippet blueMug() const {
        return {.cgi = "/cgi-bin/shop.cgi",
                .vendor = "orders@acme.test",
                .catalogNumber = "M-1",
                .price = "12.50",
                .name = "Blue mug",
                .quantity = "2",
                .taxRate = "8",
                .delivery = "5"};
    }
};

// Runs two forms nested: the chooser's first click does not return until the inner form has
// closed, and then its second click closes the chooser.
TEST_F(OwnPageRoute, TheChooserOpensTheFormWhichStaysEmptyWhenNoPageIsChosen) {
    views.whenOpened(1250, [](HeadlessView& v) {
        v.click(CatalogueChooser::kOwnPage);
        v.click(CatalogueChooser::kClose);
    });
    // An empty answer stands for a file dialog closed without a choice.
    views.answerFile(std::nullopt);
    views.whenOpened(1260, [](HeadlessView& v) {
        EXPECT_EQ(v.text(kEditor), "");
        // The largest number of characters the editor takes. The test of unreadable pages below
        // uses a file of 32768 bytes, one more than this.
        EXPECT_EQ(v.limit(kEditor), 32767);
        v.click(OwnCatalogueForm::kHelp);
        v.click(OwnCatalogueForm::kClose);
    });
    CatalogueChooser chooser(context, nullptr);
    chooser.Execute();
    EXPECT_EQ(views.formsRun(), (std::vector<int>{1250, 1260}));
    EXPECT_EQ(views.helpTopics(), std::vector<int>{1706});
    EXPECT_TRUE(views.messages().empty());
    ASSERT_EQ(views.fileRequests().size(), 1u);
    EXPECT_EQ(views.fileRequests()[0].filter, "HTML Files|*.htm*|All Files|*.*||");
    // The one entry is the mine.html written by SetUp, so a picture or page left behind by the
    // form would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "Close writes nothing";
}

// The description is priced when the snippet is built, so a price changed after the
// description was made reaches both the description and the order.
TEST_F(OwnPageRoute, InsertedButtonsAndDescriptionLeaveEveryOtherByteOfThePage) {
    views.whenOpened(1270, [](HeadlessView& v) {
        EXPECT_EQ(v.text(kCgi), "/cgi-bin/shop.cgi");
        EXPECT_EQ(v.text(kEmail), "orders@acme.test");
        EXPECT_EQ(v.text(kQty), "1");
        // The borders box is checked although the next line finds it hidden, so its state has to
        // be kept apart from its visibility.
        EXPECT_TRUE(v.checked(kAdd) && v.checked(kDisplay) && v.checked(kBorders));
        EXPECT_FALSE(v.isVisible(kBorders) || v.isVisible(kPaymentDesk));
        // The price is 10 while the description is made and becomes 12.50 before Save. A snippet
        // priced too early would therefore show 10 and fail the search for 12.50 further down.
        typeProduct(v, "10");
        v.click(InsertCartForm::kDescription);
        v.type(kPrice, "12.50");
        v.click(InsertCartForm::kSave);
    });
    views.whenOpened(1280, [](HeadlessView& v) {
        EXPECT_EQ(v.text(kCurrency), "$");
        v.type(kImage, "mug.gif");
        v.type(kTitle, "Blue mug");
        v.type(kSubtitle, "Holds a pint");
        v.type(kText, "Glazed.\r\nDishwasher safe.");
        // The trailing blank matters: it is expected both in the page, as "EUR " before the price,
        // and in the stored setting.
        v.type(kCurrency, "EUR ");
        v.click(ProductDescForm::kSave);
    });
    ownCatalogue(
        [](HeadlessView& v) {
            // A position without a length sets the cursor and selects nothing, so the snippet goes
            // between head and tail without replacing a byte.
            v.select(kEditor, kHead.size());
            v.click(OwnCatalogueForm::kInsertCart);
            v.click(OwnCatalogueForm::kSave);
        },
        {dir / "out.html"});
    // The expected snippet is built by the catalogue functions themselves, so the comparison
    // proves the values handed over and the place of insertion. The text typed with CR LF is
    // expected with a bare line feed.
    const auto snippet = catalogue::ownPageSnippet(
        blueMug(), catalogue::DescriptionSnippet{.image = "mug.gif",
                                                 .title = "Blue mug",
                                                 .subtitle = "Holds a pint",
                                                 .description = "Glazed.\nDishwasher safe.",
                                                 .currency = "EUR "});
    // Stops the test here, since the next lines dereference the optional.
    ASSERT_TRUE(snippet);
    EXPECT_NE(snippet->find("EUR </FONT>12.50"), std::string::npos);
    // Head and tail are compared as raw bytes and just the snippet goes through pageFromEditor, so
    // a change to line ends or trailing blanks elsewhere in the page fails the test.
    EXPECT_EQ(trolvane::test::readFile(dir / "out.html"),
              kHead + catalogue::pageFromEditor(*snippet, true) + kTail);
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"Inserting the shopping cart", "Own Catalogue"}));
    EXPECT_EQ(views.messages()[1].text,
              "The pictures of the cart buttons, addtobag.gif and showcart.gif, have been put "
              "beside the page. Transfer them to your webserver with the page, in BINARY mode.");
    EXPECT_TRUE(fs::exists(dir / "addtobag.gif") && fs::exists(dir / "showcart.gif"));
    EXPECT_EQ(s.currencySymbol, "EUR ");
    EXPECT_EQ(views.formsRun(), (std::vector<int>{1260, 1270, 1280}));
}

// On a UTF-8 page the buttons and the description go in as UTF-8, every other byte kept.
TEST_F(OwnPageRoute, InsertedValuesTakeTheEncodingOfAUtf8Page) {
    // The head is plain ASCII, so its byte length is also its length in characters and can serve
    // as the cursor position whatever encoding the editor holds.
    const std::string head = "<HTML>\n<HEAD><META CHARSET=\"utf-8\"></HEAD>\n<BODY>\n";
    const std::string tail = "<P>Caf\xC3\xA9 mugs</P>\n</BODY>\n</HTML>\n";
    // Replaces the page written by SetUp; it has to happen before ownCatalogue() runs the form on
    // that name.
    std::ofstream(dir / "mine.html", std::ios::binary) << head + tail;
    views.whenOpened(1270, [](HeadlessView& v) {
        typeProduct(v);
        // The single byte E9 is the accented e of the Windows code page. In the page it has to
        // become the two bytes C3 A9.
        v.type(kName, "Caf\xE9 mug");
        v.click(InsertCartForm::kDescription);
        v.click(InsertCartForm::kSave);
    });
    views.whenOpened(1280, [](HeadlessView& v) {
        v.type(kTitle, "Caf\xE9 mug");
        // Byte 80 is the euro sign in the Windows code page, expected in the page as E2 82 AC.
        v.type(kCurrency, "\x80");
        v.click(ProductDescForm::kSave);
    });
    ownCatalogue(
        [&](HeadlessView& v) {
            v.select(kEditor, head.size());
            v.click(OwnCatalogueForm::kInsertCart);
            v.click(OwnCatalogueForm::kSave);
        },
        {dir / "out.html"});
    const std::string page = trolvane::test::readFile(dir / "out.html");
    // Has to hold before the inserted part is cut out: the lengths subtracted next make sense only
    // when head and tail are both in place.
    ASSERT_TRUE(page.starts_with(head) && page.ends_with(tail)) << page;
    const std::string inserted = page.substr(head.size(), page.size() - head.size() - tail.size());
    EXPECT_TRUE(trolvane::isValidUtf8(inserted)) << inserted;
    EXPECT_NE(inserted.find("\xE2\x82\xAC"), std::string::npos) << "the euro sign as UTF-8";
    EXPECT_NE(inserted.find("Caf\xC3\xA9 mug"), std::string::npos);
}

TEST_F(OwnPageRoute, ASelectionIsReplacedAndTheFirstLineNeedsAYes) {
    views.whenOpened(1270, [](HeadlessView& v) {
        typeProduct(v);
        v.check(kAdd, false);
        v.click(InsertCartForm::kSave);
    });
    // The answers are taken in this order: OK to the question about the insertion, then Yes to the
    // doubt about a place in the first line.
    views.answerMessage(IDOK);
    views.answerMessage(IDYES);
    ownCatalogue(
        [](HeadlessView& v) {
            // Selects the six characters of "<HTML>". They lie in the first line, which brings up
            // the second question, and the snippet takes their place.
            v.select(kEditor, 0, std::string("<HTML>").size());
            v.click(OwnCatalogueForm::kInsertCart);
            v.click(OwnCatalogueForm::kSave);
        },
        {dir / "mine.html"});
    auto mug = blueMug();
    mug.addToCart = false;
    // No description was made, hence the nullopt. The rest of the page starts at offset 6, so the
    // CR LF that followed the replaced tag is still expected.
    EXPECT_EQ(trolvane::test::readFile(dir / "mine.html"),
              catalogue::pageFromEditor(*catalogue::ownPageSnippet(mug, std::nullopt), true) +
                  kPage.substr(std::string("<HTML>").size()))
        << "the page may be written over itself";
    EXPECT_EQ(captions(), (std::vector<std::string>{"Inserting the shopping cart",
                                                    "Wrong Insert point?", "Own Catalogue"}));
    EXPECT_FALSE(s.addToCart) << "Save copies the buttons for the rest of the run";
    EXPECT_TRUE(fs::exists(dir / "showcart.gif"));
    EXPECT_FALSE(fs::exists(dir / "addtobag.gif")) << "only the pictures the page shows";
}

// Every way of backing out leaves the editor as it was and copies nothing.
TEST_F(OwnPageRoute, BackingOutInsertsNothing) {
    // A case with a null insertCart stops at a question, before the Insert Cart form opens. The
    // cursor 3 lies inside "<HTML>" and so calls up the second question; kHead.size() does not.
    const struct {
        const char* what;
        std::vector<int> answers;
        std::function<void(HeadlessView&)> insertCart;
        std::size_t cursor;
    } cases[] = {
        {"Cancel to the first question", {IDCANCEL}, nullptr, kHead.size()},
        {"No to the wrong insert point", {IDOK, IDNO}, nullptr, 3},
        {"Insert Cart cancelled",
         {IDOK},
         [](HeadlessView& v) {
             typeProduct(v);
             v.click(InsertCartForm::kCancel);
         },
         kHead.size()},
        {"neither button",
         {IDOK},
         [](HeadlessView& v) {
             // The price is not a number on purpose: with both buttons unchecked, Save still has
             // to end without inserting anything.
             typeProduct(v, "not checked");
             v.check(kAdd, false);
             v.check(kDisplay, false);
             v.click(InsertCartForm::kSave);
         },
         kHead.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one view manager, so each queues exactly the answers it uses; one left
        // over would be given to the next case.
        for (int a : c.answers) views.answerMessage(a);
        if (c.insertCart)
            views.whenOpened(1270, c.insertCart);
        std::string after;
        ownCatalogue([&](HeadlessView& v) {
            v.select(kEditor, c.cursor);
            v.click(OwnCatalogueForm::kInsertCart);
            after = v.text(kEditor);
            v.click(OwnCatalogueForm::kClose);
        });
        EXPECT_EQ(after, kPage);
        EXPECT_EQ(s.cartScriptAddress, "/cgi-bin/shop.cgi");
    }
}

// A value that would be cut short, or one the cart cannot take, keeps the form open with a
// message naming the field; the corrected value goes in (a price with a decimal comma as the
// price with its point).
TEST_F(OwnPageRoute, InsertCartRefusesWhatWouldChangeTheOrder) {
    // The length cases are one character over the limit: 8 against 7, 16 against 15, 64 against
    // 63. The text is just the beginning of the expected message, and "1,5,0" shows that a second
    // comma is not taken for a decimal one.
    const struct {
        int field;
        std::string typed, caption, text;
    } cases[] = {
        {kPrice, "12345.50", "Product price too long", "The unit price may have at most 7"},
        {kCatNo, std::string(16, 'C'), "Catalogue number too long",
         "The catalogue number may have at most 15"},
        {kName, std::string(64, 'N'), "Product name too long",
         "The product name may have at most 63"},
        {kQty, "12345678", "Quantity too long", "The default quantity may have at most 7"},
        {kPrice, "1,5,0", "Price not valid", "The price, \"1,5,0\", is not a number."},
        {kPrice, "", "Price not valid", "The price, \"\", is not a number."},
        {kQty, "-1", "Quantity not valid", "The default quantity, \"-1\", is not a whole"},
        {kQty, "0", "Quantity not valid", "The default quantity, \"0\", is not a whole"},
        {kQty, "two", "Quantity not valid", "The default quantity, \"two\", is not a whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption + " for \"" + c.typed + "\"");
        // Messages pile up over the cases, so each case counts from here: the question about the
        // insertion lands at this index and the refusal at the next.
        const std::size_t before = views.messages().size();
        views.answerMessage(IDOK);
        views.whenOpened(1270, [&](HeadlessView& v) {
            typeProduct(v);
            // Overwrites one field after all have valid values, so the refusal can come from that
            // field alone.
            v.type(c.field, c.typed);
            v.click(InsertCartForm::kSave);
            EXPECT_TRUE(v.isOpen());
            // Types all four fields again, which repairs whichever one the case spoiled.
            typeProduct(v, "12,50");
            v.click(InsertCartForm::kSave);
            EXPECT_FALSE(v.isOpen());
        });
        std::string after;
        ownCatalogue([&](HeadlessView& v) {
            v.select(kEditor, kHead.size());
            v.click(OwnCatalogueForm::kInsertCart);
            after = v.text(kEditor);
        });
        ASSERT_EQ(views.messages().size(), before + 2);
        EXPECT_EQ(views.messages()[before + 1].caption, c.caption);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the text.
        EXPECT_EQ(views.messages()[before + 1].text.rfind(c.text, 0), 0u)
            << views.messages()[before + 1].text;
        // The order is a list separated by commas, so a price left as 12,50 would add a field to
        // it; it has to arrive as 12.50.
        EXPECT_NE(after.find("|orders@acme.test,2,12.50,Blue mug,M-1|"), std::string::npos);
    }
}

TEST_F(OwnPageRoute, PagesThatCannotBeReadOrWrittenAreReported) {
    fs::create_directories(dir / "folder.html" / "x");  // a folder where a file should be
    // One byte more than the 32767 the editor can hold.
    std::ofstream(dir / "big.html", std::ios::binary) << std::string(32768, 'b');
    ownCatalogue(
        [](HeadlessView& v) {
            v.click(OwnCatalogueForm::kReadPage);  // cannot be read
            v.click(OwnCatalogueForm::kReadPage);  // too big
            v.click(OwnCatalogueForm::kSave);      // cannot be written
            EXPECT_TRUE(v.isOpen());
            // Two failed reads and a failed write have gone before, and the editor still has to
            // hold the page it opened with.
            EXPECT_EQ(v.text(kEditor), kPage);
            v.click(OwnCatalogueForm::kClose);
        },
        {dir / "folder.html", dir / "big.html", dir / "folder.html"});
    EXPECT_EQ(captions(), (std::vector<std::string>{"File Read Error.", "File Read Error.",
                                                    "File Write Error."}));
    EXPECT_EQ(views.messages()[0].text, "Unable to open the file for reading.");
    EXPECT_EQ(views.messages()[2].text, "Unable to open the file for writing.");
    EXPECT_TRUE(fs::is_directory(dir / "folder.html"));
}

}  // namespace
