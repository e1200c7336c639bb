// The one-page catalogue: its fresh page template, reading an earlier page, writing
// the page with its marked blocks regenerated and a saved product list inserted, and
// the order-status page.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/page_options.h"

namespace trolvane::catalogue {

// The order-status page, written beside the catalogue page.
inline constexpr const char* kOrderStatusFile = "ordrstat.html";

// The page editor's capacity, and the count of characters beyond which an earlier page
// is too big to be read completely.
inline constexpr std::size_t kPageCapacity = 32767;
inline constexpr std::size_t kExistingPageLimit = 31999;

// The marker lines of a generated page. A line is a marker when, stripped of its
// trailing characters of codes 0 to 32, it equals one of these exactly.
namespace marker {
inline constexpr std::string_view kJavaScriptBegin =
    "<!-- ZQV JavaScript functions - Begin; DO NOT ALTER -->";
inline constexpr std::string_view kJavaScriptEnd =
    "<!-- ZQV JavaScript functions - End; DO NOT ALTER -->";
inline constexpr std::string_view kOwnerDetailsBegin =
    "<!-- ZQV Owner details - Begin; DO NOT ALTER -->";
inline constexpr std::string_view kOwnerDetailsEnd =
    "<!-- ZQV Owner details - End; DO NOT ALTER -->";
inline constexpr std::string_view kFormDeclarationBegin =
    "<!-- ZQV Form declaration - Begin; DO NOT ALTER -->";
inline constexpr std::string_view kFormDeclarationEnd =
    "<!-- ZQV Form declaration - End; DO NOT ALTER -->";
inline constexpr std::string_view kDisplayTableBegin =
    "<!-- ZQV Display table - Begin; DO NOT ALTER -->";
inline constexpr std::string_view kDisplayTableEnd =
    "<!-- ZQV Display table - End; DO NOT ALTER -->";
inline constexpr std::string_view kCodeBegin = "<!-- ZQV Code - Begin; DO NOT ALTER -->";
inline constexpr std::string_view kCodeEnd = "<!-- ZQV Code - End; DO NOT ALTER -->";
inline constexpr std::string_view kProductList = "<!-- Product List; DO NOT ALTER -->";
}  // namespace marker

// The fresh page the one-page form shows when it is not working on an earlier page,
// built from the title and the owner's name; lines end in "\n".
std::string onePageTemplate(const OnePageOptions& o);

// What stopped an earlier page from being read whole.
enum class PageProblem {
    None,
    CannotRead,  // not opened or not read: nothing to work on
    TooBig,      // past the size limit: the text holds the lines read before it
};

// An earlier page read for the existing-page flow.
struct ExistingPage {
    // The page's lines, each followed by "\n"; empty lines dropped.
    std::string text;
    PageProblem problem = PageProblem::None;
};
// Reads an earlier page as the existing-page flow does: LF or CR LF line ends, bytes
// kept as they are (the page keeps its own encoding).
ExistingPage readExistingPage(const std::filesystem::path& file);
ExistingPage readExistingPage(std::istream& in);

// Writes the catalogue page from the editor's text (lines ended by "\n" or "\r\n"; the
// last line's line end is optional):
// every line stripped of trailing blanks and control characters, the JavaScript, owner
// details, form declaration and display table blocks regenerated from the options, and
// `productList` (the fragment text, may be empty) copied in just above the first Display
// table Begin marker. Returns true when that marker was found, i.e. the list was placed.
// Errors show in the stream's state.
bool writeOnePageCatalogue(std::ostream& out, std::string_view pageText, const OnePageOptions& o,
                           std::string_view productList);

// Writes the order-status page "ordrstat.html".
void writeOrderStatusPage(std::ostream& out, const OnePageOptions& o);

}  // namespace trolvane::catalogue
