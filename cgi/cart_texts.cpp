/*
 * Gives out, for a language, its table of page texts and its set of behaviour switches. Texts are
 * converted from UTF-8 to Windows-1252 on first request and then kept, while the switches are
 * compile-time constants. Both lookups return references to static objects, which callers may
 * hold, and both fall back to English.
 */
#include "cgi/cart_texts.h"

#include "cgi/cart_text_tables.h"
#include "core/encoding.h"

namespace trolvane {

namespace {

// Works on its own copy and converts just the members listed in kCartTextFields; a text left out
// of that list would stay UTF-8. An "ü", for instance, shrinks from two bytes to one.
CartTexts inWindows1252(CartTexts texts) {
    for (const CartTextField& field : kCartTextFields)
        texts.*field.member = utf8ToCp1252(texts.*field.member);
    return texts;
}

}  // namespace

// Each static is built the first time its branch runs, so unused languages cost no conversion.
const CartTexts& cartTexts(Language language) {
    switch (language) {
        case Language::German: {
            static const CartTexts german = inWindows1252(germanCartTexts());
            return german;
        }
        case Language::Spanish: {
            static const CartTexts spanish = inWindows1252(spanishCartTexts());
            return spanish;
        }
        case Language::English:
            break;
    }
    static const CartTexts english = inWindows1252(englishCartTexts());
    return english;
}

const CartBehaviour& cartBehaviour(Language language) {
    static constexpr CartBehaviour english{
        .resetFormRepeatsReferer = false,
        .spacedPayableAmount = false,
        .noteEndsParagraph = true,
        .darkEmptyCartAfterOrder = false,
        .wideCardFields = false,
        .customerLabelWidth = 15,
        .statusQueryReadsCookie = true,
        .dirChecksTestTmpDir = false,
        .contentType = "Content-type: text/html",
    };
    static constexpr CartBehaviour german{
        .resetFormRepeatsReferer = true,
        .spacedPayableAmount = true,
        .noteEndsParagraph = false,
        .darkEmptyCartAfterOrder = true,
        .wideCardFields = true,
        .customerLabelWidth = 15,
        .statusQueryReadsCookie = true,
        .dirChecksTestTmpDir = false,
        .contentType = "Content-type: text/html; charset=windows-1252",
    };
    // Here Order_status gets its cookie line only when orders are recorded, and GetDirs also tests
    // $tmpDir.
    static constexpr CartBehaviour spanish{
        .resetFormRepeatsReferer = false,
        .spacedPayableAmount = true,
        .noteEndsParagraph = true,
        .darkEmptyCartAfterOrder = true,
        .wideCardFields = true,
        .customerLabelWidth = 17,
        .statusQueryReadsCookie = false,
        .dirChecksTestTmpDir = true,
        .contentType = "Content-type: text/html; charset=windows-1252",
    };
    switch (language) {
        case Language::German:
            return german;
        case Language::Spanish:
            return spanish;
        case Language::English:
            break;
    }
    return english;
}

}  // namespace trolvane
