// The Publish window through the headless view manager, against servers of the test's own.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "core/encoding.h"
#include "forms/publish_form.h"
#include "tests/publish/servers.h"
#include "tests/support/form_fixture.h"

namespace trolvane::test {
namespace {

// Drives the Publish window without a screen against running FTP, SSH and web servers and checks
// the message boxes, the status line and the files that arrive. A test queues answers with
// views.answerMessage before a run, in the order the questions come; where none is queued, the
// tests rely on the window going on. publishWith() runs one window, and what it leaves in the
// stores, the data folder and on the server is there for the next run of the same test. Expected
// counts of changes build on that, so the order of runs matters.
class PublishFormTest : public FormTest {
  protected:
    void SetUp() override {
        // Redirected before a window opens, so what the program remembers about a folder's
        // addresses goes into the test's own folder, where two tests search it for passwords.
        keepPublishDataIn(dir / "data");
        writeShop(m_shop);
    }

    // Runs the window once: fills the boxes, clicks `button`, closes.
    void publishWith(const std::map<int, std::string>& boxes, int button = PublishForm::kPublish,
                     bool deleteGone = false) {
        // Queued here and run when Execute() opens the window. The boxes are typed in the order of
        // their ids, not as the caller lists them, and a box not in the map keeps what the window
        // offered. The status is read while the window is still open.
        views.whenOpened(1900, [&](HeadlessView& v) {
            v.type(PublishForm::kFolder, m_shop.path().string());
            for (const auto& [id, text] : boxes) v.type(id, text);
            v.check(PublishForm::kDelete, deleteGone);
            v.click(button);
            m_status = v.text(PublishForm::kStatus);
            v.click(PublishForm::kClose);
        });
        PublishForm form(context, nullptr, publish::linkedPublishing(), *m_keyring, &m_runOnly);
        form.Execute();
    }

    TempDir m_shop{"shop"};
    publish::RunSecretStore m_store;  // the keyring's stand-in
    // A pointer, so that a test can put another store in place of m_store for publishWith().
    publish::SecretStore* m_keyring = &m_store;
    publish::RunSecretStore m_runOnly;  // for this run of the program
    std::string m_status;
};

// Where no keyring runs: nothing is kept, and it is never asked.
class NoKeyring : public publish::SecretStore {
  public:
    std::optional<std::string> read(const std::string&) override {
        ++asked;
        return std::nullopt;
    }
    bool write(const std::string&, const std::string&) override {
        ++asked;
        return false;
    }
    bool available() override { return false; }
    // Counts reads and writes but not available(), so a test can demand zero and still let the
    // window find out that no keyring runs.
    int asked = 0;
};

TEST_F(PublishFormTest, AsksAboutTheServersKeyShowsProgressAndCancels) {
    SshServer server(dir / "sshd");
    // The person's own key and known hosts, where the program looks for them.
    const TempDir home("home");
    ::setenv("HOME", home.path().c_str(), 1);
    fs::create_directories(home / ".ssh");
    ASSERT_EQ(runProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                          (home / ".ssh/id_ed25519").string()})
                  .status,
              0);
    // No password is typed in this test: the key made above, once listed in the server's
    // authorized_keys, is what logs in.
    writeFile(dir / "sshd/authorized_keys", readFile(home / ".ssh/id_ed25519.pub"));
    const fs::path www = dir / "www";
    const std::map<int, std::string> boxes{{PublishForm::kPagesTo, server.address(www)}};

    views.answerMessage(IDNO);  // not trusted
    publishWith(boxes);
    ASSERT_EQ(views.messages().size(), 2u);
    EXPECT_TRUE(contains(views.messages()[0].text, server.hostFingerprint()));
    EXPECT_TRUE(contains(views.messages()[1].text, "was not trusted"));
    EXPECT_FALSE(fs::exists(www / "index.html"));

