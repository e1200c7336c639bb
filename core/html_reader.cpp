#include "core/html_reader.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <memory>

#include "core/ascii_case.h"
#include "core/encoding.h"

namespace trolvane::html {

namespace {

std::string text(const xmlChar* s) {
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameCharacter(char c) {
    return !isBlank(c) && c != '>' && c != '/' && c != '=';
}

// The parser's events, without a tree built: pages are read by the thousand. Byte offsets
// come from the parser's position; a tag's "<" is the first one naming it after the content
// read before it.
struct Reading {
    htmlParserCtxtPtr parser = nullptr;
    std::string_view page;
    const std::function<void(const Tag&)>& visit;
    std::size_t read = 0;                  // where the content reported so far ends
    std::vector<std::size_t> convertedAt;  // each byte's offset in the converted page, and its end

    // Where the parser is in the page. It reads the page converted (a byte beyond ASCII takes
    // two), so its position is found among the converted offsets of the page's bytes.
    std::size_t here() const {
        const xmlParserInputPtr input = parser->input;
        if (!input)
            return page.size();
        const auto converted = static_cast<std::size_t>(input->consumed) +
                               static_cast<std::size_t>(input->cur - input->base);
        return static_cast<std::size_t>(
            std::lower_bound(convertedAt.begin(), convertedAt.end(), converted) -
            convertedAt.begin());
    }

    int line() const { return parser->input ? parser->input->line : 0; }

    // Where the start tag `name` that ends at `last` begins, or npos when the markup only
    // implies it.
    std::size_t tagBegin(std::string_view name, std::size_t last) const {
        for (std::size_t at = page.find('<', read); at < last; at = page.find('<', at + 1)) {
            const std::string_view after = page.substr(at + 1);
            if (after.size() >= name.size() &&
                sameIgnoringCase(after.substr(0, name.size()), name) &&
                (after.size() == name.size() || !isNameCharacter(after[name.size()])))
                return at;
        }
        return std::string_view::npos;
    }

    // Past the ">" (or "/>") that closes a start tag whose attributes end at `at`; npos when
    // the page ends first.
    std::size_t tagEnd(std::size_t at) const {
        while (at < page.size() && isBlank(page[at])) ++at;
        if (at < page.size() && page[at] == '/')
            ++at;
        return at < page.size() && page[at] == '>' ? at + 1 : std::string_view::npos;
    }
};

Reading& reading(void* context) {
    return *static_cast<Reading*>(static_cast<htmlParserCtxtPtr>(context)->_private);
}

void startElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    Reading& r = reading(context);
    Tag tag{.name = text(name), .line = r.line()};
    for (; attributes && attributes[0]; attributes += 2)
        tag.attributes.push_back({text(attributes[0]), latin1ReadingToBytes(text(attributes[1]))});
    const std::size_t last = r.here();
    if (const std::size_t begin = r.tagBegin(tag.name, last); begin != std::string_view::npos) {
        r.read = last;
        if (const std::size_t end = r.tagEnd(last); end != std::string_view::npos) {
            tag.begin = begin;
            tag.end = end;
        }
    }
    r.visit(tag);
}

void endElement(void* context, const xmlChar* name) {
    Reading& r = reading(context);
    r.visit({.name = text(name), .closing = true, .line = r.line()});
}

// Text and comments: what they cover holds no tag.
void content(void* context, const xmlChar*, int) {
    Reading& r = reading(context);
    r.read = r.here();
}

void comment(void* context, const xmlChar*) {
    content(context, nullptr, 0);
}

}  // namespace

const std::string* Tag::attribute(std::string_view wanted) const {
    for (const Attribute& a : attributes)
        if (a.name == wanted)
            return &a.value;
    return nullptr;
}

void forEachTag(std::string_view page, const std::function<void(const Tag&)>& visit) {
    Reading r{.page = page, .visit = visit, .convertedAt = {}};
    r.convertedAt.reserve(page.size() + 1);
    std::size_t converted = 0;
    for (const char c : page) {
        r.convertedAt.push_back(converted);
        converted += static_cast<unsigned char>(c) < 0x80 ? 1 : 2;
    }
    r.convertedAt.push_back(converted);
    std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> parser(
        htmlCreateMemoryParserCtxt(page.data(), static_cast<int>(page.size())),
        &htmlFreeParserCtxt);
    if (!parser)
        return;  // an empty page
    r.parser = parser.get();
    htmlSAXHandler events{};
    events.startElement = startElement;
    events.endElement = endElement;
    events.characters = content;
    events.ignorableWhitespace = content;
    events.cdataBlock = content;
    events.comment = comment;
    *parser->sax = events;
    parser->_private = &r;
    // Every byte is a character of ISO-8859-1, so no page stops the reading and each value
    // comes back as the bytes it was.
    if (xmlCharEncodingHandlerPtr latin1 = xmlGetCharEncodingHandler(XML_CHAR_ENCODING_8859_1))
        xmlSwitchToEncoding(parser.get(), latin1);
    // A charset the page declares would switch the reading over midway.
    htmlCtxtUseOptions(parser.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                         HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                         HTML_PARSE_IGNORE_ENC);
    htmlParseDocument(parser.get());
}

Span attributeValueSpan(std::string_view page, const Tag& tag, std::string_view name) {
    const std::string* value = tag.attribute(name);
    if (!value || !tag.written())
        return {};
    const std::string_view source = page.substr(tag.begin, tag.end - tag.begin);
    for (std::size_t at = 1; at + name.size() < source.size(); ++at) {
        if (!isBlank(source[at - 1]) && source[at - 1] != '/')
            continue;
        if (!sameIgnoringCase(source.substr(at, name.size()), name))
            continue;
        std::size_t pos = at + name.size();
        while (pos < source.size() && isBlank(source[pos])) ++pos;
        if (pos == source.size() || source[pos] != '=')
            continue;
        ++pos;
        while (pos < source.size() && isBlank(source[pos])) ++pos;
        const char quote =
            pos < source.size() && (source[pos] == '"' || source[pos] == '\'') ? source[pos++] : 0;
        if (!source.substr(pos).starts_with(*value))
            continue;
        const std::size_t after = pos + value->size();
        const bool closed =
            after < source.size() && (quote ? source[after] == quote
                                            : isBlank(source[after]) || source[after] == '>' ||
                                                  source.substr(after) == "/>");
        if (closed)
            return {tag.begin + pos, tag.begin + after};
    }
    return {};
}

}  // namespace trolvane::html
