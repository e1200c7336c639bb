/*
 * Loads and saves a shop's settings as two text files: a positional one, whose lines are known by
 * their order, and a choices file beside it, whose lines are known by name. Tables of member
 * pointers tie lines to fields of one Settings object, so reading and writing walk the same rows.
 * Lists stay in that object as single "|"-separated lines; helpers split them, rebuild them and
 * check their charges. readSettingsFile settles the path first, then reads the positional file and
 * the choices; writeSettingsFile writes them in the same order.
 */
#include "core/settings.h"

#include "core/atomic_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace trolvane {

namespace fs = std::filesystem;

// The order of the rows is the file format: the first key line read goes to the first row, the
// second to the second, and the name in the line is not compared. A row inserted, moved or removed
// makes existing files load values into the wrong settings. The number is the width that fitWidth
// takes, one more than the characters kept.
const std::vector<KeySetting>& keySettings() {
    static const std::vector<KeySetting> table = {
        {"UnixMailProgram", &Settings::unixMailProgram, 256},
        {"NTMailProgram", &Settings::ntMailProgram, 256},
        {"PerlProgram", &Settings::perlPath, 60},
        {"pageRefresh", &Settings::pageRefresh, 2},
        {"refreshHTML", &Settings::refreshAddress, 128},
        {"displayAcknowledgement", &Settings::displayAcknowledgement, 2},
        {"Acknowledgement", &Settings::acknowledgementHtml, 512},
        {"displayMailContents", &Settings::showMailedOrder, 2},
        {"mailThankYouNote", &Settings::mailThankYouNote, 2},
        {"ackMsgFileName", &Settings::thankYouNoteFile, 128},
        {"cumulText", &Settings::collectOrders, 2},
        {"cumulTextFile", &Settings::collectedOrdersFile, 128},
        {"displayAckScreen", &Settings::showAcknowledgement, 2},
        {"Owner_name", &Settings::shopName, 120},
        {"SMTPMail_Server", &Settings::ntMailServer, 60},
        {"Owner_name_address", &Settings::shopNameAndAddress, 128},
        {"OrderEmail", &Settings::orderEmail, 120},
        {"QueryEmail", &Settings::enquiryEmail, 120},
        {"QueryPhone", &Settings::enquiryPhone, 120},
        {"QueryFax", &Settings::enquiryFax, 120},
        {"currencySymbol", &Settings::currencySymbol, 8},
        {"cgiFileName", &Settings::cartScriptAddress, 128},
        {"catalogTitle", &Settings::catalogTitle, 128},
        {"ordersDir", &Settings::ordersDir, 128},
        {"AdminCGIfile", &Settings::adminScriptAddress, 128},
        {"calcTax", &Settings::chargeTax, 2},
        {"showDelivery", &Settings::showDelivery, 2},
    };
    return table;
}

std::string keyValue(const Settings& s, const KeySetting& key) {
    // The variant yields a pointer to a member pointer, so s.**flag first fetches the member
    // pointer and then the bool in s.
    if (const auto* flag = std::get_if<bool Settings::*>(&key.member))
        return s.**flag ? "1" : "0";
    return s.*std::get<std::string Settings::*>(key.member);
}

// The width a key line's value is written with: short enough for the whole line, its
// newline included, to be read back at once (longer, its rest would be read as the next
// line and every later setting would take its neighbour's value).
std::size_t writtenWidth(const KeySetting& key) {
    // The 1 taken off is for "="; fitWidth drops one more character, which leaves room for the
    // newline. For "Owner_name" (10 characters) the value gets at most kKeyLineMax - 12
    // characters, and 10 + 1 + (kKeyLineMax - 12) + 1 is exactly kKeyLineMax. The subtraction is
    // unsigned, so a key must stay well shorter than kKeyLineMax.
    return std::min(key.width, kKeyLineMax - std::string_view(key.key).size() - 1);
}

