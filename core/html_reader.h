// Shop pages read as a browser reads them, by one HTML parser (libxml2's): broken markup is
// recovered from, comments and the contents of scripts are no tags, character references
// are decoded, and an end tag the markup leaves out is implied where a browser implies it.
// Whatever a page declares, its bytes are taken as they are (values come back as the
// page's bytes), so pages of any single-byte encoding or UTF-8 read alike.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trolvane::html {

struct Attribute {
    std::string name;   // in lower case
    std::string value;  // references decoded, as a form sends it: see forEachTag
};

struct Tag {
    std::string name;      // in lower case
    bool closing = false;  // an end tag, written or implied
    std::vector<Attribute> attributes = {};
    int line = 0;  // 1-based: the line where the tag ends
    // A start tag's bytes in the page, "<" to ">"; begin == end for a tag the markup only
    // implies or one cut off by the end of the page, which a browser drops.
    std::size_t begin = 0, end = 0;

    bool written() const { return begin < end; }
    // The attribute's value, or nullptr when the tag has none of that name.
    const std::string* attribute(std::string_view wanted) const;
};

// Hands `visit` the page's start and end tags in order. An attribute value's characters beyond the
// page's bytes (a reference such as "&euro;") come back as their Windows-1252 byte, or as a numeric
// reference where the code page has none, as a browser sends them.
void forEachTag(std::string_view page, const std::function<void(const Tag&)>& visit);

// Where a written tag's attribute value stands in the page, without its quotes: the value
// the parser read for `name` found again in the tag's bytes. None (begin == end == npos)
// when the tag has no such attribute or its value is written with references.
struct Span {
    std::size_t begin = std::string_view::npos, end = std::string_view::npos;
    bool found() const { return begin != std::string_view::npos; }
};
Span attributeValueSpan(std::string_view page, const Tag& tag, std::string_view name);

}  // namespace trolvane::html
