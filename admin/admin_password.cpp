/*
 * Turns the owner's password into the salted digest that the administration script records, and
 * writes the Perl that checks a sign-in against it. adminPasswordDigest draws a salt, rewrites the
 * password to what the script will read, hashes it in the form the server kind calls for and then
 * runs the Perl of writePasswordCheck on the result, so a mismatch between the C++ and the Perl
 * side yields no digest. checkAdminPassword stands apart: adminPasswordDigest does not call it.
 */
#include "admin/admin_password.h"

#include <crypt.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

extern char** environ;

namespace trolvane {

namespace {

// The characters of a crypt salt; 64 of them, so a random byte's low six bits pick one evenly.
constexpr std::string_view kSaltAlphabet =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kSaltLength = 16;

// Gives nothing when OpenSSL cannot supply random bytes, so no digest is made with a predictable
// salt.
std::optional<std::string> randomSalt() {
    std::array<unsigned char, kSaltLength> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        return std::nullopt;
    std::string salt;
    // Byte 200 gives 200 & 63 = 8, the character "6". The alphabet has no "$", so a salt cannot
    // break the digest's fields, which are split at that sign.
    for (unsigned char b : bytes) salt += kSaltAlphabet[b & 63];
    return salt;
}

std::optional<std::string> sha512Crypt(std::string_view password, const std::string& salt) {
    // crypt_r reads up to a null byte, which a string_view does not promise to end with.
    const std::string phrase(password);
    const std::string setting = "$6$" + salt + "$";
    // make_unique zeroes the structure, as crypt_r needs before its first use, and keeps its many
    // kilobytes off the stack.
    auto data = std::make_unique<crypt_data>();
    const char* digest = crypt_r(phrase.c_str(), setting.c_str(), data.get());
    if (!digest || digest[0] != '$')  // failures give null or a text beginning with "*"
        return std::nullopt;
    // The digest lies inside *data, which is freed on return, hence the copy.
    return std::string(digest);
}

// PBKDF2-HMAC-SHA256 (RFC 8018) of the password with the salt's characters as its salt,
// one 32-byte block: "pbkdf2-sha256$iterations$salt$hex".
std::optional<std::string> pbkdf2Digest(std::string_view password, const std::string& salt) {
    std::array<unsigned char, 32> key{};
    // The 32 bytes asked for are exactly one SHA-256 output, so the Perl check has to compute
    // block 1 only; a longer key would need more blocks there too.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), static_cast<int>(kPbkdf2Iterations),
                          EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1)
        return std::nullopt;
    std::string hex;
    for (unsigned char b : key) {
        char pair[3];
        // Two lower-case digits for each byte, 10 as "0a": the Perl check takes only 64 characters
        // of 0-9 and a-f.
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return "pbkdf2-sha256$" + std::to_string(kPbkdf2Iterations) + "$" + salt + "$" + hex;
}

// Runs the script's check under perl: the digest as its argument, the password on its
// standard input (never in its arguments or environment). A socket rather than a pipe
// carries the password, so a perl that ends early cannot stop this program with SIGPIPE.
bool perlAccepts(const std::string& perl, ServerKind server, const std::string& digest,
                 std::string_view password) {
    std::ostringstream code;
    Emitter e(code);
    writePasswordCheck(e, server);
    // The second call, with an "x" added, must fail: it catches a check that accepts everything or
    // a hash that ignores the end of a long password. At 256 characters the added one goes over
    // the script's limit and is refused for that.
    e.block(R"PL(
$recorded_password = $ARGV[0];
binmode(STDIN);
my $password = do { local $/; <STDIN> };
$password = "" unless defined $password;
exit(&PasswordMatches($password) && !&PasswordMatches($password . "x") ? 0 : 1);
)PL");
    const std::string program = code.str();

    int channel[2];
    // Close-on-exec keeps perl from inheriting channel[0]; holding it, perl would keep its own
    // input open and wait for an end that never comes.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {perl, "-e", program, digest};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, perl.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy open, a send after perl has ended would still find a live peer instead of
    // failing.
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        return false;
    }
    std::size_t sent = 0;
    while (sent < password.size()) {
        const ssize_t n =
            send(channel[0], password.data() + sent, password.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    // Closing gives perl the end of input it reads up to; waiting first would leave both processes
    // waiting for each other.
    close(channel[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A password sent in part could have been judged as a shorter one, so the full count is needed
    // besides exit status 0. A perl ended by a signal counts as a refusal.
    return sent == password.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

AdminPasswordFault checkAdminPassword(std::string_view password) {
    if (password.empty())
        return AdminPasswordFault::Empty;
    if (password.find('&') != std::string_view::npos)
        return AdminPasswordFault::HoldsAmpersand;
    if (password.size() > kMaxAdminPassword)
        return AdminPasswordFault::TooLong;
    return AdminPasswordFault::None;
}

std::string passwordAsTheScriptReadsIt(std::string_view password) {
    // The browser sends every byte that is not a letter or digit as "%XX" (a space may come
    // as "+"); the script decodes each group once, and a decoded "&" becomes "and".
    std::string text;
    // "a&b" becomes "aandb": each "&" adds two characters to what the script's length limit sees.
    for (char c : password) {
        if (c == '&')
            text += "and";
        else
            text += c;
    }
    return text;
}

std::optional<std::string> adminPasswordDigest(ServerKind server, std::string_view password,
                                               const std::string& perl) {
    const std::optional<std::string> salt = randomSalt();
    if (!salt)
        return std::nullopt;
    // Both the hash and the trial run take this text, since the script compares what it reads, not
    // what was typed.
    const std::string read = passwordAsTheScriptReadsIt(password);
    std::optional<std::string> digest;
    switch (server) {
        case ServerKind::Unix:
            digest = sha512Crypt(read, *salt);
            break;
        case ServerKind::WindowsNT:
            digest = pbkdf2Digest(read, *salt);
            break;
    }
    if (!digest || !perlAccepts(perl, server, *digest, read))
        return std::nullopt;
    return digest;
}

// Writes SameText and the one PasswordMatches that fits the server kind; perlAccepts and the
// administration script both take them from here. The surrounding Perl must set $recorded_password
// before it calls PasswordMatches.
void writePasswordCheck(Emitter& out, ServerKind server) {
    out.block(R"PL(
# Whether two texts are equal, in a time that depends on their length only, so that
# the time of an answer does not tell how much of a guess was right.
sub SameText {
    my ($one, $other) = @_;
    return 0 unless defined($one) && defined($other) && length($one) == length($other);
    my $difference = 0;
    for (my $k = 0; $k < length($one); $k++) {
        $difference |= ord(substr($one, $k, 1)) ^ ord(substr($other, $k, 1));
    }
    return $difference == 0;
}

)PL");
    switch (server) {
        case ServerKind::Unix:
            out.block(R"PL(
# Whether a submitted password is the owner's: crypt of it, salted with the recorded
# digest, must give that digest. A crypt that cannot make the digest (undefined or
# empty) lets nobody in, nor does a password longer than the owner's can be.
sub PasswordMatches {
    my ($password) = @_;
    return 0 if length($password) > {{longest}};
    my $digest = crypt($password, $recorded_password);
    return defined($digest) && $digest ne "" && &SameText($digest, $recorded_password);
}

)PL",
                      {{"longest", std::to_string(kMaxAdminPassword)}});
            break;
        case ServerKind::WindowsNT:
            // The HMAC calls take the password as the key, their last argument. The first value is
            // made before the loop, which therefore starts at 1: 100000 rounds mean 99999 passes.
            out.block(R"PL(
# Whether a submitted password is the owner's. The recorded digest is
# "pbkdf2-sha256$iterations$salt$hex", PBKDF2 with HMAC-SHA-256 (RFC 8018) giving one
# 32-byte block; a script written earlier holds "sha256$rounds$salt$hex", SHA-256 of the
# salt and the password taken again over the last value, the salt and the password for
# each further round. Without Digest::SHA, or with a digest of another form, or for a
# password longer than the owner's can be, nobody is let in.
sub PasswordMatches {
    my ($password) = @_;
    return 0 if length($password) > {{longest}};
    my ($method, $rounds, $salt, $digest) = split(/\$/, $recorded_password, -1);
    return 0 unless $rounds =~ /^[1-9][0-9]{0,7}$/ && $digest =~ /^[0-9a-f]{64}$/;
    return 0 unless eval { require Digest::SHA; 1 };
    my $value;
    if ($method eq "pbkdf2-sha256") {
        my $block = Digest::SHA::hmac_sha256($salt . pack("N", 1), $password);
        $value = $block;
        for (my $round = 1; $round < $rounds; $round++) {
            $block = Digest::SHA::hmac_sha256($block, $password);
            $value ^= $block;
        }
    } elsif ($method eq "sha256") {
        $value = Digest::SHA::sha256($salt . $password);
        for (my $round = 1; $round < $rounds; $round++) {
            $value = Digest::SHA::sha256($value . $salt . $password);
        }
    } else {
        return 0;
    }
    return &SameText(unpack("H*", $value), $digest);
}

)PL",
                      {{"longest", std::to_string(kMaxAdminPassword)}});
            break;
    }
}

}  // namespace trolvane
