// Servers the publishing tests start on 127.0.0.1 and stop by their process id: an OpenSSH
// server with a host key and a login key of its own, and a Python FTP server with TLS.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/programs.h"

namespace trolvane::test {

namespace fs = std::filesystem;

// The shop the publishing tests send: index.html with a form posting to shop.cgi and a
// picture, about.htm, pics/mug.gif and the cart script `script`.
inline const std::string kCartScript = "#!/usr/bin/perl\n# Start of the Perl script - cart\n";
void writeShop(const fs::path& folder, const std::string& script = kCartScript);
// Publishing's manifests and remembered addresses go under `folder` while the test runs.
void keepPublishDataIn(const fs::path& folder);
// The permission bits of a file.
int fileMode(const fs::path& file);
// Files under `folder` still under a temporary name of an upload.
std::vector<fs::path> unfinishedUploads(const fs::path& folder);

// Waits until something listens on 127.0.0.1:port; false after some seconds.
bool waitForPort(int port);
int freePort();

class SshServer {
  public:
    // Writes keys and configuration under `dir` and starts sshd; the serving user is the
    // test's own (root on CI). With `passwords`, users may also log in with their password.
    explicit SshServer(const fs::path& dir, bool passwords = false);
    ~SshServer();
    int port() const { return m_port; }
    fs::path clientKey() const { return m_dir / "client"; }
    fs::path hostKey() const { return m_dir / "hostkey"; }
    // "SHA256:…" of the host key, from ssh-keygen.
    std::string hostFingerprint() const;
    std::string user() const;
    // sftp://user@127.0.0.1:port/folder, for the test's own user unless another is named.
    std::string address(const fs::path& folder, const std::string& user = "") const;

  private:
    fs::path m_dir;
    int m_port = 0;
    BackgroundProgram m_server;
};

// A user of this computer with a password, made for one test and removed after it: sshd
// checks passwords against the system's own users. Needs root, as CI runs the tests.
class SystemUser {
  public:
    SystemUser();
    ~SystemUser();
    SystemUser(const SystemUser&) = delete;
    SystemUser& operator=(const SystemUser&) = delete;
    const std::string& name() const { return m_name; }
    const std::string& password() const { return m_password; }
    // Gives `folder` to the user, for it to write there.
    void own(const fs::path& folder) const;

  private:
    std::string m_name;
    std::string m_password;
};

// lighttpd serving `root`, with `cgi` as its CGI configuration: `kRunsCgi` runs each .cgi by
// its first line; without it a .cgi is served as text.
inline const std::string kRunsCgi = "cgi.assign = ( \".cgi\" => \"\" )\n";
class WebServer {
  public:
    WebServer(const fs::path& dir, const fs::path& root, const std::string& cgi = kRunsCgi);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;
    // "http://127.0.0.1:port"
    std::string address() const;

  private:
    int m_port = 0;
    BackgroundProgram m_server;
};

class FtpServer {
  public:
    // Serves `root` to user "owner" with password "secret", over explicit TLS with a
    // self-signed certificate (certificate() to trust it), or unencrypted.
    // At most `connectionsPerClient` connections from one address at once, when not 0.
    FtpServer(const fs::path& dir, const fs::path& root, bool tls = true,
              int connectionsPerClient = 0);
    ~FtpServer();
    int port() const { return m_port; }
    fs::path certificate() const { return m_dir / "cert.pem"; }
    std::string address(const std::string& scheme, const std::string& folder) const;

  private:
    fs::path m_dir;
    int m_port = 0;
    BackgroundProgram m_server;
};

}  // namespace trolvane::test
