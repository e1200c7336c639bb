// SHA-256 of bytes, as lower-case hexadecimal: names that stay the same for the same text on
// every build and library version.
#pragma once

#include <string>
#include <string_view>

namespace trolvane {

std::string sha256Hex(std::string_view bytes);

}  // namespace trolvane
