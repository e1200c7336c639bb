// Publishing over SFTP to an OpenSSH server of the test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "publish/publish_job.h"
#include "tests/publish/servers.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

namespace trolvane::test {
namespace {

using namespace trolvane::publish;

// The CR LF line ends are deliberate: they make a shop fault that publishing can mend, so tests
// can check both the fault report and the mended copy on the server.
const std::string kScript =
    "#!/usr/bin/perl\r\n\r\n# Start of the Perl script - cart\r\n\r\nprint \"ok\";\r\n";

// Each test publishes a small shop to a private SSH server and then reads the target folder
// directly, since the server writes to the same file system. Tests call the publisher in-process
// through request(), or run the command line where its output, exit code or sudden death matters.
// Runs within one test share the known_hosts file and the data folder, so their order counts:
// later runs build on what earlier ones sent and recorded.
class PublishSftp : public ::testing::Test {
  protected:
    void SetUp() override {
        keepPublishDataIn(m_dir / "data");
        writeShop(m_shop, kScript);
        // The settings file and the dot file are bait: they lie in the shop folder but must not
        // reach the server.
        writeFile(m_shop / "trolvane.ini", "secret settings");
        writeFile(m_shop / ".hidden.html", "not sent");
        fs::create_directories(m_www);
    }

    // Logs in with the server's client key instead of a password and accepts an unknown host key,
    // so a plain request succeeds on the first run. Tests that care about keys replace these
    // fields in their copy.
    PublishRequest request() const {
        PublishRequest r;
        r.folder = m_shop.path();
        r.pagesTo = m_server.address(m_www);
        r.ignoreFaults = true;  // the script's CR LF line ends, which publishing mends
        r.login.identity = m_server.clientKey().string();
        r.login.knownHosts = (m_dir / "known_hosts").string();
        r.login.trustNewHost = [](const std::string&, const std::string&) { return true; };
        return r;
    }

