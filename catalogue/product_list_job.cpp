#include "catalogue/product_list_job.h"

namespace trolvane::catalogue {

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
    save.written = writeProductListFile(productRows(columns), listingOptions(s),
                                        unusedRowBase(pageText, now), folder);
    return save;
}

}  // namespace trolvane::catalogue
