/*
 * Checks what is learned from a shop's folder: which steps are done, whether a settings file is
 * already there, and which settings file applies. Each test builds real folders in a temporary
 * directory and looks at the outcome through the shop functions. The first goes by the files
 * present, the second creates the same folder twice, and the third plants settings files with
 * different currencies and opens shops by different routes.
 */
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
    // The settings step needs both trolvane.ini and an order address. The two tool pages do not
    // count as catalogue pages, but Shop.HTM does, so the case of the ending does not matter. With
    // price checking on, the script counts only together with catalog-prices.txt.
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
        // The content plays no part: each file holds just an x, and the settings are passed in
        // instead of being read from trolvane.ini.
        for (const std::string& file : c.files) writeFile(shop / file, "x\n");
        Settings s;
        // The last part of this address, shop.cgi, is the script name looked for in the folder,
        // which is why other.cgi does not count.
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
    // An existing folder is not a problem, but GBP is not written because a settings file is
    // already there.
    ASSERT_EQ(createShopFolder(root / "new" / "shop", s), ShopFolderProblem::None);
    const Settings read = readShopSettings(root / "new" / "shop");
    EXPECT_EQ(read.currencySymbol, "EUR");
    EXPECT_EQ(fs::path(read.iniFile), root / "new" / "shop" / "trolvane.ini");
    writeFile(root / "file", "x");
    EXPECT_EQ(createShopFolder(root / "file", s), ShopFolderProblem::NotCreated);
}

// A shop opened by its folder reads the settings file its place says, whatever the working
// directory is; a relative folder or settings file is taken in the folder it was given in.
TEST(OpenShop, ReadsTheSettingsOfItsPlace) {
    const TempDir root;
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    // Writes settings that differ from the defaults in their currency alone, which later tells
    // which file was read. The folders do not exist yet, so writeSettingsFile has to create them.
    const auto currencyIn = [](const fs::path& folder, const std::string& currency) {
        Settings s;
        s.currencySymbol = currency;
        s.iniFile = (folder / "trolvane.ini").string();
        ASSERT_TRUE(writeSettingsFile(s));
    };
    currencyIn(root / "config" / "trolvane", "USR");
    currencyIn(root / "shop", "SHP");
    currencyIn(root / "other", "OTH");
    fs::create_directories(root / "bare");
    struct Case {
        const char* what;
        fs::path folder;
        ShopSettings from;
        fs::path settingsFile;
        fs::path expectedFile;
        std::string currency;
    };
    const Case cases[] = {
        {"its own", "shop", ShopSettings::Own, {}, root / "shop/trolvane.ini", "SHP"},
        {"its own, given absolute",
         root / "shop",
         ShopSettings::Own,
         {},
         root / "shop/trolvane.ini",
         "SHP"},
        {"its own or the user's: its own",
         "shop",
         ShopSettings::OwnOrUsers,
         {},
         root / "shop/trolvane.ini",
         "SHP"},
        {"its own while it has none",
         "bare",
         ShopSettings::Own,
         {},
         root / "bare/trolvane.ini",
         Settings{}.currencySymbol},
        {"the user's for a folder without",
         "bare",
         ShopSettings::OwnOrUsers,
         {},
         root / "config/trolvane/trolvane.ini",
         "USR"},
        {"one named", "shop", ShopSettings::Own, "other/trolvane.ini", root / "other/trolvane.ini",
         "OTH"},
    };
    for (const Case& c : cases) {
        // Relative paths start from the root passed here; the working directory is never changed.
        const Shop shop = openShop(c.folder, root.path(), c.from, c.settingsFile);
        // Joining root with an absolute path gives that path alone, so this also holds for the
        // shop given absolute.
        EXPECT_EQ(shop.folder, root / c.folder) << c.what;
        EXPECT_EQ(shop.settingsFile(), c.expectedFile) << c.what;
        EXPECT_EQ(shop.settings.currencySymbol, c.currency) << c.what;
        EXPECT_EQ(shop.file("page.html"), shop.folder / "page.html") << c.what;
        // The products file goes with the settings file, not with the shop's folder: for bare with
        // the user's settings it lies in config/trolvane.
        EXPECT_EQ(shop.productsFile().parent_path(), c.expectedFile.parent_path()) << c.what;
    }
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
