// The main window: a frame with four docked views (top tool bar, status line,
// left tool bar, an empty right strip) around a dark green client area.
#pragma once

#include <QMainWindow>
#include <memory>

#include "app/frameviews.h"
#include "forms/qt/qtviews.h"

namespace trolvane {

class SDIFrame : public QMainWindow {
  public:
    SDIFrame(Settings& settings, QtViewManager& views);
    ~SDIFrame() override;

    StatusLine& statusLine() { return *statusLine_; }
    TopToolbar& topToolbar() { return *topToolbar_; }
    LeftToolbar& leftToolbar() { return *leftToolbar_; }

  protected:
    bool event(QEvent* e) override;
    // Closing by the title bar or the window manager offers to save changed settings.
    void closeEvent(QCloseEvent* e) override;

  private:
    void dock(PVDialog& view, Qt::ToolBarArea area);

    FormContext context_;
    std::string savedSettings_;  // the settings as the file holds them
    std::unique_ptr<TopToolbar> topToolbar_;
    std::unique_ptr<StatusLine> statusLine_;
    std::unique_ptr<LeftToolbar> leftToolbar_;
    std::unique_ptr<RightStrip> rightToolbar_;
};

}  // namespace trolvane
