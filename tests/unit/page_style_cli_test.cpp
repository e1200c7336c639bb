// trolvane-cli's --style on the page commands: the classic style (the default) writes the pages
// to the byte as they always were; the current style changes their look, never what they post.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "catalogue/page_style.h"
#include "core/settings.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

using trolvane::test::CliRun;
using trolvane::test::readFile;
using trolvane::test::runCliOn;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
using trolvane::test::writeSettingsFile;
namespace fs = std::filesystem;

namespace {

// Every file written into `folder`, by name. A catalogue's field numbers come from the clock, so
// runs of nine and more digits read as one number.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] =
            std::regex_replace(readFile(entry.path()), std::regex("[0-9]{9,}"), "#");
    return files;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What a page posts, form by form: its action, and the name and value of each of its fields (a
// list with its options in order), the fields sorted, as their order on the page is its look.
// Attributes are read in any letter case, with or without quotes.
std::vector<std::string> postedFields(const std::string& page) {
    static const std::regex tag(R"(<(form|input|select|option)\b([^>]*)>)", std::regex::icase);
    static const std::regex attribute(R"re(\b(name|value|action)=("[^"]*"|[^\s>]+))re",
                                      std::regex::icase);
    std::vector<std::vector<std::string>> forms;
    for (auto t = std::sregex_iterator(page.begin(), page.end(), tag); t != std::sregex_iterator();
         ++t) {
        std::string posted;
        const std::string attributes = (*t)[2];
        for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             a != std::sregex_iterator(); ++a) {
            std::string value = (*a)[2];
            if (value.starts_with('"'))
                value = value.substr(1, value.size() - 2);
            posted += lower((*a)[1]) + "=" + value + " ";
        }
        const std::string kind = lower((*t)[1]);
        if (kind == "form" || forms.empty())
            forms.emplace_back();
        if (kind == "option" && !forms.back().empty())
            forms.back().back() += " option " + posted;
        // A submit button without a name posts nothing: its caption is the page's look.
        else if (kind != "input" || posted.find("name=") != std::string::npos)
            forms.back().push_back(kind + " " + posted);
    }
    std::vector<std::string> fields;
    for (std::vector<std::string>& form : forms) {
        const bool opened = !form.empty() && form.front().starts_with("form");
        std::sort(form.begin() + (opened ? 1 : 0), form.end());
        for (const std::string& field : form) fields.push_back(field);
        fields.emplace_back("--");
    }
    return fields;
}

class PageStyleFlag : public testing::Test {
  protected:
    void SetUp() override {
        trolvane::Settings s;
        s.orderEmail = "orders@acme.test";
        s.cartScriptAddress = "/cgi-bin/shop.cgi";
        s.catalogTitle = "Acme mugs";
        s.chargeTax = true;
        s.showDelivery = true;
        s.taxList = "Standard|8|Exempt|-1|\n";
        s.deliveryList = "Post|5|Courier|10|\n";
        writeSettingsFile(conf, s);
        writeFile(conf / "products.txt", "A-100 12.50 Blue mug\nB-7 3 Red pot\n");
        writeFile(conf / "shop.inp",
                  ">TTLSTR:Acme\n>TTLIMG:t.gif\n>MAINTTL:M\n>MAINIMG:m.gif\n>MAINTXT:x\n"
                  ">PRICE:1.50\n>NAME:Mug\n>CATNO:M-1\n>SMLIMG:s.gif\n>PRDIMG:p.gif\n"
                  ">PRDTTL:Mug\n>PRDSTL:Sub\n>PRDTXT:Text\n}\n");
        writeFile(conf / "own.html", "<HTML>\n<BODY>\n<H1>Mugs</H1>\n</BODY>\n</HTML>\n");
    }

    // The settings file's choices file keeps the current style.
    void keepCurrentStyle() {
        writeFile(trolvane::choicesFile(conf / "trolvane.ini"), "PageStyle=current\n");
    }

