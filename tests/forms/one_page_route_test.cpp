/*
 * Drives the chooser (1250), the product list form (1410) and the one-page form (800) through
 * scripted clicks, and checks the files, settings and messages they leave behind. A test queues
 * its scripts by form number, along with the answers for message boxes and file dialogs, and then
 * runs a form; the queued scripts run inside that call as one form opens the next. Saving the list
 * form leaves the products in zqv1.tmp, the page form works them into the page text, and saving
 * that form writes the HTML file and removes zqv1.tmp. The working folder and the settings s are
 * shared by the forms of a test, so what one form stores the next one sees.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "forms/catalogue_chooser.h"
#include "forms/headless/headless.h"
#include "forms/one_page_form.h"
#include "forms/product_list_form.h"
#include "tests/support/form_fixture.h"

namespace fs = std::filesystem;
using namespace trolvane;

namespace {

// The one-page route from the chooser, in a fresh working directory.
class OnePageRoute : public trolvane::test::FormTest {
  protected:
    // With an order address present, Save in the list form goes straight on to its other checks.
    // The test of the missing address clears it again.
    void SetUp() override { s.orderEmail = "orders@shop.test"; }
    // The list and page forms open while this call is running, so their scripts and the dialog
    // answers must be queued before it. The script handed in belongs to the chooser itself.
    void runChooser(std::function<void(HeadlessView&)> inChooser) {
        runForm<CatalogueChooser>(1250, std::move(inChooser));
    }
};

// The click on Close after the list was cancelled is part of the check: it needs control to come
// back to the chooser's own script.
TEST_F(OnePageRoute, CancellingTheListReturnsToTheChooser) {
    views.whenOpened(1410, [](HeadlessView& v) { v.click(ProductListForm::kCancel); });
    runChooser([](HeadlessView& v) {
        v.click(CatalogueChooser::kOnePageCatalogue);
        v.click(CatalogueChooser::kClose);
    });
    // Forms are listed in the order they opened. No 800 at the end means a cancelled list does not
    // lead to the page form.
    EXPECT_EQ(views.formsRun(), (std::vector<int>{1250, 1410}));
}

// The whole route with one list: type, save, look at the page form, save the page. The tax
// setting, the title and the awkward product name each leave a trace that is checked in the
// written file.
TEST_F(OnePageRoute, SavedListIsInsertedIntoTheSavedPageOnce) {
    s.chargeTax = true;
    // The three columns are matched by row, so A1 costs 5.00 and is the Pen, and B2 costs 7.50 and
    // is the mug. Field 454 holds the page title.
    views.whenOpened(1410, [](HeadlessView& v) {
        v.type(452, "A1\r\nB2");
        v.type(453, "5.00\r\n7.50");
        v.type(451, "Pen\r\nTom's \"best\" mug");
        v.type(454, "Stationery");
        v.click(ProductListForm::kSave);
    });
    views.answerFile((dir / "shop.html").string());
    views.whenOpened(800, [](HeadlessView& v) {
        // Control numbers count per form: 451 is the column of names in the list form but the text
        // of the page here. The title typed in the list form must already be in it before anything
        // is saved.
        EXPECT_NE(v.text(451).find("<TITLE>Stationery</TITLE>"), std::string::npos);
        EXPECT_FALSE(v.isEnabled(453)) << "the title is shown, not edited";
        v.click(OnePageForm::kSave);
    });
    runChooser([](HeadlessView& v) {
        v.click(CatalogueChooser::kOnePageCatalogue);
        v.click(CatalogueChooser::kClose);
    });

    EXPECT_EQ(views.formsRun(), (std::vector<int>{1250, 1410, 800}));
    const std::string page = trolvane::test::readFile(dir / "shop.html");
    // The apostrophe and both quotes each become one space and the existing spaces stay, so there
    // are two spaces on either side of "best".
    EXPECT_NE(page.find("Tom s  best  mug"), std::string::npos);
    // The list belongs above the display table. The check before this one makes sure the name was
    // found at all.
    EXPECT_LT(page.find("Tom s  best  mug"),
              page.find("<!-- ZQV Display table - Begin; DO NOT ALTER -->"));
    EXPECT_NE(page.find("<SELECT NAME=taxRate"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "zqv1.tmp")) << "the list is consumed";
    EXPECT_TRUE(fs::exists(dir / "ordrstat.html"));
    EXPECT_EQ(s.catalogTitle, "Stationery");
    // An assertion that ends the test, because back() on an empty list would be undefined.
    ASSERT_FALSE(views.messages().empty());
    EXPECT_EQ(views.messages().back().caption, "Catalog created");
    // Pairs of a label and its pattern, separated by bars and closed by two bars.
    EXPECT_EQ(views.fileRequests().back().filter, "HTML Files|*.htm*|All Files|*.*||");
    EXPECT_TRUE(views.fileRequests().back().confirmOverwrite);
}

// The message of the saved page names each product whose name the page and the order mails show
// changed, once: a page saved again without a new list names none.
TEST_F(OnePageRoute, TheSavedPageNamesTheProductsWhoseNamesItShowsChanged) {
    views.whenOpened(1410, [](HeadlessView& v) {
        v.type(452, "A1\r\nB2\r\nC3");
        v.type(453, "5.00\r\n7.50\r\n9");
        // One name without special characters and two with them, so the note must leave out Pen
        // and list the others in row order.
        v.type(451, "Pen\r\nStoneware mug, \"Linden\"\r\nTom's jug");
        v.click(ProductListForm::kSave);
    });
    views.answerFile((dir / "shop.html").string());
    views.whenOpened(800, [](HeadlessView& v) { v.click(OnePageForm::kSave); });
    runChooser([](HeadlessView& v) {
        v.click(CatalogueChooser::kOnePageCatalogue);
        v.click(CatalogueChooser::kClose);
    });
    ASSERT_FALSE(views.messages().empty());
    // This refers into the recorded messages, so it is used before the second save below adds
    // another one; the later checks call back() afresh.
    const std::string& text = views.messages().back().text;
    // In the first name the comma, the space after it and the opening quote give three spaces, and
    // the closing quote leaves one at the end. The quotes around the shown name make that last
    // space visible.
    const std::string note =
        "\n\nCommas, quotes, apostrophes, vertical bars and equals signs would break the page's "
        "order buttons, so they are shown as spaces in these product names, on the page and in "
        "the order mails:\n"
        "   Stoneware mug, \"Linden\"   is shown as   'Stoneware mug   Linden '\n"
        "   Tom's jug   is shown as   'Tom s jug'";
    // Guards the subtraction below: sizes are unsigned, so a shorter text would wrap round to a
    // huge start position and substr would throw. Comparing the tail also proves that nothing
    // follows the note.
    ASSERT_GE(text.size(), note.size());
    EXPECT_EQ(text.substr(text.size() - note.size()), note);
    EXPECT_NE(trolvane::test::readFile(dir / "shop.html").find("Stoneware mug   Linden "),
              std::string::npos);

    views.answerFile((dir / "again.html").string());
    // Runs the page form directly, without the list form before it. The first save has used up the
    // list, so this one brings in no new names to report.
    runForm<OnePageForm>(800, [](HeadlessView& v) { v.click(OnePageForm::kSave); });
    EXPECT_EQ(views.messages().back().caption, "Catalog created");
    EXPECT_EQ(views.messages().back().text.find("is shown as"), std::string::npos);
}

// While the cart script checks prices, Save keeps the page's products in the price list beside
// it and the closing message says where that list goes.
TEST_F(OnePageRoute, SavedPageKeepsItsPricesWhileTheyAreChecked) {
    s.checkPrices = true;
    views.whenOpened(1410, [](HeadlessView& v) {
        v.type(452, "A1\r\nB2");
        v.type(453, "5.00\r\n7.50");
        v.type(451, "Pen\r\nInk");
        v.click(ProductListForm::kSave);
    });
    views.answerFile((dir / "shop.html").string());
    views.whenOpened(800, [](HeadlessView& v) { v.click(OnePageForm::kSave); });
    runChooser([](HeadlessView& v) {
        v.click(CatalogueChooser::kOnePageCatalogue);
        v.click(CatalogueChooser::kClose);
    });

    const std::string list = trolvane::test::readFile(dir / "catalog-prices.txt");
    // The leading line break ties A1 to the start of a line, and the single string requires both
    // products to stand next to each other in the order typed. The price is kept as 5.00, not
    // shortened to 5.
    EXPECT_NE(list.find("\nA1|Pen|5.00|0|0\nB2|Ink|7.50|0|0\n"), std::string::npos) << list;
    ASSERT_FALSE(views.messages().empty());
    EXPECT_EQ(views.messages().back().caption, "Catalog created");
    EXPECT_NE(views.messages().back().text.find(
                  "\n   Price list, " + (dir / "catalog-prices.txt").string() +
                  ": transfer it in ASCII mode into the folder of the CGI file"),
              std::string::npos)
        << views.messages().back().text;
}

// A product that another page of the folder offers at another price: the page is saved, the
// price list is kept as it was, and the message names the product, both pages and prices.
TEST_F(OnePageRoute, PriceConflictWithAnotherPageKeepsTheList) {
    s.checkPrices = true;
    {
        // The braces around these streams close both files, so their content is on disk before a
        // form reads it. Binary mode keeps each line break a single byte, as the exact comparison
        // further down expects.
        std::ofstream page(dir / "pen.html", std::ios::binary);
        // The hidden order field offers Pen, number A1, at 4.00, the same price as in the stored
        // list. The list typed below asks 5.00 for the same number, which makes the conflict.
        page
            << "<FORM METHOD=POST ACTION=/cgi-bin/shop.cgi>\n"
               "<INPUT TYPE=hidden NAME=orderproducts VALUE=\"|orders@shop.test,1,4.00,Pen,A1|\">\n"
               "</FORM>\n";
        std::ofstream list(dir / "catalog-prices.txt", std::ios::binary);
        list << "# page: pen.html\nA1|Pen|4.00|0|0\n";
    }
    views.whenOpened(1410, [](HeadlessView& v) {
        v.type(452, "A1\r\nB2");
        v.type(453, "5.00\r\n7.50");
        v.type(451, "Pen\r\nInk");
        // Buttons are pressed by number in this test. 205 stands for different buttons in
        // different forms: it saves the page in form 800 and starts the one-page route in the
        // chooser.
        v.click(202);
    });
    views.answerFile((dir / "shop.html").string());
    views.whenOpened(800, [](HeadlessView& v) { v.click(205); });
    runChooser([](HeadlessView& v) {
        v.click(205);
        v.click(206);
    });
    EXPECT_TRUE(fs::exists(dir / "shop.html"));
    // Ink has no conflict, yet it is missing here too: one conflicting product keeps the whole
    // list from being changed, while the page itself is still written.
    EXPECT_EQ(trolvane::test::readFile(dir / "catalog-prices.txt"),
              "# page: pen.html\nA1|Pen|4.00|0|0\n");
    ASSERT_FALSE(views.messages().empty());
    EXPECT_EQ(views.messages().back().caption, "Price Conflict");
    EXPECT_EQ(views.messages().back().text,
              "The page has been written, but its price list, " +
                  (dir / "catalog-prices.txt").string() +
                  ", has been kept as it was: \"Pen\" (catalogue number A1) costs 4.00 on "
                  "pen.html and 5.00 on shop.html. The CGI takes a product at one price only and "
                  "would refuse the orders of the other page: please give it the same price on "
                  "every page and save again.");
}

// Four presses of Save, each getting one step further: the address message, the mismatch question
// answered no, the same question answered yes and then the price refusal, and finally success. The
// fixed order of the checks is what lets the queued answers fit.
TEST_F(OnePageRoute, MissingAddressAndColumnMismatchAreAskedInOrder) {
    s.orderEmail.clear();
    // Answers are used up in the order queued, whichever box asks, so a check that moved or asked
    // once more would shift all later ones.
    views.answerMessage(IDOK);   // the address message: stay
    views.answerMessage(IDNO);   // the mismatch question: stay
    views.answerMessage(IDYES);  // ... and again: go on
    views.whenOpened(1410, [](HeadlessView& v) {
        // Three names and three numbers against two prices: this raises the mismatch question, and
        // it leaves row 3 without a price.
        v.type(451, "Pen\r\nInk\r\nPad");
        v.type(453, "1\r\n2");
        v.type(452, "A\r\nB\r\nC");
        v.click(ProductListForm::kSave);
        // A failed ASSERT inside a script returns from that lambda alone; the test body goes on
        // after it.
        ASSERT_TRUE(v.isOpen());
        v.type(455, "me@shop.test");
        v.click(ProductListForm::kSave);
        ASSERT_TRUE(v.isOpen());
        v.click(ProductListForm::kSave);  // past the question, the row without a price is refused
        ASSERT_TRUE(v.isOpen());
        v.type(453, "1\r\n2\r\n3");
        v.click(ProductListForm::kSave);
    });
    views.whenOpened(800, [](HeadlessView& v) { v.click(OnePageForm::kClose); });
    runChooser([](HeadlessView& v) { v.click(CatalogueChooser::kOnePageCatalogue); });

    // The fourth press of Save adds no message, since by then all three columns have three rows.
    ASSERT_EQ(views.messages().size(), 4u);
    EXPECT_EQ(views.messages()[0].caption, "E_Mail address missing");
    EXPECT_EQ(views.messages()[1].caption, "Products, price and cat.no. mismatch");
    EXPECT_EQ(views.messages()[3].caption, "Price not valid");
    EXPECT_EQ(s.enquiryEmail, "me@shop.test");
    EXPECT_TRUE(fs::exists(dir / "zqv1.tmp")) << "closing the page form keeps the list waiting";
}

// Save refuses a row whose price is not a plain number, naming the row and the text typed,
// and keeps the form open with everything in it, a decimal comma shown as the point it is
// kept as; a plain price reaches the page unchanged.
TEST_F(OnePageRoute, PricesMustBePlainNumbers) {
    // The default for kept lets a row leave it out; an empty one means the page must show the
    // price exactly as typed.
    struct Case {
        std::string price;
        bool accepted;
        std::string kept = {};  // when it is not the price as typed
    };
    // One comma counts as the decimal point, so "12,50" is kept as 12.50. "12,5,0" and "1.234,50"
    // would end up with two points and are refused, as are an empty price, a sign and a currency
    // character. The last literal is in two pieces because a hex escape swallows every hex digit
    // after it, and the 5 would become part of it.
    const Case cases[] = {{"12.50", true},
                          {"12", true},
                          {"0.5", true},
                          {"12,50", true, "12.50"},
                          {"12,5,0", false},
                          {"1.234,50", false},
                          {"", false},
                          {"1.2.3", false},
                          {"-3", false},
                          {"\xA3"
                           "5",
                           false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // A manager of its own for each case: a refused case leaves its file answer and its script
        // for form 800 unused, and these must not reach the next case.
        HeadlessViewManager manager;
        FormContext routeContext{manager, shop};
        const fs::path page = dir / "shop.html";
        // The folder is shared by all cases, so a page from an accepted case would otherwise make
        // the check for a refused one fail.
        fs::remove(page);
        manager.answerFile(page.string());
        manager.whenOpened(1410, [&](HeadlessView& v) {
            v.type(452, "A0\r\nA1");
            // Row 1 is valid in each case, so the row number in the refusal comes from row 2,
            // counted from one.
            v.type(453, "1,5\r\n" + c.price);
            v.type(451, "First\r\nPen");
            v.click(ProductListForm::kSave);
            // Save has closed the form for an accepted price, so there is nothing left to cancel.
            if (c.accepted)
                return;
            EXPECT_TRUE(v.isOpen());
            // The decimal comma of row 1 is already shown as a point although Save was refused,
            // while the refused text of row 2 stands as typed: "12,5,0" keeps its commas.
            EXPECT_EQ(v.text(453), "1.5\r\n" + c.price);
            v.click(ProductListForm::kCancel);
        });
        manager.whenOpened(800, [](HeadlessView& v) { v.click(OnePageForm::kSave); });
        manager.whenOpened(1250, [](HeadlessView& v) {
            v.click(CatalogueChooser::kOnePageCatalogue);
            v.click(CatalogueChooser::kClose);
        });
        // Built by hand because the fixture's helper runs with its own views, not with the manager
        // of this case.
        CatalogueChooser chooser(routeContext, nullptr);
        chooser.Execute();
        if (c.accepted) {
            const std::string written = trolvane::test::readFile(page);
            EXPECT_NE(written.find("Value=\"1.5,First,A0\""), std::string::npos);
            // The button value is price, name and number separated by commas, so a price that kept
            // its decimal comma would read as one field too many. For "12,50" the text looked for
            // is Value="12.50,Pen,A1".
            EXPECT_NE(written.find("Value=\"" + (c.kept.empty() ? c.price : c.kept) + ",Pen,A1\""),
                      std::string::npos);
        } else {
            // The refused rows are not in the product table either: Cancel asks first.
            ASSERT_EQ(manager.messages().size(), 2u);
            EXPECT_EQ(manager.messages()[1].caption, "Unsaved products");
            EXPECT_EQ(manager.messages()[0].text,
                      "The price of row 2, \"" + c.price +
                          "\", is not a number. Please type it as digits with at most one "
                          "decimal point, such as 12.50, and press 'Save' again.");
            EXPECT_EQ(manager.messages()[0].caption, "Price not valid");
            EXPECT_FALSE(fs::exists(page));
            EXPECT_FALSE(fs::exists(dir / "zqv1.tmp"));
        }
    }
}

// A price under a cent is asked about once the other checks passed: no keeps the form open
// with nothing written, yes writes it as typed into a page whose script does not round it.
TEST_F(OnePageRoute, APriceUnderACentIsAskedAbout) {
    // Both answers go through the same steps; what differs is whether the form stays open and
    // whether a page gets written.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        HeadlessViewManager manager;
        FormContext routeContext{manager, shop};
        const fs::path page = dir / "shop.html";
        fs::remove(page);
        manager.answerMessage(answer);
        manager.answerFile(page.string());
        manager.whenOpened(1410, [&](HeadlessView& v) {
            v.type(452, "A0\r\nA1");
            v.type(453, "1\r\n0.004");
            v.type(451, "First\r\nSeed");
            v.click(ProductListForm::kSave);
            if (answer == IDYES)
                return;
            EXPECT_TRUE(v.isOpen());
            EXPECT_EQ(v.text(453), "1\r\n0.004");
            v.click(ProductListForm::kCancel);
        });
        manager.whenOpened(800, [](HeadlessView& v) { v.click(OnePageForm::kSave); });
        manager.whenOpened(1250, [](HeadlessView& v) {
            v.click(CatalogueChooser::kOnePageCatalogue);
            v.click(CatalogueChooser::kClose);
        });
        CatalogueChooser chooser(routeContext, nullptr);
        chooser.Execute();
        // A lower bound, as further messages may follow the question, and which ones depends on
        // the answer.
        ASSERT_GE(manager.messages().size(), 1u);
        EXPECT_EQ(manager.messages()[0].caption, "Price under a cent");
        EXPECT_EQ(manager.messages()[0].text,
                  "The price of row 2, \"0.004\", has more than two decimals. Shoppers will be "
                  "charged it exactly as typed, not rounded to cents.\n\nKeep this price ?");
        if (answer == IDNO) {
            EXPECT_FALSE(fs::exists(page));
            EXPECT_FALSE(fs::exists(dir / "zqv1.tmp"));
            // Without a written page there is nothing to read below.
            continue;
        }
        const std::string text = trolvane::test::readFile(page);
        EXPECT_NE(text.find("Value=\"0.004,Seed,A1\""), std::string::npos);
        // Rounding to cents would turn 0.004 into 0.00, so the script of a page with such a price
        // must do without this line.
        EXPECT_EQ(text.find("price = Monify (price);"), std::string::npos);
    }
}

TEST_F(OnePageRoute, OpenFileFillsTheColumnsAndChangesDirectory) {
    fs::create_directories(dir / "lists");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // form opens it. The empty line and the product without a name are there on purpose.
    std::ofstream(dir / "lists" / "products.txt") << "A1 5 Pen\n\nB2 7\n";
    views.answerFile((dir / "lists" / "products.txt").string());
    views.answerFile((dir / "nowhere" / "missing.txt").string());
    std::vector<std::string> columns;
    views.whenOpened(1410, [&](HeadlessView& v) {
        v.click(ProductListForm::kOpenFile);
        // Copied while the form is open, since its fields are out of reach once the script has
        // ended; the checks follow after the run.
        columns = {v.text(452), v.text(453), v.text(451)};
        v.click(ProductListForm::kOpenFile);
        columns.push_back(v.text(451));
        v.click(ProductListForm::kCancel);
    });
    runChooser([](HeadlessView& v) { v.click(CatalogueChooser::kOnePageCatalogue); });
    EXPECT_EQ(columns[0], "A1\nB2\n");
    EXPECT_EQ(columns[1], "5\n7\n");
    // B2 has no name and adds nothing to this column, not even an empty row, and the blank line in
    // the file adds nothing to any of the three.
    EXPECT_EQ(columns[2], "Pen\n");
    // A failed read is reported in the column of names itself. A result of 0 from rfind with start
    // 0 means the text begins with these words.
    EXPECT_EQ(columns[3].rfind("File not found.", 0), 0u);
    // The file that was opened moved the working directory to its folder; the failed second choice
    // did not move it on.
    EXPECT_EQ(fs::current_path(), dir / "lists");
}

// The list form opens twice here: first to choose the existing page, then again from New List
// inside the page form. The two scripts queued for 1410 are used in that order.
TEST_F(OnePageRoute, ExistingPageGetsTheNewListAboveTheDisplayTable) {
    // A page written earlier, with one list already in it.
    std::ofstream(dir / "old.html") << "<HTML>\n<!-- ZQV Display table - Begin; DO NOT ALTER -->\n"
                                       "old table\n<!-- ZQV Display table - End; DO NOT ALTER -->\n"
                                       "</HTML>\n";
    views.answerMessage(IDOK);
    // The first answer is the page to open, the second the name to save under.
    views.answerFile((dir / "old.html").string());
    views.answerFile((dir / "new.html").string());
    views.whenOpened(1410, [](HeadlessView& v) { v.click(ProductListForm::kExistingPage); });
    views.whenOpened(800, [](HeadlessView& v) {
        EXPECT_NE(v.text(451).find("old table"), std::string::npos);
        v.click(OnePageForm::kNewList);  // New List
        // Reached after the second list form has closed, so this saves the page with the kettle
        // already in it.
        v.click(OnePageForm::kSave);
    });
    views.whenOpened(1410, [](HeadlessView& v) {
        v.type(451, "Kettle");
        v.type(453, "20");
        v.type(452, "K1");
        v.click(ProductListForm::kSave);
    });
    runChooser([](HeadlessView& v) { v.click(CatalogueChooser::kOnePageCatalogue); });

    const std::string page = trolvane::test::readFile(dir / "new.html");
    // If the kettle were missing, find would return npos, the largest value there is, and the
    // comparison would fail as well.
    EXPECT_LT(page.find("Kettle"), page.find("<!-- ZQV Display table - Begin"));
    EXPECT_EQ(page.find("old table"), std::string::npos) << "the block is regenerated";
}

// Two tries in one list form, one with a file that is not there and one with a file that is too
// large. After each the list form must still be open for the next click.
TEST_F(OnePageRoute, ExistingPageMessagesForAPageThatCannotBeUsed) {
    const std::string tooBig =
        "File too big (> 32KB) to be read completely.Proceeding with inserting a new list may "
        "create an error.Suggestion: Start with a file containing a smaller list of products and "
        "add to it instead of trying to add to a file containing a larger list.";
    // 40001 characters at least, well over the 32 KB named in the warning.
    std::ofstream(dir / "big.html") << std::string(40000, 'x') + "\n";
    views.answerMessage(IDOK);  // the existing-page explanation
    views.answerFile((dir / "missing.html").string());
    views.answerMessage(IDOK);  // the read error
    views.answerMessage(IDOK);  // the explanation again
    views.answerFile((dir / "big.html").string());
    views.answerMessage(IDCANCEL);  // the size warning: do not go on
    views.whenOpened(1410, [](HeadlessView& v) {
        v.click(ProductListForm::kExistingPage);
        v.click(ProductListForm::kExistingPage);
        v.click(ProductListForm::kCancel);
    });
    runChooser([](HeadlessView& v) { v.click(CatalogueChooser::kOnePageCatalogue); });
    // The explanation comes first on both tries, so the read error is at index 1 and the size
    // warning at index 3.
    ASSERT_EQ(views.messages().size(), 4u);
    EXPECT_EQ(views.messages()[1].text, "Unable to open the file for reading.");
    EXPECT_EQ(views.messages()[1].caption, "File Read Error.");
    EXPECT_EQ(views.messages()[3].text, tooBig);
    EXPECT_EQ(views.formsRun(), (std::vector<int>{1250, 1410})) << "no page form opened";
}

// Every file dialog moves the working directory; the list goes into the page saved in
// another folder all the same, and its file is taken from where it was saved.
TEST_F(OnePageRoute, TheListFindsAPageSavedInAnotherFolder) {
    fs::create_directories(dir / "lists");
    fs::create_directories(dir / "site");
    std::ofstream(dir / "lists" / "products.txt") << "A1 5 Pen\nB2 7 Ink\n";
    // Opening the list moves the working directory to lists, and zqv1.tmp is saved there. Choosing
    // the page then moves it to site, so a lookup by bare file name would miss the list.
    views.answerFile((dir / "lists" / "products.txt").string());
    views.answerFile((dir / "site" / "shop.html").string());
    views.whenOpened(1410, [](HeadlessView& v) {
        v.click(ProductListForm::kOpenFile);
        v.click(ProductListForm::kSave);
    });
    views.whenOpened(800, [](HeadlessView& v) { v.click(OnePageForm::kSave); });
    runChooser([](HeadlessView& v) {
        v.click(CatalogueChooser::kOnePageCatalogue);
        v.click(CatalogueChooser::kClose);
    });
    // Ink is in the last row, so finding it shows that the list was read through to its end.
    EXPECT_NE(trolvane::test::readFile(dir / "site" / "shop.html").find("Ink"), std::string::npos);
    // Both folders are checked: the file must be removed where it was written, and no second copy
    // may appear beside the page.
    EXPECT_FALSE(fs::exists(dir / "lists" / "zqv1.tmp")) << "the list is consumed";
    EXPECT_FALSE(fs::exists(dir / "site" / "zqv1.tmp"));
}

}  // namespace
