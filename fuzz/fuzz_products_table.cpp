// products.csv and spreadsheets as the product table reads them: whatever a table read
// holds, writing it and reading it back gives the same rows; an import never takes a row
// without a name or with a price that is not plain, nor one holding markup that runs; every
// cell comes back from its guarded form as it was.
#include <cstdint>
#include <cstdlib>

#include "core/products.h"
#include "core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ProductsRead read = readProductsText(text);
    const ProductsRead again = readProductsText(productsText(read.products));
    if (again.malformedAt || again.products != read.products)
        std::abort();
    for (const char delimiter : {',', ';'}) {
        const ImportResult imported =
            importProducts(text, {.delimiter = delimiter, .decimalComma = delimiter == ';'});
        for (const Product& p : imported.products) {
            if (p[ProductField::Name].empty() || !isPlainDecimal(p[ProductField::Price]))
                std::abort();
            for (const std::string& value : p.values)
                if (activeContent(value))
                    std::abort();
        }
    }
    if (unguardedCell(guardedCell(text)) != text)
        std::abort();
    return 0;
}
