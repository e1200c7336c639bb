// The main window: a frame with four docked views (top tool bar, status line,
// left tool bar, an empty right strip) around a dark green client area, which shows the
// start page. The window works on one shop folder at a time.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/main_window_bars.h"
#include "app/start_page.h"
#include "forms/qt/qt_view_manager.h"

class QSettings;

namespace trolvane {

class MainWindow : public QMainWindow {
  public:
    // `shop` is the folder the program started in with the settings it found there, until a
    // shop is opened. `memory` keeps the shop last open and the recent shops between runs;
    // without it nothing is remembered.
    MainWindow(Shop& shop, QtViewManager& views, QSettings* memory = nullptr);
    ~MainWindow() override;

    StatusLine& statusLine() { return *m_statusLine; }
    TopToolbar& topToolbar() { return *m_topToolbar; }
    LeftToolbar& leftToolbar() { return *m_leftToolbar; }
    StartPage& startPage() { return *m_startPage; }

    // Where the shop last open and the recent shops are kept from now on.
    void rememberShopsIn(QSettings* memory) { m_memory = memory; }
    // Once the window is shown: the folder the program started in when it holds a settings file,
    // else the shop open when the program last ended, else none (the start page offers the
    // choices).
    void openStartingShop();
    // Makes `folder` the shop the program works on: its settings, the working directory and
    // the file dialogs' first folder. False when the owner kept the current shop (asked to
    // save changed settings, Cancel) or the folder cannot be used.
    bool openShop(const QString& folder);
    QString shopFolder() const { return m_shop; }

    // The shop choices of the start page.
    void createShop();
    void chooseShop();
    void openExampleShop();

  protected:
    bool event(QEvent* e) override;
    // Closing by the title bar or the window manager offers to save changed settings.
    void closeEvent(QCloseEvent* e) override;

  private:
    void dock(PVDialog& view, Qt::ToolBarArea area);
    // Offers to save settings changed since they were read or written; false on Cancel.
    bool settingsMayBeLeft();
    // Writes the settings file when the settings differ from what it holds; a failure is
    // reported and returns false.
    bool writeChangedSettings();
    // A folder from a folder dialog; `forNew` lets the owner name one that does not exist yet.
    QString chooseFolder(const QString& title, bool forNew, const QString& suggested);
    QStringList recentShops() const;
    void showStartPage();

    FormContext m_context;
    QtViewManager& m_views;
    QSettings* m_memory;
    QString m_shop;
    std::string m_savedSettings;  // the settings as the file holds them
    StartPage* m_startPage = nullptr;
    std::unique_ptr<TopToolbar> m_topToolbar;
    std::unique_ptr<StatusLine> m_statusLine;
    std::unique_ptr<LeftToolbar> m_leftToolbar;
    std::unique_ptr<RightStrip> m_rightToolbar;
};

}  // namespace trolvane