    views.answerMessage(IDYES);
    // Presses Stop while files are being sent, late enough that the picture and the script have
    // arrived but the publish is not complete.
    views.stopProgressAt = 2;
    publishWith(boxes);
    // Two messages from the first run, then the key question once more, since a declined key is
    // not remembered, and the notice of the cancelling.
    EXPECT_EQ(views.messages().size(), 4u);
    // The pages go last, two at once: the one under way when Stop was pressed may finish.
    EXPECT_TRUE(contains(views.messages()[3].text, "Publishing was cancelled. "))
        << views.messages()[3].text;
    EXPECT_TRUE(contains(views.messages()[3].text,
                         " of 4 files were done; the server holds whole files only."))
        << views.messages()[3].text;
    EXPECT_EQ(readFile(www / "pics/mug.gif"), "GIF89a");
    EXPECT_EQ(readFile(www / "shop.cgi"), readFile(m_shop / "shop.cgi"));
    // No partly sent file may be left on the server, as the message's "whole files only" promises.
    EXPECT_EQ(unfinishedUploads(www), std::vector<fs::path>{});

    views.stopProgressAt.reset();
    publishWith(boxes);
    EXPECT_EQ(views.messages().size(), 4u);  // the key is known now
    EXPECT_TRUE(m_status.starts_with("Published: ")) << m_status;
    const auto last = views.progressShown().back();  // (files begun before, files to send)
    // The first number counts the files begun before the last one, so with two files left to send
    // the last entry is (1, 2), and 1 + 1 = 2.
    EXPECT_EQ(last.first + 1, last.second);
    EXPECT_EQ(readFile(www / "index.html"), readFile(m_shop / "index.html"));
}

TEST_F(PublishFormTest, KeepsThePasswordInTheKeyringAndSaysWhatWentWrong) {
    fs::create_directories(dir / "root");
    FtpServer server(dir / "ftpd", dir / "root", false);
    const std::string pagesTo = server.address("ftp", "/www");
    publishWith({{PublishForm::kPagesTo, pagesTo}, {PublishForm::kPassword, "wrong"}});
    ASSERT_EQ(views.messages().size(), 2u);
    EXPECT_TRUE(
        contains(views.messages()[0].text, "FTP sends the password and the files unencrypted"));
    EXPECT_TRUE(contains(views.messages()[1].text, "refused the login"));
    EXPECT_TRUE(m_store.kept.empty());

    publishWith({{PublishForm::kPagesTo, pagesTo}, {PublishForm::kPassword, "secret"}});
    // The four are index.html, about.htm, shop.cgi and pics/mug.gif; the counts in the other tests
    // start from them too.
    EXPECT_EQ(m_status, "Published: 4 changes sent, 0 files unchanged.");
    // The entry's name is the login and the host, without scheme or path, so another folder on the
    // same host would find it too.
    EXPECT_EQ(m_store.kept, (std::map<std::string, std::string>{{"owner@127.0.0.1", "secret"}}));

    // Next time the kept password serves; a page gone is deleted once the person agrees.
    fs::remove(m_shop / "about.htm");
    publishWith({{PublishForm::kPagesTo, pagesTo}}, PublishForm::kPublish, true);
    EXPECT_TRUE(contains(views.messages().back().text, "deletes 1 files"))
        << views.messages().back().text;
    // The delete counts as the one change; the three files left match what the publish before it
    // sent.
    EXPECT_EQ(m_status, "Published: 1 changes sent, 3 files unchanged.");
    EXPECT_FALSE(fs::exists(dir / "root/www/about.htm"));

    // The changes name a link out of the folder, which is never sent.
    writeFile(dir / "id_rsa", "PRIVATE KEY");
    fs::create_symlink(dir / "id_rsa", m_shop / "logo.png");
    views.answerMessage(IDYES);  // unencrypted
    views.answerMessage(IDYES);  // despite the shop check
    publishWith({{PublishForm::kPagesTo, pagesTo}}, PublishForm::kDryRun);
    EXPECT_EQ(views.messages().back().text,
              "leave out logo.png: a link leading out of the shop's folder\n");
    // Taken away so that the declined warning alone can keep the next publish from starting.
    fs::remove(m_shop / "logo.png");

    // Declined, the unencrypted publish does not start.
    writeFile(m_shop / "index.html", "changed");
    views.answerMessage(IDNO);
    publishWith({{PublishForm::kPagesTo, pagesTo}});
    EXPECT_NE(readFile(dir / "root/www/index.html"), "changed");
}

