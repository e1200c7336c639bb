// Running generated cart scripts the way a CGI server does (environment and
// standard input), with capture programs in place of the mail program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

namespace trolvane::test {

namespace fs = std::filesystem;

// What a CGI program printed: its header lines and the page after the empty line.
struct CgiResponse {
    int status = -1;
    std::string raw;
    std::string err;
    std::vector<std::string> headers;
    std::string body;

    // The Set-Cookie header lines, in order.
    std::vector<std::string> setCookies() const;
    // The value a Set-Cookie line gives cookie `name`, up to its ";".
    std::optional<std::string> cookie(const std::string& name) const;
};
CgiResponse parseCgiOutput(ProgramRun run);

// One call of a capture program: its name, its arguments and the message.
struct MailCall {
    std::string program;
    std::vector<std::string> args;
    std::string message;
};
std::vector<MailCall> readMailCalls(const fs::path& recordDir);

// A mail message split as a mail transfer agent splits it: header lines
// ("Name: value") up to the first line that is not one, then the body.
struct MailMessage {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::vector<std::string> headerNames() const;
    std::string header(const std::string& name) const;
};
MailMessage parseMail(const std::string& text);
// The message with its Message-ID shown as "<id>", once the identifier has the form the
// cart script gives it (a test failure otherwise): for comparing two mails.
std::string withoutMessageId(std::string message);

// Writes a shell wrapper at `path` that runs the capture program, recording into
// `recordDir`, and fails after recording when `fail` is set.
void writeCaptureMailer(const fs::path& path, const fs::path& recordDir, bool fail);

std::string perlProgram();
// The environment a CGI server gives a script under test (a POST; the test's Perl modules on
// PERL5LIB), with each of `env` ("NAME=value") added or put in place of the one of its name.
std::vector<std::string> cgiEnvironment(const std::vector<std::string>& env = {});
// Lines of `text` without their line ends.
std::vector<std::string> lines(const std::string& text);

// Fields in posting order, URL-encoded as a browser encodes a form.
using FormFields = std::vector<std::pair<std::string, std::string>>;
std::string formEncoded(const std::string& value);
std::string formBody(const FormFields& fields);

// `text` with each edit's exact text replaced (the first place it stands); throws when a
// text is not there.
std::string withEdits(std::string text, const FormFields& edits);

// Extra request details; the body's length is CONTENT_LENGTH unless given.
struct CgiRequest {
    std::string cookie{};   // HTTP_COOKIE, left out when empty
    std::string referer{};  // HTTP_REFERER, left out when empty
    std::optional<std::string> remoteHost{};
    std::string remoteAddr = "127.0.0.1";
    std::optional<std::string> contentLength{};
    std::optional<std::string> time{};  // the script's clock (seconds since 1970)
    std::optional<std::string> date{};  // what /bin/date prints for it
    std::string path{};                 // PATH before /usr/bin:/bin
    // The one folder where the search for another mail program looks (LocalMailers.pm).
    std::string fallbackMailers{};
    bool asWritten = false;          // run the script as it stands, not written afresh
    std::vector<std::string> env{};  // entries put in place of those of their names, last
};

// A temporary shop: settings as a small business would have them, a capture
// program as the UNIX mail program, and the script written from the settings
// before every request.
class CartScriptTest : public testing::Test {
  protected:
    void SetUp() override;

    // Writes the script from `settings`, applying `scriptEdits` (exact text
    // replacements a test makes on purpose), and returns its path.
    fs::path writeScript();
    CgiResponse post(const std::string& body, const CgiRequest& request = {});
    // Runs Perl code after loading the script without a request; `code` sees the
    // script's routines and constants.
    ProgramRun evalInScript(const std::string& code, const std::vector<std::string>& args = {});
    std::vector<MailCall> mailCalls() const { return readMailCalls(mailDir); }

    TempDir m_folder;
    Settings settings;
    std::vector<std::pair<std::string, std::string>> scriptEdits;
    fs::path dir;      // the script's working directory
    fs::path mailDir;  // capture records
    fs::path binDir;   // capture programs
    fs::path script;
};

}  // namespace trolvane::test
