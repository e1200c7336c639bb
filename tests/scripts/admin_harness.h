// Running the administration script as a CGI server runs it, with a temporary
// document root, and the cart script beside it when a test needs recorded orders.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/cgi_harness.h"

namespace trolvane::test {

// A shop with a document root, an orders directory below it and a capture program as
// the mail program; the script is written from `settings` and `password` before every
// request.
// The session token of the first form on an administration page (32 hex digits), or "".
std::string sessionIn(const std::string& page);

class AdminScriptTest : public testing::Test {
  protected:
    void SetUp() override;

    fs::path writeScript();
    // Posts `body` as the administration page does, with `env` added ("NAME=value").
    CgiResponse post(const std::string& body, const std::vector<std::string>& env = {});
    // The same with the owner password as the last field.
    CgiResponse act(std::vector<std::pair<std::string, std::string>> fields,
                    const std::vector<std::string>& env = {});
    // "REMOTE_ADDR=…" of a client address no request of this test has come from, for
    // tests of wrong passwords that the script's lock-out must not answer.
    std::string anotherClient() { return "REMOTE_ADDR=192.0.2." + std::to_string(++m_clients); }
    std::vector<MailCall> mailCalls() const { return readMailCalls(mailDir); }

    // Writes an order record under its number, as the cart script records it.
    void writeOrder(const std::string& number, const std::string& name, const std::string& email,
                    const std::string& status = "Order received. Clearance waiting.",
                    const std::string& products = "2 Blue mug;1 Tea;");
    // Every file below the document root and in the orders folder with its bytes, for
    // telling whether a request changed anything; the script's sign-in records
    // (".salesadm-…") are left out.
    std::map<std::string, std::string> tree() const;
    // The CGI environment the scripts run in, with `env` added.
    std::vector<std::string> environment(const std::vector<std::string>& env) const;

    Settings settings;
    std::string password = "open sesame";
    std::vector<std::pair<std::string, std::string>> scriptEdits;
    TempDir m_folder;
    fs::path dir;        // the scripts' working directory
    fs::path docRoot;    // DOCUMENT_ROOT
    fs::path ordersDir;  // beside docRoot: settings.ordersFolder
    fs::path mailDir, binDir;
    fs::path script;

  private:
    int m_clients = 0;
    // Made once per server and password: a digest for Windows NT takes a moment.
    std::map<std::pair<ServerKind, std::string>, std::string> m_digests;
};

}  // namespace trolvane::test
