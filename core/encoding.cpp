/*
 * Converts text between Windows-1252 bytes and UTF-8, decides which of the two a text or page
 * holds, and escapes text for HTML. One decoder checks and reads the UTF-8 sequences for both
 * conversions from UTF-8 and for the validity test. A table with a lookup in each direction covers
 * the range where Windows-1252 differs from ISO-8859-1.
 */
#include "core/encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <regex>

#include "core/ascii_case.h"

namespace trolvane {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 marks the five undefined bytes,
// which map to the C1 control with the same value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Byte 0x80 gives U+20AC from the table, while the undefined 0x81 falls through to U+0081. Each
// byte thus has a code point, and cp1252ToUtf8 needs no error case.
char32_t codePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80])
        return kHighControls[byte - 0x80];
    return byte;
}

// The inverse of codePointOf, or -1 when no byte stands for `cp`. Zero returns at the first test,
// so it never matches the zeros that mark undefined bytes in the table.
int byteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    // Only the controls of the undefined bytes pass here: U+0081 gives 0x81, but U+0080 gives -1,
    // because byte 0x80 already stands for U+20AC.
    if (cp >= 0x80 && cp < 0xA0 && !kHighControls[cp - 0x80])
        return static_cast<int>(cp);
    return -1;
}

// Writes three bytes at most, which is enough because codePointOf gives nothing above U+2122.
// U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `i`; returns its length, 0 when it is not valid.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80           ? 1
                      : (b >> 5) == 0x6  ? 2
                      : (b >> 4) == 0xE  ? 3
                      : (b >> 3) == 0x1E ? 4
                                         : 0;
    if (len == 0 || i + len > s.size())
        return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F for a length of two, 0x0F for three,
    // 0x07 for four.
    cp = len == 1 ? b : b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The least code point that needs each length, so that an overlong form is refused: C0 80
    // decodes to 0, which is below 0x80. Surrogates and values above U+10FFFF are refused with it.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            // Steps over one byte only, so a valid sequence right after a stray byte is still
            // decoded.
            out += utf8[i++];
            continue;
        }
        const int byte = byteOf(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += len;
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) appendUtf8(out, codePointOf(static_cast<unsigned char>(c)));
    return out;
}

std::string latin1ReadingToBytes(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            out += utf8[i++];
            continue;
        }
        i += len;
        // Up to U+00FF the value itself is the byte. byteOf alone would not do: it gives -1 for
        // U+0080, which is how ISO-8859-1 reads byte 0x80.
        const int byte = cp <= 0xFF ? static_cast<int>(cp) : byteOf(cp);
        if (byte >= 0)
            out += static_cast<char>(byte);
        else
            out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = decodeUtf8(text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string fileTextToCp1252(std::string_view text) {
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII is the same in both encodings, so it needs no conversion.
    if (ascii || !isValidUtf8(text))
        return std::string(text);
    return utf8ToCp1252(text);
}

std::string pathText(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return utf8ToCp1252(std::string(utf8.begin(), utf8.end()));
}

bool pageIsUtf8(std::string_view page) {
    // A declaration counts in the page's head, as browsers look for it.
    static const std::regex declared(R"(<meta\b[^>]*?\bcharset\s*=\s*["']?\s*([A-Za-z0-9._:-]+))",
                                     std::regex::icase);
    // A declaration beyond the first 4096 bytes is not seen; the bytes of the whole page then
    // decide.
    const std::string head(page.substr(0, 4096));
    if (std::smatch m; std::regex_search(head, m, declared)) {
        // A declaration found decides alone, even where the bytes suggest otherwise, and a name
        // other than these two gives false.
        const std::string name = asciiLower(m[1].str());
        return name == "utf-8" || name == "utf8";
    }
    const bool ascii =
        std::ranges::all_of(page, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && isValidUtf8(page);
}

std::string inPageEncoding(std::string_view text, bool utf8Page) {
    return utf8Page ? cp1252ToUtf8(text) : std::string(text);
}

// Works in a single pass, so the "&" of an entity just added is not escaped again. Text that
// already holds entities comes out escaped twice, so call it once per value.
std::string htmlAttribute(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace trolvane
