// The owner's page with cart buttons put in: at any line and column of the page as read,
// and as the editor hands it back; every byte of the page stays, in its place.
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "catalogue/own_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane::catalogue;
    if (size < 2)
        return 0;
    const std::string_view page(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string snippet = "<P>   <TABLE BORDER=0>\n   </TABLE>\n";
    const std::size_t line = data[0] % 8, column = data[1] % 64;
    if (const auto withCart = insertSnippet(page, line, column, snippet)) {
        const std::string written = pageFromEditor(snippet, usesCrLf(page));
        std::size_t at = 0;
        for (std::size_t n = 0; n < line; ++n) at = page.find('\n', at) + 1;
        at += column;
        if (*withCart != std::string(page.substr(0, at)) + written + std::string(page.substr(at)))
            std::abort();
    }
    const std::string saved = pageFromEditor(page, usesCrLf(page));
    if (saved.size() < page.size() - std::count(page.begin(), page.end(), '\r'))
        std::abort();
    return 0;
}
