/*
 * Lets the user edit the shop's product table, import and export products, and save them. The
 * model keeps the rows and, beside them, the typed values it refused; changes to the rows are
 * pushed as undo commands, which write through putValue() and putRows(). The import dialog reads
 * the same text again at each change of its options and holds the latest result. The window joins
 * the two: it turns buttons into model calls, puts its questions through m_asking, brings outside
 * pictures into the shop, and uses the undo stack's clean state to know whether anything is
 * unsaved.
 */
#include "forms/qt/products_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QUndoCommand>
#include <QVBoxLayout>

#include <algorithm>

#include "catalogue/product_table_views.h"
#include "core/atomic_file.h"
#include "core/encoding.h"
#include "core/settings.h"
#include "core/shop.h"
#include "core/shop_pictures.h"
#include "forms/qt/qt_text.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

// Columns stand in the order of productFields(). Other places cast a ProductField straight to a
// column number, so that list and the enum must keep the same order.
ProductField fieldAt(int column) {
    return productFields()[static_cast<std::size_t>(column)].field;
}

// One cell's change. QUndoStack::push() calls redo() at once, so pushing the command is what makes
// the change. The row number stays right because the stack undoes and redoes in order, which puts
// the rows back where they were when the command was made.
class ValueCommand : public QUndoCommand {
  public:
    ValueCommand(ProductsModel& model, int row, ProductField field, std::string before,
                 std::string after, const QString& what)
        : QUndoCommand(what),
          m_model(model),
          m_row(row),
          m_field(field),
          m_before(std::move(before)),
          m_after(std::move(after)) {}
    void undo() override { m_model.putValue(m_row, m_field, m_before); }
    void redo() override { m_model.putValue(m_row, m_field, m_after); }

  private:
    ProductsModel& m_model;
    int m_row;
    ProductField m_field;
    std::string m_before, m_after;
};

// A change of the rows as a whole: adding, removing, moving, sorting, importing.
class RowsCommand : public QUndoCommand {
  public:
    using Refusals = std::vector<ProductsModel::RowRefusals>;
    // Must be made before the rows change, because it copies the current ones as the state to go
    // back to. It holds both tables whole, together with their refusals, since refusals are found
    // by row number and have to travel with the rows.
    RowsCommand(ProductsModel& model, Refusals refusedBefore, std::vector<Product> after,
                Refusals refusedAfter, const QString& what)
        : QUndoCommand(what),
          m_model(model),
          m_before(model.rows()),
          m_after(std::move(after)),
          m_refusedBefore(std::move(refusedBefore)),
          m_refusedAfter(std::move(refusedAfter)) {}
    void undo() override { m_model.putRows(m_before, m_refusedBefore); }
    void redo() override { m_model.putRows(m_after, m_refusedAfter); }

  private:
    ProductsModel& m_model;
    std::vector<Product> m_before, m_after;
    Refusals m_refusedBefore, m_refusedAfter;
};

// The fields whose typed values are checked in setData() and which sort() compares by value.
bool isNumberField(ProductField field) {
    return field == ProductField::Price || field == ProductField::TaxRate ||
           field == ProductField::Delivery;
}

}  // namespace

// ---- the model ------------------------------------------------------------------------------

ProductsModel::ProductsModel(std::vector<Product> rows, fs::path shopFolder, QObject* parent)
    : QAbstractTableModel(parent),
      m_rows(std::move(rows)),
      m_refused(m_rows.size()),
      m_shopFolder(std::move(shopFolder)) {}

// Gives the topmost row with a refusal and the first field in that row's map. An invalid index
// means that no cell is refused, which is what save() and mayClose() test.
QModelIndex ProductsModel::firstRefused() const {
    for (std::size_t row = 0; row < m_refused.size(); ++row)
        if (!m_refused[row].empty())
            return index(static_cast<int>(row), static_cast<int>(m_refused[row].begin()->first));
    return {};
}

// An empty name and one holding "://" are not looked for on disk, so they never count as missing.
bool ProductsModel::pictureMissing(int row) const {
    const std::string& picture = m_rows[static_cast<std::size_t>(row)][ProductField::Picture];
    if (picture.empty() || picture.find("://") != std::string::npos)
        return false;
    // With the error code a failed lookup does not throw but counts as missing. The second test is
    // needed because a name such as "../a.png" or an absolute path can lead to a file that exists
    // but lies outside the shop folder. Names are kept in Windows-1252 and converted to UTF-8 for
    // the path.
    std::error_code ec;
    return !fs::is_regular_file(m_shopFolder / fs::path(cp1252ToUtf8(picture)), ec) ||
           pictureOutsideShop(m_shopFolder, picture);
}

// The table has no child rows, so a valid parent has none; the same holds for the columns.
int ProductsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ProductsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kProductFieldCount);
}

