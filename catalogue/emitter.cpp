/*
 * Expands a block by copying the stretches between placeholders straight to the stream and looking
 * up each placeholder in the fields of that call. Values go out as given, neither escaped nor
 * scanned for further placeholders. Output is written as the scan proceeds, so a throw for a bad
 * placeholder leaves the text before it in the stream.
 */
#include "emitter.h"

#include <stdexcept>
#include <string>

namespace trolvane::catalogue {

void Emitter::line(std::string_view text) {
    m_out << text << '\n';
}

void Emitter::block(std::string_view text, std::initializer_list<Field> fields) {
    if (text.starts_with('\n'))
        text.remove_prefix(1);
    if (!text.empty() && !text.ends_with('\n'))
        throw std::logic_error("a block must end with a line end");
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find("%{", pos);
        if (open == std::string_view::npos) {
            m_out << text.substr(pos);
            break;
        }
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            throw std::logic_error("unterminated placeholder in a block");
        m_out << text.substr(pos, open - pos);
        const std::string_view name = text.substr(open + 2, close - open - 2);
        const Field* field = nullptr;
        // The search runs on past a match, so of two fields with the same name the last one wins.
        for (const Field& f : fields)
            if (f.name == name)
                field = &f;
        if (!field)
            throw std::logic_error("no value for placeholder %{" + std::string(name) + "}");
        m_out << field->value;
        pos = close + 1;
    }
}

}  // namespace trolvane::catalogue
