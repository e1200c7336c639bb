/*
 * Reads and writes the text block that describes one product, and checks its values. The table
 * kKeys drives the reading and the limits: ProductBlockReader takes a block line by line, looks
 * each key up there and stores the value through ProductValues::value. Its read returns true at
 * the closing brace, when the product is complete; nextProduct then clears the way for another
 * under the same heading. Values too long to be cut are stored whole, so refusedValue has to be
 * asked about them afterwards.
 */
#include "catalogue/product_block.h"

#include "catalogue/product_list_checks.h"

#include <algorithm>
#include <array>

#include "core/text_lines.h"

namespace trolvane::catalogue {

namespace {

using enum ProductKey;

constexpr std::size_t kLongest = 63;

// The rows must stand in the order of the ProductKey enumerators, because keyInfo uses the key's
// number as the index. The first flag marks a value that is refused when over its limit instead of
// cut to it; the second marks a key that is read in a details file alone.
const std::array<ProductKeyInfo, 15> kKeys{{
    {MainTitle, "MAINTTL", kLongest, false, true, "Main title for summary page"},
    {MainImage, "MAINIMG", kLongest, false, true, "Main image for summary page"},
    {MainText, "MAINTXT", 511, false, true, "Main text for summary page"},
    {TitleImage, "TTLIMG", kLongest, false, false, "Title image for product page."},
    {TitleString, "TTLSTR", kLongest, false, false, "Title string for product page."},
    {Price, "PRICE", 8, true, false, "price of item (mandatory)"},
    {Name, "NAME", kLongest, true, false, "Name of item (mandatory)"},
    {CatalogNumber, "CATNO", 15, true, false, "Cat. No. of item"},
    {SmallImage, "SMLIMG", kLongest, false, true, "Small product image for summary page."},
    {Image, "PRDIMG", kLongest, false, false, "Product image for product page."},
    {Title, "PRDTTL", kLongest, false, false, "Product title for product page."},
    {Subtitle, "PRDSTL", kLongest, false, false, "Product sub-title for product page."},
    {Description, "PRDTXT", 2047, false, false, "Product text for product page."},
    {Tax, "TAX", 14, true, true, "Tax rate of this product"},
    {Delivery, "DELIVERY", 14, true, true, "Delivery charge of this product"},
}};

// The values the missing-items warning looks at, in its order.
constexpr std::array kHeadingKeys{MainTitle, MainImage, MainText, TitleImage, TitleString};
constexpr std::array kOwnKeys{Price, Name,  CatalogNumber, SmallImage,
                              Image, Title, Subtitle,      Description};

}  // namespace

std::span<const ProductKeyInfo> productKeys() {
    return kKeys;
}

const ProductKeyInfo& keyInfo(ProductKey key) {
    return kKeys[static_cast<std::size_t>(key)];
}

std::string& ProductValues::value(ProductKey key) {
    switch (key) {
        case MainTitle:
            return heading.mainTitle;
        case MainImage:
            return heading.mainImage;
        case MainText:
            return heading.mainText;
        case TitleImage:
            return heading.titleImage;
        case TitleString:
            return heading.titleString;
        case Price:
            return price;
        case Name:
            return name;
        case CatalogNumber:
            return catalogNumber;
        case SmallImage:
            return smallImage;
        case Image:
            return image;
        case Title:
            return title;
        case Subtitle:
            return subtitle;
        case Description:
            return description;
        case Tax:
            return tax;
        case Delivery:
            return delivery;
    }
    return description;
}

// The cast is harmless because the other overload just picks a member, and the result is handed
// out as const.
const std::string& ProductValues::value(ProductKey key) const {
    return const_cast<ProductValues*>(this)->value(key);
}

// The first colon ends the key, so ">PRDTTL:Size: 10" gives PRDTTL and "Size: 10". A line with
// nothing after the colon gives no record, which leaves the value read earlier as it was. Both
// parts are views into `line` and last no longer than its text.
std::optional<RecordLine> splitRecordLine(std::string_view line) {
    if (!line.starts_with('>'))
        return std::nullopt;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon + 1 == line.size())
        return std::nullopt;
    return RecordLine{line.substr(1, colon - 1), line.substr(colon + 1)};
}

ProductBlockReader::ProductBlockReader(BlockSyntax syntax, ProductHeading heading)
    : m_syntax(syntax) {
    m_product.heading = std::move(heading);
}

// The heading is moved across before the rest is reset, so a heading given once serves the
// products that follow.
void ProductBlockReader::nextProduct() {
    ProductValues next;
    next.heading = std::move(m_product.heading);
    m_product = std::move(next);
}

