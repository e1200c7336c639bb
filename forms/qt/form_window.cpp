#include "forms/qt/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStatusTipEvent>

namespace trolvane {

void FormWindow::reject() {
    if (m_escapeCommand)
        m_form.command(*m_escapeCommand);
    else
        m_form.EvClose();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!m_closing)
        m_form.EvClose();
}

bool FormWindow::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip && parentWidget()) {
        QStatusTipEvent copy(static_cast<QStatusTipEvent*>(e)->tip());
        QApplication::sendEvent(parentWidget()->window(), &copy);
        return true;
    }
    return QDialog::event(e);
}

}  // namespace trolvane
