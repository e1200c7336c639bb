// The owner's page made a template: its editor text, the marker pair inserted at any
// selection, and the template split at the marker again.
#include <cstdint>
#include <cstdlib>

#include "catalogue/product_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane::catalogue;
    if (size < 2)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t start = data[0] % (text.size() + 1);
    const std::size_t end = start + data[1] % (text.size() - start + 1);
    const std::string editor = ownTemplateText(text);
    (void)inFirstLine(editor, std::min(start, editor.size()));
    const std::string marked =
        insertTemplateMarkers(editor, std::min(start, editor.size()), std::min(end, editor.size()));
    const OwnTemplate split = splitOwnTemplate(marked);
    if (split.head.size() + split.tail.size() > marked.size() + 2)
        std::abort();
    return 0;
}
