// A new owner's way from an empty start page to an order seen in the live shop's
// administration page, driven through the program's own windows by key presses and mouse
// clicks on a real display (Xvfb under Openbox, see run_on_display.sh): a German shop taxing
// tea at 7 % and the mug at 19 %, one price typed with a decimal comma, the mug's picture
// chosen from outside the shop folder; a test order in the preview; publishing over SFTP to
// sshd and lighttpd on 127.0.0.1; a shopper's order on the live shop in Chromium, its mails,
// and the owner's administration page listing it. Every question and form on the way is
// expected in its turn; the owner's actions are counted (a form filled and saved is one, each
// question answered is one) and each step leaves a screenshot.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>

#include "app/main_window.h"
#include "app/main_window_bars.h"
#include "app/start_page.h"
#include "core/encoding.h"
#include "core/products.h"
#include "core/settings.h"
#include "core/shop.h"
#include "forms/qt/products_window.h"
#include "forms/qt/qt_view.h"
#include "forms/qt/qt_view_manager.h"
#include "tests/publish/servers.h"
#include "tests/support/test_support.h"

using namespace trolvane;
namespace fs = std::filesystem;

namespace {

QWidget* control(QWidget* form, int id) {
    QWidget* w = form->findChild<QWidget*>(QStringLiteral("control%1").arg(id));
    if (!w)
        qFatal("no control %d in %s", id, qPrintable(form->objectName()));
    return w;
}

// A click as the mouse gives it, once the caller has returned to the event loop: a click
// that opens a modal window must not block the step that made it.
void clickLater(QWidget* w) {
    QTimer::singleShot(0, w, [w] { QTest::mouseClick(w, Qt::LeftButton); });
}

void keysLater(QWidget* w, Qt::Key key) {
    QTimer::singleShot(0, w, [w, key] { QTest::keyClick(w, key); });
}

// Text typed into the widget with the keyboard's focus, key by key; "\n" is the Return key.
void type(const QString& text) {
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (c == QLatin1Char('\n'))
            QTest::keyClick(focus, Qt::Key_Return);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(focus, Qt::Key_Tab);
        else if (c.unicode() < 0x80)
            QTest::keyClicks(focus, QString(c));
        else  // a key of a German keyboard, or AltGr+E for the euro sign
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces what a box holds by `text`, typed: a click into it, Ctrl+A, the keys.
void typeInto(QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box))
        QTest::mouseClick(edit->viewport(), Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    type(text);
}

void setChecked(QWidget* box, bool on) {
    // On the box, not in the middle of its row, which may lie beyond its text.
    if (qobject_cast<QAbstractButton*>(box)->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(qobject_cast<QAbstractButton*>(box)->isChecked(), on);
}

QAbstractButton* messageButton(QWidget* box, QMessageBox::StandardButton which) {
    auto* message = qobject_cast<QMessageBox*>(box);
    if (!message || !message->button(which))
        qFatal("not a message with that button: %s", qPrintable(box->windowTitle()));
    return message->button(which);
}

// Takes the addresses the program opens in the desktop's browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void openUrl(const QUrl& url) { opened << url; }
};

}  // namespace

class JourneyTest : public QObject {
    Q_OBJECT

    // A window the journey expects next: how it is known, and what the owner does in it.
    struct Expected {
        QString name;  // for the screenshot and the failure message
        std::function<bool(QWidget*)> is;
        std::function<void(QWidget*)> act;
        int actions;  // the owner's actions it counts
    };

    std::deque<Expected> m_expected;
    QList<QPointer<QWidget>> m_seen;
    QPointer<QWidget> m_active;  // the modal window last looked at
    QStringList m_unexpected;
    QTimer m_watch;
    int m_actions = 0;
    int m_shot = 0;
    QString m_screenshots;

    void screenshot(const QString& name) {
        QTest::qWait(300);  // the window manager's and the program's last paint
        const QString file =
            QDir(m_screenshots)
                .filePath(QStringLiteral("%1-%2.png").arg(++m_shot, 2, 10, QChar('0')).arg(name));
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    }

