#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include "forms/qt/qt_view.h"

namespace trolvane {

MainWindow::MainWindow(Settings& settings, QtViewManager& views)
    : m_context{views, settings}, m_savedSettings(persistedText(settings)) {
    setWindowTitle(QStringLiteral("Trolvane"));

    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(0, 64, 0));
    client->setPalette(palette);
    setCentralWidget(client);

    m_topToolbar = std::make_unique<TopToolbar>(m_context, [] { QApplication::exit(0); });
    m_statusLine = std::make_unique<StatusLine>(m_context);
    m_leftToolbar = std::make_unique<LeftToolbar>(m_context);
    m_rightToolbar = std::make_unique<RightStrip>(m_context);

    m_topToolbar->Create();
    dock(*m_topToolbar, Qt::TopToolBarArea);
    m_statusLine->Create();
    QtViewManager::setOrientation(m_statusLine->view(), Qt::Horizontal);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(QtViewManager::widget(m_statusLine->view()), 1);
    m_leftToolbar->Create();
    dock(*m_leftToolbar, Qt::LeftToolBarArea);
    m_rightToolbar->Create();
    dock(*m_rightToolbar, Qt::RightToolBarArea);
    giveUniqueAccessKeys(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::dock(PVDialog& view, Qt::ToolBarArea area) {
    auto* bar = new QToolBar;
    bar->setObjectName(QString::fromStdString(view.formLayout().viewName));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setMinimumWidth(area == Qt::RightToolBarArea ? 24 : 0);
    const bool across = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    QtViewManager::setOrientation(view.view(), across ? Qt::Horizontal : Qt::Vertical);
    bar->addWidget(QtViewManager::widget(view.view()));
    addToolBar(area, bar);
}

bool MainWindow::event(QEvent* e) {
    // Hints of every control, from the tool bars and from modal forms, show in
    // the status line's wide field.
    if (e->type() == QEvent::StatusTip) {
        m_statusLine->view().setText(kHintField, fromQt(static_cast<QStatusTipEvent*>(e)->tip()));
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    Settings& s = m_context.settings;
    if (persistedText(s) == m_savedSettings) {
        e->accept();
        return;
    }
    switch (m_context.views.messageBox(nullptr, "Save the settings before closing?", "Trolvane",
                                       MB_YESNOCANCEL_INFO)) {
        case IDYES:
            if (!writeSettingsFile(s)) {
                m_context.views.messageBox(nullptr,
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
