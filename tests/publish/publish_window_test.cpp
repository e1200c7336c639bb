// Stopping a publish whose server accepted the connection and never answers: in the Publish
// window with real Qt windows on the offscreen platform, where publishing runs away from the
// window, which goes on being drawn, and in the check of the live shop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "core/settings.h"
#include "core/shop.h"
#include "forms/publish_form.h"
#include "forms/qt/qt_view_manager.h"
#include "publish/live_check.h"
#include "publish/publishing.h"
#include "tests/publish/servers.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

// Takes connections (the system completes them) and never says a word.
class SilentServer {
  public:
    // Binding to port 0 lets the system pick a free port, which getsockname reads back. No call to
    // accept is needed: the listen queue of 8 lets clients connect and then wait for bytes. If a
    // step fails, m_port stays 0.
    SilentServer() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::listen(m_socket, 8) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    int port() const { return m_port; }

  private:
    int m_socket;
    int m_port = 0;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    // Returning false passes the event on, so the widget is still really painted while it is being
    // counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A window that exists but is hidden counts as absent, so a null result can mean closed as well as
// never opened.
QWidget* topWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

class PublishWindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Qt picks its platform plugin when the QApplication is built, so this has to come first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv for its whole life, hence the statics.
        static int argc = 1;
        static char name[] = "publish_window_test";
        static char* argv[] = {name, nullptr};
        s_app = new QApplication(argc, argv);
    }

    TempDir m_dir{"dir"};
    TempDir m_shop{"shop"};
    static QApplication* s_app;
};
QApplication* PublishWindowTest::s_app = nullptr;

TEST_F(PublishWindowTest, IsDrawnWhilePublishingAndStopsWhileTheServerHoldsTheConnection) {
    keepPublishDataIn(m_dir / "data");
    ::setenv("HOME", m_dir.path().c_str(), 1);  // known hosts and keys of the test's own
    writeShop(m_shop);
    const SilentServer silent;
    // Port 0 means the listening socket was not set up, so the test ends before a window opens.
    ASSERT_NE(silent.port(), 0);

    QtViewManager views{QString()};
    Shop shop;
    FormContext context{views, shop};
    publish::RunSecretStore keyring, runOnly;
    PublishForm form(context, nullptr, publish::linkedPublishing(), keyring, &runOnly);

    PaintCounter counter;
    QWidget* window = nullptr;
    // The -1 of paintsWhileRunning survives if the Stop step is never reached, and then fails the
    // check for at least 10 paints.
    int paintsBefore = -1, paintsWhileRunning = -1;
    // The clocks also mark how far the test has got: running is valid once the job window has been
    // seen, and sinceStop once Stop has been pressed.
    QElapsedTimer running, sinceStop;
    qint64 stopAnsweredAfter = -1;
    QString said;
    // What the person does, looked at often: the timer runs only while the window's thread
    // takes events.
    QTimer person;
    // Each tick does at most one step of the sequence: fill in the window and start, watch the
    // job, press Stop, then read the message and close. The ticks arrive through the event loop
    // that form.Execute() runs, so a blocked window thread would stall them too.
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (!window) {
            window = QApplication::activeModalWidget();
            if (!window)
                return;
            window->installEventFilter(&counter);
            window->findChild<QLineEdit*>("control301")
                ->setText(QString::fromStdString(m_shop.path().string()));
            window->findChild<QLineEdit*>("control302")
                ->setText(QStringLiteral("sftp://owner@127.0.0.1:%1/www").arg(silent.port()));
            // The click waits until this handler has returned. If it ran a nested event loop from
            // inside the handler, the timer could not go on looking at the job window.
            QTimer::singleShot(0,
                               [&] { window->findChild<QAbstractButton*>("control203")->click(); });
            return;
        }
        // update() only queues a repaint, so a paint is counted only if the event loop is really
        // running.
        window->update();
        // Once Stop has been pressed this branch is skipped even if the job window is still
        // visible, so the ticks go on to look for the message box.
        if (QWidget* job = topWindow("JobWindow"); job && !sinceStop.isValid()) {
            if (!running.isValid()) {
                running.start();
                paintsBefore = counter.paints;
            } else if (running.elapsed() > 1500) {
                // Only paints since the job window was first seen count. Ticks of 20 ms over 1500
                // ms give about 75 chances to paint, so the 10 asked for below leave room for a
                // slow machine.
                paintsWhileRunning = counter.paints - paintsBefore;
                // The clock starts before the click, so time spent inside the click handler is
                // measured as well.
                sinceStop.start();
                for (QPushButton* b : job->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String("Stop"))
                        b->click();
            }
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Only the first box after Stop is timed. A box that comes without a Stop leaves the
            // value at -1, and the test fails.
            if (sinceStop.isValid() && stopAnsweredAfter < 0)
                stopAnsweredAfter = sinceStop.elapsed();
            said = box->text();
            box->accept();
            // Closing the window is put off so that the accepted message box can finish its own
            // event loop first.
            QTimer::singleShot(0,
                               [&] { window->findChild<QAbstractButton*>("control204")->click(); });
        }
    });
    person.start(20);
    QTimer::singleShot(60000, [] { QApplication::exit(1); });  // never hang the suite
    // This blocks until the window closes. The handlers above run inside it and use the local
    // variables by reference.
    form.Execute();

    ASSERT_TRUE(running.isValid()) << "the publish never ran in the background";
    EXPECT_GE(paintsWhileRunning, 10);
    EXPECT_GE(stopAnsweredAfter, 0);
    // The server never sends a byte, so a stop that waited for its reply would not come back
    // within this limit.
    EXPECT_LT(stopAnsweredAfter, 3000);
    EXPECT_TRUE(
        said.startsWith(QStringLiteral("Publishing was cancelled. Nothing on the server "
                                       "was changed.")))
        << said.toStdString();
}