QVariant ProductsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const ProductField field = fieldAt(index.column());
    // The check reads the disk, so it is made for the picture column alone.
    const bool missing = field == ProductField::Picture && pictureMissing(index.row());
    const RowRefusals& refusals = m_refused[static_cast<std::size_t>(index.row())];
    const auto refused = refusals.find(field);
    const bool marked = refused != refusals.end();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // A refused cell goes on showing what was typed, also when it is opened for editing,
            // so that the user can correct it. The row itself still holds the last value taken.
            if (marked)
                return refused->second.typed;
            return toQt(m_rows[static_cast<std::size_t>(index.row())][field]);
        case Qt::DecorationRole:
            if (missing || marked)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            return {};
        case Qt::ToolTipRole:
            // The reason for a refusal comes before the note on a missing picture. save() shows
            // this same text in its message.
            if (marked)
                return refused->second.why;
            if (missing)
                return QStringLiteral("The picture file is not in the shop folder");
            return {};
        default:
            return {};
    }
}

QVariant ProductsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // Rows are counted from 1 for the user, from 0 in the code.
    if (orientation == Qt::Vertical)
        return section + 1;
    return toQt(std::string(fieldHeader(fieldAt(section))));
}

Qt::ItemFlags ProductsModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// An empty answer means the text is taken; otherwise it is the message for the user. The limit on
// decimals is read just for the fault TaxRateTooPrecise, so fieldFault() must not give that fault
// when no limit is set.
QString ProductsModel::numberFault(ProductField field, const std::string& text) const {
    const std::optional<RowFault> fault = fieldFault(field, text, m_rateDecimals);
    if (!fault)
        return {};
    if (fault == RowFault::TaxRateTooPrecise)
        return QStringLiteral(
                   "The tax rate \"%1\" has more decimals than the shop's tax rates, "
                   "which have at most %2. Please type it with at most %2 decimals.")
            .arg(toQt(text))
            .arg(*m_rateDecimals);
    // Both values go in with one arg() call, so a typed "%2" is shown as it is and not filled in.
    return QStringLiteral(
               "The %1 \"%2\" is not a number. Please type it as digits with at "
               "most one decimal point, such as 12.50.")
        .arg(toQt(std::string(fieldHeader(field))), toQt(text));
}

// Takes what the user typed in a cell. A number that is not accepted is kept as a refusal beside
// the row and leaves both the row and the undo stack as they were; an accepted value becomes one
// undo step.
bool ProductsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    const ProductField field = fieldAt(index.column());
    std::string text = fromQt(value.toString());
    if (isNumberField(field)) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // The text checked and stored is the converted one, while a refusal keeps the text exactly
        // as typed.
        text = windowAmount(text);
        if (const QString why = numberFault(field, text); !why.isEmpty()) {
            // Recorded before the signal, because the window answers the signal with a message and
            // the cell should already be marked while it is open.
            putRefusal(row, field, Refused{value.toString(), why});
            emit refused(why);
            return false;
        }
    }
    // Comes before the comparison so that typing the old value again also clears the mark. With
    // "12.50" stored and "12x" refused, typing "12.50" removes the warning and adds no undo step.
    putRefusal(row, field, std::nullopt);
    if (text == m_rows[static_cast<std::size_t>(row)][field])
        return true;
    setValue(row, field, text,
             QStringLiteral("Edit %1").arg(toQt(std::string(fieldHeader(field)))));
    return true;
}

// Sets the refusal of a cell, or removes it when given none. It bypasses the undo stack, so a
// refusal alone does not make the stack unclean. Removing one that is not there tells the views
// nothing.
void ProductsModel::putRefusal(int row, ProductField field, std::optional<Refused> refusal) {
    RowRefusals& refusals = m_refused[static_cast<std::size_t>(row)];
    if (refusal)
        refusals.insert_or_assign(field, std::move(*refusal));
    else if (refusals.erase(field) == 0)
        return;
    const QModelIndex at = index(row, static_cast<int>(field));
    emit dataChanged(at, at);
}

// Changes a cell as one undo step named by `what`. The old value is copied before push() runs the
// command, and the model holds the new value by the time this returns. Nothing is checked here:
// setData() does that before it calls.
void ProductsModel::setValue(int row, ProductField field, const std::string& value,
                             const QString& what) {
    m_undo.push(new ValueCommand(*this, row, field, m_rows[static_cast<std::size_t>(row)][field],
                                 value, what));
}

// The direct write behind ValueCommand, with no undo step of its own. It drops the cell's refusal
// whether the change is done or undone, since the cell then shows a value that was taken.
void ProductsModel::putValue(int row, ProductField field, const std::string& value) {
    m_rows[static_cast<std::size_t>(row)][field] = value;
    m_refused[static_cast<std::size_t>(row)].erase(field);
    const QModelIndex at = index(row, static_cast<int>(field));
    emit dataChanged(at, at);
}

