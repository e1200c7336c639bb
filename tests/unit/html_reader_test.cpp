// The pages' one reader and its three users: the price list, the preview's copies and the
// shop check take the same tags for forms and fields, where a browser does.
#include <gtest/gtest.h>

#include "catalogue/price_list.h"
#include "core/html_reader.h"
#include "preview/preview_shop.h"
#include "publish/page_reader.h"

using namespace trolvane;

namespace {

// The written start tags of a page as "name attribute=value ...", each with its bytes.
std::vector<std::string> startTags(std::string_view page) {
    std::vector<std::string> tags;
    html::forEachTag(page, [&](const html::Tag& tag) {
        if (tag.closing || !tag.written())
            return;
        std::string text = tag.name;
        for (const html::Attribute& a : tag.attributes) text += " " + a.name + "=" + a.value;
        tags.push_back(text + " @" + std::string(page.substr(tag.begin, tag.end - tag.begin)));
    });
    return tags;
}

TEST(HtmlReader, StartTagsAsABrowserTakesThem) {
    struct Case {
        std::string name, page;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"case, quotes and blanks",
         "<FORM METHOD=post\n ACTION = 'a.cgi' ><Input Type=\"hidden\" value=x/>",
         {"form method=post action=a.cgi @<FORM METHOD=post\n ACTION = 'a.cgi' >",
          "input type=hidden value=x/ @<Input Type=\"hidden\" value=x/>"}},
        // No tag in a comment or a script, nor one cut off by the end of the page.
        {"text that only looks like tags",
         "<!-- <form> --><script>'<form>'</script><p>an action=x <b>too</b><form action=x",
         {"script @<script>", "p @<p>", "b @<b>"}},
        // The page's bytes are kept whatever it declares; a reference beyond them comes back as
        // its Windows-1252 byte, or as a numeric reference as a browser sends it.
        {"bytes and references",
         "<meta charset=utf-8><i title='Caf\xe9 &amp; &euro;&#8470;&eacute;\x81'>",
         {"meta charset=utf-8 @<meta charset=utf-8>",
          "i title=Caf\xe9 & \x80&#8470;\xe9\x81 @<i title='Caf\xe9 &amp; "
          "&euro;&#8470;&eacute;\x81'>"}},
        {"a '<' in a value",
         "a < b <input value=\"<input\">",
         {"input value=<input @<input value=\"<input\">"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startTags(c.page), c.tags);
    }
}

TEST(HtmlReader, AValueIsFoundWhereItIsWrittenPlainly) {
    const std::string page =
        "<p>\xe9</p><form title=\" action=b.cgi\" Action\n=\"b.cgi\"><form action='a&amp;b.cgi'>";
    std::vector<std::string> found;
    html::forEachTag(page, [&](const html::Tag& tag) {
        if (tag.closing || tag.name != "form")
            return;
        const html::Span span = html::attributeValueSpan(page, tag, "action");
        found.push_back(span.found() ? std::to_string(span.begin) + ":" +
                                           page.substr(span.begin, span.end - span.begin)
                                     : "none");
    });
    EXPECT_EQ(found, (std::vector<std::string>{"45:b.cgi", "none"}));
}

// Pages on which the earlier hand-made readers differed: the price list offers the products
// of the forms the shop check and the preview see, and no others.
TEST(HtmlReader, PriceListPreviewAndShopCheckSeeTheSameForms) {
    const std::string form =
        "<FORM ACTION=/cgi-bin/shop.cgi><INPUT NAME=orderproducts VALUE="
        "\"|v,1,2.00,Mug,M-1|\">";
    struct Case {
        std::string name, page;
        bool aForm;
    };
    const Case cases[] = {
        {"plain form", form + "</FORM>", true},
        {"in a table, left open", "<TABLE><TR><TD>" + form + "</TD></TR></TABLE>", true},
        {"only in a comment", "<!-- " + form + " -->", false},
        {"only in a script", "<SCRIPT>document.write('" + form + "');</SCRIPT>", false},
        {"text naming an action", "<P>Set action=/cgi-bin/shop.cgi in your form.</P>", false},
        {"cut off by the page's end", "<FORM ACTION=/cgi-bin/shop.cgi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!catalogue::pricesInPage(c.page).empty(), c.aForm);
        EXPECT_EQ(publish::pageLinks(c.page).size(), c.aForm ? 1u : 0u);
        EXPECT_EQ(preview::pointFormsAtCopies(c.page, {"shop.cgi"}) != c.page, c.aForm);
    }
}

}  // namespace
