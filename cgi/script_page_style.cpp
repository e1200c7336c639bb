/*
 * Builds the HTML fragments that give a script's pages the classic or the current look and hands
 * them to an emitter as named template values. Text from the settings is first escaped for its
 * place in the HTML and then passed through perlString, because the fragments end up inside Perl
 * strings of the written script. scriptPageStyle makes the values, and scriptEmitter puts them
 * under the names that the templates use.
 */
#include "cgi/script_page_style.h"

#include "cgi/perl_quote.h"
#include "core/encoding.h"

namespace trolvane {

namespace {

// `address` as a single-quoted attribute's value.
std::string attributeValue(std::string_view address) {
    std::string out;
    for (const char c : address) {
        if (c == '&')
            out += "&amp;";
        else if (c == '\'' || c == '"' || c == '<' || c == '>' ||
                 static_cast<unsigned char>(c) <= ' ') {
            // The casts matter where char is signed: a byte above 0x7F would count as negative,
            // pass the test for a blank and index hex out of range. A space, 0x20, splits into 2
            // and 0 and gives "%20"; an apostrophe gives "%27" and so cannot end the attribute.
            static constexpr char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[static_cast<unsigned char>(c) >> 4];
            out += hex[static_cast<unsigned char>(c) & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// `text` as the text of an element.
std::string textValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The link back to the form, in UTF-8.
std::string_view goBackText(Language language) {
    switch (language) {
        case Language::German:
            return "Zurück zum Formular, um die Angaben zu berichtigen";
        case Language::Spanish:
            return "Volver al formulario para corregir los datos";
        case Language::English:
            // English leaves the switch, so the return below also serves a value that no case
            // names.
            break;
    }
    return "Go back to the form to correct it";
}

}  // namespace

ScriptPageStyle scriptPageStyle(PageStyle style, Language language,
                                std::string_view stylesheetAddress, std::string_view title) {
    // An empty value makes its placeholder vanish from the page; blink is a tag's name and needs a
    // word in either style.
    if (style != PageStyle::Current)
        return {.lang = "",
                .head = "",
                .headLines = "",
                .htmlLine = "",
                .blink = "Blink",
                .goBack = "",
                .label = "",
                .labelEnd = ""};
    const std::string code(languageCode(language));
    // Used twice below: inside the complete head, and alone for pages that write their own head.
    const std::string headLines =
        "<Meta name='viewport' content='width=device-width, initial-scale=1'>\n"
        "<Link rel='stylesheet' href='" +
        perlString(attributeValue(stylesheetAddress)) + "'>\n";
    return {
        .lang = " lang='" + code + "'",
        .head = "\n<Head>\n<Title>" + perlString(textValue(title)) + "</Title>\n" + headLines +
                "</Head>",
        .headLines = headLines,
        .htmlLine = "<Html lang='" + code + "'>\n",
        .blink = "Strong",
        .goBack = "<P><A Href='javascript:history.back()'>" +
                  perlString(utf8ToCp1252(goBackText(language))) + "</A></P>\n",
        .label = "<Label>",
        .labelEnd = "</Label>",
    };
}

Emitter scriptEmitter(std::ostream& out, std::string_view contentType,
                      const ScriptPageStyle& style) {
    return Emitter(out, {{"contentType", contentType},
                         {"lang", style.lang},
                         {"head", style.head},
                         {"headLines", style.headLines},
                         {"htmlLine", style.htmlLine},
                         {"blink", style.blink},
                         {"goBack", style.goBack},
                         {"label", style.label},
                         {"labelEnd", style.labelEnd}});
}

}  // namespace trolvane
