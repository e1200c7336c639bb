/*
 * Turns setting values into the body of a Perl double-quoted string, so that a value neither ends
 * the literal nor names a variable in it. Both public functions pass characters through one shared
 * escape; the second first rewrites the value around one special character and then escapes the
 * rest. No state is kept, and the surrounding quotes are left to the caller.
 */
#include "cgi/perl_quote.h"

#include <cstdio>

namespace trolvane {

namespace {

bool isControl(char c) {
    // Where char is signed, a letter such as 0xE9 is negative and would count as a control
    // character without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

void appendEscaped(std::string& out, char c) {
    if (c == '\\' || c == '"' || c == '$' || c == '@') {
        out += '\\';
        out += c;
    } else if (isControl(c)) {
        // Four characters and the terminating zero. With exactly two hex digits, a digit that
        // follows in the value is not read as part of the escape.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        out += hex;
    } else {
        out += c;
    }
}

}  // namespace

std::string perlString(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) appendEscaped(out, c);
    return out;
}

std::string perlStringFirstSpecial(std::string_view value, char special) {
    std::string ruled(value);
    const auto at = value.find(special);
    // Testing for position 0 first keeps value[at - 1] inside the value. When the special is
    // absent or already has its backslash, the branch is skipped whole, the cut included.
    if (at != std::string_view::npos && (at == 0 || value[at - 1] != '\\')) {
        ruled = std::string(value.substr(0, at)) + '\\' + special;
        for (char c : value.substr(at + 1)) {
            if (static_cast<unsigned char>(c) <= 32)
                break;
            ruled += c;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < ruled.size(); ++i) {
        // Keeps a ready pair in one piece: US\$ stays US\$, where escaping each character would
        // give US\\\$. A backslash at the very end has no partner and is doubled.
        const bool escapePair = ruled[i] == '\\' && i + 1 < ruled.size() &&
                                (ruled[i + 1] == '$' || ruled[i + 1] == '@');
        if (escapePair) {
            out += ruled.substr(i, 2);
            ++i;
        } else {
            appendEscaped(out, ruled[i]);
        }
    }
    return out;
}

}  // namespace trolvane
