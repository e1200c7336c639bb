// The Own Template form: the owner's own page read into an editor, the insertion markers put
// where the products go, and the page written as the template of the multiple pages.
#pragma once

#include "forms/pvdialog.h"

namespace trolvane {

class OwnTemplateForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kSave = 205, kClose = 206, kReadPage = 221 };

    OwnTemplateForm(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void readPage();
    void onHelp();
    void onSave();
    void onClose();
};

}  // namespace trolvane
