// The page style of the scripts' own pages: trolvane-cli cart and admin write the classic
// scripts to the byte with --style classic or without the flag; the current style changes how
// the pages look, never the fields they post, and every variant still compiles.
#include <map>
#include <regex>
#include <sstream>

#include "cli/cli.h"
#include "core/page_style.h"
#include "tests/support/cgi_harness.h"

namespace trolvane::test {
namespace {

class ScriptStyle : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "www");
        ini = dir / "trolvane.ini";
        // The shop of the whole-script goldens.
        run({"settings", "set", "OrderEmail=sales@shop.example", "QueryEmail=info@shop.example"});
        writeFile(dir / "password", "open sesame\n");
    }

    int run(std::vector<std::string> args) {
        args.insert(args.begin(), {"trolvane-cli", "--settings", ini.string()});
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        const int code = cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
        EXPECT_EQ(code, 0) << err.str();
        return code;
    }

    // The script (and for admin the page) written by `command` with `style` ("": no flag).
    std::map<std::string, std::string> write(const std::string& command,
                                             const std::vector<std::string>& flags,
                                             const std::string& style) {
        fs::remove_all(dir / "www");
        fs::create_directories(dir / "www");
        std::vector<std::string> args = {command, "-o", (dir / "www/script.cgi").string()};
        if (command == "admin")
            args.insert(args.end(), {"--password-file", (dir / "password").string(), "--page-dir",
                                     (dir / "www").string()});
        args.insert(args.end(), flags.begin(), flags.end());
        if (!style.empty())
            args.insert(args.end(), {"--style", style});
        run(args);
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir / "www"))
            if (entry.path().extension() != ".asc")
                files[entry.path().filename().string()] = readFile(entry.path());
        // The owner password's digest is salted afresh each time.
        if (files.contains("script.cgi"))
            files["script.cgi"] = std::regex_replace(files["script.cgi"],
                                                     std::regex("\\$recorded_password = '[^']*';"),
                                                     "$$recorded_password = '$$6$$salt$$digest';");
        return files;
    }

    void keepCurrentStyle() { writeFile(choicesFile(ini), "PageStyle=current\n"); }

    TempDir dir;
    fs::path ini;
};

struct Script {
    const char* command;
    std::vector<std::string> flags;
    const char* golden;  // in tests/scripts/expected/scripts
};
const Script kScripts[] = {
    {"cart", {"--server", "unix"}, "English-unix.cgi"},
    {"cart", {"--server", "nt", "--language", "German"}, "German-nt.cgi"},
    {"cart",
     {"--server", "unix", "--language", "Spanish", "--record-orders"},
     "Spanish-unix-record.cgi"},
    {"admin", {"--server", "unix", "--organization", "Trolvane Teas"}, "salesadm-unix.cgi"},
};

TEST_F(ScriptStyle, ClassicAndNoFlagWriteTheGoldenBytes) {
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.golden);
        const std::string golden =
            readFile(sourceDir() / "tests/scripts/expected/scripts" / script.golden);
        for (const bool kept : {false, true}) {
            if (kept) {
                // The kept choice stands without the flag, as the forms follow it; the flag
                // beats it.
                keepCurrentStyle();
                EXPECT_TRUE(contains(write(script.command, script.flags, "").at("script.cgi"),
                                     "<Html lang='"));
            }
            for (const std::string style : {"", "classic"}) {
                if (kept && style.empty())
                    continue;
                const auto files = write(script.command, script.flags, style);
                EXPECT_TRUE(files.at("script.cgi") == golden)
                    << "--style '" << style << "' does not write the golden bytes";
                if (std::string(script.command) == "admin") {
                    EXPECT_EQ(files.at("salesadm.html"),
                              readFile(sourceDir() / "tests/scripts/expected/salesadm.html"));
                }
            }
            fs::remove(choicesFile(ini));
        }
    }
}

// Every field name, value and action the script's pages carry, in the order written: what the
// pages post, which the style must leave alone.
std::vector<std::string> posted(const std::string& script) {
    static const std::regex field(R"((?:NAME|VALUE|ACTION)=("[^"]*"|[^\s>'][^\s>]*))",
                                  std::regex::icase);
    std::vector<std::string> out;
    for (auto m = std::sregex_iterator(script.begin(), script.end(), field);
         m != std::sregex_iterator(); ++m)
        out.push_back(m->str());
    return out;
}

TEST_F(ScriptStyle, CurrentChangesTheLookNotWhatThePagesPost) {
    const std::string perl = "/usr/bin/perl";
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.golden);
        const std::string classic = write(script.command, script.flags, "classic").at("script.cgi");
        const std::string current = write(script.command, script.flags, "current").at("script.cgi");
        EXPECT_EQ(posted(current), posted(classic));

        // Every page names its language, fits the screen and links the stylesheet.
        const std::string lang = std::string(script.golden).starts_with("German")    ? "de"
                                 : std::string(script.golden).starts_with("Spanish") ? "es"
                                                                                     : "en";
        static const std::regex opening(R"(<html\b[^>]*>)", std::regex::icase);
        std::size_t pages = 0;
        for (auto m = std::sregex_iterator(current.begin(), current.end(), opening);
             m != std::sregex_iterator(); ++m, ++pages)
            EXPECT_EQ(m->str().substr(5), " lang='" + lang + "'>") << m->str();
        EXPECT_GT(pages, 3u);
        static const std::regex viewport("<Meta name='viewport'");
        EXPECT_EQ(std::distance(std::sregex_iterator(current.begin(), current.end(), viewport),
                                std::sregex_iterator()),
                  static_cast<long>(pages));
        // Both scripts lie beside the pages, as their addresses say.
        EXPECT_TRUE(contains(current, "<Link rel='stylesheet' href='trolvane-shop.css'>"));
        EXPECT_FALSE(contains(current, "Blink>"));

        writeFile(dir / "current.cgi", current);
        const ProgramRun check =
            runProgram({perl, "-c", (dir / "current.cgi").string()}, {"PATH=/usr/bin:/bin"});
        EXPECT_EQ(check.status, 0) << check.err;
    }
}

TEST(StylesheetAddress, FromTheScriptsAddressElseTheShopsPage) {
    struct Case {
        const char* script;
        const char* shop;
        const char* expected;
    };
    const Case cases[] = {
        // A script address relative to the pages leads back to them.
        {"trolvane.cgi", "/", "trolvane-shop.css"},
        {"cgi-bin/shop.cgi", "/", "../trolvane-shop.css"},
        {"./cgi/bin/shop.cgi?x=1", "/", "../../trolvane-shop.css"},
        // Otherwise the page the shopper returns to lies beside the stylesheet.
        {"/cgi-bin/shop.cgi", "/", "/trolvane-shop.css"},
        {"/cgi-bin/shop.cgi", "/teas/index.html?from=cart#top", "/teas/trolvane-shop.css"},
        {"https://shop.example/cgi-bin/shop.cgi", "https://shop.example",
         "https://shop.example/trolvane-shop.css"},
        {"../cgi-bin/shop.cgi", "http://shop.example/teas/",
         "http://shop.example/teas/trolvane-shop.css"},
        {"/cgi-bin/shop.cgi", "index.html", "trolvane-shop.css"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stylesheetAddressFromScript(c.script, c.shop), c.expected)
            << c.script << " " << c.shop;
}

}  // namespace
}  // namespace trolvane::test
