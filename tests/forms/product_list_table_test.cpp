// The Product List form over the shop's product table: it opens with the table's rows, its
// Save writes them back, and closing with rows the table does not hold asks first.
#include <gtest/gtest.h>

#include "core/products.h"
#include "forms/catalogue_chooser.h"
#include "forms/headless/headless.h"
#include "forms/insert_cart_form.h"
#include "forms/product_list_form.h"
#include "forms/product_page_form.h"
#include "tests/support/form_fixture.h"

namespace fs = std::filesystem;
using namespace trolvane;
using trolvane::test::readFile;
using trolvane::test::writeFile;

namespace {

// Keeps the product table in a folder of its own for each test and reads it back from disk, so the
// checks see what was written and not what the form holds.
class ProductListTable : public trolvane::test::FormTest {
  protected:
    void SetUp() override {
        s.orderEmail = "orders@shop.test";
        // The forms look for products.csv in the folder of this settings file, so the path has to
        // point into dir although no such file is written here.
        s.iniFile = (dir / "trolvane.ini").string();
    }
    int run(std::function<void(HeadlessView&)> steps) {
        return runForm<ProductListForm>(1410, std::move(steps));
    }
    std::vector<Product> table() { return readProductsFile(dir / "products.csv").products; }
};

}  // namespace

TEST_F(ProductListTable, SavedRowsOpenTheFormAgainWithTheirOtherFieldsKept) {
    writeFile(dir / "products.csv",
              "catalogue number,name,price,picture\r\nA1,Pen,1.00,pen.jpg\r\nB2,Ink,2.00,\r\n");
    run([](HeadlessView& v) {
        // Each box holds one column with a line per product, so the first lines of boxes 452, 453
        // and 451 together make up A1, 1.00, Pen.
        EXPECT_EQ(v.text(452), "A1\nB2\n");
        EXPECT_EQ(v.text(453), "1.00\n2.00\n");
        EXPECT_EQ(v.text(451), "Pen\nInk\n");
        // A1 stays with a new price and B2 gives way to C3. No picture is typed, so pen.jpg can be
        // in the saved row only if Save carries it over from the old one.
        v.type(452, "A1\r\nC3");
        v.type(453, "1.50\r\n3");
        v.type(451, "Pen\r\nPad");
        v.click(ProductListForm::kSave);
        EXPECT_FALSE(v.isOpen());
    });
    EXPECT_TRUE(views.messages().empty());
    EXPECT_TRUE(fs::exists(dir / "zqv1.tmp"));
    const auto rows = table();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][ProductField::Price], "1.50");
    EXPECT_EQ(rows[0][ProductField::Picture], "pen.jpg");
    EXPECT_EQ(rows[1][ProductField::Name], "Pad");

    run([](HeadlessView& v) {
        EXPECT_EQ(v.text(451), "Pen\nPad\n");
        v.click(ProductListForm::kCancel);
        EXPECT_FALSE(v.isOpen()) << "nothing changed: Cancel closes without asking";
    });
    EXPECT_TRUE(views.messages().empty());
}

// Closes the form with a typed row the table lacks. After No the form has to stay open, and once
// the row is emptied again a second Cancel has to close it.
TEST_F(ProductListTable, CancelWithUnsavedRowsAsks) {
    struct Case {
        const char* what;
        int answer;
        bool closeBox;
        bool closed;
    };
    for (const Case c :
         {Case{"No keeps the form", IDNO, false, false}, Case{"Yes closes", IDYES, false, true}}) {
        SCOPED_TRACE(c.what);
        // A manager for each case starts with no messages, so the count of one below belongs to
        // this case.
        HeadlessViewManager manager;
        FormContext formContext{manager, shop};
        manager.answerMessage(c.answer);
        manager.whenOpened(1410, [&](HeadlessView& v) {
            v.type(451, "Pen");
            v.type(453, "1");
            if (c.closeBox)
                v.closeBox();
            else
                v.click(ProductListForm::kCancel);
            EXPECT_EQ(v.isOpen(), !c.closed);
            // Only the No case gets here. No answer is queued for another question, and the
            // message count after the run proves that none was asked.
            if (v.isOpen()) {
                v.type(451, "");
                v.type(453, "");
                v.click(ProductListForm::kCancel);
                EXPECT_FALSE(v.isOpen()) << "emptied again, nothing is lost";
            }
        });
        ProductListForm form(formContext, nullptr);
        form.Execute();
        ASSERT_EQ(manager.messages().size(), 1u);
        EXPECT_EQ(manager.messages()[0].caption, "Unsaved products");
        EXPECT_EQ(manager.messages()[0].code, MB_YESNO_INFO);
        EXPECT_FALSE(fs::exists(dir / "products.csv"));
    }
}

