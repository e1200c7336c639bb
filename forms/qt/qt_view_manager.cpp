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
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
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
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QValidator>
#include <map>
#include <optional>

#include "forms/qt/help_window.h"
#include "forms/qt/qt_text.h"
#include "forms/qt/qt_view.h"
#include "publish/publishing.h"

namespace trolvane {

namespace {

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
    QMessageBox box(ownerWidget(owner));
    box.setText(toQt(text));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setWindowTitle(toQt(caption));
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
    if (!m_shopFolder.isEmpty())
        dialog.setDirectory(m_shopFolder);
    if (!request.initialName.empty())
        dialog.selectFile(toQt(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fromQt(dialog.selectedFiles().front());
}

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
    delete m_progress.data();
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
    if (!opener->waitForStarted(5000)) {
        opener->deleteLater();
        return false;
    }
    if (!opener->waitForFinished(3000))
        return true;
    return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
}

bool QtViewManager::showHelp(View* owner, const std::string& helpFile, int topic) {
    QString file = QString::fromStdString(helpFile);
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
    const QString installed = QDir::cleanPath(
        QDir(QApplication::applicationDirPath())
            .filePath(QStringLiteral(TROLVANE_MODULES_FROM_BIN "/trolvane-publishing.so")));
    return QFile::exists(installed) ? installed : QStringLiteral(TROLVANE_PUBLISHING_BUILT);
}

}  // namespace

const publish::Publishing* QtViewManager::publishing() {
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
    if (publish::SecretStore* keyring = table ? table->systemKeyring() : nullptr)
        return *keyring;
    return ViewManager::secretStore();
}

bool QtViewManager::editProducts(View* owner, const std::filesystem::path& tableFile) {
    ProductsWindow window(tableFile, ownerWidget(owner));
    window.exec();
    return true;
}

}  // namespace trolvane
