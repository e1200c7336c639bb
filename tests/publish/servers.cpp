/*
 * Provides the shop folder that publishing tests send and the real sshd, lighttpd and Python FTP
 * processes that receive or serve it. Each server's constructor takes a free port, writes its
 * configuration into its own folder, starts the program and then blocks until the port accepts a
 * connection, so tests can connect as soon as the object exists. The configuration has to be on
 * disk before the program starts. Setup failures are mostly gtest expectations, which mark the
 * test as failed without leaving the constructor, and a port that never opens is reported with the
 * server's log.
 */
#include "tests/publish/servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "tests/support/test_support.h"

namespace trolvane::test {

// The page names shop.cgi and pics/mug.gif, and both are written here, so the shop is whole as it
// stands. Creating pics also creates the folder above it.
void writeShop(const fs::path& folder, const std::string& script) {
    fs::create_directories(folder / "pics");
    writeFile(folder / "index.html",
              "<FORM METHOD=POST ACTION=\"shop.cgi\">\n</FORM><IMG SRC=\"pics/mug.gif\">\n");
    writeFile(folder / "pics/mug.gif", "GIF89a");
    writeFile(folder / "about.htm", "<p>About</p>\n");
    writeFile(folder / "shop.cgi", script);
}

// Overwrites the variable for the whole process, and nothing here puts the old value back.
void keepPublishDataIn(const fs::path& folder) {
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

int fileMode(const fs::path& file) {
    // Starts zeroed, so a file that cannot be examined gives mode 0.
    struct stat s {};
    ::stat(file.c_str(), &s);
    // The mask drops the file type: a regular file's 0100644 becomes 0644.
    return s.st_mode & 07777;
}

// Looks through subfolders too. The folder must exist, or the iterator throws.
std::vector<fs::path> unfinishedUploads(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".trolvane-part"))
            found.push_back(entry.path());
    return found;
}

// Port 0 makes the system choose a port, and getsockname tells which. The socket is closed before
// returning so that the server can bind to the same number.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

bool waitForPort(int port) {
    // 200 tries with pauses of 25 ms come to about 5 seconds. Each try uses a new socket, because
    // one whose connect has failed cannot be relied on for another.
    for (int i = 0; i < 200; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool open = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        if (open)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

SshServer::SshServer(const fs::path& dir, bool passwords) : m_dir(dir), m_port(freePort()) {
    fs::create_directories(dir);
    // sshd started as root refuses to run without its privilege separation folder, which a machine
    // that never ran the service may lack.
    fs::create_directories("/run/sshd");
    // One pair identifies the server, the other logs the tests in. The empty passphrase keeps
    // ssh-keygen and later logins from prompting.
    for (const char* key : {"hostkey", "client"})
        EXPECT_EQ(runProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "test", "-f",
                              (dir / key).string()})
                      .status,
                  0);
    // copy_file throws if the target exists, so each server needs a folder not used by an earlier
    // one.
    fs::copy_file(dir / "client.pub", dir / "authorized_keys");
    // StrictModes is off because sshd would otherwise reject a key file below a folder others can
    // write to, as temporary folders often are. Root login is allowed because the tests may run as
    // root. Keyboard-interactive login stays off, so `passwords` alone decides whether a password
    // works.
    writeFile(dir / "sshd_config",
              "Port " + std::to_string(m_port) + "\nListenAddress 127.0.0.1\nHostKey " +
                  (dir / "hostkey").string() + "\nAuthorizedKeysFile " +
                  (dir / "authorized_keys").string() + "\nPidFile " + (dir / "sshd.pid").string() +
                  "\nStrictModes no\nUsePAM no\nPermitRootLogin yes\n"
                  "PasswordAuthentication " +
                  (passwords ? "yes" : "no") +
                  "\nKbdInteractiveAuthentication no\nSubsystem sftp internal-sftp\n");
    // -D keeps sshd in the foreground, so the process id held here is the server's own, and -e
    // sends its messages to the log used below.
    m_server = BackgroundProgram(
        {"/usr/sbin/sshd", "-D", "-e", "-f", (dir / "sshd_config").string()}, dir / "sshd.log");
    EXPECT_GT(m_server.pid(), 0) << "/usr/sbin/sshd (openssh-server) could not be started";
    EXPECT_TRUE(waitForPort(m_port)) << readFile(dir / "sshd.log");
}

SshServer::~SshServer() = default;

// ssh-keygen prints the key size, the fingerprint, the comment and the type, separated by spaces.
// The part from "SHA256:" up to the next space is what clients show.
std::string SshServer::hostFingerprint() const {
    const std::string line =
        runProgram({"ssh-keygen", "-l", "-E", "sha256", "-f", (m_dir / "hostkey.pub").string()})
            .out;
    const auto start = line.find("SHA256:");
    return line.substr(start, line.find(' ', start) - start);
}

std::string SshServer::user() const {
    const passwd* entry = ::getpwuid(::getuid());
    // A user id without an entry in the password database, as can happen in containers, falls back
    // to root.
    return entry ? entry->pw_name : "root";
}

// The folder follows the port with nothing between them, so it must be an absolute path: port 2222
// and /tmp/www give ":2222/tmp/www".
std::string SshServer::address(const fs::path& folder, const std::string& user) const {
    return "sftp://" + (user.empty() ? this->user() : user) +
           "@127.0.0.1:" + std::to_string(m_port) + folder.string();
}