// The direct write behind RowsCommand. Both lists must have the same length, as they are read by
// the same row number. The reset makes views forget their current cell, so a caller that wants to
// keep the place has to set it again.
void ProductsModel::putRows(const std::vector<Product>& rows,
                            const std::vector<RowRefusals>& refused) {
    beginResetModel();
    m_rows = rows;
    m_refused = refused;
    endResetModel();
}

// The way all changes of whole rows go. The present refusals are copied into the command before
// push() replaces them, so undo brings back the marks along with the rows.
void ProductsModel::changeRows(std::vector<Product> rows, std::vector<RowRefusals> refused,
                               const QString& what) {
    m_undo.push(new RowsCommand(*this, m_refused, std::move(rows), std::move(refused), what));
}

void ProductsModel::replaceRows(std::vector<Product> rows, const QString& what) {
    // Counted before the rows are moved away. The new table starts with no refusals; undo restores
    // the old ones.
    const std::size_t count = rows.size();
    changeRows(std::move(rows), std::vector<RowRefusals>(count), what);
}

void ProductsModel::addRow(int at) {
    // A place outside the table becomes the nearest end: with 5 rows, 9 becomes 5, which appends,
    // and -3 becomes 0.
    at = std::clamp(at, 0, static_cast<int>(m_rows.size()));
    std::vector<Product> rows = m_rows;
    std::vector<RowRefusals> refused = m_refused;
    rows.insert(rows.begin() + at, Product{});
    refused.insert(refused.begin() + at, RowRefusals{});
    changeRows(std::move(rows), std::move(refused), QStringLiteral("Add a product"));
}

void ProductsModel::removeRow(int at) {
    // Also covers the -1 that the window passes when no cell is current.
    if (at < 0 || at >= static_cast<int>(m_rows.size()))
        return;
    std::vector<Product> rows = m_rows;
    std::vector<RowRefusals> refused = m_refused;
    rows.erase(rows.begin() + at);
    refused.erase(refused.begin() + at);
    changeRows(std::move(rows), std::move(refused), QStringLiteral("Remove a product"));
}

namespace {

// `items` with the one at `from` moved to `to`.
template <typename T>
std::vector<T> moved(std::vector<T> items, int from, int to) {
    T item = std::move(items[static_cast<std::size_t>(from)]);
    // `to` is the place in the finished list, not in the one before the removal. Moving 0 to 2 in
    // A B C D first leaves B C D, then gives B C A D.
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(item));
    return items;
}

// `items` in the order of `order`, which holds their places.
template <typename T>
std::vector<T> reordered(const std::vector<T>& items, const std::vector<std::size_t>& order) {
    std::vector<T> result;
    result.reserve(items.size());
    // The order names, for each new place, the old place to take from: C A B with the order 1, 2,
    // 0 gives A B C.
    for (std::size_t i : order) result.push_back(items[i]);
    return result;
}

}  // namespace

void ProductsModel::moveRow(int from, int to) {
    const int count = static_cast<int>(m_rows.size());
    // Moving the first row up or the last one down ends here and leaves no undo step.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    changeRows(moved(m_rows, from, to), moved(m_refused, from, to),
               QStringLiteral("Move a product"));
}

