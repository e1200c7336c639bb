/*
 * Adds the settings command, which shows, reads and changes the shop's settings by key. Three
 * kinds of settings are stored differently, and namedSettings joins them into one list so that the
 * subcommands can treat them alike. Changes are made to the settings in memory and written with
 * one saveSettings call at the end, so an error in any assignment leaves the file as it was.
 */
#include <algorithm>
#include <memory>

#include "cli/cli.h"
#include "core/choices.h"
#include "core/mail_addresses.h"

namespace trolvane::cli {

namespace {

// Every persisted setting by its key: a key line, a list shown without its newline, or a
// line of the choices file.
struct NamedSetting {
    // Exactly one of the three pointers below is set. shownValue and assign test the choice and
    // the key line and take the list as what remains, so an entry with none set would dereference
    // null.
    std::string key;
    const KeySetting* keyLine = nullptr;
    const ListSetting* list = nullptr;
    const ChoiceSetting* choice = nullptr;
};

// The entries point into the three source lists and do not copy them. Their order here is also the
// order in which show prints them.
std::vector<NamedSetting> namedSettings() {
    std::vector<NamedSetting> all;
    for (const auto& k : keySettings()) all.push_back({k.key, &k, nullptr});
    for (const auto& l : listSettings()) all.push_back({l.key, nullptr, &l});
    for (const auto& c : choiceSettings()) all.push_back({c.name, nullptr, nullptr, &c});
    return all;
}

// Returns a reference into the list passed in, which must therefore live as long as the result is
// used.
const NamedSetting& findSetting(const std::vector<NamedSetting>& all, const std::string& key) {
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& s) { return s.key == key; });
    if (it == all.end())
        throw Error("no setting named '" + key + "'", 2);
    return *it;
}

std::string shownValue(const Settings& s, const NamedSetting& setting) {
    if (setting.choice)
        return toTerminal(setting.choice->value(s));
    if (setting.keyLine)
        return toTerminal(keyValue(s, *setting.keyLine));
    // A list is stored with a trailing newline; it is dropped from this copy only, so that the
    // output stays on one line.
    std::string value = s.*setting.list->member;
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return toTerminal(value);
}

void assign(Settings& s, const NamedSetting& setting, const std::string& typed) {
    const std::string value = fromTerminal(typed);
    // Newline and tab are refused as well. The cast is needed where char is signed: a byte such as
    // 0xE9 would otherwise be negative, compare below 0x20 and be refused.
    if (std::any_of(value.begin(), value.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        throw Error("the value of " + setting.key + " must not hold control characters", 2);
    const auto refuse = [&](const char* values) { throw Error(setting.key + " is " + values, 2); };
    if (setting.choice) {
        if (!setting.choice->set(s, value))
            refuse(setting.choice->values);
    } else if (setting.keyLine) {
        // On/off settings are told apart by the type of their member pointer and take only 0 or 1.
        if (std::holds_alternative<bool Settings::*>(setting.keyLine->member) && value != "1" &&
            value != "0")
            refuse(kFlagValues);
        setKeyValue(s, *setting.keyLine, value);
    } else {
        // One place less than kListWidth is used because the added newline takes the last one.
        std::string line = fitWidth(value, kListWidth - 1) + '\n';
        if (setting.list->member == &Settings::deliveryList ||
            setting.list->member == &Settings::taxList) {
            // The check runs on the fitted line, so it judges what would be stored. The index
            // counts from 0, hence the 1 added for the message. Throwing here leaves the list
            // unchanged.
            if (const auto bad = firstUnplainCharge(line))
                throw Error(unplainChargeText(
                    "Entry " + std::to_string(bad->index + 1) + " of " + setting.key,
                    toTerminal(bad->text)));
        }
        s.*setting.list->member = std::move(line);
    }
}

}  // namespace

void addSettingsCommand(CLI::App& app, Context& context) {
    auto* settings = app.add_subcommand("settings", "Show or change the settings file");
    settings->require_subcommand(1);

    settings->add_subcommand("show", "Print every setting as KEY=VALUE")->callback([&context] {
        context.openShop();
        for (const auto& setting : namedSettings())
            context.out << setting.key << '=' << shownValue(context.shop.settings, setting) << '\n';
    });

    auto* get = settings->add_subcommand("get", "Print the value of one setting");
    auto key = std::make_shared<std::string>();
    get->add_option("KEY", *key, "Setting name, as in the settings file")->required();
    get->callback([&context, key] {
        context.openShop();
        // The temporary list lives until the end of this whole statement, which is long enough for
        // the reference findSetting returns; keeping that reference for a later statement would
        // leave it dangling.
        context.out << shownValue(context.shop.settings, findSetting(namedSettings(), *key))
                    << '\n';
    });

    auto* set = settings->add_subcommand("set", "Change settings and write the file");
    auto assignments = std::make_shared<std::vector<std::string>>();
    set->add_option("KEY=VALUE", *assignments, "Settings to change; list settings as a|b|c|")
        ->required();
    set->callback([&context, assignments] {
        context.openShop();
        // Kept in a variable because the setting reference in the loop points into it.
        const auto all = namedSettings();
        bool mailAddressSet = false;
        for (const auto& assignment : *assignments) {
            // The first equals sign separates key and value, so the value may contain others:
            // KEY=a=b sets a=b. Nothing after the sign gives an empty value.
            const auto eq = assignment.find('=');
            if (eq == std::string::npos)
                throw Error("expected KEY=VALUE, got '" + assignment + "'", 2);
            const NamedSetting& setting = findSetting(all, assignment.substr(0, eq));
            assign(context.shop.settings, setting, assignment.substr(eq + 1));
            mailAddressSet |= setting.key == "OrderEmail" || setting.key == "QueryEmail";
        }
        // Looked at only after every assignment, so one address can be cleared and the other set
        // in the same command whatever their order.
        if (mailAddressSet && !shareMailAddresses(context.shop.settings))
            throw Error("OrderEmail and QueryEmail are both empty: the shop needs at least one", 2);
        context.saveSettings();
    });
}

}  // namespace trolvane::cli