    struct Command {
        const char* name;
        std::function<std::vector<std::string>(const fs::path& folder)> args;
        const char* page;  // the page whose fields are compared
    };
    std::vector<Command> commands() const {
        const std::string c = conf.path().string();
        return {
            {"catalogue",
             [c](const fs::path& f) {
                 return std::vector<std::string>{"catalogue", "--products", c + "/products.txt",
                                                 "-o", (f / "shop.html").string()};
             },
             "shop.html"},
            {"product",
             [](const fs::path& f) {
                 return std::vector<std::string>{"product", "-o",       (f / "mug.html").string(),
                                                 "--name",  "Blue mug", "--price",
                                                 "12.50",   "--catno",  "M-1",
                                                 "--title", "Mugs"};
             },
             "mug.html"},
            {"pages",
             [c](const fs::path& f) {
                 return std::vector<std::string>{"pages", "--details", c + "/shop.inp", "-b",
                                                 "mugs",  "-d",        f.string()};
             },
             "mugs_0.html"},
            {"insert-cart",
             [c](const fs::path& f) {
                 return std::vector<std::string>{"insert-cart",
                                                 "--page",
                                                 c + "/own.html",
                                                 "-o",
                                                 (f / "own.html").string(),
                                                 "--line",
                                                 "4",
                                                 "--name",
                                                 "Blue mug",
                                                 "--price",
                                                 "12.50"};
             },
             "own.html"},
        };
    }

    // Runs `command` with `style` (none: no flag) into a fresh folder; the files written there.
    std::map<std::string, std::string> run(const Command& command, const std::string& style) {
        auto folder = std::make_unique<TempDir>(command.name + style);
        std::vector<std::string> args = command.args(*folder);
        if (!style.empty())
            args.insert(args.begin() + 1, {"--style", style});
        const CliRun r = runCliOn(conf / "trolvane.ini", args);
        EXPECT_EQ(r.code, 0) << command.name << " " << style << ": " << r.err;
        std::map<std::string, std::string> files = filesIn(*folder);
        folders.push_back(std::move(folder));
        return files;
    }

    TempDir conf{"conf"};
    std::vector<std::unique_ptr<TempDir>> folders;
};

TEST_F(PageStyleFlag, ClassicWritesThePagesAsWithoutTheFlag) {
    for (const Command& command : commands()) {
        const auto plain = run(command, "");
        EXPECT_FALSE(plain.contains("trolvane-shop.css")) << command.name;
        EXPECT_EQ(run(command, "classic"), plain) << command.name;
        keepCurrentStyle();
        EXPECT_EQ(run(command, "classic"), plain)
            << command.name << ": the flag beats the kept style";
        fs::remove(trolvane::choicesFile(conf / "trolvane.ini"));
    }
}

TEST_F(PageStyleFlag, CurrentChangesTheLookButNotWhatThePagesPost) {
    for (const Command& command : commands()) {
        const auto classic = run(command, "classic");
        const auto current = run(command, "current");
        ASSERT_TRUE(current.contains(command.page)) << command.name;
        const std::string& page = current.at(command.page);
        EXPECT_NE(page, classic.at(command.page)) << command.name;
        EXPECT_NE(page.find(R"(<LINK rel="stylesheet" href="trolvane-shop.css">)"),
                  std::string::npos)
            << command.name;
        // The owner's page gets the language and viewport it lacked, as the program's own do.
        EXPECT_TRUE(page.starts_with("<HTML lang=\"en\">\n<HEAD>\n")) << command.name;
        EXPECT_NE(
            page.find(R"(<META name="viewport" content="width=device-width, initial-scale=1">)"),
            std::string::npos)
            << command.name;
        ASSERT_TRUE(current.contains("trolvane-shop.css")) << command.name;
        EXPECT_NE(current.at("trolvane-shop.css").find("@media (max-width: 599px)"),
                  std::string::npos);
        EXPECT_EQ(postedFields(page), postedFields(classic.at(command.page))) << command.name;
        EXPECT_FALSE(postedFields(page).empty());
    }
}

// Product pages in the owner's template: the template gains the language and viewport it lacks,
// and nothing else of the owner's page changes.
TEST_F(PageStyleFlag, TheOwnersTemplateGetsOnlyLanguageAndViewport) {
    const std::string c = conf.path().string();
    const Command pages{
        "pages-template",
        [c](const fs::path& f) {
            return std::vector<std::string>{
                "pages",      "--details",     c + "/shop.inp", "-b", "mugs", "-d", f.string(),
                "--template", c + "/own.html", "--insert-line", "3"};
        },
        "mugs_0.html"};
    const auto classic = run(pages, "classic");
    const auto current = run(pages, "current");
    for (const char* page : {"mugs.html", "mugs_0.html"}) {
        std::string expected = classic.at(page);
        ASSERT_TRUE(expected.starts_with("<HTML>\n<BODY>\n")) << page;
        expected.replace(0, 6,
                         "<HTML lang=\"en\">\n<HEAD>\n<META name=\"viewport\" "
                         "content=\"width=device-width, initial-scale=1\">\n</HEAD>");
        EXPECT_EQ(current.at(page), expected) << page;
    }
}

