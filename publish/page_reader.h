// What publishing needs to know of a shop page: the scripts its forms post to and the
// pictures it shows, each with its line, read by the pages' one reader (core/html_reader.h)
// and named in UTF-8 as the folder's files are (the page's bytes taken as Windows-1252).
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
