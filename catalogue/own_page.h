// Cart buttons in the owner's own page: the description and cart snippets, and putting a
// snippet into the page with every other line of the page kept whole and in place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace trolvane::catalogue {

// Widths kept of the cart snippet's fields; a longer value is refused, never cut.
inline constexpr std::size_t kSnippetCatalogNumberWidth = 15;
inline constexpr std::size_t kSnippetPriceWidth = 7;
inline constexpr std::size_t kSnippetNameWidth = 63;
inline constexpr std::size_t kSnippetQuantityWidth = 7;

// One product's order details and the buttons of its cart snippet.
struct CartSnippet {
    std::string cgi, vendor;
    std::string catalogNumber, price, name, quantity = "1";
    std::string taxRate, delivery;  // the first entries of the tax and delivery lists
    bool addToCart = true, showContents = true, borders = true;
    PageStyle style = PageStyle::Classic;  // the current style links the stylesheet in
    bool taxPerProduct = false;            // the cart item carries taxRate
};

enum class SnippetProblem {
    None,
    PriceTooLong,
    CatalogNumberTooLong,
    NameTooLong,
    QuantityTooLong,
    PriceNotPlain,     // not digits with at most one decimal point
    QuantityNotCount,  // not a whole number of at least 1
    PriceSubCent,      // under a cent (isSubCentPrice), without `allowSubCent`
};
SnippetProblem checkCartSnippet(const CartSnippet& c, bool allowSubCent = false);

// The picture, price and texts put ahead of the cart snippet.
struct DescriptionSnippet {
    std::string image, title, subtitle;
    std::string description;  // the box's text
    std::string currency;
    std::string price = {};  // ownPageSnippet puts in the cart's price
};

// The description snippet's lines, each followed by "\n".
std::string descriptionSnippet(const DescriptionSnippet& d);

// The cart snippet, after `description` when one was made (else after "<P>" on its first
// line); nothing when neither button is chosen. Lines end in "\n".
std::optional<std::string> cartSnippet(const CartSnippet& c, std::string_view description = {});

// The snippet put into the page: the description, when one was made, priced with the
// cart's price as it stands when the snippet is built, then the cart buttons; nothing when
// neither button is chosen.
std::optional<std::string> ownPageSnippet(const CartSnippet& c,
                                          std::optional<DescriptionSnippet> description);

// True when the page's lines end in CR LF (any of them does).
bool usesCrLf(std::string_view page);

// The page as written from an editor's text: every line as the editor holds it, whole, each
// line break (LF or CR LF) written as the page's own.
std::string pageFromEditor(std::string_view editorText, bool crlf);

// `page` with `snippet` put in before character `column` (from 0) of line `line` (from 0),
// its line ends those of the page; every other character of the page kept as it was.
// Nothing when the page has no such line or column.
std::optional<std::string> insertSnippet(std::string_view page, std::size_t line,
                                         std::size_t column, std::string_view snippet);

}  // namespace trolvane::catalogue
