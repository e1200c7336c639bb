// The page style of the pages a script prints, as values its page templates name: the classic
// style's values leave every page as it always was; the current style's add the language, the
// viewport and the shop's stylesheet, and put plain emphasis in place of blinking text.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "core/emitter.h"
#include "core/language.h"
#include "core/settings.h"

namespace trolvane {

// Every value is safe inside a Perl here-document and a double-quoted Perl string: the page's
// attributes are single-quoted.
struct ScriptPageStyle {
    std::string lang;       // {{lang}}, after the page's opening tag's name: " lang='en'"
    std::string head;       // {{head}}, after the opening tag: its own head, from a line end
    std::string headLines;  // {{headLines}}, whole lines inside a head the page already has
    std::string htmlLine;   // {{htmlLine}}, the opening tag's line before such a head
    std::string blink;      // {{blink}}, the name of the tag of blinking text
    std::string goBack;     // {{goBack}}, whole lines after an error: what to do now
    // {{label}} and {{labelEnd}} around a field and the words that name it.
    std::string label, labelEnd;
};

// `stylesheetAddress` is the link to the shop's stylesheet as the script's pages reach it;
// `title` names the pages that have no title of their own.
ScriptPageStyle scriptPageStyle(PageStyle style, Language language,
                                std::string_view stylesheetAddress, std::string_view title);

// An emitter whose templates may name the page header `contentType` and the style's values.
Emitter scriptEmitter(std::ostream& out, std::string_view contentType,
                      const ScriptPageStyle& style);

}  // namespace trolvane
