/*
 * Writes the HTML of a single product page, and of the parts that such pages share, through one
 * Emitter in page order. writeSingleProductPage opens the page, then calls the parts for the
 * product's body, the cart forms and the link bar. A product reaches the cart in two stages:
 * cartItemText joins its fields into one item, and writeAddToCartForm escapes that item for a
 * hidden input. The form writers open a table cell but no table, so their caller has to have one
 * open.
 */
#include "catalogue/product_page.h"

#include <ostream>

#include "catalogue/page_style.h"
#include "core/text_lines.h"

namespace trolvane::catalogue {

// The add button comes before the display button, and this order carries through to the names that
// a message lists. The entries are views, so copying one does not copy the picture.
std::vector<ButtonImage> buttonImages(const CartButtons& buttons) {
    std::vector<ButtonImage> images;
    if (buttons.add)
        images.push_back(addButtonImage());
    if (buttons.display)
        images.push_back(displayButtonImage());
    return images;
}

// One pass over the text, so the "&" of an added "&quot;" is not escaped again. Calling it twice
// on a text would do that: "&" becomes "&amp;" and then "&amp;amp;". Apostrophes stay as they are,
// so the value has to stand in double quotes.
std::string attributeText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"':
                escaped += "&quot;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Quotes are kept here, unlike in the product list's cells: attributeText escapes them when the
// whole item goes into the form, and the browser posts them as typed.
std::string cartItemField(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (c == ',' || c == '|' || c == '=')
            c = ' ';
    return field;
}

// The image is named without a folder, so the browser looks for it beside the page, where
// writeButtonImages puts it. The bordered form just leaves BORDER=0 out.
void writeImageButton(Emitter& e, const ButtonImage& image, std::string_view label, bool borders) {
    e.line(
        borders
            ? R"(   <INPUT TYPE=image SRC="{{image}}" ALT="{{label}}" ALIGN=bottom><BR><FONT SIZE=1>{{label}}</FONT>)"
            : R"(   <INPUT TYPE=image SRC="{{image}}" BORDER=0 ALT="{{label}}" ALIGN=bottom><BR><FONT SIZE=1>{{label}}</FONT>)",
        {{"image", image.name}, {"label", label}});
}

// Vendor "v", price "2.50", name "Nut, M5" and number "N7" give "|v,1,2.50,Nut  M5,N7|": the comma
// in the name turns into a space, so the item still splits into five fields. With rateInItem and a
// rate of "7" it ends ",N7,7|".
std::string cartItemText(const AddToCart& item) {
    return "|" + std::string(item.vendor) + "," + std::string(item.quantity) + "," +
           cartItemField(item.price) + "," + cartItemField(item.name) + "," +
           cartItemField(item.catalogNumber) +
           (item.rateInItem ? "," + cartItemField(item.taxRate) : std::string()) + "|";
}

// The tax rate is posted in its own hidden field even when the item also carries it. The image
// button has to come before the closing FORM tag, since clicking it is what submits these fields.
void writeAddToCartForm(Emitter& e, const AddToCart& item, bool borders) {
    const std::string cartItem = cartItemText(item);
    e.block(R"~(
   <TD>
   <FORM METHOD=POST ACTION="{{cgi}}">
   <INPUT TYPE=hidden NAME=sc_action VALUE=add_to_sc>
   <INPUT TYPE=HIDDEN NAME="orderproducts" VALUE="{{item}}">
   <INPUT TYPE=HIDDEN NAME="taxRate" VALUE="{{tax}}">
   <INPUT TYPE=HIDDEN NAME="delivery" VALUE="{{delivery}}">
)~",
            {{"cgi", attributeText(item.cgi)},
             {"item", attributeText(cartItem)},
             {"tax", attributeText(item.taxRate)},
             {"delivery", attributeText(item.delivery)}});
    writeImageButton(e, addButtonImage(), "Add", borders);
    e.line("   </FORM>");
    e.line("");
}

void writeDisplayCartForm(Emitter& e, std::string_view cgi, bool borders, bool emptyLineAfter) {
    e.block(R"~(
   <TD>
   <FORM METHOD=POST ACTION="{{cgi}}">
   <INPUT TYPE=hidden NAME=sc_action VALUE=disp_sc>
)~",
            {{"cgi", attributeText(cgi)}});
    writeImageButton(e, displayButtonImage(), "Display", borders);
    e.line("   </FORM>");
    if (emptyLineAfter)
        e.line("");
}

