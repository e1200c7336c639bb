#include "core/products.h"

#include <csv.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>

#include "core/ascii_case.h"
#include "core/encoding.h"
#include "core/settings.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

constexpr std::array<ProductFieldInfo, kProductFieldCount> kFields = {{
    {ProductField::CatalogNumber, "catalogue number"},
    {ProductField::Name, "name"},
    {ProductField::Price, "price"},
    {ProductField::TaxRate, "tax rate"},
    {ProductField::Delivery, "delivery charge"},
    {ProductField::Picture, "picture"},
    {ProductField::Title, "title"},
    {ProductField::Subtitle, "sub-title"},
    {ProductField::Description, "description"},
    {ProductField::Stock, "stock state"},
}};

// Columns of common shop exports.
struct ExportHeader {
    std::string_view header;
    ProductField field;
};
constexpr ExportHeader kExportHeaders[] = {
    {"SKU", ProductField::CatalogNumber},   {"Variant SKU", ProductField::CatalogNumber},
    {"Name", ProductField::Name},           {"Title", ProductField::Name},
    {"Regular price", ProductField::Price}, {"Variant Price", ProductField::Price},
    {"Images", ProductField::Picture},      {"Image Src", ProductField::Picture},
    {"Tax", ProductField::TaxRate},
};

constexpr std::pair<std::string_view, ProductField> kShortNames[] = {
    {"catno", ProductField::CatalogNumber},
    {"name", ProductField::Name},
    {"price", ProductField::Price},
    {"tax", ProductField::TaxRate},
    {"delivery", ProductField::Delivery},
    {"picture", ProductField::Picture},
    {"title", ProductField::Title},
    {"subtitle", ProductField::Subtitle},
    {"description", ProductField::Description},
    {"stock", ProductField::Stock},
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Line breaks inside a value as the program keeps them: "\n".
std::string withLineFeeds(std::string value) {
    std::erase(value, '\r');
    return value;
}

struct Collector {
    CsvRecords* out;
    std::vector<std::string> record;
};

void takeField(void* field, std::size_t length, void* data) {
    auto* c = static_cast<Collector*>(data);
    c->record.emplace_back(static_cast<const char*>(field), length);
}

void takeRecord(int, void* data) {
    auto* c = static_cast<Collector*>(data);
    c->out->records.push_back(std::move(c->record));
    c->record.clear();
}

int noSpace(unsigned char) {
    return 0;
}

struct ParserFree {
    void operator()(csv_parser* p) const {
        csv_free(p);
        delete p;
    }
};

}  // namespace

const std::array<ProductFieldInfo, kProductFieldCount>& productFields() {
    return kFields;
}

std::string_view fieldHeader(ProductField field) {
    return kFields[static_cast<std::size_t>(field)].header;
}

std::optional<ProductField> fieldNamed(std::string_view header) {
    for (const auto& info : kFields)
        if (sameIgnoringCase(header, info.header))
            return info.field;
    return std::nullopt;
}

bool Product::empty() const {
    return std::ranges::all_of(values, [](const std::string& v) { return v.empty(); });
}

fs::path productsFile(const fs::path& iniFile) {
    return iniFile.parent_path() / kProductsFile;
}

CsvRecords readCsv(std::string_view text, char delimiter) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    CsvRecords out;
    std::unique_ptr<csv_parser, ParserFree> parser(new csv_parser);
    if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw std::bad_alloc();
    csv_set_delim(parser.get(), static_cast<unsigned char>(delimiter));
    // RFC 4180: blanks belong to the field.
    csv_set_space_func(parser.get(), noSpace);
    Collector collector{&out, {}};
    const std::size_t parsed =
        csv_parse(parser.get(), text.data(), text.size(), takeField, takeRecord, &collector);
    const bool complete =
        parsed == text.size() && csv_fini(parser.get(), takeField, takeRecord, &collector) == 0;
    if (!complete) {
        if (csv_error(parser.get()) == CSV_ENOMEM)
            throw std::bad_alloc();
        out.malformedAt = out.records.size() + 1;
    }
    return out;
}

