// Every kind of file trolvane-cli writes, made to fail part-way and killed part-way. A write
// that fails (a file size limit makes write() fail with EFBIG, as a full disk fails it with
// ENOSPC) must leave the folder as it was and say which file it could not write; a writer
// killed at any point must leave each file as it was or as the run writes it, never a part.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>

#include "tests/support/cgi_harness.h"

namespace trolvane::test {
namespace {

// The files of a folder by name, with their bytes.
using Folder = std::map<std::string, std::string>;

Folder folderFiles(const fs::path& dir) {
    Folder files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readFile(entry.path());
    return files;
}

void restoreFolder(const fs::path& dir, const Folder& files) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, bytes] : files) writeFile(dir / name, bytes);
}

// One kind of write: the command that wrote the files the folder holds, and the same write
// with other input. Arguments follow `trolvane-cli --settings trolvane.ini`.
struct WriteKind {
    std::string name;
    std::vector<std::string> earlier;
    std::vector<std::string> later;
    std::string message;  // part of what a failed write says
    // A file a failed run may leave behind on purpose: the product list it hands over.
    std::string handOver = {};
};

std::string products(const std::string& name, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "C-" + std::to_string(i) + " " + std::to_string(i) + ".50 " + name + " " +
                std::to_string(i) + "\n";
    return text;
}

std::string details(const std::string& name, int count) {
    std::string text =
        ">MAINTTL:Our shop\n>MAINIMG:shop.gif\n>MAINTXT:Everything\n"
        ">TTLIMG:title.gif\n>TTLSTR:The shop\n";
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        text += ">PRICE:" + n + ".99\n>NAME:" + name + " " + n + "\n>CATNO:C-" + n + "\n>SMLIMG:s" +
                n + ".gif\n>PRDIMG:b" + n + ".gif\n>PRDTTL:" + name +
                "\n>PRDSTL:Fine\n>PRDTXT:The description.\nA second line.\n}\n";
    }
    return text;
}

const std::vector<WriteKind>& writeKinds() {
    static const std::vector<WriteKind> kinds = {
        {.name = "settings",
         .earlier = {"settings", "set", "Owner_name=Old Teas"},
         .later = {"settings", "set", "Owner_name=New Teas Limited", "QueryPhone=555 0199"},
         .message = "cannot write the settings file"},
        {.name = "cart_script",
         .earlier = {"cart", "-o", "shop.cgi"},
         .later = {"cart", "-o", "shop.cgi", "--language", "German"},
         .message = "writing shop.cgi failed"},
        {.name = "one_page_catalogue",
         .earlier = {"catalogue", "--products", "old-products.txt", "-o", "catalog.html"},
         .later = {"catalogue", "--products", "new-products.txt", "-o", "catalog.html"},
         .message = "Unable to ",
         .handOver = "zqv1.tmp"},
        {.name = "product_pages",
         .earlier = {"pages", "--details", "old.inp", "-b", "shop"},
         .later = {"pages", "--details", "new.inp", "-b", "shop", "--force"},
         .message = "Unable to write the file"},
        {.name = "product_page",
         .earlier = {"product", "-o", "mug.html", "--name", "Old mug", "--price", "3.50", "--catno",
                     "A-1"},
         .later = {"product", "-o", "mug.html", "--name", "New mug", "--price", "4.50", "--catno",
                   "A-2"},
         .message = "Unable to write the file"},
        {.name = "cart_buttons_in_own_page",
         .earlier = {},
         .later = {"insert-cart", "--page", "own.html", "-o", "own.html", "--line", "2", "--name",
                   "Mug", "--price", "3.50"},
         .message = "cannot write own.html"},
    };
    return kinds;
}

std::string kindName(const testing::TestParamInfo<WriteKind>& info) {
    return info.param.name;
}

void PrintTo(const WriteKind& kind, std::ostream* out) {
    *out << kind.name;
}

fs::path cliProgram() {
    return TROLVANE_CLI;
}

// A shop folder holding the settings and inputs, and the files of the kind's earlier write.
class HalfWritten : public testing::TestWithParam<WriteKind> {
  protected:
    void SetUp() override {
        // A write past the size limit then fails with EFBIG instead of stopping the writer.
        signal(SIGXFSZ, SIG_IGN);
        shop = root / "shop";
        fs::create_directories(shop);
        writeFile(shop / "old-products.txt", products("Old product", 150));
        writeFile(shop / "new-products.txt", products("New product", 170));
        writeFile(shop / "old.inp", details("Old product", 20));
        writeFile(shop / "new.inp", details("New product", 25));
        writeFile(shop / "own.html", "<html><body>\n<p>Our mug</p>\n</body></html>\n");
        ASSERT_EQ(
            cli({"settings", "set", "OrderEmail=sales@shop.example", "Owner_name=Trolvane Teas"})
                .status,
            0);
        if (!GetParam().earlier.empty()) {
            const ProgramRun earlier = cli(GetParam().earlier);
            ASSERT_EQ(earlier.status, 0) << earlier.err;
        }
        before = folderFiles(shop);
    }