// Reorders the stored rows themselves, not just their display, so a sort can be undone and is
// saved with the table.
void ProductsModel::sort(int column, Qt::SortOrder order) {
    // A column of -1 does arrive: it is the view's sort indicator for "not sorted".
    if (column < 0 || column >= static_cast<int>(kProductFieldCount))
        return;
    const ProductField field = fieldAt(column);
    // Numbers sort by their value, texts by their bytes.
    const auto less = [&](std::size_t i, std::size_t j) {
        const Product &a = m_rows[i], &b = m_rows[j];
        // By bytes "12.50" would come before "9"; by value 9 comes first. std::stod throws on text
        // that holds no number, so both cells must be plain decimals to get here.
        if (isNumberField(field) && isPlainDecimal(a[field]) && isPlainDecimal(b[field]))
            return std::stod(a[field]) < std::stod(b[field]);
        return a[field] < b[field];
    };
    // The places are sorted instead of the rows, so that the same order can then be applied to the
    // refusals.
    std::vector<std::size_t> places(m_rows.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    // Descending order swaps the two sides of the comparison. Reversing an ascending result would
    // also reverse rows with equal values, which here keep their order both ways.
    if (order == Qt::AscendingOrder)
        std::ranges::stable_sort(places, less);
    else
        std::ranges::stable_sort(places, [&](std::size_t i, std::size_t j) { return less(j, i); });
    std::vector<Product> rows = reordered(m_rows, places);
    // A table already in order gets no undo step and so does not become unsaved.
    if (rows != m_rows)
        changeRows(std::move(rows), reordered(m_refused, places),
                   QStringLiteral("Sort the products"));
}

// ---- the import dialog ----------------------------------------------------------------------

namespace {

// An entry's place here is its place in the delimiter box, and the constructor picks the semicolon
// by its number, 1.
constexpr std::pair<const char*, char> kDelimiters[] = {
    {"Comma", ','}, {"Semicolon", ';'}, {"Tab", '\t'}, {"Vertical bar", '|'}};

}  // namespace

// Keeps the whole text, because each change of an option reads it anew. The first reading happens
// at the end, once the widgets that reread() fills exist.
ImportDialog::ImportDialog(std::string text, QWidget* parent,
                           std::optional<std::size_t> rateDecimals)
    : QDialog(parent), m_text(std::move(text)), m_rateDecimals(rateDecimals) {
    setWindowTitle(QStringLiteral("Import products"));
    auto* layout = new QVBoxLayout(this);
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Delimiter:")));
    m_delimiter = new QComboBox;
    for (const auto& [name, c] : kDelimiters) m_delimiter->addItem(QString::fromLatin1(name));
    options->addWidget(m_delimiter);
    m_decimalComma = new QCheckBox(QStringLiteral("Decimal comma (1.234,50)"));
    options->addWidget(m_decimalComma);
    options->addStretch();
    layout->addLayout(options);

    layout->addWidget(new QLabel(QStringLiteral("Which field each column of the file fills:")));
    // A single row with one field box for each column of the file; reread() sets the number of
    // columns.
    m_mapping = new QTableWidget(1, 0);
    m_mapping->verticalHeader()->hide();
    m_mapping->setMaximumHeight(70);
    layout->addWidget(m_mapping);
    layout->addWidget(new QLabel(QStringLiteral("The first products as they will be imported:")));
    m_preview = new QTableWidget(0, static_cast<int>(kProductFieldCount));
    QStringList headers;
    for (const auto& info : productFields()) headers << toQt(std::string(info.header));
    m_preview->setHorizontalHeaderLabels(headers);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_preview);
    m_refused = new QLabel;
    m_refused->setWordWrap(true);
    layout->addWidget(m_refused);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    m_import = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Another delimiter splits the file into other columns, so the fields are recognised afresh.
    // The decimal comma changes just how values are read, so the fields chosen so far are kept.
    connect(m_delimiter, &QComboBox::currentIndexChanged, this, [this] { reread(true); });
    connect(m_decimalComma, &QCheckBox::toggled, this, [this] { reread(false); });
    // A file whose header row holds semicolons and no commas is read with semicolons.
    const std::string_view firstLine = std::string_view(m_text).substr(0, m_text.find('\n'));
    // Setting the box to 1 fires its signal, which calls reread(true); the other branch has to
    // call it directly. Either way the file is read once here. "Name;Price" picks the semicolon,
    // while "Name;Price,Tax" stays with the comma.
    if (firstLine.find(';') != std::string_view::npos &&
        firstLine.find(',') == std::string_view::npos)
        m_delimiter->setCurrentIndex(1);
    else
        reread(true);
    resize(900, 500);
}

