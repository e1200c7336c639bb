#include "core/page_style.h"

namespace trolvane {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isRelative(std::string_view address) {
    return !address.empty() && address[0] != '/' && address.find(':') == std::string_view::npos;
}

// The address up to its query or fragment.
std::string_view withoutQuery(std::string_view address) {
    return address.substr(0, address.find_first_of("?#"));
}

}  // namespace

std::string stylesheetAddressFromScript(std::string_view scriptAddress,
                                        std::string_view shopAddress) {
    scriptAddress = withoutQuery(scriptAddress);
    if (isRelative(scriptAddress)) {
        // One step back for each folder the script lies below the pages; a way that climbs
        // first ("../cgi-bin/cart.cgi") does not tell the pages' folder.
        std::string back;
        bool climbs = false;
        for (std::size_t from = 0, slash; (slash = scriptAddress.find('/', from)) != npos;
             from = slash + 1) {
            const std::string_view folder = scriptAddress.substr(from, slash - from);
            climbs = climbs || folder == "..";
            if (folder != "." && !folder.empty())
                back += "../";
        }
        if (!climbs)
            return back + kShopStylesheetFile;
    }
    std::string_view shop = withoutQuery(shopAddress);
    // A bare site address ("https://shop.example") is its root folder.
    const std::size_t host = shop.find("://");
    if (host != std::string_view::npos && shop.find('/', host + 3) == std::string_view::npos)
        return std::string(shop) + "/" + kShopStylesheetFile;
    const std::size_t slash = shop.rfind('/');
    if (slash == std::string_view::npos)
        return kShopStylesheetFile;
    return std::string(shop.substr(0, slash + 1)) + kShopStylesheetFile;
}

}  // namespace trolvane
