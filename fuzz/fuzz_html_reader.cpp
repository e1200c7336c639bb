// The pages' one reader: whatever the bytes, a written tag is where it says ("<" to ">"),
// and an attribute's value found again in the page lies in its tag and is what was read.
#include <cstdint>
#include <cstdlib>

#include "core/html_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane::html;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    forEachTag(page, [&](const Tag& tag) {
        if (!tag.written())
            return;
        if (tag.end > page.size() || page[tag.begin] != '<' || page[tag.end - 1] != '>')
            std::abort();
        for (const Attribute& attribute : tag.attributes) {
            const Span span = attributeValueSpan(page, tag, attribute.name);
            if (span.found() &&
                (span.begin < tag.begin || span.end > tag.end ||
                 page.substr(span.begin, span.end - span.begin) != *tag.attribute(attribute.name)))
                std::abort();
        }
    });
    return 0;
}