void setKeyValue(Settings& s, const KeySetting& key, std::string_view text) {
    // The cut comes before the flag test. A flag of width 2 keeps one character, so "10" becomes
    // "1" and turns it on, while "yes" becomes "y" and turns it off, as an empty value does.
    const std::string value = fitWidth(text, key.width);
    if (const auto* flag = std::get_if<bool Settings::*>(&key.member))
        s.** flag = value == "1";
    else
        s.*std::get<std::string Settings::*>(key.member) = value;
}

// These rows are positional too: the lists follow the key lines in this order, and the names are
// not written to the file.
const std::vector<ListSetting>& listSettings() {
    static const std::vector<ListSetting> table = {
        {"saveDeliveryMethodsAndCharges", &Settings::deliveryList},
        {"saveTaxMethodsAndCharges", &Settings::taxList},
        {"savePaymentMethods", &Settings::paymentList},
        {"saveCardTypes", &Settings::cardTypeList},
    };
    return table;
}

std::string fitWidth(std::string_view value, std::size_t width) {
    // A width counts one place more than the text may fill: 128 keeps 127 characters. Width 0 is
    // handled apart because 0 - 1 would wrap to the largest size and keep the whole text.
    return std::string(value.substr(0, width == 0 ? 0 : width - 1));
}

// Looks the member up in the key table, so a width is stated once for reading, writing and
// storing. The two mail subjects have no key line and get their width here.
std::size_t textWidth(std::string Settings::*member) {
    for (const KeySetting& key : keySettings())
        if (const auto* text = std::get_if<std::string Settings::*>(&key.member);
            text && *text == member)
            return key.width;
    if (member == &Settings::ownerMailSubject || member == &Settings::shopperMailSubject)
        return 128;
    // Reached for a text member in neither place, such as ordersFolder; fitSetting and storeText
    // therefore throw for it as well.
    throw std::logic_error("a text setting without a width");
}

std::string fitSetting(std::string Settings::*member, std::string_view value) {
    return fitWidth(value, textWidth(member));
}

void storeText(Settings& s, std::string Settings::*member, std::string_view value) {
    s.*member = fitSetting(member, value);
}

namespace {

// The first line of the organisation's name and address, as the name's setting keeps it.
std::string nameFromAddress(const Settings& s) {
    // Without a "|" find gives npos and the whole text is taken. Cutting to the name's own width
    // matters to storeNameAndAddress: a long first line must compare equal to the shorter name
    // stored from it.
    return fitSetting(&Settings::shopName,
                      s.shopNameAndAddress.substr(0, s.shopNameAndAddress.find('|')));
}

}  // namespace

std::string organisationName(const Settings& s) {
    return s.shopName.empty() ? nameFromAddress(s) : s.shopName;
}

void storeNameAndAddress(Settings& s, std::string_view lines) {
    // Must be worked out before the new address is stored, since nameFromAddress reads the address
    // in s. With "Tea House|1 High St" and the name "Tea House", storing "Tea Room|1 High St"
    // renames the shop to "Tea Room"; a name typed differently, say "Tea Ltd", is kept. An address
    // with an empty first line leaves the name alone.
    const bool inStep = s.shopName.empty() || s.shopName == nameFromAddress(s);
    storeText(s, &Settings::shopNameAndAddress, lines);
    if (inStep && !nameFromAddress(s).empty())
        s.shopName = nameFromAddress(s);
}

std::vector<std::string> splitListFields(std::string_view line) {
    // Only the first line counts, and no more than kListWidth - 1 characters of it; when there is
    // no newline, npos loses to that limit in min.
    line = line.substr(0, std::min(line.find('\n'), kListWidth - 1));
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t bar = line.find('|', start);
        if (bar == std::string_view::npos)
            bar = line.size();
        // Empty fields are skipped, so "a||b|" gives "a" and "b". The position of a result is thus
        // not always its position between the bars.
        if (bar > start)
            fields.emplace_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    return fields;
}

