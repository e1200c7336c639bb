// Letter case as names compare that are ASCII by their nature (file extensions, header and
// tag names, host names, the words of a setting): bytes beyond ASCII stay as they are.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace trolvane {

inline bool sameLetterIgnoringCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

// `text` with its ASCII capitals made small.
inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), sameLetterIgnoringCase);
}

inline bool containsIgnoringCase(std::string_view text, std::string_view word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       sameLetterIgnoringCase) != text.end();
}

}  // namespace trolvane
