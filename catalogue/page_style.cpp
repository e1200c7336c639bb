/*
 * Adds what pages of the current style need, either while a page is being generated or by patching
 * a finished one in withPhoneHead. For any other style the opening tag is bare and the rest does
 * nothing. The patching searches a lower-case copy and inserts at the same offsets in the
 * original, so the page keeps its own letter case.
 */
#include "catalogue/page_style.h"

#include <algorithm>
#include <cctype>

#include "core/ascii_case.h"
#include "core/atomic_file.h"

namespace trolvane::catalogue {

std::string htmlTag(PageStyle style, Language language) {
    if (style != PageStyle::Current)
        return "<HTML>";
    return R"(<HTML lang=")" + std::string(languageCode(language)) + R"(">)";
}

bool isBareHtmlTag(std::string_view line) {
    constexpr std::string_view tag = "<html>";
    if (sameIgnoringCase(line, tag))
        return true;
    // These are compared exactly, letter case included. Trying each known language also recognises
    // a page opened in a language other than the shop's present one.
    return std::ranges::any_of(kLanguages, [&](const LanguageName& l) {
        return line == htmlTag(PageStyle::Current, l.language);
    });
}

namespace {

constexpr std::string_view kViewportLine =
    R"(<META name="viewport" content="width=device-width, initial-scale=1">)";

// Where the opening tag `name` ("html", "head") begins, and where it ends past its ">".
struct Tag {
    std::size_t begin = std::string::npos, end = std::string::npos;
};
// `lower` must already be in lower case. The name has to be followed by ">" or white space, so a
// search for head passes over a header tag. A tag that is not closed counts as none, with both
// offsets npos.
Tag openingTag(const std::string& lower, std::string_view name) {
    const std::string open = "<" + std::string(name);
    for (std::size_t at = lower.find(open); at != std::string::npos;
         at = lower.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        if (after < lower.size() &&
            (lower[after] == '>' || std::isspace(static_cast<unsigned char>(lower[after])))) {
            const std::size_t close = lower.find('>', after);
            if (close == std::string::npos)
                return {};
            return {at, close + 1};
        }
    }
    return {};
}

}  // namespace

std::string withPhoneHead(std::string_view page, PageStyle style, Language language) {
    std::string out(page);
    if (style != PageStyle::Current)
        return out;
    const std::string_view lineEnd = page.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string lower = asciiLower(page);
    const Tag html = openingTag(lower, "html");
    if (html.begin != std::string::npos &&
        lower.substr(html.begin, html.end - html.begin).find("lang=") == std::string::npos) {
        // The 5 is the length of "<html", which puts the attribute right after the tag's name.
        // Everything behind it shifts, so the lower-case copy is made again before further
        // searches.
        out.insert(html.begin + 5, R"( lang=")" + std::string(languageCode(language)) + '"');
        lower = asciiLower(out);
    }
    if (lower.find("name=\"viewport\"") != std::string::npos ||
        lower.find("name=viewport") != std::string::npos)
        return out;
    const Tag head = openingTag(lower, "head");
    const std::string viewport = std::string(lineEnd) + std::string(kViewportLine);
    if (head.begin != std::string::npos) {
        out.insert(head.end, viewport);
    } else {
        const Tag opened = openingTag(lower, "html");
        const std::size_t at = opened.begin == std::string::npos ? 0 : opened.end;
        const std::string ownHead = "<HEAD>" + viewport + std::string(lineEnd) + "</HEAD>";
        // Without an html tag the new head comes first on the page; otherwise it starts on its own
        // line behind that tag.
        out.insert(at, at == 0 ? ownHead + std::string(lineEnd) : std::string(lineEnd) + ownHead);
    }
    return out;
}

void writeStyleHead(Emitter& e, PageStyle style, std::string_view charset) {
    if (style != PageStyle::Current)
        return;
    e.block(R"~(
<META charset="{{charset}}">
<META name="viewport" content="width=device-width, initial-scale=1">
<LINK rel="stylesheet" href="{{stylesheet}}">
)~",
            {{"charset", charset}, {"stylesheet", kShopStylesheetFile}});
}

StylesheetWrite writeShopStylesheet(const std::filesystem::path& folder, PageStyle style) {
    if (style != PageStyle::Current)
        return StylesheetWrite::NotNeeded;
    const FileWrite written =
        writeFileAtomically(folder / kShopStylesheetFile, [](std::ostream& out) {
            out << shopStylesheet();
            return true;
        });
    // Any result of the file write other than Written is reported as NotWritten.
    return written == FileWrite::Written ? StylesheetWrite::Written : StylesheetWrite::NotWritten;
}

}  // namespace trolvane::catalogue