EntryArray listEntries(std::string_view line) {
    const auto fields = splitListFields(line);
    EntryArray entries;
    // Fields beyond the array's size are dropped, and slots without a field keep their initial
    // value.
    for (std::size_t i = 0; i < fields.size() && i < entries.size(); ++i) entries[i] = fields[i];
    return entries;
}

PairEntries pairListEntries(std::string_view line) {
    const auto fields = splitListFields(line);
    PairEntries pairs;
    // Needs both halves of a pair: "Post|5|Courier" has three fields, so the second pair would
    // need index 3 and "Courier" is left out.
    for (std::size_t i = 0; 2 * i + 1 < fields.size() && i < pairs.names.size(); ++i) {
        pairs.names[i] = fields[2 * i];
        pairs.charges[i] = fields[2 * i + 1];
    }
    return pairs;
}

std::string listLine(const std::vector<std::string>& entries) {
    std::string line;
    // Every entry is closed by its own bar, the last included: "Visa" and "Amex" give "Visa|Amex|"
    // and a newline. An entry must not hold a "|" itself, or it is read back as two. No entries
    // give a bare newline.
    for (std::size_t i = 0; i < entries.size() && i < kListEntries; ++i) line += entries[i] + '|';
    return line + '\n';
}

// A name without a new charge takes the earlier one at the same position, not the one of the same
// name. Names "Post" and "Courier" with the single charge "6" and the earlier line
// "Post|5|Courier|9|" give "Post|6|Courier|9|".
std::string pairListLine(const std::vector<std::string>& names,
                         const std::vector<std::string>& charges, std::string_view earlier) {
    const EntryArray earlierCharges = pairListEntries(earlier).charges;
    std::string line;
    for (std::size_t i = 0; i < names.size() && i < kListEntries; ++i)
        line += names[i] + '|' + (i < charges.size() ? charges[i] : earlierCharges[i]) + '|';
    return line + '\n';
}

// Takes "5", "5." and ".5"; refuses "", ".", "-1", "1.2.3" and anything with a blank. A second
// point falls through to the final refusal, and the digits flag is what rejects a lone point.
bool isPlainDecimal(std::string_view text) {
    bool digits = false, point = false;
    for (char c : text) {
        if (c == '.' && !point)
            point = true;
        else if (c >= '0' && c <= '9')
            digits = true;
        else
            return false;
    }
    return digits;
}

// Turns a decimal comma into a point only when the text, blanks aside, is digits, one comma and
// digits. " 9,90 " becomes " 9.90 " with its blanks kept; "1,234,50", "1.234,50" and ",50" come
// back unchanged, so that a later check sees them as typed. "1,234" becomes "1.234", since a
// single comma is read as the decimal one.
std::string windowAmount(std::string_view typed) {
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    std::string amount(typed);
    const std::size_t begin = typed.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return amount;
    const std::string_view number =
        typed.substr(begin, typed.find_last_not_of(" \t\r") + 1 - begin);
    const std::size_t comma = number.find(',');
    if (comma != std::string_view::npos && digits(number.substr(0, comma)) &&
        digits(number.substr(comma + 1)))
        amount[begin + comma] = '.';
    return amount;
}

bool isPlainCharge(std::string_view charge) {
    // Only the exact text "-1" is let through, as the mark for an amount calculated later; "-1.0"
    // or "-2" is refused.
    return charge == "-1" || isPlainDecimal(charge);
}

