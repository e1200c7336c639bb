// The lines of the choices file kept beside the settings file (choicesFile): one table, which
// reading, writing and the command line's settings get and set all walk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace trolvane {

inline constexpr const char* kFlagValues = "a flag: 1 for on, 0 for off";

// One line: its name, the setting's value as the file holds it, and how a value read sets it
// (leniently, as the file is read: an unknown name gives the default, a malformed number changes
// nothing); `set` is false when the text is none of the choice's values.
struct ChoiceSetting {
    const char* name;
    std::string (*value)(const Settings&);
    bool (*set)(Settings&, std::string_view text);
    const char* values;  // what it takes, in words
    bool alwaysWritten;  // else written only when it differs from its default
};
// In the order of the file's lines.
const std::vector<ChoiceSetting>& choiceSettings();

// Whether the prices typed include the tax, as the choice is kept: only with the choice of a
// rate per product.
bool grossPricesChosen(const Settings& s);

}  // namespace trolvane
