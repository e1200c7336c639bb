// Pictures from outside the shop folder: which names lie outside, and the copies made of them.
#include <gtest/gtest.h>

#include <fstream>

#include "core/encoding.h"
#include "core/shop_pictures.h"
#include "tests/support/test_support.h"

using namespace trolvane;
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders first and writes in binary mode, so the pictures can be compared
// byte for byte later.
void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

TEST(ShopPictures, OnlyFilesOutsideTheFolderAreTakenIn) {
    const test::TempDir dir;
    const fs::path shop = dir.path() / "shop";
    put(shop / "pen.png", "pen");
    put(dir.path() / "photos" / "mug.jpg", "mug");
    const std::string outside = (dir.path() / "photos" / "mug.jpg").string();
    const struct {
        std::string picture;
        bool outside;
    } cases[] = {
        {outside, true},
        {"file://" + outside, true},
        {(shop / "pen.png").string(), false},
        {"pen.png", false},
        {"https://example.test/mug.jpg", false},
        {(dir.path() / "photos" / "gone.jpg").string(), false},
        {(shop / ".." / "photos" / "mug.jpg").string(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pictureOutsideShop(shop, c.picture).has_value(), c.outside) << c.picture;
}

TEST(ShopPictures, CopiesGetWebSafeNamesAndNeverReplaceAnotherPicture) {
    const test::TempDir dir;
    const fs::path shop = dir.path() / "shop";
    fs::create_directories(shop);
    put(shop / "pictures" / "mug.jpg", "the shop's own mug");
    put(dir.path() / "a" / "mug.jpg", "another mug");
    put(dir.path() / "b" / "mug.jpg", "the shop's own mug");
    put(dir.path() / "c" / "Tasse grün (1).jpg", "cup");

    // Product 0 shares its file name but not its bytes with the shop's mug, product 1 shares both,
    // and product 3 is already in the shop.
    std::vector<Product> products(4);
    products[0][ProductField::Picture] = (dir.path() / "a" / "mug.jpg").string();
    products[1][ProductField::Picture] = (dir.path() / "b" / "mug.jpg").string();
    // Product fields hold Windows-1252 text while the name on disk is UTF-8, so the field has to
    // be converted back before the file can be found.
    products[2][ProductField::Picture] =
        utf8ToCp1252((dir.path() / "c" / "Tasse grün (1).jpg").string());
    products[3][ProductField::Picture] = "pictures/mug.jpg";
    ASSERT_TRUE(anyPictureOutsideShop(shop, products));

    const std::vector<PictureCopied> copied = takePicturesIntoShop(shop, products);
    // Product 1 is listed as well, although its picture needed no new file.
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(products[0][ProductField::Picture], "pictures/mug-2.jpg");
    EXPECT_EQ(products[1][ProductField::Picture], "pictures/mug.jpg") << "same bytes: no copy";
    // A run of unsuitable characters becomes one hyphen, as the space and opening bracket before
    // the 1 show.
    EXPECT_EQ(products[2][ProductField::Picture], "pictures/Tasse-gr-n-1-.jpg");
    EXPECT_EQ(products[3][ProductField::Picture], "pictures/mug.jpg");
    EXPECT_EQ(test::readFile(shop / "pictures" / "mug.jpg"), "the shop's own mug");
    EXPECT_EQ(test::readFile(shop / "pictures" / "mug-2.jpg"), "another mug");
    EXPECT_FALSE(anyPictureOutsideShop(shop, products));
}