// Reads the text with the present options, then renews the preview, the note and the Import
// button. With `recognise`, importProducts() finds the field of each column and the boxes are
// built from its answer; without it, the boxes say which field each column fills.
void ImportDialog::reread(bool recognise) {
    ImportOptions options{.rateDecimals = m_rateDecimals};
    options.delimiter = kDelimiters[std::max(0, m_delimiter->currentIndex())].second;
    options.decimalComma = m_decimalComma->isChecked();
    options.recognise = recognise;
    if (!recognise)
        for (int c = 0; c < m_mapping->columnCount(); ++c) {
            auto* box = static_cast<QComboBox*>(m_mapping->cellWidget(0, c));
            // Entry 0 is "(left out)", so the fields start at 1: entry 3 is productFields()[2]. A
            // column left out adds nothing to the mapping.
            if (box->currentIndex() > 0)
                options.mapping.emplace_back(
                    fromQt(m_mapping->horizontalHeaderItem(c)->text()),
                    productFields()[static_cast<std::size_t>(box->currentIndex() - 1)].field);
        }
    // Kept so that resultWithMarkup() can repeat exactly this reading.
    m_options = options;
    m_result = importProducts(m_text, options);

    // The boxes are rebuilt just when the columns are recognised anew. A change in one of them
    // arrives here from that box's own signal, and its choice must survive.
    if (recognise) {
        const QSignalBlocker block(m_mapping);
        m_mapping->setColumnCount(static_cast<int>(m_result.columns.size()));
        for (int c = 0; c < m_mapping->columnCount(); ++c) {
            const ImportColumn& column = m_result.columns[static_cast<std::size_t>(c)];
            m_mapping->setHorizontalHeaderItem(c, new QTableWidgetItem(toQt(column.header)));
            auto* box = new QComboBox;
            box->addItem(QStringLiteral("(left out)"));
            for (const auto& info : productFields()) box->addItem(toQt(std::string(info.header)));
            // Chosen before the signal is connected, otherwise filling the boxes would start
            // further readings while the row is half built.
            if (column.field)
                box->setCurrentIndex(static_cast<int>(*column.field) + 1);
            connect(box, &QComboBox::currentIndexChanged, this, [this] { reread(false); });
            m_mapping->setCellWidget(0, c, box);
        }
    }

    constexpr std::size_t kPreviewRows = 10;
    // 250 products show 10 rows, 3 products show 3.
    const std::size_t shown = std::min(kPreviewRows, m_result.products.size());
    m_preview->setRowCount(static_cast<int>(shown));
    for (std::size_t r = 0; r < shown; ++r)
        for (std::size_t c = 0; c < kProductFieldCount; ++c)
            m_preview->setItem(static_cast<int>(r), static_cast<int>(c),
                               new QTableWidgetItem(toQt(m_result.products[r].values[c])));

    QString note;
    if (m_result.noHeader)
        note = QStringLiteral("No column gives the name or the price: choose them above.");
    else if (m_result.malformedAt)
        note = QStringLiteral("The file is not well-formed at row %1; nothing can be imported.")
                   .arg(*m_result.malformedAt);
    else {
        // Counts all the products read, not just those in the preview.
        note = QStringLiteral("%1 products will be imported.").arg(m_result.products.size());
        if (!m_result.refused.empty()) {
            note += QStringLiteral(" %1 rows are refused and will not be imported:")
                        .arg(m_result.refused.size());
            constexpr std::size_t kNamed = 20;
            // Names at most 20 rows so that the label does not grow without end: with 35 refused
            // the count says 35, 20 are named and "..." follows.
            for (std::size_t i = 0; i < std::min(kNamed, m_result.refused.size()); ++i) {
                const RefusedRow& row = m_result.refused[i];
                // The name and the reason go in with one call, so a "%3" within a product's name
                // is left as it is.
                note += QStringLiteral("\nRow %1 (%2): %3")
                            .arg(row.row)
                            .arg(toQt(row.name), toQt(std::string(rowFaultText(row.fault))));
            }
            if (m_result.refused.size() > kNamed)
                note += QStringLiteral("\n...");
        }
    }
    m_refused->setText(note);
    // Refused rows alone do not stop an import, as long as one product is left.
    m_import->setEnabled(!m_result.noHeader && !m_result.malformedAt && !m_result.products.empty());
}

// Reads the text once more with the same delimiter, fields and decimal comma, this time letting
// markup through. It works on a copy of the options, so result() still gives the rows without it.
ImportResult ImportDialog::resultWithMarkup() const {
    ImportOptions options = m_options;
    options.allowMarkup = true;
    return importProducts(m_text, options);
}

// ---- the window -----------------------------------------------------------------------------

