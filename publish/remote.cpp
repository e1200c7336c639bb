/*
 * Does the file work on one server through libcurl, over SFTP, FTPS or FTP. parseTarget turns an
 * address into a Target, and a Remote holds it together with the login and one curl handle. An
 * operation refuses names with control characters, calls prepare to reset the handle and set the
 * common options, adds its own options, and passes libcurl's result to problemOf. While an SFTP
 * connection is made, keyAnswer judges the host key and leaves flags that problemOf reads
 * afterwards. On FTP, m_folders carries the folders seen by list over to send, which then need not
 * make them.
 */
#include "publish/remote.h"

#include "publish/curl_cancel.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "core/ascii_case.h"
#include "core/text_lines.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

struct CurlInit {
    CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Owns a curl string list. libcurl copies the strings into the list but keeps just a pointer to
// the list itself, so an Slist set as an option must live until the transfer has ended.
struct Slist {
    curl_slist* list = nullptr;
    explicit Slist(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) list = curl_slist_append(list, l.c_str());
    }
    ~Slist() { curl_slist_free_all(list); }
};

// libcurl may call this many times for one transfer, so the text is appended. Returning fewer
// bytes than were handed over would make libcurl end the transfer with an error.
size_t appendText(char* data, size_t size, size_t count, void* text) {
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

struct Reading {
    const std::string* bytes;
    std::size_t at = 0;
};

// Hands out the next piece of the bytes and moves on. With 10 bytes and room for 4, the calls
// return 4, 4, 2 and then 0, which libcurl takes as the end of the file.
size_t readBytes(char* buffer, size_t size, size_t count, void* source) {
    auto* r = static_cast<Reading*>(source);
    const std::size_t n = std::min(size * count, r->bytes->size() - r->at);
    std::copy_n(r->bytes->data() + r->at, n, buffer);
    r->at += n;
    return n;
}

// The time limit for removing the temporary file after a failed send, in place of the day-long
// limit that prepare sets.
constexpr long kCleanupSeconds = 5;

std::string base64(const unsigned char* data, std::size_t size) {
    // Four characters for each three bytes begun, and one more for the zero byte that
    // EVP_EncodeBlock writes at the end. For 32 bytes that is 45, cut back to 44 by the resize.
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data,
                                  static_cast<int>(size));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// The key's blob, as the server sent it.
std::string keyBlob(const curl_khkey* key) {
    // A length above 0 means raw bytes; with 0 the key is base64 text ended by a zero byte, and
    // has to be decoded.
    if (key->len > 0)
        return std::string(key->key, key->len);
    const std::string text(key->key);
    std::string raw(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    // EVP_DecodeBlock counts padding as decoded bytes, so one is taken off for each "=" among the
    // last two characters: "QUI=" gives 3, less 1, which leaves the 2 real bytes. Text that does
    // not decode gives an empty blob.
    raw.resize(n < 0 ? 0
                     : static_cast<std::size_t>(n) - std::count(text.end() - 2, text.end(), '='));
    return raw;
}

// "SHA256:…" of a key, as ssh-keygen -l shows it.
std::string fingerprint(const curl_khkey* key) {
    const std::string raw = keyBlob(key);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(raw.data(), raw.size(), digest, &length, EVP_sha256(), nullptr);
    // The 32 bytes of a SHA-256 digest make 44 characters of base64, the last of them "=", which
    // is dropped to leave 43.
    std::string text = base64(digest, length);
    while (text.ends_with('=')) text.pop_back();
    return "SHA256:" + text;
}

// The known hosts line of a key as OpenSSH writes it: "[host]:port" for a port other than
// 22, and the key's type, which opens its blob as an SSH string.
std::string knownHostsLine(const std::string& host, int port, const curl_khkey* key) {
    const std::string blob = keyBlob(key);
    // Checked before the length is read, and also because blob.size() - 4 below is unsigned and
    // would wrap round to a huge number for a shorter blob.
    if (blob.size() < 4)
        return {};
    const auto* b = reinterpret_cast<const unsigned char*>(blob.data());
    // The blob opens with the type's length in four bytes, highest first. For "ssh-ed25519" they
    // are 0, 0, 0, 11, and the 11 characters after them are the type. A length of 0, or one
    // reaching past the blob, gives an empty line, which keyAnswer handles.
    const std::size_t typeLength =
        (std::size_t{b[0]} << 24) | (std::size_t{b[1]} << 16) | (std::size_t{b[2]} << 8) | b[3];
    if (typeLength == 0 || typeLength > blob.size() - 4)
        return {};
    const std::string name = port && port != 22 ? "[" + host + "]:" + std::to_string(port) : host;
    return name + " " + blob.substr(4, typeLength) + " " + base64(b, blob.size()) + "\n";
}

// TROLVANE_DEBUG_CURL's trace, with the password of a login and an Authorization header
// left out.
int debugTrace(CURL*, curl_infotype type, char* data, size_t size, void*) {
    // Indexed by curl_infotype: text, header in, header out. The check below keeps larger values,
    // which would reach past the three marks, from being used as an index.
    static const char* const marks[] = {"* ", "< ", "> "};
    if (type > CURLINFO_HEADER_OUT)
        return 0;  // the files' bytes
    std::string text(data, size);
    for (const std::string_view secret : {"PASS ", "Authorization: ", "Proxy-Authorization: "}) {
        const std::size_t at = text.find(secret);
        // The prefix has to open the text or follow a line break, so the same letters inside a
        // line are left as they are. "PASS abc" becomes "PASS (hidden)", with its line end kept.
        if (at == 0 || (at != std::string::npos && text[at - 1] == '\n')) {
            const std::size_t from = at + secret.size();
            const std::size_t end = std::min(text.find_first_of("\r\n", from), text.size());
            text.replace(from, end - from, "(hidden)");
        }
    }
    std::fputs(marks[type], stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (!text.ends_with('\n'))
        std::fputc('\n', stderr);
    return 0;
}

// Without a HOME, or with an empty one, the path is taken from the current folder.
std::string homeFile(const char* relative) {
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / relative).string();
}

}  // namespace

struct Remote::Handle {
    CURL* curl = nullptr;
    Handle() {
        // A local static is set up once, even with several threads, so the global set-up of
        // libcurl is done before the first handle is made and is not repeated for later ones.
        static CurlInit init;
        curl = curl_easy_init();
    }
    ~Handle() { curl_easy_cleanup(curl); }
};

std::string Target::address() const {
    // Picked by the number of the Scheme value, so the order here must stay that of the enum.
    const char* names[] = {"sftp", "ftps", "ftp"};
    std::string text = std::string(names[static_cast<int>(scheme)]) + "://";
    if (!user.empty())
        text += user + "@";
    text += host;
    // Port 0 stands for "none given" and is left out, so an address without a port is written back
    // without one.
    if (port)
        text += ":" + std::to_string(port);
    return text + path;
}

// The host is put in lower case because host names do not depend on case. Scheme, port and path
// are not part of the account, so SFTP and FTPS targets with the same user and host share one
// password.
std::string accountOf(const Target& target) {
    return target.user + "@" + asciiLower(target.host);
}

bool sameAccount(const Target& a, const Target& b) {
    return accountOf(a) == accountOf(b);
}

std::optional<Target> parseTarget(const std::string& address) {
    CURLU* url = curl_url();
    std::optional<Target> target;
    // With no flags set libcurl does not guess a scheme, so an address without one is refused
    // here.
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK) {
        auto part = [&](CURLUPart which, unsigned flags = 0) -> std::optional<std::string> {
            char* value = nullptr;
            // libcurl allocates the text it returns, so it is copied and then released with
            // curl_free. A part that is absent gives nullopt, which is how the password and query
            // are tested below.
            if (curl_url_get(url, which, &value, flags) != CURLUE_OK || !value)
                return std::nullopt;
            std::string text(value);
            curl_free(value);
            return text;
        };
        const std::string scheme = part(CURLUPART_SCHEME).value_or("");
        Target t;
        bool known = true;
        if (scheme == "sftp")
            t.scheme = Scheme::Sftp;
        else if (scheme == "ftps")
            t.scheme = Scheme::Ftps;
        else if (scheme == "ftp")
            t.scheme = Scheme::Ftp;
        else
            known = false;
        t.user = part(CURLUPART_USER, CURLU_URLDECODE).value_or("");
        t.host = part(CURLUPART_HOST).value_or("");
        // An address without a port gives 0, which url and address leave out so that libcurl uses
        // the scheme's own port.
        t.port = std::atoi(part(CURLUPART_PORT).value_or("0").c_str());
        // A path whose escapes do not decode (a %00 among them) names no folder.
        const std::optional<std::string> path = part(CURLUPART_PATH, CURLU_URLDECODE);
        known = known && (path || !part(CURLUPART_PATH));
        // Trailing slashes go, so "/shop/" and "/shop" give the same target; a lone "/" stays.
        t.path = path.value_or("/");
        while (t.path.size() > 1 && t.path.ends_with('/')) t.path.pop_back();
        // The path is tested after decoding, so ".." written with escapes is seen as well. An
        // address with a password or a query is refused as a whole, not stripped of it.
        if (known && !t.host.empty() && !part(CURLUPART_PASSWORD) && !part(CURLUPART_QUERY) &&
            t.path.find("/../") == std::string::npos && !t.path.ends_with("/..") &&
            !holdsControlCharacter(t.path) && !holdsControlCharacter(t.user))
            target = t;
    }
    curl_url_cleanup(url);
    return target;
}