    // Each modal window that opens is matched against the next one expected; another one is
    // noted and closed, so that the test ends with what it met instead of hanging.
    void watch() {
        QWidget* modal = QApplication::activeModalWidget();
        // The progress window of a job in the background asks nothing of the owner.
        if (!modal || !modal->isVisible() || modal == m_active ||
            modal->objectName() == QLatin1String("JobWindow"))
            return;
        m_active = modal;
        const bool expected = !m_expected.empty() && m_expected.front().is(modal);
        // A window met before is active again once the one it opened has closed.
        if (!expected && m_seen.contains(modal))
            return;
        m_seen << modal;
        if (!expected) {
            QString text = modal->windowTitle() + " / " + modal->objectName();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text += ": " + box->text();
            m_unexpected << (m_expected.empty() ? QString("nothing") : m_expected.front().name) +
                                " expected, met " + text;
            screenshot("unexpected");
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
            return;
        }
        Expected step = std::move(m_expected.front());
        m_expected.pop_front();
        QTest::qWaitForWindowExposed(modal);
        screenshot(step.name);
        m_actions += step.actions;
        step.act(modal);
    }

    void expect(QString name, std::function<bool(QWidget*)> is, int actions,
                std::function<void(QWidget*)> act) {
        m_expected.push_back({std::move(name), std::move(is), std::move(act), actions});
    }
    void expectForm(const QString& objectName, int actions, std::function<void(QWidget*)> act) {
        expect(
            objectName,
            [objectName](QWidget* w) {
                return w->objectName() == objectName && !qobject_cast<ProductsWindow*>(w);
            },
            actions, std::move(act));
    }
    // A message box with `caption`, answered with `answer`: a question counts as an action,
    // a message merely read does not.
    void expectMessage(const QString& caption, QMessageBox::StandardButton answer, bool question) {
        expect(
            caption,
            [caption](QWidget* w) {
                return qobject_cast<QMessageBox*>(w) && w->windowTitle() == caption;
            },
            question ? 1 : 0, [answer](QWidget* w) { clickLater(messageButton(w, answer)); });
    }
    // A file dialog: the name it proposes taken (Return) or `file` typed first.
    void expectFileDialog(const QString& name, const QString& file = {}) {
        expect(
            name, [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }, 0,
            [file](QWidget* w) {
                auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(edit);
                if (!file.isEmpty())
                    typeInto(edit, file);
                keysLater(edit, Qt::Key_Return);
            });
    }

