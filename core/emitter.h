// A small emitter for the writers: whole blocks of lines with named placeholders
// "{{name}}", a syntax that Perl's "$" and "@" and the pages' JavaScript never clash with.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

namespace trolvane {

struct Placeholder {
    std::string_view name;
    std::string_view value;
};

class Emitter {
  public:
    // `standing` holds the values every block of this output may name, such as the header
    // line of the pages a script prints; a block's own values come first.
    explicit Emitter(std::ostream& out, std::initializer_list<Placeholder> standing = {})
        : m_out(out), m_standing(standing) {}

    // Writes `text` with every {{name}} replaced by its value. One newline right
    // at the start (the one after a raw string's opening) is skipped, so a block
    // reads in the source as the lines it writes. A name that neither `values` nor
    // the standing values hold is a bug in the writer and throws std::logic_error.
    void block(std::string_view text, std::initializer_list<Placeholder> values = {});
    // Writes one line and its line end.
    void line(std::string_view text, std::initializer_list<Placeholder> values = {});
    // Writes one line as it is, "{{" and all, and its line end: for lines that hold text
    // from outside the writer (the owner's page, the settings).
    void verbatim(std::string_view text);

  private:
    const Placeholder* find(std::string_view name, std::initializer_list<Placeholder> values) const;

    std::ostream& m_out;
    std::vector<Placeholder> m_standing;
};

}  // namespace trolvane
