/*
 * Reads a shop folder and returns what would not work once published as a list of faults; it
 * writes nothing. checkShop takes the listing from listShopFiles, turns the entries left out of it
 * into faults, then reads the listed scripts and pages. Scripts are checked for line ends and for
 * their price list, pages link by link for the form's script or the picture. The small helpers
 * reduce a link target to a name or path that can be looked up on disk, and faultText words a
 * fault for the reader.
 */
#include "publish/shop_check.h"

#include <algorithm>
#include <memory>
#include <set>

#include "core/atomic_file.h"
#include "core/price_list_file.h"
#include "publish/page_reader.h"
#include "publish/shop_files.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

// A colon counts only before the first slash: "mailto:x" is outside, while "img/a:b.gif" stays a
// path in the shop.
bool isOutside(const std::string& target) {
    const auto colon = target.find(':');
    return target.starts_with("//") ||
           (colon != std::string::npos && target.find('/') > colon);  // http:, data:, mailto:
}

// The cut comes before the decoding, so an escaped "%3F" survives as a "?" in the file name:
// "a%20b.gif?x=1" gives "a b.gif". An incomplete or non-hex escape is kept as it stands.
std::string withoutQuery(std::string target) {
    target = target.substr(0, target.find_first_of("?#"));
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() &&
            std::isxdigit(static_cast<unsigned char>(target[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(target[i + 2]))) {
            // The two digits were checked above, so stoi cannot throw and the value is at most
            // 255.
            decoded += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += target[i];
        }
    }
    return decoded;
}

std::string lastPart(const std::string& target) {
    const auto slash = target.find_last_of('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

bool isScriptName(const std::string& name) {
    return name.ends_with(".cgi") || name.ends_with(".pl");
}

int firstCrLfLine(std::string_view text) {
    const auto at = text.find("\r\n");
    if (at == std::string_view::npos)
        return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

int lineOf(std::string_view text, std::string_view part) {
    const auto at = text.find(part);
    return at == std::string_view::npos
               ? 0
               : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

}  // namespace

// The marker has to begin a line and lie wholly within the first 300 bytes; the same words further
// down do not count.
bool writtenByProgram(std::string_view script) {
    if (!script.starts_with("#!") && !script.starts_with("\n#") && !script.starts_with("\r\n#"))
        return false;
    const std::string_view head = script.substr(0, 300);
    return head.find("\n# Start of the Perl script") != std::string_view::npos;
}

std::vector<ShopFault> checkShop(const fs::path& folder, const fs::path& scriptsFolder) {
    std::vector<ShopFault> faults;
    std::vector<LeftOut> leftOut;
    const std::vector<ShopFile> files = listShopFiles(folder, {}, &leftOut);
    for (const LeftOut& l : leftOut)
        faults.push_back({l.reason == LeftOutReason::LinkLeavesFolder
                              ? ShopFaultKind::LinkLeavesFolder
                              : ShopFaultKind::ControlInName,
                          l.path, 0, lastPart(l.path)});
    std::set<std::string> present;
    for (const ShopFile& f : files) present.insert(f.path);

    // Scripts by file name, from the folder and the scripts' folder.
    auto scriptText = [&](const std::string& name) -> std::optional<std::string> {
        // Only the file name is compared, so the folders in a form's ACTION play no part. The shop
        // folder wins over the scripts' folder.
        for (const ShopFile& f : files)
            if (f.role == FileRole::Script && lastPart(f.path) == name)
                return readShopFile(folder, f.path);
        if (!scriptsFolder.empty())
            return readWholeFile(scriptsFolder / name);
        return std::nullopt;
    };

    for (const ShopFile& file : files) {
        if (file.role != FileRole::Script && file.role != FileRole::Page)
            continue;
        const std::optional<std::string> text = readShopFile(folder, file.path);
        // A file that cannot be read now is passed over without a fault.
        if (!text)
            continue;
        if (file.role == FileRole::Script) {
            if (const int line = firstCrLfLine(*text))
                faults.push_back({ShopFaultKind::ScriptCrLf, file.path, line, lastPart(file.path)});
            // The match starts at the line feed ending the previous line, so lineOf gives that
            // line's number and the fault adds 1.
            if (const int line = lineOf(*text, "\nsub PriceListFile {")) {
                // For "cgi/shop.cgi" the list must be in "cgi"; the path is made "/"-separated to
                // match the listing's form.
                const fs::path beside = fs::path(file.path).parent_path() / kPriceListFile;
                if (!present.count(beside.generic_string()))
                    faults.push_back(
                        {ShopFaultKind::PriceListMissing, file.path, line + 1, kPriceListFile});
            }
            continue;
        }
        const fs::path pageFolder = fs::path(file.path).parent_path();
        for (const PageLink& link : pageLinks(*text)) {
            const std::string target = withoutQuery(link.target);
            // A target such as "#top" is empty after the cut and names no file.
            if (target.empty())
                continue;
            if (link.kind == PageLink::Kind::FormAction) {
                const std::string name = lastPart(target);
                if (!isScriptName(name))
                    continue;
                const std::optional<std::string> script = scriptText(name);
                if (!script)
                    faults.push_back({ShopFaultKind::ScriptMissing, file.path, link.line, name});
                else if (!writtenByProgram(*script))
                    faults.push_back({ShopFaultKind::ScriptForeign, file.path, link.line, name});
                continue;
            }
            if (isOutside(target))
                continue;
            // A leading slash is taken from the shop folder and must be dropped, because joining
            // an absolute path would replace the folder. On "sub/p.html", "../img/a.gif" becomes
            // "img/a.gif".
            const fs::path picture = target.starts_with("/")
                                         ? fs::path(target.substr(1))
                                         : (pageFolder / target).lexically_normal();
            std::error_code ec;
            // Existing is not enough: a picture reached through ".." or a link outside the folder
            // counts as missing as well.
            if (!fs::is_regular_file(folder / picture, ec) || !staysInsideFolder(folder, picture))
                faults.push_back({ShopFaultKind::PictureMissing, file.path, link.line, target});
        }
    }
    return faults;
}

// The switch names each kind and has no default, so compilers can warn when a new kind has no
// text.
std::string faultText(const ShopFault& f) {
    const std::string where = f.file + " line " + std::to_string(f.line) + ": ";
    switch (f.kind) {
        case ShopFaultKind::LinkLeavesFolder:
            return f.file +
                   ": a link leading out of the shop's folder, which is never published; copy "
                   "what the shop needs into the folder";
        case ShopFaultKind::ControlInName:
            return f.file +
                   ": the name holds a control character, so it is never published; "
                   "rename it";
        case ShopFaultKind::ScriptMissing:
            return where + "the form posts to " + f.name +
                   ", which is not in the folder: write the cart script under that name, or the "
                   "page again for the script's name";
        case ShopFaultKind::ScriptForeign:
            return where + "the form posts to " + f.name +
                   ", which Trolvane did not write: write the cart script again";
        case ShopFaultKind::PictureMissing:
            return where + "the picture " + f.name + " is not in the folder";
        case ShopFaultKind::PriceListMissing:
            return where + "the script checks prices but " + f.name +
                   " is not beside it: write the catalogue again";
        case ShopFaultKind::ScriptCrLf:
            return where +
                   "the script has CR LF line ends, which a UNIX server cannot run: "
                   "write it again (publishing sends it with LF line ends)";
    }
    return where;
}

}  // namespace trolvane::publish