// The temporary file lies in the same folder as the real one, so the rename at the end of send
// does not cross folders: "css/a.css" gives "css/.a.css.trolvane-part".
std::string partName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".trolvane-part";
}

bool isPartName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The name must be at least 16 characters long: the dot, one character or more, and the 14 of
    // the ending. ".trolvane-part" alone is therefore not taken for a temporary file.
    return name.size() > std::string_view(".x.trolvane-part").size() - 1 && name.starts_with('.') &&
           name.ends_with(".trolvane-part");
}

Remote::Remote(Target target, Login login)
    : m_target(std::move(target)),
      m_login(std::move(login)),
      m_handle(std::make_unique<Handle>()) {}

Remote::~Remote() = default;

std::string Remote::url(const std::string& relative, bool folder) const {
    std::string text = m_target.scheme == Scheme::Sftp ? "sftp://" : "ftp://";
    text += m_target.host;
    if (m_target.port)
        text += ":" + std::to_string(m_target.port);
    std::string path = m_target.path;
    if (!relative.empty())
        path += (path.ends_with('/') ? "" : "/") + relative;
    std::string escaped;
    std::size_t start = 0;
    // Each segment is escaped on its own so that the slashes between them stay separators, while a
    // "#", "?" or "%" in a name cannot change how the URL is read: "a b/c#1" becomes
    // "a%20b/c%231".
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string segment = path.substr(start, slash - start);
        char* e =
            curl_easy_escape(m_handle->curl, segment.c_str(), static_cast<int>(segment.size()));
        escaped += e;
        curl_free(e);
        if (slash == std::string::npos)
            break;
        escaped += '/';
        start = slash + 1;
    }
    // The closing slash tells libcurl to list a folder; without it the last segment would be
    // fetched as a file.
    if (folder && !escaped.ends_with('/'))
        escaped += '/';
    return text + escaped;
}

