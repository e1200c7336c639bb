// The Create-CGI form: the cart script's options, and Save, which writes the script.
#pragma once

#include "forms/pvdialog.h"

namespace trolvane {

class CartScriptForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kSave = 202, kCancel = 203 };

    CartScriptForm(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onHelp();
    void onSave();
    void onCancel();

    void copyFieldsToSettings();
    Language chosenLanguage();
};

}  // namespace trolvane
