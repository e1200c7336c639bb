// Quoting of setting values that the script writers place into Perl string
// literals (double-quoted strings and interpolating here-documents).
#pragma once

#include <string>
#include <string_view>

namespace trolvane {

// The value as the body of a Perl double-quoted string that reads back as typed:
// backslash, double quote, "$" and "@" get a backslash, control characters become
// \xHH escapes. A value without such characters comes out unchanged.
std::string perlString(std::string_view value);

// The older rule kept for the currency symbol, the enquiry address and the vendor
// addresses: the first `special` ("$" or "@") gets a backslash unless one is
// already before it, and the value ends at the first space or control character
// after it ("US$ 5" gives "US\$"). Whatever else would break the string is then
// escaped as perlString does, leaving an existing "\$" or "\@" as it is.
std::string perlStringFirstSpecial(std::string_view value, char special);

}  // namespace trolvane
