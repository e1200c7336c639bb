/*
 * Generates a cart script, runs it under Perl with the environment and standard input of a CGI
 * request, and takes its output apart for a test to check. SetUp lays out a temporary shop whose
 * mail programs are wrappers that record their calls. Settings and scriptEdits may be changed
 * after SetUp, because post writes the script again from them before running it, unless the
 * request asks for the script as written. The printed output goes through parseCgiOutput, while
 * mail is read back from the record folder with readMailCalls and split with parseMail.
 */
#include "tests/support/cgi_harness.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "cgi/cart_script.h"
#include "cgi/cart_script_job.h"
#include "cgi/cart_script_options.h"

namespace trolvane::test {

namespace {

// Inside single quotes the shell takes every character literally except the quote itself, so that
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::vector<std::string> CgiResponse::setCookies() const {
    std::vector<std::string> out;
    for (const auto& h : headers)
        if (h.starts_with("Set-Cookie: "))
            out.push_back(h.substr(12));
    return out;
}

// The last matching line wins, as it does in a browser when one response sets the same cookie
// twice.
std::optional<std::string> CgiResponse::cookie(const std::string& name) const {
    std::optional<std::string> value;
    for (const auto& c : setCookies()) {
        // The "=" is part of the match, so asking for "cart" does not find "cart2=...".
        if (!c.starts_with(name + "="))
            continue;
        const std::string rest = c.substr(name.size() + 1);
        value = rest.substr(0, rest.find(';'));
    }
    return value;
}

// Splits at the first empty line. Without one, find gives npos, so the whole output counts as
// header lines and the body stays empty.
CgiResponse parseCgiOutput(ProgramRun run) {
    CgiResponse r;
    r.status = run.status;
    r.raw = std::move(run.out);
    r.err = std::move(run.err);
    const auto end = r.raw.find("\n\n");
    const std::string head = r.raw.substr(0, end);
    if (end != std::string::npos)
        r.body = r.raw.substr(end + 2);
    if (!head.empty())
        r.headers = lines(head);
    return r;
}

// Records are numbered from 1 (1.call with 1.msg, then 2.call and so on), and reading stops at the
// first number that has no .call file. A .call file holds the program on its first line and one
// argument on each line after it.
std::vector<MailCall> readMailCalls(const fs::path& recordDir) {
    std::vector<MailCall> calls;
    for (int n = 1; fs::exists(recordDir / (std::to_string(n) + ".call")); ++n) {
        auto callLines = lines(readFile(recordDir / (std::to_string(n) + ".call")));
        MailCall call;
        call.program = callLines.empty() ? "" : callLines.front();
        if (!callLines.empty())
            call.args.assign(callLines.begin() + 1, callLines.end());
        call.message = readFile(recordDir / (std::to_string(n) + ".msg"));
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::string> MailMessage::headerNames() const {
    std::vector<std::string> names;
    for (const auto& h : headers) names.push_back(h.first);
    return names;
}

std::string MailMessage::header(const std::string& name) const {
    for (const auto& h : headers)
        if (h.first == name)
            return h.second;
    return {};
}

// Takes lines as headers while they fit, then gives the rest to the body. For "To: a\n\nHi" the
// first line gives the header To with value "a", the empty line at offset 6 moves pos to 7, and
// the body is "Hi".
MailMessage parseMail(const std::string& text) {
    MailMessage m;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto end = text.find('\n', pos);
        const std::string line = text.substr(pos, end == std::string::npos ? end : end - pos);
        const auto colon = line.find(':');
        // A header name is one or more printable ASCII characters without spaces, followed by a
        // colon and a space. An indented continuation line fails this test and so starts the body.
        const bool isHeader = colon != std::string::npos && colon > 0 &&
                              std::all_of(line.begin(), line.begin() + static_cast<long>(colon),
                                          [](char c) { return c > ' ' && c < 127; }) &&
                              line.compare(colon, 2, ": ") == 0;
        // Only an empty line is dropped as the separator. Any other line that is not a header
        // stays in the body, so a test can see text that slipped out of the headers.
        if (!isHeader) {
            if (line.empty() && end != std::string::npos)
                pos = end + 1;
            break;
        }
        m.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    m.body = text.substr(std::min(pos, text.size()));
    return m;
}

std::string withoutMessageId(std::string message) {
    const std::regex id(R"(\nMessage-ID: <\d+\.\d+\.\d+\.\d{6}@[A-Za-z0-9.-]+>\n)");
    EXPECT_TRUE(std::regex_search(message, id)) << message;
    return std::regex_replace(message, id, "\nMessage-ID: <id>\n");
}

// The wrapper hands its settings to capture-mail through variables and its own path through
// TROLVANE_CAPTURE_AS, because after exec the Perl program can no longer see which wrapper was
// called. "$@" passes on the arguments with their spaces intact.
void writeCaptureMailer(const fs::path& path, const fs::path& recordDir, bool fail) {
    writeFile(path, "#!/bin/sh\nTROLVANE_CAPTURE_DIR=" + shellQuoted(recordDir.string()) +
                        " TROLVANE_CAPTURE_FAIL=" + (fail ? "1" : "0") +
                        " TROLVANE_CAPTURE_AS=\"$0\" exec " + shellQuoted(perlProgram()) + " " +
                        shellQuoted((sourceDir() / "tests/support/capture-mail").string()) +
                        " \"$@\"\n");
    // The script under test starts the wrapper as a program, so it needs the execute bits that a
    // newly written file lacks.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// Works byte by byte: "5 & 6" becomes "5+%26+6", and a UTF-8 "é" becomes "%C3%A9". The bytes are
// unsigned because isalnum is undefined for negative values other than EOF, and so that %02X
// prints exactly two digits; with the "%" and the closing zero these fill hex[4].
std::string formEncoded(const std::string& value) {
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Only values are encoded. Names go in as they stand, so they must be plain enough to need no
// encoding.
std::string formBody(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + name + "=" + formEncoded(value);
    return body;
}

// Edits apply in order, each to the result of those before it, so a later one can match text an
// earlier one put in. The exception keeps a test from running an unedited script when the
// generated text has changed.
std::string withEdits(std::string text, const FormFields& edits) {
    for (const auto& [from, to] : edits) {
        const auto at = text.find(from);
        if (at == std::string::npos)
            throw std::runtime_error("script holds no '" + from + "'");
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string perlProgram() {
    return TROLVANE_PERL;
}

// A final line end adds no empty line: "a\nb\n" gives two lines, "a\n\n" gives "a" and an empty
// one, and empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

void CartScriptTest::SetUp() {
    dir = m_folder.path();
    mailDir = dir / "mails";
    binDir = dir / "bin";
    fs::create_directories(mailDir);
    fs::create_directories(binDir);
    fs::create_directories(dir / "www");
    writeCaptureMailer(binDir / "mailer", mailDir, false);
    writeCaptureMailer(binDir / "failing-mailer", mailDir, true);

    settings = Settings{};
    settings.unixMailProgram = (binDir / "mailer").string();
    settings.perlPath = perlProgram();
    settings.shopName = "Trolvane Teas";
    settings.orderEmail = "sales@shop.example";
    settings.enquiryEmail = "info@shop.example";
    settings.enquiryPhone = "555 0100";
    settings.collectedOrdersFile = (dir / "forminp.txt").string();
    script = dir / "trolvane.cgi";
}

// Generates the script, then applies the edits and writes the result over the script file. With an
// owner's key the job writes the file first, so that the key lands beside it, and the text is read
// back for editing.
fs::path CartScriptTest::writeScript() {
    std::ostringstream out;
    if (!settings.orderMailKey.empty()) {
        // The job places the owner's key beside the script and names it in the script.
        const CartScriptWrite written = writeCartScriptFile(settings, script);
        if (written.key != OrderMailKey::Placed || written.script != FileWrite::Written)
            throw std::runtime_error("the script with the owner's key was not written");
        out << readFile(script);
    } else if (!writeCartScript(out, cartScriptOptions(settings))) {
        throw std::runtime_error("writer failed");
    }
    // Each test keeps the script's temporary files (the cart copies, the count of
    // acknowledgements) in a folder of its own, unless it chooses one.
    const std::string tmpLine = "$tmpDir = \"/tmp\"; ";
    // A copy, so that the temporary folder edit added below does not pile up in scriptEdits when a
    // test writes the script more than once.
    auto edits = scriptEdits;
    // When the test already replaces this line, a second edit for it would no longer find its text
    // and withEdits would throw.
    if (std::none_of(edits.begin(), edits.end(),
                     [&](const auto& e) { return e.first == tmpLine; })) {
        fs::create_directories(dir / "tmp");
        edits.push_back({tmpLine, "$tmpDir = \"" + (dir / "tmp").string() + "\"; "});
    }
    writeFile(script, withEdits(out.str(), edits));
    return script;
}

std::vector<std::string> cgiEnvironment(const std::vector<std::string>& env) {
    std::vector<std::string> all = {"PATH=/usr/bin:/bin",
                                    "PERL5LIB=" + (sourceDir() / "tests/scripts").string(),
                                    "PERL5OPT=-MFixedClock -MLocalMailers",
                                    "GATEWAY_INTERFACE=CGI/1.1",
                                    "SERVER_PROTOCOL=HTTP/1.1",
                                    "REQUEST_METHOD=POST",
                                    "LANG=C"};
    for (const std::string& e : env) {
        // The name is cut with its "=", so "PATH=" replaces PATH but leaves a PATH_INFO entry
        // alone. Each entry must therefore hold an "=".
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(all, [&](const std::string& a) { return a.starts_with(name); });
        all.push_back(e);
    }
    return all;
}

namespace {

std::vector<std::string> baseEnvironment(const std::string& extraPath) {
    return cgiEnvironment({"PATH=" + (extraPath.empty() ? "" : extraPath + ":") + "/usr/bin:/bin",
                           "SCRIPT_NAME=/trolvane.cgi"});
}

}  // namespace

// With asWritten set, the script must already be there from an earlier writeScript or post.
CgiResponse CartScriptTest::post(const std::string& body, const CgiRequest& request) {
    if (!request.asWritten)
        writeScript();
    auto env = baseEnvironment(request.path);
    env.push_back("CONTENT_TYPE=application/x-www-form-urlencoded");
    // An empty contentLength leaves CONTENT_LENGTH out altogether, and another value may differ
    // from the body's real size. The full body is sent in either case.
    const std::string length = request.contentLength.value_or(std::to_string(body.size()));
    if (!length.empty())
        env.push_back("CONTENT_LENGTH=" + length);
    if (!request.cookie.empty())
        env.push_back("HTTP_COOKIE=" + request.cookie);
    if (!request.referer.empty())
        env.push_back("HTTP_REFERER=" + request.referer);
    if (request.remoteHost)
        env.push_back("REMOTE_HOST=" + *request.remoteHost);
    env.push_back("REMOTE_ADDR=" + request.remoteAddr);
    // The test's own document root, so that orders and counters stay in its folder.
    env.push_back("DOCUMENT_ROOT=" + (dir / "www").string());
    if (request.time)
        env.push_back("TROLVANE_TEST_TIME=" + *request.time);
    if (request.date)
        env.push_back("TROLVANE_TEST_DATE=" + *request.date);
    if (!request.fallbackMailers.empty())
        env.push_back("TROLVANE_TEST_MAILERS=" + request.fallbackMailers);
    // These come last so that a test can override anything set above, such as REQUEST_METHOD for a
    // GET.
    for (const std::string& e : request.env) {
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& a) { return a.starts_with(name); });
        env.push_back(e);
    }
    return parseCgiOutput(runProgram({perlProgram(), script.string()}, env, body, dir));
}

ProgramRun CartScriptTest::evalInScript(const std::string& code,
                                        const std::vector<std::string>& args) {
    writeScript();
    // The script path travels as the first argument and is shifted off once loaded, so the code
    // finds only `args` in @ARGV. The die reports a script that does not compile, which "do" alone
    // would leave in $@.
    std::vector<std::string> argv = {
        perlProgram(), "-e", "do $ARGV[0]; die $@ if $@; shift @ARGV; " + code, script.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Loaded by hand, as no web server runs it, the script answers no request.
    auto env = baseEnvironment({});
    std::erase_if(env, [](const std::string& e) { return e.starts_with("REQUEST_METHOD="); });
    return runProgram(argv, env, {}, dir);
}

}  // namespace trolvane::test