// Splits the line itself because, unlike splitListFields, it must keep empty fields: in
// "Post||Courier|5.00|" the missing charge is then reported for pair 0 instead of "Courier" moving
// into its place. The index returned counts pairs from 0.
std::optional<UnplainCharge> firstUnplainCharge(std::string_view pairLine) {
    pairLine = pairLine.substr(0, pairLine.find('\n'));
    std::vector<std::string_view> fields;
    for (std::size_t start = 0; start < pairLine.size();) {
        // Without a further bar the field runs to the end of the line. A bar at the very end adds
        // no empty field, as start then equals the size and the loop stops.
        const std::size_t bar = std::min(pairLine.find('|', start), pairLine.size());
        fields.push_back(pairLine.substr(start, bar - start));
        start = bar + 1;
    }
    for (std::size_t i = 0; 2 * i < fields.size(); ++i) {
        const std::string_view name = fields[2 * i];
        // A last name with no field after it counts as having an empty charge and is reported; a
        // pair empty in both halves is passed over.
        const std::string_view charge = 2 * i + 1 < fields.size() ? fields[2 * i + 1] : "";
        if ((!name.empty() || !charge.empty()) && !isPlainCharge(charge))
            return UnplainCharge{i, std::string(charge)};
    }
    return std::nullopt;
}

std::string unplainChargeText(std::string_view line, std::string_view text) {
    return std::string(line) + ", \"" + std::string(text) +
           "\", is not a plain decimal number. Write digits with at most one decimal point "
           "(as in 9.90), or -1 for an amount calculated later.";
}

std::string generalTaxRate(const Settings& s) {
    // The general rate is the charge of the first pair in the list, and empty when the list has no
    // complete pair. generalDeliveryCharge works the same way on its own list.
    return pairListEntries(s.taxList).charges[0];
}

bool taxesPerProduct(const Settings& s) {
    return s.chargeTax && s.taxPerProduct;
}

bool pricesIncludeTax(const Settings& s) {
    // The stored flag alone is not enough: it has effect only while tax is charged and set per
    // product, so callers should ask here rather than read the member.
    return taxesPerProduct(s) && s.pricesIncludeTax;
}

std::string generalDeliveryCharge(const Settings& s) {
    return pairListEntries(s.deliveryList).charges[0];
}

bool offersCards(const Settings& s) {
    // An empty list read from the file is held as a lone newline, not as an empty string, so the
    // first character has to be checked too. The emptiness test must come first.
    return !s.cardTypeList.empty() && s.cardTypeList[0] != '|' && s.cardTypeList[0] != '\n';
}

fs::path configDirectory() {
    // A variable that is set but empty counts as unset. With neither variable usable the result is
    // ".config/trolvane" under the working directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return fs::path(xdg) / "trolvane";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".config" / "trolvane";
}

fs::path locateIniFile(const fs::path& configDir) {
    // A trolvane.ini that can be opened in the working directory wins over the configuration
    // folder. The path returned is relative, so it holds only while the working directory stays
    // the same.
    if (std::ifstream("trolvane.ini"))
        return "trolvane.ini";
    return configDir / "trolvane.ini";
}

