/*
 * Runs the program's windows on Qt: it opens views, message boxes and file dialogs, shows
 * progress, and hands addresses, help and the publishing module to the forms. A null owner stands
 * for whichever window is active. Long work goes through runJob, which keeps an event loop turning
 * on the windows' thread while a pool thread does the job. The two sides meet in SharedProgress:
 * the job writes reports into it, JobWindow fetches them on a timer and sets the stop flag. A
 * question asked by the job comes back to the windows' thread through messageBox.
 */
#include "forms/qt/qt_view_manager.h"

#include "forms/qt/products_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QtConcurrent/QtConcurrentRun>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "forms/qt/help_window.h"
#include "forms/qt/qt_text.h"
#include "forms/qt/qt_view.h"
#include "publish/publishing.h"

namespace trolvane {

namespace {

// The active window may itself be null, when the program has no focus; a dialog made with it then
// has no parent.
QWidget* ownerWidget(View* owner) {
    return owner ? QtViewManager::widget(*owner) : QApplication::activeWindow();
}

}  // namespace

QWidget* QtViewManager::widget(View& view) {
    return qtViewWindow(view);
}

void QtViewManager::setOrientation(View& view, Qt::Orientation orientation) {
    setQtViewOrientation(view, orientation);
}

// Without a parent view the window goes under the program's QMainWindow. The search does not stop
// at the first match, so the last one listed wins, and with none the parent stays null.
std::unique_ptr<View> QtViewManager::createView(PVDialog& form, const FormLayout& layout,
                                                View* parent) {
    QWidget* parentWidget = parent ? widget(*parent) : nullptr;
    if (!parentWidget) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(top))
                parentWidget = top;
    }
    return createQtView(form, layout, parentWidget);
}

