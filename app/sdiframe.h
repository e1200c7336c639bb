// The main window: a frame with four docked views (top tool bar, status line,
// left tool bar, an empty right strip) around a dark green client area.
#pragma once

#include <QMainWindow>
#include <memory>

#include "frameviews.h"
#include "qtviews.h"

namespace trolvane {

class SDIFrame : public QMainWindow {
  public:
    SDIFrame(Settings& settings, QtViewManager& views);
    ~SDIFrame() override;

    PVstatuslineDlg& statusLine() { return *statusLine_; }
    PVtoptoolbarDlg& topToolbar() { return *topToolbar_; }
    PVlefttoolbarDlg& leftToolbar() { return *leftToolbar_; }

  protected:
    bool event(QEvent* e) override;

  private:
    void dock(PVDialog& view, Qt::ToolBarArea area);

    FormContext context_;
    std::unique_ptr<PVtoptoolbarDlg> topToolbar_;
    std::unique_ptr<PVstatuslineDlg> statusLine_;
    std::unique_ptr<PVlefttoolbarDlg> leftToolbar_;
    std::unique_ptr<PVrighttoolbarDlg> rightToolbar_;
};

}  // namespace trolvane
