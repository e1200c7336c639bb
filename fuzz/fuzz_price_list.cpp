// The price list's readers: the products a written (or hand-edited) page offers, and a list
// file as the owner may have edited it. A list written from what was read reads back the same.
#include <cstdint>
#include <cstdlib>

#include "catalogue/price_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane::catalogue;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<PriceEntry> list = readPriceList(text);
    mergePrices(list, pricesInPage(text));
    if (readPriceList(priceListText(list)) != list)
        std::abort();
    return 0;
}
