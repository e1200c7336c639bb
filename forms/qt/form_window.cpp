/*
 * Turns Qt's Escape, Enter, close and status tip events into calls on the form or its parent
 * window, so that the form decides whether it ends.
 */
#include "forms/qt/form_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStatusTipEvent>

namespace trolvane {

void FormWindow::reject() {
    if (m_escapeCommand)
        m_form.command(*m_escapeCommand);
    else
        m_form.EvClose();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that one is let through; Shift or Ctrl with
    // Enter stays with QDialog.
    if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    QWidget* focused = focusWidget();
    if (qobject_cast<QPlainTextEdit*>(focused)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Check boxes are QAbstractButtons too, so Enter toggles a focused one instead of running the
    // default command.
    if (auto* b = qobject_cast<QAbstractButton*>(focused); b && b->isEnabled()) {
        b->click();
        return;
    }
    if (m_defaultCommand)
        m_form.command(*m_defaultCommand);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!m_closing)
        m_form.EvClose();
}

bool FormWindow::event(QEvent* e) {
    // A parent that is itself a FormWindow passes the tip on in turn, so it climbs through nested
    // forms.
    if (e->type() == QEvent::StatusTip && parentWidget()) {
        QStatusTipEvent copy(static_cast<QStatusTipEvent*>(e)->tip());
        QApplication::sendEvent(parentWidget()->window(), &copy);
        return true;
    }
    return QDialog::event(e);
}

}  // namespace trolvane