TEST_F(PublishFormTest, AsksAboutFaultsAndDeletesWithOneLoginToTheServer) {
    fs::create_directories(dir / "root");
    FtpServer server(dir / "ftpd", dir / "root", false);
    const std::map<int, std::string> boxes{{PublishForm::kPagesTo, server.address("ftp", "/www")},
                                           {PublishForm::kPassword, "secret"}};
    publishWith(boxes);
    ASSERT_EQ(m_status, "Published: 4 changes sent, 0 files unchanged.");
    // The logins, as the server logs them.
    auto logins = [&] {
        // The log is read afresh on each call and gives a running total, so the test compares
        // differences. The search goes on one character past the last hit until none is left.
        const std::string log = readFile(dir / "ftpd/ftp.log");
        std::size_t n = 0;
        for (auto at = log.find("logged in."); at != std::string::npos;
             at = log.find("logged in.", at + 1))
            ++n;
        return n;
    };
    std::size_t before = logins();
    publishWith(boxes, PublishForm::kDryRun);
    ASSERT_EQ(logins() - before, 1u) << readFile(dir / "ftpd/ftp.log");

    // Declined, the page gone stays on the server.
    fs::remove(m_shop / "about.htm");
    views.answerMessage(IDYES);  // unencrypted
    views.answerMessage(IDNO);   // the delete
    publishWith(boxes, PublishForm::kPublish, true);
    // Declining the delete drops the delete and not the publish, which runs through with nothing
    // else to send.
    EXPECT_EQ(m_status, "Published: 0 changes sent, 3 files unchanged.");
    EXPECT_TRUE(fs::exists(dir / "root/www/about.htm"));

    writeFile(dir / "id_rsa", "PRIVATE KEY");
    fs::create_symlink(dir / "id_rsa", m_shop / "logo.png");  // a fault of the shop
    // The messages of earlier runs stay in the list, so the three of this run are found from this
    // count on: the unencrypted warning, the shop's faults, the delete.
    const std::size_t asked = views.messages().size();
    views.answerMessage(IDYES);  // unencrypted
    views.answerMessage(IDYES);  // despite the shop check
    views.answerMessage(IDYES);  // the delete
    before = logins();
    publishWith(boxes, PublishForm::kPublish, true);
    // The delete of about.htm is the one change. The link is neither sent nor counted among the
    // unchanged files.
    EXPECT_EQ(m_status, "Published: 1 changes sent, 3 files unchanged.");
    EXPECT_FALSE(fs::exists(dir / "root/www/about.htm"));
    // Three questions come up during this run, yet the server must see a single login, so the
    // delete may not open a connection of its own.
    EXPECT_EQ(logins() - before, 1u) << readFile(dir / "ftpd/ftp.log");
    ASSERT_EQ(views.messages().size(), asked + 3);
    EXPECT_TRUE(contains(views.messages()[asked + 1].text, "The shop has faults"));
    EXPECT_TRUE(contains(views.messages()[asked + 2].text, "deletes 1 files"));
}

