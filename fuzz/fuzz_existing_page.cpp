// An earlier catalogue page as the existing-page flow reads it, the row numbers a new list
// would take in it, and the page written back with its blocks regenerated.
#include <cstdint>
#include <sstream>

#include "catalogue/one_page.h"
#include "catalogue/product_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane::catalogue;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    const ExistingPage page = readExistingPage(in);
    (void)unusedRowBase(page.text, 1'000'000'000);
    std::ostringstream out;
    writeOnePageCatalogue(out, page.text, onePageOptions(trolvane::Settings{}), "LIST\n");
    return 0;
}