TEST_F(PublishWindowTest, AsksAboutANewServerKeyFromTheJobOverItsWindow) {
    keepPublishDataIn(m_dir / "data");
    // The fresh home has no known_hosts, so the server's key is unknown and the question must come
    // up. The login key has a default OpenSSH name and no passphrase.
    const fs::path home = m_dir / "home";
    ::setenv("HOME", home.c_str(), 1);
    fs::create_directories(home / ".ssh");
    ASSERT_EQ(runProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                          (home / ".ssh/id_ed25519").string()})
                  .status,
              0);
    SshServer server(m_dir / "sshd");
    // This replaces the key that SshServer authorized for itself. sshd reads the file at each
    // login, so changing it after the start is enough.
    writeFile(m_dir / "sshd/authorized_keys", readFile(home / ".ssh/id_ed25519.pub"));
    writeShop(m_shop);
    const fs::path www = m_dir / "www";

    QtViewManager views{QString()};
    Shop shop;
    FormContext context{views, shop};
    publish::RunSecretStore keyring, runOnly;
    PublishForm form(context, nullptr, publish::linkedPublishing(), keyring, &runOnly);

    QWidget* window = nullptr;
    QString asked, status;
    // Remembers that the job window was seen, so that its absence later means the job has ended
    // and not that it has yet to begin.
    bool ran = false;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (!window) {
            window = QApplication::activeModalWidget();
            if (!window)
                return;
            window->findChild<QLineEdit*>("control301")
                ->setText(QString::fromStdString(m_shop.path().string()));
            window->findChild<QLineEdit*>("control302")
                ->setText(QString::fromStdString(server.address(www)));
            QTimer::singleShot(0,
                               [&] { window->findChild<QAbstractButton*>("control203")->click(); });
            return;
        }
        ran = ran || topWindow("JobWindow");
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
            return;
        }
        // Read again on each tick without a message box, so the value left at the end is the one
        // shown just before the window is closed.
        status = window->findChild<QLabel*>("control902")->text();
        if (ran && !topWindow("JobWindow"))
            window->findChild<QAbstractButton*>("control204")->click();
    });
    person.start(20);
    QTimer::singleShot(60000, [] { QApplication::exit(1); });
    form.Execute();

    EXPECT_TRUE(asked.contains(QString::fromStdString(server.hostFingerprint())))
        << asked.toStdString();
    // writeShop makes four files, index.html, about.htm, pics/mug.gif and shop.cgi, and none is on
    // the server yet: 4 sent, 0 unchanged.
    EXPECT_EQ(status, QStringLiteral("Published: 4 changes sent, 0 files unchanged."));
    EXPECT_EQ(readFile(www / "index.html"), readFile(m_shop / "index.html"));
}

TEST(LiveCheckStop, EndsTheCheckWhileTheWebServerHoldsTheConnection) {
    const TempDir shop("shop");
    writeShop(shop.path());
    const SilentServer silent;
    // Written by one thread while the check reads it in another, so it has to be atomic.
    std::atomic<bool> stop = false;
    std::thread person([&] {
        // Half a second gives the check time to connect and be waiting for the reply when the stop
        // comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        stop = true;
    });
    const auto began = std::chrono::steady_clock::now();
    const std::vector<publish::LiveFault> faults = publish::checkLiveShop(
        {.folder = shop.path(),
         .shopAddress = "http://127.0.0.1:" + std::to_string(silent.port()) + "/shop/",
         .ordersFolder = {},
         .collectedOrdersFile = {},
         .probes = nullptr,
         .cancel = &stop});
    // The thread uses stop by reference and must be joined before either goes out of scope.
    person.join();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    EXPECT_TRUE(faults.empty());  // a stopped check finds nothing
}

}  // namespace
}  // namespace trolvane::test