namespace {

// Reads up to `limit` bytes, stopping after a newline. Returns false when the
// end of the stream was reached during the read.
bool readLimitedLine(std::istream& in, std::size_t limit, std::string& line) {
    line.clear();
    while (line.size() < limit) {
        const int c = in.get();
        // On false, `line` may still hold the text read before the end; the callers differ in
        // whether they use it. When the limit is reached first, the rest of a long line stays in
        // the stream for the next call.
        if (c == std::char_traits<char>::eof())
            return false;
        line += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return true;
}

// The value of a key line: after the first "=", up to the first control character.
// A line without "=" leaves the setting unchanged.
bool keyLineValue(const std::string& line, std::string& value) {
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    value.clear();
    for (std::size_t i = eq + 1; i < line.size(); ++i) {
        // The cast matters where char is signed: accented bytes from 0x80 up would be negative
        // there, compare below 0x20 and end the value early. Later "=" signs are kept, as only the
        // first one splits the line.
        if (static_cast<unsigned char>(line[i]) < 0x20)
            break;
        value += line[i];
    }
    return true;
}

// A list line as it is held in memory: its text followed by one newline.
std::string normalisedListLine(std::string line) {
    // The newline has to go first, because only then is a carriage return before it the last
    // character. "Visa|" ends up the same whether the file had CR LF, LF or no line end.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line + '\n';
}

// Reads the key lines; false when the file ends among them.
bool readKeyLines(std::istream& in, Settings& s) {
    std::string line;
    for (const auto& key : keySettings()) {
        // Each row uses up one line even when that line has no "=", which keeps the following rows
        // in step. A last key line cut off by the end of the file is not applied.
        if (!readLimitedLine(in, kKeyLineMax, line))
            return false;
        std::string value;
        if (keyLineValue(line, value))
            setKeyValue(s, key, value);
    }
    return true;
}

}  // namespace

void readSettings(std::istream& in, Settings& s) {
    std::string line;
    if (!std::getline(in, line))
        return;  // the warning line
    // The result is kept instead of returning at once, so that the replacement of the former
    // default below also happens for a file that ends among its key lines.
    const bool keysComplete = readKeyLines(in, s);
    // The collected orders' former default lay in the shared /tmp, where another user
    // could make the file first and read it; a file of that name now lies in the orders folder.
    if (s.collectedOrdersFile == "/tmp/forminp.txt")
        s.collectedOrdersFile = "forminp.txt";
    if (!keysComplete)
        return;
    for (const auto& list : listSettings()) {
        // The second test accepts a last list line that has no newline. A list whose line is
        // absent altogether keeps the value it had in s.
        if (readLimitedLine(in, kListWidth - 1, line) || !line.empty())
            s.*list.member = normalisedListLine(line);
    }
}

void writeSettings(std::ostream& out, const Settings& s) {
    out << "#Warning: Do not alter or delete any line in this file\n";
    for (const auto& key : keySettings())
        out << key.key << '=' << fitWidth(keyValue(s, key), writtenWidth(key)) << '\n';
    // A list line is read back with its newline in one read of kListWidth - 1 characters;
    // carriage returns before the newline are not written (reading drops one of them).
    for (const auto& list : listSettings()) {
        std::string_view line = s.*list.member;
        // One character less than the reader's limit, leaving room for the newline added below.
        line = line.substr(0, std::min(line.find('\n'), kListWidth - 2));
        while (line.ends_with('\r')) line.remove_suffix(1);
        out << line << '\n';
    }
    out << '\n';
}

namespace {

struct Choice {
    const char* name;
    std::variant<bool Settings::*, std::string Settings::*> member;
};

// These four have their lines written whatever their values. Both directions use the table, so a
// further plain bool or text choice of this kind needs only a row here.
const Choice kChoices[] = {
    {"RecordOrders", &Settings::recordOrders},
    {"CheckPrices", &Settings::checkPrices},
    {"OrdersFolder", &Settings::ordersFolder},
    {"OrdersGroup", &Settings::ordersGroup},
};

}  // namespace

fs::path choicesFile(const fs::path& iniFile) {
    // For a relative "trolvane.ini" the parent path is empty, and the choices file is then looked
    // for in the working directory as well.
    return iniFile.parent_path() / "trolvane-choices.ini";
}

// Lines may come in any order, unknown names are ignored, and a repeated name takes its last
// accepted value. Apart from an empty orders folder, a setting with no line is not reset: since
// writeChoices leaves many defaults out, they are right only if s held its defaults beforehand.
void readChoices(std::istream& in, Settings& s) {
    std::string line;
    while (std::getline(in, line)) {
        if (line.ends_with('\r'))
            line.pop_back();
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string_view name = std::string_view(line).substr(0, eq);
        // Everything after the first "=" belongs to the value, so an address with "=" in its query
        // is kept whole.
        const std::string value = line.substr(eq + 1);
        for (const auto& choice : kChoices) {
            if (name != choice.name)
                continue;
            if (const auto* flag = std::get_if<bool Settings::*>(&choice.member))
                s.*(*flag) = value == "1";
            else
                s.*std::get<std::string Settings::*>(choice.member) = value;
        }
        if (name == "OrderMailKey")
            s.orderMailKey = value;
        // A name that is not recognised gives English rather than keeping the earlier language.
        if (name == "Language")
            s.language = languageNamed(value).value_or(Language::English);
        if (name == "WebServer")
            s.webServer = value == "NT" ? ServerKind::WindowsNT : ServerKind::Unix;
        if (name == "OwnerMailSubject")
            s.ownerMailSubject = fitSetting(&Settings::ownerMailSubject, value);
        if (name == "ShopperMailSubject")
            s.shopperMailSubject = fitSetting(&Settings::shopperMailSubject, value);
        // Digits only and at most six of them, so the value is no more than 999999 and std::stoi
        // can neither throw nor overflow. Any other text leaves the number as it was.
        if (name == "AcknowledgementsPerHour" && !value.empty() && value.size() < 7 &&
            value.find_first_not_of("0123456789") == std::string::npos)
            s.acknowledgementsPerHour = std::stoi(value);
        if (name == "AcknowledgementsShopPerHour" && !value.empty() && value.size() < 7 &&
            value.find_first_not_of("0123456789") == std::string::npos)
            s.acknowledgementsShopPerHour = std::stoi(value);
        if (name == "StockList")
            s.stockList = value == "1";
        if (name == "PageStyle")
            s.pageStyle = value == "current" ? PageStyle::Current : PageStyle::Classic;
        if (name == "TaxPerProduct")
            s.taxPerProduct = value == "1";
        if (name == "PricesIncludeTax")
            s.pricesIncludeTax = value == "1";
        // The file states the exception while the member states the rule, hence the inverted test:
        // only "1" unbinds the session.
        if (name == "AdminSessionUnbound")
            s.adminSessionBoundToAddress = value != "1";
        if (name == "PayOnline")
            s.payOnline = value;
        if (name == "PayMode")
            s.payLive = value == "live";
        if (name == "PayCurrency")
            s.payCurrency = value;
        if (name == "PayScriptUrl")
            s.payScriptUrl = value;
    }
    // The folder may be left empty by hand; the scripts then keep their orders beside the
    // document root all the same.
    if (s.ordersFolder.empty())
        s.ordersFolder = std::string(kDefaultOrdersFolder);
}

bool setOrdersFolder(Settings& s, std::string_view folder, std::string_view group) {
    const auto oneLine = [](std::string_view text, std::size_t width) {
        // Both values become lines of the choices file, where a line break would end the value
        // early; the text is cut at the first CR or LF, then to its width.
        return fitWidth(text.substr(0, text.find_first_of("\r\n")), width);
    };
    std::string newFolder = oneLine(folder, kOrdersFolderWidth);
    if (newFolder.empty())
        newFolder = std::string(kDefaultOrdersFolder);
    std::string newGroup = oneLine(group, kOrdersGroupWidth);
    // Compared after cutting and defaulting, so clearing the folder while the default is already
    // in use does not count as a change. It must also precede the moves, which empty the new
    // strings.
    const bool changed = newFolder != s.ordersFolder || newGroup != s.ordersGroup;
    s.ordersFolder = std::move(newFolder);
    s.ordersGroup = std::move(newGroup);
    return changed;
}

// The mail choices, and the other choices of the Create-CGI and Admin forms that the settings
// file has no line for, are written only when they differ from their defaults, so that the
// file of an earlier version keeps its bytes.
void writeChoices(std::ostream& out, const Settings& s) {
    for (const auto& choice : kChoices) {
        out << choice.name << '=';
        if (const auto* flag = std::get_if<bool Settings::*>(&choice.member))
            out << (s.**flag ? '1' : '0');
        else
            out << s.*std::get<std::string Settings::*>(choice.member);
        out << '\n';
    }
    if (!s.orderMailKey.empty())
        out << "OrderMailKey=" << s.orderMailKey << '\n';
    if (s.acknowledgementsPerHour != Settings{}.acknowledgementsPerHour)
        out << "AcknowledgementsPerHour=" << s.acknowledgementsPerHour << '\n';
    if (s.acknowledgementsShopPerHour != Settings{}.acknowledgementsShopPerHour)
        out << "AcknowledgementsShopPerHour=" << s.acknowledgementsShopPerHour << '\n';
    if (s.stockList)
        out << "StockList=1\n";
    const Settings defaults;
    if (s.language != defaults.language)
        out << "Language=" << languageName(s.language) << '\n';
    if (s.webServer != defaults.webServer)
        out << "WebServer=NT\n";
    // A subject is one line.
    const auto oneLine = [](const std::string& text) {
        return text.substr(0, text.find_first_of("\r\n"));
    };
    if (s.ownerMailSubject != defaults.ownerMailSubject)
        out << "OwnerMailSubject=" << oneLine(s.ownerMailSubject) << '\n';
    if (s.shopperMailSubject != defaults.shopperMailSubject)
        out << "ShopperMailSubject=" << oneLine(s.shopperMailSubject) << '\n';
    if (s.pageStyle == PageStyle::Current)
        out << "PageStyle=current\n";
    if (s.taxPerProduct)
        out << "TaxPerProduct=1\n";
    // The flag is written only together with TaxPerProduct; saving while that is off drops it, and
    // the next load starts from the default.
    if (s.taxPerProduct && s.pricesIncludeTax)
        out << "PricesIncludeTax=1\n";
    if (!s.adminSessionBoundToAddress)
        out << "AdminSessionUnbound=1\n";
    // The four payment lines stand or fall together: with PayOnline empty, the mode, currency and
    // script address are not saved either.
    if (!s.payOnline.empty())
        out << "PayOnline=" << s.payOnline << "\nPayMode=" << (s.payLive ? "live" : "test")
            << "\nPayCurrency=" << s.payCurrency << "\nPayScriptUrl=" << s.payScriptUrl << '\n';
}

void readSettingsFile(Settings& s) {
    std::error_code ec;
    s.startDirectory = fs::current_path(ec).string();
    s.helpFile = (fs::path(s.startDirectory) / "zqvbasic.hlp").string();
    // A path already set by the caller is kept. It must be settled before the choices are opened,
    // since their place is derived from it. A file that cannot be opened leaves its settings as
    // they were.
    if (s.iniFile.empty())
        s.iniFile = locateIniFile().string();
    std::ifstream in(s.iniFile, std::ios::binary);
    if (in)
        readSettings(in, s);
    std::ifstream choices(choicesFile(s.iniFile), std::ios::binary);
    if (choices)
        readChoices(choices, s);
}

bool writeSettingsFile(const Settings& s) {
    const fs::path target = s.iniFile.empty() ? locateIniFile() : fs::path(s.iniFile);
    std::error_code ec;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    const auto written = [](FileWrite w) { return w == FileWrite::Written; };
    // The choices are written only after the settings succeeded. If the second write fails the
    // function returns false although the settings file already has its new contents.
    return written(writeFileAtomically(target,
                                       [&](std::ostream& out) {
                                           writeSettings(out, s);
                                           return true;
                                       })) &&
           written(writeFileAtomically(choicesFile(target), [&](std::ostream& out) {
               writeChoices(out, s);
               return true;
           }));
}

std::string settingsText(const Settings& s) {
    std::ostringstream out;
    writeSettings(out, s);
    return out.str();
}

// Equal texts for two Settings mean that saving either gives the same contents in both files.
// Members that neither writer puts out, such as startDirectory and helpFile, make no difference
// here.
std::string persistedText(const Settings& s) {
    std::ostringstream out;
    writeSettings(out, s);
    writeChoices(out, s);
    return out.str();
}

}  // namespace trolvane