    // Runs trolvane-cli in `folder` (the shop folder unless given), under `prefix` (such as a
    // size limit) and with the extra environment given.
    ProgramRun cli(const std::vector<std::string>& args,
                   const std::vector<std::string>& prefix = {},
                   const std::vector<std::string>& env = {}, fs::path folder = {}) const {
        std::vector<std::string> argv = prefix;
        argv.push_back(cliProgram().string());
        argv.push_back("--settings");
        argv.push_back("trolvane.ini");
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                                "HOME=" + root.path().string()};
        environment.insert(environment.end(), env.begin(), env.end());
        return runProgram(argv, environment, {}, folder.empty() ? shop : folder);
    }

    // The folder after the later write, run whole in a copy of the shop folder.
    Folder laterFiles() const {
        const fs::path copy = root / "whole";
        restoreFolder(copy, before);
        const ProgramRun run = cli(GetParam().later, {}, {}, copy);
        EXPECT_EQ(run.status, 0) << run.err;
        return folderFiles(copy);
    }

    TempDir root;
    fs::path shop;
    Folder before;
};

// A page may hold numbers taken from the clock (the catalogue numbers its form fields after
// the time of the run); a file cut short differs in more than its digits.
std::string withoutDigits(const std::string& text) {
    static const std::regex digits("[0-9]+");
    return std::regex_replace(text, digits, "#");
}

bool isPendingFile(const std::string& name) {
    static const std::regex pending(R"(.*\.tmp[0-9]+)");
    return std::regex_match(name, pending);
}

TEST_P(HalfWritten, AFailedWriteLeavesTheFolderAsItWasAndSaysSo) {
    const Folder after = laterFiles();
    std::size_t largest = 0;
    for (const auto& [name, bytes] : after)
        if (!before.contains(name) || before.at(name) != bytes)
            largest = std::max(largest, bytes.size());
    ASSERT_GT(largest, 2u) << "the later write changes nothing";

    // The first write fails, one in the middle, and the one with the last byte.
    for (const std::size_t limit : {std::size_t{1}, largest / 2, largest - 1}) {
        SCOPED_TRACE("files limited to " + std::to_string(limit) + " bytes");
        const ProgramRun run =
            cli(GetParam().later, {"/usr/bin/prlimit", "--fsize=" + std::to_string(limit), "--"});
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(contains(run.err, GetParam().message)) << run.err;
        Folder now = folderFiles(shop);
        if (!GetParam().handOver.empty())
            now.erase(GetParam().handOver);
        EXPECT_EQ(now, before);
        restoreFolder(shop, before);
    }
}

TEST_P(HalfWritten, AKilledWriterLeavesEachFileOldOrNew) {
    const Folder after = laterFiles();
    const fs::path countFile = root / "points";
    const std::string preload = "LD_PRELOAD=" + std::string(TROLVANE_KILL_POINTS_LIBRARY);
    const ProgramRun whole =
        cli(GetParam().later, {}, {preload, "TROLVANE_KILL_POINTS=" + countFile.string()});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const long points = std::stol(readFile(countFile));
    ASSERT_GT(points, 0);
    restoreFolder(shop, before);

    // Every point of a short run; of a long one the first, the last and a random choice.
    std::vector<long> killAt;
    if (points <= 40) {
        for (long p = 1; p <= points; ++p) killAt.push_back(p);
    } else {
        std::mt19937 random(testing::UnitTest::GetInstance()->random_seed());
        std::set<long> chosen = {1, points};
        while (chosen.size() < 40)
            chosen.insert(std::uniform_int_distribution<long>(1, points)(random));
        killAt.assign(chosen.begin(), chosen.end());
    }

    std::set<std::string> names;
    for (const auto& [name, bytes] : before) names.insert(name);
    for (const auto& [name, bytes] : after) names.insert(name);
    const auto state = [](const Folder& f, const std::string& name) -> std::optional<std::string> {
        const auto at = f.find(name);
        if (at == f.end())
            return std::nullopt;
        return withoutDigits(at->second);
    };
    for (const long point : killAt) {
        SCOPED_TRACE("killed at point " + std::to_string(point) + " of " + std::to_string(points));
        const ProgramRun run =
            cli(GetParam().later, {}, {preload, "TROLVANE_KILL_AT=" + std::to_string(point)});
        EXPECT_EQ(run.status, 128 + SIGKILL) << run.err;
        const Folder now = folderFiles(shop);
        for (const std::string& name : names) {
            const auto is = state(now, name);
            if (name == GetParam().handOver)
                continue;
            EXPECT_TRUE(is == state(before, name) || is == state(after, name))
                << name << " is neither the earlier file nor the new one";
        }
        for (const auto& [name, bytes] : now)
            EXPECT_TRUE(names.contains(name) || isPendingFile(name) || name == GetParam().handOver)
                << "a file " << name << " that neither run has";
        restoreFolder(shop, before);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfWrite, HalfWritten, testing::ValuesIn(writeKinds()), kindName);

}  // namespace
}  // namespace trolvane::test
