// The catalogue chooser: the entry to the three ways of building catalogue pages.
#pragma once

#include "pvdialog.h"

namespace trolvane {

struct PVchoosebuildcatData : PVData {};

class PVchoosebuildcatDlg : public PVDialog {
  public:
    PVchoosebuildcatDlg(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void Cmidc_bitmap5();    // one-page catalogue
    void Cmidc_pvbitmap1();  // a page per product
    void Cmidc_pvbitmap2();  // cart buttons in an own page
    void Cmidc_bitmap1();    // Help
    void Cmidc_bitmap6();    // Close
    void notAvailableYet(const std::string& route);
};

}  // namespace trolvane