ProductsWindow::ProductsWindow(fs::path tableFile, QWidget* parent)
    : QDialog(parent), m_tableFile(std::move(tableFile)) {
    setWindowTitle(QStringLiteral("Products"));
    // Even when the table cannot be read whole, the rows that were read are shown; the message
    // about it comes at the end of the constructor.
    ProductsFileRead table = readProductsFile(m_tableFile);
    std::error_code ec;
    // A bare "products.csv" has an empty parent path; made absolute first, it gives the folder it
    // lies in.
    fs::path folder = fs::absolute(m_tableFile, ec).parent_path();
    m_model = new ProductsModel(std::move(table.products), folder, this);
    // Set before the user can type, since both the check of tax rates and the import dialog take
    // their limit from the model.
    m_model->setRateDecimals(shopRateDecimals(readShopSettings(folder)));

    // The window asks the user through these functions and does not call the dialogs elsewhere, so
    // replacing one changes that question wherever it is asked. They have to be set before the
    // constructor itself uses message() further down.
    m_asking.chooseFile = [this](bool save, const QString& filter) {
        return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                    : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    m_asking.choosePicture = [this] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Picture"), QString::fromStdString(m_model->shopFolder().string()),
            QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.webp);;All Files (*)"));
    };
    m_asking.runImport = [](ImportDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    m_asking.message = [this](const QString& text, const QString& caption,
                              QMessageBox::StandardButtons buttons) {
        return QMessageBox::question(this, caption, text, buttons);
    };

    auto* layout = new QVBoxLayout(this);
    m_view = new QTableView;
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Enabling sorting sorts at once by the column of the indicator. With -1 the model ignores
    // that call, so the rows keep the order of the file and opening the window adds no undo step.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    // Each column is at least as wide as its header, so that no header is cut.
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_view->setColumnWidth(column,
                               std::max(m_view->columnWidth(column),
                                        m_view->horizontalHeader()->sectionSizeHint(column)));
    layout->addWidget(m_view);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text, const QString& tip, auto action) {
        auto* b = new QPushButton(text);
        b->setStatusTip(tip);
        b->setToolTip(tip);
        // In a dialog, Enter would otherwise press a button that takes the default role, for
        // instance while a cell is being edited.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("Add"), QStringLiteral("Add a product below the current one"),
           [this] { addProduct(); });
    button(QStringLiteral("Remove"), QStringLiteral("Remove the current product"),
           [this] { removeProduct(); });
    button(QStringLiteral("Up"), QStringLiteral("Move the current product up"),
           [this] { moveProduct(-1); });
    button(QStringLiteral("Down"), QStringLiteral("Move the current product down"),
           [this] { moveProduct(1); });
    button(QStringLiteral("Browse..."), QStringLiteral("Choose the picture of the current product"),
           [this] { browsePicture(); });
    auto* undo = button(QStringLiteral("Undo"), QStringLiteral("Undo the last change"),
                        [this] { m_model->undoStack().undo(); });
    auto* redo = button(QStringLiteral("Redo"), QStringLiteral("Redo the change undone"),
                        [this] { m_model->undoStack().redo(); });
    undo->setShortcut(QKeySequence::Undo);
    redo->setShortcut(QKeySequence::Redo);
    // These signals come just when the state changes, so both buttons are disabled by hand for the
    // empty stack at the start.
    connect(&m_model->undoStack(), &QUndoStack::canUndoChanged, undo, &QPushButton::setEnabled);
    connect(&m_model->undoStack(), &QUndoStack::canRedoChanged, redo, &QPushButton::setEnabled);
    undo->setEnabled(false);
    redo->setEnabled(false);
    button(QStringLiteral("Import..."),
           QStringLiteral("Add the products of a spreadsheet (CSV) or of a product details file"),
           [this] { importFile(); });
    button(QStringLiteral("Export..."),
           QStringLiteral("Write the products to a spreadsheet (CSV) or a product details file"),
           [this] { exportFile(); });
    buttons->addStretch();
    button(QStringLiteral("Save"), QStringLiteral("Keep the products in products.csv"),
           [this] { save(); });
    button(QStringLiteral("Close"), QStringLiteral("Close the window"), [this] { reject(); });
    layout->addLayout(buttons);

    // setData() emits this for a number it does not take; the cell is already marked by then.
    connect(m_model, &ProductsModel::refused, this, [this](const QString& text) {
        m_asking.message(text, QStringLiteral("Not a number"), QMessageBox::Ok);
    });
    if (!table.opened || table.malformedAt)
        m_asking.message(QStringLiteral("The product table, products.csv, could not be read "
                                        "whole. Saving here replaces it with the rows shown."),
                         QStringLiteral("Product table"), QMessageBox::Ok);
    resize(1000, 600);
}

// -1 when no cell is current. addProduct() turns that into row 0, removeRow() ignores it, and the
// others return early.
int ProductsWindow::currentRow() const {
    return m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
}

// True just when the table was written. mayClose() passes the answer on, so a save that fails
// keeps the window open.
bool ProductsWindow::save() {
    if (const QModelIndex refused = m_model->firstRefused(); refused.isValid()) {
        // Brings the user to the cell that has to be corrected first.
        m_view->setCurrentIndex(refused);
        m_asking.message(m_model->data(refused, Qt::ToolTipRole).toString() +
                             QStringLiteral("\n\nThe products are not saved while a cell holds "
                                            "a value that is not taken."),
                         QStringLiteral("Not a number"), QMessageBox::Ok);
        return false;
    }
    if (writeProductsFile(m_tableFile, m_model->rows()) != FileWrite::Written) {
        m_asking.message(QStringLiteral("Unable to write the product table, %1.")
                             .arg(QString::fromStdString(m_tableFile.string())),
                         QStringLiteral("File Write Error"), QMessageBox::Ok);
        return false;
    }
    // Marks this point of the undo history as saved, and must follow a successful write. Undoing
    // past it makes the table unsaved again, and redoing back to it makes it saved.
    m_model->undoStack().setClean();
    return true;
}

void ProductsWindow::addProduct() {
    // With row 3 current the new one becomes row 4; with none current it goes to the top.
    const int at = currentRow() + 1;
    m_model->addRow(at);
    // Typing goes on in the new row's first cell.
    const QModelIndex first = m_model->index(std::min(at, m_model->rowCount() - 1), 0);
    // The insertion reset the model and the view lost its current cell, so the cell is chosen
    // after addRow().
    m_view->setCurrentIndex(first);
    m_view->setFocus();
    m_view->edit(first);
}

