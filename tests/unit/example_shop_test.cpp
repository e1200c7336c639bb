/*
 * Writes an example shop into a temporary folder and reads it back through the settings, progress
 * and preview code, so the pieces are tested against the files on disk. A second test aims the
 * same writer at a folder that already holds a settings file and expects a refusal. Both work in
 * temporary folders of their own.
 */
#include <gtest/gtest.h>

#include "core/price_list_file.h"
#include "core/shop.h"
#include "example/example_shop.h"
#include "preview/preview_job.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

using namespace trolvane;
using trolvane::test::readFile;
using trolvane::test::runProgram;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The example shop is complete: every step of the start page is marked, its script compiles,
// its price list holds its six products, and the preview offers its catalogue first.
TEST(ExampleShop, IsACompleteShopThePreviewOpensAtItsCatalogue) {
    const TempDir root;
    const fs::path shop = root / "example";
    const ExampleShopResult result = writeExampleShop(shop, 1700000000);
    ASSERT_EQ(result.error, ExampleShopError::None) << result.file;

    const Settings s = readShopSettings(shop);
    EXPECT_TRUE(s.checkPrices);
    const ShopProgress progress = shopProgress(shop, s);
    EXPECT_TRUE(progress.settingsFilled && progress.pagesWritten && progress.scriptWritten);

    // With -c perl compiles the script without running its main code, so no order is handled here;
    // perl has to be on the path.
    EXPECT_EQ(runProgram({"perl", "-c", (shop / "shop.cgi").string()}).status, 0);
    const std::string prices = readFile(shop / kPriceListFile);
    // The closing bar pins the end of the price: 3.995 would not match "3.99|".
    for (const char* product : {"T-101|Green tea|3.99|", "S-401|Tea strainer|6.75|"})
        EXPECT_NE(prices.find(product), std::string::npos) << product << " in\n" << prices;
    const std::string catalogue = readFile(shop / result.cataloguePage);
    EXPECT_NE(catalogue.find("Blue mug"), std::string::npos);
    EXPECT_NE(readFile(shop / "teas_0.html").find("picture1.svg"), std::string::npos);
    EXPECT_NE(readFile(shop / "picture1.svg").find("<svg"), std::string::npos);

    // The cache goes beside the shop folder, not into it. The variable stays set for later tests
    // in this process.
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    const preview::PreviewSession session = preview::startPreview(shop, 0, s);
    // This has to stop the test on a problem, as the server pointer is followed next.
    ASSERT_EQ(session.problem, preview::PreviewProblem::None);
    EXPECT_EQ(session.pageAddress, session.server->address() + result.cataloguePage);
}

// An owner's shop is never written over.
TEST(ExampleShop, AFolderHoldingAShopIsLeftAlone) {
    const TempDir shop;
    // The settings file alone is enough to make the folder count as a shop.
    writeFile(shop / "trolvane.ini", "mine\n");
    EXPECT_EQ(writeExampleShop(shop.path(), 1700000000).error, ExampleShopError::ShopThere);
    EXPECT_EQ(readFile(shop / "trolvane.ini"), "mine\n");
    EXPECT_FALSE(fs::exists(shop / "shop.cgi"));
}

}  // namespace
