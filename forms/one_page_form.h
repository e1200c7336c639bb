// The one-page catalogue form: the page as editable text, saved with its marked
// blocks regenerated and the waiting product list inserted.
#pragma once

#include "forms/pvdialog.h"

namespace trolvane {

class OnePageForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kSave = 205, kClose = 206, kNewList = 221 };

    // Shows `existingPage` when given, else a fresh page.
    OnePageForm(FormContext& context, PVDialog* parent,
                std::optional<std::string> existingPage = std::nullopt);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onHelp();
    void onNewList();
    void onSave();
    void onClose();

    std::optional<std::string> m_existingPage;
};

}  // namespace trolvane
