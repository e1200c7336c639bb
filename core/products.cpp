#include "core/products.h"

#include <csv.h>

#include <algorithm>
#include <cctype>
#include <memory>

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
    {"SKU", ProductField::CatalogNumber},     {"Variant SKU", ProductField::CatalogNumber},
    {"Name", ProductField::Name},             {"Title", ProductField::Name},
    {"Regular price", ProductField::Price},   {"Variant Price", ProductField::Price},
    {"Images", ProductField::Picture},        {"Image Src", ProductField::Picture},
};

constexpr std::pair<std::string_view, ProductField> kShortNames[] = {
    {"catno", ProductField::CatalogNumber}, {"name", ProductField::Name},
    {"price", ProductField::Price},         {"tax", ProductField::TaxRate},
    {"delivery", ProductField::Delivery},   {"picture", ProductField::Picture},
    {"title", ProductField::Title},         {"subtitle", ProductField::Subtitle},
    {"description", ProductField::Description}, {"stock", ProductField::Stock},
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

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
        parsed == text.size() &&
        csv_fini(parser.get(), takeField, takeRecord, &collector) == 0;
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

std::string productsText(const std::vector<Product>& products) {
    std::vector<std::string> fields;
    for (const auto& info : kFields) fields.emplace_back(info.header);
    std::string text = csvRecord(fields);
    for (const Product& p : products) {
        fields.clear();
        for (const std::string& value : p.values) fields.push_back(cp1252ToUtf8(value));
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
    for (Product& p : imported) {
        const std::string& number = p[ProductField::CatalogNumber];
        const auto same = number.empty() ? table.end()
                                         : std::ranges::find_if(table, [&](const Product& row) {
                                               return row[ProductField::CatalogNumber] == number;
                                           });
        if (same != table.end())
            *same = std::move(p);
        else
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
        case RowFault::DeliveryNotPlain:
            return "the delivery charge is not a number";
    }
    return {};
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

std::optional<RowFault> rowFault(const Product& p) {
    if (p[ProductField::Name].empty())
        return RowFault::NameMissing;
    if (p[ProductField::Price].empty())
        return RowFault::PriceMissing;
    if (!isPlainDecimal(p[ProductField::Price]))
        return RowFault::PriceNotPlain;
    if (!p[ProductField::TaxRate].empty() && !isPlainDecimal(p[ProductField::TaxRate]))
        return RowFault::TaxRateNotPlain;
    if (!p[ProductField::Delivery].empty() && !isPlainDecimal(p[ProductField::Delivery]))
        return RowFault::DeliveryNotPlain;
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
            std::string value = withLineFeeds(record[c]);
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
        if (const auto fault = rowFault(p)) {
            const std::string& name = p[ProductField::Name];
            result.refused.push_back(
                {r + 1, *fault, name.empty() ? p[ProductField::CatalogNumber] : name});
            continue;
        }
        result.products.push_back(std::move(p));
    }
    return result;
}

}  // namespace trolvane
