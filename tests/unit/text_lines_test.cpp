/*
 * Checks that a box's text is split into lines without line ends or trailing blanks, and that long
 * lines are cut.
 */
#include "core/text_lines.h"

#include <gtest/gtest.h>

using namespace trolvane;

namespace {

TEST(BoxLines, PreparesLinesAsTheFormsReadThem) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"Amex\r\nVISA\r\n", {"Amex", "VISA", ""}},
        {"Amex  \t\nVISA", {"Amex", "VISA"}},
        {std::string(600, 'x'), {std::string(511, 'x')}},
    };
    for (const auto& c : cases) EXPECT_EQ(boxLines(c.text), c.lines) << c.text;
    // A limit of 4 keeps three characters, one fewer.
    EXPECT_EQ(boxLines("abcdef", 4), std::vector<std::string>{"abc"});
}

}  // namespace
