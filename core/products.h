// The shop's product table: one row per product, kept in the shop folder as products.csv
// (UTF-8, comma-separated with a header row, RFC 4180 quoting, CR LF record ends), read and
// written through libcsv. The same reader takes spreadsheets the owner imports, whose columns
// are mapped to the table's fields.
//
// Values are the program's Windows-1252 byte strings; a description's lines are separated by
// "\n". Prices, rates and charges are kept as text: the checks are those of the settings
// (isPlainDecimal).
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/atomic_file.h"

namespace trolvane {

struct Settings;

inline constexpr const char* kProductsFile = "products.csv";

enum class ProductField {
    CatalogNumber,
    Name,
    Price,
    TaxRate,
    Delivery,
    Picture,
    Title,
    Subtitle,
    Description,
    Stock,
};
inline constexpr std::size_t kProductFieldCount = 10;

// The table's column for a field: its header in products.csv, in column order.
struct ProductFieldInfo {
    ProductField field;
    std::string_view header;
};
const std::array<ProductFieldInfo, kProductFieldCount>& productFields();
std::string_view fieldHeader(ProductField field);
// The field a header of products.csv names; the header as the table writes it, or any
// case of it.
std::optional<ProductField> fieldNamed(std::string_view header);

struct Product {
    std::array<std::string, kProductFieldCount> values = {};

