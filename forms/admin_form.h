// The Admin Options form: the administration page "salesadm.html" and the administration
// script that answers it, written for the shop's server.
#pragma once

#include "forms/pvdialog.h"

namespace trolvane {

class AdminForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kSave = 202, kClose = 203 };

    AdminForm(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onHelp();
    void onSave();
    void onClose();
    void copyFieldsToSettings();
};

}  // namespace trolvane