// The current style's pages name the shop's language and the character set of their bytes;
// the classic pages say neither.
TEST_F(PageStyleFlag, CurrentPagesCarryTheShopsLanguageAndCharset) {
    writeFile(trolvane::choicesFile(conf / "trolvane.ini"), "Language=German\n");
    writeFile(conf / "products.txt", "A-100 12.50 Gr\xFCner Becher\n");
    for (const Command& command : commands()) {
        const auto current = run(command, "current");
        for (const auto& [name, page] : current) {
            if (!name.ends_with(".html"))
                continue;
            SCOPED_TRACE(std::string(command.name) + ": " + name);
            EXPECT_TRUE(page.starts_with("<HTML lang=\"de\">\n")) << page.substr(0, 80);
            if (std::string(command.name) == "insert-cart")
                continue;  // the owner's page keeps its own head but for language and viewport
            const auto charset = page.find(R"(<META charset="windows-1252">)");
            EXPECT_NE(charset, std::string::npos);
            EXPECT_LT(charset, page.find("</HEAD>") == std::string::npos ? page.find("</Head>")
                                                                         : page.find("</HEAD>"));
        }
        for (const auto& [name, page] : run(command, "classic")) {
            EXPECT_EQ(page.find("lang="), std::string::npos) << command.name << ": " << name;
            EXPECT_EQ(page.find("charset"), std::string::npos) << command.name << ": " << name;
        }
    }
}

TEST_F(PageStyleFlag, TheKeptStyleStandsWithoutTheFlag) {
    keepCurrentStyle();
    const Command catalogue = commands().front();
    const auto files = run(catalogue, "");
    EXPECT_TRUE(files.at("shop.html").starts_with("<HTML lang=\"en\">"));
    EXPECT_TRUE(files.contains("trolvane-shop.css"));
}

TEST_F(PageStyleFlag, AnUnknownStyleIsRefused) {
    const CliRun r = runCliOn(conf / "trolvane.ini",
                              {"product", "--style", "modern", "-o", (conf / "mug.html").string(),
                               "--name", "Mug", "--price", "1"});
    EXPECT_NE(r.code, 0);
    EXPECT_FALSE(fs::exists(conf / "mug.html"));
}

// The owner's page or template in the current style: the language and the viewport where it
// lacks them, every other byte kept.
TEST(PhoneHead, AddsWhatTheOwnersPageLacks) {
    using trolvane::PageStyle;
    using trolvane::catalogue::withPhoneHead;
    const std::string viewport =
        R"(<META name="viewport" content="width=device-width, initial-scale=1">)";
    struct Case {
        std::string page, expected;
    };
    const Case cases[] = {
        // Into the head the page has, with its CR LF line ends and its Windows-1252 bytes kept.
        {"<HTML>\r\n<HEAD>\r\n<TITLE>Caf\xE9</TITLE>\r\n",
         "<HTML lang=\"en\">\r\n<HEAD>\r\n" + viewport + "\r\n<TITLE>Caf\xE9</TITLE>\r\n"},
        // A head of its own where the page has none; <header> is no head.
        {"<Html class=x>\n<Body><header>Teas</header>\n",
         "<Html lang=\"en\" class=x>\n<HEAD>\n" + viewport +
             "\n</HEAD>\n<Body><header>Teas</header>\n"},
        {"<P>Teas</P>\n", "<HEAD>\n" + viewport + "\n</HEAD>\n<P>Teas</P>\n"},
        // What the owner set stays.
        {"<html lang=\"de\"><head><meta name=\"viewport\" content=\"width=500\"></head>",
         "<html lang=\"de\"><head><meta name=\"viewport\" content=\"width=500\"></head>"},
        {"<HTML LANG=es>\n<HEAD><META NAME=viewport CONTENT=x></HEAD>\n",
         "<HTML LANG=es>\n<HEAD><META NAME=viewport CONTENT=x></HEAD>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withPhoneHead(c.page, PageStyle::Current), c.expected) << c.page;
        EXPECT_EQ(withPhoneHead(c.page, PageStyle::Classic), c.page);
    }
}

}  // namespace
