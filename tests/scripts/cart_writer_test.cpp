// The writer's output as text: settings placed into the script, quoting, the
// routines' order, and every variant of the script accepted by perl.
#include <functional>
#include <regex>
#include <sstream>
#include <streambuf>

#include "cgi/cart_script.h"
#include "cgi/cart_script_options.h"
#include "cgi/perl_quote.h"
#include "tests/support/cgi_harness.h"

namespace trolvane::test {
namespace {

// Turns a choice into one character for the script names of the compile check.
std::string flag(bool on) {
    return on ? "1" : "0";
}

// Takes the settings through cartScriptOptions() and the writer, and returns the script as one
// string. EXPECT is used because the ASSERT macros return without a value and cannot stand in a
// function that returns one; after a failed write the caller still gets whatever text was written.
std::string scriptText(const Settings& s) {
    std::ostringstream out;
    EXPECT_TRUE(writeCartScript(out, cartScriptOptions(s)));
    return out.str();
}

// Starting point of the script tests: two addresses, and defaults for the rest. The expected lines
// and the golden files depend on these defaults, so a changed default shows up in many tests at
// once.
Settings shopSettings() {
    Settings s;
    s.orderEmail = "sales@shop.example";
    s.enquiryEmail = "info@shop.example";
    return s;
}

// Compares whole lines, blanks included: the expected $tmpDir line below ends in a blank and would
// not be found without it.
bool hasLine(const std::string& text, const std::string& line) {
    const auto all = lines(text);
    return std::find(all.begin(), all.end(), line) != all.end();
}

TEST(PerlQuoting, ValuesReadBackAsTyped) {
    struct Case {
        std::string typed, quoted;
    };
    // The quoted column is the inside of a double-quoted Perl string. There "$" and "@" would
    // start a variable and a quote would end the string, so each gets a backslash, and a backslash
    // is doubled. A tab turns into \x09, while a byte above ASCII such as \xE9 passes unchanged.
    const Case cases[] = {
        {"Order from the web", "Order from the web"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\mail\\blat", "C:\\\\mail\\\\blat"},
        {"US$ 5 @ home", "US\\$ 5 \\@ home"},
        {"tab\there", "tab\\x09here"},
        {"Caf\xE9", "Caf\xE9"},
    };
    for (const auto& c : cases) EXPECT_EQ(perlString(c.typed), c.quoted) << c.typed;
}

TEST(PerlQuoting, FirstSpecialRuleForCurrencyAndAddresses) {
    struct Case {
        std::string typed;
        char special;
        std::string quoted;
    };
    // Unlike perlString(), this rule drops the text from the blank on: "US$ 5" gives "US\$" and
    // "sales@shop x" gives "sales\@shop". A value without the special character, such as "DM",
    // comes back unchanged, and a dollar that already has its backslash does not get a second one.
    const Case cases[] = {
        {"$", '$', "\\$"},
        {"US$ 5", '$', "US\\$"},
        {"DM", '$', "DM"},
        {"\\$", '$', "\\$"},  // already escaped: left as it is
        {"sales@shop", '@', "sales\\@shop"},
        {"sales@shop x", '@', "sales\\@shop"},
        {"a\"b@c", '@', "a\\\"b\\@c"},  // a quote would end the string
        {"x@y@z", '@', "x\\@y\\@z"},    // so would a second "@"
        {"\xA3", '$', "\xA3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(perlStringFirstSpecial(c.typed, c.special), c.quoted) << c.typed;
}

// The Unix script opens with the interpreter line. The NT script has none, so its title moves up
// from the second line to the first.
TEST(CartScriptText, HeadOnUnixAndNt) {
    Settings s = shopSettings();
    auto text = lines(scriptText(s));
    EXPECT_EQ(text.at(0), "#!/usr/local/bin/perl");
    EXPECT_EQ(text.at(1), "# Start of the Perl script - Velquist Shopping Cart v 2.9 - English");
    EXPECT_EQ(text.at(2), "");
    s.webServer = ServerKind::WindowsNT;
    text = lines(scriptText(s));
    EXPECT_EQ(text.at(0), "# Start of the Perl script - Velquist Shopping Cart v 2.9 - English");
}

TEST(CartScriptText, SettingsBlockLines) {
    struct Case {
        std::string name;
        // Applied to fresh shop settings for each row, so no row sees the changes of another.
        std::function<void(Settings&)> change;
        // The order counts: these lines must follow each other in the script as they do here,
        // though other lines may stand between them.
        std::vector<std::string> present;
        // Must not appear as a whole line anywhere in the script, not only in the settings block.
        std::vector<std::string> absent;
    };
    // Order recording is off in these rows, so the $docRoot and $ordersDir lines are expected with
    // a leading "#", as Perl comments. The NT row swaps the date command for a fixed text, and the
    // sendmail path must be gone.
    const Case cases[] = {
        {"defaults",
         [](Settings&) {},
         {"$processTime = `/bin/date`; $processTime =~ s/\\n//g ;",
          "$currency = \"\\$\";",
          "$mailprogram = \"/usr/lib/sendmail\";",
          "$Enquiry_email=\"info\\@shop.example\";",
          "$Owner_name = \"\";",
          "$enquiry_phone = \"\";",
          "$enquiry_fax = \"\";",
          "$acknowledgement = \"<H2>Thank you for your order.</H2><H3>We will contact you "
          "shortly.</H3>\";",
          "$mailAckMsgFile = \"thanks.msg\";",
          "$cumulOrdersFile = \"$ENV{'DOCUMENT_ROOT'}/../trolvane-orders/forminp.txt\";",
          "$display_table_each_time = \"Yes\";",
          "$RefreshHTML = \"/\";",
          "$Form_subject_owner = \"Order from the web\";",
          "$Form_subject_user = \"Copy of order via Internet\";",
          "$DisplayMailContentToUser = \"Yes\";",
          "@allowedVendors = (\"sales\\@shop.example\");  # further vendor addresses may be added "
          "to this list",
          "#$docRoot = $ENV{'DOCUMENT_ROOT'};",
          "#$ordersDir = \"$docRoot/Zqv\";",
          "#$ordersDir =~ s/\\/\\//\\//g;  # Remove any double slashes;",
          "$tmpDir = \"/tmp\"; ",
          "$|=1;",
          "&do_main;",
          "sleep(1);",
          "# ***** End of the Perl Script file. *****"},
         {"$processTime = \"Not available\";"}},
        {"Windows NT server",
         [](Settings& s) { s.webServer = ServerKind::WindowsNT; },
         {"$processTime = \"Not available\";"},
         {"$processTime = `/bin/date`; $processTime =~ s/\\n//g ;",
          "$mailprogram = \"/usr/lib/sendmail\";"}},
        {"currency DM, no enquiry address, own orders directory",
         [](Settings& s) {
             // "DM" holds no dollar sign and is placed without a backslash, unlike the default
             // "\$".
             s.currencySymbol = "DM";
             s.enquiryEmail = "";
             // A directory given outright takes the place of the one built from $docRoot, so the
             // $docRoot line must disappear with it.
             s.ordersDir = "/srv/orders";
         },
         {"$currency = \"DM\";", "#$ordersDir = \"/srv/orders\";"},
         {"#$docRoot = $ENV{'DOCUMENT_ROOT'};"}},
        {"enquiry address beginning with @",
         [](Settings& s) { s.enquiryEmail = "@shop.example"; },
         {},
         {"$Enquiry_email=\"\\@shop.example\";"}},
        {"optional lines off",
         [](Settings& s) {
             // Each of these choices owns a line of the settings block, and switching it off must
             // remove the line, not leave it with an empty value.
             s.showAcknowledgement = s.mailThankYouNote = s.collectOrders = false;
             s.pageRefresh = s.showMailedOrder = s.showCartAfterEachAdd = false;
         },
         {},
         {"$acknowledgement = \"<H2>Thank you for your order.</H2><H3>We will contact you "
          "shortly.</H3>\";",
          "$mailAckMsgFile = \"thanks.msg\";", "$cumulOrdersFile = \"forminp.txt\";",
          "$display_table_each_time = \"Yes\";", "$RefreshHTML = \"/\";",
          "$DisplayMailContentToUser = \"Yes\";"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = shopSettings();
        c.change(s);
        const std::string text = scriptText(s);
        for (const auto& line : c.present) EXPECT_TRUE(hasLine(text, line)) << line;
        for (const auto& line : c.absent) EXPECT_FALSE(hasLine(text, line)) << line;
        // The settings block holds its lines in their order.
        std::size_t at = text.find("\nsub do_main");
        // The search starts at do_main and moves on with each line found, so a line that stands
        // too early counts as missing.
        for (const auto& line : c.present) {
            const std::size_t found = text.find("\n" + line + "\n", at);
            EXPECT_NE(found, std::string::npos) << "out of order: " << line;
            // Only the newline before the match is skipped. The one that ends the line stays
            // available as the start of the next: a ten-character line whose leading newline is at
            // 100 ends with the newline at 111, and the search goes on from 101. After a miss the
            // position stays, so one absent line does not make the later ones fail.
            at = found == std::string::npos ? at : found + 1;
        }
        EXPECT_TRUE(text.ends_with("sleep(1);\n\n# ***** End of the Perl Script file. *****\n\n"));
        // Scripts for the NT server are written with plain newlines too.
        EXPECT_FALSE(contains(text, "\r"));
    }
}

TEST(CartScriptText, TaxAndDeliveryOptionLinesFixedAtWritingTime) {
    Settings s = shopSettings();
    // Names and rates alternate between bars. A rate of -1 stands for a charge settled later and
    // is printed without a figure, while 0 is a real rate and prints as "(0%)".
    s.taxList = "Tax Exempt|0|Tax to be calculated later|-1|VAT|17.5|\n";
    const std::string text = scriptText(s);
    // The options are matched as one run of text up to the closing tag, so a changed order or an
    // extra option at the end fails as well.
    EXPECT_TRUE(contains(text,
                         "<OPTION VALUE=0>Tax Exempt (0%)\n"
                         "<OPTION VALUE=-1>Tax to be calculated later\n"
                         "<OPTION VALUE=17.5>VAT (17.5%)\n"
                         "</SELECT><p>\n"));
    // These lines come from the default delivery list. An amount stands in brackets without a
    // percent sign, and -1 again shows no figure.
    EXPECT_TRUE(contains(text,
                         "<OPTION VALUE=0>Free Delivery (0)\n"
                         "<OPTION VALUE=-1>Charge to be calculated later\n"
                         "</SELECT><p>\n"));
}

TEST(CartScriptText, RoutinesInTheirOrder) {
    // Routines that are not named here are ignored further down, so a choice can bring its own
    // without a change to this list. A new routine that belongs in every script should be added at
    // its place.
    const std::vector<std::string> expected = {"reformat",
                                               "Get_fields",
                                               "GetSponsorCookie",
                                               "Get_CookieValue",
                                               "MakeTheOrderproducts",
                                               "Make_NewCookie",
                                               "Make_NewCookieToUpdate",
                                               "Set_NewCookie",
                                               "DelCookieFile",
                                               "DelCookie",
                                               "Monify",
                                               "Display_Table",
                                               "Add_to_sc",
                                               "Disp_sc",
                                               "Reset_sc",
                                               "Update_sc",
                                               "MakeOrderNumber",
                                               "ErrorExit",
                                               "find_whereis",
                                               "try_othermailers",
                                               "FinishThisOrder",
                                               "Make_Order",
                                               "PutHeadersInMailFile",
                                               "WriteOrderDetails",
                                               "MailAckMsg",
                                               "MailTheOrder",
                                               "Display_SuccessMessage",
                                               "MakeExpiryDate",
                                               "MakePermCookie",
                                               "Set_NewPermCookie",
                                               "ErrorWritingDBS",
                                               "RecordDatabase",
                                               "ErrorSendOrder",
                                               "Send_order",
                                               "Display_OrderForm",
                                               "Prep_order",
                                               "Fail_exit",
                                               "Fetch_DatabaseInfo",
                                               "Get_StatusCookieValue",
                                               "Order_status",
                                               "noOrdersDir",
                                               "CreateOrdersDir",
                                               "noTmpDir",
                                               "GetDirs",
                                               "do_main"};
    // With the choices beyond them, the script's own routines move after __END__; these stay.
    for (int variant = 0; variant < 4; ++variant) {
        // Bit 0 of the variant picks the server and bit 1 the extra choices: variant 3 is an NT
        // script with price check, order recording and stock list all on.
        const int server = variant & 1;
        Settings s = shopSettings();
        s.webServer = server == 0 ? ServerKind::Unix : ServerKind::WindowsNT;
        s.checkPrices = s.recordOrders = s.stockList = variant & 2;
        std::vector<std::string> defined;
        // Matches a routine only when "sub", the name and the opening brace fill the whole line,
        // so that form of the line has to be kept in the script.
        const std::regex sub(R"(^sub (\w+) \{$)");
        for (const auto& line : lines(scriptText(s))) {
            std::smatch m;
            // Routines behind the marker are not compiled with the script, so a listed routine
            // that moved there counts as missing.
            if (line == "__END__")
                break;
            if (std::regex_match(line, m, sub))
                defined.push_back(m[1]);
        }
        // Keeps the order in which the script defines the routines. A routine that is missing,
        // moved or defined twice therefore makes this list differ from the expected one.
        std::vector<std::string> listed;
        for (const auto& name : defined)
            if (std::find(expected.begin(), expected.end(), name) != expected.end())
                listed.push_back(name);
        auto want = expected;
        // The NT script has no use for the two routines named here, so they are taken out of the
        // expected list and must be absent from the script as well.
        if (server == 1)
            std::erase_if(
                want, [](const auto& n) { return n == "find_whereis" || n == "try_othermailers"; });
        EXPECT_EQ(listed, want) << variant;
    }
}

// A script with choices beyond the classic one keeps its own routines that only some requests
// need after __END__: the script compiles quietly without them, and they compile with it.
TEST(CartScriptText, RoutinesCompiledOnFirstCallCompileWithTheScript) {
    // The process number keeps test programs that run at the same time out of each other's folder.
    const std::string checkDir =
        (fs::temp_directory_path() / ("trolvane-later-" + std::to_string(getpid()))).string();
    fs::create_directories(checkDir);
    // A choice changes the writer's options, not the settings, and is applied after the settings
    // have been converted.
    struct Choice {
        const char* name;
        std::function<void(CartScriptOptions&)> set;
    };
    // Each row has its own name because it becomes part of the file name. The full orders folder
    // is a row of its own, as a full path needs no document root in front of it. The last row
    // combines several choices but leaves online payment and prices including tax to the rows that
    // set them.
    const Choice choices[] = {
        {"prices", [](CartScriptOptions& o) { o.checkPrices = true; }},
        {"record", [](CartScriptOptions& o) { o.recordOrders = true; }},
        {"full-orders-folder",
         [](CartScriptOptions& o) {
             o.recordOrders = true;
             o.ordersFolder = "/var/lib/shop-orders";
         }},
        {"stock", [](CartScriptOptions& o) { o.stockList = true; }},
        {"pay-online",
         [](CartScriptOptions& o) {
             o.recordOrders = true;
             o.payOnline = {.provider = PaymentProvider::Stripe,
                            .live = false,
                            .currencyCode = "JPY",
                            .scriptUrl = "https://shop.example/cart.cgi"};
         }},
        {"sealed-mail", [](CartScriptOptions& o) { o.orderMailKeyFile = "owner.asc"; }},
        {"tax-per-product",
         [](CartScriptOptions& o) {
             o.chargeTax = true;
             o.taxPerProduct = true;
             o.pricesIncludeTax = true;
         }},
        {"all",
         [](CartScriptOptions& o) {
             o.checkPrices = o.recordOrders = o.stockList = o.chargeTax = o.taxPerProduct = true;
             o.orderMailKeyFile = "owner.asc";
         }},
    };
    // Eight choices on two servers give sixteen scripts for each language, and each is compiled
    // twice: once as written and once with the marker taken out.
    for (const auto& [language, languageText] : kLanguages)
        for (const ServerKind server : {ServerKind::Unix, ServerKind::WindowsNT})
            for (const Choice& choice : choices) {
                Settings s = shopSettings();
                s.language = language;
                s.webServer = server;
                CartScriptOptions options = cartScriptOptions(s);
                choice.set(options);
                const std::string name = std::string(languageText) +
                                         (server == ServerKind::Unix ? "-unix-" : "-nt-") +
                                         choice.name;
                SCOPED_TRACE(name);
                std::ostringstream out;
                ASSERT_TRUE(writeCartScript(out, options));
                const std::string text = out.str();
                const std::size_t end = text.find("\n__END__\n");
                // The positions below are counted from the marker, so a script without it has to
                // stop the test here.
                ASSERT_NE(end, std::string::npos);
                const fs::path script = fs::path(checkDir) / (name + ".cgi");
                const fs::path whole = fs::path(checkDir) / (name + "-whole.cgi");
                writeFile(script, text);
                // Only the marker line is dropped. The marker with its two newlines is nine
                // characters long: if it begins at 500, the first part keeps the newline at 500
                // and the second part starts at 509. The routines behind it thus become ordinary
                // code that perl compiles.
                writeFile(whole, text.substr(0, end + 1) + text.substr(end + 9));
                const ProgramRun run =
                    runProgram({perlProgram(), "-wc", script.string()}, {"PATH=/usr/bin:/bin"});
                // The error output must be this one line and nothing else, so a single warning
                // under -w already fails the check.
                EXPECT_EQ(run.err, script.string() + " syntax OK\n");
                // Without -w this run is about whether the later routines compile at all, since
                // perl does not read them as code in the first run.
                const ProgramRun wholeRun =
                    runProgram({perlProgram(), "-c", whole.string()}, {"PATH=/usr/bin:/bin"});
                EXPECT_EQ(wholeRun.err, whole.string() + " syntax OK\n");
            }
    // After a failure the folder is left in place, so that the scripts named in the messages can
    // be opened and compiled by hand.
    if (!testing::Test::HasFailure())
        fs::remove_all(checkDir);
}

TEST(CartScriptText, OrderRecordingAndStatusQueryAreSwitchedOff) {
    // With the default settings the calls that record orders and answer status queries are still
    // in the script, but behind a "#" in the first column.
    const auto text = lines(scriptText(shopSettings()));
    for (const std::string line :
         {"#   &RecordDatabase;", "#      &RecordDatabase;", "#   &GetDirs;",
          "#   if ($sc_action eq \"ordr_status\")   { &Order_status; }"})
        EXPECT_EQ(std::count(text.begin(), text.end(), line),
                  line == "#      &RecordDatabase;" ? 2 : 1)
            << line;
}

// Every combination of the choices that pick lines of the script, in every language.
TEST(CartScriptText, EveryVariantPassesPerlCompileCheck) {
    const TempDir checkDir;
    // Both lists are read with the same index, so their order must agree. The third program is a
    // path with backslashes and a colon, which could not go into a file name; hence the separate
    // names.
    const std::string mailers[] = {"postmail", "blat", "C:\\Mail\\mailer.exe"};
    const std::string mailerNames[] = {"postmail", "blat", "other"};
    for (const auto& [language, languageText] : kLanguages) {
        // The Windows NT mail programs (bits 5 and 6) read no text: English covers them.
        const int variants = language == Language::English ? 96 : 32;
        // Each bit switches one choice. For example 37 is 32 + 4 + 1: an NT server with delivery
        // shown, no tax, catalogue numbers visible, cards offered if the default list has some,
        // and "blat" as the mail program.
        for (int bits = 0; bits < variants; ++bits) {
            Settings s = shopSettings();
            s.language = language;
            const bool nt = bits & 1;
            s.webServer = nt ? ServerKind::WindowsNT : ServerKind::Unix;
            s.chargeTax = bits & 2;
            s.showDelivery = bits & 4;
            s.hideCatalogueNumbers = bits & 8;
            // This bit empties the list of cards, so it turns the card choice off where the other
            // bits turn theirs on. The file name takes the result from offersCards() and not from
            // the bit.
            if (bits & 16)
                s.cardTypeList = "\n";
            s.ntMailProgram = mailers[bits >> 5];
            // Every choice goes into the name, so each variant has a file of its own and a failure
            // message tells which settings to use.
            const std::string name = std::string(languageText) + (nt ? "-nt-" : "-unix-") +
                                     mailerNames[bits >> 5] + "-tax" + flag(s.chargeTax) +
                                     "-delivery" + flag(s.showDelivery) + "-hide" +
                                     flag(s.hideCatalogueNumbers) + "-cards" + flag(offersCards(s));
            const fs::path file = checkDir / (name + ".cgi");
            const std::string text = scriptText(s);
            writeFile(file, text);
            EXPECT_TRUE(
                hasLine(text, "# Start of the Perl script - Velquist Shopping Cart v 2.9 - " +
                                  std::string(languageText)))
                << name;
            const ProgramRun run =
                runProgram({perlProgram(), "-c", file.string()}, {"PATH=/usr/bin:/bin"});
            // The error text is part of the message because perl names the line that it rejects
            // there.
            EXPECT_EQ(run.status, 0) << name << "\n" << run.err;
            EXPECT_TRUE(contains(run.err, "syntax OK")) << name;
        }
    }
}

// Every script as a whole, for each language, server and choice of order recording and
// price checks: a change anywhere in the script shows as a change of these files.
TEST(CartScriptText, EveryVariantMatchesItsGolden) {
    // Two servers, with recording and price check each on or off, give eight golden files for each
    // language. A new language needs its eight files before this test can pass.
    for (const auto& [language, languageText] : kLanguages)
        for (const ServerKind server : {ServerKind::Unix, ServerKind::WindowsNT})
            for (const bool record : {false, true})
                for (const bool checkPrices : {false, true}) {
                    Settings s = shopSettings();
                    s.language = language;
                    s.webServer = server;
                    s.recordOrders = record;
                    s.checkPrices = checkPrices;
                    // The name selects the golden file. A choice that is off adds nothing, so the
                    // plain English script for Unix has only the language and "-unix" before
                    // ".cgi".
                    const std::string name =
                        std::string(languageText) + (server == ServerKind::Unix ? "-unix" : "-nt") +
                        (record ? "-record" : "") + (checkPrices ? "-prices" : "") + ".cgi";
                    SCOPED_TRACE(name);
                    expectGolden(fs::path("tests/scripts/expected/scripts") / name, scriptText(s));
                }
}

// A stream buffer that takes nothing. It sets up no space to write into, so the first character
// already goes to overflow(), whose end-of-file answer makes the stream fail.
class FailingBuffer : public std::streambuf {
  protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// The translated pages hold letters beyond ASCII: every page of those scripts names its
// character set; the English script's headers stay as they were.
TEST(CartScriptText, TranslatedPagesNameTheirCharacterSet) {
    for (const auto& [language, name] : kLanguages) {
        SCOPED_TRACE(name);
        Settings s = shopSettings();
        s.language = language;
        const std::string text = scriptText(s);
        // The character set is optional in the pattern, so a header without it is still found and
        // then fails the comparison below. A pattern that required it would pass over exactly the
        // headers that lack it.
        const std::regex header("Content-type: text/html(; charset=windows-1252)?");
        std::size_t headers = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), header), end; it != end; ++it) {
            ++headers;
            // For the English script the optional group takes no part in the match and reads as an
            // empty string, which is the value expected there.
            EXPECT_EQ((*it)[1].str(),
                      language == Language::English ? "" : "; charset=windows-1252");
        }
        // Without a lower limit the test would pass on a script in which the pattern finds no
        // header at all.
        EXPECT_GT(headers, 10u);
    }
}

TEST(CartScriptText, WriteFailureIsReported) {
    // The buffer is declared before the stream that points to it, so it is destroyed after it.
    FailingBuffer buffer;
    std::ostream out(&buffer);
    // The writer has to report a failed stream through its result, since a stream throws nothing
    // by default and a cut-off script would otherwise pass for a complete one.
    EXPECT_FALSE(writeCartScript(out, cartScriptOptions(shopSettings())));
}

}  // namespace
}  // namespace trolvane::test
