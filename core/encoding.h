// Conversion between the program's Windows-1252 byte strings and UTF-8, used
// where a person's text enters or leaves the program.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trolvane {

// UTF-8 to Windows-1252; a character the code page lacks becomes "?".
// Bytes that are not valid UTF-8 are kept as they are.
std::string utf8ToCp1252(std::string_view utf8);
std::string cp1252ToUtf8(std::string_view bytes);
// What a reader of bytes taken as ISO-8859-1 gave as UTF-8, back as the bytes: characters
// up to U+00FF as the byte of that value, any other as its Windows-1252 byte, or as a
// numeric character reference ("&#8470;") where the code page lacks it, as a browser sends
// a character its form's encoding lacks.
std::string latin1ReadingToBytes(std::string_view utf8);
bool isValidUtf8(std::string_view text);
// Text a person handed the program in a file: Windows-1252 bytes, unless it is
// valid UTF-8 holding non-ASCII text, which is converted.
std::string fileTextToCp1252(std::string_view text);

// Whether an HTML page's text is UTF-8: as its <meta charset> or http-equiv Content-Type
// declares; undeclared, when its bytes are valid UTF-8 holding non-ASCII text. Any other
// page is taken for Windows-1252.
bool pageIsUtf8(std::string_view page);
// The program's Windows-1252 text as a page of that encoding holds it.
std::string inPageEncoding(std::string_view text, bool utf8Page);

// `text` safe inside a quoted HTML attribute or an element: "&", "<", ">", '"' and "'" as
// entities.
std::string htmlAttribute(std::string_view text);

// A path as the program's text, for a message that names a file.
std::string pathText(const std::filesystem::path& path);

}  // namespace trolvane
