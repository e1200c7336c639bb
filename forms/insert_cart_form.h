// The Insert Cart form: one product's order details and its buttons, built into the snippet
// that the Own Catalogue form puts into the owner's page.
#pragma once

#include <optional>
#include <string>

#include "catalogue/own_page.h"
#include "forms/pvdialog.h"

namespace trolvane {

class InsertCartForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kSave = 205, kCancel = 206, kDescription = 221, kFromTable = 222 };

    InsertCartForm(FormContext& context, PVDialog* parent);

    // The snippet Save built; nothing after Cancel, or when neither button was chosen.
    const std::optional<std::string>& snippet() const { return m_snippet; }

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onFromTable();
    void onHelp();
    void onDescription();
    void onSave();
    void onCancel();
    // Shows why `cart` cannot be ordered as typed; false when it can.
    bool refused(const catalogue::CartSnippet& cart);

    std::optional<catalogue::DescriptionSnippet> m_description;
    std::optional<std::string> m_snippet;
};

}  // namespace trolvane
