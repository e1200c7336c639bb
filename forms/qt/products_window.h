// The Products window: the shop's product table (products.csv) in a table view to add,
// remove, reorder, sort and edit products, with undo and redo, a Browse button for pictures,
// a mark on pictures that are missing, and import and export of spreadsheets and product
// details files.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QUndoStack>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/products.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

namespace trolvane {

// The rows of the table as a Qt model. Every change goes through the undo stack; prices,
// rates and charges are refused unless plain decimals (a decimal comma is taken as the point),
// and a tax rate with more decimals than the shop's rates. A refused text stays in its cell
// with a mark until it is corrected, while the table keeps the cell's value.
class ProductsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // A refused text: as typed, and why it was refused.
    struct Refused {
        QString typed;
        QString why;
    };
    using RowRefusals = std::map<ProductField, Refused>;

    // Pictures named relative to `shopFolder` are looked for there.
    ProductsModel(std::vector<Product> rows, std::filesystem::path shopFolder,
                  QObject* parent = nullptr);

    const std::vector<Product>& rows() const { return m_rows; }
    QUndoStack& undoStack() { return m_undo; }
    // A picture is named and no file of that name is there (addresses on the web are not
    // checked).
    bool pictureMissing(int row) const;
    const std::filesystem::path& shopFolder() const { return m_shopFolder; }
    // The most decimals a tax rate may have (shopRateDecimals); nothing: any.
    void setRateDecimals(std::optional<std::size_t> decimals) { m_rateDecimals = decimals; }
    std::optional<std::size_t> rateDecimals() const { return m_rateDecimals; }
    // The first cell that holds a refused text; invalid when none does.
    QModelIndex firstRefused() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

    // The edits of the window, each one step of the undo stack.
    void setValue(int row, ProductField field, const std::string& value, const QString& what);
    void addRow(int at);
    void removeRow(int at);
    void moveRow(int from, int to);
    void replaceRows(std::vector<Product> rows, const QString& what);

    // Called by the undo commands.
    void putValue(int row, ProductField field, const std::string& value);
    void putRows(const std::vector<Product>& rows, const std::vector<RowRefusals>& refused);

  signals:
    // An edit was refused; the text says why.
    void refused(const QString& text);

  private:
    // Why `text` cannot be the value of a number field; empty when it can.
    QString numberFault(ProductField field, const std::string& text) const;
    void putRefusal(int row, ProductField field, std::optional<Refused> refusal);
    // A change of the rows as a whole, the refused texts moving with their rows.
    void changeRows(std::vector<Product> rows, std::vector<RowRefusals> refused,
                    const QString& what);

    std::vector<Product> m_rows;
    std::vector<RowRefusals> m_refused;  // one per row
    std::filesystem::path m_shopFolder;
    std::optional<std::size_t> m_rateDecimals;
    QUndoStack m_undo;
};

// Choosing spreadsheet columns for the table's fields, with a preview of the first rows and
// the rows refused, before anything is imported.
class ImportDialog : public QDialog {
    Q_OBJECT
  public:
    // `rateDecimals`: as ImportOptions::rateDecimals.
    ImportDialog(std::string text, QWidget* parent = nullptr,
                 std::optional<std::size_t> rateDecimals = std::nullopt);
    const ImportResult& result() const { return m_result; }
    // The import as chosen, taking the cells that hold markup which runs in the browser.
    ImportResult resultWithMarkup() const;

    // Its controls, for the tests.
    QComboBox* delimiterBox() { return m_delimiter; }
    QCheckBox* decimalCommaBox() { return m_decimalComma; }
    QTableWidget* mappingTable() { return m_mapping; }
    QTableWidget* previewTable() { return m_preview; }
    QLabel* refusedLabel() { return m_refused; }
    QPushButton* importButton() { return m_import; }

  private:
    void reread(bool recognise);

    std::string m_text;
    std::optional<std::size_t> m_rateDecimals;
    ImportOptions m_options;
    ImportResult m_result;
    QComboBox* m_delimiter;
    QCheckBox* m_decimalComma;
    QTableWidget* m_mapping;
    QTableWidget* m_preview;
    QLabel* m_refused;
    QPushButton* m_import;
};

class ProductsWindow : public QDialog {
    Q_OBJECT
  public:
    // What the window asks the owner; tests put answers in its place.
    struct Asking {
        // A file to open or to write; empty when cancelled.
        std::function<QString(bool save, const QString& filter)> chooseFile;
        // A picture to show for a product; empty when cancelled.
        std::function<QString()> choosePicture;
        // The import dialog; true when the owner chose Import.
        std::function<bool(ImportDialog&)> runImport;
        // A question with Save, Discard and Cancel, or a message with OK.
        std::function<QMessageBox::StandardButton(const QString& text, const QString& caption,
                                                  QMessageBox::StandardButtons buttons)>
            message;
    };

    ProductsWindow(std::filesystem::path tableFile, QWidget* parent = nullptr);

    ProductsModel& model() { return *m_model; }
    QTableView& view() { return *m_view; }
    Asking& asking() { return m_asking; }

    bool save();
    void browsePicture();
    void importFile();
    void exportFile();
    void addProduct();
    void removeProduct();
    void moveProduct(int by);

    // Close and the close box: asks first when changes are not saved.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // True when the window may close: nothing unsaved, or the owner chose to save or discard.
    bool mayClose();
    // Names the rows an import refused for markup that runs and asks whether to take them;
    // true for Yes. Nothing is asked when there are none.
    bool askToTakeMarkup(const ImportResult& result);
    // Whether pictures outside the shop folder are copied into it: asked (the question
    // beginning with `whatLies`) until the owner says Yes, which holds for the window's life.
    bool mayCopyPictures(const QString& whatLies);
    // Copies the imported products' pictures that lie outside the shop into it, when allowed.
    void takePicturesOf(std::vector<Product>& imported);
    int currentRow() const;

    std::filesystem::path m_tableFile;
    ProductsModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    Asking m_asking;
    bool m_closing = false;
    bool m_copyPictures = false;  // the owner said Yes to copying pictures into the shop
};

}  // namespace trolvane
