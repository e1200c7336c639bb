// The shop check over small folders, one fault each, and a folder without faults.
#include <gtest/gtest.h>

#include "publish/shop_check.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

using publish::ShopFault;
using publish::ShopFaultKind;

const std::string kScript = "#!/usr/bin/perl\n\n# Start of the Perl script - cart\n\nprint 1;\n";
const std::string kPriceScript = kScript + "\nsub PriceListFile {\n    return 'x';\n}\n";

struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<ShopFault> faults;
};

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
