// The shop check over small folders, one fault each, and a folder without faults.
#include <gtest/gtest.h>

#include "publish/shop_check.h"
#include "publish/shop_files.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

using publish::ShopFault;
using publish::ShopFaultKind;

const std::string kScript = "#!/usr/bin/perl\n\n# Start of the Perl script - cart\n\nprint 1;\n";
const std::string kPriceScript = kScript + "\nsub PriceListFile {\n    return 'x';\n}\n";

struct Row {
    const char* name;
    // Paths relative to the shop's folder, each with the bytes to write there.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<ShopFault> faults;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of its whole
// contents.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

const std::string kPage =
    "<HTML><BODY>\n"
    "<IMG SRC=\"pics/mug.gif\">\n"
    "<FORM METHOD=POST ACTION=\"/cgi-bin/shop.cgi\">\n"
    "</FORM></BODY></HTML>\n";

class ShopCheck : public ::testing::TestWithParam<Row> {};

TEST_P(ShopCheck, FindsEachFaultWithItsPageAndLine) {
    TempDir shop;
    for (const auto& [path, bytes] : GetParam().files) {
        fs::create_directories((shop / path).parent_path());
        writeFile(shop / path, bytes);
    }
    const std::vector<ShopFault> faults = publish::checkShop(shop);
    // The loop uses the same index for both lists, so a difference in length must end the test
    // here.
    ASSERT_EQ(faults.size(), GetParam().faults.size());
    for (std::size_t i = 0; i < faults.size(); ++i) {
        EXPECT_EQ(faults[i].kind, GetParam().faults[i].kind) << i;
        EXPECT_EQ(faults[i].file, GetParam().faults[i].file) << i;
        EXPECT_EQ(faults[i].line, GetParam().faults[i].line) << i;
        EXPECT_EQ(faults[i].name, GetParam().faults[i].name) << i;
        EXPECT_TRUE(contains(publish::faultText(faults[i]), faults[i].file + " line ")) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ShopCheck,
    ::testing::Values(
        Row{"Whole", {{"index.html", kPage}, {"pics/mug.gif", "GIF"}, {"shop.cgi", kScript}}, {}},
        Row{"ActionNamesAMissingScript",
            {{"index.html", kPage}, {"pics/mug.gif", "GIF"}, {"trolvane.cgi", kScript}},
            {{ShopFaultKind::ScriptMissing, "index.html", 3, "shop.cgi"}}},
        Row{"ActionNamesAScriptOfSomeoneElse",
            {{"index.html", kPage},
             {"pics/mug.gif", "GIF"},
             {"shop.cgi", "#!/usr/bin/perl\nprint 1;\n"}},
            {{ShopFaultKind::ScriptForeign, "index.html", 3, "shop.cgi"}}},
        Row{"MissingPictureInASubfolderPage",
            {{"index.html", kPage},
             {"pics/mug.gif", "GIF"},
             {"shop.cgi", kScript},
             {"more/page.htm",
              "<html>\n\n<img src='../pics/cup.png' alt=x>\n<img "
              "src=\"http://elsewhere.example/a.gif\">\n"}},
            {{ShopFaultKind::PictureMissing, "more/page.htm", 3, "../pics/cup.png"}}},
        Row{"CrLfScript",
            {{"index.html", kPage},
             {"pics/mug.gif", "GIF"},
             {"shop.cgi", "#!/usr/bin/perl\n\n# Start of the Perl script - cart\r\n"}},
            {{ShopFaultKind::ScriptCrLf, "shop.cgi", 3, "shop.cgi"}}},
        Row{"PriceCheckingScriptWithoutItsList",
            {{"index.html", kPage}, {"pics/mug.gif", "GIF"}, {"shop.cgi", kPriceScript}},
            {{ShopFaultKind::PriceListMissing, "shop.cgi", 7, "catalog-prices.txt"}}},
        Row{"PriceCheckingScriptWithItsList",
            {{"index.html", kPage},
             {"pics/mug.gif", "GIF"},
             {"shop.cgi", kPriceScript},
             {"catalog-prices.txt", "Mug||1.00|0|0\n"}},
            {}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trolvane::test

namespace trolvane::test {
namespace {

using publish::LeftOut;
using publish::LeftOutReason;

// A shop folder holding links into and out of itself and names with control characters.
class ShopFilesWithLinks : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile(outside / "id_rsa", "PRIVATE KEY");
        fs::create_directories(outside / "folder");
        writeFile(outside / "folder/a.html", "elsewhere");
        fs::create_directories(shop / "pics");
        fs::create_directories(shop / "sub");
        writeFile(shop / "index.html", "<img src=\"logo.png\">\n");
        writeFile(shop / "pics/mug.gif", "GIF");
        // The link's own name looks like an ordinary picture, and index.html uses it, so only
        // following the link shows that it leads outside.
        fs::create_symlink(outside / "id_rsa", shop / "logo.png");
        fs::create_symlink(outside / "id_rsa", shop / "sub/key.js");
        // From shop/sub, two steps up reach the folder holding both temporary folders, so this
        // relative link leaves the shop without an absolute path. It needs both TempDirs to have
        // the same parent.
        fs::create_symlink("../../" + outside.path().filename().string() + "/id_rsa",
                           shop / "sub/up.css");
        fs::create_symlink(outside / "folder", shop / "linked");
        // The target is relative to the link's own folder and stays inside the shop, so this link
        // must be accepted.
        fs::create_symlink("pics/mug.gif", shop / "same.gif");
        // If this name went unchanged into an FTP command, its line breaks would end that command
        // and start a DELE.
        writeFile(shop / "x\r\nDELE victim.html\r\nX.html", "attack");
        // The file inside has a plain name, which shows that a control character in a folder's
        // name is enough to keep out what the folder holds.
        fs::create_directories(shop / "bad\nfolder");
        writeFile(shop / "bad\nfolder/p.html", "p");
    }
    TempDir outside{"outside"};
    TempDir shop{"shop"};
};

TEST_F(ShopFilesWithLinks, OnlyRealPathsInsideAndPlainNamesAreListedTheRestNamed) {
    std::vector<LeftOut> leftOut;
    std::vector<std::string> listed;
    for (const publish::ShopFile& f : publish::listShopFiles(shop, {}, &leftOut))
        listed.push_back(f.path);
    // The exact order is compared, so the listing has to come sorted by path. same.gif appears
    // under its own name, not that of its target.
    EXPECT_EQ(listed, (std::vector<std::string>{"index.html", "pics/mug.gif", "same.gif"}));
    // A folder that is left out is named once, without its contents: neither linked/a.html nor the
    // p.html in the other folder has an entry.
    EXPECT_EQ(leftOut, (std::vector<LeftOut>{
                           {"bad\nfolder", LeftOutReason::ControlCharacter},
                           {"linked", LeftOutReason::LinkLeavesFolder},
                           {"logo.png", LeftOutReason::LinkLeavesFolder},
                           {"sub/key.js", LeftOutReason::LinkLeavesFolder},
                           {"sub/up.css", LeftOutReason::LinkLeavesFolder},
                           {"x\r\nDELE victim.html\r\nX.html", LeftOutReason::ControlCharacter},
                       }));
    // Reading a file directly must follow the same rule as the listing: the link leading out gives
    // nothing, while the one staying inside gives the bytes of pics/mug.gif.
    EXPECT_EQ(publish::readShopFile(shop, "logo.png"), std::nullopt);
    EXPECT_EQ(publish::readShopFile(shop, "same.gif"), std::optional<std::string>("GIF"));
}

TEST_F(ShopFilesWithLinks, TheShopCheckNamesEachFileLeftOut) {
    std::vector<std::string> said;
    // The test passes no list of its own here: checkShop has to find the files left out and turn
    // them into faults itself.
    for (const ShopFault& f : publish::checkShop(shop)) said.push_back(publish::faultText(f));
    // The files left out come first, in the order of the listing, and the faults found in pages
    // follow. logo.png appears twice: once as a link leading out, and once as the picture
    // index.html asks for, since a file that is never published counts as missing.
    const std::vector<std::string> expected = {
        "bad\nfolder: the name holds a control character, so it is never published; rename it",
        "linked: a link leading out of the shop's folder, which is never published; "
        "copy what the shop needs into the folder",
        "logo.png: a link leading out of the shop's folder, which is never published; "
        "copy what the shop needs into the folder",
        "sub/key.js: a link leading out of the shop's folder, which is never published; "
        "copy what the shop needs into the folder",
        "sub/up.css: a link leading out of the shop's folder, which is never published; "
        "copy what the shop needs into the folder",
        "x\r\nDELE victim.html\r\nX.html: the name holds a control character, so it is never "
        "published; rename it",
        "index.html line 1: the picture logo.png is not in the folder",
    };
    EXPECT_EQ(said, expected);
}

}  // namespace
}  // namespace trolvane::test