    // Runs `then` once `window` is the active modal window again, every window expected on
    // the way has come and `done` holds: checked from the event loop, never from inside a
    // modal window (one closed may not have returned to its caller yet).
    void whenBackIn(QWidget* window, std::function<bool()> done, std::function<void()> then) {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, window, done, then] {
            if (!m_expected.empty() || QApplication::activeModalWidget() != window || !done())
                return;
            poll->stop();
            poll->deleteLater();
            then();
        });
        poll->start(50);
    }

    // Runs `begin` (a click that opens the step's windows) and waits until every window
    // expected has come and gone.
    void run(const QString& step, QWidget* begin, int actions = 1) {
        m_actions += actions;
        clickLater(begin);
        QTRY_VERIFY_WITH_TIMEOUT(
            (m_expected.empty() && !QApplication::activeModalWidget()) || !m_unexpected.isEmpty(),
            180000);
        QVERIFY2(m_unexpected.isEmpty(), qPrintable(step + ": " + m_unexpected.join("\n")));
        screenshot(step);
    }

    static QString node() { return QStringLiteral(TROLVANE_NODE); }

    // The browser side, by journey_shopper.js: the page's text in `text`.
    void browse(const QStringList& arguments, QString& text, const QByteArray& input = {}) {
        QProcess shopper;
        shopper.start(node(), QStringList{QStringLiteral(TROLVANE_SHOPPER)} + arguments);
        shopper.write(input);
        shopper.closeWriteChannel();
        // The program's own windows keep answering while the browser works.
        QTRY_VERIFY_WITH_TIMEOUT(shopper.state() == QProcess::NotRunning, 120000);
        QVERIFY2(shopper.exitCode() == 0, shopper.readAllStandardError().constData());
        text = QString::fromUtf8(shopper.readAllStandardOutput());
    }

  private slots:
    void aNewOwnersFirstLiveShop() {
        const test::TempDir work("journey");
        m_screenshots = QStringLiteral(TROLVANE_SCREENSHOTS);
        QDir(m_screenshots).removeRecursively();
        QVERIFY(QDir().mkpath(m_screenshots));
        const fs::path home = work / "home";
        for (const char* dir : {"home/.ssh", "config", "data", "cache", "elsewhere", "www", "mail"})
            fs::create_directories(work / dir);
        qputenv("HOME", home.c_str());
        qputenv("XDG_CONFIG_HOME", (work / "config").c_str());
        qputenv("XDG_CACHE_HOME", (work / "cache").c_str());
        test::keepPublishDataIn(work / "data");

        // The owner's computer: a login key for the server, a photo of the mug elsewhere.
        QCOMPARE(test::runProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                                   (home / ".ssh/id_ed25519").string()})
                     .status,
                 0);
        QImage mug(64, 64, QImage::Format_RGB32);
        mug.fill(QColor(0x80, 0x60, 0x40));
        QVERIFY(mug.save(QString::fromStdString((work / "elsewhere" / "Mug photo.jpg").string())));

        // The web host: sshd, lighttpd running the scripts beside the pages, and a mail
        // program that keeps what it is given.
        test::SshServer ssh(work / "sshd");
        test::writeFile(work / "sshd/authorized_keys",
                        test::readFile(home / ".ssh/id_ed25519.pub"));
        // The host names the pages' charset, as hosts do: the pages hold Windows-1252 bytes.
        const test::WebServer web(work / "lighttpd", work / "www",
                                  test::kRunsCgi +
                                      "$HTTP[\"url\"] =~ \"\\.html$\" { mimetype.assign = ( "
                                      "\".html\" => \"text/html; charset=windows-1252\" ) }\n");
        const fs::path sendmail = work / "mail" / "sendmail";
        test::writeFile(sendmail, "#!/bin/sh\nTROLVANE_CAPTURE_DIR='" + (work / "mail").string() +
                                      "' exec '" TROLVANE_CAPTURE_MAIL "' \"$@\"\n");
        fs::permissions(sendmail, fs::perms::owner_all);

        Shop shop;
        const Settings& settings = shop.settings;
        QtViewManager views(QStringLiteral(TROLVANE_HELP_FILE));
        BrowserStandIn browser;
        views.setBrowser(QString());
        QDesktopServices::setUrlHandler("http", &browser, "openUrl");
        const auto unsetBrowser =
            qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });
        QSettings memory(QString::fromStdString((work / "memory.conf").string()),
                         QSettings::IniFormat);
        MainWindow frame(shop, views);
        frame.rememberShopsIn(&memory);
        frame.showMaximized();
        frame.openStartingShop();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        connect(&m_watch, &QTimer::timeout, this, &JourneyTest::watch);
        m_watch.start(50);
        screenshot("start-page");
        const auto step = [&](const char* name) {
            QPushButton* b = frame.startPage().findChild<QPushButton*>(name);
            if (!b)
                qFatal("no step %s on the start page", name);
            return b;
        };

        // 1. A new shop, named in the folder dialog.
        const QString shopFolder = QString::fromStdString((home / "Lindenhof").string());
        expectFileDialog("new-shop-folder", shopFolder);
        run("shop-created", frame.startPage().findChild<QPushButton*>("CreateShop"));
        QCOMPARE(frame.shopFolder(), shopFolder);

        // 2. The shop's details: tax per product at 19 % and 7 %, delivery typed the German way.
        expectForm("CatalogOptions", 0, [](QWidget* form) {
            setChecked(control(form, 313 /* Calculate Tax */), true);
            setChecked(control(form, 317 /* Tax per product */), true);
            setChecked(control(form, 318 /* Prices include tax */), true);
            typeInto(control(form, 453 /* names */), "Standard\nErmäßigt");
            typeInto(control(form, 454 /* rates */), "19\n7");
            setChecked(control(form, 312 /* Show delivery methods */), true);
            typeInto(control(form, 451 /* methods */), "DHL Paket");
            typeInto(control(form, 452 /* charges */), "4,90");
            typeInto(control(form, 463 /* order e-mail */), "bestellung@lindenhof.test");
            typeInto(control(form, 462 /* address */),
                     "Lindenhof Tee\nMarktplatz 1\n12345 Lindenau");
            typeInto(control(form, 461 /* currency */), "€");
            clickLater(control(form, 202 /* Save */));
        });
        run("shop-details", step("DetailsStep"));
        QCOMPARE(settings.taxList, utf8ToCp1252("Standard|19|Ermäßigt|7|\n"));
        QCOMPARE(settings.deliveryList, std::string("DHL Paket|4.90|\n"));

        // 3. Three products typed into the table; the mug's picture from outside the shop.
        expect(
            "products", [](QWidget* w) { return qobject_cast<ProductsWindow*>(w) != nullptr; }, 0,
            [this, &work](QWidget* w) {
                auto* window = qobject_cast<ProductsWindow*>(w);
                const auto buttonNamed = [window](const QString& text) {
                    for (auto* b : window->findChildren<QPushButton*>())
                        if (b->text() == text)
                            return b;
                    qFatal("no button %s", qPrintable(text));
                };
                for (const QString& row : {QStringLiteral("T-1\tGrüner Tee\t4,90\t7"),
                                           QStringLiteral("K-1\tKaffee\t8.50\t7"),
                                           QStringLiteral("M-1\tSteingut-Becher\t12,50\t19")}) {
                    QTest::mouseClick(buttonNamed("Add"), Qt::LeftButton);
                    for (const QString& cell : row.split('\t')) {
                        type(cell);
                        type("\t");
                    }
                }
                expectFileDialog(
                    "mug-picture",
                    QString::fromStdString((work / "elsewhere" / "Mug photo.jpg").string()));
                expectMessage("Picture outside the shop", QMessageBox::Yes, true);
                clickLater(buttonNamed("Browse..."));
                const auto pictureTaken = [window] {
                    return !window->model().rows()[2][ProductField::Picture].empty();
                };
                whenBackIn(window, pictureTaken, [window, buttonNamed] {
                    QTest::mouseClick(buttonNamed("Save"), Qt::LeftButton);
                    clickLater(buttonNamed("Close"));
                });
            });
        run("products", step("ProductsStep"));
        const auto products = readProductsFile(productsFile(settings.iniFile)).products;
        QCOMPARE(products.size(), std::size_t{3});
        QCOMPARE(products[0][ProductField::Price], std::string("4.90"));
        QCOMPARE(products[2][ProductField::Picture], std::string("pictures/Mug-photo.jpg"));

        // 4. The cart script: orders recorded for the administration, prices checked, mail
        //    through the host's mail program.
        expectForm("Options", 1, [&sendmail](QWidget* form) {
            setChecked(control(form, 308 /* record orders */), true);
            setChecked(control(form, 310 /* check prices */), true);
            typeInto(control(form, 451 /* UNIX Mail */), QString::fromStdString(sendmail.string()));
            // The host's Perl, as its documentation gives it.
            typeInto(control(form, 456 /* UNIX Perl */), "/usr/bin/perl");
            auto* language = qobject_cast<QComboBox*>(control(form, 402));
            QTest::mouseClick(language, Qt::LeftButton);
            QTRY_VERIFY(language->view()->isVisible());
            QTest::keyClick(language->view(), Qt::Key_Home);
            QTest::keyClick(language->view(), Qt::Key_Return);
            QCOMPARE(language->currentText(), QStringLiteral("English"));
            clickLater(control(form, 202 /* Save */));
        });
        expectFileDialog("cart-script-file");
        expectMessage("CGI file created", QMessageBox::Ok, false);
        run("cart-script", step("ScriptStep"), 0);
        QVERIFY(fs::exists(home / "Lindenhof" / "trolvane.cgi"));
        QVERIFY(fs::exists(home / "Lindenhof" / "catalog-prices.txt"));

        // 5. The one-page catalogue from the product table.
        expectForm("ChooseBuildCat", 1,
                   [](QWidget* chooser) { clickLater(control(chooser, 205 /* One page */)); });
        expectForm("Products", 1, [](QWidget* list) { clickLater(control(list, 202 /* Save */)); });
        expectForm("MakeCatalog", 1,
                   [](QWidget* page) { clickLater(control(page, 205 /* Save */)); });
        expectFileDialog("catalogue-file");
        expectMessage("Catalog created", QMessageBox::Ok, false);
        // Back in the chooser, its work done: Close.
        expect(
            "chooser-again", [](QWidget* w) { return w->objectName() == "ChooseBuildCat"; }, 0,
            [](QWidget* chooser) { clickLater(control(chooser, 206 /* Close */)); });
        run("catalogue", step("CatalogueStep"), 0);
        QVERIFY(fs::exists(home / "Lindenhof" / "index.html"));
        for (const char* done :
             {"DetailsStepMark", "ProductsStepMark", "CatalogueStepMark", "ScriptStepMark"}) {
            auto* mark = frame.startPage().findChild<QLabel*>(done);
            QVERIFY2(mark && !mark->text().isEmpty(), done);
        }

        // 6. The preview, and a test order in it.
        QString previewAcknowledgement;
        expectForm("ShopPreview", 1, [this, &browser, &previewAcknowledgement](QWidget* preview) {
            QTRY_COMPARE(browser.opened.size(), 1);
            QCOMPARE(browser.opened[0].path(), QStringLiteral("/index.html"));
            browse({"order", browser.opened[0].toString(),
                    QDir(m_screenshots).filePath(QStringLiteral("preview")),
                    QStringLiteral("Grüner Tee=2"), QStringLiteral("Steingut-Becher=1")},
                   previewAcknowledgement);
            clickLater(control(preview, 204 /* Stop */));
        });
        run("preview", step("PreviewStep"), 1);
        QVERIFY2(previewAcknowledgement.contains("Dear Jane Doe"),
                 qPrintable(previewAcknowledgement));

        // 7. The sales administration's page and script, with the owner's password.
        const QString password = QStringLiteral("Linden-Blüte 26");
        expectForm("Admin", 1, [password](QWidget* form) {
            typeInto(control(form, 452 /* password */), password);
            clickLater(control(form, 202 /* Save */));
        });
        expectFileDialog("admin-script-file");
        expectMessage("Files created", QMessageBox::Ok, false);
        run("administration",
            control(QtViewManager::widget(frame.leftToolbar().view()), LeftToolbar::kAdmin), 0);

        // 8. Publishing over SFTP, the server's key trusted once.
        const std::string www = (work / "www").string();
        expectForm("Publish", 1, [&](QWidget* form) {
            typeInto(control(form, 302 /* pages to */), QString::fromStdString(ssh.address(www)));
            typeInto(control(form, 304 /* shop address */),
                     QString::fromStdString(web.address() + "/"));
            expectMessage("Publish", QMessageBox::Yes, true);  // the server's key
            clickLater(control(form, 203 /* Publish */));
            whenBackIn(
                form,
                [form] {
                    return qobject_cast<QLabel*>(control(form, 902))
                        ->text()
                        .startsWith("Published");
                },
                [form] { clickLater(control(form, 204 /* Close */)); });
        });
        run("publish", step("PublishStep"), 0);
        QVERIFY(fs::exists(work / "www" / "trolvane.cgi"));

        // A shopper orders on the live shop; the owner and the shopper have their mails.
        QString acknowledgement;
        browse(
            {"order", QString::fromStdString(web.address() + "/index.html"),
             QDir(m_screenshots).filePath(QStringLiteral("live")), QStringLiteral("Grüner Tee=2"),
             QStringLiteral("Kaffee=1"), QStringLiteral("Steingut-Becher=1")},
            acknowledgement);
        QVERIFY2(acknowledgement.contains("Dear Jane Doe"), qPrintable(acknowledgement));
        std::vector<std::string> mails;
        for (int n = 1; fs::exists(work / "mail" / (std::to_string(n) + ".msg")); ++n)
            mails.push_back(test::readFile(work / "mail" / (std::to_string(n) + ".msg")));
        QCOMPARE(mails.size(), std::size_t{2});
        // Each product taxed at its own rate, and the order number the page asks the shopper to
        // note in both mails.
        QVERIFY2(acknowledgement.contains("Tax included (7%) on net 17.10 = 1.20") &&
                     acknowledgement.contains("Tax included (19%) on net 10.50 = 2.00"),
                 qPrintable(acknowledgement));
        const QRegularExpressionMatch number =
            QRegularExpression("order number: (\\S+)").match(acknowledgement);
        QVERIFY2(number.hasMatch(), qPrintable(acknowledgement));
        const QString orderNumber = number.captured(1);
        for (const std::string& mail : mails)
            QVERIFY2(test::contains(mail, orderNumber.toStdString()), mail.c_str());

        // 9. The owner signs in to the administration page and sees the order.
        QString orders;
        m_actions += 1;
        browse({"admin", QString::fromStdString(web.address() + "/salesadm.html"),
                QDir(m_screenshots).filePath(QStringLiteral("live-admin"))},
               orders, password.toUtf8());
        QVERIFY2(orders.contains(orderNumber), qPrintable(orders));

        qInfo("The owner's actions: %d", m_actions);
        QVERIFY2(m_actions <= 15, qPrintable(QString::number(m_actions)));

        // Once more to a host whose web server runs no script: the pages go, the scripts (and
        // the password's digest in the administration script) stay home.
        const test::WebServer plain(work / "lighttpd-plain", work / "plain", "");
        const std::string plainFolder = (work / "plain").string();
        expectForm("Publish", 0, [&](QWidget* form) {
            typeInto(control(form, 302), QString::fromStdString(ssh.address(plainFolder)));
            typeInto(control(form, 304), QString::fromStdString(plain.address() + "/"));
            expectMessage("Publish", QMessageBox::Ok, false);  // the scripts held back
            clickLater(control(form, 203));
            whenBackIn(
                form,
                [form] {
                    return qobject_cast<QLabel*>(control(form, 902))
                        ->text()
                        .startsWith("Published");
                },
                [form] { clickLater(control(form, 204)); });
        });
        run("publish-without-scripts", step("PublishStep"), 0);
        QVERIFY(fs::exists(work / "plain" / "index.html"));
        for (const char* script : {"trolvane.cgi", "salesadm.cgi"})
            QVERIFY2(!fs::exists(work / "plain" / script), script);
    }
};

QTEST_MAIN(JourneyTest)
#include "journey_test.moc"
