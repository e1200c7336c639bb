#include "catalogue/price_list.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <unordered_map>
#include <utility>

#include "core/ascii_case.h"
#include "core/atomic_file.h"
#include "core/html_reader.h"
#include "core/text_lines.h"

namespace trolvane::catalogue {

namespace fs = std::filesystem;

namespace {

// The comment line before the entries of one page.
constexpr std::string_view kPageComment = "# page: ";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A rate or charge as the cart script reads it: its first word, and "0" for none or for a
// word holding a bar or a line break, which the script counts as no number (and which the
// list's lines could not hold).
std::string chargeWord(std::string_view value) {
    std::size_t start = 0;
    while (start < value.size() && isSpace(value[start])) ++start;
    std::size_t end = start;
    while (end < value.size() && !isSpace(value[end])) ++end;
    const std::string_view word = value.substr(start, end - start);
    if (word.empty() || word.find_first_of("|\r\n") != std::string_view::npos)
        return "0";
    return std::string(word);
}

// The products of one form and what the form sends with them.
struct FormProducts {
    std::vector<PriceEntry> products;
    std::vector<std::string> taxRates, deliveryCharges;

    static void addCharge(std::vector<std::string>& charges, std::string_view value) {
        std::string word = chargeWord(value);
        if (std::find(charges.begin(), charges.end(), word) == charges.end())
            charges.push_back(std::move(word));
    }

    static std::string joined(const std::vector<std::string>& charges) {
        if (charges.empty())
            return "0";
        std::string text;
        for (const std::string& charge : charges) text += (text.empty() ? "" : " ") + charge;
        return text;
    }

    // The cart string of an add-to-cart form: "|vendor,quantity,price,name,number|", where
    // an item may carry its own tax rate as a sixth field, which is then the one it is
    // listed with.
    void addCartString(std::string_view cart) {
        for (std::string_view item : split(cart, '|')) {
            const std::vector<std::string_view> fields = split(item, ',');
            if (fields.size() == 5 || fields.size() == 6)
                products.push_back({.catalogNumber = std::string(fields[4]),
                                    .name = std::string(fields[3]),
                                    .price = std::string(fields[2]),
                                    .taxRates = fields.size() == 6 ? chargeWord(fields[5]) : ""});
        }
    }

    // A one-page catalogue's product value: "price,name,number", and with tax per product
    // its own rate after them, which it is then listed with (without one, the page sends the
    // form's).
    void addProductValue(std::string_view value) {
        const std::vector<std::string_view> fields = split(value, ',');
        if (fields.size() == 3 || fields.size() == 4)
            products.push_back({.catalogNumber = std::string(fields[2]),
                                .name = std::string(fields[1]),
                                .price = std::string(fields[0]),
                                .taxRates = fields.size() == 4 && !fields[3].empty()
                                                ? chargeWord(fields[3])
                                                : ""});
    }

