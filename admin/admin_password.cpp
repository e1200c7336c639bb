#include "admin/admin_password.h"

#include <crypt.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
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
// Rounds of the Windows NT digest: a tenth of a second in Perl, per request.
constexpr unsigned kNtRounds = 100000;

bool randomBytes(unsigned char* buffer, std::size_t length) {
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t n = getrandom(buffer + filled, length - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (filled == length)
        return true;
    // Kernels without getrandom still have the device.
    std::unique_ptr<FILE, int (*)(FILE*)> device(std::fopen("/dev/urandom", "rb"), std::fclose);
    return device && std::fread(buffer, 1, length, device.get()) == length;
}

std::optional<std::string> randomSalt() {
    std::array<unsigned char, kSaltLength> bytes{};
    if (!randomBytes(bytes.data(), bytes.size()))
        return std::nullopt;
    std::string salt;
    for (unsigned char b : bytes) salt += kSaltAlphabet[b & 63];
    return salt;
}

std::optional<std::string> sha512Crypt(std::string_view password, const std::string& salt) {
    const std::string phrase(password);
    const std::string setting = "$6$" + salt + "$";
    auto data = std::make_unique<crypt_data>();
    const char* digest = crypt_r(phrase.c_str(), setting.c_str(), data.get());
    if (!digest || digest[0] != '$')  // failures give null or a text beginning with "*"
        return std::nullopt;
    return std::string(digest);
}

// SHA-256 (FIPS 180-4), for the Windows NT digest, which the script checks with Perl's
// core Digest::SHA.
class Sha256 {
  public:
    using Digest = std::array<unsigned char, 32>;

    static Digest of(std::string_view data) {
        Sha256 h;
        h.add(data);
        return h.finish();
    }

  private:
    void add(std::string_view data) {
        for (char c : data) {
            m_block[m_used++] = static_cast<unsigned char>(c);
            m_bits += 8;
            if (m_used == 64)
                compress();
        }
    }

    Digest finish() {
        const std::uint64_t bits = m_bits;
        m_block[m_used++] = 0x80;
        if (m_used > 56) {
            while (m_used < 64) m_block[m_used++] = 0;
            compress();
        }
        while (m_used < 56) m_block[m_used++] = 0;
        for (int k = 7; k >= 0; --k)
            m_block[m_used++] = static_cast<unsigned char>(bits >> (8 * k));
        compress();
        Digest out{};
        for (int k = 0; k < 32; ++k)
            out[k] = static_cast<unsigned char>(m_state[k / 4] >> (24 - 8 * (k % 4)));
        return out;
    }

    static std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void compress() {
        static constexpr std::uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
            0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
            0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
            0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
            0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
            0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
            0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
            0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
            0xc67178f2};
        std::uint32_t w[64];
        for (int t = 0; t < 16; ++t)
            w[t] = std::uint32_t(m_block[4 * t]) << 24 | std::uint32_t(m_block[4 * t + 1]) << 16 |
                   std::uint32_t(m_block[4 * t + 2]) << 8 | std::uint32_t(m_block[4 * t + 3]);
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t t1 =
                h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[t] + w[t];
            const std::uint32_t t2 =
                (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
        m_state[4] += e;
        m_state[5] += f;
        m_state[6] += g;
        m_state[7] += h;
        m_used = 0;
    }

    std::uint32_t m_state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char m_block[64] = {};
    std::size_t m_used = 0;
    std::uint64_t m_bits = 0;
};

// SHA-256 of the salt and the password, taken again over the last value, the salt and
// the password for each further round.
std::string ntDigest(std::string_view password, const std::string& salt) {
    const std::string saltAndPassword = salt + std::string(password);
    Sha256::Digest value = Sha256::of(saltAndPassword);
    std::string input;
    for (unsigned round = 1; round < kNtRounds; ++round) {
        input.assign(value.begin(), value.end());
        input += saltAndPassword;
        value = Sha256::of(input);
    }
    std::string hex;
    for (unsigned char b : value) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return "sha256$" + std::to_string(kNtRounds) + "$" + salt + "$" + hex;
}

// Runs the script's check under perl: the digest as its argument, the password on its
// standard input (never in its arguments or environment). A socket rather than a pipe
// carries the password, so a perl that ends early cannot stop this program with SIGPIPE.
bool perlAccepts(const std::string& perl, ServerKind server, const std::string& digest,
                 std::string_view password) {
    std::ostringstream code;
    Emitter e(code);
    writePasswordCheck(e, server);
    e.block(R"PL(
$recorded_password = $ARGV[0];
binmode(STDIN);
my $password = do { local $/; <STDIN> };
$password = "" unless defined $password;
exit(&PasswordMatches($password) && !&PasswordMatches($password . "x") ? 0 : 1);
)PL");
    const std::string program = code.str();

    int channel[2];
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
    close(channel[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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
    const std::string read = passwordAsTheScriptReadsIt(password);
    std::optional<std::string> digest;
    switch (server) {
        case ServerKind::Unix:
            digest = sha512Crypt(read, *salt);
            break;
        case ServerKind::WindowsNT:
            digest = ntDigest(read, *salt);
            break;
    }
    if (!digest || !perlAccepts(perl, server, *digest, read))
        return std::nullopt;
    return digest;
}

void writePasswordCheck(Emitter& out, ServerKind server) {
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
    return defined($digest) && $digest ne "" && $digest eq $recorded_password;
}

)PL",
                      {{"longest", std::to_string(kMaxAdminPassword)}});
            break;
        case ServerKind::WindowsNT:
            out.block(R"PL(
# Whether a submitted password is the owner's. The recorded digest is
# "sha256$rounds$salt$hex": SHA-256 of the salt and the password, taken again over
# the last value, the salt and the password for each further round. Without
# Digest::SHA, or with a digest of another form, or for a password longer than the
# owner's can be, nobody is let in.
sub PasswordMatches {
    my ($password) = @_;
    return 0 if length($password) > {{longest}};
    my ($method, $rounds, $salt, $digest) = split(/\$/, $recorded_password, -1);
    return 0 unless $method eq "sha256" && $rounds =~ /^[1-9][0-9]*$/ && $digest ne "";
    return 0 unless eval { require Digest::SHA; 1 };
    my $value = Digest::SHA::sha256($salt . $password);
    for (my $round = 1; $round < $rounds; $round++) {
        $value = Digest::SHA::sha256($value . $salt . $password);
    }
    return unpack("H*", $value) eq $digest;
}

)PL",
                      {{"longest", std::to_string(kMaxAdminPassword)}});
            break;
    }
}

}  // namespace trolvane