std::string csvRecord(const std::vector<std::string>& fields, char delimiter) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += delimiter;
        const std::string& field = fields[i];
        const char special[] = {delimiter, '"', '\r', '\n', '\0'};
        if (field.find_first_of(special) == std::string::npos) {
            line += field;
            continue;
        }
        // Doubled quotes inside, quotes around: the library's writer.
        const std::size_t start = line.size();
        line.resize(start + field.size() * 2 + 2);
        line.resize(start + csv_write(line.data() + start, line.size() - start, field.data(),
                                      field.size()));
    }
    line += "\r\n";
    return line;
}

ProductsRead readProductsText(std::string_view text) {
    CsvRecords csv = readCsv(text);
    ProductsRead read{.products = {}, .malformedAt = csv.malformedAt};
    if (csv.records.empty())
        return read;
    std::vector<std::optional<ProductField>> columns;
    for (const std::string& header : csv.records.front()) columns.push_back(fieldNamed(header));
    read.products.reserve(csv.records.size() - 1);
    for (std::size_t r = 1; r < csv.records.size(); ++r) {
        Product p;
        const auto& record = csv.records[r];
        for (std::size_t c = 0; c < record.size() && c < columns.size(); ++c)
            if (columns[c] && p[*columns[c]].empty())
                p[*columns[c]] = withLineFeeds(fileTextToCp1252(record[c]));
        if (!p.empty())
            read.products.push_back(std::move(p));
    }
    return read;
}

namespace {

// The first characters by which a spreadsheet takes a cell for a formula, and the guard's own.
bool needsGuard(std::string_view value) {
    return !value.empty() &&
           std::string_view("=+-@\t\r'").find(value.front()) != std::string_view::npos;
}

}  // namespace

std::string guardedCell(std::string_view value) {
    return needsGuard(value) ? "'" + std::string(value) : std::string(value);
}

std::string_view unguardedCell(std::string_view cell) {
    if (cell.starts_with('\'') && needsGuard(cell.substr(1)))
        cell.remove_prefix(1);
    return cell;
}

std::string productsText(const std::vector<Product>& products, FormulaCells cells) {
    std::vector<std::string> fields;
    for (const auto& info : kFields) fields.emplace_back(info.header);
    std::string text = csvRecord(fields);
    for (const Product& p : products) {
        fields.clear();
        for (const std::string& value : p.values)
            fields.push_back(
                cp1252ToUtf8(cells == FormulaCells::Guarded ? guardedCell(value) : value));
        text += csvRecord(fields);
    }
    return text;
}

ProductsFileRead readProductsFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec))
        return {};
    const std::optional<std::string> text = readWholeFile(file);
    if (!text) {
        ProductsFileRead failed;
        failed.opened = false;
        return failed;
    }
    ProductsFileRead read;
    static_cast<ProductsRead&>(read) = readProductsText(*text);
    return read;
}

FileWrite writeProductsFile(const fs::path& file, const std::vector<Product>& products) {
    const std::string text = productsText(products);
    return writeFileAtomically(file, [&](std::ostream& out) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return static_cast<bool>(out);
    });
}

std::optional<ProductField> recognisedField(std::string_view header) {
    header = trimmed(header);
    for (const auto& info : kFields)
        if (header == info.header)
            return info.field;
    for (const auto& known : kExportHeaders)
        if (sameIgnoringCase(header, known.header))
            return known.field;
    return fieldNamed(header);
}

