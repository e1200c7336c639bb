/*
 * Reads the product table anew on each call and looks up one product by its number, giving back
 * either the product with an empty problem or no product with a sentence for the owner.
 */
#include "forms/table_product.h"

#include "catalogue/product_table_views.h"
#include "core/text_lines.h"

namespace trolvane {

TableProduct tableProduct(const Settings& s, std::string_view catalogNumber) {
    const ProductsFileRead table = readProductsFile(productsFile(s.iniFile));
    // A malformed table is refused whole, before any lookup, even if the wanted product was read.
    if (!table.opened || table.malformedAt)
        return {std::nullopt, "The product table, products.csv, could not be read."};
    if (table.products.empty())
        return {std::nullopt,
                "The product table holds no products. Add them in the Products window."};
    // The lookup, the empty test and the message below all use the trimmed number.
    catalogNumber = trimTrailing(catalogNumber);
    if (auto found = catalogue::productNumbered(table.products, catalogNumber))
        return {std::move(found), {}};
    // Emptiness is tested only once the lookup has failed, so it picks the wording, not the
    // outcome.
    return {std::nullopt, catalogNumber.empty()
                              ? "Type the catalogue number of a product of the product table "
                                "into 'Cat. No.' and press 'From Table' again."
                              : "No product of the product table has the catalogue number " +
                                    std::string(catalogNumber) + "."};
}

}  // namespace trolvane