// The process id in the name keeps test programs running at the same time from sharing a user.
SystemUser::SystemUser() : m_name("trolvane-test-" + std::to_string(::getpid())) {
    std::random_device random;
    // Decimal numbers joined together hold digits only, so no colon or line break can upset the
    // line given to chpasswd.
    for (int i = 0; i < 4; ++i) m_password += std::to_string(random());
    EXPECT_EQ(::geteuid(), 0u) << "a user with a password can only be made by root";
    // The status is ignored, since usually there is no such user to remove.
    runProgram({"userdel", m_name});  // left by a test that was killed
    EXPECT_EQ(runProgram({"useradd", "--no-create-home", "--shell", "/bin/sh", m_name}).status, 0)
        << "useradd (passwd) could not make the user " << m_name;
    const ProgramRun chpasswd =
        runProgram({"chpasswd"}, ownEnvironment(), m_name + ":" + m_password + "\n");
    EXPECT_EQ(chpasswd.status, 0) << "chpasswd (passwd) did not set the password: " << chpasswd.err;
}

SystemUser::~SystemUser() {
    runProgram({"userdel", m_name});
}

void SystemUser::own(const fs::path& folder) const {
    // Changes the owner of the folder itself, not of what is already in it.
    EXPECT_EQ(runProgram({"chown", m_name, folder.string()}).status, 0);
}

WebServer::WebServer(const fs::path& dir, const fs::path& root, const std::string& cgi)
    : m_port(freePort()) {
    fs::create_directories(dir);
    // `cgi` comes last as lines of its own. mod_cgi is loaded even when it is empty, and then the
    // text/plain type given to .cgi makes scripts come back as text.
    writeFile(dir / "lighttpd.conf",
              "server.modules = ( \"mod_cgi\" )\n"
              "server.document-root = \"" +
                  root.string() +
                  "\"\n"
                  "server.bind = \"127.0.0.1\"\n"
                  "server.port = " +
                  std::to_string(m_port) +
                  "\n"
                  "server.errorlog = \"" +
                  (dir / "error.log").string() +
                  "\"\n"
                  "mimetype.assign = ( \".html\" => \"text/html\", \".txt\" => \"text/plain\", "
                  "\".cgi\" => \"text/plain\" )\n" +
                  cgi);
    m_server = BackgroundProgram(
        {"/usr/sbin/lighttpd", "-D", "-f", (dir / "lighttpd.conf").string()}, dir / "lighttpd.log");
    EXPECT_GT(m_server.pid(), 0) << "lighttpd could not be started";
    EXPECT_TRUE(waitForPort(m_port)) << readFile(dir / "lighttpd.log");
}

WebServer::~WebServer() = default;

// There is no slash at the end, so callers add a path that begins with one.
std::string WebServer::address() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

FtpServer::FtpServer(const fs::path& dir, const fs::path& root, bool tls, int connectionsPerClient)
    : m_dir(dir), m_port(freePort()) {
    fs::create_directories(dir);
    EXPECT_EQ(
        runProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                    (dir / "key.pem").string(), "-out", (dir / "cert.pem").string()})
            .status,
        0);
    // The script picks the TLS or the plain handler by its fifth argument. Setting
    // auth_failed_timeout to 0 has a wrong password answered at once instead of after pyftpdlib's
    // delay. The two tls_ settings refuse logins and transfers that are not encrypted, and matter
    // only to the TLS handler.
    writeFile(dir / "server.py", R"(import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import FTPServer
port, root, cert, key, tls = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] == "tls"
most = int(sys.argv[6])
authorizer = DummyAuthorizer()
authorizer.add_user("owner", "secret", root, perm="elradfmwMT")
# A data connection still in its TLS handshake must stay readable, or pyftpdlib 1.5.7 drops
# it as closed before the client's hello is read.
class DataHandler(TLS_DTPHandler):
    def readable(self):
        return self._ssl_accepting or super().readable()
handler = TLS_FTPHandler
handler.dtp_handler = DataHandler
handler.auth_failed_timeout = 0
handler.certfile = cert
handler.keyfile = key
handler.authorizer = authorizer
if not tls:
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
handler.tls_control_required = True
handler.tls_data_required = True
server = FTPServer(("127.0.0.1", port), handler)
server.max_cons_per_ip = most
server.serve_forever()
)");
    // The order must match sys.argv in the script: port, root, certificate, key, "tls" or "plain",
    // connection limit.
    m_server =
        BackgroundProgram({"/usr/bin/python3", (dir / "server.py").string(), std::to_string(m_port),
                           root.string(), (dir / "cert.pem").string(), (dir / "key.pem").string(),
                           tls ? "tls" : "plain", std::to_string(connectionsPerClient)},
                          dir / "ftp.log");
    EXPECT_GT(m_server.pid(), 0);
    EXPECT_TRUE(waitForPort(m_port)) << readFile(dir / "ftp.log");
}

FtpServer::~FtpServer() = default;

// The scheme is the caller's choice and does not change how the server runs; `folder` must begin
// with a slash.
std::string FtpServer::address(const std::string& scheme, const std::string& folder) const {
    return scheme + "://owner@127.0.0.1:" + std::to_string(m_port) + folder;
}

}  // namespace trolvane::test