    std::string& operator[](ProductField f) { return values[static_cast<std::size_t>(f)]; }
    const std::string& operator[](ProductField f) const {
        return values[static_cast<std::size_t>(f)];
    }
    bool empty() const;
    bool operator==(const Product&) const = default;
};

// products.csv of the shop whose settings file is `iniFile`: the file beside it.
std::filesystem::path productsFile(const std::filesystem::path& iniFile);

// ---- CSV records -------------------------------------------------------------------------

// The records of a CSV text, as libcsv reads them: quoted fields may hold the delimiter,
// doubled quotes and line breaks; blanks around a field are kept; empty lines are skipped; a
// UTF-8 byte order mark at the start is dropped. Reading stops at the first malformed record
// (a quote inside an unquoted field, or one left open at the end).
struct CsvRecords {
    std::vector<std::vector<std::string>> records;
    // The record (counted from 1, the header included) at which reading stopped.
    std::optional<std::size_t> malformedAt;
};
CsvRecords readCsv(std::string_view text, char delimiter = ',');
// One record, each field quoted only when it must be, ended by CR LF.
std::string csvRecord(const std::vector<std::string>& fields, char delimiter = ',');

// ---- The table ---------------------------------------------------------------------------

// The rows of products.csv's text. Columns are found by their headers (any order; unknown
// columns are left out); a field whose column is missing is empty. Values are converted from
// UTF-8 (text that is not valid UTF-8 is taken as Windows-1252). Rows wholly empty are dropped.
struct ProductsRead {
    std::vector<Product> products;
    std::optional<std::size_t> malformedAt;  // as CsvRecords: the rows before it are read
};
ProductsRead readProductsText(std::string_view text);
// Whether a table written for others to open keeps a spreadsheet from taking a cell for a
// formula: a cell beginning with "=", "+", "-", "@", a tab or a CR gets a leading "'", and so
// does one beginning with "'" itself, so that taking the "'" off again on import gives every
// value back as it was.
enum class FormulaCells {
    Guarded,
    Raw,
};
std::string guardedCell(std::string_view value);
// The value of a cell written guarded: one leading "'" taken off where guarding put it.
std::string_view unguardedCell(std::string_view cell);

// The text of products.csv for `products`: the header row, then a row per product, UTF-8.
std::string productsText(const std::vector<Product>& products,
                         FormulaCells cells = FormulaCells::Raw);

// Reading and writing the file. A missing file reads as an empty table; `opened` is false
// only when a file is there and cannot be read.
struct ProductsFileRead : ProductsRead {
    bool opened = true;
};
ProductsFileRead readProductsFile(const std::filesystem::path& file);
FileWrite writeProductsFile(const std::filesystem::path& file,
                            const std::vector<Product>& products);

// ---- Importing a spreadsheet --------------------------------------------------------------

// The field a spreadsheet's column header names: the table's own headers, and the columns of
// common shop exports (catalogue number from "SKU" or "Variant SKU", name from "Name" or
// "Title", price from "Regular price" or "Variant Price", picture from "Images" or "Image
// Src", tax rate from "Tax"). The table's own headers are matched with their case first, so its
// "title" column stays the product title while an export's "Title" is the name.
std::optional<ProductField> recognisedField(std::string_view header);

struct ImportOptions {
    char delimiter = ',';
    // Prices, rates and charges are written "1.234,50": points are dropped, the comma is
    // the decimal point.
    bool decimalComma = false;
    // Columns mapped by hand, by header (exactly as the file spells it, case ignored); they
    // take precedence over the recognised ones. A field mapped to no column stays empty.
    std::vector<std::pair<std::string, ProductField>> mapping = {};
    // Columns not mapped by hand are mapped by their headers; off, they are left out.
    bool recognise = true;
    // Cells with active content are taken as they are instead of refusing their row.
    bool allowMarkup = false;
    // The most decimals a tax rate may have: those of the shop's rates. Nothing: any.
    std::optional<std::size_t> rateDecimals = std::nullopt;
};

// Why a row is not imported.
enum class RowFault {
    NameMissing,
    PriceMissing,
    PriceNotPlain,      // not digits with at most one decimal point
    TaxRateNotPlain,    // given, and not plain
    TaxRateTooPrecise,  // more decimals than the shop's rates have
    DeliveryNotPlain,   // given, and not plain
    ActiveContent,      // a cell holds markup that would run in the shopper's browser
};
std::string_view rowFaultText(RowFault fault);

// What is wrong with `value` as a product's `field`, by the table's rules: a name and a price
// must be given, a price, tax rate or delivery charge must be a plain decimal, and a tax rate
// may have no more decimals than `rateDecimals`. Nothing when the value is taken (any value of
// the other fields is).
std::optional<RowFault> fieldFault(ProductField field, std::string_view value,
                                   std::optional<std::size_t> rateDecimals = std::nullopt);

struct RefusedRow {
    std::size_t row;  // the record's number in the file, the header row being 1
    RowFault fault;
    std::string name;  // the row's name or, without one, its catalogue number
    // For ActiveContent: the column's header and what was found in it ("<script", ...).
    std::string column = {};
    std::string_view found = {};
};

// What in a cell would run in a browser when the cell is put into a page as HTML: an opening
// "<script", "<iframe", "<object" or "<embed" tag, an event attribute ("on" and letters, then
// "=") inside a tag, a "javascript:" address inside a tag or as the whole value (blanks,
// control characters and character references inside it as a browser reads them). Nothing
// when there is none. Text between tags is not looked at: "Learn javascript: the basics" is
// a title, not an address.
std::optional<std::string_view> activeContent(std::string_view cell);

// The decimals of a plain decimal, trailing zeros not counted ("7.50" has one).
std::size_t significantDecimals(std::string_view number);
// The most decimals among the shop's tax rates: what a product's own rate may have. Nothing
// when the shop charges no tax or has no rates to go by.
std::optional<std::size_t> shopRateDecimals(const Settings& s);

struct ImportColumn {
    std::string header;
    std::optional<ProductField> field;  // nothing: the column is left out
};

struct ImportResult {
    std::vector<ImportColumn> columns;  // the file's columns and what each fills
    std::vector<Product> products;      // the rows taken, in file order
    std::vector<RefusedRow> refused;    // the rows refused, in file order
    // The file has no header row, or maps no column to the name or the price.
    bool noHeader = false;
    std::optional<std::size_t> malformedAt;  // reading stopped there: rows after it are lost
};
// The whole import, done on the text without touching any table: what the preview shows.
ImportResult importProducts(std::string_view text, const ImportOptions& options = {});

// The products of a file read whole (a product details file) refused as importProducts refuses
// rows with active content: taken out of `products`, each numbered by its place (from 1), its
// column named by the field's header.
std::vector<RefusedRow> refuseRowsWithMarkup(std::vector<Product>& products);

// The table after an import: each imported row replaces the row of the same catalogue number
// (when it has one) in its place; the others are added at the end, in their order.
std::vector<Product> mergeProducts(std::vector<Product> table, std::vector<Product> imported);

// Taking an import into the table file: the job under the Products form's Import and the
// command line. Nothing is written when the import read no columns, stopped at a malformed
// record, or refused rows while `skipRefused` is off.
enum class TableImport {
    Done,
    NoColumns,
    Malformed,
    RowsRefused,
    TableNotRead,  // the table file is there and cannot be read, or is itself malformed
    TableNotWritten,
};
TableImport importIntoTable(const std::filesystem::path& tableFile, const ImportResult& import,
                            bool skipRefused);

// The field a command-line or form mapping names: its products.csv header, or one of the
// short names catno, name, price, tax, delivery, picture, title, subtitle, description, stock.
std::optional<ProductField> fieldFromName(std::string_view name);

}  // namespace trolvane