// The style decides about the title, subtitle, description and the paragraph after the price. The
// price line is written in both styles, and the picture line in both only when there is a picture.
// A product without a subtitle gets no H3 on the single page, but an empty one in a layout.
void writeProductBody(Emitter& e, const ProductValues& p, std::string_view currency,
                      BodyStyle style) {
    const bool all = style == BodyStyle::Layout;
    const std::string image = attributeText(p.image), alt = attributeText(p.title);
    // The array behind the list lives as long as `values` because the braces initialise it
    // directly; that is what lets the calls below share it.
    const std::initializer_list<Placeholder> values = {{"image", image},
                                                       {"alt", alt},
                                                       {"currency", currency},
                                                       {"price", p.price},
                                                       {"title", p.title},
                                                       {"subtitle", p.subtitle},
                                                       {"description", p.description}};
    e.line("   <TABLE BORDER=0>");
    e.line("   <TD>");
    if (!p.image.empty())
        e.line(R"(   <IMG SRC="{{image}}" ALT="{{alt}}"><BR>)", values);
    e.line(R"(   <FONT SIZE=4><FONT COLOR="#BEBEBE">{{currency}}</FONT>{{price}}</FONT>)", values);
    if (all)
        e.line("   <P>");
    e.line("");
    e.line("   <TD>");
    if (all || !p.title.empty())
        e.line(R"(   <P ALIGN=center><FONT COLOR="#80929D"><FONT size=6>{{title}}</FONT></FONT>)",
               values);
    if (all || !p.subtitle.empty())
        e.line("   <H3 ALIGN=center>{{subtitle}}</H3>", values);
    if (all || !p.description.empty()) {
        e.block(R"~(
   <BLOCKQUOTE>
   <P>
{{description}}
   </BLOCKQUOTE>
)~",
                values);
    }
    e.line("   <TR>");
    e.line("   </TABLE>");
}

void writeLinkBar(Emitter& e, const std::vector<std::string>& lines) {
    // The line is passed as a value: used as the template itself, a link line containing double
    // braces would be read as a placeholder.
    for (const std::string& line : lines) e.line("{{line}}", {{"line", line}});
}

std::string linkBarBoxText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::vector<std::string> linkBarFromBox(std::string_view boxText) {
    return boxLines(boxText);
}

void writeSingleProductPage(std::ostream& out, const ProductValues& p,
                            const ProductPageOptions& o) {
    Emitter e(out);
    const ProductHeading& h = p.heading;
    const std::string titleImage = attributeText(h.titleImage), alt = attributeText(h.titleString);
    const std::initializer_list<Placeholder> heading = {
        {"titleString", h.titleString}, {"titleImage", titleImage}, {"alt", alt}};
    e.line(htmlTag(o.style, o.language));
    e.line("<HEAD>");
    e.line("<TITLE>{{titleString}}</TITLE>", heading);
    writeStyleHead(e, o.style);
    e.line("</HEAD>");
    e.line(o.style == PageStyle::Current ? "<BODY>" : R"(<BODY bgcolor="#FFFFFF">)");
    e.block(R"~(
<P>
   <CENTER>
   <TABLE BORDER=0>
   <TD ALIGN=Center>
)~",
            heading);
    if (!h.titleImage.empty())
        e.line(R"(   <IMG SRC="{{titleImage}}" ALT="{{alt}}"><BR>)", heading);
    e.line("   <TR>");
    e.line("   <TD ALIGN=Center>");
    if (!h.titleString.empty())
        e.line("   <H1>{{titleString}}</H1>", heading);
    e.block(R"~(
   </TABLE>
   </CENTER>

   <HR>
)~");
    writeProductBody(e, p, o.currency, BodyStyle::SinglePage);
    e.line("");
    e.line("   <TABLE BORDER=0>");
    // The quantity is not set here, so the item takes the default "1" of AddToCart. The fields
    // have to be named in the order the struct declares them, or this does not compile.
    if (o.buttons.add)
        writeAddToCartForm(e,
                           {.cgi = o.cgi,
                            .vendor = o.orderEmail,
                            .price = p.price,
                            .name = p.name,
                            .catalogNumber = p.catalogNumber,
                            .taxRate = o.taxRate,
                            .delivery = o.deliveryCharge,
                            .rateInItem = o.taxPerProduct},
                           o.buttons.borders);
    // No empty line is asked for, as the end of the button table follows directly.
    if (o.buttons.display)
        writeDisplayCartForm(e, o.cgi, o.buttons.borders, false);
    e.block(R"~(
   <TR>
   </TABLE>
   <HR>
)~");
    writeLinkBar(e, o.linkBar);
    e.block(R"~(

</BODY>
</HTML>
)~");
}

}  // namespace trolvane::catalogue
