// The catalogue chooser: the entry to the three ways of building catalogue pages.
#pragma once

#include "forms/pvdialog.h"

namespace trolvane {

class CatalogueChooser : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int {
        kHelp = 201,
        kOnePageCatalogue = 205,
        kClose = 206,
        kProductPages = 221,
        kOwnPage = 222,
        kProducts = 223
    };

    CatalogueChooser(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onProducts();
    void onOnePageCatalogue();
    void onProductPages();
    void onOwnPage();
    void onHelp();
    void onClose();
};

}  // namespace trolvane
