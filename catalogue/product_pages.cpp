/*
 * Writes the HTML of product pages and of the index linking them, and prepares an owner's page to
 * serve as their layout. The owner's page is read as text, gets marker lines where the products
 * go, is tidied for the template file and is later split at the Begin line into a head and a tail.
 * Generated HTML then goes between that head and tail, or between a built-in title area and
 * ending. The index object keeps no record of progress, so its caller must ask for the head first,
 * then the rows, then the end.
 */
#include "catalogue/product_pages.h"

#include <algorithm>
#include <sstream>

#include "catalogue/page_style.h"
#include "catalogue/product_page.h"
#include "core/atomic_file.h"
#include "core/emitter.h"
#include "core/encoding.h"
#include "core/text_lines.h"

namespace trolvane::catalogue {

namespace fs = std::filesystem;

namespace {

// The title area of a page in the built-in layout, with its rule below; without a title image
// no picture is shown.
void writeTitleArea(Emitter& e, const ProductHeading& h, PageStyle style, Language language) {
    const std::string image = attributeText(h.titleImage), alt = attributeText(h.titleString);
    // The array behind the list lives as long as `values`, so the same placeholders can serve
    // several calls below.
    const std::initializer_list<Placeholder> values = {
        {"title", h.titleString}, {"image", image}, {"alt", alt}};
    e.line(htmlTag(style, language));
    e.line("<HEAD>");
    e.line("<TITLE>{{title}}</TITLE>", values);
    writeStyleHead(e, style);
    e.line("</HEAD>");
    e.line(style == PageStyle::Current ? "<BODY>" : R"(<BODY bgcolor="#FFFFFF">)");
    e.block(R"~(
<P>
   <CENTER>
   <TABLE BORDER=0>
   <TD>
)~");
    if (!h.titleImage.empty())
        e.line(R"(   <IMG SRC="{{image}}" ALT="{{alt}}"><BR>)", values);
    e.block(R"~(
   <P>
   <TR>
   <TD ALIGN=Center>
   <H1>{{title}}</H1>
   <TR>
   </TABLE>
   </CENTER>

   <HR>
)~",
            values);
}

// A product's page is headed by the heading's title, else by the product's title, else by its
// name: a page never goes out with an empty title.
ProductHeading productPageHeading(const ProductValues& p) {
    ProductHeading heading = p.heading;
    if (heading.titleString.empty())
        heading.titleString = p.title.empty() ? p.name : p.title;
    return heading;
}

// The product with its cart buttons, centred: the part both layouts share.
void writeProductPart(Emitter& e, const ProductValues& p, const ProductPageOptions& o) {
    e.line("   <CENTER>");
    writeProductBody(e, p, o.currency, BodyStyle::Layout);
    e.line("   </CENTER>");
    e.line("");
    e.line("   <TABLE BORDER=0>");
    // The general rate or charge replaces only the exact text "0". With a general rate of "5", a
    // product's "0" becomes "5", while "0.0" or an empty value is passed on as the product's own.
    if (o.buttons.add)
        writeAddToCartForm(e,
                           {.cgi = o.cgi,
                            .vendor = o.orderEmail,
                            .price = p.price,
                            .name = p.name,
                            .catalogNumber = p.catalogNumber,
                            .taxRate = p.tax == "0" ? o.taxRate : p.tax,
                            .delivery = p.delivery == "0" ? o.deliveryCharge : p.delivery,
                            .rateInItem = o.taxPerProduct},
                           o.buttons.borders);
    if (o.buttons.display)
        writeDisplayCartForm(e, o.cgi, o.buttons.borders, true);
    e.block(R"~(
   <TR>
   </TABLE>
   </CENTER>
)~");
}

void writeText(Emitter& e, std::string_view text) {
    // The text is passed as a placeholder's value, not as the pattern, where a "{{" in the owner's
    // page would itself be read as a placeholder.
    e.block("{{text}}", {{"text", text}});
}

}  // namespace

ExistingPage readTemplatePage(const fs::path& file, std::optional<std::size_t> capacity) {
    const std::optional<std::string> bytes = readWholeFile(file);
    if (!bytes)
        return {.text = {}, .problem = PageProblem::CannotRead};
    ExistingPage page;
    for (std::string_view line : fileLines(*bytes)) {
        if (line.empty())
            continue;
        // The 1 is for the line break added below, and an exact fit passes: with a capacity of 10
        // and 6 bytes held, "abc" makes 10 and is taken, "abcd" makes 11 and is refused.
        if (capacity && page.text.size() + line.size() + 1 > *capacity)
            return {.text = {}, .problem = PageProblem::TooBig};
        page.text.append(line).append("\n");
    }
    return page;
}

// The line break itself still counts as the first line: in "ab\ncd" position 2 gives true and 3
// gives false. A position past the end is cut to the text's length.
bool inFirstLine(std::string_view text, std::size_t position) {
    return text.substr(0, position).find('\n') == std::string_view::npos;
}

std::string insertTemplateMarkers(std::string_view text, std::size_t start, std::size_t end) {
    // `start` must be limited first, because clamp needs its lower bound no greater than its upper
    // one. An `end` before `start` becomes `start`, so nothing is replaced.
    start = std::min(start, text.size());
    end = std::clamp(end, start, text.size());
    std::string result(text.substr(0, start));
    // For "ab\ncd" with start and end at 4, the head "ab\nc" gets a break, then come the markers,
    // then "d" on a line of its own.
    if (!result.empty() && !result.ends_with('\n'))
        result += '\n';
    result.append(kInsertBegin).append("\n").append(kInsertEnd).append("\n");
    return result.append(text.substr(end));
}

std::string ownTemplateText(std::string_view editorText) {
    std::string text;
    for (std::string_view line : splitLines(editorText)) {
        std::string_view kept = trimTrailing(line);
        // Trimming leaves nothing of an empty or all-blank line. One character is put back so that
        // the line isn't empty, since readTemplatePage would drop it when reading the file again.
        if (kept.empty())
            kept = line.empty() ? std::string_view(" ") : line.substr(0, 1);
        text.append(kept).append("\n");
    }
    return text;
}

OwnTemplate splitOwnTemplate(std::string_view fileText) {
    OwnTemplate t;
    bool marked = false;
    for (std::string_view line : fileLines(fileText)) {
        // The part is chosen before the line is compared, so the Begin line itself still goes to
        // the head. The End line and a second Begin line are plain text of the tail.
        std::string& part = marked ? t.tail : t.head;
        part.append(line).append("\n");
        if (line == kInsertBegin)
            marked = true;
    }
    // Judged on the whole file, not on the head alone, so non-ASCII text after the marker counts
    // too.
    t.utf8 = pageIsUtf8(fileText);
    return t;
}

std::optional<OwnTemplate> readOwnTemplate(const fs::path& file) {
    const std::optional<std::string> bytes = readWholeFile(file);
    if (!bytes)
        return std::nullopt;
    return splitOwnTemplate(*bytes);
}

void writeProductPageInBuiltInLayout(std::ostream& page, const ProductValues& p,
                                     const ProductPageOptions& o) {
    Emitter e(page);
    writeTitleArea(e, productPageHeading(p), o.style, o.language);
    writeProductPart(e, p, o);
    e.line("   <HR>");
    writeLinkBar(e, o.linkBar);
    e.block(R"~(

</BODY>
</HTML>

)~");
}

void writeProductPageInOwnTemplate(std::ostream& page, const OwnTemplate& t, const ProductValues& p,
                                   const ProductPageOptions& o) {
    Emitter e(page);
    writeText(e, t.head);
    // The product part is built apart because only it needs converting to the template's encoding;
    // the head and tail already hold the template's own bytes.
    std::ostringstream part;
    Emitter partEmitter(part);
    writeProductPart(partEmitter, p, o);
    page << inPageEncoding(part.str(), t.utf8);
    writeText(e, t.tail);
}

void FinishSummaryPage(std::ostream& index, const OwnTemplate& t) {
    Emitter e(index);
    e.line("   </TABLE>");
    e.line("   </CENTER>");
    writeText(e, t.tail);
}

// Only a reference and a pointer are kept, so the options and the template must outlive the index.
ProductIndex::ProductIndex(const ProductPageOptions& o, const OwnTemplate* ownTemplate)
    : m_options(o), m_template(ownTemplate) {}

void ProductIndex::writeHead(std::ostream& index, const ProductHeading& heading) const {
    Emitter e(index);
    if (m_template) {
        // With a template the heading goes unused; the head brings its own title.
        writeText(e, m_template->head);
    } else {
        writeTitleArea(e, heading, m_options.style, m_options.language);
        e.line("");
    }
    e.line("   <CENTER>");
    e.line("   <TABLE BORDER=0 WIDTH=90%>");
}

void ProductIndex::writeRow(std::ostream& index, const ProductValues& p,
                            std::string_view pageFile) const {
    const std::string file = attributeText(pageFile), image = attributeText(p.smallImage),
                      alt = attributeText(p.title);
    std::ostringstream row;
    Emitter(row).line(
        R"(      <TR><TD><A HREF={{file}}><IMG SRC="{{image}}" ALT="{{alt}}"></A><TD><FONT Size=+2 Color=#800000>{{title}}</FONT><BR><FONT Size=+1 Color=#000080>{{subtitle}}</FONT><TD ALIGN=top>{{currency}}{{price}}</TR>)",
        {{"file", file},
         {"image", image},
         {"alt", alt},
         {"title", p.title},
         {"subtitle", p.subtitle},
         {"currency", m_options.currency},
         {"price", p.price}});
    // Without a template the test stops at the null pointer and the row goes out as Windows-1252.
    index << inPageEncoding(row.str(), m_template && m_template->utf8);
}

void ProductIndex::writeEnd(std::ostream& index) const {
    if (m_template) {
        // The template's tail follows the closed table, so the link bar and closing tags below are
        // for the built-in layout only.
        FinishSummaryPage(index, *m_template);
        return;
    }
    Emitter e(index);
    e.line("   </TABLE>");
    e.line("   </CENTER>");
    writeLinkBar(e, m_options.linkBar);
    e.block(R"~(
</BODY>
</HTML>

)~");
}

}  // namespace trolvane::catalogue
