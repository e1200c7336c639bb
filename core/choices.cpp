/*
 * Builds the table that turns each stored choice into text and back. Three templates make the rows
 * for flags, texts and numbers, and the other rows spell out their own pair of functions. A row's
 * setter writes into the Settings it is given and reports whether it knew the text; except for a
 * malformed number, a refused text still changes the setting, to the row's fallback. The rows hold
 * no settings themselves, so one table serves any Settings object.
 */
#include "core/choices.h"

namespace trolvane {

namespace {

// The member is a template argument so that the lambdas capture nothing, which lets them convert
// to the plain function pointers of ChoiceSetting. With `inverted` the text says the opposite of
// the member: for AdminSessionUnbound, a member that is true is written as "0".
template <bool Settings::*flag, bool inverted = false>
ChoiceSetting flagChoice(const char* name, bool alwaysWritten = false) {
    return {name, [](const Settings& s) { return std::string(s.*flag != inverted ? "1" : "0"); },
            [](Settings& s, std::string_view text) {
                // An unknown text acts as "0": "yes" clears a plain flag, while an inverted one
                // gets false != true and is set.
                s.*flag = (text == "1") != inverted;
                return text == "1" || text == "0";
            },
            kFlagValues, alwaysWritten};
}

// A text is taken as it stands, or `fitted` to its setting's width.
template <std::string Settings::*member, bool fitted = false>
ChoiceSetting textChoice(const char* name, bool alwaysWritten = false) {
    return {name, [](const Settings& s) { return s.*member; },
            [](Settings& s, std::string_view text) {
                s.*member = fitted ? fitSetting(member, text) : std::string(text);
                return true;
            },
            "a text", alwaysWritten};
}

// A malformed number leaves the setting as it was.
template <int Settings::*member>
ChoiceSetting numberChoice(const char* name) {
    return {name, [](const Settings& s) { return std::to_string(s.*member); },
            [](Settings& s, std::string_view text) {
                // Six digits at most keep the value to 999999, so std::stoi below can neither
                // overflow nor throw. A sign or a blank is refused too, before the member is
                // touched.
                if (text.empty() || text.size() > 6 ||
                    text.find_first_not_of("0123456789") != std::string_view::npos)
                    return false;
                s.*member = std::stoi(std::string(text));
                return true;
            },
            "a whole number", false};
}

}  // namespace

// A name the choice does not know is its default.
const std::vector<ChoiceSetting>& choiceSettings() {
    // Built on the first call and kept from then on, so the returned reference stays valid for
    // callers.
    static const std::vector<ChoiceSetting> table = {
        flagChoice<&Settings::recordOrders>("RecordOrders", true),
        flagChoice<&Settings::checkPrices>("CheckPrices", true),
        // The folder may be left empty by hand; the scripts then keep their orders beside the
        // document root all the same.
        {"OrdersFolder", [](const Settings& s) { return s.ordersFolder; },
         [](Settings& s, std::string_view text) {
             // An empty text counts as choosing the default folder, so it is reported as accepted.
             s.ordersFolder = std::string(text.empty() ? kDefaultOrdersFolder : text);
             return true;
         },
         "a folder", true},
        textChoice<&Settings::ordersGroup>("OrdersGroup", true),
        textChoice<&Settings::orderMailKey>("OrderMailKey"),
        numberChoice<&Settings::acknowledgementsPerHour>("AcknowledgementsPerHour"),
        numberChoice<&Settings::acknowledgementsShopPerHour>("AcknowledgementsShopPerHour"),
        flagChoice<&Settings::stockList>("StockList"),
        {"Language", [](const Settings& s) { return std::string(languageName(s.language)); },
         [](Settings& s, std::string_view text) {
             // An unknown name sets English and still returns false, so the caller can tell it
             // from a chosen English.
             const auto named = languageNamed(text);
             s.language = named.value_or(Language::English);
             return named.has_value();
         },
         "English, German or Spanish", false},
        {"WebServer",
         [](const Settings& s) {
             return std::string(s.webServer == ServerKind::WindowsNT ? "NT" : "UNIX");
         },
         [](Settings& s, std::string_view text) {
             // The comparison is exact: "nt" selects Unix and is reported as unknown.
             s.webServer = text == "NT" ? ServerKind::WindowsNT : ServerKind::Unix;
             return text == "NT" || text == "UNIX";
         },
         "UNIX or NT", false},
        textChoice<&Settings::ownerMailSubject, true>("OwnerMailSubject"),
        textChoice<&Settings::shopperMailSubject, true>("ShopperMailSubject"),
        {"PageStyle",
         [](const Settings& s) {
             return std::string(s.pageStyle == PageStyle::Current ? "current" : "classic");
         },
         [](Settings& s, std::string_view text) {
             s.pageStyle = text == "current" ? PageStyle::Current : PageStyle::Classic;
             return text == "current" || text == "classic";
         },
         "classic or current", false},
        flagChoice<&Settings::taxPerProduct>("TaxPerProduct"),
        {"PricesIncludeTax",
         [](const Settings& s) { return std::string(grossPricesChosen(s) ? "1" : "0"); },
         [](Settings& s, std::string_view text) {
             // Stored whatever taxPerProduct holds, so the two lines can be read in either order;
             // the value above still reads "0" while taxPerProduct is off.
             s.pricesIncludeTax = text == "1";
             return text == "1" || text == "0";
         },
         kFlagValues, false},
        flagChoice<&Settings::adminSessionBoundToAddress, true>("AdminSessionUnbound"),
        textChoice<&Settings::payOnline>("PayOnline"),
        {"PayMode", [](const Settings& s) { return std::string(s.payLive ? "live" : "test"); },
         [](Settings& s, std::string_view text) {
             // Only the exact word "live" turns live payment on; any other text falls back to
             // test.
             s.payLive = text == "live";
             return text == "live" || text == "test";
         },
         "test or live", false},
        textChoice<&Settings::payCurrency>("PayCurrency"),
        textChoice<&Settings::payScriptUrl>("PayScriptUrl"),
    };
    return table;
}

// pricesIncludeTax can stay set while taxPerProduct is off, so the member alone does not answer
// this question.
bool grossPricesChosen(const Settings& s) {
    return s.taxPerProduct && s.pricesIncludeTax;
}

}  // namespace trolvane