std::vector<Product> mergeProducts(std::vector<Product> table, std::vector<Product> imported) {
    // The first row of each catalogue number, as a search from the top finds it.
    std::unordered_map<std::string, std::size_t> rowOf;
    rowOf.reserve(table.size() + imported.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i][ProductField::CatalogNumber].empty())
            rowOf.try_emplace(table[i][ProductField::CatalogNumber], i);
    for (Product& p : imported) {
        const std::string& number = p[ProductField::CatalogNumber];
        if (!number.empty()) {
            const auto [at, added] = rowOf.try_emplace(number, table.size());
            if (!added) {
                table[at->second] = std::move(p);
                continue;
            }
        }
        table.push_back(std::move(p));
    }
    return table;
}

TableImport importIntoTable(const fs::path& tableFile, const ImportResult& import,
                            bool skipRefused) {
    if (import.noHeader)
        return TableImport::NoColumns;
    if (import.malformedAt)
        return TableImport::Malformed;
    if (!import.refused.empty() && !skipRefused)
        return TableImport::RowsRefused;
    ProductsFileRead table = readProductsFile(tableFile);
    if (!table.opened || table.malformedAt)
        return TableImport::TableNotRead;
    const auto merged = mergeProducts(std::move(table.products), import.products);
    return writeProductsFile(tableFile, merged) == FileWrite::Written
               ? TableImport::Done
               : TableImport::TableNotWritten;
}

std::optional<ProductField> fieldFromName(std::string_view name) {
    for (const auto& [shortName, field] : kShortNames)
        if (sameIgnoringCase(name, shortName))
            return field;
    return fieldNamed(name);
}

std::string_view rowFaultText(RowFault fault) {
    switch (fault) {
        case RowFault::NameMissing:
            return "no name";
        case RowFault::PriceMissing:
            return "no price";
        case RowFault::PriceNotPlain:
            return "the price is not a number";
        case RowFault::TaxRateNotPlain:
            return "the tax rate is not a number";
        case RowFault::TaxRateTooPrecise:
            return "the tax rate has more decimals than the shop's tax rates";
        case RowFault::DeliveryNotPlain:
            return "the delivery charge is not a number";
        case RowFault::ActiveContent:
            return "it holds markup that would run on the shop's pages";
    }
    return {};
}

std::optional<RowFault> fieldFault(ProductField field, std::string_view value,
                                   std::optional<std::size_t> rateDecimals) {
    switch (field) {
        case ProductField::Name:
            return value.empty() ? std::optional(RowFault::NameMissing) : std::nullopt;
        case ProductField::Price:
            if (value.empty())
                return RowFault::PriceMissing;
            return isPlainDecimal(value) ? std::nullopt : std::optional(RowFault::PriceNotPlain);
        case ProductField::TaxRate:
            if (value.empty())
                return std::nullopt;
            if (!isPlainDecimal(value))
                return RowFault::TaxRateNotPlain;
            if (rateDecimals && significantDecimals(value) > *rateDecimals)
                return RowFault::TaxRateTooPrecise;
            return std::nullopt;
        case ProductField::Delivery:
            return value.empty() || isPlainDecimal(value)
                       ? std::nullopt
                       : std::optional(RowFault::DeliveryNotPlain);
        default:
            return std::nullopt;
    }
}

std::size_t significantDecimals(std::string_view number) {
    const std::size_t point = number.find('.');
    if (point == std::string_view::npos)
        return 0;
    std::string_view decimals = number.substr(point + 1);
    while (decimals.ends_with('0')) decimals.remove_suffix(1);
    return decimals.size();
}

std::optional<std::size_t> shopRateDecimals(const Settings& s) {
    std::optional<std::size_t> most;
    if (!s.chargeTax)
        return most;
    for (const std::string& rate : pairListEntries(s.taxList).charges)
        if (isPlainDecimal(rate))
            most = std::max(most.value_or(0), significantDecimals(rate));
    return most;
}

