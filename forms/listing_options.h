// The Listing Options form: how the one-page catalogue lists products, tax and
// delivery, payment methods and cards, the contacts and the currency symbol.
#pragma once

#include "forms/pvdialog.h"

namespace trolvane {

class ListingOptionsForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kSave = 202, kCancel = 203 };

    ListingOptionsForm(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onHelp();
    void onSave();
    void onCancel();

    // Stores the pair list of two boxes; false, with the form left open, when the owner cancels
    // at a disparity or a charge is not a plain number (`chargesName` names the charges box).
    bool storePairs(int namesBox, int chargesBox, std::string& pairList, const char* disparity,
                    const char* caption, const char* chargesName);
};

}  // namespace trolvane