// Writes a path for a command, where URL escapes do not apply. On FTP it is left bare, so
// "/shop/a.css" becomes "shop/a.css" and the root becomes ".". send and list also use this form as
// the key of m_folders.
std::string Remote::quotePath(const std::string& relative) const {
    std::string path = m_target.path;
    if (!relative.empty())
        path += (path.ends_with('/') ? "" : "/") + relative;
    if (m_target.scheme != Scheme::Sftp) {
        // FTP: the same path the transfer named, from the login folder.
        while (path.starts_with('/')) path.erase(0, 1);
        return path.empty() ? "." : path;
    }
    // libcurl splits SFTP commands at spaces, so the path goes in quotes, with a backslash before
    // each quote or backslash inside it.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

static int keyCheck(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match,
                    void* self);

void Remote::prepare(const std::string& address, const std::atomic<bool>* cancel) {
    CURL* c = m_handle->curl;
    // Clears what the previous operation set, such as UPLOAD, NOBODY or a list that is gone by
    // now, but keeps open connections for reuse. Options of a single operation must therefore be
    // set after prepare.
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    // Keeps libcurl from using signals for its timeouts, which would not do in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    cancelTransferWith(c, cancel);
    if (std::getenv("TROLVANE_DEBUG_CURL")) {
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, debugTrace);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    // libcurl waits for the SSH server's answers to the closing of a file and to the commands
    // after it only up to the time left of the transfer: with no time limit it does not wait
    // but asks again at once, and again, burning the processor for each file sent. A limit
    // far beyond any transfer makes it wait.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 24L * 60 * 60);
    if (!m_target.user.empty())
        curl_easy_setopt(c, CURLOPT_USERNAME, m_target.user.c_str());
    if (m_target.scheme == Scheme::Sftp) {
        curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_ANY));
        if (!m_login.password.empty()) {
            // The one password serves in both roles: for the account on the server and as the
            // passphrase of the private key file.
            curl_easy_setopt(c, CURLOPT_PASSWORD, m_login.password.c_str());
            curl_easy_setopt(c, CURLOPT_KEYPASSWD, m_login.password.c_str());
        }
        // The person's usual key, newest kind first, when none is named; then the agent.
        std::string identity = m_login.identity;
        // The first file found fills `identity`, and the later ones are then skipped. An identity
        // named in the login is kept, whether its file exists or not.
        for (const char* usual : {".ssh/id_ed25519", ".ssh/id_ecdsa", ".ssh/id_rsa"}) {
            std::error_code ec;
            if (identity.empty() && fs::exists(homeFile(usual), ec))
                identity = homeFile(usual);
        }
        if (!identity.empty()) {
            m_identity = identity;
            curl_easy_setopt(c, CURLOPT_SSH_PRIVATE_KEYFILE, m_identity.c_str());
            curl_easy_setopt(c, CURLOPT_SSH_PUBLIC_KEYFILE, "");  // derived from the private key
        }
        m_knownHosts =
            m_login.knownHosts.empty() ? homeFile(".ssh/known_hosts") : m_login.knownHosts;
        std::error_code ec;
        // The folder has to exist before keyAnswer can add a line to the file in it.
        fs::create_directories(fs::path(m_knownHosts).parent_path(), ec);
        curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS, m_knownHosts.c_str());
        // libcurl looks the server's key up in the known hosts file and then calls this with the
        // outcome, so keyAnswer has the last word on going on.
        curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, keyCheck);
        curl_easy_setopt(c, CURLOPT_SSH_KEYDATA, this);
    } else {
        if (!m_login.password.empty())
            curl_easy_setopt(c, CURLOPT_PASSWORD, m_login.password.c_str());
        // The full path goes with each command and the folder is not changed. The paths from
        // quotePath rely on this, as they start from the login folder.
        curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        if (m_target.scheme == Scheme::Ftps) {
            // Demands TLS for the commands and the files alike. A server that does not offer it
            // fails the transfer, and problemOf reports NoTls, rather than going on in the clear.
            curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            if (!m_login.caFile.empty())
                curl_easy_setopt(c, CURLOPT_CAINFO, m_login.caFile.c_str());
        }
    }
}

