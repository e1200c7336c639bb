#include "catalogue/product_list_job.h"

#include <unordered_map>

#include "catalogue/product_table_views.h"
#include "core/products.h"

namespace trolvane::catalogue {

namespace {

// Each row's own tax rate from the shop's product table, the row found there by its catalogue
// number and name as the list shows them. A row the table lacks, or whose rate there is empty
// or no plain number, takes the shop's general rate.
void takeTableRates(std::vector<ProductRow>& rows, const Settings& s) {
    const std::vector<Product> table = readProductsFile(productsFile(s.iniFile)).products;
    const std::vector<ProductRow> shown = productRows(columnsFromTable(table));
    std::unordered_map<std::string, std::string> rateOf;
    for (std::size_t i = 0; i < shown.size() && i < table.size(); ++i)
        if (const std::string& rate = table[i][ProductField::TaxRate]; isPlainDecimal(rate))
            rateOf.try_emplace(shown[i].catalogNumber + '|' + shown[i].name, rate);
    for (ProductRow& row : rows) {
        const auto found = rateOf.find(row.catalogNumber + '|' + row.name);
        row.rate = found != rateOf.end() ? found->second : generalTaxRate(s);
    }
}

}  // namespace

ProductListSave saveProductList(const Settings& s, const ProductColumns& columns,
                                bool mismatchAccepted, std::string_view pageText,
                                const std::filesystem::path& folder, long long now,
                                bool allowSubCent) {
    ProductListSave save{.step = checkProductListSave(s, columns, mismatchAccepted)};
    if (save.step != ListSaveStep::WriteList)
        return save;
    save.unpriced = firstUnpricedRow(columns);
    if (save.unpriced)
        return save;
    if (!allowSubCent)
        save.subCent = firstSubCentRow(columns);
    if (save.subCent)
        return save;
    std::vector<ProductRow> rows = productRows(columns);
    if (taxesPerProduct(s))
        takeTableRates(rows, s);
    save.written =
        writeProductListFile(rows, listingOptions(s), unusedRowBase(pageText, now), folder);
    if (save.written)
        save.renamed = changedNames(columns);
    return save;
}

}  // namespace trolvane::catalogue
