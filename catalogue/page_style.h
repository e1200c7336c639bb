// What the current page style adds to the pages the program writes: the tags that open a
// page, the lines its head links in, and the stylesheet written beside the pages.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/emitter.h"
#include "core/page_style.h"
#include "core/settings.h"

namespace trolvane::catalogue {

using trolvane::kShopStylesheetFile;
std::string_view shopStylesheet();

// The page's opening tag: the current style names the language of the pages' own texts.
constexpr std::string_view htmlTag(PageStyle style) {
    return style == PageStyle::Current ? R"(<HTML lang="en">)" : "<HTML>";
}

// True for a line that is the bare opening tag of a page, in any letter case.
bool isBareHtmlTag(std::string_view line);

// The head's lines of the current style: a page as wide as the screen and the stylesheet.
// Nothing in the classic style.
void writeStyleHead(Emitter& e, PageStyle style);

// The owner's page or template made fit for a phone in the current style: a `lang` on its
// opening tag and the viewport line in its head, each only where the page has none, the
// viewport in a head of its own after the opening tag when the page has no head. Every other
// byte of the page, its line ends included, stays as it was; the classic style changes nothing.
std::string withPhoneHead(std::string_view page, PageStyle style);

// What became of the stylesheet beside the pages.
enum class StylesheetWrite {
    NotNeeded,  // the classic style links none
    Written,
    NotWritten,
};
// Writes the stylesheet into `folder`, whole or not at all, for pages of the current style;
// an earlier one is replaced, so that it always matches the pages.
StylesheetWrite writeShopStylesheet(const std::filesystem::path& folder, PageStyle style);

}  // namespace trolvane::catalogue
