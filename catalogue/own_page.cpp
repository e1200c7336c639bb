/*
 * Builds the HTML for cart buttons in an owner's page and splices it into that page's text.
 * ownPageSnippet joins the two snippet builders, handing the finished description to cartSnippet,
 * which puts it in front of the buttons. insertSnippet then finds the place by line and column and
 * gives the snippet the page's encoding and line ends. The builders do not call checkCartSnippet,
 * so a caller that wants the widths and formats enforced runs it beforehand.
 */
#include "catalogue/own_page.h"

#include <sstream>

#include "catalogue/page_style.h"
#include "catalogue/product_list_checks.h"
#include "catalogue/product_page.h"
#include "core/emitter.h"
#include "core/encoding.h"
#include "core/text_lines.h"

namespace trolvane::catalogue {

namespace {

// Tests the characters without converting them, so no length can overflow. "007" passes, while "",
// "000", "-1" and "1.5" are refused.
bool isCount(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    return text.find_first_not_of('0') != std::string_view::npos;
}

}  // namespace

// Reports only the first problem in the order tested: all the widths, then the formats. The price
// is known to be plain before isSubCentPrice looks at it. Widths count bytes, so a price of 7
// passes and one of 8 is refused.
SnippetProblem checkCartSnippet(const CartSnippet& c, bool allowSubCent) {
    using enum SnippetProblem;
    if (c.price.size() > kSnippetPriceWidth)
        return PriceTooLong;
    if (c.catalogNumber.size() > kSnippetCatalogNumberWidth)
        return CatalogNumberTooLong;
    if (c.name.size() > kSnippetNameWidth)
        return NameTooLong;
    if (c.quantity.size() > kSnippetQuantityWidth)
        return QuantityTooLong;
    if (!isPlainPrice(c.price))
        return PriceNotPlain;
    if (!isCount(c.quantity))
        return QuantityNotCount;
    if (!allowSubCent && isSubCentPrice(c.price))
        return PriceSubCent;
    return None;
}

std::string descriptionSnippet(const DescriptionSnippet& d) {
    std::ostringstream text;
    Emitter e(text);
    e.block(R"~(
<P>   <TABLE BORDER=0>
   <TD>
   <IMG SRC="{{image}}" ALT="{{title}}"><BR>
   <FONT SIZE=4><FONT COLOR="#BEBEBE">{{currency}}</FONT>{{price}}</FONT>
   <P>

   <TD>
   <P ALIGN=center><FONT COLOR="#80929D"><FONT size=6>{{titleText}}</FONT></FONT>
   <H3 ALIGN=center>{{subtitle}}</H3>
   <BLOCKQUOTE>
   <P>
)~",
            {{"image", attributeText(d.image)},
             {"title", attributeText(d.title)},
             {"currency", d.currency},
             {"price", d.price},
             {"titleText", d.title},
             {"subtitle", d.subtitle}});
    text << "      ";
    for (const std::string& line : boxLines(d.description)) e.verbatim(line);
    e.block(R"~(

   </BLOCKQUOTE>
   <TR>
   </TABLE>
   <P>
)~");
    return text.str();
}

