/*
 * Checks that settings survive being written and read back, both as text in memory and as files on
 * disk. The table of read cases takes the default file's lines, changes or cuts some, reads the
 * text into fresh Settings and checks the outcome. The tests after it cover round trips, the
 * splitting and joining of bar-separated lists, and the decimal comma in typed amounts. The last
 * group uses a fixture with its own current directory and user configuration directory to check
 * which settings file is chosen and what goes into the choices file beside it. That fixture
 * changes process-wide state, so its tests cannot run side by side in one process.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace trolvane;
using trolvane::test::TempDir;

namespace {

// Cuts the text written for default Settings into lines, so the cases follow any change to the
// defaults. getline drops each line end, which is put back, and empty lines stay as elements, so
// line n of the file is element n - 1.
std::vector<std::string> defaultLines() {
    std::ostringstream out;
    writeSettings(out, Settings{});
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l;
    return text;
}

// Reads into Settings that already hold their defaults, so a value the text fails to supply shows
// up as its default in the checks.
Settings readText(const std::string& text) {
    Settings s;
    std::istringstream in(text);
    readSettings(in, s);
    return s;
}

// Line numbers as in the file: 1 is the warning line.
enum Line { kCurrency = 22, kShowDelivery = 28, kDelivery = 29, kCards = 32 };

// One row of the table: a test name, a function that builds the file text and one that checks what
// was read. The text is built when the test runs, not while the table is being initialised, so no
// settings code is called before main.
struct ReadCase {
    const char* name;
    std::function<std::string()> file;
    std::function<void(const Settings&)> check;
};

const ReadCase kReadCases[] = {
    // The former default lay in the shared /tmp; a file of that name now lies in the orders
    // folder. Any other name stays as it is.
    {"FormerCollectedOrdersDefaultMovesIntoTheOrdersFolder",
     [] {
         auto l = defaultLines();
         for (auto& line : l)
             if (line.starts_with("cumulTextFile="))
                 line = "cumulTextFile=/tmp/forminp.txt\n";
         return join(l);
     },
     [](const Settings& s) { EXPECT_EQ(s.collectedOrdersFile, "forminp.txt"); }},
    {"FormerCollectedOrdersDefaultMovesInAFileCutShort",
     [] {
         // Stops right after the former default, so nothing behind it is there to be read; the
         // move must not depend on reaching the usual end of the file.
         std::string file;
         for (const auto& line : defaultLines()) {
             if (line.starts_with("cumulTextFile=")) {
                 file += "cumulTextFile=/tmp/forminp.txt\n";
                 break;
             }
             file += line;
         }
         return file;
     },
     [](const Settings& s) { EXPECT_EQ(s.collectedOrdersFile, "forminp.txt"); }},
    {"OtherCollectedOrdersFileKept",
     [] {
         // The file name is that of the former default but the folder is not, so the move has to
         // go by the whole path /tmp/forminp.txt.
         auto l = defaultLines();
         for (auto& line : l)
             if (line.starts_with("cumulTextFile="))
                 line = "cumulTextFile=/srv/forminp.txt\n";
         return join(l);
     },
     [](const Settings& s) { EXPECT_EQ(s.collectedOrdersFile, "/srv/forminp.txt"); }},
    {"PoundSignKeptAsByte",
     [] {
         auto l = defaultLines();
         l[kCurrency - 1] = "currencySymbol=\xA3\n";
         return join(l);
     },
     [](const Settings& s) { EXPECT_EQ(s.currencySymbol, "\xA3"); }},
    {"EightCharacterCurrencyReadAsSeven",
     [] {
         auto l = defaultLines();
         // A value that is too long is cut, not refused: of these eight characters the H is lost.
         l[kCurrency - 1] = "currencySymbol=ABCDEFGH\n";
         return join(l);
     },
     [](const Settings& s) { EXPECT_EQ(s.currencySymbol, "ABCDEFG"); }},
    {"ValueEndsAtFirstControlCharacterAndCarriageReturn",
     [] {
         auto l = defaultLines();
         // The tab ends the value, so the x behind it is lost along with the carriage return.
         l[kCurrency - 1] = "currencySymbol=EUR\tx\r\n";
         // Only the first equals sign parts key from value, so -t=x stays whole and just the
         // carriage return goes.
         l[2 - 1] = "UnixMailProgram=/usr/sbin/sendmail -t=x\r\n";
         return join(l);
     },
     [](const Settings& s) {
         EXPECT_EQ(s.currencySymbol, "EUR");
         EXPECT_EQ(s.unixMailProgram, "/usr/sbin/sendmail -t=x");
     }},
    {"DefaultDeliverySplitsIntoTwoEntries", [] { return join(defaultLines()); },
     [](const Settings& s) {
         // The list holds names and charges in turn: fields 1 and 3 are the names, 2 and 4 their
         // charges. Slots past the last pair are empty strings.
         const PairEntries delivery = pairListEntries(s.deliveryList);
         EXPECT_EQ(delivery.names[0], "Free Delivery");
         EXPECT_EQ(delivery.names[1], "Charge to be calculated later");
         EXPECT_EQ(delivery.charges[0], "0");
         EXPECT_EQ(delivery.charges[1], "-1");
         EXPECT_EQ(delivery.names[2], "");
         EXPECT_EQ(delivery.charges[2], "");
         EXPECT_TRUE(offersCards(s));
     }},
    {"EmptyCardLineTurnsCardsOff",
     [] {
         auto l = defaultLines();
         // The line is emptied, not removed, because list lines carry no key and are told apart by
         // position alone.
         l[kCards - 1] = "\n";
         return join(l);
     },
     [](const Settings& s) {
         EXPECT_EQ(listEntries(s.cardTypeList)[0], "");
         EXPECT_FALSE(offersCards(s));
     }},
    {"CardLineStartingWithBarTurnsCardsOff",
     [] {
         auto l = defaultLines();
         l[kCards - 1] = "|VISA|\n";
         return join(l);
     },
     [](const Settings& s) {
         // The split skips the empty field before the first bar and still finds VISA, so
         // offersCards cannot go by the first entry; the bar at the start of the line is what
         // turns cards off.
         EXPECT_EQ(listEntries(s.cardTypeList)[0], "VISA");
         EXPECT_FALSE(offersCards(s));
     }},
    {"KeysMatchedByPositionNotName",
     [] {
         auto l = defaultLines();
         l[kCurrency - 1] = "whatever=\xA3\n";
         l[2 - 1] = "X=/bin/mail\n";
         return join(l);
     },
     [](const Settings& s) {
         EXPECT_EQ(s.currencySymbol, "\xA3");
         EXPECT_EQ(s.unixMailProgram, "/bin/mail");
     }},
    {"FileEndingAfterShowDeliveryKeepsDefaultLists",
     [] {
         auto l = defaultLines();
         l[kShowDelivery - 1] = "showDelivery=1\n";
         l.resize(kShowDelivery);
         return join(l);
     },
     [](const Settings& s) {
         EXPECT_TRUE(s.showDelivery);
         EXPECT_EQ(s.deliveryList, Settings{}.deliveryList);
         EXPECT_EQ(s.paymentList, Settings{}.paymentList);
         EXPECT_EQ(s.cardTypeList, Settings{}.cardTypeList);
     }},
    {"LastKeyLineWithoutNewlineIsNotUsed",
     [] {
         auto l = defaultLines();
         l.resize(kCurrency);
         // Without its newline this last line is discarded and the currency stays at the default.
         // In the case above the last line does end in a newline, and its value is used.
         l[kCurrency - 1] = "currencySymbol=\xA3";
         return join(l);
     },
     [](const Settings& s) {
         EXPECT_EQ(s.currencySymbol, "$");
         EXPECT_EQ(s.deliveryList, Settings{}.deliveryList) << "reading ended before the lists";
     }},
    {"OverlongKeyLineSpillsIntoTheNextLine",
     [] {
         auto l = defaultLines();
         // The key with its equals sign is 16 characters, and 222 letters bring the line to 238.
         // The first read ends there; the next one starts at =spill, which counts as a key line
         // with an empty key and gives the following setting the value spill.
         l[2 - 1] = "UnixMailProgram=" + std::string(222, 'a') + "=spill\n";
         l.erase(l.begin() + 2);  // the spilled remainder takes ntMailProgram's place
         return join(l);
     },
     [](const Settings& s) {
         EXPECT_EQ(s.unixMailProgram, std::string(222, 'a'));
         EXPECT_EQ(s.ntMailProgram, "spill");
         // This value being right shows that the long line used up exactly two places.
         EXPECT_EQ(s.perlPath, "/usr/local/bin/perl");
     }},
    {"ListLineWithCarriageReturnEnd",
     [] {
         auto l = defaultLines();
         l[kDelivery - 1] = "Post|4.50|\r\n";
         return join(l);
     },
     [](const Settings& s) {
         // The carriage return goes but the newline stays, since a stored list includes its line
         // end.
         EXPECT_EQ(s.deliveryList, "Post|4.50|\n");
         EXPECT_EQ(generalDeliveryCharge(s), "4.50");
     }},
};

// GoogleTest finds this function by its argument type and prints the case's name when a test
// fails; otherwise it would print the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadSettings : public testing::TestWithParam<ReadCase> {};

// The expectations sit in the row's own check function, so a failure is reported at its line in
// the table.
TEST_P(ReadSettings, ReadsAsTheFileSays) {
    GetParam().check(readText(GetParam().file()));
}

// The row's name becomes part of the test's name, so it must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReadSettings, testing::ValuesIn(kReadCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Compares two written texts instead of two Settings: a changed value that is lost or altered on
// reading makes the second text differ from the first.
TEST(SettingsFile, WriteThenReadGivesTheSameFile) {
    Settings s;
    s.currencySymbol = "\xA3";
    s.shopName = "Tea & Co";
    s.shopNameAndAddress = "Tea & Co|1 High St|";
    s.chargeTax = true;
    // An empty list is a bare newline and still takes up a line, which keeps the list lines in
    // their positions.
    s.cardTypeList = "\n";
    s.taxList = "VAT|17.5|Exempt|0|\n";
    std::ostringstream first;
    writeSettings(first, s);

    const std::string text = first.str();
    // A search by rfind from position 0 can match only at the very beginning, so a result of 0
    // means that the text starts with these lines.
    EXPECT_EQ(text.rfind("#Warning: Do not alter or delete any line in this file\n"
                         "UnixMailProgram=/usr/lib/sendmail\nNTMailProgram=\n",
                         0),
              0u);
    EXPECT_TRUE(
        text.ends_with("VAT|17.5|Exempt|0|\n"
                       "Credit card via E_mail|Credit card via FAX|Check via mail|"
                       "Invoice me|\n\n\n"));

    Settings back = readText(text);
    std::ostringstream second;
    writeSettings(second, back);
    EXPECT_EQ(second.str(), text);
    EXPECT_FALSE(offersCards(back));
    // Of the two pairs, VAT at 17.5 and Exempt at 0, the first one supplies the general rate.
    EXPECT_EQ(generalTaxRate(back), "17.5");
}

// Every setting filled to its width: each key line is written short enough to be read
// back whole, so every value comes back in its own place (a longer line would spill into
// the next key and shift every later setting).
TEST(SettingsFile, ValuesAsLongAsTheirWidthsReadBackInPlace) {
    Settings s;
    const auto& keys = keySettings();
    // Each long value starts with its own index, so one that lands under another key can be
    // recognised: index 12 gives 12 followed by 600 letters x. Keys of width 2 have no room for
    // this and get 1 instead.
    for (std::size_t i = 0; i < keys.size(); ++i)
        setKeyValue(s, keys[i],
                    keys[i].width == 2 ? "1" : std::to_string(i) + std::string(600, 'x'));
    const auto& lists = listSettings();
    // These lists are long but consist of empty fields apart from the index at the front, which
    // again shows whether a list came back in its own place.
    for (std::size_t i = 0; i < lists.size(); ++i)
        s.*lists[i].member = std::to_string(i) + std::string(600, '|') + "\n";
    std::ostringstream out;
    writeSettings(out, s);
    const Settings back = readText(out.str());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string value = keyValue(back, keys[i]);
        // A value may come back shortened, so it is checked as a beginning of the stored one. An
        // empty value would pass this too; the next check rules that out.
        EXPECT_TRUE(keyValue(s, keys[i]).starts_with(value)) << keys[i].key;
        EXPECT_TRUE(value == "1" || value.starts_with(std::to_string(i) + "x")) << keys[i].key;
    }
    for (std::size_t i = 0; i < lists.size(); ++i)
        EXPECT_TRUE((back.*lists[i].member).starts_with(std::to_string(i) + "|")) << lists[i].key;
}

// Carriage returns at the end of a hand-edited list line are not carried into the file
// again, so saving the settings twice gives the same file.
TEST(SettingsFile, CarriageReturnsEndingAListLineAreNotWritten) {
    Settings s;
    s.paymentList = "Cash|\r\r\r\n";
    std::ostringstream first;
    writeSettings(first, s);
    // The newlines on both sides make Cash| a whole line, so a carriage return left before the
    // line end would fail the search.
    EXPECT_NE(first.str().find("\nCash|\n"), std::string::npos);
    std::ostringstream second;
    writeSettings(second, readText(first.str()));
    EXPECT_EQ(second.str(), first.str());
}

TEST(ListSplit, SkipsEmptyFieldsAndStopsAtTenEntries) {
    // Empty fields take up no slot, so a and b land in slots 0 and 1, and the newline after the
    // last bar is not an entry either.
    EntryArray names = listEntries("||a|||b|\n");
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[1], "b");
    EXPECT_EQ(names[2], "");

    std::string eleven;
    // Makes m0 to m10: m9 fills the tenth slot, and m10 is one more than the split takes.
    for (int i = 0; i < 11; ++i) eleven += "m" + std::to_string(i) + "|";
    names = listEntries(eleven);
    EXPECT_EQ(names[9], "m9");
}

// List lines are written where they are read: every entry, an empty one included, followed
// by a bar; a name whose charge line is missing keeps the charge it had.
TEST(ListLine, WritesWhatTheSplitReadsBack) {
    EXPECT_EQ(listLine({"Amex", "", "VISA"}), "Amex||VISA|\n");
    EXPECT_EQ(listLine({}), "\n");
    std::vector<std::string> eleven(11, "m");
    // Eleven names go in and ten are written, as many as the split reads back.
    EXPECT_EQ(listLine(eleven), "m|m|m|m|m|m|m|m|m|m|\n");
    // Charges go by position, not by name. Post takes the new 4.50; Courier comes second without a
    // new charge and keeps 2, which belonged to B in the old line; Van has neither and gets an
    // empty charge.
    EXPECT_EQ(pairListLine({"Post", "Courier", "Van"}, {"4.50"}, "A|1|B|2|\n"),
              "Post|4.50|Courier|2|Van||\n");
}

// A window takes a decimal comma only where it cannot be anything else; what it does not take
// is left for the plain-number checks to refuse.
TEST(WindowAmount, TakesOneDecimalCommaBetweenDigits) {
    // Only the first three rows change: their comma is the sole separator and has a digit directly
    // on each side. 1.234,50 also has a dot, 4,9,0 has two commas and 4, 90 has a space after the
    // comma, so they stay as typed. Spaces around the amount are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"4,90", "4.90"},
        {"12,5", "12.5"},
        {" 0,07 ", " 0.07 "},
        {"4.90", "4.90"},
        {"1.234,50", "1.234,50"},
        {"4,9,0", "4,9,0"},
        {",90", ",90"},
        {"4,", "4,"},
        {"4, 90", "4, 90"},
        {"-1", "-1"},
        {"", ""},
        {"a,b", "a,b"},
    };
    for (const auto& [typed, kept] : cases) EXPECT_EQ(windowAmount(typed), kept) << typed;
}

// Runs each test in a fresh directory with a fresh per-user configuration directory.
class IniLocation : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root / "cwd");
        fs::create_directories(root / "config");
        // Must be saved before the next line changes it, or TearDown would have nowhere to go back
        // to.
        saved = fs::current_path();
        fs::current_path(root / "cwd");
        // Points the per-user settings into the temporary folder, so a test neither reads nor
        // overwrites those of the person running it.
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    // Runs before the members are destroyed, so the process has left root by the time root goes.
    void TearDown() override { fs::current_path(saved); }
    static void writeFile(const fs::path& p, const std::string& text) {
        // An ofstream does not create missing folders, so they are made first.
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    TempDir root;
    fs::path saved;
};

TEST_F(IniLocation, NoFileAnywhereGivesDefaultsAndExitCreatesTheUserFile) {
    Settings s;
    readSettingsFile(s);
    // Even when no file was found, iniFile names the place where one will be written: the user's
    // folder, not the current directory.
    EXPECT_EQ(s.iniFile, (root / "config" / "trolvane" / "trolvane.ini").string());
    EXPECT_EQ(s.helpFile, (root / "cwd" / "zqvbasic.hlp").string());
    EXPECT_EQ(s.currencySymbol, "$");

    // SetUp made config but not the trolvane folder inside it, so that folder has to be created
    // along the way.
    ASSERT_TRUE(writeSettingsFile(s));
    std::ifstream in(s.iniFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), join(defaultLines()));
    EXPECT_FALSE(fs::exists(root / "cwd" / "trolvane.ini"));
}

TEST_F(IniLocation, FileInTheCurrentDirectoryWins) {
    auto lines = defaultLines();
    lines[kCurrency - 1] = "currencySymbol=EUR\n";
    writeFile(root / "cwd" / "trolvane.ini", join(lines));
    // The two files differ in their currency alone, so the value read tells which one was taken.
    lines[kCurrency - 1] = "currencySymbol=CHF\n";
    writeFile(root / "config" / "trolvane" / "trolvane.ini", join(lines));

    Settings s;
    readSettingsFile(s);
    EXPECT_EQ(s.iniFile, (root / "cwd" / "trolvane.ini").string());
    EXPECT_EQ(s.currencySymbol, "EUR");

    s.currencySymbol = "\xA3";
    ASSERT_TRUE(writeSettingsFile(s));
    Settings again;
    readSettingsFile(again);
    EXPECT_EQ(again.currencySymbol, "\xA3");
    // directory_iterator returns entries in no fixed order, so they are put into a set for the
    // comparison.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "cwd"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"trolvane.ini", "trolvane-choices.ini"}))
        << "no temporary file is left beside them";
}

TEST_F(IniLocation, ChoicesLiveBesideTheSettingsFileWhichKeepsItsBytes) {
    Settings s;
    readSettingsFile(s);
    EXPECT_FALSE(s.recordOrders);
    EXPECT_FALSE(s.checkPrices);
    EXPECT_EQ(s.ordersFolder, "../trolvane-orders");
    s.recordOrders = true;
    s.ordersFolder = "/srv/shop orders";
    s.ordersGroup = "shop";
    ASSERT_TRUE(writeSettingsFile(s));

    std::ifstream in(s.iniFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The three choices changed above leave no trace in the settings file; they come back below
    // through the choices file.
    EXPECT_EQ(text.str(), join(defaultLines()));

    Settings again;
    readSettingsFile(again);
    EXPECT_TRUE(again.recordOrders);
    EXPECT_FALSE(again.checkPrices);
    EXPECT_EQ(again.ordersFolder, "/srv/shop orders");
    EXPECT_EQ(again.ordersGroup, "shop");
}

// The mail choices and the page style are written only when they differ from their defaults,
// so a choices file of an earlier version keeps its lines.
TEST_F(IniLocation, MailChoicesAreKeptWhenSet) {
    Settings s;
    readSettingsFile(s);
    EXPECT_EQ(s.orderMailKey, "");
    EXPECT_EQ(s.acknowledgementsPerHour, 20);
    ASSERT_TRUE(writeSettingsFile(s));
    const fs::path choices = choicesFile(s.iniFile);
    std::ifstream in(choices, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // These four lines are written even at their default values, and an empty group leaves nothing
    // after its equals sign.
    EXPECT_EQ(text.str(),
              "RecordOrders=0\nCheckPrices=0\nOrdersFolder=../trolvane-orders\nOrdersGroup=\n");

    s.orderMailKey = "/home/owner/key.asc";
    s.acknowledgementsPerHour = 5;
    s.pageStyle = PageStyle::Current;
    s.taxPerProduct = true;
    s.pricesIncludeTax = true;
    ASSERT_TRUE(writeSettingsFile(s));
    Settings again;
    readSettingsFile(again);
    EXPECT_EQ(again.orderMailKey, "/home/owner/key.asc");
    EXPECT_EQ(again.acknowledgementsPerHour, 5);
    EXPECT_EQ(again.pageStyle, PageStyle::Current);
    EXPECT_TRUE(again.taxPerProduct);
    EXPECT_TRUE(again.pricesIncludeTax);
}

// The Create-CGI form's choices that the settings file has no line for: one line each, only
// when changed; a subject stays one line.
TEST_F(IniLocation, FormChoicesAreKeptWhenChanged) {
    Settings s;
    readSettingsFile(s);
    s.language = Language::German;
    s.webServer = ServerKind::WindowsNT;
    // Everything from the line break on is dropped; otherwise the second half would become a line
    // of its own in the choices file.
    s.ownerMailSubject = "New order\nBcc: x@y";
    ASSERT_TRUE(writeSettingsFile(s));
    std::ifstream in(choicesFile(s.iniFile), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "RecordOrders=0\nCheckPrices=0\nOrdersFolder=../trolvane-orders\nOrdersGroup=\n"
              "Language=German\nWebServer=NT\nOwnerMailSubject=New order\n");
    Settings again;
    readSettingsFile(again);
    EXPECT_EQ(again.language, Language::German);
    EXPECT_EQ(again.webServer, ServerKind::WindowsNT);
    EXPECT_EQ(again.ownerMailSubject, "New order");
    // This subject was not changed, so the file has no line for it and reading leaves the default
    // in place.
    EXPECT_EQ(again.shopperMailSubject, Settings{}.shopperMailSubject);
}

TEST_F(IniLocation, UnwritablePlaceReportsFailure) {
    Settings s;
    s.iniFile = (root / "cwd" / "no-such-dir-file").string();
    // The file x keeps the directory from being empty, so no file can be renamed over it. Unlike
    // missing permissions, this also stops a test run as root.
    writeFile(root / "cwd" / "no-such-dir-file" / "x", "");  // a directory in the way
    EXPECT_FALSE(writeSettingsFile(s));
}

}  // namespace
