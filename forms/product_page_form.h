// The Catalogs form: one product's details written as a single product page, and the
// common controls (cart buttons, link bar) of every product page; it opens the Multiple
// Catalogues form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalogue/product_block.h"
#include "catalogue/product_page_job.h"
#include "forms/pvdialog.h"

namespace trolvane {

class ProductPageForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kSave = 202, kCancel = 203, kMultiple = 221, kFromTable = 222 };

    ProductPageForm(FormContext& context, PVDialog* parent);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onFromTable();
    void onHelp();
    void onSave();
    void onCancel();
    void onMultiple();
    void copyCommonControls();
    // Save's three steps: the product's values checked (a missing catalogue number accepted,
    // and a price under a cent when the owner says so), the page written, the outcome reported.
    bool checkFields(catalogue::ProductFields& fields, bool& subCentAllowed);
    void report(const catalogue::ProductPageResult& result);
};

// The message that refuses a value too long for the order, of the form's product or of item
// `item` (from 0) of a product details file.
std::string valueTooLongText(catalogue::ProductKey key, std::optional<int> item = std::nullopt);

// The message that refuses a typed price that is not a plain number; `whose` follows "The
// price" (" of row 3"), empty for the form's one price.
std::string priceNotNumberText(std::string_view whose, std::string_view typed);
// The question before a price under a cent goes into a page: a yes keeps it unrounded.
std::string subCentQuestionText(std::string_view whose, std::string_view typed);
inline constexpr const char* kSubCentTitle = "Price under a cent";

}  // namespace trolvane
