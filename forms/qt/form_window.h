// The window of a form: a QDialog that hands its closing and Escape to the form.
#pragma once

#include <QDialog>
#include <optional>

#include "forms/pvdialog.h"

namespace trolvane {

// The window of a form. Status tips of its controls go on to the main window,
// which shows them in the status line; Qt does not pass them across windows.
class FormWindow : public QDialog {
  public:
    FormWindow(PVDialog& form, QWidget* parent) : QDialog(parent), m_form(form) {}

    // Escape does what the form's Cancel or Close button does, or else what the title bar's
    // close box does.
    void reject() override;

  protected:
    // Enter presses the form's Save or OK button, except in a multi-line box, where it
    // breaks the line, and on a button, which it presses.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* e) override;

  public:
    bool m_closing = false;
    std::optional<int> m_escapeCommand;
    std::optional<int> m_defaultCommand;

  private:
    PVDialog& m_form;
};

}  // namespace trolvane
