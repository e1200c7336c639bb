#include "publish/shop_files.h"

#include <algorithm>
#include <system_error>

#include "core/price_list_file.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool holdsOpenPgpHome(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / "pubring.kbx", ec) || fs::exists(folder / "trustdb.gpg", ec) ||
           fs::exists(folder / "private-keys-v1.d", ec);
}

bool isUnder(const fs::path& path, const fs::path& folder) {
    if (folder.empty())
        return false;
    auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

}  // namespace

bool roleOf(const std::string& name, FileRole& role) {
    if (name == kPriceListFile) {
        role = FileRole::PriceList;
        return true;
    }
    const std::string extension = lower(fs::path(name).extension().string());
    if (extension == ".htm" || extension == ".html") {
        role = FileRole::Page;
        return true;
    }
    if (extension == ".cgi") {
        role = FileRole::Script;
        return true;
    }
    for (const char* kind :
         {".gif", ".jpg", ".jpeg", ".png", ".webp", ".svg", ".ico", ".css", ".js"})
        if (extension == kind) {
            role = FileRole::Picture;
            return true;
        }
    return false;
}

std::vector<ShopFile> listShopFiles(const fs::path& folder, const fs::path& ordersFolder) {
    std::vector<ShopFile> files;
    std::error_code ec;
    const fs::path orders =
        ordersFolder.empty() ? fs::path() : fs::weakly_canonical(folder / ordersFolder, ec);
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (it->is_directory(ec)) {
            if (name.starts_with(".") || holdsOpenPgpHome(path) ||
                isUnder(fs::weakly_canonical(path, ec), orders))
                it.disable_recursion_pending();
            continue;
        }
        FileRole role;
        if (name.starts_with(".") || !it->is_regular_file(ec) || !roleOf(name, role))
            continue;
        files.push_back({path.lexically_relative(folder).generic_string(), role});
    }
    std::sort(files.begin(), files.end(),
              [](const ShopFile& a, const ShopFile& b) { return a.path < b.path; });
    return files;
}

std::string bytesToSend(std::string bytes, FileRole role) {
    if (role != FileRole::Script)
        return bytes;
    std::string lf;
    lf.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            lf += bytes[i];
    return lf;
}

}  // namespace trolvane::publish
