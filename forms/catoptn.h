// The Listing Options form: how the one-page catalogue lists products, tax and
// delivery, payment methods and cards, the contacts and the currency symbol.
#pragma once

#include "pvdialog.h"

namespace trolvane {

struct PVcatoptnData : PVData {};

class PVcatoptnDlg : public PVDialog {
  public:
    PVcatoptnDlg(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void Cmidc_bitmap1();  // Help
    void Cmidc_bitmap2();  // Save
    void Cmidc_bitmap3();  // Cancel

    // Stores a name box and a charge box as a pair list after the line-count
    // check; false when the person chose to stay.
    bool storePairs(int namesBox, int chargesBox, EntryArray& names, EntryArray& charges,
                    std::string& listLine, const char* disparity, const char* caption);
};

}  // namespace trolvane