namespace {

// A tag's text as a browser reads an address in it: character references decoded (numeric
// ones, with or without their ";", and the named ones that spell a scheme's parts), then
// blanks and control characters dropped.
std::string addressText(std::string_view tag) {
    std::string decoded;
    for (std::size_t i = 0; i < tag.size();) {
        if (tag[i] == '&' && i + 1 < tag.size() && tag[i + 1] == '#') {
            std::size_t j = i + 2;
            const bool hex = j < tag.size() && tag[j] == 'x';
            if (hex)
                ++j;
            unsigned long code = 0;
            const std::size_t digitsFrom = j;
            while (j < tag.size() && (hex ? std::isxdigit(static_cast<unsigned char>(tag[j]))
                                          : std::isdigit(static_cast<unsigned char>(tag[j])))) {
                const unsigned long digit = std::isdigit(static_cast<unsigned char>(tag[j]))
                                                ? tag[j] - '0'
                                                : tag[j] - 'a' + 10;
                code = std::min(code * (hex ? 16 : 10) + digit, 0x10FFFFul);
                ++j;
            }
            if (j > digitsFrom) {
                decoded +=
                    code < 128 ? static_cast<char>(std::tolower(static_cast<int>(code))) : '?';
                i = j < tag.size() && tag[j] == ';' ? j + 1 : j;
                continue;
            }
        }
        bool named = false;
        for (const auto& [name, character] : {std::pair<std::string_view, char>{"&colon;", ':'},
                                              {"&tab;", ' '},
                                              {"&newline;", ' '}}) {
            if (tag.substr(i).starts_with(name)) {
                decoded += character;
                i += name.size();
                named = true;
                break;
            }
        }
        if (!named)
            decoded += tag[i++];
    }
    std::erase_if(decoded, [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
    return decoded;
}

bool isLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// An attribute "on" and letters, then "=" (blanks allowed before it), starting after a blank,
// a slash or a quote: where a browser begins an attribute's name.
bool hasEventAttribute(std::string_view tag) {
    for (std::size_t at = tag.find("on"); at != std::string_view::npos;
         at = tag.find("on", at + 1)) {
        const char before = at == 0 ? '<' : tag[at - 1];
        if (!(std::isspace(static_cast<unsigned char>(before)) || before == '/' || before == '"' ||
              before == '\''))
            continue;
        std::size_t end = at + 2;
        while (end < tag.size() && isLetter(tag[end])) ++end;
        if (end == at + 2)
            continue;
        while (end < tag.size() && std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
        if (end < tag.size() && tag[end] == '=')
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::string_view> activeContent(std::string_view cell) {
    const std::string lower = asciiLower(cell);
    for (std::string_view tag : {"<script", "<iframe", "<object", "<embed"})
        if (lower.find(tag) != std::string::npos)
            return tag;
    if (addressText(lower).starts_with("javascript:"))
        return "javascript:";
    // Each tag: from a "<" before a letter to the next ">", or to the end of the cell.
    for (std::size_t open = lower.find('<'); open != std::string::npos;
         open = lower.find('<', open + 1)) {
        if (open + 1 >= lower.size() || !isLetter(lower[open + 1]))
            continue;
        const std::string_view tag =
            std::string_view(lower).substr(open, lower.find('>', open) - open);
        if (hasEventAttribute(tag))
            return "on...=";
        if (addressText(tag).find("javascript:") != std::string::npos)
            return "javascript:";
    }
    return std::nullopt;
}

namespace {

// A number as the table keeps it: blanks around it dropped and, with decimal commas, the
// thousands points dropped and the comma made the point.
std::string plainNumber(std::string_view text, bool decimalComma) {
    std::string number(trimmed(text));
    if (decimalComma) {
        std::erase(number, '.');
        std::ranges::replace(number, ',', '.');
    }
    return number;
}

std::optional<RowFault> rowFault(const Product& p, const ImportOptions& options) {
    for (ProductField field :
         {ProductField::Name, ProductField::Price, ProductField::TaxRate, ProductField::Delivery})
        if (const auto fault = fieldFault(field, p[field], options.rateDecimals))
            return fault;
    return std::nullopt;
}

// The first value of an imported row holding active content, as it will stand in the table:
// its column's header and what was found.
std::optional<std::pair<std::string, std::string_view>> markupCell(const Product& p,
                                                                   const ImportResult& result) {
    for (const ImportColumn& column : result.columns)
        if (column.field)
            if (const auto found = activeContent(p[*column.field]))
                return std::pair{column.header, *found};
    return std::nullopt;
}

}  // namespace

ImportResult importProducts(std::string_view text, const ImportOptions& options) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::string bytes = fileTextToCp1252(text);
    CsvRecords csv = readCsv(bytes, options.delimiter);
    ImportResult result;
    result.malformedAt = csv.malformedAt;
    if (csv.records.empty()) {
        result.noHeader = true;
        return result;
    }
    std::array<bool, kProductFieldCount> taken{};
    for (const std::string& header : csv.records.front())
        result.columns.push_back({header, std::nullopt});
    const auto take = [&](ImportColumn& column, ProductField field) {
        if (column.field || taken[static_cast<std::size_t>(field)])
            return;
        column.field = field;
        taken[static_cast<std::size_t>(field)] = true;
    };
    for (const auto& [header, field] : options.mapping)
        for (ImportColumn& column : result.columns)
            if (sameIgnoringCase(trimmed(column.header), trimmed(header)))
                take(column, field);
    if (options.recognise)
        for (ImportColumn& column : result.columns)
            if (const auto field = recognisedField(column.header))
                take(column, *field);
    if (!taken[static_cast<std::size_t>(ProductField::Name)] ||
        !taken[static_cast<std::size_t>(ProductField::Price)]) {
        result.noHeader = true;
        return result;
    }

    for (std::size_t r = 1; r < csv.records.size(); ++r) {
        const auto& record = csv.records[r];
        Product p;
        for (std::size_t c = 0; c < record.size() && c < result.columns.size(); ++c) {
            const auto field = result.columns[c].field;
            if (!field)
                continue;
            std::string value = withLineFeeds(std::string(unguardedCell(record[c])));
            switch (*field) {
                case ProductField::Price:
                case ProductField::TaxRate:
                case ProductField::Delivery:
                    value = plainNumber(value, options.decimalComma);
                    break;
                case ProductField::Picture:
                    // An export's list of pictures: the first one.
                    value = std::string(trimmed(value.substr(0, value.find(','))));
                    break;
                case ProductField::Description:
                    break;
                default:
                    value = std::string(trimmed(value));
            }
            p[*field] = std::move(value);
        }
        if (p.empty())
            continue;
        const std::string& name =
            p[ProductField::Name].empty() ? p[ProductField::CatalogNumber] : p[ProductField::Name];
        if (const auto fault = rowFault(p, options)) {
            result.refused.push_back({r + 1, *fault, name});
            continue;
        }
        if (const auto markup = options.allowMarkup ? std::nullopt : markupCell(p, result)) {
            result.refused.push_back(
                {r + 1, RowFault::ActiveContent, name, markup->first, markup->second});
            continue;
        }
        result.products.push_back(std::move(p));
    }
    return result;
}

std::vector<RefusedRow> refuseRowsWithMarkup(std::vector<Product>& products) {
    std::vector<RefusedRow> refused;
    std::vector<Product> kept;
    for (std::size_t i = 0; i < products.size(); ++i) {
        Product& p = products[i];
        const auto field = std::ranges::find_if(productFields(), [&](const ProductFieldInfo& f) {
            return activeContent(p[f.field]).has_value();
        });
        if (field == productFields().end()) {
            kept.push_back(std::move(p));
            continue;
        }
        const std::string& name =
            p[ProductField::Name].empty() ? p[ProductField::CatalogNumber] : p[ProductField::Name];
        refused.push_back({i + 1, RowFault::ActiveContent, name, std::string(field->header),
                           *activeContent(p[field->field])});
    }
    products = std::move(kept);
    return refused;
}

}  // namespace trolvane
