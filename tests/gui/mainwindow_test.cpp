/*
 * Drives the main window and the forms it opens with clicks, key presses and mouse moves, then
 * checks what the user sees and what reaches the settings and the disk. Qt Test calls init() and
 * cleanup() around each test, so a test starts with a newly built window, fresh settings and no
 * settings file, while the temporary folder and the view manager last for the whole run. Modal
 * forms block the click that opens them, so a test first arms whenModalOpens() with the work to do
 * inside and then clicks; nested calls follow a chain of windows. Results come back through locals
 * captured by reference and are compared once the click has returned. Order matters at the end:
 * the access key check relies on windows opened by earlier tests, and the Exit test ends the event
 * loops.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "app/main_window.h"
#include "app/main_window_bars.h"
#include "core/shop.h"
#include "forms/admin_form.h"
#include "forms/cart_script_form.h"
#include "forms/catalogue_chooser.h"
#include "forms/insert_cart_form.h"
#include "forms/listing_options.h"
#include "forms/one_page_form.h"
#include "forms/own_catalogue_form.h"
#include "forms/preview_form.h"
#include "forms/product_desc_form.h"
#include "forms/product_list_form.h"
#include "forms/publish_form.h"

using namespace trolvane;

namespace {

// Runs `inside` on the next modal window to open, then lets the caller go on.
void whenModalOpens(std::function<void(QWidget*)> inside) {
    // Has to be armed before the call that opens the window. That call does not return until the
    // window closes, but the window's own event loop fires this zero timer. The function object is
    // copied into the timer; the locals it refers to stay alive because the caller is still
    // waiting in its click. A failed QVERIFY in here, or in `inside`, returns from that lambda
    // alone and not from the test.
    QTimer::singleShot(0, [inside] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        inside(modal);
    });
}

// Every label and button of `window` shows its text whole, inside the window, at the
// size the window opened with.
void expectTextsWhole(QWidget* window) {
    // Maps the top right corner of `w` into the window's coordinates, so only the right edge is
    // compared: a widget at x 300 and 120 wide ends at 420 and fits a window 420 or more wide.
    const auto inside = [window](QWidget* w) {
        return w->mapTo(window, QPoint(w->width(), 0)).x() <= window->width();
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QString what = window->objectName() + ": " + label->text().left(40);
        const QRect room = label->contentsRect();
        // A wrapped label is judged by height, a one-line label by width. heightForWidth() counts
        // the frame and contentsRect() leaves it out, so the frame is taken off once for the top
        // and once for the bottom: with a frame of 1 and a wanted height of 34, the contents need
        // 32.
        if (label->wordWrap())
            QVERIFY2(
                room.height() >= label->heightForWidth(label->width()) - 2 * label->frameWidth(),
                qPrintable(what));
        else
            QVERIFY2(room.width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(what));
        QVERIFY2(inside(label), qPrintable(what));
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        const QString what = window->objectName() + ": " + b->text();
        // The size hint covers the text with the style's padding around it, so a button at least
        // that wide has room for its whole caption.
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(what));
        QVERIFY2(inside(b), qPrintable(what));
    }
}

// Finds a control by its number through the object name, at whatever depth below `parent`: id 901
// looks for "control901". The result is null when there is no such button, and most callers use it
// unchecked, so the id must belong to the window passed in.
QAbstractButton* button(QWidget* parent, int id) {
    return parent->findChild<QAbstractButton*>(QStringLiteral("control%1").arg(id));
}

}  // namespace

// Takes the addresses the program opens in a browser.
class BrowserStandIn : public QObject {
    Q_OBJECT

  public:
    // Addresses in the order they were opened; the preview tests read the port and the path from
    // the first.
    QList<QUrl> opened;

  public slots:
    // Must stay a slot with this name, because QDesktopServices finds it by the string "openUrl"
    // given to setUrlHandler().
    void openUrl(const QUrl& url) { opened << url; }
};

// True when something listens on 127.0.0.1:`port`.
bool listening(int port) {
    // Opens a real connection and drops it when the socket goes out of scope. A refused port gives
    // false without using up the two seconds, which are the limit for a port that does not answer.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return socket.waitForConnected(2000);
}

// Records the controls shown as windows.
class WindowsShown : public QObject {
  public:
    // Object names of the offending controls; the test passes when this is still empty.
    QStringList controls;

  protected:
    // Installed on the application, so it sees the events of the objects in the GUI thread before
    // they do. Returning false lets each event go on to its receiver, so watching changes nothing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        // A widget counts as a window when it has no parent or carries a window flag. A numbered
        // control shown in that state was shown before it was placed in its form.
        if (event->type() == QEvent::Show && w && w->isWindow() &&
            w->objectName().startsWith(QStringLiteral("control")))
            controls << w->objectName();
        return false;
    }
};

// The access keys of each window as it is shown: the letter after a single "&" in the
// texts of its buttons, check boxes, frames and labelled boxes.
class AccessKeys : public QObject {
  public:
    // `clashes` holds a readable line for each conflict found, and `windows` the object name of
    // each window checked, once however often it was shown. Both keep growing over the whole run.
    QStringList clashes, windows;

    void check(QWidget* window) {
        // Maps a lower-case key to the text that claimed it, for this one window; the same letter
        // in two windows is no clash.
        QMap<QChar, QString> owners;
        // Takes at most one key from a text, the first that follows a single "&". The loop stops
        // one short of the end, so a trailing "&" claims nothing and text[i + 1] stays in range.
        const auto take = [&](const QString& text) {
            for (int i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != '&')
                    continue;
                // A doubled "&" is a literal ampersand. The extra step here and the loop's own
                // step pass both characters: in "Save && &Close" the pair is skipped and the key
                // is "c".
                if (text[i + 1] == '&') {
                    ++i;
                    continue;
                }
                // Alt keys ignore case, so "&Save" and "&send" both claim "s".
                const QChar key = text[i + 1].toLower();
                if (owners.contains(key))
                    clashes << window->objectName() + ": Alt+" + key + " for \"" + owners[key] +
                                   "\" and \"" + text + "\"";
                // The newest owner replaces the old one, so a third text with the same key is
                // reported against the second.
                owners[key] = text;
                return;
            }
        };
        // findChildren() also reaches into dialogs parented to this window, so the window() test
        // keeps their controls out. isHidden() is asked and not isVisible(), as it tells whether
        // the button itself was hidden, whatever the state of its parents.
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->window() == window && !b->isHidden())
                take(b->text());
        for (QGroupBox* g : window->findChildren<QGroupBox*>())
            if (g->window() == window)
                take(g->title());
        // A label's access key works only through its buddy, the box that receives the focus, so
        // labels without one claim nothing.
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->window() == window && l->buddy())
                take(l->text());
        if (!windows.contains(window->objectName()))
            windows << window->objectName();
    }

  protected:
    // Runs the check at each Show event of a window, so controls added or shown after that are
    // seen only if the window is shown again or check() is called directly.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && w && w->isWindow())
            check(w);
        return false;
    }
};

// Shares one session, view manager and temporary folder between its tests. Qt Test runs the
// private slots in the order they are declared and takes a slot ending in _data as the table of
// rows for the test of the same name.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before the first init(), so the filter is already in place when the first main
    // window is shown.
    void initTestCase() {
        qApp->installEventFilter(&accessKeys);
        // Taken before any test opens a shop, since that changes the process's current directory;
        // cleanup() returns to it.
        workingDirectory = QDir::currentPath();
    }
    void init() {
        // Moves the pointer out of the way, so that a hint a test reads comes from the test's own
        // mouse move.
        QCursor::setPos(5000, 5000);
        // Assigns into the existing object, which keeps the `settings` reference valid while its
        // values go back to their defaults. The window is built afterwards and so starts from
        // these values.
        session = Shop{.folder = QDir::currentPath().toStdString(), .settings = {}};
        // Places the settings file in the temporary folder, so saving never touches a file in the
        // directory the tests run from.
        settings.iniFile = QDir(dir.path()).filePath("trolvane.ini").toStdString();
        frame = std::make_unique<MainWindow>(session, views);
        frame->showMaximized();
        // Geometry, grabs and mouse moves need a window that is really on screen. If the wait
        // fails, init() fails and the test itself is not run.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    void cleanup() {
        // The window goes first, while the session and views it was built on are still as the test
        // left them.
        frame.reset();
        QDir::setCurrent(workingDirectory);  // opening a shop moves it
        // The view manager outlives the test, so the shop folder it was given is reset too.
        views.setShopFolder(QString());
        // Several tests take the existence of this file as proof that something was saved, so one
        // left behind would spoil their result. Other files in the temporary folder stay for later
        // tests.
        QFile::remove(QString::fromStdString(settings.iniFile));
    }

    void startsWithItsFourDockedViews() {
        QCOMPARE(frame->windowTitle(), QStringLiteral("Trolvane"));
        QVERIFY(frame->isMaximized());
        for (const auto& [name, area] : {std::pair{"TopToolbar", Qt::TopToolBarArea},
                                         std::pair{"LeftToolbar", Qt::LeftToolBarArea},
                                         std::pair{"RightToolbar", Qt::RightToolBarArea}}) {
            auto* bar = frame->findChild<QToolBar*>(QString::fromLatin1(name));
            QVERIFY2(bar, name);
            QCOMPARE(frame->toolBarArea(bar), area);
        }
        // The toolbar's buttons are children of the widget behind its view, so they are looked up
        // there and not by way of the QToolBar.
        QWidget* left = QtViewManager::widget(frame->leftToolbar().view());
        int visible = 0;
        for (int id : {LeftToolbar::kCatalogues, LeftToolbar::kListingOptions,
                       LeftToolbar::kCartScript, LeftToolbar::kAdmin})
            visible += button(left, id)->isVisible() ? 1 : 0;
        // Three of the four count as visible, 1 + 1 + 1 + 0: the Admin button stays hidden until
        // orders are recorded.
        QCOMPARE(visible, 3);
        QVERIFY(!button(left, LeftToolbar::kAdmin)->isEnabled());
        auto* hintField = frame->findChild<QLabel*>(QStringLiteral("control701"));
        QVERIFY(hintField && hintField->isVisible());
        QCOMPARE(frame->centralWidget()->palette().color(QPalette::Window), QColor(0, 64, 0));
        frame->grab().save(QStringLiteral("mainwindow.png"));
    }

    // Every button picture is the Breeze theme's at 32 pixels, in the variant that suits the
    // palette: the dark pictures on a light palette, the light ones on a dark palette.
    void buttonPicturesFollowThePalette() {
        // Brings both pictures to one pixel format, since QImage comparison should depend on the
        // pixels and not on how a theme file or an icon happens to store them.
        const auto image = [](const QPixmap& p) {
            return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        QVERIFY(iconFor(Icon::None).isNull());
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(35, 38, 41));
        dark.setColor(QPalette::WindowText, QColor(252, 252, 252));
        // Walks the enumeration by number, so Exit must stay its first picture and Preview its
        // last, with no gaps between. An icon added outside that range is not checked here.
        for (int i = static_cast<int>(Icon::Exit); i <= static_cast<int>(Icon::Preview); ++i) {
            const auto icon = static_cast<Icon>(i);
            const QString name = themePictureName(icon);
            for (const auto& [palette, variant] :
                 {std::pair{light, "breeze"}, std::pair{dark, "breeze-dark"}}) {
                // The palette has to be set before iconFor() is called, because the variant is
                // chosen from the application's palette at that moment.
                QApplication::setPalette(palette);
                const QPixmap theme(QStringLiteral(":/icons/%1/%2.png").arg(variant, name));
                // A wrong resource path gives a null pixmap of size 0x0. Checking the size first
                // reports that by name and keeps two empty images from passing as equal.
                QVERIFY2(theme.size() == QSize(32, 32), qPrintable(name));
                QCOMPARE(image(iconFor(icon).pixmap(32, 32)), image(theme));
            }
        }
        QApplication::setPalette(light);
        QVERIFY(!darkPalette());
        const QPixmap onLight = iconFor(Icon::Help).pixmap(32, 32);
        // Asks for the same icon under the other palette: the picture must change, which it would
        // not if the first one were simply handed out again.
        QApplication::setPalette(dark);
        QVERIFY(darkPalette());
        QVERIFY(image(iconFor(Icon::Help).pixmap(32, 32)) != image(onLight));
        // The palette belongs to the application and not to this window, so it is put back for the
        // tests that follow.
        QApplication::setPalette(light);
    }

    // Controls show inside their windows, never for a moment as windows of their own (on a
    // desktop each would be mapped and unmapped as the window is built).
    void noControlIsShownAsAWindowOfItsOwn() {
        WindowsShown shown;
        // Installed before the window is built, because a control without a parent would be shown
        // during construction.
        qApp->installEventFilter(&shown);
        MainWindow another(session, views);
        another.show();
        QVERIFY(QTest::qWaitForWindowExposed(&another));
        // A modal window is opened as well, so the filter watches both a main window and a form
        // being built.
        whenModalOpens([](QWidget* about) { about->close(); });
        QTest::mouseClick(
            button(QtViewManager::widget(another.topToolbar().view()), TopToolbar::kAbout),
            Qt::LeftButton);
        qApp->removeEventFilter(&shown);
        QCOMPARE(shown.controls, QStringList());
    }

    void pointingAtExitShowsItsHint() {
        QWidget* top = QtViewManager::widget(frame->topToolbar().view());
        // Starts from a corner, so that the next move crosses into the button and raises the
        // events that bring up the hint.
        QTest::mouseMove(frame->windowHandle(), QPoint(1, 1));
        QAbstractButton* exitButton = button(top, TopToolbar::kExit);
        QTest::mouseMove(frame->windowHandle(),
                         exitButton->mapTo(frame.get(), exitButton->rect().center()));
        // The hint arrives through the event loop some time after the move, so the comparison is
        // repeated until it holds or times out.
        QTRY_COMPARE(frame->statusLine().view().text(kHintField), std::string("Exit the program"));
    }

    void hintsInsideAModalFormReachTheStatusLine() {
        std::string shown;
        whenModalOpens([&](QWidget* about) {
            QVERIFY(QTest::qWaitForWindowExposed(about));
            QAbstractButton* close = button(about, AboutWindow::kClose);
            // Gives the button a known text, so the final comparison shows that this window's hint
            // travelled to the main window's status line.
            close->setStatusTip(QStringLiteral("Close the About window"));
            QTest::mouseMove(about->windowHandle(), QPoint(1, 1));
            QTest::mouseMove(about->windowHandle(), close->mapTo(about, close->rect().center()));
            QTRY_VERIFY(!frame->statusLine().view().text(kHintField).empty());
            // Copied while the About window is still open, since the status line may show
            // something else once it has closed.
            shown = frame->statusLine().view().text(kHintField);
            close->click();
        });
        button(QtViewManager::widget(frame->topToolbar().view()), TopToolbar::kAbout)->click();
        QCOMPARE(shown, std::string("Close the About window"));
    }

    void aboutAndHintsOpenAndClose() {
        // One row for each window: the toolbar button that opens it, the button that closes it,
        // the two texts expected and the file for its picture.
        struct Window {
            int button, close;
            QString heading, text, screenshot;
        };
        for (const Window& w : {Window{TopToolbar::kAbout, AboutWindow::kClose, "About Trolvane",
                                       "Version 2.9", "about.png"},
                                Window{TopToolbar::kHints, HintsWindow::kClose, "Hints",
                                       "Brief descriptions of the buttons. ", "hints.png"}}) {
            bool seen = false;
            whenModalOpens([&](QWidget* modal) {
                QVERIFY(QTest::qWaitForWindowExposed(modal));
                QCOMPARE(modal->findChild<QLabel*>("control901")->text(), w.heading);
                QCOMPARE(modal->findChild<QLabel*>("control902")->text(), w.text);
                expectTextsWhole(modal);
                modal->grab().save(w.screenshot);
                // Set after the checks: a check that fails leaves the lambda early, `seen` stays
                // false and the test fails below as well.
                seen = true;
                button(modal, w.close)->click();
            });
            button(QtViewManager::widget(frame->topToolbar().view()), w.button)->click();
            QVERIFY(seen);
            // The click returned because its window closed; no other modal window may have been
            // left open behind it.
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    void everyFormOpensFromTheToolbarsAndTheChooser() {
        QWidget* left = QtViewManager::widget(frame->leftToolbar().view());
        QStringList opened;
        // Makes the handler for a form that only needs to be looked at. The name and button id are
        // captured by value because they are parameters of this call, gone by the time the handler
        // runs; `opened` belongs to the test and is captured by reference.
        auto screenshotThenClose = [&](QString name, int closeButton) {
            return [&, name, closeButton](QWidget* form) {
                QVERIFY(QTest::qWaitForWindowExposed(form));
                opened << form->objectName();
                expectTextsWhole(form);
                form->grab().save(name);
                button(form, closeButton)->click();
            };
        };
        // The chooser, and from it the Product List.
        whenModalOpens([&](QWidget* chooser) {
            QVERIFY(QTest::qWaitForWindowExposed(chooser));
            opened << chooser->objectName();
            expectTextsWhole(chooser);
            chooser->grab().save("chooser.png");
            // Armed from inside the chooser's handler: the next click opens the Product List on
            // top of it, and the timer fires in the list's event loop. The first visit cancels the
            // list and comes back to the chooser.
            whenModalOpens(screenshotThenClose("productlist.png", ProductListForm::kCancel));
            button(chooser, CatalogueChooser::kOnePageCatalogue)->click();
            // Saving a list goes on to the one-page catalogue form.
            whenModalOpens([&](QWidget* list) {
                // Enters one product, with a single line in each of the three columns, and an
                // e-mail address, so that Save has a complete list to go on with.
                list->findChild<QPlainTextEdit*>("control451")->setPlainText("Blue mug");
                list->findChild<QPlainTextEdit*>("control453")->setPlainText("12.50");
                list->findChild<QPlainTextEdit*>("control452")->setPlainText("A-100");
                list->findChild<QLineEdit*>("control455")->setText("orders@shop.test");
                // Save opens the one-page form before its click returns, so the handler for that
                // form has to be waiting already.
                whenModalOpens(screenshotThenClose("onepage.png", OnePageForm::kClose));
                button(list, ProductListForm::kSave)->click();
            });
            button(chooser, CatalogueChooser::kOnePageCatalogue)->click();
            button(chooser, CatalogueChooser::kClose)->click();
        });
        button(left, LeftToolbar::kCatalogues)->click();
        // remove() succeeds only when the file was there, so this checks that the steps above left
        // it in the current directory and clears it away too.
        QVERIFY(QFile::remove("zqv1.tmp"));
        whenModalOpens(screenshotThenClose("listingoptions.png", ListingOptionsForm::kCancel));
        button(left, LeftToolbar::kListingOptions)->click();
        whenModalOpens([&](QWidget* form) {
            auto* language = form->findChild<QComboBox*>("control402");
            // Index -1 means no language has been chosen yet; the box does not start on its first
            // entry.
            QCOMPARE(language->currentIndex(), -1);
            QCOMPARE(form->windowTitle(),
                     QStringLiteral("Create a CGI for your shopping cart system"));
            // Builds the handler and calls it at once, on the form that is already open.
            screenshotThenClose("createcgi.png", CartScriptForm::kCancel)(form);
        });
        button(left, LeftToolbar::kCartScript)->click();
        // Publishing is a module of its own, loaded when its window first opens.
        whenModalOpens(screenshotThenClose("publish.png", PublishForm::kClose));
        button(left, LeftToolbar::kPublish)->click();
        // In order of opening. "Products" appears once although the list was opened twice, since
        // the handler of the second visit does not record it.
        QCOMPARE(opened, (QStringList{"ChooseBuildCat", "Products", "MakeCatalog", "CatalogOptions",
                                      "Options", "Publish"}));
    }

    // The Admin button is offered once the cart script records orders, chosen in the
    // Create-CGI form, and opens the Admin Options form.
    void theAdminButtonIsOfferedWhileOrdersAreRecorded() {
        QWidget* left = QtViewManager::widget(frame->leftToolbar().view());
        QVERIFY(!button(left, LeftToolbar::kAdmin)->isVisible());
        whenModalOpens([&](QWidget* form) {
            QVERIFY(QTest::qWaitForWindowExposed(form));
            QCheckBox* record = form->findChild<QCheckBox*>(QStringLiteral("control308"));
            QVERIFY(record && !record->isChecked());
            record->setChecked(true);
            // Turns down the file dialog that Save opens, so no script is written and the form
            // remains open.
            whenModalOpens([](QWidget* files) { qobject_cast<QFileDialog*>(files)->reject(); });
            button(form, CartScriptForm::kSave)->click();
            // The script was not written: the form asks before its input is lost.
            whenModalOpens([](QWidget* question) {
                qobject_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
            });
            button(form, CartScriptForm::kCancel)->click();
        });
        button(left, LeftToolbar::kCartScript)->click();
        // The option was kept when Save was pressed, although the file dialog was refused and the
        // form was then left by giving up its input.
        QVERIFY(settings.recordOrders);
        // Looks at the toolbar of the window that was already open, so the button has to appear
        // without the window being rebuilt.
        QVERIFY(button(left, LeftToolbar::kAdmin)->isVisible() &&
                button(left, LeftToolbar::kAdmin)->isEnabled());
        QString opened;
        whenModalOpens([&](QWidget* form) {
            QVERIFY(QTest::qWaitForWindowExposed(form));
            opened = form->objectName();
            expectTextsWhole(form);
            form->grab().save("admin.png");
            button(form, AdminForm::kClose)->click();
        });
        button(left, LeftToolbar::kAdmin)->click();
        QCOMPARE(opened, QStringLiteral("Admin"));
    }

    // The chooser's Own Catalogue route: the page editor, and from it the Insert Cart and
    // Product Desc forms, each with its texts whole.
    void theOwnPageFormsOpenFromTheChooser() {
        QStringList opened;
        // Makes a handler that presses one button of a message box. The cast gives null for
        // another kind of window, so the check also proves that a question or notice was what
        // opened.
        const auto answer = [](QMessageBox::StandardButton which) {
            return [which](QWidget* box) {
                auto* message = qobject_cast<QMessageBox*>(box);
                QVERIFY(message);
                message->button(which)->click();
            };
        };
        // The nesting follows the order of the windows: chooser, file dialog, page editor, two
        // message boxes, Insert Cart, Product Desc. Each handler arms the next one and then makes
        // the click that leads there. On the way back each window is closed by the handler that
        // was given it.
        whenModalOpens([&](QWidget* chooser) {
            whenModalOpens([&](QWidget* files) {
                QVERIFY(qobject_cast<QFileDialog*>(files));
                // Armed while the file dialog is still up. The timer fires in the next event loop
                // to run, and by then the dialog has been dismissed and the editor is the active
                // modal window.
                whenModalOpens([&](QWidget* own) {
                    QVERIFY(QTest::qWaitForWindowExposed(own));
                    opened << own->objectName();
                    expectTextsWhole(own);
                    // Insert Cart does not open its form directly: an Ok notice comes first, then
                    // a question that must be answered Yes. Each box arms its successor before it
                    // is answered.
                    whenModalOpens([&](QWidget* box) {
                        whenModalOpens([&](QWidget* box2) {
                            whenModalOpens([&](QWidget* insert) {
                                QVERIFY(QTest::qWaitForWindowExposed(insert));
                                opened << insert->objectName();
                                expectTextsWhole(insert);
                                whenModalOpens([&](QWidget* desc) {
                                    QVERIFY(QTest::qWaitForWindowExposed(desc));
                                    opened << desc->objectName();
                                    expectTextsWhole(desc);
                                    button(desc, ProductDescForm::kCancel)->click();
                                });
                                button(insert, InsertCartForm::kDescription)->click();
                                button(insert, InsertCartForm::kCancel)->click();
                            });
                            answer(QMessageBox::Yes)(box2);
                        });
                        answer(QMessageBox::Ok)(box);
                    });
                    button(own, OwnCatalogueForm::kInsertCart)->click();
                    button(own, OwnCatalogueForm::kClose)->click();
                });
                // Refusing to pick a file does not stop the editor from opening.
                qobject_cast<QFileDialog*>(files)->reject();
            });
            button(chooser, CatalogueChooser::kOwnPage)->click();
            button(chooser, CatalogueChooser::kClose)->click();
        });
        button(QtViewManager::widget(frame->leftToolbar().view()), LeftToolbar::kCatalogues)
            ->click();
        QCOMPARE(opened, (QStringList{"OwnCatalogue", "InsertCart", "ProdDesc"}));
    }

    // F1 in each form opens its own help topic; Escape then leaves the form as its Cancel
    // or Close button does.
    void functionKeysInEveryForm_data() {
        // The type of a value in a row must match that of its column, so the enumerators below are
        // converted to int.
        QTest::addColumn<int>("opener");  // a button of the left tool bar
        QTest::addColumn<int>("topic");
        QTest::newRow("Build Catalogues") << int(LeftToolbar::kCatalogues) << 1706;
        QTest::newRow("Listing Options") << int(LeftToolbar::kListingOptions) << 1708;
        QTest::newRow("Create CGI") << int(LeftToolbar::kCartScript) << 1705;
    }

    void functionKeysInEveryForm() {
        QFETCH(int, opener);
        QFETCH(int, topic);
        // The test needs help that opens, so it takes a view manager of its own with the help file
        // named by the build, and a second main window on the same session.
        QtViewManager withHelp{QStringLiteral(TROLVANE_HELP_FILE)};
        MainWindow helped(session, withHelp);
        helped.show();
        QVariant shown;
        // Starts as true, so the test fails if the handler never reaches the point where Escape is
        // tried.
        bool stillOpen = true;
        whenModalOpens([&](QWidget* form) {
            QVERIFY(QTest::qWaitForWindowExposed(form));
            whenModalOpens([&](QWidget* help) {
                // The help window carries its topic number as a dynamic property, which has to be
                // read before the window is closed.
                shown = help->property("topic");
                help->close();
            });
            // Does not return until the help window has been closed by the handler above, so
            // Escape is sent to the form and not to the help.
            QTest::keyClick(form, Qt::Key_F1);
            QTest::keyClick(form, Qt::Key_Escape);
            stillOpen = form->isVisible();
        });
        button(QtViewManager::widget(helped.leftToolbar().view()), opener)->click();
        QCOMPARE(shown.toInt(), topic);
        QVERIFY(!stillOpen);
    }

    // After a form closes, a key typed goes to no tool-bar button: Space does not press
    // Exit, which would end the program.
    void spaceAfterClosingAFormDoesNotExit() {
        // An unsaved change makes Exit leave a trace: it would write the settings file, and the
        // check further down finds that no file exists.
        settings.currencySymbol = "\xA3";
        QWidget* left = QtViewManager::widget(frame->leftToolbar().view());
        whenModalOpens([](QWidget* form) {
            QVERIFY(QTest::qWaitForWindowActive(form));
            button(form, ListingOptionsForm::kCancel)->click();
        });
        // A real mouse click can move the keyboard focus to the button, which calling click()
        // would not do, and focus left on a toolbar button is what this test is about.
        QTest::mouseClick(button(left, LeftToolbar::kListingOptions), Qt::LeftButton);
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        // When no widget has the focus, the keys are sent to the window itself.
        QWidget* typedInto =
            QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
        QTest::keyClick(typedInto, Qt::Key_Space);
        QTest::keyClick(typedInto, Qt::Key_Return);
        QVERIFY(!QFile::exists(QString::fromStdString(settings.iniFile)));
        // The rule behind the result: toolbar buttons do not accept focus at all, so no key can
        // land on them by default.
        for (QToolButton* b : frame->findChildren<QToolButton*>())
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }

    // Enter in a one-line box presses the form's Save button.
    void enterPressesSave_data() {
        QTest::addColumn<int>("opener");     // a button of the left tool bar
        QTest::addColumn<QString>("field");  // the box the cursor stands in
        QTest::addColumn<QString>("after");  // what Save opens next; empty when it closes
        // The third value decides what the test waits for. Listing Options saves and closes; the
        // other two stay open while Save brings up another window, a file dialog or a window with
        // the title given here.
        QTest::newRow("Listing Options")
            << int(LeftToolbar::kListingOptions) << "control461" << QString();
        QTest::newRow("Create CGI") << int(LeftToolbar::kCartScript) << "control466"
                                    << "QFileDialog";
        QTest::newRow("Admin Options") << int(LeftToolbar::kAdmin) << "control453"
                                       << "Authorization Password";
    }

    void enterPressesSave() {
        QFETCH(int, opener);
        QFETCH(QString, field);
        QFETCH(QString, after);
        // Must be set before the window is built below, since the Admin button is offered only
        // while orders are recorded and one row presses it.
        settings.recordOrders = true;
        settings.orderEmail = "orders@shop.test";
        MainWindow shown(session, views);
        shown.show();
        QString opened;
        bool closed = false;
        whenModalOpens([&](QWidget* form) {
            QVERIFY(QTest::qWaitForWindowActive(form));
            // A row that expects no further window sets no timer: it would run on the form itself,
            // or find no modal window and fail.
            if (!after.isEmpty())
                whenModalOpens([&](QWidget* next) {
                    // A file dialog is recorded by its class and other windows by their title, to
                    // match the names in the table.
                    opened = qobject_cast<QFileDialog*>(next) ? QStringLiteral("QFileDialog")
                                                              : next->windowTitle();
                    next->close();
                });
            auto* box = form->findChild<QLineEdit*>(field);
            QVERIFY(box);
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClick(box, Qt::Key_Return);
            closed = !form->isVisible();
            // A form that is still open has to be closed here, or the click that opened it would
            // never return.
            if (!closed)
                QTest::keyClick(form, Qt::Key_Escape);
        });
        button(QtViewManager::widget(shown.leftToolbar().view()), opener)->click();
        QCOMPARE(opened, after);
        QCOMPARE(closed, after.isEmpty());
    }

    // Tab leaves a product column for the next one instead of being typed into it, and
    // every button names its hint as a tooltip and has an access key of its own.
    void keyboardAndTooltipsInTheProductList() {
        // The columns open empty: no product table kept by an earlier test.
        QFile::remove(QDir(QFileInfo(QString::fromStdString(settings.iniFile)).path())
                          .filePath(QStringLiteral("products.csv")));
        QString typed, nextColumn, keys;
        bool tooltipsMatchHints = true;
        whenModalOpens([&](QWidget* chooser) {
            whenModalOpens([&](QWidget* list) {
                QVERIFY(QTest::qWaitForWindowActive(list));
                auto* first = list->findChild<QPlainTextEdit*>("control452");
                first->setFocus();
                QTRY_VERIFY(first->hasFocus());
                // If the column took Tab as text, `typed` would hold a tab character and the focus
                // would stay where it is.
                QTest::keyClick(first, Qt::Key_Tab);
                typed = first->toPlainText();
                nextColumn = QApplication::focusWidget()->objectName();
                for (QAbstractButton* b : list->findChildren<QAbstractButton*>()) {
                    tooltipsMatchHints = tooltipsMatchHints && b->toolTip() == b->statusTip();
                    // Takes the letter after the first "&": "&Help" has it at 0 and adds "h".
                    // Buttons without one add nothing, so the number of keys is also the number of
                    // buttons that have one.
                    const int at = b->text().indexOf('&');
                    if (at >= 0)
                        keys += b->text()[at + 1].toLower();
                }
                button(list, ProductListForm::kCancel)->click();
            });
            button(chooser, CatalogueChooser::kOnePageCatalogue)->click();
            button(chooser, CatalogueChooser::kClose)->click();
        });
        button(QtViewManager::widget(frame->leftToolbar().view()), LeftToolbar::kCatalogues)
            ->click();
        QCOMPARE(typed, QString());
        QCOMPARE(nextColumn, QStringLiteral("control453"));
        QVERIFY(tooltipsMatchHints);
        QCOMPARE(keys.size(), 6);  // Existing page, Help, Save, Cancel, Open File, Listing Options
        // Counts each letter in the whole string. Keys "hsc" give 1 three times; "hsch" would give
        // 2 for "h" and fail.
        for (const QChar key : keys) QCOMPARE(keys.count(key), 1);
    }

    void theLeftToolbarsPicturesHaveOneSize() {
        QWidget* left = QtViewManager::widget(frame->leftToolbar().view());
        QStringList sizes;
        // Gathers the sizes of all pictures in all buttons. With duplicates removed, one size must
        // remain, so an extra 16x16 picture in a single icon would show up, and so would a toolbar
        // with no pictures.
        for (auto* b : left->findChildren<QToolButton*>())
            for (const QSize& size : b->icon().availableSizes())
                sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        sizes.removeDuplicates();
        QCOMPARE(sizes, QStringList{"32x32"});
    }

    // Preview runs the shop of the chosen page on this computer, opens the page in the
    // browser, and Stop ends it. The cart script is the one the settings name.
    void previewStartsAndStopsTheShop() {
        // The last part of this address, shop.cgi, is also the name of the script file written
        // below; the page's form posts to the same address.
        settings.cartScriptAddress = "http://shop.example/cgi-bin/shop.cgi";
        const QDir shop(dir.path() + "/shop");
        QVERIFY(shop.mkpath("."));
        for (const auto& [name, text] :
             {std::pair{"shop.html", "<FORM ACTION=http://shop.example/cgi-bin/shop.cgi>\n"},
              std::pair{"shop.cgi", "print \"Content-type: text/plain\\n\\nran\\n\";\n"}}) {
            // The file is closed, and its text written out, when the variable goes out of scope at
            // the end of each turn.
            QFile file(shop.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        // Moves the user's cache directory into the temporary folder, so whatever is cached there
        // disappears with it. The variable stays set for the rest of the process.
        qputenv("XDG_CACHE_HOME", QDir(dir.path()).filePath("cache").toUtf8());
        BrowserStandIn browser;
        views.setBrowser(QString());
        QDesktopServices::setUrlHandler("http", &browser, "openUrl");
        QString shown;
        int port = 0;
        whenModalOpens([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files);
            whenModalOpens([&](QWidget* preview) {
                QVERIFY(QTest::qWaitForWindowExposed(preview));
                expectTextsWhole(preview);
                shown = preview->findChild<QLabel*>("control902")->text();
                // The page has already been sent to the browser by the time the preview window is
                // on screen.
                QCOMPARE(browser.opened.size(), 1);
                // The port is not known beforehand, so it is taken from the address opened and
                // used again after the preview has stopped.
                port = browser.opened[0].port();
                QVERIFY(listening(port));
                button(preview, PreviewForm::kStop)->click();
            });
            files->selectFile(shop.filePath("shop.html"));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system. The file must be selected first, as accept() takes the current
            // selection.
            QMetaObject::invokeMethod(files, "accept");
        });
        button(QtViewManager::widget(frame->leftToolbar().view()), LeftToolbar::kPreview)->click();
        QDesktopServices::unsetUrlHandler("http");
        // value(0) gives an empty address when nothing was opened, so the comparison fails cleanly
        // where an index would be out of range.
        QCOMPARE(browser.opened.value(0).path(), QStringLiteral("/shop.html"));
        QVERIFY2(shown.contains(QStringLiteral("http://127.0.0.1:%1/").arg(port)),
                 qPrintable(shown));
        // By the time the click returns, Stop has been pressed and the port must refuse
        // connections.
        QVERIFY(!listening(port));
    }

    // On a first run the start page offers the shop choices; the example shop is written into
    // the folder chosen, opened with its steps marked done, offered to the preview at its
    // catalogue, and opened again at the next start.
    void firstRunOffersTheShopsAndTheExampleShopOpensDone() {
        // Stands for what the program remembers between runs, kept in a file of the test's own.
        // Both windows hold a pointer to it, so it is declared before them.
        QSettings memory(dir.filePath("memory.conf"), QSettings::IniFormat);
        MainWindow first(session, views, &memory);
        // With nothing remembered yet there is no shop to open, and the start page keeps its
        // choices.
        first.openStartingShop();
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(first.startPage().isVisible());
        for (const char* choice : {"CreateShop", "OpenShop", "ExampleShop"}) {
            auto* b = first.startPage().findChild<QPushButton*>(choice);
            QVERIFY2(b && b->isVisible(), choice);
        }
        QCOMPARE(first.windowTitle(), QStringLiteral("Trolvane"));
        first.grab().save("startpage-choices.png");

        const QString shop = QDir(dir.path()).filePath("example");
        qputenv("XDG_CACHE_HOME", QDir(dir.path()).filePath("cache").toUtf8());
        BrowserStandIn browser;
        views.setBrowser(QString());
        QDesktopServices::setUrlHandler("http", &browser, "openUrl");
        QString offer;
        // Three windows follow one another: the folder dialog, the offer to start the preview, and
        // the preview itself. Each handler arms the next before it answers.
        whenModalOpens([&](QWidget* files) {
            whenModalOpens([&](QWidget* box) {
                offer = qobject_cast<QMessageBox*>(box)->text();
                whenModalOpens(
                    [&](QWidget* preview) { button(preview, PreviewForm::kStop)->click(); });
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
            });
            qobject_cast<QFileDialog*>(files)->selectFile(shop);
            QMetaObject::invokeMethod(files, "accept");
        });
        first.startPage().findChild<QPushButton*>("ExampleShop")->click();
        QDesktopServices::unsetUrlHandler("http");
        // The view manager is shared, so the browser command is set again for the tests that
        // follow.
        views.setBrowser(QStringLiteral("xdg-open"));
        QVERIFY2(offer.endsWith("Start the preview of it now?"), qPrintable(offer));
        QCOMPARE(browser.opened.value(0).path(), QStringLiteral("/catalog.html"));
        QCOMPARE(first.shopFolder(), shop);
        // Opening a shop also makes its folder the current directory, and the title takes the last
        // part of the path, here "example".
        QCOMPARE(QDir::currentPath(), shop);
        QCOMPARE(first.windowTitle(), QStringLiteral("Trolvane - example"));
        QCOMPARE(settings.shopName, std::string("Example Tea House"));
        // The page now shows the steps of an open shop in place of the first choices.
        QVERIFY(first.startPage().findChild<QPushButton*>("ProductsStep"));
        // An unfinished step has an empty mark, so some text in each of the three shows it as
        // done.
        for (const char* mark : {"DetailsStepMark", "CatalogueStepMark", "ScriptStepMark"}) {
            auto* label = first.startPage().findChild<QLabel*>(mark);
            QVERIFY2(label && !label->text().isEmpty(), mark);
        }
        // The current directory is now the shop, so the picture needs the full path to land beside
        // the others.
        first.grab().save(QDir(workingDirectory).filePath("startpage-steps.png"));

        // A second session with empty settings plays the next start. Its shop name can only have
        // come from the folder that the shared memory led it to.
        Shop again{.folder = QDir::currentPath().toStdString(), .settings = {}};
        MainWindow second(again, views, &memory);
        second.openStartingShop();
        QCOMPARE(second.shopFolder(), shop);
        QCOMPARE(again.settings.shopName, std::string("Example Tea House"));
    }

    // A shop made from the start page leads the shopper from the acknowledgement back to its
    // catalogue page, not to the site's root, which is often not the shop.
    void aNewShopsAcknowledgementLeadsToItsCataloguePage() {
        // The folder does not exist yet, and its name has a space, so the path must survive
        // creation and reading back.
        const QString shop = QDir(dir.path()).filePath("new shop");
        whenModalOpens([&](QWidget* files) {
            qobject_cast<QFileDialog*>(files)->selectFile(shop);
            QMetaObject::invokeMethod(files, "accept");
        });
        frame->createShop();
        QCOMPARE(frame->shopFolder(), shop);
        QCOMPARE(settings.refreshAddress, std::string("index.html"));
        QVERIFY(settings.pageRefresh);
        // Reads the settings again from the folder, which shows that the address was written to
        // disk and not just set in memory.
        QCOMPARE(readShopSettings(shop.toStdString()).refreshAddress, std::string("index.html"));
    }

    // A step not done says why, in the terms its mark is set by: the cart script step names the
    // missing script, then the missing price list while prices are checked.
    void theStartPageSaysWhyAStepIsNotDone() {
        const QString shop = QDir(dir.path()).filePath("steps");
        whenModalOpens([&](QWidget* files) {
            qobject_cast<QFileDialog*>(files)->selectFile(shop);
            QMetaObject::invokeMethod(files, "accept");
        });
        frame->createShop();
        const auto why = [&] {
            // Carries out pending deleteLater() calls first, so the lookup below cannot find a
            // label that has already been given up.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            auto* label = frame->startPage().findChild<QLabel*>("ScriptStepWhy");
            // A missing label and a hidden one both count as no reason given, and come back as an
            // empty string.
            return label && !label->isHidden() ? label->text() : QString();
        };
        // Only the last part of the address is looked for in the folder: "/cgi-bin/shop.cgi" needs
        // a file named shop.cgi.
        settings.cartScriptAddress = "/cgi-bin/shop.cgi";
        frame->startPage().refreshMarks();
        QCOMPARE(why(), QStringLiteral("Not done yet: the cart script shop.cgi is not in the shop "
                                       "folder"));
        // An empty file is enough, as the step looks for the script's presence.
        QFile script(QDir(shop).filePath("shop.cgi"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.close();
        settings.checkPrices = true;
        frame->startPage().refreshMarks();
        QVERIFY2(why().contains("the price list catalog-prices.txt is missing"), qPrintable(why()));
        // Without price checking the price list is not needed, so the same folder now has nothing
        // missing.
        settings.checkPrices = false;
        frame->startPage().refreshMarks();
        QCOMPARE(why(), QString());
    }

    // When no browser starts, the owner is told so and shown the catalogue's address to
    // copy; the preview window names it too.
    void aBrowserThatDoesNotStartIsReportedWithTheAddress() {
        const QDir shop(dir.path() + "/shop");
        QVERIFY(shop.mkpath("."));
        settings.cartScriptAddress = "http://shop.example/cgi-bin/shop.cgi";
        // May find the files of the earlier preview test, since the temporary folder is shared.
        // Opening for writing truncates them, so both are empty here in either case.
        for (const char* name : {"shop.html", "shop.cgi"}) {
            QFile file(shop.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        qputenv("XDG_CACHE_HOME", QDir(dir.path()).filePath("cache").toUtf8());
        // `false` is a standard command that exits at once with a failure, so it stands for a
        // browser that can be run but does not start.
        views.setBrowser(QStringLiteral("false"));
        QString told, named;
        whenModalOpens([&](QWidget* files) {
            // The message about the browser comes before the preview window, so the preview's
            // handler is armed before the box is closed.
            whenModalOpens([&](QWidget* box) {
                told = qobject_cast<QMessageBox*>(box)->text();
                whenModalOpens([&](QWidget* preview) {
                    named = preview->findChild<QLabel*>("control902")->text();
                    button(preview, PreviewForm::kStop)->click();
                });
                box->close();
            });
            qobject_cast<QFileDialog*>(files)->selectFile(shop.filePath("shop.html"));
            QMetaObject::invokeMethod(files, "accept");
        });
        button(QtViewManager::widget(frame->leftToolbar().view()), LeftToolbar::kPreview)->click();
        views.setBrowser(QStringLiteral("xdg-open"));
        // The port differs from run to run, so any digits are accepted; the dots are escaped to
        // match only themselves.
        const QRegularExpression address(QStringLiteral("http://127\\.0\\.0\\.1:\\d+/shop\\.html"));
        QVERIFY2(
            told.startsWith("No web browser could be started.") && address.match(told).hasMatch(),
            qPrintable(told));
        // Compares with the address taken from the message, so both windows must name the same
        // port and page.
        QVERIFY2(named.contains("Its catalogue: " + address.match(told).captured()),
                 qPrintable(named));
    }

    // "All Files" in the file dialogs lists files without an extension too.
    void allFilesListsEveryFile() {
        QFile product(QDir(dir.path()).filePath("products"));
        QVERIFY(product.open(QIODevice::WriteOnly));
        product.close();
        QStringList listed;
        whenModalOpens([&](QWidget* chooser) {
            whenModalOpens([&](QWidget* list) {
                whenModalOpens([&](QWidget* dialog) {
                    auto* files = qobject_cast<QFileDialog*>(dialog);
                    QVERIFY(files);
                    // The filters are read from the dialog itself, so the test follows the
                    // patterns the program really offers.
                    const QStringList all =
                        files->nameFilters().filter(QStringLiteral("All Files"));
                    QCOMPARE(all.size(), 1);
                    // Cuts out what stands between the brackets: "All Files (*)" becomes "*)" and
                    // then "*". A pattern of "*.*" would miss the file made here, which has no dot
                    // in its name.
                    const QString patterns = all[0].section('(', 1).section(')', 0, 0);
                    listed = QDir(dir.path()).entryList(patterns.split(' '), QDir::Files);
                    files->reject();
                });
                button(list, ProductListForm::kOpenFile)->click();
                button(list, ProductListForm::kCancel)->click();
            });
            button(chooser, CatalogueChooser::kOnePageCatalogue)->click();
            button(chooser, CatalogueChooser::kClose)->click();
        });
        button(QtViewManager::widget(frame->leftToolbar().view()), LeftToolbar::kCatalogues)
            ->click();
        QVERIFY2(listed.contains("products"), qPrintable(listed.join(", ")));
    }

    void textCrossesTheWidgetBoundaryAsWindows1252() {
        // Settings keep text as single bytes in Windows-1252, where 0xA3 is the pound sign; the
        // form must show it as the Unicode character.
        settings.currencySymbol = "\xA3";
        settings.shopNameAndAddress = "Caf\xE9 \x80 Ltd|";
        whenModalOpens([&](QWidget* form) {
            auto* currency = form->findChild<QLineEdit*>("control461");
            QCOMPARE(currency->text(), QString::fromUtf8("\u00a3"));
            currency->setText(QString::fromUtf8(
                "\u20ac\u0394"));  // the euro sign, and a Greek letter the code page lacks
            auto* email = form->findChild<QLineEdit*>("control463");
            email->setText("orders@shop.test");
            button(form, ListingOptionsForm::kSave)->click();
        });
        button(QtViewManager::widget(frame->leftToolbar().view()), LeftToolbar::kListingOptions)
            ->click();
        // The euro sign has a place in the code page, at 0x80. The Greek letter has none and is
        // stored as "?", so two characters typed give two bytes.
        QCOMPARE(settings.currencySymbol, std::string("\x80?"));
    }

    void helpOpensAtItsTopicAndAMissingFileIsReported() {
        QString source;
        whenModalOpens([&](QWidget* help) {
            // Read before the window closes, because its text browser may go with it.
            source = help->findChild<QTextBrowser*>()->source().toString();
            help->close();
        });
        QtViewManager withHelp{QStringLiteral(TROLVANE_HELP_FILE)};
        // The toolbar is built directly, without a main window, around its own context; the
        // context is declared first so that it outlives the bar.
        FormContext context{withHelp, session};
        TopToolbar bar(context, [] {});
        bar.Create();
        button(QtViewManager::widget(bar.view()), TopToolbar::kHelp)->click();
        QVERIFY2(source.endsWith("zqvbasic.html"), qPrintable(source));

        QString reported;
        whenModalOpens([&](QWidget* box) {
            // qt_msgbox_label is the name Qt gives to the label holding a message box's text.
            reported = box->findChild<QLabel*>("qt_msgbox_label")->text();
            box->close();
        });
        button(QtViewManager::widget(frame->topToolbar().view()), TopToolbar::kHelp)->click();
        QVERIFY2(reported.startsWith("The help file could not be opened."), qPrintable(reported));
    }

    // F1 in the main window opens the help at its overview; the help's search field keeps
    // the topics that hold the word, here one of the sales administration's.
    void f1OpensTheOverviewAndTheSearchFindsATopic() {
        QtViewManager withHelp{QStringLiteral(TROLVANE_HELP_FILE)};
        MainWindow helped(session, withHelp);
        helped.show();
        QVERIFY(QTest::qWaitForWindowActive(&helped));
        QVariant topic;
        QStringList all, found;
        bool nothing = false;
        whenModalOpens([&](QWidget* help) {
            topic = help->property("topic");
            help->grab().save(QStringLiteral("help.png"));
            auto* contents = help->findChild<QListWidget*>("HelpContents");
            for (int i = 0; i < contents->count(); ++i) {
                all << contents->item(i)->text();
                // Each title shows whole in the contents, wrapped where it is long.
                const QRect room = contents->visualItemRect(contents->item(i));
                const QRect needed = contents->fontMetrics().boundingRect(
                    QRect(0, 0, room.width(), 1000), Qt::TextWordWrap, all.last());
                QVERIFY2(needed.height() <= room.height(), qPrintable(all.last()));
            }
            auto* search = help->findChild<QLineEdit*>("HelpSearch");
            // Typed key by key, as a user would, so the list is filtered through the field's
            // ordinary signals. `found` then holds what is left of the contents.
            QTest::keyClicks(search, "digest");
            for (int i = 0; i < contents->count(); ++i) found << contents->item(i)->text();
            // The text shows the word where it stands whole, not inside a longer word.
            search->clear();
            QTest::keyClicks(search, "tax");
            // The search marks the word it found by selecting it, so the selection tells which
            // place in the text was picked.
            const QTextCursor shown = help->findChild<QTextBrowser*>()->textCursor();
            const QString block = shown.block().text();
            // Turns a position in the document into one in the paragraph: a selection ending at
            // 212 in a block that starts at 200 gives 12. The character there is the first after
            // the word, so "tax rate" passes and "taxes" does not; a word ending the paragraph has
            // nothing after it.
            const int end = shown.selectionEnd() - shown.block().position();
            QCOMPARE(shown.selectedText().toLower(), QStringLiteral("tax"));
            QVERIFY2(end >= block.size() || !block[end].isLetter(), qPrintable(block));
            search->clear();
            QTest::keyClicks(search, "zzqx");
            // A search without a match leaves one entry that says so, not an empty list.
            nothing = contents->count() == 1 && contents->item(0)->text() == "Nothing found";
            help->close();
        });
        QTest::keyClick(&helped, Qt::Key_F1);
        QCOMPARE(topic.toInt(), 1701);
        for (const char* title :
             {"Product List", "Create CGI", "Sales administration", "Listing Options",
              "Shop Preview", "The start page and your shop folder",
              "The buttons of the main window"})
            QVERIFY2(all.contains(title), title);
        QCOMPARE(found, QStringList{"Sales administration"});
        QVERIFY(nothing);
    }

    void closingOffersToSaveChangedSettings_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");  // the button pressed when asked
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        // An answer of 0 means that no question is expected, so no handler is armed for that row.
        QTest::newRow("no change: not asked") << false << 0 << true << false;
        QTest::newRow("Yes writes") << true << int(QMessageBox::Yes) << true << true;
        QTest::newRow("No closes") << true << int(QMessageBox::No) << true << false;
        QTest::newRow("Cancel stays") << true << int(QMessageBox::Cancel) << false << false;
    }

    void closingOffersToSaveChangedSettings() {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        // Changes the settings in memory only, which makes them differ from what was last saved.
        if (changed)
            settings.currencySymbol = "\xA3";
        QString asked;
        if (answer)
            whenModalOpens([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                asked = box->text();
                box->button(QMessageBox::StandardButton(answer))->click();
            });
        // close() returns false when the window refuses, as it does after Cancel. The question is
        // answered during this call.
        QCOMPARE(frame->close(), closed);
        QCOMPARE(asked, answer ? QStringLiteral("Save the settings before closing?") : QString());
        QFile file(QString::fromStdString(settings.iniFile));
        QCOMPARE(file.exists(), written);
        if (written) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Looks for the single byte 0xA3 straight after the equals sign. In UTF-8 the pound
            // sign would be two bytes, 0xC2 0xA3, and would not match.
            QVERIFY(file.readAll().contains("currencySymbol=\xA3\n"));
        }
    }

    // A form's Save writes the settings file at once, so a crash or a No on closing loses
    // nothing saved; closing afterwards asks nothing.
    void savingAFormWritesTheSettingsFile() {
        QFile file(QString::fromStdString(settings.iniFile));
        settings.orderEmail = "orders@shop.test";
        whenModalOpens([&](QWidget* form) {
            auto* currency = form->findChild<QLineEdit*>(QStringLiteral("control461"));
            QVERIFY(currency);
            currency->setText(QStringLiteral("CHF"));
            // Shows that typing alone writes nothing, so the file found afterwards comes from
            // Save.
            QVERIFY(!file.exists());
            button(form, ListingOptionsForm::kSave)->click();
        });
        button(QtViewManager::widget(frame->leftToolbar().view()), LeftToolbar::kListingOptions)
            ->click();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("currencySymbol=CHF"));
        bool asked = false;
        // whenModalOpens() does not fit here, as it fails when no window opens. This repeating
        // timer puts up with none, and if a question does come it closes it, so the test fails and
        // does not hang.
        QTimer answer;  // ends with the test when no question came
        answer.callOnTimeout([&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                asked = true;
                box->close();
            }
        });
        answer.start(0);
        QVERIFY(frame->close());
        QVERIFY(!asked);
    }

    // Typed input is not lost without asking, whether the title bar's close box or Escape
    // closes the window: No leaves it open with the input, Yes closes it.
    void closingAWindowAsksBeforeLosingInput() {
        QStringList asked;
        bool openAfterNo = false;
        whenModalOpens([&](QWidget* form) {
            QVERIFY(QTest::qWaitForWindowActive(form));
            auto* box = form->findChild<QLineEdit*>(QStringLiteral("control461"));
            QVERIFY(box);
            box->setText(QStringLiteral("../orders-typed"));
            // Answers the first attempt, made through close(), with No; a second handler is then
            // needed for the attempt made with Escape.
            whenModalOpens([&](QWidget* question) {
                asked << qobject_cast<QMessageBox*>(question)->text();
                qobject_cast<QMessageBox*>(question)->button(QMessageBox::No)->click();
            });
            form->close();
            // The form must still be visible and the text untouched: keeping the window but
            // clearing the box would lose the input all the same.
            openAfterNo = form->isVisible() && box->text() == "../orders-typed";
            whenModalOpens([&](QWidget* question) {
                asked << qobject_cast<QMessageBox*>(question)->text();
                qobject_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
            });
            QTest::keyClick(form, Qt::Key_Escape);
        });
        button(QtViewManager::widget(frame->leftToolbar().view()), LeftToolbar::kCartScript)
            ->click();
        QVERIFY(openAfterNo);
        // Two entries show that both ways of closing asked, and not just the first.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0], QStringLiteral("The changes typed in this window are not saved. Close "
                                          "it and lose them?"));
    }

    // No two controls of a window answer the same Alt key: checked on every window that
    // opens while these tests run (this one comes late), and on the main window.
    void accessKeysAreUniqueInEveryWindow() {
        accessKeys.check(frame.get());
        QVERIFY2(accessKeys.clashes.isEmpty(), qPrintable(accessKeys.clashes.join("\n")));
        // Guards against passing with nothing examined: other tests must have opened windows
        // earlier in the same run.
        QVERIFY2(accessKeys.windows.size() > 1, qPrintable(accessKeys.windows.join(", ")));
    }

    // Last: the Exit button ends the application's event loops, modal ones included.
    void exitWritesTheSettingsFile() {
        settings.currencySymbol = "\xA3";
        // No answer is armed, because Exit writes the changed settings without asking, unlike
        // closing the window.
        button(QtViewManager::widget(frame->topToolbar().view()), TopToolbar::kExit)->click();
        QFile file(QString::fromStdString(settings.iniFile));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("currencySymbol=\xA3\n"));
    }

  private:
    // Lives as long as the test object, so it gathers windows from one test to the next.
    AccessKeys accessKeys;
    QString workingDirectory;
    // One folder for the whole run, deleted with everything in it when the test object is
    // destroyed.
    QTemporaryDir dir;
    Shop session;
    // A shorthand into `session`, bound once, so it must be declared after it; init() replaces the
    // contents and never the object.
    Settings& settings = session.settings;
    QtViewManager views{QString()};
    // Declared last and so destroyed first, before the session and views that the window uses.
    std::unique_ptr<MainWindow> frame;
};

// Provides main(), with a QApplication for the widgets. The .moc file is included below because
// classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