// libcurl takes a plain function, so the Remote comes back through the pointer set as
// CURLOPT_SSH_KEYDATA.
static int keyCheck(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match,
                    void* self) {
    return static_cast<Remote*>(self)->keyAnswer(found, match);
}

int Remote::keyAnswer(const curl_khkey* found, int match) {
    if (match == CURLKHMATCH_OK)
        return CURLKHSTAT_FINE;
    // Stored before the decision, so the fingerprint is there both for the question to the person
    // and after a refusal.
    m_hostKey = fingerprint(found);
    // A key that differs from the recorded one is refused without asking. trustNewHost is asked
    // just for a host that has no matching record.
    if (match == CURLKHMATCH_MISMATCH) {
        m_hostKeyChanged = true;
        return CURLKHSTAT_REJECT;
    }
    if (m_login.trustNewHost && m_login.trustNewHost(m_target.host, m_hostKey)) {
        // Recorded here rather than by libcurl, which leaves the port out of the line.
        const std::string line = knownHostsLine(m_target.host, m_target.port, found);
        // The key's type could not be read from its blob, so the recording is left to libcurl.
        if (line.empty())
            return CURLKHSTAT_FINE_ADD_TO_FILE;
        if (std::FILE* file = std::fopen(m_knownHosts.c_str(), "a")) {
            std::fputs(line.c_str(), file);
            std::fclose(file);
        }
        return CURLKHSTAT_FINE;
    }
    m_hostKeyRefused = true;
    return CURLKHSTAT_REJECT;
}

