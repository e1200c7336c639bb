/*
 * Runs a CivetWeb server on the loopback address that serves a folder, hands .cgi files to Perl
 * and answers "/" with a page made beforehand. start passes the object itself to CivetWeb, and the
 * callbacks, which run on the server's own threads, read the port and the start page through that
 * pointer. The object must therefore stay where it is while the server runs, and the start page
 * must be set before start. The destructor stops the server.
 */
#include "preview/preview_server.h"

#include <civetweb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/ascii_case.h"

namespace trolvane::preview {

namespace fs = std::filesystem;

namespace {

// True when 127.0.0.1:`port` cannot be bound because something listens there.
bool portInUse(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // errno is read within the same expression, before close can change it.
    const bool inUse = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                       errno == EADDRINUSE;
    ::close(probe);
    return inUse;
}

// The server's own messages are not the user's business; the caller reports failures.
int quiet(const mg_connection*, const char*) {
    // A non-zero result tells CivetWeb that the message has been dealt with, so it logs nothing
    // itself.
    return 1;
}

// Answers a request that does not come from a page of the preview itself: one named for
// another host (a name of someone else's that points at 127.0.0.1 would give that site's
// pages this shop, its orders and its password check), and a form posted from another
// site. Returns non-zero when it answered.
int refuseOtherSites(mg_connection* connection) {
    const auto* server =
        static_cast<const PreviewServer*>(mg_get_user_data(mg_get_context(connection)));
    const std::string port = std::to_string(server->port());
    const auto ours = [&](std::string_view authority) {
        return server->port() != 0 && (authority == "127.0.0.1:" + port ||
                                       sameIgnoringCase(authority, "localhost:" + port));
    };
    const char* host = mg_get_header(connection, "Host");
    // A request without a Host header is refused too.
    if (!host || !ours(host)) {
        mg_send_http_error(connection, 421, "%s",
                           "This preview answers only 127.0.0.1 and localhost.");
        return 1;
    }
    const std::string_view method = mg_get_request_info(connection)->request_method;
    const char* origin = mg_get_header(connection, "Origin");
    // GET and HEAD pass without this test. For other methods an Origin of "null" is refused as
    // well, since it does not begin with the scheme.
    if (method != "GET" && method != "HEAD" && origin) {
        const std::string_view o = origin;
        constexpr std::string_view scheme = "http://";
        if (!o.starts_with(scheme) || !ours(o.substr(scheme.size()))) {
            mg_send_http_error(connection, 403, "%s", "A form of another site was refused.");
            return 1;
        }
    }
    // Zero lets CivetWeb go on and handle the request as usual.
    return 0;
}

// The start page at "/": the shop's pages, where a server would list the folder.
int serveStartPage(mg_connection* connection, void* data) {
    const std::string& page = static_cast<const PreviewServer*>(data)->startPage();
    mg_printf(connection,
              "HTTP/1.1 200 OK\r\n"
              "Content-Type: text/html; charset=windows-1252\r\n"
              "Content-Length: %zu\r\n"
              "Cache-Control: no-store\r\n"
              "Connection: close\r\n\r\n",
              page.size());
    // HEAD gets the same headers, with the length the page would have, but no body.
    if (std::string_view(mg_get_request_info(connection)->request_method) != "HEAD")
        mg_write(connection, page.data(), page.size());
    return 200;
}

}  // namespace

std::optional<fs::path> findPerl() {
    const char* path = std::getenv("PATH");
    // A PATH that is set but empty is treated like one that is not set.
    std::string_view dirs = path && *path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        // The clamps make the last entry work like the others. For "a:b", end is 1 and two
        // characters go, leaving "b"; there find gives npos, end becomes 1, and the one character
        // left is removed, which ends the loop.
        const std::size_t end = std::min(dirs.find(':'), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(0, end)) / "perl";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        dirs.remove_prefix(std::min(end + 1, dirs.size()));
    }
    return std::nullopt;
}

PreviewServer::~PreviewServer() {
    stop();
}

ServeProblem PreviewServer::start(const fs::path& site, const fs::path& perl, int port) {
    // Starting again replaces a running server and sets the port back to 0.
    stop();
    // A static initialiser runs once per process, however many servers are started.
    static const bool initialised = [] {
        mg_init_library(0);
        return true;
    }();
    (void)initialised;
    // These strings need names of their own: the options hold bare pointers into them, which must
    // stay valid through mg_start.
    const std::string root = site.string(), interpreter = perl.string();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const char* options[] = {"document_root",
                             root.c_str(),
                             "listening_ports",
                             listen.c_str(),
                             "cgi_pattern",
                             "**.cgi$",
                             "cgi_interpreter",
                             interpreter.c_str(),
                             "enable_directory_listing",
                             "no",
                             "num_threads",
                             "8",
                             nullptr};
    mg_callbacks callbacks{};
    callbacks.log_message = quiet;
    callbacks.begin_request = refuseOtherSites;
    m_context = mg_start(&callbacks, this, options);
    // Port 0 lets the system choose, so it cannot be taken; for another port the probe tells the
    // two failures apart.
    if (!m_context)
        return port != 0 && portInUse(port) ? ServeProblem::PortInUse : ServeProblem::NotStarted;
    // The "$" ends the pattern, so this handler takes "/" alone and longer paths still reach the
    // files.
    if (!m_startPage.empty())
        mg_set_request_handler(m_context, "/$", serveStartPage, this);
    mg_server_port ports[1]{};
    // Asks which port was really opened, as with port 0 the number is not known before.
    if (mg_get_server_ports(m_context, 1, ports) < 1) {
        stop();
        return ServeProblem::NotStarted;
    }
    m_port = ports[0].port;
    return ServeProblem::None;
}

void PreviewServer::stop() {
    // mg_stop waits for the server's threads to finish, so no callback uses the object afterwards.
    // Clearing the pointer makes a further stop, such as the destructor's, do nothing.
    if (m_context)
        mg_stop(m_context);
    m_context = nullptr;
    m_port = 0;
}

std::string PreviewServer::address() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

}  // namespace trolvane::preview