TEST_F(PublishFormTest, AsksForEachPlainFtpServerAndKeepsAPasswordPerLoginAndHost) {
    fs::create_directories(dir / "root");
    FtpServer server(dir / "ftpd", dir / "root", false);
    const std::string pagesTo = server.address("ftp", "/www");
    // The same server under another name: to the program another host.
    std::string scriptsTo = server.address("ftp", "/cgi-bin");
    scriptsTo.replace(scriptsTo.find("127.0.0.1"), 9, "localhost");
    const std::map<int, std::string> boxes{{PublishForm::kPagesTo, pagesTo},
                                           {PublishForm::kScriptsTo, scriptsTo},
                                           {PublishForm::kPassword, "secret"}};

    // Yes for the pages' server, No for the scripts'. One refusal must stop the whole publish, so
    // not even the agreed pages' folder appears.
    views.answerMessage(IDYES);
    views.answerMessage(IDNO);
    publishWith(boxes);
    ASSERT_EQ(views.messages().size(), 2u);
    EXPECT_TRUE(contains(views.messages()[0].text, "unencrypted to " + pagesTo));
    EXPECT_TRUE(contains(views.messages()[1].text, "unencrypted to " + scriptsTo));
    EXPECT_FALSE(fs::exists(dir / "root/www"));

    // The pages' password is not sent to the scripts' host.
    publishWith(boxes);
    EXPECT_TRUE(contains(m_status, "refused the login")) << m_status;
    EXPECT_FALSE(fs::exists(dir / "root/cgi-bin/shop.cgi"));

    std::map<int, std::string> both = boxes;
    both[PublishForm::kScriptsPassword] = "secret";
    publishWith(both);
    // All four files are sent as new, so nothing from the refused run may count as already
    // published.
    EXPECT_EQ(m_status, "Published: 4 changes sent, 0 files unchanged.");
    EXPECT_EQ(m_store.kept, (std::map<std::string, std::string>{{"owner@127.0.0.1", "secret"},
                                                                {"owner@localhost", "secret"}}));
}

TEST_F(PublishFormTest, OffersTheAddressesLastUsedForTheFolderButNeverKeepsThePassword) {
    fs::create_directories(dir / "root");
    FtpServer server(dir / "ftpd", dir / "root", false);
    // `places` is both the text to type and the text expected back; the empty shop address must
    // come back empty, too.
    const std::map<int, std::string> places{
        {PublishForm::kPagesTo, server.address("ftp", "/www")},
        {PublishForm::kScriptsTo, server.address("ftp", "/cgi-bin")},
        {PublishForm::kShopAddress, ""}};
    std::map<int, std::string> boxes = places;
    boxes[PublishForm::kPassword] = "secret";
    publishWith(boxes);
    ASSERT_EQ(m_status, "Published: 4 changes sent, 0 files unchanged.");

    // Opened in the shop's folder, and on a folder typed: the same server, its password from
    // the keyring; a folder never published offers nothing.
    const TempDir other("other");
    std::vector<std::map<int, std::string>> shown;
    auto boxesShown = [&](HeadlessView& v) {
        std::map<int, std::string> texts;
        for (const auto& [id, text] : places) texts[id] = v.text(id);
        shown.push_back(texts);
    };
    // The window now opens on the shop's folder by itself, so the first reading is taken before
    // anything is typed.
    shop.folder = m_shop.path();
    views.whenOpened(1900, [&](HeadlessView& v) {
        boxesShown(v);
        v.type(PublishForm::kFolder, other.path().string());
        v.click(PublishForm::kDryRun);
        boxesShown(v);
        v.type(PublishForm::kFolder, m_shop.path().string());
        // No password is typed, so this dry run has to log in with the one in m_store.
        v.click(PublishForm::kDryRun);
        boxesShown(v);
        m_status = v.text(PublishForm::kStatus);
    });
    PublishForm(context, nullptr, publish::linkedPublishing(), m_store, &m_runOnly).Execute();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], places);
    EXPECT_EQ(shown[1].at(PublishForm::kPagesTo), "");
    EXPECT_EQ(shown[2], places);
    EXPECT_EQ(m_status, "0 changes to send; 4 files unchanged.");
    for (const auto& entry : fs::recursive_directory_iterator(dir / "data"))
        if (entry.is_regular_file()) {
            EXPECT_FALSE(contains(readFile(entry.path()), "secret")) << entry.path();
        }
}

