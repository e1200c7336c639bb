// A folder on a server, reached over SFTP, FTP with explicit TLS, or plain FTP (libcurl).
// Files are sent under a temporary name and renamed into place, so that a half-sent file is
// never served under its own name.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "publish/publish_plan.h"

struct curl_khkey;

namespace trolvane::publish {

enum class Scheme { Sftp, Ftps, Ftp };

struct Target {
    Scheme scheme = Scheme::Sftp;
    std::string user;
    std::string host;
    int port = 0;      // 0: the scheme's own
    std::string path;  // the folder, beginning with "/"; for FTP taken from the login folder
    // "sftp://user@host:port/path", with no password: names the target in the manifest.
    std::string address() const;
};

// The keyring's account of a target's password: its login and host ("user@host"). Two
// targets share a password only when they share the account.
std::string accountOf(const Target& target);
bool sameAccount(const Target& a, const Target& b);

// sftp://user@host[:port]/path, ftps://… or ftp://…; nothing when the address is not one.
// A password in the address is refused (it belongs in the keyring), and so is a control
// character in the user or the folder.
std::optional<Target> parseTarget(const std::string& address);

struct Login {
    std::string password;    // the password, or the key's passphrase
    std::string identity;    // a private key file; empty: the agent and the usual keys
    std::string knownHosts;  // empty: ~/.ssh/known_hosts
    std::string caFile;      // certificates to trust for FTPS besides the system's
    // Asked when an SFTP server's key is not yet known: true trusts it (and records it in the
    // known hosts). `fingerprint` is "SHA256:…" as ssh-keygen shows it.
    std::function<bool(const std::string& host, const std::string& fingerprint)> trustNewHost;
};

enum class RemoteProblem {
    None,
    UnknownHost,     // the name does not resolve
    NoConnection,    // nothing answers on the port
    HostKeyChanged,  // the server's key differs from the known one
    HostKeyRefused,  // a new key the person did not trust
    LoginRefused,    // user name, password or key refused
    NoTls,           // the FTP server offers no TLS, or its certificate is not trusted
    NotWritable,     // the folder cannot be written (or the file not renamed or deleted)
    DiskFull,
    BadName,  // a name with a control character, which is never put into a command
    Cancelled,
    Failed,  // anything else; `detail` says what
};

class Remote {
  public:
    Remote(Target target, Login login);
    ~Remote();
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    // The regular files in the given folders (relative, "" for the target's own), by path
    // relative to the target. A folder that does not exist yet lists as empty.
    RemoteProblem list(const std::set<std::string>& folders, Listing& files);
    // Every request from now on ends as Cancelled once `cancel` is set, a stalled one too
    // (libcurl looks at it about once a second while it waits); nullptr for none.
    void cancelWith(const std::atomic<bool>* cancel) { m_cancel = cancel; }

    // Sends `bytes` to `path` (relative) with `mode`, creating folders as needed.
    // `cancel` (else the one given to cancelWith) is looked at while sending: a cancelled file
    // is removed from the server.
    RemoteProblem send(const std::string& path, const std::string& bytes, int mode, bool replace,
                       const std::atomic<bool>* cancel);
    RemoteProblem remove(const std::string& path);
    // The bytes of the file at `path` (relative) as the server holds them.
    RemoteProblem fetch(const std::string& path, std::string& bytes);

    // What the server or libcurl said about the last problem.
    const std::string& detail() const { return m_detail; }
    // The fingerprint of a key that differs from the known one or was not trusted.
    const std::string& hostKey() const { return m_hostKey; }

    // libcurl's question about the server's key (a curl_khmatch), answered from the known
    // hosts and, for a new key, by `trustNewHost`; a curl_khstat.
    int keyAnswer(const curl_khkey* found, int match);

  private:
    struct Handle;
    void prepare(const std::string& url, const std::atomic<bool>* cancel);
    std::string url(const std::string& relative, bool folder) const;
    std::string quotePath(const std::string& relative) const;
    RemoteProblem problemOf(int curlCode);
    // `seconds`: a time limit of its own (0: none but the usual).
    RemoteProblem runQuote(const std::vector<std::string>& commands,
                           const std::atomic<bool>* cancel, long seconds = 0);
    // BadName (and says why) when `relative` holds a control character.
    RemoteProblem refuseControlCharacters(const std::string& relative);

    Target m_target;
    Login m_login;
    std::unique_ptr<Handle> m_handle;
    const std::atomic<bool>* m_cancel = nullptr;
    std::set<std::string> m_folders;  // FTP: folders known to be on the server
    std::string m_identity;           // the key file in use
    std::string m_knownHosts;         // the known hosts file in use
    std::string m_detail;
    std::string m_hostKey;
    bool m_hostKeyChanged = false;
    bool m_hostKeyRefused = false;
};

// The temporary name a file is sent under: ".NAME.trolvane-part" beside it.
std::string partName(const std::string& path);
// True for a path with such a temporary name.
bool isPartName(const std::string& path);

}  // namespace trolvane::publish
