// The one-page catalogue form: the page as editable text, saved with its marked
// blocks regenerated and the waiting product list inserted.
#pragma once

#include "pvdialog.h"

namespace trolvane {

struct PVmakecatalogData : PVData {};

class PVmakecatalogDlg : public PVDialog {
  public:
    PVmakecatalogDlg(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void Cmidc_bitmap1();    // Help
    void Cmidc_pvbitmap1();  // New List
    void Cmidc_bitmap5();    // Save
    void Cmidc_bitmap6();    // Close
};

}  // namespace trolvane
