// The administration writers' output as text: the page, the script's settings block,
// both variants accepted by perl, the owner password's digest and the jobs.
#include <cstdlib>
#include <regex>
#include <sstream>

#include "admin/admin_job.h"
#include "admin/admin_page.h"
#include "admin/admin_password.h"
#include "admin/admin_script.h"
#include "admin_harness.h"
#include "tests/support/cli_runner.h"

namespace trolvane::test {
namespace {

std::string pageText(std::string_view action) {
    std::ostringstream out;
    EXPECT_TRUE(writeAdminPage(out, action));
    return out.str();
}

std::string scriptText(const Settings& s, const std::string& digest = "$6$salt$digest") {
    std::ostringstream out;
    EXPECT_TRUE(writeAdminScript(out, adminScriptOptions(s, digest)));
    return out.str();
}

// Runs perl with the password on its standard input and the program's arguments.
ProgramRun perlWithInput(const std::string& code, const std::vector<std::string>& args,
                         const std::string& input) {
    std::vector<std::string> argv = {perlProgram(), "-e", code};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, {"PATH=/usr/bin:/bin"}, input);
}

TEST(AdminPage, MatchesGolden) {
    const fs::path golden = sourceDir() / "tests/scripts/expected/salesadm.html";
    const std::string text = pageText("salesadm.cgi");
    if (const char* update = std::getenv("TROLVANE_UPDATE_GOLDEN"); update && *update == '1')
        writeFile(golden, text);
    EXPECT_EQ(text, readFile(golden)) << "run with TROLVANE_UPDATE_GOLDEN=1 and review it";
    EXPECT_EQ(lines(text).size(), 64u);
}

TEST(AdminPage, ActionIsSafeInItsAttribute) {
    const std::string text = pageText("/cgi-bin/a\"b<c>&'d.cgi");
    const std::string action =
        R"(<Form Method=Post Action="/cgi-bin/a&quot;b&lt;c&gt;&amp;&#39;d.cgi">)";
    std::size_t forms = 0;
    for (const auto& line : lines(text)) {
        if (line.starts_with("<Form ")) {
            EXPECT_EQ(line, action);
        }
        forms += line.starts_with("<Form ");
    }
    EXPECT_EQ(forms, 3u);
}

TEST(AdminScriptText, SettingsBlock) {
    struct Case {
        std::string name;
        ServerKind server;
        std::string email;
        std::vector<std::string> block;
    };
    const std::vector<std::string> common = {
        "$enquiry_phone = \"555 0100\";",
        "$enquiry_fax = \"\";",
        "$processedOrderFile = \"orders.txt\";",
        "$docRoot = $ENV{'DOCUMENT_ROOT'};",
        "$ordersDir = \"$docRoot/../trolvane-orders\";",
        "$ordersDir =~ s/\\/\\//\\//g;  # Remove any double slash;",
        "$|=1;",
        "&do_main;",
        "sleep(1);",
        "",
        "# ***** End of the Perl Script file. *****",
        ""};
    const Case cases[] = {
        {"UNIX",
         ServerKind::Unix,
         "info@shop.example",
         {"$processTime = `/bin/date`; $processTime =~ s/\\n//g ;",
          "$recorded_password = '$6$salt$digest';", "$mail = \"/usr/sbin/sendmail\";",
          "$Enquiry_email = \"info\\@shop.example\";", "$Owner_email = $Enquiry_email;",
          "$Owner_name = \"Tea \\\"&\\\" \\$ons\";"}},
        {"Windows NT, an address without @",
         ServerKind::WindowsNT,
         "info",
         {"$processTime = \"Not available\";", "$recorded_password = '$6$salt$digest';",
          "$Enquiry_email = \"info\";", "$Owner_email = $Enquiry_email;",
          "$Owner_name = \"Tea \\\"&\\\" \\$ons\";"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.webServer = c.server;
        s.unixMailProgram = "/usr/sbin/sendmail";
        s.enquiryEmail = c.email;
        s.enquiryPhone = "555 0100";
        s.shopName = "Tea \"&\" $ons";
        auto want = c.block;
        want.insert(want.end(), common.begin(), common.end());
        const auto all = lines(scriptText(s));
        ASSERT_GE(all.size(), want.size());
        EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<long>(want.size()), all.end()),
                  want);
        EXPECT_EQ(all.at(0), c.server == ServerKind::Unix ? "#!/usr/local/bin/perl"
                                                          : "# Start of the Perl script:");
    }
}

// Settings that need quoting, on both servers; the NT script carries no mail routines, and
// perl -w finds nothing to warn about in the settings only they use.
TEST(AdminScriptText, BothVariantsPassPerlCompileCheck) {
    const TempDir checkDir;
    for (const auto& [server, language] : {std::pair{ServerKind::Unix, Language::English},
                                           std::pair{ServerKind::WindowsNT, Language::English},
                                           std::pair{ServerKind::Unix, Language::German},
                                           std::pair{ServerKind::Unix, Language::Spanish}}) {
        Settings s;
        s.webServer = server;
        s.language = language;
        s.shopName = "O'Brien \"Teas\" $1 @all \\";
        s.ordersFolder = "../orders $x";
        s.adminScriptAddress = "admin\".cgi?a=1&b=$2";
        s.enquiryEmail = "a\"b@c";
        const std::string text = scriptText(s, "sha256$1$s$00");
        const fs::path file = checkDir / ((server == ServerKind::Unix ? "unix-" : "nt-") +
                                          std::string(languageName(language)) + ".cgi");
        writeFile(file, text);
        const ProgramRun run =
            runProgram({perlProgram(), "-wc", file.string()}, {"PATH=/usr/bin:/bin"});
        EXPECT_EQ(run.status, 0) << file << "\n" << run.err;
        EXPECT_EQ(run.err, file.string() + " syntax OK\n");
        EXPECT_EQ(contains(text, "sub Notify_Customer_of_Update {"), server == ServerKind::Unix);
        EXPECT_EQ(contains(text, "sub try_othermailers {"), server == ServerKind::Unix);
        // The settings read back as typed.
        const ProgramRun values = runProgram(
            {perlProgram(), "-e",
             "do $ARGV[0]; print join(\"\\n\", $Owner_name // \"(none)\", $ordersDir, "
             "$Enquiry_email), \"\\n\";",
             file.string()},
            {"PATH=/usr/bin:/bin", "PERL5LIB=" + (sourceDir() / "tests/scripts").string(),
             "PERL5OPT=-MFixedClock", "DOCUMENT_ROOT=/srv/www"});
        const std::string owner = "O'Brien \"Teas\" $1 @all \\";
        EXPECT_EQ(values.out, owner + "\n/srv/www/../orders $x\na\"b@c\n") << values.err;
    }
}

// Both scripts as a whole, with a digest that stands for any.
TEST(AdminScriptText, BothVariantsMatchTheirGoldens) {
    for (const ServerKind server : {ServerKind::Unix, ServerKind::WindowsNT}) {
        Settings s;
        s.webServer = server;
        s.shopName = "Trolvane Teas";
        s.enquiryEmail = "info@shop.example";
        const std::string name =
            server == ServerKind::Unix ? "salesadm-unix.cgi" : "salesadm-nt.cgi";
        SCOPED_TRACE(name);
        expectGolden(fs::path("tests/scripts/expected/scripts") / name,
                     scriptText(s, server == ServerKind::Unix ? "$6$salt$digest"
                                                              : "pbkdf2-sha256$1$salt$00"));
    }
}

TEST(AdminPassword, Faults) {
    EXPECT_EQ(checkAdminPassword(""), AdminPasswordFault::Empty);
    EXPECT_EQ(checkAdminPassword("salt & pepper"), AdminPasswordFault::HoldsAmpersand);
    EXPECT_EQ(checkAdminPassword("open sesame"), AdminPasswordFault::None);
    EXPECT_EQ(checkAdminPassword(std::string(kMaxAdminPassword, 'x')), AdminPasswordFault::None);
    EXPECT_EQ(checkAdminPassword(std::string(kMaxAdminPassword + 1, 'x')),
              AdminPasswordFault::TooLong);
}

// What the script reads back from the form: each "%" group the browser made is decoded
// once, so a typed group stays as typed; only "&" reads as "and".
TEST(AdminPassword, AsTheScriptReadsIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"open sesame", "open sesame"},
        {"50%41", "50%41"},
        {"%2541", "%2541"},
        {"a&b", "aandb"},
        {"100%", "100%"},
        {"%zz+%4", "%zz+%4"},
        {"Caf\xE9", "Caf\xE9"},
    };
    for (const auto& [typed, read] : cases) EXPECT_EQ(passwordAsTheScriptReadsIt(typed), read);
}

