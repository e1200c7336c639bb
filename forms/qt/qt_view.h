// A form's window built from its layout with Qt widgets: the View the forms work through.
#pragma once

#include <QWidget>
#include <memory>

#include "forms/pvdialog.h"

namespace trolvane {

std::unique_ptr<View> createQtView(PVDialog& form, const FormLayout& layout, QWidget* parent);
// The window of a view made by createQtView.
QWidget* qtViewWindow(View& view);
// Lines up a docked view's controls along its bar.
void setQtViewOrientation(View& view, Qt::Orientation orientation);
// Gives the buttons of a window made of several views (the main window's tool bars) access
// keys that no two of them share.
void giveUniqueAccessKeys(QWidget* window);

}  // namespace trolvane
