/*
 * Turns the shop's settings into a cart script on disk, stopping at the first thing that rules the
 * script out. writeCartScriptFile asks payOnlineRefusal and ordersFolderLeavesDocumentRoot before
 * it touches the disk, then places the owner's key beside the script, writes the script with that
 * key's file name among its options, and makes the price list last. Each stage fills its part of
 * one CartScriptWrite, which a failure returns as it stands. setPaymentSecret works apart from
 * this path, on the file of payment secrets.
 */
#include "cgi/cart_script_job.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

#include "cgi/cart_pay_online.h"
#include "cgi/cart_script.h"
#include "core/ascii_case.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

// Whether the bytes are an exported OpenPGP public key: an armoured public key block,
// or a binary export that starts with a public-key packet (old format tag 6, 0x98 to
// 0x9B, or new format 0xC6). A secret key is never one: it would be published.
bool isPublicKey(std::string_view bytes) {
    // Looked for first, so that a file holding a public block and a secret one as well is turned
    // down.
    if (bytes.find("PRIVATE KEY BLOCK") != std::string_view::npos)
        return false;
    if (bytes.find("-----BEGIN PGP PUBLIC KEY BLOCK-----") != std::string_view::npos)
        return true;
    if (bytes.empty())
        return false;
    // Without the cast, where char is signed, a byte such as 0x99 would compare as a negative
    // number and miss the range.
    const auto tag = static_cast<unsigned char>(bytes[0]);
    return (tag >= 0x98 && tag <= 0x9B) || tag == 0xC6;
}

// The key's bytes as they are, placed whole or not at all.
bool placeKey(const fs::path& target, const std::string& bytes) {
    {
        std::ofstream out(pendingPath(target), std::ios::binary | std::ios::trunc);
        out << bytes;
        // Brings a late write error, such as a full disk, into the stream's state before the
        // target is replaced.
        out.flush();
        if (!out) {
            discardPending(target);
            return false;
        }
    }
    return placePending(target);
}

}  // namespace

fs::path orderMailKeyPath(const fs::path& script) {
    fs::path key = script;
    key.replace_extension(".asc");
    // A script that itself ends in ".asc" would share its path with the key, so "cart.asc" gets
    // "cart.key.asc".
    if (key == script)
        key.replace_extension(".key.asc");
    return key;
}

bool ordersFolderLeavesDocumentRoot(std::string_view folder) {
    // Judged by the first characters alone: "/orders", "C:orders" and "../orders" pass, while
    // "orders" and an empty folder count as staying inside.
    const bool absolute = folder.starts_with('/') || folder.starts_with('\\') ||
                          (folder.size() > 1 && folder[1] == ':');
    return absolute || folder.starts_with("../") || folder.starts_with("..\\");
}

std::string cardDetailsMailedInClear(const Settings& s) {
    if (!s.orderMailKey.empty())
        return {};
    const auto has = containsIgnoringCase;
    for (const std::string& method : listEntries(s.paymentList)) {
        if (method.empty())
            break;
        if (has(method, "card") &&
            (has(method, "email") || has(method, "e_mail") || has(method, "e-mail")))
            return method;
    }
    return {};
}

PayOnlineRefusal payOnlineRefusal(const Settings& s) {
    if (s.payOnline.empty())
        return PayOnlineRefusal::None;
    // The tests below judge the converted options, which are the values the script would be
    // written with.
    const CartScriptOptions o = cartScriptOptions(s);
    const auto unknown = [](const std::vector<ChargeOption>& options) {
        return std::any_of(options.begin(), options.end(),
                           [](const ChargeOption& c) { return c.charge == "-1"; });
    };
    // cartScriptOptions turns a provider name it does not know into None, so a name that is set
    // but inactive here is an unknown one.
    if (!o.payOnline.active())
        return PayOnlineRefusal::UnknownProvider;
    if (!o.checkPrices)
        return PayOnlineRefusal::NoPriceCheck;
    if (!o.recordOrders)
        return PayOnlineRefusal::NoOrderRecords;
    if ((o.chargeTax && unknown(o.taxOptions)) || (o.showDelivery && unknown(o.deliveryOptions)))
        return PayOnlineRefusal::ChargeToBeCalculated;
    if (o.taxPerProduct)
        return PayOnlineRefusal::TaxPerProduct;
    if (cart::currencyDecimals(o.payOnline.currencyCode) < 0)
        return PayOnlineRefusal::BadCurrency;
    const std::string& url = o.payOnline.scriptUrl;
    if (!url.starts_with("https://") || url.size() == 8 ||
        url.find_first_of(" \t\r\n\"'<>\\$@{}") != std::string::npos)
        return PayOnlineRefusal::NotHttps;
    return PayOnlineRefusal::None;
}

bool isPaymentSecretName(std::string_view name) {
    return !name.empty() && name.size() <= 40 &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string_view::npos;
}

bool setPaymentSecret(const fs::path& file, std::string_view name, std::string_view value) {
    if (!isPaymentSecretName(name) || value.find_first_of("\r\n") != std::string_view::npos)
        return false;
    std::string kept;
    if (const std::optional<std::string> old = readWholeFile(file.string())) {
        std::istringstream lines(*old);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t eq = line.find('=');
            std::string key = line.substr(0, eq);
            // Blanks go from the name before it is compared, so "name=value" and "name = value"
            // are both replaced by the new line, which is added last. The split is at the first
            // "=", so a value may hold more of them.
            std::erase(key, ' ');
            if (eq != std::string::npos && key != name)
                kept += line + "\n";
        }
    }
    kept += std::string(name) + " = " + std::string(value) + "\n";
    // A temporary file of mode 0600 beside it, renamed into place when whole.
    std::string temporary = (file.parent_path() / (file.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the real name over the X's in the string's own buffer, so `temporary` names
    // the created file from here on. Being in the same folder lets rename replace the old file in
    // one step.
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const bool written = write(fd, kept.data(), kept.size()) == static_cast<ssize_t>(kept.size());
    // close comes first so that the descriptor is released even after a short write; rename runs
    // only when both went well.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

CartScriptWrite writeCartScriptFile(const Settings& s, const fs::path& file) {
    CartScriptWrite result;
    result.payOnline = payOnlineRefusal(s);
    if (result.payOnline != PayOnlineRefusal::None)
        return result;
    if ((s.recordOrders || s.stockList) && !ordersFolderLeavesDocumentRoot(s.ordersFolder)) {
        result.ordersFolderServed = true;
        return result;
    }
    CartScriptOptions options = cartScriptOptions(s);
    // The key goes before the script, so that no script is written that names a key file which
    // could not be placed.
    if (!s.orderMailKey.empty()) {
        const std::optional<std::string> key = readWholeFile(s.orderMailKey);
        if (!key) {
            result.key = OrderMailKey::Unreadable;
            return result;
        }
        if (!isPublicKey(*key)) {
            result.key = OrderMailKey::NotAPublicKey;
            return result;
        }
        const fs::path placed = orderMailKeyPath(file);
        if (!placeKey(placed, *key)) {
            result.key = OrderMailKey::NotWritten;
            return result;
        }
        result.key = OrderMailKey::Placed;
        options.orderMailKeyFile = placed.filename().string();
    }
    result.script =
        writeFileAtomically(file, [&](std::ostream& out) { return writeCartScript(out, options); });
    // The path is made absolute because a bare "cart.cgi" has an empty parent path.
    if (result.script == FileWrite::Written && s.checkPrices)
        result.priceList = catalogue::rebuildPriceList(fs::absolute(file).parent_path());
    return result;
}

}  // namespace trolvane
