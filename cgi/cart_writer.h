// What the parts of the cart script writer share. Each write… function writes a
// run of the script's routines, in the order in which the script holds them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "cgi/cart_script_options.h"
#include "cgi/cart_texts.h"
#include "cgi/perl_quote.h"
#include "cgi/perl_routines.h"
#include "cgi/script_page_style.h"
#include "core/emitter.h"

namespace trolvane::cart {

struct ScriptWriter {
    Emitter& out;
    const CartScriptOptions& options;
    const CartTexts& texts;
    const CartBehaviour& behaviour;
    const ScriptPageStyle& style;  // the values the emitter's page templates name too
    std::string formAction;        // cartScriptAddress, quoted for the forms the script prints
    // Where the routines go that only some requests need: after __END__, compiled when first
    // called, or `out` itself in a script that keeps every routine in place.
    Emitter& later;

    bool compilesLater() const { return &later != &out; }
};

// Whether the script keeps its own routines that only some requests need as text compiled on
// first call: those with a choice beyond the classic script (price checks, recording, tax per
// item, sealed mails, the stock list). The classic script stays as it always was.
bool compilesOnDemand(const CartScriptOptions& options);

// Starts a run of routines in `later` that are compiled together: the first call of any of
// them compiles the run.
void startLaterRun(const ScriptWriter& w);

// `text` with its placeholders filled, for a line or run of lines that a branch or
// a loop places into a larger template.
std::string filled(std::string_view text, std::initializer_list<Placeholder> values = {});

// RequestRefused's page in the script's language.
perl::RefusalTexts refusalTexts(const CartTexts& texts);

// The line that takes the time of an order into $processTime.
std::string_view processTimeLine(ServerKind server);

// reformat … Make_NewCookieToUpdate: reading the request and the cart.
void writeRequestRoutines(const ScriptWriter& w);
// Set_NewCookie … HtmlEscape: keeping the cart, formatting.
void writeCartRoutines(const ScriptWriter& w);
// The summary's sales-tax row, shared by the cart page and the order form, which
// differ only in what stands before the amount; adds the tax to $gtot.
void writeSalesTaxRow(const ScriptWriter& w, std::string_view amountPrefix);
// The lines that take each item's rate, where items carry their own (empty otherwise): the
// hash of goods per rate, the item's rate, adding the item to its rate, and the goods total.
std::string goodsPerRate(const ScriptWriter& w);
std::string itemRate(const ScriptWriter& w);
std::string addToRate(const ScriptWriter& w);
std::string goodsTotal(const ScriptWriter& w);

// Display_Table: the cart page.
void writeCartPage(const ScriptWriter& w);
// Add_to_sc, Disp_sc, Reset_sc, Update_sc.
void writeShoppingActions(const ScriptWriter& w);
// MakeOrderNumber … Send_order: taking, mailing and acknowledging an order.
void writeOrderRoutines(const ScriptWriter& w);
// Display_OrderForm and Prep_order: the payment desk.
void writeOrderForm(const ScriptWriter& w);
// The status query and the directory checks, which no request reaches.
void writeUnreachedRoutines(const ScriptWriter& w);

// CheckQuantities and RefusePrices; with checkPrices also PriceListFile … RefuseItem, reading
// the price list and checking items and charges against it.
void writePriceCheckRoutines(const ScriptWriter& w);
// What an action checks besides the items of $cookie: the tax rate and delivery charge sent
// with the products being added, or those of the order.
enum class CartCheck { ItemsOnly, AddedCharges, OrderCharges };
// The lines of an action that check its cart: its quantities, and with checkPrices its items
// and charges against the price list.
void writeCartCheck(const ScriptWriter& w, CartCheck check);

}  // namespace trolvane::cart
