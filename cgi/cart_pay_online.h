// Paying online on the provider's page: the pieces of the cart script that carry it.
#pragma once

#include <string_view>

#include "core/language.h"

namespace trolvane::cart {

struct ScriptWriter;

// The payment method the order form offers for it, in the script's language.
std::string_view payOnlineLabel(Language language);
// The decimals of an ISO 4217 currency's smallest unit as the providers take it (0 or 2), or
// -1 for a code that is not three capital letters or names a currency of three decimals.
int currencyDecimals(std::string_view code);

// The line of Send_order that hands an order paid online to PayOnline.
void writePayOnlineCall(const ScriptWriter& w);
// The line of do_main that hands the provider's return, cancel and notification requests to
// PaymentRequest, before the body is read.
void writePaymentRequestCall(const ScriptWriter& w);
// The routines of the payment: the provider's settings, https, the pending record, the
// provider's calls, finishing once, and the pages.
void writePayOnlineRoutines(const ScriptWriter& w);

}  // namespace trolvane::cart
