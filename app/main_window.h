// The main window: a frame with four docked views (top tool bar, status line,
// left tool bar, an empty right strip) around a dark green client area.
#pragma once

#include <QMainWindow>
#include <memory>

#include "app/main_window_bars.h"
#include "forms/qt/qt_view_manager.h"

namespace trolvane {

class MainWindow : public QMainWindow {
  public:
    MainWindow(Settings& settings, QtViewManager& views);
    ~MainWindow() override;

    StatusLine& statusLine() { return *m_statusLine; }
    TopToolbar& topToolbar() { return *m_topToolbar; }
    LeftToolbar& leftToolbar() { return *m_leftToolbar; }

  protected:
    bool event(QEvent* e) override;
    // Closing by the title bar or the window manager offers to save changed settings.
    void closeEvent(QCloseEvent* e) override;

  private:
    void dock(PVDialog& view, Qt::ToolBarArea area);

    FormContext m_context;
    std::string m_savedSettings;  // the settings as the file holds them
    std::unique_ptr<TopToolbar> m_topToolbar;
    std::unique_ptr<StatusLine> m_statusLine;
    std::unique_ptr<LeftToolbar> m_leftToolbar;
    std::unique_ptr<RightStrip> m_rightToolbar;
};

}  // namespace trolvane
