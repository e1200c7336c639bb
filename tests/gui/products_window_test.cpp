// The Products window on the offscreen platform: the table kept across openings, closing with
// unsaved changes asks, Browse fills the picture, a missing picture is marked, edits undo and
// redo, prices are checked, and a spreadsheet is imported through the mapping dialog, markup
// that would run on the pages only when the owner says so.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/products.h"
#include "core/settings.h"
#include "forms/qt/products_window.h"

using namespace trolvane;
namespace fs = std::filesystem;

namespace {

// Binary mode writes the bytes exactly as given, so \r\n and \n in the tables stay as they are on
// every platform. The stream is a temporary, closed at the end of the statement, so the file is
// complete on return. The folder must already exist, since ofstream creates files but no
// directories.
void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Reads in binary too, so that comparing two results shows any changed byte, line endings
// included.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The enum value serves directly as the column number, both in the model and in the import
// dialog's preview table.
constexpr int kPrice = static_cast<int>(ProductField::Price);
constexpr int kPicture = static_cast<int>(ProductField::Picture);

}  // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which it calls before and
// after each one. The tests share nothing but m_shop, refilled each time, so they can run singly
// or in any order.
class ProductsWindowTest : public QObject {
    Q_OBJECT

    fs::path m_shop;
    fs::path table() const { return m_shop / "products.csv"; }

    // A window whose questions are answered by `answer`, the messages shown kept in `shown`.
    void answering(ProductsWindow& w, QMessageBox::StandardButton answer, QStringList& shown) {
        // The answer is copied but the list is held by reference, so it must be alive whenever the
        // window asks. Calling this again replaces the answer while captions can go on collecting
        // in the same list.
        w.asking().message = [answer, &shown](const QString&, const QString& caption,
                                              QMessageBox::StandardButtons) {
            shown << caption;
            return answer;
        };
    }

  private slots:
    // The process id in the folder name keeps test runs going on at the same time apart. The
    // folder is emptied first in case an earlier run left one of the same name.
    void init() {
        m_shop = fs::temp_directory_path() /
                 ("trolvane-products-" + std::to_string(QCoreApplication::applicationPid()));
        fs::remove_all(m_shop);
        fs::create_directories(m_shop);
        // The rows cover the three picture cases: a file that is there, one that is not, and a web
        // address. The prices 1.00, 12 and 3.5 sort differently as numbers and as text. Tests
        // refer to these rows by number, Pen 0, Ink 1 and Pad 2, so changing them means changing
        // the tests.
        put(table(),
            "catalogue number,name,price,picture\r\nA1,Pen,1.00,pen.png\r\nB2,Ink,12,nope.jpg\r\n"
            "C3,Pad,3.5,https://example.test/pad.jpg\r\n");
        // Not a real image: the tests need the file to exist, not to be readable as a picture.
        put(m_shop / "pen.png", "png");
    }
    void cleanup() { fs::remove_all(m_shop); }

    void tableIsKeptAcrossOpenings() {
        {
            // The inner scope destroys this window before the next one opens, so the 1.25 found
            // there has come through the saved file.
            ProductsWindow w(table());
            QCOMPARE(w.model().rowCount(), 3);
            QVERIFY(w.model().setData(w.model().index(0, kPrice), QStringLiteral("1.25"),
                                      Qt::EditRole));
            QVERIFY(w.save());
        }
        ProductsWindow again(table());
        QCOMPARE(again.model().data(again.model().index(0, kPrice), Qt::DisplayRole).toString(),
                 QStringLiteral("1.25"));
        // A row that was not edited must survive the save as well.
        QCOMPARE(again.model().rows()[1][ProductField::Name], std::string("Ink"));
    }

