// A product file as Open File reads it, then the rows and the fragment Save writes.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "catalogue/product_list.h"

// Takes arbitrary bytes, so a breach shows up as an abort or a crash; the written fragments
// themselves are dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane::catalogue;
    const ProductFile file =
        readProductText(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever the text holds, reading it may not leave more names, prices or catalogue numbers
    // than the capacities allow.
    if (file.columns.names.size() > kNameCapacity || file.columns.prices.size() > kPriceCapacity ||
        file.columns.catalogNumbers.size() > kCatalogNumberCapacity)
        std::abort();
    const auto rows = productRows(file.columns);
    (void)firstUnpricedRow(file.columns);
    // The cast turns 0 to 3 into listing formats, so the same rows go through four of them.
    for (int format = 0; format < 4; ++format) {
        std::ostringstream out;
        ListingOptions options;
        options.format = static_cast<trolvane::ListingFormat>(format);
        writeProductListFragment(out, rows, options, 1000);
    }
    return 0;
}