RemoteProblem Remote::problemOf(int code) {
    if (code == CURLE_OK)
        return RemoteProblem::None;
    // A detail that is already set is kept, which is why the operations clear m_detail before they
    // start a transfer.
    if (m_detail.empty())
        m_detail = curl_easy_strerror(static_cast<CURLcode>(code));
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return RemoteProblem::UnknownHost;
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
            return RemoteProblem::NoConnection;
        // libcurl gives this one code for a refused host key and for a certificate that fails its
        // check. The flags from keyAnswer tell the SSH cases apart; without a flag the scheme
        // decides.
        case CURLE_PEER_FAILED_VERIFICATION:
            if (m_hostKeyChanged)
                return RemoteProblem::HostKeyChanged;
            if (m_hostKeyRefused)
                return RemoteProblem::HostKeyRefused;
            return m_target.scheme == Scheme::Sftp ? RemoteProblem::HostKeyRefused
                                                   : RemoteProblem::NoTls;
        case CURLE_LOGIN_DENIED:
            return RemoteProblem::LoginRefused;
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            return RemoteProblem::NoTls;
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_UPLOAD_FAILED:
        // A refused command after the upload, such as the rename, ends up here too, although the
        // bytes themselves did arrive.
        case CURLE_QUOTE_ERROR:
            return RemoteProblem::NotWritable;
        case CURLE_REMOTE_DISK_FULL:
            return RemoteProblem::DiskFull;
        case CURLE_ABORTED_BY_CALLBACK:
            return RemoteProblem::Cancelled;
        default:
            return RemoteProblem::Failed;
    }
}

// Names become part of command lines, and a line break in one would end an FTP command early and
// start another. The operations call this before they build any command.
RemoteProblem Remote::refuseControlCharacters(const std::string& relative) {
    if (!holdsControlCharacter(relative))
        return RemoteProblem::None;
    m_detail = "a name with a control character";
    return RemoteProblem::BadName;
}

