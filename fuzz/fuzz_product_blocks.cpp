// Product blocks as the Catalogs form's record and a product details file give them, each
// product then written as a page in the built-in layout and in an owner's template split
// from the same bytes.
#include <cstdint>
#include <sstream>

#include "catalogue/product_block.h"
#include "catalogue/product_pages.h"
#include "core/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane::catalogue;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)readProductRecord(text);
    const ProductPageOptions options = productPageOptions(trolvane::Settings{});
    const OwnTemplate ownTemplate = splitOwnTemplate(text);
    ProductBlockReader reader(BlockSyntax::DetailsFile);
    int products = 0;
    for (std::string_view line : trolvane::fileLines(text)) {
        if (!reader.read(line))
            continue;
        (void)refusedValue(reader.product());
        (void)missingValues(reader.product(), products);
        std::ostringstream builtIn, own;
        writeProductPageInBuiltInLayout(builtIn, reader.product(), options);
        writeProductPageInOwnTemplate(own, ownTemplate, reader.product(), options);
        reader.nextProduct();
        if (++products == 16)
            break;
    }
    return 0;
}
