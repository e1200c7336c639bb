// The file that joins the page writers and the cart script when prices are checked: the
// writers keep it beside the pages, the owner uploads it beside the cart script, and the
// script reads it from its own folder. One product a line, five fields separated by "|":
// catalogue number, name, price, tax rates, delivery charges (rates and charges separated by
// spaces). Lines of any other shape are comments.
#pragma once

namespace trolvane {

inline constexpr const char* kPriceListFile = "catalog-prices.txt";

}  // namespace trolvane