    // A product whose values hold a bar or a line break (written as a character reference)
    // can be neither ordered whole nor kept on one line of the list: it is left out.
    void flushInto(std::vector<PriceEntry>& entries) {
        for (PriceEntry& product : products) {
            if (product.taxRates.empty())
                product.taxRates = joined(taxRates);
            product.deliveryCharges = joined(deliveryCharges);
            const std::string values = product.catalogNumber + product.name + product.price;
            if (values.find_first_of("|\r\n") == std::string::npos)
                entries.push_back(std::move(product));
        }
        *this = {};
    }
};

// A one-page catalogue's hidden product field: "T" and the field's number.
bool isProductField(std::string_view name) {
    return name.size() > 1 && (name[0] == 'T' || name[0] == 't') &&
           std::all_of(name.begin() + 1, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Catalogue numbers and names hold no "|", so joined by one they name a product once.
std::string productKey(const PriceEntry& e) {
    return e.catalogNumber + "|" + e.name;
}

// The products of `written` that another page offers at another price: one that `written`
// itself holds from another page, or one the list has from another page of `folder` that
// still offers it so (a page since removed or changed no longer counts).
std::vector<PriceConflict> priceConflicts(const fs::path& folder,
                                          const std::vector<PriceEntry>& list,
                                          const std::vector<PriceEntry>& written) {
    std::unordered_map<std::string, const PriceEntry*> earlier;
    for (const PriceEntry& e : list)
        if (!e.page.empty())
            earlier[productKey(e)] = &e;
    // What each earlier page offers now, read once.
    std::unordered_map<std::string, std::vector<PriceEntry>> offeredNow;
    const auto stillOffers = [&](const PriceEntry& e) {
        auto [at, added] = offeredNow.try_emplace(e.page);
        if (added) {
            const fs::path page = folder / e.page;
            if (const auto text = readWholeFile(page); text && fs::path(e.page) == page.filename())
                at->second = pricesInPage(*text, e.page);
        }
        return std::any_of(at->second.begin(), at->second.end(), [&](const PriceEntry& now) {
            return productKey(now) == productKey(e) && now.price == e.price;
        });
    };
    std::vector<PriceConflict> conflicts;
    std::unordered_map<std::string, const PriceEntry*> thisRun;
    for (const PriceEntry& w : written) {
        const std::string key = productKey(w);
        const PriceEntry* other = nullptr;
        if (const auto run = thisRun.find(key); run != thisRun.end())
            other = run->second;
        else if (const auto listed = earlier.find(key); listed != earlier.end() &&
                                                        listed->second->page != w.page &&
                                                        stillOffers(*listed->second))
            other = listed->second;
        thisRun.emplace(key, &w);
        if (!other || other->page == w.page || other->price == w.price)
            continue;
        const bool known = std::any_of(conflicts.begin(), conflicts.end(), [&](const auto& c) {
            return c.catalogNumber == w.catalogNumber && c.name == w.name && c.page == w.page;
        });
        if (!known)
            conflicts.push_back({.catalogNumber = w.catalogNumber,
                                 .name = w.name,
                                 .earlierPage = other->page,
                                 .earlierPrice = other->price,
                                 .page = w.page,
                                 .price = w.price});
    }
    return conflicts;
}

}  // namespace

std::vector<PriceEntry> pricesInPage(std::string_view page, const std::string& pageName) {
    std::vector<PriceEntry> entries;
    FormProducts form;
    std::string select;  // the name of the list whose options are being read
    html::forEachTag(page, [&](const html::Tag& tag) {
        if (!tag.closing && !tag.written())
            return;  // cut off by the page's end: a browser shows no such field
        const std::string* named = tag.attribute("name");
        const std::string name = named ? *named : "";
        const std::string* value = tag.attribute("value");
        if (tag.name == "form") {
            form.flushInto(entries);
        } else if (tag.name == "select") {
            select = tag.closing ? "" : name;
        } else if (tag.closing) {
            return;
        } else if (tag.name == "option" && value) {
            if (sameIgnoringCase(select, "taxRate"))
                FormProducts::addCharge(form.taxRates, *value);
            else if (sameIgnoringCase(select, "delivery"))
                FormProducts::addCharge(form.deliveryCharges, *value);
            else
                form.addProductValue(*value);
        } else if (tag.name == "input" && value) {
            if (sameIgnoringCase(name, "orderproducts"))
                form.addCartString(*value);
            else if (sameIgnoringCase(name, "taxRate"))
                FormProducts::addCharge(form.taxRates, *value);
            else if (sameIgnoringCase(name, "delivery"))
                FormProducts::addCharge(form.deliveryCharges, *value);
            else if (isProductField(name))
                form.addProductValue(*value);
        }
    });
    form.flushInto(entries);
    // The list could not tell a catalogue number that begins like its page lines from one.
    std::erase_if(entries,
                  [](const PriceEntry& e) { return e.catalogNumber.starts_with(kPageComment); });
    for (PriceEntry& e : entries) e.page = pageName;
    return entries;
}

std::vector<PriceEntry> readPriceList(std::string_view text) {
    std::vector<PriceEntry> entries;
    std::string page;
    for (std::string_view line : fileLines(text)) {
        while (line.ends_with('\r')) line.remove_suffix(1);  // an editor's stray line ends
        if (line.starts_with(kPageComment)) {
            page = std::string(line.substr(kPageComment.size()));
            continue;
        }
        const std::vector<std::string_view> fields = split(line, '|');
        if (fields.size() != 5)
            continue;
        entries.push_back({.catalogNumber = std::string(fields[0]),
                           .name = std::string(fields[1]),
                           .price = std::string(fields[2]),
                           .taxRates = std::string(fields[3]),
                           .deliveryCharges = std::string(fields[4]),
                           .page = page});
    }
    return entries;
}

std::string priceListText(const std::vector<PriceEntry>& entries) {
    std::string text =
        "# The prices of the catalogue pages in this folder, kept as the pages are written.\n"
        "# Upload this file into the folder of the cart script, which takes orders at these\n"
        "# prices only. One product a line: catalogue number, name, price, tax rates and\n"
        "# delivery charges, separated by bars; rates and charges separated by spaces.\n";
    std::string page;
    for (const PriceEntry& e : entries) {
        if (e.page != page && !e.page.empty())
            text += std::string(kPageComment) + e.page + "\n";
        page = e.page;
        text += e.catalogNumber + "|" + e.name + "|" + e.price + "|" + e.taxRates + "|" +
                e.deliveryCharges + "\n";
    }
    return text;
}

void mergePrices(std::vector<PriceEntry>& list, const std::vector<PriceEntry>& written) {
    // Catalogue numbers and names hold no "|", so joined by one they name a product once.
    auto key = [](const PriceEntry& e) { return e.catalogNumber + "|" + e.name; };
    std::unordered_map<std::string, std::size_t> where;
    for (std::size_t i = 0; i < list.size(); ++i) where.emplace(key(list[i]), i);
    for (const PriceEntry& entry : written) {
        const auto [at, added] = where.emplace(key(entry), list.size());
        if (added)
            list.push_back(entry);
        else
            list[at->second] = entry;
    }
}

std::string priceConflictsText(const std::vector<PriceConflict>& conflicts) {
    std::string text;
    for (const PriceConflict& c : conflicts) {
        if (!text.empty())
            text += "; ";
        text += "\"" + c.name + "\"";
        if (!c.catalogNumber.empty())
            text += " (catalogue number " + c.catalogNumber + ")";
        text += " costs " + c.earlierPrice + " on " + c.earlierPage + " and " + c.price + " on " +
                c.page;
    }
    return text;
}

PriceListOutcome keepPrices(const fs::path& folder, const std::vector<PriceEntry>& written) {
    PriceListOutcome outcome{.write = PriceListWrite::NotWritten, .file = folder / kPriceListFile};
    std::vector<PriceEntry> list;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(outcome.file, ec))) {
        const std::optional<std::string> earlier = readWholeFile(outcome.file);
        if (!earlier)
            return outcome;
        list = readPriceList(*earlier);
    }
    outcome.conflicts = priceConflicts(folder, list, written);
    if (!outcome.conflicts.empty()) {
        outcome.write = PriceListWrite::Conflict;
        return outcome;
    }
    mergePrices(list, written);
    if (writeFileAtomically(outcome.file, [&](std::ostream& out) {
            out << priceListText(list);
            return true;
        }) == FileWrite::Written)
        outcome.write = PriceListWrite::Written;
    return outcome;
}

PriceListOutcome keepPricesOfPages(const fs::path& folder, const std::vector<fs::path>& pages) {
    std::vector<PriceEntry> written;
    for (const fs::path& page : pages) {
        const std::optional<std::string> text = readWholeFile(page);
        if (!text)
            return {.write = PriceListWrite::NotWritten, .file = folder / kPriceListFile};
        const std::vector<PriceEntry> offered = pricesInPage(*text, page.filename().string());
        written.insert(written.end(), offered.begin(), offered.end());
    }
    return keepPrices(folder, written);
}

namespace {

// The files directly in `folder` with one of `extensions` (lower case), by name.
std::vector<fs::path> filesIn(const fs::path& folder,
                              std::initializer_list<std::string_view> extensions) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string extension = asciiLower(entry.path().extension().string());
        if (entry.is_regular_file(ec) &&
            std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

PriceListOutcome rebuildPriceList(const fs::path& folder) {
    PriceListOutcome outcome{.write = PriceListWrite::NotWritten, .file = folder / kPriceListFile};
    std::vector<PriceEntry> offered;
    for (const fs::path& page : filesIn(folder, {".htm", ".html"})) {
        const std::optional<std::string> text = readWholeFile(page);
        if (!text)
            return outcome;
        const std::vector<PriceEntry> entries = pricesInPage(*text, page.filename().string());
        offered.insert(offered.end(), entries.begin(), entries.end());
    }
    std::error_code ec;
    if (offered.empty() && fs::exists(outcome.file, ec)) {
        outcome.write = PriceListWrite::NoPages;
        return outcome;
    }
    outcome.conflicts = priceConflicts(folder, {}, offered);
    if (!outcome.conflicts.empty()) {
        outcome.write = PriceListWrite::Conflict;
        return outcome;
    }
    std::vector<PriceEntry> list;
    mergePrices(list, offered);
    if (writeFileAtomically(outcome.file, [&](std::ostream& out) {
            out << priceListText(list);
            return true;
        }) == FileWrite::Written)
        outcome.write = PriceListWrite::Written;
    return outcome;
}

PriceListOutcome refreshPriceList(const fs::path& folder) {
    std::error_code ec;
    bool kept = fs::exists(fs::symlink_status(folder / kPriceListFile, ec));
    for (const fs::path& script : filesIn(folder, {".cgi"}))
        kept = kept || readWholeFile(script).value_or("").find(kPriceListFile) != std::string::npos;
    return kept ? rebuildPriceList(folder) : PriceListOutcome{};
}

}  // namespace trolvane::catalogue