void ProductsWindow::removeProduct() {
    m_model->removeRow(currentRow());
}

void ProductsWindow::moveProduct(int by) {
    const int row = currentRow();
    if (row < 0)
        return;
    // Read before the move, because the model's reset clears the current cell.
    const int column = m_view->currentIndex().column();
    m_model->moveRow(row, row + by);
    // Follows the product to its new row. At the edge moveRow() does nothing and the clamp keeps
    // the place: row 0 moved by -1 stays 0.
    m_view->setCurrentIndex(
        m_model->index(std::clamp(row + by, 0, m_model->rowCount() - 1), column));
}

void ProductsWindow::browsePicture() {
    const int row = currentRow();
    if (row < 0)
        return;
    const QString chosen = m_asking.choosePicture();
    if (chosen.isEmpty())
        return;
    // Resolves ".." in the path by its text alone, so "shop/a/../b.png" is judged as "shop/b.png".
    const fs::path file = fs::path(chosen.toStdString()).lexically_normal();
    std::string name;
    // A picture inside the shop is named where it lies; one outside must first be copied in, and
    // the cell then names the copy. If the user declines or the copy fails, the cell keeps its old
    // value.
    if (pictureOutsideShop(m_model->shopFolder(), utf8ToCp1252(file.string()))) {
        if (!mayCopyPictures(QStringLiteral("The picture %1 lies").arg(chosen)))
            return;
        const std::optional<std::string> copy = copyPictureIntoShop(m_model->shopFolder(), file);
        if (!copy) {
            m_asking.message(QStringLiteral("Unable to copy the picture into %1.")
                                 .arg(toQt(pathText(m_model->shopFolder() / kShopPicturesFolder))),
                             QStringLiteral("Picture not copied"), QMessageBox::Ok);
            return;
        }
        name = *copy;
    } else {
        name = shopPictureName(m_model->shopFolder(), file);
    }
    // Converted because the rows hold Windows-1252. Undo restores the former name but leaves a
    // copied file in the folder.
    m_model->setValue(row, ProductField::Picture, utf8ToCp1252(name),
                      QStringLiteral("Choose a picture"));
}

