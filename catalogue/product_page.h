// A product's page: the single product page, and the pieces every page with a product and
// its cart buttons is made of (the product's body, the add-to-cart and display-cart forms,
// the bottom link bar), with the two button images those forms show.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/page_options.h"
#include "catalogue/product_block.h"
#include "core/emitter.h"

namespace trolvane::catalogue {

// A button image the cart forms show, by the name the pages give it.
struct ButtonImage {
    std::string_view name = {};
    std::string_view bytes = {};
};
const ButtonImage& addButtonImage();      // "addtobag.gif"
const ButtonImage& displayButtonImage();  // "showcart.gif"
// The images a page with `buttons` shows.
std::vector<ButtonImage> buttonImages(const CartButtons& buttons);

// The owner's text as an attribute value: '"', '&' and '<' escaped, so that it can neither
// end the value nor start markup.
std::string attributeText(std::string_view text);

// A price, name or catalogue number as a field of a cart item: the characters that would
// split the item or cut it when the cart script reads it back (",", "|", "=") blanked out.
std::string cartItemField(std::string_view text);

// What a page's add-to-cart form posts for one product.
struct AddToCart {
    std::string_view cgi = {};
    std::string_view vendor = {};
    std::string_view quantity = "1";
    std::string_view price = {}, name = {}, catalogNumber = {};
    std::string_view taxRate = {}, delivery = {};
    bool rateInItem = false;  // the item carries taxRate as a sixth field
};

// The product as the cart item the form posts: "|vendor,quantity,price,name,number|", or
// "|vendor,quantity,price,name,number,rate|" with rateInItem.
std::string cartItemText(const AddToCart& item);
// A cart button: its image, and its label under it; a border unless `borders` is off.
void writeImageButton(Emitter& e, const ButtonImage& image, std::string_view label, bool borders);

// The add-to-cart form in its own cell: the action, the product as a cart item, its tax rate
// and delivery charge, and the Add button; then an empty line.
void writeAddToCartForm(Emitter& e, const AddToCart& item, bool borders);
// The display-cart form in its own cell, with the Display button; an empty line after it
// when `emptyLineAfter`.
void writeDisplayCartForm(Emitter& e, std::string_view cgi, bool borders, bool emptyLineAfter);

// How a product's body leaves out what the product does not give.
enum class BodyStyle {
    // The single product page: lines of empty values are left out.
    SinglePage,
    // The multiple pages' layouts: every line is written, and a paragraph follows the price.
    Layout,
};
// The product's picture and price beside its titles and description, in a table.
void writeProductBody(Emitter& e, const ProductValues& p, std::string_view currency,
                      BodyStyle style);

// The bottom link bar: its lines, each followed by a line end.
void writeLinkBar(Emitter& e, const std::vector<std::string>& lines);
// The link bar as its box shows it: each line followed by a line break.
std::string linkBarBoxText(const std::vector<std::string>& lines);
// The link bar from its box: the box's lines, each cut to 511 characters and stripped of its
// trailing blanks and control characters (text that ends with a line break ends with an
// empty line).
std::vector<std::string> linkBarFromBox(std::string_view boxText);

// The single product page of `p`: the title area, the product's body, the cart buttons and
// the link bar. Errors show in the stream's state.
void writeSingleProductPage(std::ostream& out, const ProductValues& p, const ProductPageOptions& o);

}  // namespace trolvane::catalogue
