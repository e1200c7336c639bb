// What the page forms say about the price list that their Save keeps beside the pages while
// the cart script checks prices.
#pragma once

#include <string>

#include "catalogue/price_list.h"

namespace trolvane {

// The sentence a closing message adds once the list is written: where it is and where it
// goes. Empty when no list is kept.
std::string priceListNote(const catalogue::PriceListOutcome& list);

// The message when the pages were written but their price list was not.
std::string priceListNotWrittenText(const catalogue::PriceListOutcome& list);

// The message when two pages offer a product at different prices, so the list was kept as it
// was; its caption is kPriceConflictCaption.
std::string priceListConflictText(const catalogue::PriceListOutcome& list);
inline constexpr const char* kPriceConflictCaption = "Price Conflict";

}  // namespace trolvane