// Adds to `files` without clearing it and does not go into subfolders: each folder wanted must be
// in the set. The first real failure ends the loop, with the entries of earlier folders left in
// `files`.
RemoteProblem Remote::list(const std::set<std::string>& folders, Listing& files) {
    for (const std::string& folder : folders) {
        if (const RemoteProblem p = refuseControlCharacters(folder); p != RemoteProblem::None)
            return p;
        std::string text;
        prepare(url(folder, true), m_cancel);
        // Asks for MLSD in place of libcurl's usual LIST, because its lines have a set form with
        // the type and size named.
        if (m_target.scheme != Scheme::Sftp)
            curl_easy_setopt(m_handle->curl, CURLOPT_CUSTOMREQUEST, "MLSD");
        curl_easy_setopt(m_handle->curl, CURLOPT_WRITEFUNCTION, appendText);
        curl_easy_setopt(m_handle->curl, CURLOPT_WRITEDATA, &text);
        m_detail.clear();
        const CURLcode code = curl_easy_perform(m_handle->curl);
        long reply = 0;
        curl_easy_getinfo(m_handle->curl, CURLINFO_RESPONSE_CODE, &reply);
        if (code == CURLE_REMOTE_FILE_NOT_FOUND ||
            (m_target.scheme != Scheme::Sftp &&
             (code == CURLE_FTP_WEIRD_PASV_REPLY ||
              (code != CURLE_OK && (reply == 550 || reply == 501 || reply == 450)))))
            // Not made yet. An FTP server says so in its reply to the listing, which libcurl
            // reads as the answer to its passive-mode request.
            continue;
        if (m_target.scheme != Scheme::Sftp) {
            // This folder and those above it exist.
            const std::string full = quotePath(folder);
            m_folders.insert(full);
            for (auto slash = full.find('/'); slash != std::string::npos;
                 slash = full.find('/', slash + 1))
                m_folders.insert(full.substr(0, slash));
        }
        if (code != CURLE_OK)
            return problemOf(code);
        // Makes the keys relative to the target's folder, as in the manifest: "a.css" in folder
        // "css" becomes "css/a.css", and in the top folder stays "a.css".
        const std::string prefix = folder.empty() ? "" : folder + "/";
        for (std::string_view line : fileLines(text)) {
            std::string name;
            std::uint64_t size = 0;
            if (m_target.scheme == Scheme::Sftp) {
                // "-rw-r--r--    1 user     group         123 Dec 16 12:00 name"
                std::istringstream in{std::string(line)};
                std::string field, mode;
                in >> mode;
                // Only a regular file's mode opens with "-", so folders ("d") and links ("l") are
                // passed over.
                if (!mode.starts_with('-'))
                    continue;
                in >> field >> field >> field >> size >> field >> field >> field;
                // Takes the single space after the time, so that getline gets the whole name,
                // including spaces inside it.
                in.get();
                std::getline(in, name);
            } else {
                // "type=file;size=123;modify=…; name"
                const auto space = line.find("; ");
                if (space == std::string_view::npos)
                    continue;
                // The closing ";" is kept so that "type=file;" is found even as the last fact:
                // "size=5;type=file; a.html" gives the facts "size=5;type=file;" and the name
                // "a.html".
                const std::string facts(line.substr(0, space + 1));
                name = std::string(line.substr(space + 2));
                if (facts.find("type=file;") == std::string::npos &&
                    !facts.starts_with("type=file;"))
                    continue;
                const auto at = facts.find("size=");
                // Without a size fact the size stays 0, which makePlan sees as different from any
                // file that is not empty, and so replaces it.
                if (at != std::string::npos)
                    size = std::strtoull(facts.c_str() + at + 5, nullptr, 10);
            }
            // A name the server sends that no command may carry is not listed: it can be
            // neither replaced nor removed.
            if (!name.empty() && !holdsControlCharacter(name))
                files[prefix + name] = size;
        }
    }
    return RemoteProblem::None;
}

// Runs commands without moving a file. A command that opens with "*" may fail without ending the
// run; any other failure stops it and comes back as a problem. With `seconds` 0 the limit from
// prepare stays.
RemoteProblem Remote::runQuote(const std::vector<std::string>& commands,
                               const std::atomic<bool>* cancel, long seconds) {
    prepare(url("", true), cancel);
    if (seconds)
        curl_easy_setopt(m_handle->curl, CURLOPT_TIMEOUT, seconds);
    Slist quote(commands);
    curl_easy_setopt(m_handle->curl, CURLOPT_QUOTE, quote.list);
    curl_easy_setopt(m_handle->curl, CURLOPT_NOBODY, 1L);
    m_detail.clear();
    return problemOf(curl_easy_perform(m_handle->curl));
}

