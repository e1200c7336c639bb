// What the parts of the cart script writer share. Each write… function writes
// a run of the script's routines, in the order in which the script holds them.
#pragma once

#include <string>
#include <string_view>

#include "cgi/cart_texts.h"
#include "cgi/perl_quote.h"
#include "core/emitter.h"
#include "core/settings.h"

namespace trolvane::cart {

struct Writer {
    Emitter& e;
    const Settings& s;
    const CartTexts& t;
    std::string cgi;  // cgiFileName, quoted for the script's form lines

    bool unix() const { return s.webServer == ServerKind::Unix; }
    bool nt() const { return s.webServer == ServerKind::WindowsNT; }
    bool showCatNo() const { return !s.hideCatNoDisplay; }
    bool calcTax() const { return s.calcTax; }
    bool showDelivery() const { return s.showDelivery; }
};

// reformat … Make_NewCookieToUpdate: reading the request and the cart.
void writeRequestRoutines(const Writer& w);
// Set_NewCookie … Monify and HtmlEscape: keeping the cart, formatting.
void writeCartRoutines(const Writer& w);
// The summary's sales-tax row, shared by the cart page and the order form, which
// differ only in what stands before the amount; adds the tax to $gtot.
void writeSalesTaxRow(const Writer& w, std::string_view amountPrefix);
// Display_Table: the cart page.
void writeCartPage(const Writer& w);
// Add_to_sc, Disp_sc, Reset_sc, Update_sc.
void writeShoppingActions(const Writer& w);
// MakeOrderNumber … Send_order: taking, mailing and acknowledging an order.
void writeOrderRoutines(const Writer& w);
// Display_OrderForm and Prep_order: the payment desk.
void writeOrderForm(const Writer& w);
// The status query and the directory checks, which no request reaches.
void writeUnreachedRoutines(const Writer& w);

}  // namespace trolvane::cart
