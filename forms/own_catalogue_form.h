// The Own Catalogue form: the owner's own page read into an editor, cart buttons put in at
// the cursor, and the page written back with every other line as it was.
#pragma once

#include "catalogue/page_options.h"
#include "forms/pvdialog.h"

namespace trolvane {

class OwnCatalogueForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int {
        kHelp = 201,
        kInsertCart = 203,
        kSave = 205,
        kClose = 206,
        kReadPage = 222
    };

    OwnCatalogueForm(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void readPage();
    void onInsertCart();
    void onHelp();
    void onSave();
    void onClose();

    bool m_crlf = false;  // the page read in ends its lines in CR LF
    // The buttons inserted while the form is open, whose images go beside the page.
    catalogue::CartButtons m_inserted{.add = false, .display = false, .borders = true};
};

}  // namespace trolvane