// Each line ends in a line break that counts towards the limit of 2047. With 2040 bytes held, a
// line of 20 adds its first 7, gets no line break, and later lines are dropped.
void ProductBlockReader::append(std::string_view text) {
    const std::size_t limit = keyInfo(Description).limit;
    std::string& description = m_product.description;
    if (description.size() >= limit)
        return;
    description.append(text.substr(0, limit - description.size()));
    if (description.size() < limit)
        description += '\n';
}

bool ProductBlockReader::read(std::string_view line) {
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (m_syntax == BlockSyntax::DetailsFile)
        line = trimTrailing(line);
    if (line.starts_with('}'))
        return true;
    // An empty line is skipped in a details file, but in a record it is part of the description
    // and keeps its paragraphs apart.
    const bool skipped = line.starts_with('#') ||
                         (m_syntax == BlockSyntax::Record ? line.starts_with('{') : line.empty());
    if (skipped)
        return false;
    if (!line.starts_with('>')) {
        append(line);
        return false;
    }
    const auto record = splitRecordLine(line);
    if (!record)
        return false;
    for (const ProductKeyInfo& key : kKeys) {
        if (key.name != record->key || (key.detailsOnly && m_syntax != BlockSyntax::DetailsFile))
            continue;
        // The description starts afresh here, dropping text lines gathered before its key.
        if (key.key == Description) {
            m_product.description.clear();
            append(record->value);
        } else {
            // A title of 70 bytes is cut to 63, while a catalogue number of 20 is kept whole
            // despite its limit of 15, so that refusedValue can report it.
            m_product.value(key.key) =
                key.refusedWhenLonger ? record->value : record->value.substr(0, key.limit);
        }
        break;
    }
    return false;
}

// Stops at the first closing brace; a text that ends without one gives no product, even if values
// were read.
std::optional<ProductValues> readProductRecord(std::string_view text) {
    ProductBlockReader reader(BlockSyntax::Record);
    for (std::string_view line : fileLines(text))
        if (reader.read(line))
            return reader.product();
    return std::nullopt;
}

std::optional<ProductKey> refusedValue(const ProductValues& p) {
    for (const ProductKeyInfo& key : kKeys)
        if (key.refusedWhenLonger && p.value(key.key).size() > key.limit)
            return key.key;
    return std::nullopt;
}

// The heading is shared, so its gaps are listed just for product number 0 and not repeated for
// later ones.
std::vector<ProductKey> missingValues(const ProductValues& p, int number) {
    std::vector<ProductKey> missing;
    if (number == 0)
        for (ProductKey key : kHeadingKeys)
            if (p.value(key).empty())
                missing.push_back(key);
    for (ProductKey key : kOwnKeys)
        if (p.value(key).empty())
            missing.push_back(key);
    return missing;
}

// The first failure is the one reported. Presence and length come before the price's form, so
// isPlainPrice sees between 1 and 8 bytes.
ProductFieldsCheck checkProductFields(const ProductFields& f, bool allowSubCent) {
    using enum ProductFieldsCheck;
    if (f.price.empty())
        return PriceMissing;
    if (f.price.size() > keyInfo(Price).limit)
        return PriceTooLong;
    if (f.name.empty())
        return NameMissing;
    if (f.name.size() > keyInfo(Name).limit)
        return NameTooLong;
    if (f.catalogNumber.empty())
        return CatalogNumberMissing;
    if (f.catalogNumber.size() > keyInfo(CatalogNumber).limit)
        return CatalogNumberTooLong;
    if (!isPlainPrice(f.price))
        return PriceNotPlain;
    if (!allowSubCent && isSubCentPrice(f.price))
        return PriceSubCent;
    return Complete;
}

std::string productRecord(const ProductFields& f) {
    std::string record = "{ Start of a product block\n";
    auto line = [&](std::string_view key, std::string_view value) {
        record.append(">").append(key).append(":").append(value).append("\n");
    };
    line("PRICE", f.price);
    line("NAME", f.name);
    line("CATNO", f.catalogNumber);
    line("TTLIMG", f.titleImage);
    line("TTLSTR", f.titleString);
    line("PRDIMG", f.image);
    line("PRDTTL", f.title);
    line("PRDSTL", f.subtitle);
    // The first line follows the key and the rest stand bare, as read expects of continued text.
    // Calling front() relies on boxLines giving at least one line, even for an empty description.
    const std::vector<std::string> description = boxLines(f.description);
    record.append(">PRDTXT:").append(description.front()).append("\n");
    for (std::size_t i = 1; i < description.size(); ++i) record.append(description[i]).append("\n");
    return record + "} End of a product block\n";
}

}  // namespace trolvane::catalogue