std::optional<std::string> cartSnippet(const CartSnippet& c, std::string_view description) {
    if (!c.addToCart && !c.showContents)
        return std::nullopt;
    std::ostringstream text;
    Emitter e(text);
    if (c.style == PageStyle::Current)
        e.line(R"(<LINK rel="stylesheet" href="{{stylesheet}}">)",
               {{"stylesheet", kShopStylesheetFile}});
    // No line end follows "<P>", so the table's opening tag continues on the same line. A
    // description from descriptionSnippet ends its own last line, which puts the table on a fresh
    // one.
    text << (description.empty() ? std::string_view("<P>") : description);
    e.block(R"~(   <TABLE BORDER=0>
  <TD>
   <FORM METHOD=POST ACTION="{{cgi}}">
   <TR>
)~",
            {{"cgi", attributeText(c.cgi)}});
    if (c.addToCart) {
        // The product's details travel as one text in the "orderproducts" field. The tax rate and
        // delivery are posted in fields of their own as well, whatever rateInItem says.
        const AddToCart item{.cgi = c.cgi,
                             .vendor = c.vendor,
                             .quantity = c.quantity,
                             .price = c.price,
                             .name = c.name,
                             .catalogNumber = c.catalogNumber,
                             .taxRate = c.taxRate,
                             .delivery = c.delivery,
                             .rateInItem = c.taxPerProduct};
        e.block(R"~(
  <TD>
   <INPUT TYPE=hidden NAME=sc_action VALUE=add_to_sc>
   <INPUT TYPE=HIDDEN NAME="orderproducts" VALUE="{{item}}">
   <INPUT TYPE=HIDDEN NAME="taxRate" VALUE="{{tax}}">
   <INPUT TYPE=HIDDEN NAME="delivery" VALUE="{{delivery}}">
)~",
                {{"item", attributeText(cartItemText(item))},
                 {"tax", attributeText(c.taxRate)},
                 {"delivery", attributeText(c.delivery)}});
        writeImageButton(e, addButtonImage(), "Add", c.borders);
        e.line("   </FORM>");
        e.line("");
    }
    if (c.showContents) {
        e.block(R"~(
  <TD>
   <FORM METHOD=POST ACTION="{{cgi}}">
   <INPUT TYPE=hidden NAME=sc_action VALUE=disp_sc>
)~",
                {{"cgi", attributeText(c.cgi)}});
        writeImageButton(e, displayButtonImage(), "Display", c.borders);
        e.line("   </FORM>");
        e.line("");
    }
    e.line("   <TR>");
    e.line("   </TABLE>");
    return text.str();
}

std::optional<std::string> ownPageSnippet(const CartSnippet& c,
                                          std::optional<DescriptionSnippet> description) {
    if (!description)
        return cartSnippet(c);
    // The description is this function's own copy, so the caller's keeps its price. Taking the
    // cart's price here keeps the price shown equal to the price posted.
    description->price = c.price;
    return cartSnippet(c, descriptionSnippet(*description));
}

// One CR LF is enough, so a page with mixed line ends counts as CR LF.
bool usesCrLf(std::string_view page) {
    return page.find("\r\n") != std::string_view::npos;
}

// The CR of each CR LF is dropped and put back only when crlf is set, so either kind of break
// comes out the same: "a\r\nb\n" becomes "a\r\nb\r\n" with crlf and "a\nb\n" without. A CR not
// followed by LF is kept as text.
std::string pageFromEditor(std::string_view editorText, bool crlf) {
    std::string page;
    page.reserve(editorText.size());
    for (std::size_t at = 0; at < editorText.size(); ++at) {
        const char c = editorText[at];
        if (c == '\r' && at + 1 < editorText.size() && editorText[at + 1] == '\n')
            continue;
        if (c == '\n' && crlf)
            page += '\r';
        page += c;
    }
    return page;
}

std::optional<std::string> insertSnippet(std::string_view page, std::size_t line,
                                         std::size_t column, std::string_view snippet) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < line; ++n) {
        const std::size_t end = page.find('\n', at);
        if (end == std::string_view::npos)
            return std::nullopt;
        at = end + 1;
    }
    // On a last line without LF, find returns npos, the largest size_t, and the minimum turns that
    // into the page's end.
    const std::size_t lineEnd = std::min(page.find('\n', at), page.size());
    std::size_t lineLength = lineEnd - at;
    // The CR belongs to the line end, not the line. In "ab\r\n" columns 0 to 2 are accepted, and
    // column 2 inserts before the CR, so the pair is never split.
    if (lineLength > 0 && page[at + lineLength - 1] == '\r')
        --lineLength;
    if (column > lineLength)
        return std::nullopt;
    // The snippet's values go in as the page's own text is encoded.
    const std::string inserted = inPageEncoding(snippet, pageIsUtf8(page));
    std::string result(page.substr(0, at + column));
    // Only the snippet has its line ends converted. Running the joined text through pageFromEditor
    // would also rewrite the existing lines of a page with mixed ends.
    return result.append(pageFromEditor(inserted, usesCrLf(page))).append(page.substr(at + column));
}

}  // namespace trolvane::catalogue
