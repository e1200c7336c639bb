/*
 * Builds a throwaway shop folder for a test, writes the administration script into it and runs
 * that script under perl as a CGI request. A request goes from act through post to writeScript,
 * which generates the script again from settings, password and scriptEdits, so a change a test
 * makes to those members takes effect with its next request. writeOrder and tree bypass the script
 * and work on the folders directly, to prepare records and to compare what is on disk before and
 * after a request.
 */
#include "admin_harness.h"

#include <unistd.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "admin/admin_password.h"
#include "admin/admin_script.h"

namespace trolvane::test {

std::string sessionIn(const std::string& page) {
    // The closing quote must follow the 32nd digit, so a longer value gives "" and not its first
    // 32 digits.
    static const std::regex field(R"re(<Input Type=Hidden Name=session Value="([0-9a-f]{32})">)re");
    std::smatch m;
    return std::regex_search(page, m, field) ? m[1].str() : std::string();
}

void AdminScriptTest::SetUp() {
    dir = m_folder.path();
    docRoot = dir / "www";
    ordersDir = docRoot / ".." / "trolvane-orders";  // as the scripts spell it by default
    mailDir = dir / "mails";
    binDir = dir / "bin";
    // docRoot comes first because ordersDir is spelled through it: www/../trolvane-orders resolves
    // on disk while www exists.
    for (const fs::path& d : {docRoot, ordersDir, mailDir, binDir}) fs::create_directories(d);
    writeCaptureMailer(binDir / "mailer", mailDir, false);
    writeCaptureMailer(binDir / "failing-mailer", mailDir, true);

    settings = Settings{};
    settings.unixMailProgram = (binDir / "mailer").string();
    settings.perlPath = perlProgram();
    settings.shopName = "Trolvane Teas";
    settings.enquiryEmail = "info@shop.example";
    settings.enquiryPhone = "555 0100";
    script = dir / "salesadm.cgi";
}

fs::path AdminScriptTest::writeScript() {
    // A new pair gets an empty string here, which marks the digest as not yet made. If making it
    // fails, the entry stays empty and the next call tries again.
    std::string& digest = m_digests[{settings.webServer, password}];
    if (digest.empty()) {
        const auto made = adminPasswordDigest(settings.webServer, password, perlProgram());
        if (!made)
            throw std::runtime_error("no password digest");
        digest = *made;
    }
    std::ostringstream out;
    if (!writeAdminScript(out, adminScriptOptions(settings, digest)))
        throw std::runtime_error("writer failed");
    // The edits are applied before the mail check, so a mail program put in by an edit is checked
    // too.
    const std::string text = withEdits(out.str(), scriptEdits);
    // A script that would hand its mail to a program of the machine's is never run.
    static const std::regex mailLine("\n\\$mail = \"([^\"]*)\";\n");
    if (std::smatch m;
        std::regex_search(text, m, mailLine) && !m[1].str().starts_with(dir.string()))
        throw std::runtime_error("the script's mail program is not the test's own: " + m[1].str());
    writeFile(script, text);
    return script;
}

std::vector<std::string> AdminScriptTest::environment(const std::vector<std::string>& env) const {
    std::vector<std::string> all = {"PERL5OPT=-MFixedClock -MAdminFileFaults -MLocalMailers",
                                    "CONTENT_TYPE=application/x-www-form-urlencoded",
                                    "REMOTE_ADDR=127.0.0.1", "DOCUMENT_ROOT=" + docRoot.string()};
    all.insert(all.end(), env.begin(), env.end());
    return cgiEnvironment(all);
}

CgiResponse AdminScriptTest::post(const std::string& body, const std::vector<std::string>& env) {
    writeScript();
    std::vector<std::string> all = {"CONTENT_LENGTH=" + std::to_string(body.size())};
    all.insert(all.end(), env.begin(), env.end());
    return parseCgiOutput(
        runProgram({perlProgram(), script.string()}, environment(all), body, dir));
}

CgiResponse AdminScriptTest::act(std::vector<std::pair<std::string, std::string>> fields,
                                 const std::vector<std::string>& env) {
    fields.emplace_back("owner_password", password);
    return post(formBody(fields), env);
}

void AdminScriptTest::writeOrder(const std::string& number, const std::string& name,
                                 const std::string& email, const std::string& status,
                                 const std::string& products) {
    // Six fields, each closed by "|", on one line. Nothing is escaped, so a "|" inside an argument
    // would shift the fields after it.
    writeFile(ordersDir / number, number + "|" + name + "|" + email +
                                      "|Sun Sep  9 01:46:40 UTC 2001|" + status + "|" + products +
                                      "|\n");
}

std::map<std::string, std::string> AdminScriptTest::tree() const {
    std::map<std::string, std::string> files;
    for (const fs::path& top : {docRoot, ordersDir}) {
        // The directory iterator would throw on a missing folder; here it just adds no entries.
        if (!fs::exists(top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            if (entry.path().filename().string().starts_with(".salesadm-"))
                continue;
            // Relative to dir, the keys read like trolvane-orders/jane1. A directory gets a marker
            // as its value, so that even a new empty one makes two trees differ.
            const std::string path = fs::relative(entry.path(), dir).string();
            files[path] = entry.is_directory() ? "<dir>" : readFile(entry.path());
        }
    }
    return files;
}

}  // namespace trolvane::test
