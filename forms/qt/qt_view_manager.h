// The view manager with real Qt windows: a QDialog per modal form, a plain
// widget for a docked view, tool buttons with icons for bitmap buttons, the
// hints as status tips, QMessageBox and QFileDialog.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QStyle>
#include <QWidget>

#include "forms/qt/qt_icons.h"
#include "forms/qt/qt_text.h"
#include "forms/view.h"

namespace trolvane {

class QtViewManager : public ViewManager {
  public:
    // `installedHelp` is the help file shown when the settings' help file is missing.
    explicit QtViewManager(QString installedHelp) : m_installedHelp(std::move(installedHelp)) {}

    std::unique_ptr<View> createView(PVDialog& form, const FormLayout& layout,
                                     View* parent) override;
    int messageBox(View* owner, const std::string& text, const std::string& caption,
                   int code) override;
    std::optional<std::string> fileDialog(View* owner, const FileDialogRequest& request) override;
    bool showHelp(View* owner, const std::string& helpFile, int topic) override;
    bool openAddress(const std::string& address) override;
    bool progress(View* owner, const std::string& caption, std::size_t done,
                  std::size_t total) override;
    void endProgress(View* owner) override;
    // The job runs on a thread of Qt's pool; its window ("JobWindow") shows the progress and a
    // Stop, which takes the job no further than its next look at it.
    void runJob(View* owner, const std::function<void(JobProgress&)>& job) override;
    publish::SecretStore& secretStore() override;
    // Loads the publishing module the first time it is asked for.
    const publish::Publishing* publishing() override;
    std::string publishingProblem() const override { return m_publishingProblem; }

    // The program that opens an address in the person's browser: "xdg-open" unless set;
    // empty hands the address to QDesktopServices and its URL handlers.
    void setBrowser(QString program) { m_browser = std::move(program); }
    // The folder every file dialog starts in: the open shop's.
    void setShopFolder(QString folder) { m_shopFolder = std::move(folder); }
    bool editProducts(View* owner, const std::filesystem::path& tableFile) override;

    // The window of a view, for docking and for tests.
    static QWidget* widget(View& view);
    // Lines up a docked view's controls along its bar.
    static void setOrientation(View& view, Qt::Orientation orientation);

  private:
    QString m_installedHelp;
    const publish::Publishing* m_publishing = nullptr;
    std::string m_publishingProblem;
    QString m_browser = QStringLiteral("xdg-open");
    QString m_shopFolder;
    QPointer<QProgressDialog> m_progress;
};

}  // namespace trolvane
