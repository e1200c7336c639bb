// What the parts of the administration script writer share. Each write… function
// writes a run of the script's routines, in the order in which the script holds them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "admin/admin_script.h"
#include "admin/admin_texts.h"
#include "core/emitter.h"

namespace trolvane::admin {

struct ScriptWriter {
    Emitter& out;
    const AdminScriptOptions& options;
    std::string
        formAction;  // the script's address, for a quoted attribute inside a Perl here-document
    const AdminTexts& texts;
};

// One of the script's own texts inside a Perl double-quoted string or here-document: quoted,
// its line breaks kept, and each "%1", "%2", … replaced by the Perl expression given for it.
std::string perlText(std::string_view text, std::initializer_list<std::string_view> values = {});

// Failed_Authorization … Delete_order_by_vendor: showing, changing and archiving orders.
void writeOrderRoutines(const ScriptWriter& w);
// Create_SupplyTxt … Stock_take_alter: the stock list.
void writeStockRoutines(const ScriptWriter& w);
// Pending_orders: every order on file.
void writePendingOrders(const ScriptWriter& w);

}  // namespace trolvane::admin