// Uploads under the temporary name and renames when the bytes are complete, so a broken transfer
// does not leave half a file under the real name. The commands in `before` run ahead of the
// upload, those in `after` follow it.
RemoteProblem Remote::send(const std::string& path, const std::string& bytes, int mode,
                           bool replace, const std::atomic<bool>* cancel) {
    if (const RemoteProblem p = refuseControlCharacters(path); p != RemoteProblem::None)
        return p;
    const std::string part = partName(path);
    char octal[8];
    // chmod expects octal digits, so mode 0644 is written as "644".
    std::snprintf(octal, sizeof octal, "%o", mode);
    std::vector<std::string> after;
    if (m_target.scheme == Scheme::Sftp) {
        // The mode is set on the temporary file, so the file already has it when it appears under
        // its real name.
        after.push_back(std::string("chmod ") + octal + " " + quotePath(part));
        // The SFTP rename of most servers does not replace a file: the old one goes first.
        if (replace)
            after.push_back("*rm " + quotePath(path));
        after.push_back("rename " + quotePath(part) + " " + quotePath(path));
    } else {
        // FTP renames in two steps, and RNTO has to come straight after RNFR. SITE CHMOD follows
        // with a "*", as it is an extension that not every server knows.
        after.push_back("RNFR " + quotePath(part));
        after.push_back("RNTO " + quotePath(path));
        after.push_back(std::string("*SITE CHMOD ") + octal + " " + quotePath(path));
    }
    // FTP without changing folders cannot make missing ones itself: they are made first.
    std::vector<std::string> before;
    if (m_target.scheme != Scheme::Sftp) {
        const std::string full = quotePath(path);
        // Goes from the top down, as a folder can be made only once its parent exists:
        // "shop/css/a.css" yields "shop" and then "shop/css".
        for (auto slash = full.find('/'); slash != std::string::npos;
             slash = full.find('/', slash + 1)) {
            const std::string folder = full.substr(0, slash);
            // insert reports true only the first time, so a folder is asked for once per Remote.
            // The "*" lets the upload go on when the folder is already there.
            if (!folder.empty() && m_folders.insert(folder).second)
                before.push_back("*MKD " + folder);
        }
    }
    // A flag given for this send takes the place of the Remote's own.
    prepare(url(part, false), cancel ? cancel : m_cancel);
    CURL* c = m_handle->curl;
    Slist preQuote(before);
    if (!before.empty())
        curl_easy_setopt(c, CURLOPT_QUOTE, preQuote.list);

    Reading reading{&bytes};
    Slist postQuote(after);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readBytes);
    curl_easy_setopt(c, CURLOPT_READDATA, &reading);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    // Does its work for SFTP, where libcurl makes the missing folders on the way to the file, with
    // the permissions set below.
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(c, CURLOPT_NEW_FILE_PERMS, static_cast<long>(mode));
    curl_easy_setopt(c, CURLOPT_NEW_DIRECTORY_PERMS, 0755L);
    // libcurl runs these only when the upload went well, so a broken transfer does not touch the
    // file already on the server.
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, postQuote.list);
    m_detail.clear();
    const RemoteProblem problem = problemOf(curl_easy_perform(c));
    if (problem != RemoteProblem::None) {
        // runQuote clears m_detail and may fill it with its own failure, so the reason for the
        // failed send is kept aside and put back. It gets no cancel flag, since one already set by
        // a Stop would end the removal too.
        const std::string detail = m_detail;
        const std::string prefix = m_target.scheme == Scheme::Sftp ? "*rm " : "*DELE ";
        // Also after a Stop, but not for long: a server that does not answer leaves the
        // temporary file to the next publish, which removes it.
        runQuote({prefix + quotePath(part)}, nullptr, kCleanupSeconds);
        m_detail = detail;
    }
    return problem;
}

// The command has no "*", so a refused removal is reported to the caller, usually as NotWritable.
RemoteProblem Remote::remove(const std::string& path) {
    if (const RemoteProblem p = refuseControlCharacters(path); p != RemoteProblem::None)
        return p;
    return runQuote({(m_target.scheme == Scheme::Sftp ? "rm " : "DELE ") + quotePath(path)},
                    m_cancel);
}

}  // namespace trolvane::publish

namespace trolvane::publish {

// Appends to `bytes` without clearing it, so the caller should pass an empty string. After a
// failure it may hold the first part of the file.
RemoteProblem Remote::fetch(const std::string& path, std::string& bytes) {
    if (const RemoteProblem p = refuseControlCharacters(path); p != RemoteProblem::None)
        return p;
    prepare(url(path, false), m_cancel);
    curl_easy_setopt(m_handle->curl, CURLOPT_WRITEFUNCTION, appendText);
    curl_easy_setopt(m_handle->curl, CURLOPT_WRITEDATA, &bytes);
    m_detail.clear();
    return problemOf(curl_easy_perform(m_handle->curl));
}

}  // namespace trolvane::publish