TEST(AdminPassword, UnixDigestIsSaltedSha512CryptCheckedByPerl) {
    const auto first = adminPasswordDigest(ServerKind::Unix, "open sesame", perlProgram());
    const auto second = adminPasswordDigest(ServerKind::Unix, "open sesame", perlProgram());
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(
        std::regex_match(*first, std::regex(R"(\$6\$[./0-9A-Za-z]{16}\$[./0-9A-Za-z]{86})")))
        << *first;
    EXPECT_NE(first->substr(0, 20), second->substr(0, 20)) << "the salt is random";
    // Perl's own crypt, apart from the script's routine: every character counts, not
    // only the first eight.
    const std::string check =
        "my $p = do { local $/; <STDIN> }; print crypt($p, $ARGV[0]) eq $ARGV[0] ? 1 : 0;";
    EXPECT_EQ(perlWithInput(check, {*first}, "open sesame").out, "1");
    EXPECT_EQ(perlWithInput(check, {*first}, "open sesamE").out, "0");
}

TEST(AdminPassword, NtDigestIsPbkdf2HmacSha256) {
    const auto digest = adminPasswordDigest(ServerKind::WindowsNT, "open sesame", perlProgram());
    ASSERT_TRUE(digest);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        *digest, m, std::regex(R"(pbkdf2-sha256\$(\d+)\$([./0-9A-Za-z]{16})\$([0-9a-f]{64}))")))
        << *digest;
    EXPECT_EQ(std::stoul(m[1]), kPbkdf2Iterations);
    // RFC 8018's first block, computed here with Digest::SHA's HMAC alone.
    const std::string compute =
        "use Digest::SHA qw(hmac_sha256); my $p = do { local $/; <STDIN> }; "
        "my ($n, $salt) = @ARGV; my $u = hmac_sha256($salt . pack('N', 1), $p); my $t = $u; "
        "for (2 .. $n) { $u = hmac_sha256($u, $p); $t ^= $u; } print unpack('H*', $t);";
    EXPECT_EQ(perlWithInput(compute, {m[1], m[2]}, "open sesame").out, m[3].str());
}

