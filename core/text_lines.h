// Line handling shared by the readers, the writers and the forms' multi-line boxes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trolvane {

// `text` without its trailing characters of codes 0 to 32 (blanks and control characters).
inline std::string_view trimTrailing(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

// The lines of a text separated by "\n", a "\r" before it dropped. Text that ends with a
// line end has one more, empty, line; an empty text is one empty line.
inline std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

// The lines of a file's text: like splitLines, but a line end at the very end of the text
// closes the last line rather than starting an empty one.
inline std::vector<std::string_view> fileLines(std::string_view text) {
    if (text.empty())
        return {};
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    if (text.ends_with('\r'))
        text.remove_suffix(1);
    return splitLines(text);
}

// The lines of a multi-line box as the forms read them: each line cut to `width` - 1
// characters and stripped of its trailing characters of codes 0 to 32; text ending in a
// line break has one more, empty, line, and an empty box is one empty line.
inline std::vector<std::string> boxLines(std::string_view boxText, std::size_t width = 512) {
    std::vector<std::string> lines;
    for (std::string_view line : splitLines(boxText))
        lines.emplace_back(trimTrailing(line.substr(0, width - 1)));
    return lines;
}

}  // namespace trolvane