TEST_F(PublishFormTest, LogsInOverSftpWithThePasswordFromTheKeyring) {
    SystemUser user;
    SshServer server(dir / "sshd", true);
    // With an empty home and no agent socket there is no key to log in with, so the password
    // decides.
    const TempDir home("home");  // no keys of the person's own
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("SSH_AUTH_SOCK");
    const fs::path www = dir / "www";
    fs::create_directories(www);
    // The session writes as the user who logs in, who therefore has to be able to write to the
    // target folder.
    user.own(www);
    const std::string pagesTo = server.address(www, user.name());

    m_store.kept[pagesTo] = user.password() + "x";
    publishWith({{PublishForm::kPagesTo, pagesTo}});  // the new server's key trusted
    EXPECT_TRUE(contains(m_status, "refused the login")) << m_status;

    // Kept by its login and host, which the earlier kept address gives way to.
    m_store.kept[user.name() + "@127.0.0.1"] = user.password();
    // The wrong password is still in the store under the full address, so success shows that the
    // entry by login and host is preferred.
    publishWith({{PublishForm::kPagesTo, pagesTo}});
    EXPECT_EQ(m_status, "Published: 4 changes sent, 0 files unchanged.");
    EXPECT_EQ(readFile(www / "index.html"), readFile(m_shop / "index.html"));
    struct stat sent {};
    ::stat((www / "index.html").c_str(), &sent);
    const passwd* owner = ::getpwnam(user.name().c_str());
    ASSERT_TRUE(owner);
    EXPECT_EQ(sent.st_uid, owner->pw_uid);  // written by the user who logged in
}

TEST_F(PublishFormTest, AfterARefusedLoginTheWindowOffersWhatWasTypedButNoPassword) {
    fs::create_directories(dir / "root");
    FtpServer server(dir / "ftpd", dir / "root", false);
    publishWith({{PublishForm::kPagesTo, server.address("ftp", "/www")},
                 {PublishForm::kPassword, "secret"}});
    ASSERT_EQ(m_status, "Published: 4 changes sent, 0 files unchanged.");

    // These addresses differ from those of the publish that succeeded, so a window that offered
    // the last successful ones would fail here.
    const std::map<int, std::string> typed{
        {PublishForm::kPagesTo, server.address("ftp", "/shop")},
        {PublishForm::kScriptsTo, server.address("ftp", "/cgi-bin")},
        {PublishForm::kShopAddress, "http://127.0.0.1:9/shop/"}};
    std::map<int, std::string> boxes = typed;
    boxes[PublishForm::kPassword] = "wrong";
    publishWith(boxes);
    ASSERT_TRUE(contains(m_status, "refused the login")) << m_status;

    // Opened again in the shop's folder.
    shop.folder = m_shop.path();
    std::map<int, std::string> shown;
    std::string password;
    views.whenOpened(1900, [&](HeadlessView& v) {
        for (const auto& [id, text] : typed) shown[id] = v.text(id);
        password = v.text(PublishForm::kPassword);
    });
    PublishForm(context, nullptr, publish::linkedPublishing(), m_store, &m_runOnly).Execute();
    EXPECT_EQ(shown, typed);
    // "secret" is in the keyring from the first publish, yet the box must show neither it nor the
    // wrong password typed last.
    EXPECT_EQ(password, "");
    for (const auto& entry : fs::recursive_directory_iterator(dir / "data"))
        if (entry.is_regular_file()) {
            EXPECT_FALSE(contains(readFile(entry.path()), "wrong")) << entry.path();
        }
}

