#include <gtest/gtest.h>

#include "core/shop.h"
#include "tests/support/test_support.h"

using namespace trolvane;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The marks of the shop's steps follow the files in its folder.
TEST(ShopProgress, MarksFollowTheFilesInTheFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        bool orderEmail, checkPrices;
        ShopProgress expected;
    };
    const Case cases[] = {
        {"empty folder", {}, true, false, {false, false, false}},
        {"settings without an address", {"trolvane.ini"}, false, false, {false, false, false}},
        {"settings", {"trolvane.ini"}, true, false, {true, false, false}},
        {"only the tool pages", {"ordrstat.html", "salesadm.html"}, true, false, {}},
        {"a catalogue page", {"Shop.HTM"}, true, false, {false, true, false}},
        {"another script", {"other.cgi"}, true, false, {}},
        {"the cart script", {"shop.cgi"}, true, false, {false, false, true}},
        {"the script without its price list", {"shop.cgi"}, true, true, {}},
        {"the script and its price list",
         {"shop.cgi", "catalog-prices.txt"},
         true,
         true,
         {false, false, true}},
    };
    for (const Case& c : cases) {
        const TempDir shop;
        for (const std::string& file : c.files) writeFile(shop / file, "x\n");
        Settings s;
        s.cartScriptAddress = "http://shop.example/cgi-bin/shop.cgi";
        s.orderEmail = c.orderEmail ? "orders@shop.example" : "";
        s.checkPrices = c.checkPrices;
        const ShopProgress p = shopProgress(shop.path(), s);
        EXPECT_EQ(p.settingsFilled, c.expected.settingsFilled) << c.what;
        EXPECT_EQ(p.pagesWritten, c.expected.pagesWritten) << c.what;
        EXPECT_EQ(p.scriptWritten, c.expected.scriptWritten) << c.what;
    }
}

// A new shop gets a settings file of its own; an existing one keeps its own.
TEST(ShopFolder, CreatingKeepsAnExistingSettingsFile) {
    const TempDir root;
    Settings s;
    s.currencySymbol = "EUR";
    ASSERT_EQ(createShopFolder(root / "new" / "shop", s), ShopFolderProblem::None);
    EXPECT_EQ(readShopSettings(root / "new" / "shop").currencySymbol, "EUR");
    s.currencySymbol = "GBP";
    ASSERT_EQ(createShopFolder(root / "new" / "shop", s), ShopFolderProblem::None);
    const Settings read = readShopSettings(root / "new" / "shop");
    EXPECT_EQ(read.currencySymbol, "EUR");
    EXPECT_EQ(fs::path(read.iniFile), root / "new" / "shop" / "trolvane.ini");
    writeFile(root / "file", "x");
    EXPECT_EQ(createShopFolder(root / "file", s), ShopFolderProblem::NotCreated);
}

}  // namespace