TEST(AdminPassword, NoDigestWithoutPerlToConfirmIt) {
    EXPECT_FALSE(adminPasswordDigest(ServerKind::Unix, "open sesame", "/nonexistent/perl"));
    EXPECT_FALSE(adminPasswordDigest(ServerKind::WindowsNT, "open sesame", "/bin/false"));
}

class AdminJob : public testing::Test {
  protected:
    void SetUp() override { settings.adminScriptAddress = "/cgi-bin/salesadm.cgi"; }
    Settings settings;
    TempDir dir;
};

TEST_F(AdminJob, WritesThePageThenTheScriptWithADigestAndNeverThePassword) {
    const fs::path file = dir / "salesadm.cgi";
    const auto to = [](fs::path f) { return [f] { return std::optional(f); }; };
    struct Case {
        std::string password;
        fs::path pageDir, script;
        AdminFilesError error;
        AdminPasswordFault fault;
    };
    for (const Case& c : std::vector<Case>{
             {"", dir, file, AdminFilesError::PasswordRefused, AdminPasswordFault::Empty},
             {"a&b", dir, file, AdminFilesError::PasswordRefused,
              AdminPasswordFault::HoldsAmpersand},
             {"open sesame", dir / "missing", file, AdminFilesError::PageNotWritten,
              AdminPasswordFault::None},
             {"open sesame", dir, dir / "missing" / "x.cgi", AdminFilesError::ScriptNotWritten,
              AdminPasswordFault::None},
         }) {
        const AdminFilesResult r = writeAdminFiles(settings, c.password, c.pageDir, to(c.script));
        EXPECT_EQ(r.error, c.error) << c.password << " " << c.pageDir << " " << c.script;
        EXPECT_EQ(r.passwordFault, c.fault);
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(writeAdminFiles(settings, "open sesame", dir, [] { return std::nullopt; }).error,
              AdminFilesError::NoScriptChosen);
    EXPECT_TRUE(contains(readFile(dir / "salesadm.html"),
                         "<Form Method=Post Action=\"/cgi-bin/salesadm.cgi\">"));

    ASSERT_EQ(writeAdminFiles(settings, "open sesame", dir, to(file)).error, AdminFilesError::None);
    const std::string text = readFile(file);
    EXPECT_TRUE(contains(text, "\n$recorded_password = '$6$")) << text;
    EXPECT_FALSE(contains(text, "open sesame"));
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir), fs::directory_iterator(),
                            [](const auto&) { return true; }),
              2)
        << "the page and the script, no temporary file";
}

}  // namespace
// trolvane-cli admin --session-binding keeps the owner's choice for the next run and writes
// it into the script; without the flag the kept choice holds.
TEST_F(AdminJob, SessionBindingFromTheCommandLineIsKept) {
    const fs::path ini = writeSettingsFile(dir, settings);
    writeFile(dir / "password", "open sesame\n");
    const std::string script = (dir / "salesadm.cgi").string();
    const std::string bindingTest = "&SameText($known, $hash) && $boundTo eq $client";
    struct Step {
        std::vector<std::string> flag;
        bool bound;
    };
    const Step steps[] = {{{}, true},
                          {{"--session-binding", "none"}, false},
                          {{}, false},
                          {{"--session-binding", "address"}, true}};
    for (const Step& step : steps) {
        std::vector<std::string> args = {"admin",
                                         "-o",
                                         script,
                                         "--page-dir",
                                         dir.path().string(),
                                         "--password-file",
                                         (dir / "password").string()};
        args.insert(args.end(), step.flag.begin(), step.flag.end());
        const CliRun run = runCliOn(ini, args);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(contains(readFile(script), bindingTest), step.bound);
        const fs::path choices = choicesFile(ini);
        EXPECT_EQ(fs::exists(choices) && contains(readFile(choices), "AdminSessionUnbound=1\n"),
                  !step.bound);
    }
    EXPECT_NE(runCliOn(ini, {"admin", "-o", script, "--password-file", (dir / "password").string(),
                             "--session-binding", "off"})
                  .code,
              0)
        << "an unknown binding is refused";
}

}  // namespace trolvane::test
