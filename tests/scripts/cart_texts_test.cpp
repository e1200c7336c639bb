// The language tables of the cart script: every text of every language is there,
// fits the Perl text it is placed into, and is held in Windows-1252.
#include <gtest/gtest.h>

#include "cgi/cart_text_tables.h"
#include "cgi/cart_texts.h"
#include "core/encoding.h"

namespace trolvane {
namespace {

CartTexts sourceTable(Language language) {
    switch (language) {
        case Language::English:
            return englishCartTexts();
        case Language::German:
            return germanCartTexts();
        case Language::Spanish:
            return spanishCartTexts();
    }
    return {};
}

bool hasNonAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c > 0x7F)
            return true;
    return false;
}

TEST(CartTexts, EveryTextOfEveryLanguageIsFilledAndFitsThePerlText) {
    for (const auto& [language, name] : kLanguages) {
        const CartTexts& texts = cartTexts(language);
        const CartTexts source = sourceTable(language);
        for (const CartTextField& field : kCartTextFields) {
            SCOPED_TRACE(std::string(name) + " " + std::string(field.name));
            const std::string& text = texts.*field.member;
            EXPECT_FALSE(text.empty());
            // Perl would take an "@" for an array and a backslash for an escape.
            EXPECT_EQ(text.find_first_of("@\\"), std::string::npos) << text;
            // A letter that Windows-1252 lacks would have become "?".
            EXPECT_EQ(cp1252ToUtf8(text), source.*field.member);
            EXPECT_FALSE(hasNonAscii(text) && isValidUtf8(text)) << "still UTF-8: " << text;
        }
    }
}

// The customer details stand in a <PRE> block: their fields line up only when the
// labels fill the column.
TEST(CartTexts, CustomerLabelsFillTheirColumn) {
    for (const auto& [language, name] : kLanguages) {
        SCOPED_TRACE(name);
        const CartTexts& t = cartTexts(language);
        const std::size_t width =
            static_cast<std::size_t>(cartBehaviour(language).customerLabelWidth);
        EXPECT_EQ(t.nameLabel.size(), width);
        EXPECT_EQ(t.emailLabel.size() + 1, width);  // after the mandatory mark
        EXPECT_EQ(t.organisationLabel.size(), width);
        EXPECT_EQ(t.homepageLabel.size(), width);
    }
}

}  // namespace
}  // namespace trolvane