// A Yes is kept in m_copyPictures, so later pictures are copied without asking again. `whatLies`
// is the start of the sentence, and the text here completes it.
bool ProductsWindow::mayCopyPictures(const QString& whatLies) {
    if (!m_copyPictures)
        m_copyPictures =
            m_asking.message(whatLies + QStringLiteral(" outside the shop folder, where neither "
                                                       "the preview nor the web server can show "
                                                       "it. Copy pictures from outside into the "
                                                       "shop's pictures folder?"),
                             QStringLiteral("Picture outside the shop"),
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    return m_copyPictures;
}

// Works on the imported products before they are merged, so that the table receives the new names.
// With no picture outside the shop nothing is asked, and with a No the products keep the names
// they came with.
void ProductsWindow::takePicturesOf(std::vector<Product>& imported) {
    if (!anyPictureOutsideShop(m_model->shopFolder(), imported) ||
        !mayCopyPictures(QStringLiteral("A picture of the imported products lies")))
        return;
    QStringList notCopied;
    // An empty `to` marks a picture that could not be copied. These are gathered into one message
    // instead of one each.
    for (const PictureCopied& copy : takePicturesIntoShop(m_model->shopFolder(), imported))
        if (copy.to.empty())
            notCopied << toQt(copy.from);
    if (!notCopied.isEmpty())
        m_asking.message(QStringLiteral("Unable to copy these pictures into the shop's pictures "
                                        "folder; the products name them as before:\n%1")
                             .arg(notCopied.join(QLatin1Char('\n'))),
                         QStringLiteral("Picture not copied"), QMessageBox::Ok);
}

namespace {

const QString kFileFilter =
    QStringLiteral("Spreadsheets (*.csv *.txt);;Product Details Files (*.inp*);;All Files (*)");

// The rows an import refused for their markup, one line each: row, product, column and what
// was found.
QString markupRows(const ImportResult& result) {
    QStringList lines;
    // Rows refused for other reasons are skipped, since the dialog has already named them. The
    // result is empty when no row held markup, and askToTakeMarkup() then does not ask.
    for (const RefusedRow& row : result.refused)
        if (row.fault == RowFault::ActiveContent)
            lines << QStringLiteral("Row %1 (%2), column \"%3\": %4")
                         .arg(row.row)
                         .arg(toQt(row.name), toQt(row.column), toQt(std::string(row.found)));
    return lines.join(QLatin1Char('\n'));
}

// Goes by the part after the last dot, in upper or lower case: "shop.inp" and "shop.INP2" count,
// "shop.inp.csv" does not. It chooses both how a file is read and how one is written, so a name
// without an ending is handled as a spreadsheet.
bool isDetailsFile(const QString& file) {
    return QFileInfo(file).suffix().startsWith(QStringLiteral("inp"), Qt::CaseInsensitive);
}

}  // namespace

// Reads a file, settles markup and pictures, and changes the table in one last step. Cancelling
// either dialog or failing to read the file leaves the table untouched, and a single undo takes
// back the whole import.
void ProductsWindow::importFile() {
    const QString file = m_asking.chooseFile(false, kFileFilter);
    if (file.isEmpty())
        return;
    const std::optional<std::string> text = readWholeFile(file.toStdString());
    if (!text) {
        m_asking.message(QStringLiteral("Unable to read the file %1.").arg(file),
                         QStringLiteral("File Read Error"), QMessageBox::Ok);
        return;
    }
    std::vector<Product> imported;
    if (isDetailsFile(file)) {
        imported = catalogue::productsFromDetails(fileTextToCp1252(*text));
        // The check works on a copy, so that `imported` still has all the rows if the user says
        // Yes. Without any markup the question is skipped and the checked copy is used.
        std::vector<Product> checked = imported;
        ImportResult withoutMarkup;
        withoutMarkup.refused = refuseRowsWithMarkup(checked);
        if (!askToTakeMarkup(withoutMarkup))
            imported = std::move(checked);
    } else {
        ImportDialog dialog(*text, this, m_model->rateDecimals());
        if (!m_asking.runImport(dialog))
            return;
        imported = dialog.result().products;
        // The dialog's normal result leaves markup out; just a Yes reads the file a second time
        // with it.
        if (askToTakeMarkup(dialog.result()))
            imported = dialog.resultWithMarkup().products;
    }
    takePicturesOf(imported);
    // Replacing the rows also clears the refusals in the table, which undo brings back.
    m_model->replaceRows(mergeProducts(m_model->rows(), std::move(imported)),
                         QStringLiteral("Import products"));
}

// False without asking when no row was refused for markup, and false for any answer but Yes, so
// rows with markup come in by an explicit choice.
bool ProductsWindow::askToTakeMarkup(const ImportResult& result) {
    const QString rows = markupRows(result);
    return !rows.isEmpty() &&
           m_asking.message(
               QStringLiteral("These rows hold markup that would run in the shopper's browser "
                              "on the shop's pages, and were left out:\n%1\n\nImport them with "
                              "their markup? Say Yes only when you trust whoever wrote the file.")
                   .arg(rows),
               QStringLiteral("Markup in the imported file"),
               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Writes a copy in the format its name asks for. It does not mark the undo stack clean, so the
// window still counts unsaved changes as unsaved.
void ProductsWindow::exportFile() {
    const QString file = m_asking.chooseFile(true, kFileFilter);
    if (file.isEmpty())
        return;
    const std::string text = isDetailsFile(file)
                                 ? catalogue::detailsFromTable(m_model->rows())
                                 : productsText(m_model->rows(), FormulaCells::Guarded);
    // The writer returns the stream's state, so that a write cut short is reported as a failure.
    if (writeFileAtomically(file.toStdString(), [&](std::ostream& out) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            return static_cast<bool>(out);
        }) != FileWrite::Written)
        m_asking.message(QStringLiteral("Unable to write the file %1.").arg(file),
                         QStringLiteral("File Write Error"), QMessageBox::Ok);
}

// Refusals are not on the undo stack, so a clean stack alone would let the window close over a
// typed value that was never taken.
bool ProductsWindow::mayClose() {
    if (m_model->undoStack().isClean() && !m_model->firstRefused().isValid())
        return true;
    switch (m_asking.message(QStringLiteral("The products have changes that are not saved. Save "
                                            "them in the product table?"),
                             QStringLiteral("Unsaved products"),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
        case QMessageBox::Save:
            // When the save fails the window stays open, and the changes are not lost.
            return save();
        case QMessageBox::Discard:
            return true;
        // Cancel, and whatever else closes the question, keeps the window open.
        default:
            return false;
    }
}

// The Close button and Escape come here, while the title bar's button comes to closeEvent(), so
// both have to ask.
void ProductsWindow::reject() {
    if (!m_closing && !mayClose())
        return;
    // Set before the base class is called. QDialog's closeEvent() itself calls reject() on a
    // visible dialog, and without the flag the user would be asked a second time.
    m_closing = true;
    QDialog::reject();
}

void ProductsWindow::closeEvent(QCloseEvent* event) {
    if (!m_closing && !mayClose()) {
        // Ignoring the event is what keeps the window open.
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event);
}

}  // namespace trolvane
