// The page reader: forms' actions and pictures' sources with their lines, from pages as the
// program and owners write them, broken markup included.
#include <gtest/gtest.h>

#include "publish/page_reader.h"

namespace trolvane::test {
namespace {

using publish::PageLink;
using publish::pageLinks;

constexpr auto Form = PageLink::Kind::FormAction;
constexpr auto Picture = PageLink::Kind::PictureSource;

struct Row {
    const char* name;
    std::string page;
    std::vector<PageLink> links;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class PageReader : public ::testing::TestWithParam<Row> {};

TEST_P(PageReader, FindsFormsAndPicturesWithTheirLines) {
    const std::vector<PageLink> links = pageLinks(GetParam().page);
    ASSERT_EQ(links.size(), GetParam().links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].kind, GetParam().links[i].kind) << i;
        EXPECT_EQ(links[i].target, GetParam().links[i].target) << i;
        EXPECT_EQ(links[i].line, GetParam().links[i].line) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageReader,
    ::testing::Values(
        Row{"UpperCaseUnquoted",
            "<HTML><BODY>\n<IMG SRC=pics/mug.gif>\n<FORM METHOD=POST ACTION=/cgi-bin/shop.cgi>"
            "\n<INPUT TYPE=IMAGE SRC=\"buy.gif\"><INPUT TYPE=submit SRC=no.gif></FORM>\n",
            {{Picture, "pics/mug.gif", 2},
             {Form, "/cgi-bin/shop.cgi", 3},
             {Picture, "buy.gif", 4}}},
        // Unclosed elements, a stray end tag and a comment hiding a form; a tag over two
        // lines is on the line where it ends.
        Row{"BrokenMarkup",
            "<table><tr><td><img src='a.gif'\n alt=x><p>text</b>\n<!-- <form action=old.cgi> -->"
            "\n<form action=\"shop.cgi?x=1\"><form>",
            {{Picture, "a.gif", 2}, {Form, "shop.cgi?x=1", 4}, {Form, "", 4}}},
        Row{"Windows1252Bytes",
            "<p>Caf\xe9 \x80 9</p>\n<img src=\"caf\xe9.gif\">",
            {{Picture, "caf\xc3\xa9.gif", 2}}},
        Row{"Empty", "", {}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trolvane::test
