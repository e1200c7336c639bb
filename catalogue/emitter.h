// A small line emitter for the writers: text blocks written as they read in the source.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string_view>

namespace trolvane::catalogue {

// A placeholder of a block: "%{name}" in the block's text stands for `value`.
struct Field {
    std::string_view name;
    std::string_view value;
};

class Emitter {
  public:
    explicit Emitter(std::ostream& out) : m_out(out) {}

    // One line and its line end.
    void line(std::string_view text = {});

    // Whole lines: `text` is written with its placeholders filled; a block written as a
    // raw string may begin with the newline that follows its opening R"( and must end
    // with the newline of its last line. A placeholder without a field is a programming
    // error and throws std::logic_error.
    void block(std::string_view text, std::initializer_list<Field> fields = {});

  private:
    std::ostream& m_out;
};

}  // namespace trolvane::catalogue
