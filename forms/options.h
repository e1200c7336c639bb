// The Create-CGI form: the cart script's options, and Save, which writes the script.
#pragma once

#include "pvdialog.h"

namespace trolvane {

struct PVoptionsData : PVData {};

class PVoptionsDlg : public PVDialog {
  public:
    PVoptionsDlg(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void Cmidc_bitmap1();  // Help
    void Cmidc_bitmap2();  // Save
    void Cmidc_bitmap3();  // Cancel

    void copyFieldsToSettings();
};

}  // namespace trolvane
