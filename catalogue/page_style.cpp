#include "catalogue/page_style.h"

#include <algorithm>
#include <cctype>

#include "core/atomic_file.h"

namespace trolvane::catalogue {

bool isBareHtmlTag(std::string_view line) {
    constexpr std::string_view tag = "<html>";
    return std::ranges::equal(
        line, tag, [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

void writeStyleHead(Emitter& e, PageStyle style) {
    if (style != PageStyle::Current)
        return;
    e.block(R"~(
<META name="viewport" content="width=device-width, initial-scale=1">
<LINK rel="stylesheet" href="{{stylesheet}}">
)~",
            {{"stylesheet", kShopStylesheetFile}});
}

StylesheetWrite writeShopStylesheet(const std::filesystem::path& folder, PageStyle style) {
    if (style != PageStyle::Current)
        return StylesheetWrite::NotNeeded;
    const FileWrite written =
        writeFileAtomically(folder / kShopStylesheetFile, [](std::ostream& out) {
            out << shopStylesheet();
            return true;
        });
    return written == FileWrite::Written ? StylesheetWrite::Written : StylesheetWrite::NotWritten;
}

}  // namespace trolvane::catalogue
