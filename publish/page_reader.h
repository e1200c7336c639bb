// What publishing needs to know of a shop page: the scripts its forms post to and the
// pictures it shows, each with its line. The page is read as a browser reads it: broken
// markup is recovered from, and bytes are taken as Windows-1252 (the names that matter here
// are plain ASCII in any encoding a page may declare).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trolvane::publish {

struct PageLink {
    enum class Kind { FormAction, PictureSource };
    Kind kind = Kind::FormAction;
    std::string target;  // as written in the page (empty when the attribute is missing)
    int line = 0;        // 1-based
};

// The forms' ACTIONs and the sources of IMG and INPUT TYPE=IMAGE, in page order.
std::vector<PageLink> pageLinks(std::string_view page);

}  // namespace trolvane::publish