// A table file that cannot be read whole is never written over by the form.
TEST_F(ProductListTable, TableThatCannotBeReadIsLeftAlone) {
    // The quote opened before the 2 is never closed, so the last row cannot be read. The Pen row
    // above it is sound, yet the form has to open empty and not with part of the table.
    const std::string broken = "name,price\r\nPen,1\r\nInk,\"2\r\n";
    writeFile(dir / "products.csv", broken);
    run([](HeadlessView& v) {
        EXPECT_EQ(v.text(451), "");
        v.type(451, "Pad");
        v.type(453, "3");
        v.type(452, "C");
        v.click(ProductListForm::kSave);
    });
    ASSERT_EQ(views.messages().size(), 1u);
    EXPECT_EQ(views.messages()[0].caption, "Product table");
    EXPECT_EQ(readFile(dir / "products.csv"), broken);
    // The refusal concerns the table alone: the list itself is still saved to the form's own file.
    EXPECT_TRUE(fs::exists(dir / "zqv1.tmp"));
}

TEST_F(ProductListTable, TheChooserOpensTheProductsWindowOnTheShopsTable) {
    views.whenOpened(1250, [](HeadlessView& v) {
        v.click(CatalogueChooser::kProducts);
        v.click(CatalogueChooser::kClose);
    });
    CatalogueChooser(context, nullptr).Execute();
    // The headless views record the path of the table to be edited, which shows that the chooser
    // passed on the one beside the settings file.
    EXPECT_EQ(views.productsEdited(), (std::vector<fs::path>{dir / "products.csv"}));
}

// The forms of one product fill their fields from the row of the catalogue number typed.
TEST_F(ProductListTable, OneProductFormsTakeTheRowOfTheTypedCatalogueNumber) {
    // The description of A1 has a line break inside its quotes, so one product spans two lines of
    // the file and has to come back whole.
    writeFile(dir / "products.csv",
              "catalogue number,name,price,picture,description\r\n"
              "A1,Pen,1.00,pen.png,\"Writes.\nBlue ink.\"\r\nB2,Ink,2.50,,\r\n");
    views.whenOpened(1230, [](HeadlessView& v) {
        v.type(460, "B2");
        v.click(ProductPageForm::kFromTable);
        EXPECT_EQ(v.text(458), "2.50");
        EXPECT_EQ(v.text(459), "Ink");
        v.type(460, "A1");
        v.click(ProductPageForm::kFromTable);
        EXPECT_EQ(v.text(459), "Pen");
        EXPECT_EQ(v.text(453), "pen.png");
        EXPECT_EQ(v.text(456), "Writes.\nBlue ink.");
        // Looks up a number the table lacks after a successful lookup, so that there are values in
        // the boxes which a failed one could wrongly clear.
        v.type(460, "Z9");
        v.click(ProductPageForm::kFromTable);
        EXPECT_EQ(v.text(459), "Pen") << "an unknown number changes nothing";
    });
    ProductPageForm(context, nullptr).Execute();
    views.whenOpened(1270, [](HeadlessView& v) {
        v.type(451, "B2");
        v.click(InsertCartForm::kFromTable);
        EXPECT_EQ(v.text(453), "2.50");
        EXPECT_EQ(v.text(454), "Ink");
    });
    InsertCartForm(context, nullptr).Execute();
    // The list has a single caption although four lookups were made, so the three that found their
    // row raised no message.
    const std::vector<std::string> expected = {"Product table"};
    EXPECT_EQ(captions(), expected);
    EXPECT_EQ(views.messages()[0].text,
              "No product of the product table has the catalogue number Z9.");
}
