// The Product List form: the products of a one-page catalogue in three columns,
// typed in or read from a file, saved as the product-list fragment.
#pragma once

#include "pvdialog.h"

namespace trolvane {

struct PVproductsData : PVData {};

class PVproductsDlg : public PVDialog {
  public:
    PVproductsDlg(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void Cmidc_pvbitmap1();  // Existing page
    void Cmidc_bitmap1();    // Help
    void Cmidc_bitmap2();    // Save
    void Cmidc_bitmap3();    // Cancel
    void Cmidc_bitmap4();    // Open File
    void Cmidc_bitmap5();    // Listing Options
};

}  // namespace trolvane
