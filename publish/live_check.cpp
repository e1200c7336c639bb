#include "publish/live_check.h"

#include <curl/curl.h>

#include <memory>
#include <set>

#include "core/atomic_file.h"
#include "publish/page_reader.h"
#include "publish/shop_files.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

struct Answer {
    long status = 0;  // 0: no answer
    std::string body;
};

size_t appendBody(char* data, size_t size, size_t count, void* body) {
    auto* text = static_cast<std::string*>(body);
    if (text->size() < (1u << 20))
        text->append(data, size * count);
    return size * count;
}

Answer request(const std::string& address, const char* post = nullptr) {
    Answer answer;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.body);
    if (post)
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, post);
    if (curl_easy_perform(curl.get()) == CURLE_OK)
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

// `relative` resolved against `base`, as a browser resolves a link.
std::string resolve(const std::string& base, const std::string& relative) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, relative.c_str(), 0) != CURLUE_OK)
        return {};
    char* text = nullptr;
    curl_url_get(url.get(), CURLUPART_URL, &text, 0);
    std::string resolved = text ? text : "";
    curl_free(text);
    return resolved;
}

bool isScriptAddress(const std::string& address) {
    const std::string path = address.substr(0, address.find_first_of("?#"));
    return path.ends_with(".cgi") || path.ends_with(".pl");
}

}  // namespace

std::vector<LiveFault> checkLiveShop(const LiveCheckRequest& r) {
    std::vector<LiveFault> faults;
    std::string base = r.shopAddress;
    if (!base.ends_with('/'))
        base += '/';

    std::set<std::string> scripts;
    for (const ShopFile& file : listShopFiles(r.folder)) {
        if (file.role != FileRole::Page)
            continue;
        const std::string address = resolve(base, file.path);
        const Answer answer = request(address);
        if (answer.status == 0) {
            faults.push_back({LiveFaultKind::NoAnswer, address, 0});
            return faults;
        }
        if (answer.status != 200)
            faults.push_back({LiveFaultKind::PageNotServed, address, answer.status});
        const std::optional<std::string> page = readWholeFile(r.folder / file.path);
        for (const PageLink& link : pageLinks(page.value_or("")))
            if (link.kind == PageLink::Kind::FormAction && isScriptAddress(link.target))
                scripts.insert(resolve(address, link.target));
    }

    for (const std::string& script : scripts) {
        const Answer answer = request(script, "sc_action=disp_sc");
        LiveFaultKind kind = LiveFaultKind::NotTheCartPage;
        if (answer.status == 200 && answer.body.starts_with("#!"))
            kind = LiveFaultKind::ScriptNotRun;
        else if (answer.status == 200 && answer.body.find("sc_action") != std::string::npos)
            continue;
        else if (answer.status == 404)
            kind = LiveFaultKind::ScriptNotFound;
        else if (answer.status == 403)
            kind = LiveFaultKind::ScriptRefused;
        else if (answer.status >= 500)
            kind = LiveFaultKind::ScriptFailed;
        faults.push_back({kind, script, answer.status});
    }

    // The collected orders, wherever a folder of that name could be served.
    std::string folder = r.ordersFolder;
    const bool absolute = folder.starts_with('/') || folder.starts_with('\\') ||
                          (folder.size() > 1 && folder[1] == ':');
    while (folder.starts_with("../")) folder.erase(0, 3);
    if (!absolute && !folder.empty() && !r.collectedOrdersFile.empty()) {
        const std::string file = folder + "/" + r.collectedOrdersFile;
        for (const std::string& address :
             std::set<std::string>{resolve(base, "/" + file), resolve(base, file)}) {
            if (request(address).status == 200)
                faults.push_back({LiveFaultKind::OrdersServed, address, 200});
        }
    }
    return faults;
}

std::string liveFaultText(const LiveFault& f) {
    const std::string status = std::to_string(f.status);
    switch (f.kind) {
        case LiveFaultKind::NoAnswer:
            return f.address + ": the web server does not answer; check the shop's address.";
        case LiveFaultKind::PageNotServed:
            return f.address + " answers " + status +
                   " instead of the page; check that it was published to the folder the address "
                   "serves.";
        case LiveFaultKind::ScriptNotFound:
            return f.address +
                   " answers 404: the script is not where the form posts; check the scripts' "
                   "folder and the script's name.";
        case LiveFaultKind::ScriptRefused:
            return f.address +
                   " answers 403: the script may not run; it needs mode 0755 (its execute bit), "
                   "and its folder must be allowed to run CGI scripts.";
        case LiveFaultKind::ScriptFailed:
            return f.address + " answers " + status +
                   ": the script did not run; check its mode (0755), its line ends (LF), and the "
                   "Perl path in its first line, which must exist on the server.";
        case LiveFaultKind::ScriptNotRun:
            return f.address +
                   " sends the script's text instead of running it: the scripts' folder is not "
                   "allowed to run CGI scripts; ask the hosting company which folder is (often "
                   "cgi-bin).";
        case LiveFaultKind::NotTheCartPage:
            return f.address + " answers " + status +
                   " but not with the cart page: check that the form posts to the cart script.";
        case LiveFaultKind::OrdersServed:
            return f.address +
                   " serves the shop's orders to anyone: move the orders folder outside the "
                   "document root.";
    }
    return f.address;
}

}  // namespace trolvane::publish