int QtViewManager::messageBox(View* owner, const std::string& text, const std::string& caption,
                              int code) {
    // This test also keeps the blocking call below from being made on the windows' own thread,
    // where it would wait for itself forever.
    if (QThread::currentThread() != qApp->thread()) {
        // Asked by a job: shown by the windows' thread, over the job's window, the job
        // waiting for the answer.
        int answer = IDCANCEL;
        // The lambda may hold references to this frame because the call returns after it has run.
        // It needs the windows' thread to be turning an event loop, as runJob does; IDCANCEL
        // stands if the call cannot be delivered.
        QMetaObject::invokeMethod(
            qApp, [&] { answer = messageBox(nullptr, text, caption, code); },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    // A job's question arrives with a null owner, so the modal window in front, normally the
    // JobWindow, becomes the parent and the box opens above it.
    QWidget* modal = QApplication::activeModalWidget();
    QMessageBox box(!owner && modal ? modal : ownerWidget(owner));
    box.setText(toQt(text));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setWindowTitle(toQt(caption));
    // The choice of icon relies on the order of the codes: those of the stop kind number below
    // MB_OK_INFO.
    const bool stop = code < MB_OK_INFO;
    box.setIcon(stop ? QMessageBox::Critical : QMessageBox::Information);
    switch (code) {
        case MB_OKCANCEL_STOP:
        case MB_OKCANCEL_INFO:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNO_STOP:
        case MB_YESNO_INFO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MB_YESNOCANCEL_INFO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDCANCEL;
    }
}

std::optional<std::string> QtViewManager::fileDialog(View* owner,
                                                     const FileDialogRequest& request) {
    QFileDialog dialog(ownerWidget(owner));
    dialog.setNameFilter(qtFilter(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(toQt(request.defaultExtension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The folder is set before the name, because an initial name with a full path of its own moves
    // the dialog to that path.
    if (!m_shopFolder.isEmpty())
        dialog.setDirectory(m_shopFolder);
    if (!request.initialName.empty())
        dialog.selectFile(toQt(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fromQt(dialog.selectedFiles().front());
}

// The first call makes the window and fixes its owner; later calls update the same one until
// endProgress. False means Stop was pressed, and the caller has to end its work itself.
bool QtViewManager::progress(View* owner, const std::string& caption, std::size_t done,
                             std::size_t total) {
    if (!m_progress) {
        m_progress = new QProgressDialog(ownerWidget(owner));
        m_progress->setObjectName(QStringLiteral("ProgressWindow"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setCancelButtonText(QStringLiteral("Stop"));
        m_progress->setMinimumDuration(0);
    }
    m_progress->setLabelText(toQt(caption));
    m_progress->setMaximum(static_cast<int>(total));
    m_progress->setValue(static_cast<int>(done));  // processes events: Stop can be pressed
    return !m_progress->wasCanceled();
}

void QtViewManager::endProgress(View*) {
    // The QPointer turns null with the deletion, so the next progress call makes a new window, and
    // a call without one does nothing.
    delete m_progress.data();
}

namespace {

// The job's report, kept until the window's thread shows it.
class SharedProgress : public JobProgress {
  public:
    struct State {
        std::string text;
        std::size_t done = 0, total = 0;
    };
    // Runs on the job's thread. A new report overwrites one not yet shown, so a fast job never
    // waits for the window, and text and counts change together under the lock.
    void report(const std::string& text, std::size_t done, std::size_t total) override {
        std::lock_guard lock(m_mutex);
        m_state = {text, done, total};
        m_fresh = true;
    }
    // The report since the last one taken, if any.
    std::optional<State> take() {
        std::lock_guard lock(m_mutex);
        // Reading and clearing the mark in one step under the lock hands each report out once.
        if (!std::exchange(m_fresh, false))
            return std::nullopt;
        return m_state;
    }
    void stopNow() { m_stop = true; }

  private:
    std::mutex m_mutex;
    State m_state;
    bool m_fresh = false;
};

// A progress window that stays until the job has ended: Stop, Escape and the close box ask the
// job to stop and say so.
class JobWindow : public QProgressDialog {
  public:
    JobWindow(QWidget* owner, SharedProgress& progress)
        : QProgressDialog(owner), m_progress(progress) {
        setObjectName(QStringLiteral("JobWindow"));
        setWindowModality(Qt::WindowModal);
        // Reaching the maximum would otherwise reset and hide the window while the job still runs.
        setAutoClose(false);
        setAutoReset(false);
        setMinimumDuration(0);
        // An empty range shows a busy bar until the first report brings a total; a reported total
        // of 0 keeps it busy.
        setRange(0, 0);
        m_stop = new QPushButton(QStringLiteral("Stop"), this);
        setCancelButton(m_stop);
        // Qt's own connection would hide the window at once on Stop; it has to stay until the job
        // has really ended.
        disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
        connect(this, &QProgressDialog::canceled, this, [this] { stop(); });
    }
    // Shows the job's latest report.
    void refresh() {
        // Once a stop is asked for, late reports are left alone, or they would overwrite the
        // "Stopping" text.
        if (m_progress.stop().load())
            return;
        if (const std::optional<SharedProgress::State> state = m_progress.take()) {
            setLabelText(toQt(state->text));
            setRange(0, static_cast<int>(state->total));
            setValue(static_cast<int>(state->done));
        }
    }

  protected:
    void reject() override { stop(); }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        stop();
    }

  private:
    void stop() {
        m_progress.stopNow();
        m_stop->setEnabled(false);
        setLabelText(QStringLiteral("Stopping\u2026"));
    }
    SharedProgress& m_progress;
    QPushButton* m_stop;
};

}  // namespace

void QtViewManager::runJob(View* owner, const std::function<void(JobProgress&)>& job) {
    // The order of these locals matters: the window refers to progress, so progress is declared
    // first and destroyed last.
    SharedProgress progress;
    JobWindow window(ownerWidget(owner), progress);
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &window, &JobWindow::refresh);
    watcher.setFuture(QtConcurrent::run([&] { job(progress); }));
    window.show();
    refresh.start(50);
    // A quit sent before exec is lost, so the loop is entered only if the watcher has not yet seen
    // the end.
    if (!watcher.isFinished())
        loop.exec();
    // The job works with references to this frame, which must not be left before the job is over.
    watcher.waitForFinished();
}

bool QtViewManager::openAddress(const std::string& address) {
    if (m_browser.isEmpty())
        return QDesktopServices::openUrl(QUrl(toQt(address)));
    // The opener's answer tells whether a browser started; one that keeps running after a
    // moment (a browser started in its place) is taken as started.
    auto* opener = new QProcess(qApp);
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->start(m_browser, {toQt(address)});
    // A program that fails to start sends no finished signal, so the object is released here.
    if (!opener->waitForStarted(5000)) {
        opener->deleteLater();
        return false;
    }
    if (!opener->waitForFinished(3000))
        return true;
    // deleteLater waits for the event loop, so the object can still be read here. Exit code 0
    // within the three seconds gives true, exit code 3 gives false.
    return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
}

bool QtViewManager::showHelp(View* owner, const std::string& helpFile, int topic) {
    QString file = QString::fromStdString(helpFile);
    // The settings' file comes first, then the installed one; false tells the caller that neither
    // exists.
    if (!QFile::exists(file))
        file = m_installedHelp;
    if (!QFile::exists(file))
        return false;
    HelpWindow window(file, topic, ownerWidget(owner));
    window.exec();
    return true;
}

namespace {

// The publishing module: beside an installed program in its library folder, else where the
// build tree made it.
QString publishingModule() {
    // The module folder is given relative to the program's own folder, and cleanPath folds any
    // ".." steps out of the joined path.
    const QString installed = QDir::cleanPath(
        QDir(QApplication::applicationDirPath())
            .filePath(QStringLiteral(TROLVANE_MODULES_FROM_BIN "/trolvane-publishing.so")));
    return QFile::exists(installed) ? installed : QStringLiteral(TROLVANE_PUBLISHING_BUILT);
}

}  // namespace

const publish::Publishing* QtViewManager::publishing() {
    // A failed load is remembered as well: its message stays for publishingProblem, and the load
    // is not tried again.
    if (m_publishing || !m_publishingProblem.empty())
        return m_publishing;
    // Kept loaded for the rest of the run: the table points into it.
    QLibrary module(publishingModule());
    using Entry = const publish::Publishing* (*)();
    if (const auto entry = reinterpret_cast<Entry>(module.resolve(publish::kPublishingEntry)))
        m_publishing = entry();
    else
        m_publishingProblem = module.errorString().toStdString();
    return m_publishing;
}

publish::SecretStore& QtViewManager::secretStore() {
    const publish::Publishing* table = publishing();
    // Without the module, or when it offers no system keyring, the base class's store is used.
    if (publish::SecretStore* keyring = table ? table->systemKeyring() : nullptr)
        return *keyring;
    return ViewManager::secretStore();
}

bool QtViewManager::editProducts(View* owner, const std::filesystem::path& tableFile) {
    // The window is modal, and the result is true however it is closed.
    ProductsWindow window(tableFile, ownerWidget(owner));
    window.exec();
    return true;
}

}  // namespace trolvane
