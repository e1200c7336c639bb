// Product files: one product a line, catalogue number, price and name, read into the
// three columns of the Product List form.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trolvane::catalogue {

// Capacities of the three columns, in characters.
inline constexpr std::size_t kCatalogNumberCapacity = 4096;
inline constexpr std::size_t kPriceCapacity = 2048;
inline constexpr std::size_t kNameCapacity = 16384;

// The texts of the three columns, one entry per line, lines separated by "\n"
// (a "\r\n" is accepted as well). Row i of the list is line i of each column.
struct ProductColumns {
    std::string catalogNumbers;  // "Catalog No."
    std::string prices;          // "Unit Price"
    std::string names;           // "Product Name"

    bool operator==(const ProductColumns&) const = default;
};

// What Open File puts into the columns.
struct ProductFile {
    ProductColumns columns;
    // False when the file could not be opened; every column then holds "File not found."
    bool opened = true;
    // True when reading stopped before a record that would have overflowed a column's
    // capacity; the columns hold the records before it, so they stay in step.
    bool truncated = false;
    // The file's line number (from 1) of each name read, in order.
    std::vector<std::size_t> nameLines = {};
    // A line whose price is written with a decimal comma ("12,50"): reading stopped before it,
    // as its comma would split the price and begin the name with the cents.
    struct CommaPrice {
        std::size_t line;   // the file's line number, from 1
        std::string price;  // the price as written, "12,50"
    };
    std::optional<CommaPrice> commaPrice = std::nullopt;
};

// What the owner is told about a price with a decimal comma on line `line` of `fileName`.
std::string commaPriceText(std::size_t line, std::string_view fileName, std::string_view price);

// Reads a product file as Open File does: taken as Windows-1252 bytes unless it is
// valid UTF-8 holding non-ASCII text; LF or CR LF line ends; empty lines skipped; per
// line the first token (delimited by runs of spaces, commas or tabs) goes to the
// catalogue numbers, the second to the prices, and the rest of the line after the one
// character that ended the price to the names. A missing token adds no line to its
// column. Each column line is followed by "\n". A price ended by a comma and followed by a
// token that begins with a digit is a decimal comma: reading stops at that line (commaPrice).
ProductFile readProductFile(const std::filesystem::path& file);
// The same over a file's bytes.
ProductFile readProductText(std::string_view fileText);

}  // namespace trolvane::catalogue
