// The Product List form: the products of a one-page catalogue in three columns,
// typed in or read from a file, saved as the product-list fragment.
#pragma once

#include <string>
#include <vector>

#include "core/products.h"

#include "forms/pvdialog.h"

namespace trolvane {

class ProductListForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int {
        kHelp = 201,
        kSave = 202,
        kCancel = 203,
        kOpenFile = 204,
        kListingOptions = 205,
        kExistingPage = 221
    };

    // `pageText` is the page the list goes into, when it is known: the list's names are
    // numbered past those of the lists it holds.
    ProductListForm(FormContext& context, PVDialog* parent, std::string pageText = {});

    // Save went through: a list was written, or there was none to write.
    bool listSaved() const { return m_listSaved; }

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;
    // Asks before rows that the product table does not hold are lost.
    bool CanClose() override;
    // The close box asks the question of CanClose.
    bool mayDiscardInput() override { return CanClose(); }

  private:
    void onExistingPage();
    void onHelp();
    void onSave();
    void onCancel();
    void onOpenFile();
    void onListingOptions();

    // The rows of the columns, the other fields of the table's rows kept.
    std::vector<Product> typedRows();
    // Writes the columns' rows into the product table; false after telling the owner it failed.
    bool saveTable();

    std::string m_pageText;
    bool m_listSaved = false;
    // The product table as the columns were filled from it or last saved to it.
    std::vector<Product> m_table;
    // The table file is there but could not be read whole, or does not fit the columns: this
    // form leaves it alone.
    bool m_tableLeftAlone = false;
};

}  // namespace trolvane
