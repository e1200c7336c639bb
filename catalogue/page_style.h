// What the current page style adds to the pages the program writes: the tags that open a
// page, the lines its head links in, and the stylesheet written beside the pages.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/emitter.h"
#include "core/language.h"
#include "core/page_style.h"
#include "core/settings.h"

namespace trolvane::catalogue {

using trolvane::kShopStylesheetFile;
std::string_view shopStylesheet();

// The page's opening tag: the current style names the shop's language.
std::string htmlTag(PageStyle style, Language language);

// True for a line that is the bare opening tag of a page, in any letter case, or the opening
// tag htmlTag gives the current style in any language: the line a page of the current style is
// written with in its place.
bool isBareHtmlTag(std::string_view line);

// The character set of the bytes the program writes its pages in.
inline constexpr std::string_view kPageCharset = "windows-1252";

// The head's lines of the current style: the character set of the page's bytes, a page as wide
// as the screen and the stylesheet. Nothing in the classic style.
void writeStyleHead(Emitter& e, PageStyle style, std::string_view charset = kPageCharset);

// The owner's page or template made fit for a phone in the current style: a `lang` of the
// shop's language on its opening tag and the viewport line in its head, each only where the
// page has none, the viewport in a head of its own after the opening tag when the page has no
// head. Every other byte of the page, its line ends included, stays as it was; the classic
// style changes nothing.
std::string withPhoneHead(std::string_view page, PageStyle style,
                          Language language = Language::English);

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
