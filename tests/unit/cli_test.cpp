#include "cli/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int code;
    std::string out, err;
};

CliRun run(std::vector<std::string> args) {
    args.insert(args.begin(), "trolvane-cli");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int code = trolvane::cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsCommand : public testing::Test {
  protected:
    void SetUp() override {
        ini = fs::temp_directory_path() /
              ("trolvane-cli-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini");
        fs::remove(ini);
    }
    void TearDown() override { fs::remove(ini); }
    CliRun settings(std::vector<std::string> args) {
        args.insert(args.begin(), {"--settings", ini.string(), "settings"});
        return run(args);
    }
    fs::path ini;
};

TEST_F(SettingsCommand, PoundSignIsStoredAsOneByteAndPrintedAsUtf8) {
    ASSERT_EQ(settings({"set", "currencySymbol=\u00a3", "Owner_name=Caf\u00e9 Z\u20ac"}).code, 0);
    EXPECT_NE(fileBytes(ini).find("currencySymbol=\xA3\n"), std::string::npos);
    EXPECT_NE(fileBytes(ini).find("Owner_name=Caf\xE9 Z\x80\n"), std::string::npos);
    EXPECT_EQ(settings({"get", "currencySymbol"}).out, "\u00a3\n");
}

TEST_F(SettingsCommand, ListsAreShownAndSetWithoutTheirNewline) {
    ASSERT_EQ(settings({"set", "saveCardTypes=VISA|Discover|"}).code, 0);
    const CliRun shown = settings({"show"});
    EXPECT_NE(shown.out.find("\nsaveCardTypes=VISA|Discover|\n"), std::string::npos);
    EXPECT_EQ(shown.out.rfind("UnixMailProgram=/usr/lib/sendmail\n", 0), 0u);
    EXPECT_TRUE(fileBytes(ini).ends_with("VISA|Discover|\n\n"));
}

TEST_F(SettingsCommand, ValuesAreCutToTheSettingsWidth) {
    ASSERT_EQ(settings({"set", "currencySymbol=ABCDEFGHIJ"}).code, 0);
    EXPECT_EQ(settings({"get", "currencySymbol"}).out, "ABCDEFG\n");
}

TEST_F(SettingsCommand, MistakesAreReportedAndChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"get", "nosuch"}, "no setting named 'nosuch'"},
        {{"set", "currencySymbol=X", "nosuch=1"}, "no setting named 'nosuch'"},
        {{"set", "currencySymbol"}, "expected KEY=VALUE"},
        {{"set", "Owner_name=a\tb"}, "must not hold control characters"},
    };
    for (const auto& c : cases) {
        const CliRun r = settings(c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(ini)) << c.message;
    }
}

TEST(Cli, VersionAndHelp) {
    EXPECT_EQ(run({"--version"}).out, "trolvane-cli 2.9\n");
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("settings"), std::string::npos);
    EXPECT_NE(run({}).code, 0) << "a subcommand is required";
}

}  // namespace
