/*
 * Turns product rows into line-based text and back, and picks single rows or form fields out of
 * them. The columns and the details text both rely on one value standing on one line, so the
 * writing side passes its single-line values through oneLine, while descriptions alone keep their
 * line breaks. The two readers rebuild rows from position in the columns or from finished blocks
 * in the details text. The functions share no state and hand back new objects, leaving the rows
 * they are given unchanged.
 */
#include "catalogue/product_table_views.h"

#include <algorithm>

#include "core/text_lines.h"

namespace trolvane::catalogue {

namespace {

// A single-line value: line breaks become blanks, trailing blanks are dropped (a details
// file's reader drops them too).
std::string oneLine(std::string_view value) {
    // Both characters of a "\r\n" pair are replaced, so "A\r\nB" becomes "A", two blanks and "B".
    // Trimming comes last because a closing line break has by then become a blank and goes too.
    std::string line(value);
    std::ranges::replace(line, '\n', ' ');
    std::ranges::replace(line, '\r', ' ');
    return std::string(trimTrailing(line));
}

}  // namespace

// An empty value still adds its "\n". Line n of the three columns therefore belongs to the same
// product, which is what tableFromColumns pairs them by.
ProductColumns columnsFromTable(const std::vector<Product>& products) {
    ProductColumns columns;
    for (const Product& p : products) {
        columns.catalogNumbers += oneLine(p[ProductField::CatalogNumber]) + '\n';
        columns.prices += oneLine(p[ProductField::Price]) + '\n';
        columns.names += oneLine(p[ProductField::Name]) + '\n';
    }
    return columns;
}

// Rows are matched across the columns by line number, and the names column gives the number of
// rows looked at.
std::vector<Product> tableFromColumns(const ProductColumns& columns,
                                      const std::vector<Product>& earlier) {
    const std::vector<std::string_view> catalogNumbers = splitLines(columns.catalogNumbers);
    const std::vector<std::string_view> prices = splitLines(columns.prices);
    const std::vector<std::string_view> names = splitLines(columns.names);
    // A column with fewer lines than the names gives an empty cell instead of a read past its end.
    const auto cell = [](const std::vector<std::string_view>& column, std::size_t row) {
        return std::string(row < column.size() ? trimTrailing(column[row]) : "");
    };
    std::vector<Product> table;
    for (std::size_t row = 0; row < names.size(); ++row) {
        Product p;
        p[ProductField::CatalogNumber] = cell(catalogNumbers, row);
        p[ProductField::Price] = cell(prices, row);
        p[ProductField::Name] = cell(names, row);
        if (p.empty())
            continue;
        // The price is not compared, since it is the value that may have been edited in the form.
        // A row whose number or name has changed finds no match and keeps just its three form
        // values. If several earlier rows match, the first one serves.
        const auto same = std::ranges::find_if(earlier, [&](const Product& e) {
            return e[ProductField::CatalogNumber] == p[ProductField::CatalogNumber] &&
                   e[ProductField::Name] == p[ProductField::Name];
        });
        if (same != earlier.end()) {
            // The earlier row is copied whole and only its price replaced, as the number and name
            // are equal already.
            Product kept = *same;
            kept[ProductField::Price] = p[ProductField::Price];
            p = std::move(kept);
        }
        table.push_back(std::move(p));
    }
    return table;
}

std::string detailsFromTable(const std::vector<Product>& products) {
    std::string text;
    // The value is made one line before the test, so a value of blanks alone counts as empty and
    // writes nothing. A price of "12.50 " gives ">PRICE:12.50".
    const auto record = [&](std::string_view key, std::string_view value) {
        const std::string line = oneLine(value);
        if (!line.empty())
            text.append(">").append(key).append(":").append(line).append("\n");
    };
    for (const Product& p : products) {
        record("PRICE", p[ProductField::Price]);
        record("NAME", p[ProductField::Name]);
        record("CATNO", p[ProductField::CatalogNumber]);
        record("PRDIMG", p[ProductField::Picture]);
        record("PRDTTL", p[ProductField::Title]);
        record("PRDSTL", p[ProductField::Subtitle]);
        // A rate of "0" is treated like an empty cell, as it is in productsFromDetails.
        if (p[ProductField::TaxRate] != "0")
            record("TAX", p[ProductField::TaxRate]);
        if (p[ProductField::Delivery] != "0")
            record("DELIVERY", p[ProductField::Delivery]);
        // Stays true over leading empty lines, so the record begins with the first line that has
        // text. "Red\n\n>big" gives ">PRDTXT:Red" and then " >big".
        bool first = true;
        for (std::string_view line : splitLines(p[ProductField::Description])) {
            line = trimTrailing(line);
            if (line.empty())
                continue;
            if (first) {
                text.append(">PRDTXT:").append(line).append("\n");
                first = false;
                continue;
            }
            // Only continuation lines need this, as the first one stands behind its key. A line
            // already starting with a blank gets no second one, so repeated writing does not push
            // it further in.
            if (line.starts_with('>') || line.starts_with('#') || line.starts_with('}'))
                text += ' ';
            text.append(line).append("\n");
        }
        text += "}\n";
    }
    return text;
}

std::vector<Product> productsFromDetails(std::string_view text) {
    std::vector<Product> products;
    ProductBlockReader reader(BlockSyntax::DetailsFile);
    for (std::string_view line : fileLines(text)) {
        if (!reader.read(line))
            continue;
        // The values are copied into the row before nextProduct moves the reader on to the next
        // block.
        const ProductValues& v = reader.product();
        Product p;
        p[ProductField::Price] = v.price;
        p[ProductField::Name] = v.name;
        p[ProductField::CatalogNumber] = v.catalogNumber;
        p[ProductField::Picture] = v.image;
        p[ProductField::Title] = v.title;
        p[ProductField::Subtitle] = v.subtitle;
        p[ProductField::TaxRate] = v.tax == "0" ? "" : v.tax;
        p[ProductField::Delivery] = v.delivery == "0" ? "" : v.delivery;
        std::string description = v.description;
        // Just one closing line break is taken off: "Red\nBlue\n" becomes "Red\nBlue".
        if (description.ends_with('\n'))
            description.pop_back();
        p[ProductField::Description] = std::move(description);
        products.push_back(std::move(p));
        reader.nextProduct();
    }
    return products;
}

// The description is the one value passed on with its line breaks. The fallback to the name
// applies to the page heading alone; the title field itself stays empty when the product has none.
ProductFields fieldsFromProduct(const Product& p) {
    return {.price = oneLine(p[ProductField::Price]),
            .name = oneLine(p[ProductField::Name]),
            .catalogNumber = oneLine(p[ProductField::CatalogNumber]),
            .titleImage = {},
            // The page's heading: the product's title, else its name.
            .titleString = oneLine(p[ProductField::Title].empty() ? p[ProductField::Name]
                                                                  : p[ProductField::Title]),
            .image = oneLine(p[ProductField::Picture]),
            .title = oneLine(p[ProductField::Title]),
            .subtitle = oneLine(p[ProductField::Subtitle]),
            .description = p[ProductField::Description]};
}

// The comparison is exact and the first match in table order wins. The result is a copy, so later
// changes to the table do not reach it.
std::optional<Product> productNumbered(const std::vector<Product>& products,
                                       std::string_view catalogNumber) {
    const auto found = std::ranges::find_if(products, [&](const Product& p) {
        return p[ProductField::CatalogNumber] == catalogNumber;
    });
    if (found == products.end())
        return std::nullopt;
    return *found;
}

}  // namespace trolvane::catalogue
