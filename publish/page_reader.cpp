/*
 * Walks a page's tags once and turns the form and picture tags into links, so their order is the
 * order of the page.
 */
#include "publish/page_reader.h"

#include "core/ascii_case.h"
#include "core/encoding.h"
#include "core/html_reader.h"

namespace trolvane::publish {

namespace {

// A missing attribute reads as an empty one, so a form without ACTION still yields a link with its
// line.
std::string valueOf(const html::Tag& tag, std::string_view name) {
    const std::string* value = tag.attribute(name);
    return value ? *value : "";
}

bool isPictureTag(const html::Tag& tag) {
    return tag.name == "img" ||
           (tag.name == "input" && sameIgnoringCase(valueOf(tag, "type"), "image"));
}

}  // namespace

std::vector<PageLink> pageLinks(std::string_view page) {
    std::vector<PageLink> links;
    html::forEachTag(page, [&](const html::Tag& tag) {
        // Without the test for closing tags, each </form> would add a second link with an empty
        // target.
        if (tag.closing || !tag.written())
            return;
        if (tag.name == "form")
            links.push_back(
                {PageLink::Kind::FormAction, cp1252ToUtf8(valueOf(tag, "action")), tag.line});
        else if (isPictureTag(tag))
            links.push_back(
                {PageLink::Kind::PictureSource, cp1252ToUtf8(valueOf(tag, "src")), tag.line});
    });
    return links;
}

}  // namespace trolvane::publish
