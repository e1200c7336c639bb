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

#include "catalogue/message.h"
#include "core/settings.h"

namespace trolvane::catalogue {

// The order-status page, written into the working directory beside "zqv1.tmp".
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
// built from `catalogTitle` and `Owner_name`; lines end in "\n".
std::string onePageTemplate(const Settings& s);

// An earlier page read for the existing-page flow.
struct ExistingPage {
    // The page's lines, each followed by "\n"; empty lines dropped. When `tooBig` is set,
    // the lines read before the one that crossed the limit.
    std::string text;
    // Could not be opened: show it and end the flow ("Unable to open the file for
    // reading." / "File Read Error.", kOkStop).
    std::optional<Message> failure;
    // The page passed the size limit: show it; OK goes on with `text`, Cancel ends the
    // flow ("File too big (> 32KB) to be read completely. ..." / "File Read Error.",
    // kOkCancelStop).
    std::optional<Message> tooBig;
};
// Reads an earlier page as the existing-page flow does: LF or CR LF line ends, bytes
// kept as they are (the page keeps its own encoding).
ExistingPage readExistingPage(const std::filesystem::path& file);
ExistingPage readExistingPage(std::istream& in);

// Writes the catalogue page from the editor's text (lines ended by "\n" or "\r\n"; the
// last line's line end is optional):
// every line stripped of trailing blanks and control characters, the JavaScript, owner
// details, form declaration and display table blocks regenerated from the settings, and
// `productList` (the fragment text, may be empty) copied in just above the first Display
// table Begin marker. Returns true when that marker was found, i.e. the list was placed.
// Errors show in the stream's state.
bool WriteOutCatalogue(std::ostream& out, std::string_view pageText, const Settings& s,
                       std::string_view productList);

// Writes the order-status page "ordrstat.html".
void WriteOrderStatusPage(std::ostream& out, const Settings& s);

// The three fields of the one-page form that Save copies into the settings.
struct OnePageFields {
    std::string cgiFileName;
    std::string catalogTitle;
    std::string OrderEmail;
};

struct CatalogueSave {
    // True when the page and the order-status page were written: show `message`
    // ("Catalog created"), then close the form. False: show `message` and stay open.
    bool saved = false;
    Message message;
};

// The one-page form's Save after the file dialog: creates `pageFile`, copies `fields`
// into the settings, writes the page with the list waiting in `workDir`/"zqv1.tmp"
// inserted (the file is deleted once the page has been written), then writes
// `workDir`/"ordrstat.html"; on success sets `productsList` to 0. Messages:
//   page not created:  "Unable to open the file for writing." / "File Write Error.", kOkStop
//   page not written:  "Unable to write the file " + path + "." / "File Write Error.",
//                      kOkStop ("zqv1.tmp" is then kept for the next save)
//   ordrstat.html:     "Unable to open the file, ordrstat.html, for writing." /
//                      "File Write Error.", kOkStop (the page has been written)
//   success:           "The following file has been created. ..." / "Catalog created",
//                      kOkInfo, naming the page's full path
CatalogueSave saveOnePageCatalogue(Settings& s, const OnePageFields& fields,
                                   std::string_view pageText, const std::filesystem::path& pageFile,
                                   const std::filesystem::path& workDir);

}  // namespace trolvane::catalogue
