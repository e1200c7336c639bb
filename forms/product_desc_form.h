// The Product Desc form: the picture, titles and description shown ahead of one product's
// cart buttons in the owner's own page.
#pragma once

#include <optional>

#include "catalogue/own_page.h"
#include "forms/pvdialog.h"

namespace trolvane {

class ProductDescForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kSave = 202, kCancel = 203 };

    // Save puts the description into `made`; its price is the cart's when the snippet is built.
    ProductDescForm(FormContext& context, PVDialog* parent,
                    std::optional<catalogue::DescriptionSnippet>& made);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onHelp();
    void onSave();
    void onCancel();

    std::optional<catalogue::DescriptionSnippet>& m_made;
};

}  // namespace trolvane
