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

}  // namespace trolvane
