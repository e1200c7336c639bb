#include "publish/page_reader.h"

#include "core/ascii_case.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace trolvane::publish {

namespace {

bool named(const xmlChar* name, const char* wanted) {
    return name && std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0;
}

// An attribute's value; the HTML parser gives names in lower case.
std::string attribute(const xmlChar** attributes, const char* wanted) {
    for (; attributes && attributes[0]; attributes += 2)
        if (named(attributes[0], wanted))
            return attributes[1] ? reinterpret_cast<const char*>(attributes[1]) : "";
    return {};
}

bool isImage(std::string_view type) {
    return sameIgnoringCase(type, "image");
}

// The parser's element events, without a tree built: pages are read by the thousand.
void startElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    auto* parser = static_cast<htmlParserCtxtPtr>(context);
    auto* links = static_cast<std::vector<PageLink>*>(parser->_private);
    const int line = parser->input ? parser->input->line : 0;
    if (named(name, "form")) {
        links->push_back({PageLink::Kind::FormAction, attribute(attributes, "action"), line});
    } else if (named(name, "img") ||
               (named(name, "input") && isImage(attribute(attributes, "type")))) {
        links->push_back({PageLink::Kind::PictureSource, attribute(attributes, "src"), line});
    }
}

}  // namespace

std::vector<PageLink> pageLinks(std::string_view page) {
    std::vector<PageLink> links;
    std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> parser(
        htmlCreateMemoryParserCtxt(page.data(), static_cast<int>(page.size())),
        &htmlFreeParserCtxt);
    if (!parser)
        return links;  // an empty page
    htmlSAXHandler events{};
    events.startElement = startElement;
    *parser->sax = events;
    parser->_private = &links;
    if (xmlCharEncodingHandlerPtr cp1252 = xmlFindCharEncodingHandler("windows-1252"))
        xmlSwitchToEncoding(parser.get(), cp1252);
    htmlCtxtUseOptions(parser.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                         HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    htmlParseDocument(parser.get());
    return links;
}

}  // namespace trolvane::publish
