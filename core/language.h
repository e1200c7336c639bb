// The languages the cart script is written in, and their names.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace trolvane {

enum class Language { English, German, Spanish };

struct LanguageName {
    Language language;
    std::string_view name;  // as the forms list it and the command line takes it
};

inline constexpr std::array<LanguageName, 3> kLanguages{{
    {Language::English, "English"},
    {Language::German, "German"},
    {Language::Spanish, "Spanish"},
}};

constexpr std::string_view languageName(Language language) {
    for (const auto& entry : kLanguages)
        if (entry.language == language)
            return entry.name;
    return {};
}

// A language as a page's `lang` names it.
constexpr std::string_view languageCode(Language language) {
    switch (language) {
        case Language::German:
            return "de";
        case Language::Spanish:
            return "es";
        case Language::English:
            break;
    }
    return "en";
}

constexpr std::optional<Language> languageNamed(std::string_view name) {
    for (const auto& entry : kLanguages)
        if (entry.name == name)
            return entry.language;
    return std::nullopt;
}

}  // namespace trolvane
