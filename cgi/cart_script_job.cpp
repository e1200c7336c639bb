#include "cgi/cart_script_job.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>

#include "cgi/cart_script.h"
#include "core/ascii_case.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

// Whether the bytes are an exported OpenPGP public key: an armoured public key block,
// or a binary export that starts with a public-key packet (old format tag 6, 0x98 to
// 0x9B, or new format 0xC6). A secret key is never one: it would be published.
bool isPublicKey(std::string_view bytes) {
    if (bytes.find("PRIVATE KEY BLOCK") != std::string_view::npos)
        return false;
    if (bytes.find("-----BEGIN PGP PUBLIC KEY BLOCK-----") != std::string_view::npos)
        return true;
    if (bytes.empty())
        return false;
    const auto tag = static_cast<unsigned char>(bytes[0]);
    return (tag >= 0x98 && tag <= 0x9B) || tag == 0xC6;
}

// The key's bytes as they are, placed whole or not at all.
bool placeKey(const fs::path& target, const std::string& bytes) {
    {
        std::ofstream out(pendingPath(target), std::ios::binary | std::ios::trunc);
        out << bytes;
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
    if (key == script)
        key.replace_extension(".key.asc");
    return key;
}

bool ordersFolderLeavesDocumentRoot(std::string_view folder) {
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

CartScriptWrite writeCartScriptFile(const Settings& s, const fs::path& file) {
    CartScriptWrite result;
    if ((s.recordOrders || s.stockList) && !ordersFolderLeavesDocumentRoot(s.ordersFolder)) {
        result.ordersFolderServed = true;
        return result;
    }
    CartScriptOptions options = cartScriptOptions(s);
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
    if (result.script == FileWrite::Written && s.checkPrices)
        result.priceList = catalogue::rebuildPriceList(fs::absolute(file).parent_path());
    return result;
}

}  // namespace trolvane