    void closingWithUnsavedChangesAsks() {
        // Kept to show at the end that neither closing attempt wrote the table.
        const std::string before = bytesOf(table());
        ProductsWindow w(table());
        QStringList shown;
        w.show();
        w.model().removeRow(0);

        answering(w, QMessageBox::Cancel, shown);
        w.reject();
        QVERIFY(w.isVisible());
        // Only the answer changes. The list is the same, so it ends with two captions, one for
        // each attempt to close.
        answering(w, QMessageBox::Discard, shown);
        w.reject();
        QVERIFY(!w.isVisible());
        QCOMPARE(shown, (QStringList{"Unsaved products", "Unsaved products"}));
        QCOMPARE(bytesOf(table()), before);

        ProductsWindow unchanged(table());
        QStringList none;
        // Cancel would keep the window open if it asked, so both the closed window and the empty
        // list show that no question came.
        answering(unchanged, QMessageBox::Cancel, none);
        unchanged.show();
        unchanged.reject();
        QVERIFY(!unchanged.isVisible());
        QVERIFY(none.isEmpty());
    }

    void browseFillsThePictureAndMissingOnesAreMarked() {
        ProductsWindow w(table());
        ProductsModel& m = w.model();
        QVERIFY(!m.pictureMissing(0));
        QVERIFY(m.pictureMissing(1));
        QVERIFY2(!m.pictureMissing(2), "an address on the web is not looked for");
        QVERIFY(!m.data(m.index(1, kPicture), Qt::DecorationRole).isNull());
        QVERIFY(m.data(m.index(0, kPicture), Qt::DecorationRole).isNull());

        // The picture lies in a subfolder, so its stored name must be a path relative to the shop,
        // with a forward slash, and not just the file name.
        fs::create_directories(m_shop / "img");
        put(m_shop / "img" / "ink.jpg", "jpg");
        w.asking().choosePicture = [&] {
            return QString::fromStdString((m_shop / "img" / "ink.jpg").string());
        };
        // The current cell is in column 1, not the picture column: browsing goes by the current
        // row.
        w.view().setCurrentIndex(m.index(1, 1));
        w.browsePicture();
        QCOMPARE(m.rows()[1][ProductField::Picture], std::string("img/ink.jpg"));
        QVERIFY(!m.pictureMissing(1));
        m.undoStack().undo();
        QCOMPARE(m.rows()[1][ProductField::Picture], std::string("nope.jpg"));
    }

