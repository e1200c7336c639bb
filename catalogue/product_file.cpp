/*
 * Turns the bytes of a product file into three column texts of catalogue numbers, prices and
 * names. The text is converted to Windows-1252 and split into lines, each line is taken in pieces
 * of limited length, and each piece is tokenised into views that are then copied into the columns.
 * Reading ends early at a decimal comma or a full column, and the result then holds what was read
 * before that point.
 */
#include "catalogue/product_file.h"

#include <fstream>
#include <sstream>

#include "core/encoding.h"
#include "core/text_lines.h"

namespace trolvane::catalogue {

namespace fs = std::filesystem;

namespace {

// Longest record read from a product file at once; a longer line is read as several.
constexpr std::size_t kRecordLength = 511;

bool isSeparator(char c) {
    return c == ' ' || c == ',' || c == '\t';
}

// The pieces of one product file record; a missing token is not set.
struct Record {
    std::optional<std::string_view> catalogNumber, price, name;
    // Set when the price is ended by a comma and the next token begins with a digit: the
    // price and that token as written.
    std::optional<std::string_view> commaPrice;
};

// The pieces are views into `record`, valid only while its text lives. "A1, 12.50 Red mug" gives
// "A1", "12.50" and "Red mug"; the name keeps its inner blanks because it is cut by position, not
// by token.
Record tokenise(std::string_view record) {
    Record r;
    std::size_t pos = 0;
    auto nextToken = [&]() -> std::optional<std::string_view> {
        while (pos < record.size() && isSeparator(record[pos])) ++pos;
        if (pos == record.size())
            return std::nullopt;
        const std::size_t start = pos;
        while (pos < record.size() && !isSeparator(record[pos])) ++pos;
        return record.substr(start, pos - start);
    };
    r.catalogNumber = nextToken();
    if (!r.catalogNumber)
        return r;
    r.price = nextToken();
    // Looks one token ahead: "A1 12,50 Mug" sets "12,50", while "A1 12.50,Mug" does not, as "M" is
    // no digit. `pos` is put back afterwards because the name is cut from the character that ended
    // the price.
    if (r.price && pos < record.size() && record[pos] == ',') {
        const std::size_t end = pos;
        if (const auto next = nextToken(); next && (*next)[0] >= '0' && (*next)[0] <= '9')
            r.commaPrice = record.substr(r.price->data() - record.data(),
                                         next->data() + next->size() - r.price->data());
        pos = end;
    }
    // The name is everything after the one character that ended the price.
    if (r.price && pos + 1 < record.size())
        r.name = record.substr(pos + 1);
    return r;
}

}  // namespace

ProductFile readProductText(std::string_view fileText) {
    const std::string text = fileTextToCp1252(fileText);
    ProductFile file;
    ProductColumns& c = file.columns;
    const std::vector<std::string_view> lines = fileLines(text);
    for (std::size_t number = 1; number <= lines.size(); ++number) {
        const std::string_view line = lines[number - 1];
        // An empty line makes no pass here and so adds nothing; the pieces of a long line share
        // one line number.
        for (std::size_t at = 0; at < line.size(); at += kRecordLength) {
            const Record r = tokenise(line.substr(at, kRecordLength));
            if (r.commaPrice) {
                file.commaPrice = ProductFile::CommaPrice{number, std::string(*r.commaPrice)};
                return file;
            }
            // The extra 1 is the "\n" that follows each entry, and a missing piece needs no room.
            auto fits = [](const std::string& column, const auto& piece, std::size_t capacity) {
                return !piece || column.size() + piece->size() + 1 <= capacity;
            };
            // All three columns are tested before any is appended to, so a record is taken whole
            // or not at all.
            if (!fits(c.catalogNumbers, r.catalogNumber, kCatalogNumberCapacity) ||
                !fits(c.prices, r.price, kPriceCapacity) || !fits(c.names, r.name, kNameCapacity)) {
                file.truncated = true;
                return file;
            }
            if (r.catalogNumber)
                c.catalogNumbers.append(*r.catalogNumber).append("\n");
            if (r.price)
                c.prices.append(*r.price).append("\n");
            if (r.name) {
                c.names.append(*r.name).append("\n");
                file.nameLines.push_back(number);
            }
        }
    }
    return file;
}

std::string commaPriceText(std::size_t line, std::string_view fileName, std::string_view price) {
    return "line " + std::to_string(line) + " of " + std::string(fileName) + ": the price \"" +
           std::string(price) +
           "\" is written with a decimal comma; the price needs a decimal point (such as 12.50)";
}

ProductFile readProductFile(const fs::path& path) {
    std::error_code ec;
    std::ifstream in;
    // Some platforms let a directory be opened as a stream, so it is ruled out first. With the
    // error code a failed check does not throw, and opening the file then decides.
    if (!fs::is_directory(path, ec))
        in.open(path, std::ios::binary);
    std::ostringstream bytes;
    // An empty file sets the fail state of `bytes`, not of `in`, so it reads as an empty text and
    // not as "File not found."
    if (in.is_open())
        bytes << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        const std::string notFound = "File not found.";
        return {.columns = {notFound, notFound, notFound}, .opened = false};
    }
    return readProductText(bytes.str());
}

}  // namespace trolvane::catalogue
