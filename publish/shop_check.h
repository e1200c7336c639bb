// The shop folder checked before it is published: every form posts to a script of the
// program's that is there, every picture a page shows is there, the price list is there for
// a script that checks prices, and no script has CR LF line ends. Plain reading of files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trolvane::publish {

enum class ShopFaultKind {
    ScriptMissing,     // a form's ACTION names a script that is not in the folder
    ScriptForeign,     // ... a script that the program did not write
    PictureMissing,    // a page shows a picture that is not in the folder
    PriceListMissing,  // a script checks prices and catalog-prices.txt is not beside it
    ScriptCrLf,        // a script has CR LF line ends
    LinkLeavesFolder,  // a link to a file outside the folder: never sent
    ControlInName,     // a control character in a file's or folder's name: never sent
};

struct ShopFault {
    ShopFaultKind kind = ShopFaultKind::ScriptMissing;
    std::string file;  // the page or script, relative to the folder, "/"-separated
    int line = 0;      // 1-based; 0 for a fault of the file itself
    std::string name;  // the script or picture named
};

// The faults of the shop in `folder`, in file and line order. `scriptsFolder`, when given
// and different, holds scripts as well.
std::vector<ShopFault> checkShop(const std::filesystem::path& folder,
                                 const std::filesystem::path& scriptsFolder = {});

// "shop.html line 12: the form posts to trolvane.cgi, which is not in the folder"
std::string faultText(const ShopFault& fault);

// True for a script the program writes: its head names the Perl script it starts.
bool writtenByProgram(std::string_view script);

}  // namespace trolvane::publish
