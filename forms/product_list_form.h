// The Product List form: the products of a one-page catalogue in three columns,
// typed in or read from a file, saved as the product-list fragment.
#pragma once

#include "forms/pvdialog.h"

namespace trolvane {

class ProductListForm : public PVDialog {
  public:
    ProductListForm(FormContext& context, PVDialog* parent);

    // Save went through: a list was written, or there was none to write.
    bool listSaved() const { return m_listSaved; }

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onExistingPage();
    void onHelp();
    void onSave();
    void onCancel();
    void onOpenFile();
    void onListingOptions();

    bool m_listSaved = false;
};

}  // namespace trolvane
