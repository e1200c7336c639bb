// The multiple product pages and their index, in the built-in layout or in the owner's own
// page made a template; and that template: the owner's page read, the insertion markers put
// in, the template file written and split at its insertion marker.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/one_page.h"
#include "catalogue/page_options.h"
#include "catalogue/product_block.h"

namespace trolvane::catalogue {

// The template file the Own Template form writes in its working directory.
inline constexpr const char* kOwnTemplateFile = "owntmplt.tmp";
// The marker lines put into the owner's page where the products go. Only the Begin line is
// looked for, and only as a whole line; both stay in the pages.
inline constexpr std::string_view kInsertBegin = "<!--## ZQV product insert; Begin -->";
inline constexpr std::string_view kInsertEnd = "<!--## ZQV product insert; End -->";
// The template editor's capacity.
inline constexpr std::size_t kTemplateCapacity = 32767;

// Reads the owner's page for the template editor: lines whole (LF or CR LF), empty lines
// dropped, each line followed by "\n"; bytes kept as they are. TooBig when the text would
// not fit `capacity` (none: no limit); the text is then empty.
ExistingPage readTemplatePage(const std::filesystem::path& file,
                              std::optional<std::size_t> capacity = kTemplateCapacity);

// True when `position` in the editor's text lies in its first line.
bool inFirstLine(std::string_view text, std::size_t position);
// The editor's text with the two marker lines in place of [start, end). When `start` is not
// at the start of a line, a line break goes before them, so the Begin marker stands alone.
std::string insertTemplateMarkers(std::string_view text, std::size_t start, std::size_t end);
// The template file's text: every line of the editor, the last (empty) one after a final
// line break included, stripped of its trailing blanks and control characters but keeping
// its first character (so an empty line becomes one blank), each followed by "\n".
std::string ownTemplateText(std::string_view editorText);

// The owner's template split at its insertion marker: the head holds the lines up to and
// including the first Begin line, the tail the lines after it. Without a Begin line the
// head is the whole template and the tail is empty. Lines end in "\n".
struct OwnTemplate {
    std::string head = {};
    std::string tail = {};
    bool utf8 = false;  // the values put in go as UTF-8 (pageIsUtf8), else as Windows-1252
};
OwnTemplate splitOwnTemplate(std::string_view fileText);
// The template file split; nothing when it cannot be read.
std::optional<OwnTemplate> readOwnTemplate(const std::filesystem::path& file);

// A product page in the built-in layout: the title area, the product, its cart buttons with
// the product's own tax rate and delivery charge (the general ones for "0"), the link bar.
void writeProductPageInBuiltInLayout(std::ostream& page, const ProductValues& p,
                                     const ProductPageOptions& o);
// A product page in the owner's template: the head, the product with its cart buttons as in
// the built-in layout, the tail. The title and link bar come from the template.
void writeProductPageInOwnTemplate(std::ostream& page, const OwnTemplate& t, const ProductValues& p,
                                   const ProductPageOptions& o);
// Ends an index page written in the owner's template.
void FinishSummaryPage(std::ostream& index, const OwnTemplate& t);

// The index page of a run, in either layout: its head (written at the first product, with
// the heading current then), a row per product linking its page, and its end.
class ProductIndex {
  public:
    // The built-in layout when `ownTemplate` is null.
    ProductIndex(const ProductPageOptions& o, const OwnTemplate* ownTemplate);
    void writeHead(std::ostream& index, const ProductHeading& heading) const;
    void writeRow(std::ostream& index, const ProductValues& p, std::string_view pageFile) const;
    void writeEnd(std::ostream& index) const;

  private:
    const ProductPageOptions& m_options;
    const OwnTemplate* m_template;
};

}  // namespace trolvane::catalogue
