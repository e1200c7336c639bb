/*
 * Fills text templates with named values and writes them to a stream. A line goes through the same
 * substitution as a block, which looks each name up in the call's own values and then in the
 * standing ones, while verbatim text skips the lookup.
 */
#include "core/emitter.h"

#include <stdexcept>
#include <string>

namespace trolvane {

void Emitter::block(std::string_view text, std::initializer_list<Placeholder> values) {
    if (text.starts_with('\n'))
        text.remove_prefix(1);
    // The result is assembled here and written at the end, so a throw on a bad placeholder leaves
    // the stream untouched.
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const auto open = text.find("{{", pos);
        if (open == std::string_view::npos)
            break;
        const auto close = text.find("}}", open + 2);
        if (close == std::string_view::npos)
            throw std::logic_error("unclosed placeholder");
        const auto name = text.substr(open + 2, close - open - 2);
        const Placeholder* found = find(name, values);
        if (!found)
            throw std::logic_error("no value for placeholder {{" + std::string(name) + "}}");
        out.append(text.substr(pos, open - pos));
        out.append(found->value);
        // The search goes on in the template, behind the placeholder, so a "{{" inside an inserted
        // value is not expanded.
        pos = close + 2;
    }
    out.append(text.substr(pos));
    m_out << out;
}

const Placeholder* Emitter::find(std::string_view name,
                                 std::initializer_list<Placeholder> values) const {
    for (const auto& p : values)
        if (p.name == name)
            return &p;
    for (const auto& p : m_standing)
        if (p.name == name)
            return &p;
    return nullptr;
}

void Emitter::line(std::string_view text, std::initializer_list<Placeholder> values) {
    block(text, values);
    m_out << '\n';
}

void Emitter::verbatim(std::string_view text) {
    m_out << text << '\n';
}

}  // namespace trolvane