    // A picture chosen or imported from outside the shop folder is copied into its pictures
    // folder and named by its place there: asked until the owner says Yes, then for the
    // window's life; No leaves the row alone.
    void picturesFromOutsideAreCopiedIntoTheShop() {
        // A sibling of the shop folder whose path begins with the shop's whole path, so comparing
        // the two as plain text would wrongly take it for a place inside. cleanup removes only
        // m_shop, so the test removes this folder itself.
        const fs::path elsewhere = m_shop.string() + "-elsewhere";
        fs::create_directories(elsewhere);
        put(elsewhere / "Mug photo.jpg", "mug");
        put(elsewhere / "tea.jpg", "tea");
        put(elsewhere / "sheet.csv",
            "Name,Regular price,Images\nTea,3," + (elsewhere / "tea.jpg").string() + "\n");
        // Each pass opens a new window on the same table. Nothing is saved, and No comes first and
        // copies nothing, so the Yes pass starts from an untouched shop.
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            ProductsWindow w(table());
            ProductsModel& m = w.model();
            QStringList asked;
            answering(w, answer, asked);
            w.asking().choosePicture = [&] {
                return QString::fromStdString((elsewhere / "Mug photo.jpg").string());
            };
            w.view().setCurrentIndex(m.index(1, 1));
            w.browsePicture();
            w.asking().chooseFile = [&](bool, const QString&) {
                return QString::fromStdString((elsewhere / "sheet.csv").string());
            };
            // Returning true accepts the import with the column mapping the dialog came up with.
            w.asking().runImport = [](ImportDialog&) { return true; };
            w.importFile();
            if (answer == QMessageBox::No) {
                // Two captions, one from browsing and one from the import: a No is not remembered.
                QCOMPARE(asked,
                         QStringList({"Picture outside the shop", "Picture outside the shop"}));
                QCOMPARE(m.rows()[1][ProductField::Picture], std::string("nope.jpg"));
                // Row 3 is the imported Tea, placed after the three rows of the table. The No
                // refuses the copy, not the row.
                QVERIFY2(m.pictureMissing(3), "a picture outside the folder is marked");
                QVERIFY(!fs::exists(m_shop / "pictures" / "Mug-photo.jpg"));
                continue;
            }
            // One caption for both pictures: the Yes given while browsing covers the import too.
            QCOMPARE(asked, QStringList({"Picture outside the shop"}));
            // The space in "Mug photo.jpg" becomes a hyphen in the copy's name.
            QCOMPARE(m.rows()[1][ProductField::Picture], std::string("pictures/Mug-photo.jpg"));
            QCOMPARE(m.rows()[3][ProductField::Picture], std::string("pictures/tea.jpg"));
            QCOMPARE(bytesOf(m_shop / "pictures" / "tea.jpg"), std::string("tea"));
            QVERIFY(!m.pictureMissing(1) && !m.pictureMissing(3));
        }
        fs::remove_all(elsewhere);
    }

    void editsUndoAndPricesAreChecked() {
        ProductsWindow w(table());
        ProductsModel& m = w.model();
        QStringList shown;
        answering(w, QMessageBox::Ok, shown);
        for (const char* refused : {"12,5,0", "1.234,50", "", "-1", "abc"})
            QVERIFY(!m.setData(m.index(0, kPrice), QString::fromLatin1(refused), Qt::EditRole));
        // One message for each of the five refused texts, and no undo step for any of them.
        QCOMPARE(shown.size(), 5);
        QCOMPARE(m.undoStack().count(), 0);
        // A decimal comma is kept as the point, and the cell shows what is kept.
        QVERIFY(m.setData(m.index(1, kPrice), QStringLiteral("12,50"), Qt::EditRole));
        QCOMPARE(m.rows()[1][ProductField::Price], std::string("12.50"));
        QCOMPARE(m.data(m.index(1, kPrice), Qt::DisplayRole).toString(), QStringLiteral("12.50"));
        // Puts Ink back to 12 and leaves the undo stack at its start, so the steps below are the
        // only ones to undo.
        m.undoStack().undo();

        QVERIFY(m.setData(m.index(0, kPrice), QStringLiteral("2"), Qt::EditRole));
        // Sorted as text, the order would be 3.5, 2, 12, with Pad first and Ink last.
        m.sort(kPrice, Qt::DescendingOrder);  // 12, 3.5, 2: by value, not by text
        QCOMPARE(m.rows()[0][ProductField::Name], std::string("Ink"));
        QCOMPARE(m.rows()[2][ProductField::Name], std::string("Pen"));
        m.moveRow(2, 0);
        m.addRow(1);
        QCOMPARE(m.rowCount(), 4);

        while (m.undoStack().canUndo()) m.undoStack().undo();
        // The price, the sort, the move and the added row have all been taken back, which restores
        // both the values and the order of the file.
        QCOMPARE(m.rows()[0][ProductField::Price], std::string("1.00"));
        QCOMPARE(m.rows()[0][ProductField::Name], std::string("Pen"));
        QCOMPARE(m.rowCount(), 3);
        // Redoes only the oldest step, the price. Had the sort come with it, row 0 would be Ink at
        // 12.
        m.undoStack().redo();
        QCOMPARE(m.rows()[0][ProductField::Price], std::string("2"));
    }

    // A refused price stays in its cell, marked, moving with its row, until it is corrected;
    // the table keeps the price it had, and nothing is saved meanwhile.
    void aRefusedPriceStaysMarkedUntilCorrected() {
        const std::string before = bytesOf(table());
        ProductsWindow w(table());
        ProductsModel& m = w.model();
        QStringList shown;
        answering(w, QMessageBox::Ok, shown);
        // Asks for a new index at each call, because the rows move between the checks.
        const auto shownAt = [&](int row, int role = Qt::DisplayRole) {
            return m.data(m.index(row, kPrice), role);
        };
        QVERIFY(!m.setData(m.index(1, kPrice), QStringLiteral("4,9x"), Qt::EditRole));
        QCOMPARE(shownAt(1).toString(), QStringLiteral("4,9x"));
        QVERIFY(!shownAt(1, Qt::DecorationRole).isNull());
        QVERIFY(shownAt(1, Qt::ToolTipRole).toString().contains(QStringLiteral("not a number")));
        // The cell shows the refused text while the row itself still holds the old price.
        QCOMPARE(m.rows()[1][ProductField::Price], std::string("12"));

        m.addRow(0);
        // The new row pushes Ink from row 1 to row 2, and the refused text must follow it.
        QCOMPARE(shownAt(2).toString(), QStringLiteral("4,9x"));
        m.sort(static_cast<int>(ProductField::Name), Qt::AscendingOrder);  // , Ink, Pad, Pen
        QCOMPARE(shownAt(1).toString(), QStringLiteral("4,9x"));
        // Takes back the sort, then the added row. The refused entry made no undo step of its own,
        // so undoing does not clear it.
        m.undoStack().undo();
        m.undoStack().undo();
        QCOMPARE(shownAt(1).toString(), QStringLiteral("4,9x"));

        QVERIFY(!w.save());
        QCOMPARE(bytesOf(table()), before);
        // The failed save moves the current cell to the price that needs correcting.
        QCOMPARE(w.view().currentIndex(), m.index(1, kPrice));
        QCOMPARE(shown.last(), QStringLiteral("Not a number"));

        QVERIFY(m.setData(m.index(1, kPrice), QStringLiteral("4,95"), Qt::EditRole));
        QCOMPARE(shownAt(1).toString(), QStringLiteral("4.95"));
        QVERIFY(shownAt(1, Qt::DecorationRole).isNull());
        QVERIFY(w.save());
        // Read through a new window, so the price comes from the file just written.
        QCOMPARE(ProductsWindow(table()).model().rows()[1][ProductField::Price],
                 std::string("4.95"));
    }

    // A refused text unsaved is input to lose: closing asks.
    void closingWithARefusedTextAsks() {
        ProductsWindow w(table());
        QStringList shown;
        answering(w, QMessageBox::Cancel, shown);
        w.show();
        // A refused text adds nothing to the undo stack, so closing has to notice it by other
        // means than undoable edits.
        QVERIFY(!w.model().setData(w.model().index(0, kPrice), QStringLiteral("x"), Qt::EditRole));
        w.reject();
        QVERIFY(w.isVisible());
        // Only the last caption counts here, as refusing the text has already shown a message of
        // its own.
        QCOMPARE(shown.last(), QStringLiteral("Unsaved products"));
        answering(w, QMessageBox::Discard, shown);
        w.reject();
        QVERIFY(!w.isVisible());
    }

    // Add puts the keyboard in the new row's first cell, ready to type.
    void addPutsTheCursorInTheNewRow() {
        ProductsWindow w(table());
        w.show();
        // QApplication::focusWidget gives null unless a window of the program is active, so the
        // focus check below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.view().setCurrentIndex(w.model().index(0, kPrice));
        QPushButton* add = nullptr;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Add"))
                add = b;
        QVERIFY(add);
        add->click();
        QCOMPARE(w.view().currentIndex(), w.model().index(1, 0));
        // For a cell being edited, indexWidget returns its open editor, and null when there is
        // none.
        QWidget* editor = w.view().indexWidget(w.model().index(1, 0));
        QVERIFY2(editor, "the new row's first cell is being edited");
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, QStringLiteral("Z9"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's delegate commits on Return through the event loop, after the key press has been
        // handled, so the value is waited for.
        QTRY_COMPARE(w.model().rows()[1][ProductField::CatalogNumber], std::string("Z9"));
    }

    // Every header is shown whole.
    void columnsAreAsWideAsTheirHeaders() {
        ProductsWindow w(table());
        w.show();
        const QHeaderView* header = w.view().horizontalHeader();
        const QFontMetrics metrics(header->font());
        for (int c = 0; c < w.model().columnCount(); ++c) {
            const QString text =
                w.model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // Strictly less, because a width equal to the text would leave no room for the
            // header's margins.
            QVERIFY2(metrics.horizontalAdvance(text) < w.view().columnWidth(c), qPrintable(text));
        }
    }

    void importShowsThePreviewAndRefusedRowsFirst() {
        // B2 is already in the table, D4 has no price and E5 is new: one row to replace, one to
        // refuse and one to add.
        put(m_shop / "export.csv",
            "SKU;Name;Regular price\nB2;Ink refill;2,50\nD4;Nib;\nE5;Eraser;0,80\n");
        ProductsWindow w(table());
        w.asking().chooseFile = [&](bool, const QString&) {
            return QString::fromStdString((m_shop / "export.csv").string());
        };
        // The test macros leave the enclosing function with a plain return, which does not fit a
        // lambda returning bool, so the lambda only records and the checks follow the import. The
        // -1 defaults tell a dialog that was not run from a preview with 0 rows.
        struct Seen {
            int delimiter = -1;
            QString refused;
            int rowsBefore = -1, rowsAfter = -1;
            QString price;
            bool importable = false;
        } seen;
        w.asking().runImport = [&](ImportDialog& d) {
            seen.delimiter = d.delimiterBox()->currentIndex();
            seen.refused = d.refusedLabel()->text();
            seen.rowsBefore = d.previewTable()->rowCount();
            // Ticking the box rebuilds the preview at once, so the count read next already
            // includes 2,50 and 0,80.
            d.decimalCommaBox()->setChecked(true);
            seen.rowsAfter = d.previewTable()->rowCount();
            if (seen.rowsAfter > 0)
                seen.price = d.previewTable()->item(0, kPrice)->text();
            seen.importable = d.importButton()->isEnabled();
            return true;
        };
        w.importFile();
        QCOMPARE(seen.delimiter, 1);  // semicolons found in the header row
        // The header counts as row 1, so D4, the second product, is row 3.
        QVERIFY(seen.refused.contains(QStringLiteral("Row 3 (Nib): no price")));
        QCOMPARE(seen.rowsBefore, 0);  // 2,50 is no price until decimal commas are chosen
        QCOMPARE(seen.rowsAfter, 2);
        QCOMPARE(seen.price, QStringLiteral("2.50"));
        QVERIFY(seen.importable);
        const auto& rows = w.model().rows();
        QCOMPARE(rows.size(), std::size_t{4});
        QCOMPARE(rows[1][ProductField::Name], std::string("Ink refill"));  // replaced in place
        QCOMPARE(rows[3][ProductField::Name], std::string("Eraser"));
        // The whole import is one undo step: the added row goes with a single undo.
        w.model().undoStack().undo();
        QCOMPARE(w.model().rowCount(), 3);
    }

    // A tax rate takes at most the decimals of the shop's rates, typed or imported.
    void taxRateTakesTheDecimalsOfTheShopsRates() {
        Settings shop;
        shop.chargeTax = true;
        // The rates are 19 and 7.5, so the most decimals in use is one, the limit the message
        // below must name.
        shop.taxList = "Standard|19|Reduced|7.5|\n";
        std::ofstream ini(m_shop / "trolvane.ini", std::ios::binary);
        writeSettings(ini, shop);
        // Closing flushes the settings to disk before the window is built and reads them.
        ini.close();
        ProductsWindow w(table());
        ProductsModel& m = w.model();
        QString why;
        // Keeps the text of the message instead of its caption, because the limit is named in the
        // text.
        w.asking().message = [&](const QString& text, const QString&,
                                 QMessageBox::StandardButtons) {
            why = text;
            return QMessageBox::Ok;
        };
        const int rate = static_cast<int>(ProductField::TaxRate);
        QVERIFY(!m.setData(m.index(0, rate), QStringLiteral("20.0000001"), Qt::EditRole));
        QVERIFY2(why.contains(QStringLiteral("at most 1")), qPrintable(why));
        // Two digits after the point, but the trailing zero does not count, so 7.50 passes where
        // 7.25 below does not.
        QVERIFY(m.setData(m.index(0, rate), QStringLiteral("7.50"), Qt::EditRole));

        put(m_shop / "sheet.csv", "Name,Regular price,Tax\nTea,3,7.25\nMug,9,19\n");
        w.asking().chooseFile = [&](bool, const QString&) {
            return QString::fromStdString((m_shop / "sheet.csv").string());
        };
        QString note;
        w.asking().runImport = [&](ImportDialog& d) {
            note = d.refusedLabel()->text();
            return true;
        };
        w.importFile();
        QVERIFY2(note.contains(QStringLiteral("Row 2 (Tea): the tax rate has more decimals")),
                 qPrintable(note));
        // The three rows of the table plus Mug. Tea is refused for its rate.
        QCOMPARE(m.rowCount(), 4);
    }

    // A row holding markup that would run on the pages is left out unless the owner says Yes.
    void importAsksBeforeTakingMarkupThatRuns() {
        put(m_shop / "supplier.csv",
            "SKU,Name,Regular price\nE5,Eraser,1\nF6,<img src=x onerror=alert(1)>,2\n");
        // The same two products as in the sheet above, in the other format the import reads, so
        // both ways in are held to the same question.
        put(m_shop / "supplier.inp",
            ">PRICE:1\n>NAME:Eraser\n>CATNO:E5\n}\n"
            ">PRICE:2\n>NAME:<img src=x onerror=alert(1)>\n>CATNO:F6\n}\n");
        // Every pass has its own window and saves nothing, so each import starts from the three
        // rows of the table.
        for (const auto& [file, answer] : {std::pair{"supplier.csv", QMessageBox::No},
                                           std::pair{"supplier.csv", QMessageBox::Yes},
                                           std::pair{"supplier.inp", QMessageBox::No},
                                           std::pair{"supplier.inp", QMessageBox::Yes}}) {
            ProductsWindow w(table());
            w.asking().chooseFile = [&](bool, const QString&) {
                return QString::fromStdString((m_shop / file).string());
            };
            w.asking().runImport = [](ImportDialog&) { return true; };
            QStringList texts;
            w.asking().message = [&](const QString& text, const QString&,
                                     QMessageBox::StandardButtons) {
                texts << text;
                return answer;
            };
            w.importFile();
            // One question for the import, though the file holds two products: the harmless Eraser
            // raises none.
            QCOMPARE(texts.size(), 1);
            // The owner must be able to judge the row from the message, so it has to give the
            // product's name, the column and what was found there.
            QVERIFY2(texts[0].contains(QStringLiteral("(<img src=x onerror=alert(1)>), column "
                                                      "\"")) &&
                         texts[0].contains(QStringLiteral("\": on...=")),
                     qPrintable(texts[0]));
            // Three rows plus Eraser make 4, and the row with markup makes 5 after a Yes. A No
            // drops that row alone, not the whole import.
            QCOMPARE(w.model().rowCount(), answer == QMessageBox::Yes ? 5 : 4);
        }
    }
};

// Supplies main with the application object that widgets need. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ProductsWindowTest)
#include "products_window_test.moc"
