// The owner password of the administration script. The script holds only a salted
// digest of it, made when the script is written and checked there by the script's
// own Perl routine before the script is written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/emitter.h"
#include "core/settings.h"

namespace trolvane {

enum class AdminPasswordFault {
    None,
    Empty,           // anyone could pass an empty password
    HoldsAmpersand,  // the script's request decoding turns "&" into "and": it could never match
    TooLong,         // over kMaxAdminPassword characters
};
// The longest owner password. The script checks no longer one: hashing a password the
// size of a whole request, round after round, would keep it busy for minutes.
inline constexpr std::size_t kMaxAdminPassword = 256;
AdminPasswordFault checkAdminPassword(std::string_view password);

// The password as the script reads it from the posted form: as typed, "%41" and all, but
// for a "&", which the script reads as "and"; the digest is made of what it reads.
std::string passwordAsTheScriptReadsIt(std::string_view password);

// Iterations of the Windows NT digest's PBKDF2: about half a second in Perl's
// Digest::SHA, once per sign-in of the owner.
inline constexpr unsigned kPbkdf2Iterations = 100000;

// The digest of `password` for the server's script: on UNIX a SHA-512 crypt ("$6$" and
// 16 salt characters), on Windows NT "pbkdf2-sha256$iterations$salt$hex" (PBKDF2 with
// HMAC-SHA-256, one 32-byte block). Both take the salt from OpenSSL's random source. The
// digest is returned only when the script's check, run by `perl` with the password on
// its standard input, accepts the password and refuses another; nothing when it cannot
// be made or confirmed.
std::optional<std::string> adminPasswordDigest(ServerKind server, std::string_view password,
                                               const std::string& perl = "perl");

// SameText and PasswordMatches: the script's check of a submitted password against
// $recorded_password. It never lets anyone in when the check cannot be made. The
// Windows NT check also accepts the iterated SHA-256 digest of scripts written before.
void writePasswordCheck(Emitter& out, ServerKind server);

// How long a session of the owner's lasts without a request and at most, and how wrong
// passwords are slowed down: kMaxWrongPasswords from one address (an IPv6 address by its
// /64 network) within kWrongPasswordWindow seconds refuse that address for kLockOutSeconds;
// across all addresses at most one password is checked a second.
inline constexpr int kSessionIdleSeconds = 30 * 60;
inline constexpr int kSessionLifetimeSeconds = 8 * 60 * 60;
inline constexpr int kMaxWrongPasswords = 5;
inline constexpr int kWrongPasswordWindow = 10 * 60;
inline constexpr int kLockOutSeconds = 10 * 60;

}  // namespace trolvane
