// The language tables as their sources write them, in UTF-8. The registry
// (cartTexts) holds them converted to Windows-1252.
#pragma once

#include "cgi/cart_texts.h"

namespace trolvane {

CartTexts englishCartTexts();
CartTexts germanCartTexts();
CartTexts spanishCartTexts();

}  // namespace trolvane
