// The preview's web server: serves one site folder on 127.0.0.1 and runs its .cgi files
// with Perl, as a web server runs CGI programs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct mg_context;

namespace trolvane::preview {

enum class ServeProblem {
    None,
    PortInUse,   // another program listens on the port
    NotStarted,  // the server could not start for another reason
};

// Perl as the scripts are run with: the first "perl" on PATH.
std::optional<std::filesystem::path> findPerl();

class PreviewServer {
  public:
    PreviewServer() = default;
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;
    ~PreviewServer();

    // Serves `site` on 127.0.0.1:`port` (0: a free port) until stop().
    ServeProblem start(const std::filesystem::path& site, const std::filesystem::path& perl,
                       int port);
    void stop();
    bool running() const { return m_context != nullptr; }
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT/"
    std::string address() const;
    // The page served at "/" in place of a folder listing; set before start().
    void setStartPage(std::string html) { m_startPage = std::move(html); }
    const std::string& startPage() const { return m_startPage; }

  private:
    mg_context* m_context = nullptr;
    std::string m_startPage;
    int m_port = 0;
};

}  // namespace trolvane::preview
