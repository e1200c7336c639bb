/*
 * Builds the main window, sends hints to the status line and decides whether a close may go ahead.
 * The constructor creates each view and then docks the widget the view manager gives for it; all
 * four views share one context of settings and view manager. The settings' text taken at
 * construction is what closeEvent later compares with to tell whether there is anything to save.
 */
#include "app/sdiframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

namespace trolvane {

SDIFrame::SDIFrame(Settings& settings, QtViewManager& views)
    : context_{views, settings}, savedSettings_(persistedText(settings)) {
    setWindowTitle(QStringLiteral("Trolvane"));
    setWindowIcon(iconFor(Icon::Catalogue));

    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(0, 64, 0));
    client->setPalette(palette);
    setCentralWidget(client);

    // The callback ends the event loop without a close event, so closeEvent and its question are
    // not reached this way.
    topToolbar_ = std::make_unique<TopToolbar>(context_, [] { QApplication::exit(0); });
    statusLine_ = std::make_unique<StatusLine>(context_);
    leftToolbar_ = std::make_unique<LeftToolbar>(context_);
    rightToolbar_ = std::make_unique<RightStrip>(context_);

    topToolbar_->Create();
    dock(*topToolbar_, Qt::TopToolBarArea);
    statusLine_->Create();
    QtViewManager::setOrientation(statusLine_->view(), Qt::Horizontal);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(QtViewManager::widget(statusLine_->view()), 1);
    leftToolbar_->Create();
    dock(*leftToolbar_, Qt::LeftToolBarArea);
    rightToolbar_->Create();
    dock(*rightToolbar_, Qt::RightToolBarArea);
}

SDIFrame::~SDIFrame() = default;

void SDIFrame::dock(PVDialog& view, Qt::ToolBarArea area) {
    auto* bar = new QToolBar;
    bar->setObjectName(QString::fromStdString(view.formLayout().viewName));
    bar->setMovable(false);
    bar->setFloatable(false);
    // The right strip is empty, so it needs a width of its own; 0 sets no minimum for the other
    // bars.
    bar->setMinimumWidth(area == Qt::RightToolBarArea ? 24 : 0);
    const bool across = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    QtViewManager::setOrientation(view.view(), across ? Qt::Horizontal : Qt::Vertical);
    bar->addWidget(QtViewManager::widget(view.view()));
    addToolBar(area, bar);
}

bool SDIFrame::event(QEvent* e) {
    // Hints of every control, from the tool bars and from modal forms, show in
    // the status line's wide field.
    if (e->type() == QEvent::StatusTip) {
        statusLine_->view().setText(kHintField, fromQt(static_cast<QStatusTipEvent*>(e)->tip()));
        // Handled here: the base class would show the tip as a status bar message, hiding the
        // status line while it lasts.
        return true;
    }
    return QMainWindow::event(e);
}

void SDIFrame::closeEvent(QCloseEvent* e) {
    Settings& s = context_.settings;
    // Whole texts are compared, so a setting changed and changed back asks nothing.
    if (persistedText(s) == savedSettings_) {
        e->accept();
        return;
    }
    switch (context_.views.messageBox(nullptr, "Save the settings before closing?", "Trolvane",
                                      MB_YESNOCANCEL_INFO)) {
        case IDYES:
            // A failed write keeps the window open, so the changed settings are not lost with it.
            if (!WriteIniFile(s)) {
                context_.views.messageBox(nullptr,
                                          "The settings file could not be written. Please "
                                          "check the disk and try again.",
                                          "File Write Error.", MB_OK_STOP);
                e->ignore();
                return;
            }
            e->accept();
            return;
        case IDNO:
            e->accept();
            return;
        default:
            e->ignore();
    }
}

}  // namespace trolvane
