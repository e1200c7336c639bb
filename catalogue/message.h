// A message box that a catalogue operation asks its form to show.
#pragma once

#include <string>

namespace trolvane::catalogue {

// Buttons and icon of a message box, by the code the forms pass to the view manager.
inline constexpr int kOkStop = 16;
inline constexpr int kOkCancelStop = 17;
inline constexpr int kOkInfo = 64;
inline constexpr int kYesNoInfo = 68;

struct Message {
    std::string text;  // Windows-1252 bytes; "\n" is a line break
    std::string caption;
    int code = 0;  // one of the codes above

    bool operator==(const Message&) const = default;
};

}  // namespace trolvane::catalogue
