// The shop's product table seen as the inputs of the catalogue routes: the Product List's
// three columns, a product details file for the multiple pages, and the Catalogs form's
// fields for one product. And back: a product details file read into table rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/product_block.h"
#include "catalogue/product_file.h"
#include "core/products.h"

namespace trolvane::catalogue {

// The columns of the Product List form: one line per product, each followed by "\n".
ProductColumns columnsFromTable(const std::vector<Product>& products);
// The rows of the Product List form's columns, in the table's order: the all-empty rows left
// out, the other fields of a row kept from `earlier` when its catalogue number and name match
// a row there.
std::vector<Product> tableFromColumns(const ProductColumns& columns,
                                      const std::vector<Product>& earlier);

// A product details file of the table: a product block per row, its record lines in a fixed
// order (empty values left out), the description's lines (empty ones left out, trailing blanks
// dropped, a line that would read as a record, comment or end line given a leading blank) and
// the closing line. Read back with productsFromDetails, it gives the same rows, so that a file
// written here, read and written again, is the same bytes.
std::string detailsFromTable(const std::vector<Product>& products);
// The products of a details file's text, read as the multiple pages read it. The heading
// values (MAINTTL, TTLIMG, ...) have no column in the table and are left out; a TAX or
// DELIVERY of "0" (the general one) is an empty cell.
std::vector<Product> productsFromDetails(std::string_view text);

// The Catalogs form's fields for a row of the table; its title string (the page's heading) is
// the product's title, else its name.
ProductFields fieldsFromProduct(const Product& p);
// The row whose catalogue number is `catalogNumber`.
std::optional<Product> productNumbered(const std::vector<Product>& products,
                                       std::string_view catalogNumber);

}  // namespace trolvane::catalogue