TEST_F(PublishFormTest, WithoutAKeyringTheTickSaysSoAndOffersToKeepThePasswordForThisRun) {
    fs::create_directories(dir / "root");
    FtpServer server(dir / "ftpd", dir / "root", false);
    const std::string pagesTo = server.address("ftp", "/www");
    NoKeyring none;
    m_keyring = &none;
    std::vector<bool> ticked;
    std::string hint;
    views.answerMessage(IDNO);   // not for this run either
    views.answerMessage(IDYES);  // for this run
    views.answerMessage(IDYES);  // unencrypted
    views.whenOpened(1900, [&](HeadlessView& v) {
        // The view gives the text in Windows-1252, where the ellipsis is one byte; converted, it
        // is the three bytes E2 80 A6 that the test looks for below.
        hint = cp1252ToUtf8(v.hint(PublishForm::kShopAddress));
        // Each state is recorded before its click. The box starts ticked; the first click unticks
        // it without a question, the second is answered No and leaves it unticked, the third is
        // answered Yes and ticks it, which the reading after the loop records.
        for (int i = 0; i < 3; ++i) {
            ticked.push_back(v.checked(PublishForm::kKeepPassword));
            v.click(PublishForm::kKeepPassword);
        }
        ticked.push_back(v.checked(PublishForm::kKeepPassword));
        v.type(PublishForm::kFolder, m_shop.path().string());
        v.type(PublishForm::kPagesTo, pagesTo);
        v.type(PublishForm::kPassword, "secret");
        v.click(PublishForm::kPublish);
        m_status = v.text(PublishForm::kStatus);
    });
    PublishForm(context, nullptr, publish::linkedPublishing(), none, &m_runOnly).Execute();
    EXPECT_TRUE(contains(hint, "(https://\xe2\x80\xa6)")) << hint;
    // Unticked, then ticked twice: No, and Yes.
    EXPECT_EQ(ticked, (std::vector<bool>{true, false, false, true}));
    ASSERT_EQ(views.messages().size(), 3u);
    EXPECT_TRUE(contains(views.messages()[0].text, "No system keyring runs on this computer"))
        << views.messages()[0].text;
    EXPECT_EQ(views.messages()[1].text, views.messages()[0].text);
    EXPECT_EQ(m_status, "Published: 4 changes sent, 0 files unchanged.");
    EXPECT_EQ(m_runOnly.kept, (std::map<std::string, std::string>{{"owner@127.0.0.1", "secret"}}));
    EXPECT_EQ(none.asked, 0);

    // A later window of the same run logs in with it.
    writeFile(m_shop / "about.htm", "<p>Changed</p>\n");
    // No password is typed: the login works from m_runOnly, which outlives the window and is
    // handed to the next one.
    publishWith({{PublishForm::kPagesTo, pagesTo}});
    EXPECT_EQ(m_status, "Published: 1 changes sent, 3 files unchanged.");
}

TEST_F(PublishFormTest, OffersThePerlThatRanTheProbeWhereTheScriptsNameAnother) {
    // The FTP and web servers share one root, so what is uploaded to /www is served under /www/,
    // and a probe sent by FTP can be run by the web server.
    fs::create_directories(dir / "root/www");
    FtpServer server(dir / "ftpd", dir / "root", false);
    const WebServer web(dir / "web", dir / "root");
    writeFile(m_shop / "shop.cgi", "#!/usr/local/bin/perl\n# Start of the Perl script - cart\n");
    views.answerMessage(IDYES);  // unencrypted
    views.answerMessage(IDYES);  // the Perl that runs
    publishWith({{PublishForm::kPagesTo, server.address("ftp", "/www")},
                 {PublishForm::kPassword, "secret"},
                 {PublishForm::kShopAddress, web.address() + "/www/"}});
    ASSERT_GE(views.messages().size(), 2u);
    EXPECT_TRUE(contains(views.messages()[1].text,
                         "The server runs scripts with /usr/bin/perl, but the scripts name "
                         "/usr/local/bin/perl."))
        << views.messages()[1].text;
    // Agreeing must put the server's Perl into perlPath, and the publish then goes on to send the
    // script.
    EXPECT_EQ(s.perlPath, "/usr/bin/perl");
    EXPECT_TRUE(fs::exists(dir / "root/www/shop.cgi"));
}

}  // namespace
}  // namespace trolvane::test
