/*
 * Lines up the three column texts of the product list into rows by line number and decides whether
 * a Save may go ahead. Rows and changed names are prepared by the same two steps, boxLines then
 * blankOut, so the owner's note matches what the rows show. takeOrderEmail has to run before
 * checkProductListSave, which reads the addresses it settles; the two price checks follow once
 * that gives WriteList.
 */
#include "catalogue/product_list_checks.h"

#include "core/text_lines.h"

namespace trolvane::catalogue {

namespace {

std::size_t lineCount(std::string_view text) {
    return splitLines(text).size();
}

// Quotes end the page's attribute values and script strings; a comma, bar or equals sign
// splits or cuts a cart item ("|vendor,quantity,price,name,number|") in the cart script.
std::string blankOut(std::string cell) {
    // One character is swapped for one, so a cell stays within its width. Nothing is trimmed
    // afterwards: a cell holding just a comma becomes a space and no longer counts as empty.
    for (char& c : cell)
        if (c == '"' || c == '\'' || c == ',' || c == '|' || c == '=')
            c = ' ';
    return cell;
}

}  // namespace

std::vector<ProductRow> productRows(const ProductColumns& columns) {
    const auto catalogNumbers = boxLines(columns.catalogNumbers, kCatalogNumberWidth);
    const auto prices = boxLines(columns.prices, kPriceWidth);
    const auto names = boxLines(columns.names, kProductNameWidth);
    auto cell = [](const std::vector<std::string>& column, std::size_t i) {
        return i < column.size() ? column[i] : std::string();
    };
    std::vector<ProductRow> rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        rows.push_back(
            {blankOut(cell(catalogNumbers, i)), blankOut(cell(prices, i)), blankOut(names[i])});
    }
    return rows;
}

std::vector<ShownName> changedNames(const ProductColumns& columns) {
    std::vector<ShownName> changed;
    for (std::string& name : boxLines(columns.names, kProductNameWidth))
        if (std::string shown = blankOut(name); shown != name)
            changed.push_back({std::move(name), std::move(shown)});
    return changed;
}

std::string renamedNote(const std::vector<ShownName>& renamed) {
    if (renamed.empty())
        return {};
    std::string note =
        "Commas, quotes, apostrophes, vertical bars and equals signs would break the page's "
        "order buttons, so they are shown as spaces in these product names, on the page and in "
        "the order mails:";
    for (const ShownName& name : renamed)
        note += "\n   " + name.typed + "   is shown as   '" + name.shown + "'";
    return note;
}

bool isPlainPrice(std::string_view price) {
    return isPlainDecimal(price);
}

bool isSubCentPrice(std::string_view price) {
    const std::size_t point = price.find('.');
    // The third decimal stands at `point + 3`. In "2.345" the point is at 1 and the search from 4
    // finds the 5; in "2.500" it meets only a zero, and "2.50" ends before it.
    return isPlainPrice(price) && point != std::string_view::npos && price.size() > point + 3 &&
           price.find_first_not_of('0', point + 3) != std::string_view::npos;
}

namespace {

// The first row that is not empty whose price as typed (trailing blanks left off) is `bad`.
template <typename Bad>
std::optional<UnpricedRow> firstRowPriced(const ProductColumns& columns, Bad bad) {
    const std::vector<ProductRow> rows = productRows(columns);
    // The prices are tested as typed because a row's price is already cut to 7 bytes: "1234.567"
    // would arrive as "1234.56" and hide its third decimal. Line i here has to be the line that
    // gave row i.
    const std::vector<std::string_view> typed = splitLines(columns.prices);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string_view price = i < typed.size() ? trimTrailing(typed[i]) : "";
        if (!rows[i].empty() && bad(price))
            return UnpricedRow{i, std::string(price)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<UnpricedRow> firstUnpricedRow(const ProductColumns& columns) {
    return firstRowPriced(columns, [](std::string_view price) { return !isPlainPrice(price); });
}

std::optional<UnpricedRow> firstSubCentRow(const ProductColumns& columns) {
    return firstRowPriced(columns, isSubCentPrice);
}

void takeOrderEmail(Settings& s, std::string_view emailField) {
    // The field replaces the old order address even when it is empty; the enquiry address then
    // steps in. Afterwards both are filled or both are empty.
    s.orderEmail = fitWidth(emailField, 120);
    if (s.enquiryEmail.empty())
        s.enquiryEmail = s.orderEmail;
    if (s.orderEmail.empty())
        s.orderEmail = s.enquiryEmail;
}

ListSaveStep checkProductListSave(const Settings& s, const ProductColumns& columns,
                                  bool mismatchAccepted) {
    if (s.orderEmail.empty() && s.enquiryEmail.empty())
        return ListSaveStep::EmailMissing;
    const std::size_t names = lineCount(columns.names);
    if (!mismatchAccepted &&
        (lineCount(columns.catalogNumbers) != names || lineCount(columns.prices) != names))
        return ListSaveStep::CountMismatch;
    // Bytes from 128 up, as in accented letters, are negative where char is signed; without the
    // cast they would pass for control characters and stop the Save.
    if (columns.names.empty() || static_cast<unsigned char>(columns.names.front()) < 32)
        return ListSaveStep::NoList;
    return ListSaveStep::WriteList;
}

}  // namespace trolvane::catalogue