    TempDir m_dir{"work"};
    TempDir m_shop{"shop"};
    // Built from m_dir, as the server below is, so m_dir has to stay declared before both.
    fs::path m_www = m_dir / "www";
    SshServer m_server{m_dir / "sshd"};
};

TEST_F(PublishSftp, SendsTheShopInItsModesThenOnlyWhatChanged) {
    PublishResult first = runPublish(request());
    ASSERT_EQ(first.problem, PublishProblem::None) << problemText(first, request());
    // The four are index.html, about.htm, shop.cgi and pics/mug.gif; the settings file and the
    // hidden page aren't counted.
    EXPECT_EQ(first.done, 4u);
    EXPECT_EQ(readFile(m_www / "shop.cgi"),
              "#!/usr/bin/perl\n\n# Start of the Perl script - cart\n\nprint \"ok\";\n");
    EXPECT_EQ(fileMode(m_www / "shop.cgi"), 0755);
    EXPECT_EQ(fileMode(m_www / "index.html"), 0644);
    EXPECT_EQ(fileMode(m_www / "pics/mug.gif"), 0644);
    EXPECT_EQ(readFile(m_www / "pics/mug.gif"), "GIF89a");
    EXPECT_FALSE(fs::exists(m_www / "trolvane.ini"));
    EXPECT_FALSE(fs::exists(m_www / ".hidden.html"));

    writeFile(m_shop / "about.htm", "<p>About us</p>\n");
    // Collects one line for each action reported, which shows what the run did and not just how
    // many things.
    std::vector<std::string> sent;
    PublishResult second =
        runPublish(request(), {.onAction = [&](std::size_t, std::size_t, const Action& a) {
                       sent.push_back(actionWord(a.kind) + " " + a.file.path);
                   }});
    ASSERT_EQ(second.problem, PublishProblem::None) << problemText(second, request());
    // The word is "replace" and not "send" because the first run already put about.htm on the
    // server.
    EXPECT_EQ(sent, std::vector<std::string>{"replace about.htm"});
    EXPECT_EQ(second.plan.unchanged, 3u);
    EXPECT_EQ(readFile(m_www / "about.htm"), "<p>About us</p>\n");
    EXPECT_EQ(fileMode(m_www / "about.htm"), 0644);
    EXPECT_EQ(unfinishedUploads(m_www), std::vector<fs::path>{});

    // A file changed on the server behind the program's back is sent again.
    writeFile(m_www / "index.html", "broken");
    PublishResult third = runPublish(request());
    // Only index.html differs on the server, so exactly one file goes again even though the shop
    // folder itself didn't change.
    EXPECT_EQ(third.done, 1u);
    EXPECT_NE(readFile(m_www / "index.html"), "broken");
}

TEST_F(PublishSftp, DryRunChangesNothingAndDeletesOnlyWhenAskedAndOnlyWhatItSent) {
    ASSERT_EQ(runPublish(request()).problem, PublishProblem::None);
    // Put on the server by hand, so the publisher has no record of sending it and must leave it
    // alone, even when deleting is asked for.
    writeFile(m_www / "owners-own.html", "kept");
    writeFile(m_shop / "about.htm", "<p>New</p>\n");
    fs::remove(m_shop / "pics/mug.gif");

    PublishRequest dry = request();
    // Both flags are set so that the plan lists the delete while the dry run keeps it from
    // happening.
    dry.dryRun = true;
    dry.deleteGone = true;
    const PublishResult planned = runPublish(dry);
    ASSERT_EQ(planned.problem, PublishProblem::None);
    std::vector<std::string> actions;
    for (const Action& a : planned.plan.actions)
        actions.push_back(actionWord(a.kind) + " " + a.file.path);
    EXPECT_EQ(actions, (std::vector<std::string>{"replace about.htm", "delete pics/mug.gif"}));
    // The old text shows that the planned replacement wasn't carried out.
    EXPECT_EQ(readFile(m_www / "about.htm"), "<p>About</p>\n");
    EXPECT_TRUE(fs::exists(m_www / "pics/mug.gif"));

    // A real run without deleteGone sends the new about.htm but only counts the vanished picture
    // as kept. That leaves the delete as the sole work for the next run.
    const PublishResult kept = runPublish(request());
    EXPECT_EQ(kept.plan.keptOnServer, 1u);
    EXPECT_TRUE(fs::exists(m_www / "pics/mug.gif"));

    PublishRequest remove = request();
    remove.deleteGone = true;
    const PublishResult removed = runPublish(remove);
    ASSERT_EQ(removed.problem, PublishProblem::None) << problemText(removed, remove);
    EXPECT_FALSE(fs::exists(m_www / "pics/mug.gif"));
    EXPECT_EQ(readFile(m_www / "owners-own.html"), "kept");
}

TEST_F(PublishSftp, MoreThanFiftyDeletesNeedForce) {
    // 51 is the smallest number over the limit of fifty. The files have to be published first,
    // because only files the publisher sent can be deleted.
    for (int i = 0; i < 51; ++i) writeFile(m_shop / ("p" + std::to_string(i) + ".html"), "x");
    ASSERT_EQ(runPublish(request()).problem, PublishProblem::None);
    for (int i = 0; i < 51; ++i) fs::remove(m_shop / ("p" + std::to_string(i) + ".html"));
    PublishRequest remove = request();
    remove.deleteGone = true;
    EXPECT_EQ(runPublish(remove).problem, PublishProblem::TooManyDeletes);
    // The refusal must come before the first delete, not after fifty of them.
    EXPECT_TRUE(fs::exists(m_www / "p0.html"));
    remove.force = true;
    EXPECT_EQ(runPublish(remove).problem, PublishProblem::None);
    EXPECT_FALSE(fs::exists(m_www / "p0.html"));
}

TEST_F(PublishSftp, ANewHostKeyIsAskedAboutAndAChangedOneRefuses) {
    PublishRequest r = request();
    std::string asked;
    // Notes the fingerprint it is shown and says no. Because r keeps this callback, a later
    // success with r proves that the key was known without asking.
    r.login.trustNewHost = [&](const std::string&, const std::string& fingerprint) {
        asked = fingerprint;
        return false;
    };
    PublishResult refused = runPublish(r);
    EXPECT_EQ(asked, m_server.hostFingerprint());
    EXPECT_EQ(refused.remote, RemoteProblem::HostKeyRefused);
    EXPECT_FALSE(fs::exists(m_www / "index.html"));

    // Trusted once, it is recorded as OpenSSH records a port of its own, and not asked again.
    ASSERT_EQ(runPublish(request()).problem, PublishProblem::None);
    // A public key file ends in a comment after the last space. Cutting there leaves the key type
    // and the key, which is all that known_hosts holds for it.
    const std::string hostKey = readFile(m_server.hostKey().string() + ".pub");
    EXPECT_EQ(readFile(m_dir / "known_hosts"), "[127.0.0.1]:" + std::to_string(m_server.port()) +
                                                   " " + hostKey.substr(0, hostKey.rfind(' ')) +
                                                   "\n");
    asked.clear();
    // Gives the run something to send, so that it has to do real work on the server.
    writeFile(m_shop / "about.htm", "again");
    EXPECT_EQ(runPublish(r).problem, PublishProblem::None);
    EXPECT_EQ(asked, "");

    // A key recorded without its port, as earlier versions did, is still known.
    writeFile(m_dir / "known_hosts", "127.0.0.1 " + hostKey.substr(0, hostKey.rfind(' ')) + "\n");
    writeFile(m_shop / "about.htm", "again, later");
    EXPECT_EQ(runPublish(r).problem, PublishProblem::None);
    EXPECT_EQ(asked, "");
    // Puts a known text on the server, which the last check compares with to show that the refused
    // run changed nothing.
    writeFile(m_shop / "about.htm", "again");
    ASSERT_EQ(runPublish(r).problem, PublishProblem::None);

    // Another key recorded for the server: publishing stops, whatever the answer would be.
    const fs::path other = m_dir / "other";
    // Makes a key pair with an empty passphrase, so nothing prompts; the public half lands in
    // other.pub.
    ASSERT_EQ(
        runProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", other.string()}).status,
        0);
    const std::string otherKey = readFile(other.string() + ".pub");
    writeFile(m_dir / "known_hosts", "[127.0.0.1]:" + std::to_string(m_server.port()) + " " +
                                         otherKey.substr(0, otherKey.rfind(' ')) + "\n");
    writeFile(m_shop / "about.htm", "changed");
    // Says yes to everything, so a refusal can't have come from the callback: a changed key must
    // not be open to a question at all.
    r.login.trustNewHost = [&](const std::string&, const std::string&) { return true; };
    const PublishResult changed = runPublish(r);
    EXPECT_EQ(changed.remote, RemoteProblem::HostKeyChanged);
    EXPECT_TRUE(contains(problemText(changed, r), "key has changed"));
    EXPECT_EQ(readFile(m_www / "about.htm"), "again");
}

TEST_F(PublishSftp, ARefusedKeySaysSo) {
    PublishRequest r = request();
    const fs::path other = m_dir / "other";
    // A valid key that the server was never told about, so the connection and host check succeed
    // and only the login fails.
    ASSERT_EQ(
        runProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", other.string()}).status,
        0);
    r.login.identity = other.string();
    const PublishResult result = runPublish(r);
    EXPECT_EQ(result.remote, RemoteProblem::LoginRefused);
    EXPECT_TRUE(contains(problemText(result, r), "refused the login"));
}

// Makes a file of the given number of megabytes plus the 6 bytes of the header: 12 << 20 is
// 12582912, so the default is 12582918 bytes. The size keeps an upload going long enough to be
// interrupted, and the fill character tells two versions of equal length apart.
std::string bigPicture(char fill, std::size_t megabytes = 12) {
    return "GIF89a" + std::string(megabytes << 20, fill);
}

TEST_F(PublishSftp, CancelWhileSendingLeavesOnlyWholeFiles) {
    writeFile(m_shop / "pics/big.gif", bigPicture('a', 4));
    // Atomic because the callback sets it while the publisher may be reading it during a transfer.
    std::atomic<bool> cancel = false;
    const PublishResult result =
        runPublish(request(), {.onAction =
                                   [&](std::size_t, std::size_t, const Action& a) {
                                       // The cancel comes when the big picture is reported, so the
                                       // run has to notice the flag before that upload is
                                       // complete.
                                       if (a.file.path == "pics/big.gif")
                                           cancel = true;
                                   },
                               .cancel = &cancel});
    EXPECT_EQ(result.remote, RemoteProblem::Cancelled);
    EXPECT_TRUE(contains(problemText(result, request()),
                         "Publishing was cancelled. Nothing on the server"));
    // Neither the final name nor the temporary one may remain: a cancelled run, unlike a killed
    // one, gets to clean up after itself.
    EXPECT_FALSE(fs::exists(m_www / "pics/big.gif"));
    EXPECT_FALSE(fs::exists(m_www / "pics/.big.gif.trolvane-part"));
    EXPECT_FALSE(fs::exists(m_www / "index.html"));  // pages go after the pictures they show
}

TEST_F(PublishSftp, AKilledPublishLeavesTheServedFilesWholeAndTheNextOneFinishes) {
    writeFile(m_shop / "pics/big.gif", bigPicture('a'));
    // This run puts the 'a' version in place and also records the host key, which is why the
    // command below needs no --trust-host.
    ASSERT_EQ(runPublish(request()).problem, PublishProblem::None);
    writeFile(m_shop / "pics/big.gif", bigPicture('b'));

    // Kept without the program's path because runCli takes the arguments alone; the background run
    // adds the path to its own copy.
    const std::vector<std::string> args = {
        "--settings",      (m_dir / "none.ini").string(),
        "publish",         m_shop.path().string(),
        "--pages-to",      m_server.address(m_www),
        "--identity",      m_server.clientKey().string(),
        "--known-hosts",   (m_dir / "known_hosts").string(),
        "--ignore-faults",
    };
    std::vector<std::string> argv = args;
    argv.insert(argv.begin(), TROLVANE_CLI);
    // A separate process is needed, as SIGKILL can't be caught and would otherwise end the test
    // program too.
    BackgroundProgram publishing(argv, m_dir / "cli.log");
    ASSERT_GT(publishing.pid(), 0);
    const fs::path part = m_www / "pics/.big.gif.trolvane-part";
    std::error_code ec;
    // Waits until the temporary file holds some data, looking up to 400 times with 5 ms between,
    // so about two seconds. The error code overloads keep a file that vanishes between the two
    // calls from throwing.
    for (int i = 0; i < 400 && !(fs::exists(part, ec) && fs::file_size(part, ec) > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fs::exists(part, ec)) << "killed before the picture was being sent";
    publishing.stop(SIGKILL);
    // New data goes under the temporary name, so visitors still get the complete old picture after
    // the kill.
    EXPECT_EQ(readFile(m_www / "pics/big.gif"), bigPicture('a'));

    const CliRun again = runCli(args);
    ASSERT_EQ(again.code, 0) << again.err;
    // (1/1) shows that the interrupted upload wasn't recorded as done and that nothing else needed
    // sending again.
    EXPECT_TRUE(contains(again.out, "replace pics/big.gif (1/1)\n")) << again.out;
    EXPECT_TRUE(contains(again.out, "removed the unfinished upload pics/.big.gif.trolvane-part\n"))
        << again.out;
    EXPECT_EQ(readFile(m_www / "pics/big.gif"), bigPicture('b'));
    EXPECT_FALSE(fs::exists(part));
}

TEST_F(PublishSftp, OnATerminalTheCommandShowsOneProgressLine) {
    // Replaces the CR LF script with one free of faults, since this command is run without
    // --ignore-faults.
    writeFile(m_shop / "shop.cgi", kCartScript);
    // The command passes through a shell, so each word is put in single quotes; this holds as long
    // as no path contains a single quote.
    std::string command = std::string("'") + TROLVANE_CLI + "'";
    for (const std::string& a : {
             std::string("--settings"),
             (m_dir / "none.ini").string(),
             std::string("publish"),
             m_shop.path().string(),
             std::string("--pages-to"),
             m_server.address(m_www),
             std::string("--identity"),
             m_server.clientKey().string(),
             std::string("--known-hosts"),
             (m_dir / "known_hosts").string(),
             std::string("--trust-host"),
             m_server.hostFingerprint(),
         })
        command += " '" + a + "'";
    // script(1) (util-linux) runs the command on a terminal of its own and passes on what it
    // shows, line ends as the terminal sends them.
    const ProgramRun run = runProgram({"script", "-qec", command, "/dev/null"});
    const std::string& shown = run.out;
    EXPECT_EQ(run.status, 0) << shown << run.err;
    // "\r" goes back to the start of the line and "\x1b[K" clears from the cursor to its end.
    // Without the clearing, the tail of the longer "send pics/mug.gif (1/4)" would stay visible
    // behind "send shop.cgi (2/4)".
    EXPECT_TRUE(contains(shown, "\rsend pics/mug.gif (1/4)\x1b[K\rsend shop.cgi (2/4)\x1b[K"))
        << shown;
    // The last progress text is wiped before the summary, so the summary stands alone on the line.
    EXPECT_TRUE(shown.ends_with("(4/4)\x1b[K\r\x1b[KSent 4 changes; 0 files unchanged.\r\n"))
        << shown;
    EXPECT_EQ(readFile(m_www / "index.html"), readFile(m_shop / "index.html"));
}

TEST_F(PublishSftp, TheCommandListsADryRunAndStopsOnShopFaults) {
    std::vector<std::string> args = {
        "--settings",    (m_dir / "none.ini").string(),
        "publish",       m_shop.path().string(),
        "--pages-to",    m_server.address(m_www),
        "--identity",    m_server.clientKey().string(),
        "--known-hosts", (m_dir / "known_hosts").string(),
        "--trust-host",  m_server.hostFingerprint(),
    };
    // The shop still has its CR LF script and faults aren't ignored, so the command must report
    // the fault and stop before sending.
    const CliRun faults = runCli(args);
    EXPECT_EQ(faults.code, 1);
    EXPECT_TRUE(contains(faults.err, "shop.cgi line 1: the script has CR LF line ends"))
        << faults.err;
    EXPECT_FALSE(fs::exists(m_www / "index.html"));

    writeFile(m_shop / "shop.cgi", kCartScript);
    args.push_back("--dry-run");
    const CliRun dry = runCli(args);
    ASSERT_EQ(dry.code, 0) << dry.err;
    // The order matters: pictures and scripts come before the pages, and index.html comes last, so
    // a page isn't live before the things it uses.
    EXPECT_EQ(dry.out,
              "would send pics/mug.gif\nwould send shop.cgi\nwould send about.htm\n"
              "would send index.html\nWould send 4 changes; 0 files unchanged.\n");
    EXPECT_FALSE(fs::exists(m_www / "index.html"));
}

TEST_F(PublishSftp, TheDryRunNamesEachFileLeftOutWithItsControlBytesEscaped) {
    writeFile(m_shop / "shop.cgi", kCartScript);
    // Stands for a private file outside the shop. The link to it has a harmless picture name, so
    // only following the link reveals where it leads.
    writeFile(m_dir / "id_rsa", "PRIVATE KEY");
    fs::create_symlink(m_dir / "id_rsa", m_shop / "logo.png");
    // These bytes form the escape sequence that sets a terminal's title. The "x" after \x07 isn't
    // a hex digit, so the escape ends there and the letter belongs to the name.
    writeFile(m_shop / "\x1b]0;owned\x07x.html", "<p>x</p>\n");
    const CliRun dry =
        runCli({"--settings", (m_dir / "none.ini").string(), "publish", m_shop.path().string(),
                "--pages-to", m_server.address(m_www), "--identity", m_server.clientKey().string(),
                "--known-hosts", (m_dir / "known_hosts").string(), "--trust-host",
                m_server.hostFingerprint(), "--dry-run", "--ignore-faults"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    // The control bytes appear as the visible text \x1B and \x07, so printing the name can't make
    // the terminal act on them.
    EXPECT_EQ(dry.err,
              "would leave out \\x1B]0;owned\\x07x.html: its name holds a control character\n"
              "would leave out logo.png: a link leading out of the shop's folder\n");
    EXPECT_FALSE(contains(dry.out, "logo.png")) << dry.out;

    // The check reports the same two files as faults, and so ends with status 1 where the dry run,
    // told to ignore faults, ended with 0.
    const CliRun check =
        runCli({"--settings", (m_dir / "none.ini").string(), "check", m_shop.path().string()});
    EXPECT_EQ(check.code, 1);
    EXPECT_TRUE(contains(check.err, "\\x1B]0;owned\\x07x.html: the name holds a control"))
        << check.err;
    EXPECT_TRUE(contains(check.err, "logo.png: a link leading out")) << check.err;
    EXPECT_FALSE(contains(check.err, "\x1b")) << check.err;
}

}  // namespace
}  // namespace trolvane::test
