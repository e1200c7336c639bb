// Where the stylesheet of the current page style lies: its file name beside the pages, and
// its address as the pages the scripts print reach it.
#pragma once

#include <string>
#include <string_view>

namespace trolvane {

// The stylesheet the pages of the current style link to, beside them.
inline constexpr const char* kShopStylesheetFile = "trolvane-shop.css";

// The stylesheet's address for a page the cart or administration script prints, taken
// relative to the script as the browser takes it. A relative `scriptAddress` (the forms'
// action, relative to the pages) gives the way back from the script's folder to the pages';
// otherwise the folder of `shopAddress` (the page the acknowledgement moves on to) holds it.
std::string stylesheetAddressFromScript(std::string_view scriptAddress,
                                        std::string_view shopAddress);

}  // namespace trolvane
