/*
 * Asks a published shop's web server for its pages, the scripts its forms post to and its orders
 * folder, and turns each wrong answer into a fault the owner can read. The local copy of the shop
 * says what to ask for, and one request function does all the fetching. Pages come first, since a
 * server that does not answer ends the check there; scripts and orders follow. When a script
 * answers 403 or 5xx and a placer is given, small Perl probes are put beside it to narrow down the
 * cause. The probing functions also work on their own, with places found from the local files
 * alone.
 */
#include "publish/live_check.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "core/ascii_case.h"
#include "core/atomic_file.h"
#include "publish/curl_cancel.h"
#include "publish/page_reader.h"
#include "publish/shop_files.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

// A failed, timed-out or cancelled transfer leaves the status at 0 and the content type and
// privatePage unset, though part of a body may already have arrived.
struct Answer {
    long status = 0;  // 0: no answer
    std::string body;
    std::string contentType;
    // Kept out of caches and frames, as every page of the administration script is.
    bool privatePage = false;
};

// Takes the first header of that name from the last response, or "" when there is none. The value
// comes back in lower case, so callers must compare it with lower-case text. libcurl owns the
// string behind it, hence the copy.
std::string header(CURL* curl, const char* name) {
    curl_header* h = nullptr;
    if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &h) != CURLHE_OK || !h)
        return {};
    return asciiLower(h->value);
}

// Keeps about the first 1 MiB of a body and drops the rest. The size is tested before appending,
// so the last piece goes in whole: at 1,048,575 bytes a piece of 16,384 still makes 1,064,959.
size_t appendBody(char* data, size_t size, size_t count, void* body) {
    auto* text = static_cast<std::string*>(body);
    if (text->size() < (1u << 20))
        text->append(data, size * count);
    // The full count is returned even for dropped bytes: a smaller number makes libcurl fail the
    // transfer, and a long page would then look like no answer.
    return size * count;
}

// Sends a GET, or a POST when `post` is given. Redirects are not followed, as libcurl does so only
// when told to: a moved page shows its 301 or 302. Without `cancel` the transfer ends by itself or
// at the time limit.
Answer request(const std::string& address, const char* post = nullptr,
               const std::atomic<bool>* cancel = nullptr) {
    Answer answer;
    // The handle owns the header and content type strings read below, so they are copied into the
    // answer before it is cleaned up on return.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    // A page names any address it likes: only the web's own protocols are spoken.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // Seconds for the whole transfer, connecting included. Past them the transfer fails and the
    // status stays 0.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.body);
    cancelTransferWith(curl.get(), cancel);
    // Setting the fields is what makes the request a POST. libcurl keeps only the pointer, so the
    // text must live until the transfer is over.
    if (post)
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, post);
    // A 404 or 500 is CURLE_OK too, since the server did answer; only a transfer that broke off or
    // never began skips this block.
    if (curl_easy_perform(curl.get()) == CURLE_OK) {
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
        char* type = nullptr;
        curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &type);
        answer.contentType = type ? type : "";
        // X-Frame-Options must be just "deny", while Cache-Control may list several directives, so
        // "no-store" is searched for within it.
        answer.privatePage =
            header(curl.get(), "X-Frame-Options") == "deny" &&
            header(curl.get(), "Cache-Control").find("no-store") != std::string::npos;
    }
    return answer;
}

// "scheme://host:port" of an address, lower case; empty when it is not one.
std::string origin(const std::string& address) {
    // The parts are in fact joined by "|": the scheme HTTP and a host Host with no port give
    // "http|host|80|". The result is meant for comparing, not for requesting.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        return {};
    std::string text;
    // CURLU_DEFAULT_PORT fills in 80 or 443 when the address names no port, so the same server
    // written with and without its port compares equal. A part that cannot be read adds only its
    // "|".
    for (const auto part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        char* value = nullptr;
        curl_url_get(url.get(), part, &value, CURLU_DEFAULT_PORT);
        text += std::string(value ? value : "") + "|";
        curl_free(value);
    }
    return asciiLower(text);
}

// The "|" after the scheme makes the match exact, so a longer scheme that merely begins with
// "http" does not pass. Text that is no address has an empty origin and fails both tests.
bool isWebAddress(const std::string& address) {
    return origin(address).starts_with("http|") || origin(address).starts_with("https|");
}

// Stops at a CR or an LF, so a CR LF file leaves no stray CR at the end. A body without a line end
// is returned whole.
std::string firstLine(const std::string& body) {
    return body.substr(0, body.find_first_of("\r\n"));
}

// A script's source served as text: its first line names perl.
bool isPerlSource(const std::string& body) {
    const std::string line = firstLine(body);
    return line.starts_with("#!") && line.find("perl") != std::string::npos;
}

// The cast matters where char is signed: a byte such as 0xE9 would be negative there and never
// reach 0x80.
bool holdsNonAscii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// What the script says of itself when asked whether it is ready; nothing from an older
// script, which does not know the question.
std::optional<LiveFaultKind> readiness(const std::string& script) {
    // The script's reply is compared as a whole once its trailing line ends are gone, so "not
    // ready: prices\n" matches but a page that merely contains those words does not.
    const Answer answer = request(script + "?sc_action=ready");
    std::string said = answer.body;
    while (said.ends_with('\n') || said.ends_with('\r')) said.pop_back();
    if (answer.status != 200)
        return std::nullopt;
    if (said == "not ready: prices")
        return LiveFaultKind::PricesUnreadable;
    if (said == "not ready: orders")
        return LiveFaultKind::OrdersNotWritable;
    return std::nullopt;
}

// `relative` resolved against `base`, as a browser resolves a link.
std::string resolve(const std::string& base, const std::string& relative) {
    // Setting a URL on a handle that already holds one makes libcurl resolve the new one against
    // it: "../cart.cgi" on /shop/a/page.htm gives /shop/cart.cgi. A full address replaces the base
    // altogether. The result is "" when either cannot be parsed.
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

// The query and fragment are cut off first, so "cart.cgi?x=1" counts as a script. The endings are
// matched in lower case only.
bool isScriptAddress(const std::string& address) {
    const std::string path = address.substr(0, address.find_first_of("?#"));
    return path.ends_with(".cgi") || path.ends_with(".pl");
}

// The Perl programs a server is likely to have.
constexpr const char* kPerls[] = {"/usr/bin/perl", "/usr/local/bin/perl"};
// Printed by probeScript and looked for by probeRuns, so both must go on using this one constant.
constexpr const char* kProbeSaid = "trolvane probe ran";

// `lineEnd` ends both lines of the file, while the "\\n" inside the print stays an escape for Perl
// to expand. With "\r\n", a system that starts scripts by their first line looks for a program
// whose name ends in a CR and finds none.
std::string probeScript(const std::string& perl, const char* lineEnd) {
    return "#!" + perl + lineEnd + "print \"Content-type: text/plain\\n\\n" + kProbeSaid +
           "\\n\";" + lineEnd;
}

// The probe for `perl`, named for it: "trolvane-probe-usr-bin-perl.cgi".
std::string probeName(const std::string& perl) {
    // Each character that is not a letter or digit becomes "-", the leading slash too, which gives
    // the dash after "probe". Different usual paths thus get different files.
    std::string name = "trolvane-probe";
    for (const char c : perl) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return name + ".cgi";
}

// The folder part of a path in the scripts' folder, with its slash: "" or "cgi-bin/".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Whether a probe runs beside `place`: put there, requested and removed.
bool probeRuns(ProbePlacer& probes, const ScriptPlace& place, const std::string& name,
               const std::string& bytes, int mode, long* status = nullptr) {
    // When the probe cannot be put there, nothing is requested and `status` is left untouched, so
    // the caller must set it beforehand.
    if (!probes.put(folderOf(place.path) + name, bytes, mode))
        return false;
    const Answer answer = request(resolve(place.address, name));
    // Removed before the answer is judged, so the probe is taken away whether it ran or not.
    probes.remove(folderOf(place.path) + name);
    if (status)
        *status = answer.status;
    // Status 200 alone proves nothing: a server that sends the file as text also answers 200, but
    // that body begins with "#!" and not with the probe's words.
    return answer.status == 200 && answer.body.starts_with(kProbeSaid);
}

// The one cause of a script that does not run, told by probes beside it; nothing when they
// do not tell.
std::optional<LiveFaultKind> causeOf(ProbePlacer& probes, const ScriptPlace& place,
                                     const std::string& ownPerl) {
    // Works by elimination: first whether any Perl runs in this folder, then whether it is the
    // script's own, then line ends and mode. Each step relies on the one before having found a
    // probe that runs.
    const std::string working = probeBeside(probes, place, perlsToProbe(ownPerl)).perl;
    if (working.empty())
        return LiveFaultKind::NoCgiHere;
    // The script's own Perl is tried first, so another one here means that a probe naming the
    // script's own did not run while a later one did.
    if (working != ownPerl)
        return LiveFaultKind::PerlNotThere;
    // Both faults break a server that runs scripts by their first line: the server's copy
    // tells which one the script has.
    const std::string name = "trolvane-probe.cgi";
    // Each of these two probes differs in one thing from the one that just ran with LF ends and
    // mode 0755: this has CR LF ends, the next has mode 0644. A failure therefore points at that
    // one difference.
    const bool crLfRuns = probeRuns(probes, place, name, probeScript(working, "\r\n"), 0755);
    const bool plainRuns = probeRuns(probes, place, name, probeScript(working, "\n"), 0644);
    // A copy that cannot be fetched counts as empty, and so as having no CR LF.
    const std::string served =
        probes
            .fetch(folderOf(place.path) + place.address.substr(place.address.find_last_of('/') + 1))
            .value_or("");
    // True only when the first line itself ends in CR LF. After "#!/usr/bin/perl" the CR is at 15
    // and the LF at 16, and 15 < 17 holds; with a bare LF at 15 and the first CR LF at 40, 40 < 16
    // does not.
    const bool servedCrLf =
        served.find("\r\n") != std::string::npos && served.find("\r\n") < served.find('\n') + 1;
    // Line ends are blamed when they break a probe here and either the server's copy has them or
    // the execute bit has been shown not to matter.
    if (!crLfRuns && (servedCrLf || plainRuns))
        return LiveFaultKind::ScriptCrLf;
    // When both probes ran, neither difference explains the failure; the caller then keeps the
    // kind it drew from the status.
    if (!plainRuns)
        return LiveFaultKind::NoExecuteBit;
    return std::nullopt;
}

// The script of the folder a form's address names, by its file name.
std::optional<ShopFile> localScript(const std::filesystem::path& folder,
                                    const std::string& address) {
    // Only the file name is compared, as the scripts may be served from another folder than they
    // have locally. If two folders hold the same name, the first one listed wins.
    const std::string path = address.substr(0, address.find_first_of("?#"));
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (const ShopFile& file : listShopFiles(folder))
        if (file.role == FileRole::Script &&
            file.path.substr(file.path.find_last_of('/') + 1) == name)
            return file;
    return std::nullopt;
}

// The administration script reads the owner's password; the cart script never asks for one.
bool isAdminScript(const std::filesystem::path& folder, const std::string& path) {
    // Searches for the name with its quotes, as the script's code writes it. A file that cannot be
    // read counts as not the administration script.
    return readShopFile(folder, path).value_or("").find("\"owner_password\"") != std::string::npos;
}

// The form addresses of the folder's pages that name a script, each once, resolved against
// `base` (where the folder is served; empty: only full addresses).
std::set<std::string> formScripts(const std::filesystem::path& folder, const std::string& base) {
    // A set, so a script that many pages post to is checked once, and the scripts come in the
    // order of their addresses.
    std::set<std::string> scripts;
    for (const ShopFile& file : listShopFiles(folder)) {
        if (file.role != FileRole::Page)
            continue;
        // A form's action is relative to its own page and not to the shop's root, so the page's
        // address is worked out first.
        const std::string page = base.empty() ? std::string() : resolve(base, file.path);
        for (const PageLink& link : pageLinks(readShopFile(folder, file.path).value_or("")))
            if (link.kind == PageLink::Kind::FormAction && isScriptAddress(link.target)) {
                const std::string address =
                    page.empty() ? (isWebAddress(link.target) ? link.target : std::string())
                                 : resolve(page, link.target);
                if (!address.empty())
                    scripts.insert(address);
            }
    }
    return scripts;
}

}  // namespace

// Once cancelled it returns an empty list, even when faults were already found. An empty list thus
// also stands for a check that was cut short, and the caller must look at its own flag to tell the
// two apart.
std::vector<LiveFault> checkLiveShop(const LiveCheckRequest& r) {
    std::vector<LiveFault> faults;
    const auto stopped = [&] { return r.cancel && r.cancel->load(); };
    const auto ask = [&](const std::string& address, const char* post = nullptr) {
        return request(address, post, r.cancel);
    };
    // Without the final slash, resolving would replace the last folder instead of going into it:
    // "a.htm" against /shop gives /a.htm, against /shop/ it gives /shop/a.htm.
    std::string base = r.shopAddress;
    if (!base.ends_with('/'))
        base += '/';

    const std::string ownOrigin = origin(base);
    for (const ShopFile& file : listShopFiles(r.folder)) {
        if (file.role != FileRole::Page)
            continue;
        const std::string address = resolve(base, file.path);
        const Answer answer = ask(address);
        // Must come before the status is read: a cancelled request also leaves 0, and would be
        // reported as a server that does not answer.
        if (stopped())
            return {};
        // Ends the whole check, since each further request could wait out its full time limit as
        // well. Faults of earlier pages are kept.
        if (answer.status == 0) {
            faults.push_back({LiveFaultKind::NoAnswer, address, 0});
            return faults;
        }
        // The local copy decides whether the page needs a charset; the server's answer only shows
        // whether its Content-Type header names one.
        const std::optional<std::string> page = readShopFile(r.folder, file.path);
        if (answer.status != 200)
            faults.push_back({LiveFaultKind::PageNotServed, address, answer.status});
        else if (holdsNonAscii(page.value_or("")) &&
                 answer.contentType.find("charset=") == std::string::npos)
            faults.push_back({LiveFaultKind::NoCharset, address, answer.status});
    }

    for (const std::string& script : formScripts(r.folder, base)) {
        // Tested before anything is sent, so no other server gets a request. Scheme and port count
        // too: a form posting to port 80 of a shop served on 443 is reported here.
        if (origin(script) != ownOrigin || !isWebAddress(script)) {
            faults.push_back({LiveFaultKind::NotOwnHost, script, 0});
            continue;
        }
        // A form may name a script the folder does not have; it is then checked as a cart script.
        const std::optional<ShopFile> local = localScript(r.folder, script);
        const bool admin = local && isAdminScript(r.folder, local->path);
        // An action the cart shows its page for; the administration script refuses it with a
        // page of its own.
        const Answer answer = ask(script, "sc_action=disp_sc");
        if (stopped())
            return {};
        const bool ran = answer.status == 200 && !isPerlSource(answer.body);
        // The administration script is known by its headers, because what it answers here is a
        // refusal and not a page with a known text.
        if (ran && admin && answer.privatePage)
            continue;
        // The cart page carries "sc_action" in its own text. Only a script that has shown this
        // page is asked whether it is ready, and a "not ready" is then its only fault.
        if (ran && !admin && answer.body.find("sc_action") != std::string::npos) {
            if (const std::optional<LiveFaultKind> notReady = readiness(script))
                faults.push_back({*notReady, script, 200});
            continue;
        }
        // Stays as it is when nothing below fits, such as a 302 or a 200 with some other page. The
        // test for source text goes before the statuses: a server may answer the POST with 405 and
        // still send the script's text for the GET.
        LiveFaultKind kind =
            admin ? LiveFaultKind::NotTheAdminScript : LiveFaultKind::NotTheCartPage;
        // A server that takes no POST for a file it does not run answers the GET with it.
        if (isPerlSource(answer.body) || isPerlSource(ask(script).body))
            kind = LiveFaultKind::ScriptNotRun;
        else if (answer.status == 404)
            kind = LiveFaultKind::ScriptNotFound;
        else if (answer.status == 403)
            kind = LiveFaultKind::ScriptRefused;
        else if (answer.status >= 500)
            kind = LiveFaultKind::ScriptFailed;
        // Needed again because the GET above may have been the request that was cancelled.
        if (stopped())
            return {};
        // A 404 or a served source already tells its cause; 403 and 5xx have several. Probing
        // writes to the server, so it happens only when the caller gave a placer.
        if ((kind == LiveFaultKind::ScriptRefused || kind == LiveFaultKind::ScriptFailed) &&
            r.probes) {
            // Without a local script the path is empty, and the probes go to the top of the
            // scripts' folder.
            const ScriptPlace place{script, local ? local->path : std::string()};
            kind = causeOf(*r.probes, place, local ? scriptPerl(r.folder, local->path) : "")
                       .value_or(kind);
        }
        faults.push_back({kind, script, answer.status});
    }

    // The collected orders, wherever a folder of that name could be served.
    std::string folder = r.ordersFolder;
    // A leading slash or backslash, or a drive such as "C:", marks a path on the server's disk,
    // from which no web address can be drawn. From other paths the leading "../" steps are
    // dropped: "../../orders" is looked for as "orders".
    const bool absolute = folder.starts_with('/') || folder.starts_with('\\') ||
                          (folder.size() > 1 && folder[1] == ':');
    while (folder.starts_with("../")) folder.erase(0, 3);
    if (!absolute && !folder.empty()) {
        // The folder itself (a listing of it) and the file of collected orders in it.
        std::vector<std::string> paths{folder + "/"};
        if (!r.collectedOrdersFile.empty())
            paths.push_back(folder + "/" + r.collectedOrdersFile);
        // Each path is tried at the host's root and below the shop's folder: "orders/" with a shop
        // at /shop/ asks for /orders/ and /shop/orders/. For a shop at the root the two are the
        // same, and the set asks only once.
        for (const std::string& path : paths)
            for (const std::string& address :
                 std::set<std::string>{resolve(base, "/" + path), resolve(base, path)}) {
                // A refusal or a 404 is the wanted outcome here, and so gives no fault.
                if (ask(address).status == 200)
                    faults.push_back({LiveFaultKind::OrdersServed, address, 200});
            }
    }
    // One test after the loop is enough: cancelled requests have status 0 and add no fault, and
    // whatever was collected is dropped here.
    if (stopped())
        return {};
    return faults;
}

// Reads only the local folder and sends no request. Scripts without a local file are left out,
// since their path says where a probe has to go.
std::vector<ScriptPlace> scriptPlaces(const fs::path& folder, const std::string& shopAddress) {
    std::string base = shopAddress;
    // An empty address stays empty: formScripts takes that as the sign to keep only full
    // addresses, which a lone "/" would hide.
    if (!base.empty() && !base.ends_with('/'))
        base += '/';
    std::vector<ScriptPlace> places;
    for (const std::string& script : formScripts(folder, base))
        if (const std::optional<ShopFile> local = localScript(folder, script);
            local && isWebAddress(script) && (base.empty() || origin(script) == origin(base)))
            places.push_back({script, local->path});
    return places;
}

// Tries the Perls in the order given and stops at the first that runs, so later ones are never put
// on the server. LF ends and mode 0755 leave the Perl path and the folder as what is being tested.
ProbeAnswer probeBeside(ProbePlacer& probes, const ScriptPlace& place,
                        const std::vector<std::string>& perls) {
    ProbeAnswer answer{.probeAddress = {}, .status = 0, .perl = {}};
    for (const std::string& perl : perls) {
        long status = 0;
        const bool runs =
            probeRuns(probes, place, probeName(perl), probeScript(perl, "\n"), 0755, &status);
        // The address is still empty only in the first round, so the status kept is the first
        // probe's, even when a later one runs. It is 0 if that probe could not be put there.
        if (answer.probeAddress.empty()) {
            answer.probeAddress = resolve(place.address, probeName(perl));
            answer.status = status;
        }
        if (runs) {
            answer.perl = perl;
            break;
        }
    }
    return answer;
}

std::string scriptPerl(const fs::path& folder, const std::string& path) {
    const std::string line = firstLine(readShopFile(folder, path).value_or(""));
    // For "#!/usr/bin/perl -w" the space is at 15, so 13 characters from 2 give "/usr/bin/perl".
    // Without a space the count is huge and substr stops at the end of the line.
    return line.starts_with("#!") ? line.substr(2, line.find(' ') - 2) : "";
}

// The script's own Perl must stay first, as causeOf draws its conclusion from that order. It is
// not listed twice: "/usr/bin/perl" gives two entries, a path outside the usual ones gives three.
std::vector<std::string> perlsToProbe(const std::string& scriptsPerl) {
    std::vector<std::string> perls;
    if (!scriptsPerl.empty())
        perls.push_back(scriptsPerl);
    for (const char* perl : kPerls)
        if (perl != scriptsPerl)
            perls.push_back(perl);
    return perls;
}

// Each kind not named here counts as a failure, and so does a new one until it is added.
bool isWarning(LiveFaultKind kind) {
    return kind == LiveFaultKind::NotOwnHost || kind == LiveFaultKind::NoCharset;
}

// The status printed is the one stored in the fault. For causes found by probes, checkLiveShop
// stores the script's own answer and not the probe's.
std::string liveFaultText(const LiveFault& f) {
    const std::string status = std::to_string(f.status);
    switch (f.kind) {
        case LiveFaultKind::NoCgiHere:
            return f.address + " answers " + status +
                   ": no script runs in its folder; ask the hosting company which folder runs "
                   "CGI scripts (often cgi-bin) and publish the scripts there.";
        case LiveFaultKind::ScriptCrLf:
            return f.address + " answers " + status +
                   ": the script on the server has CR LF line ends, which this server cannot "
                   "run; publish it again with Trolvane (which sends LF line ends).";
        case LiveFaultKind::NoExecuteBit:
            return f.address + " answers " + status +
                   ": the script on the server lacks its execute bit; give it mode 0755 (publish "
                   "it again with Trolvane).";
        case LiveFaultKind::PerlNotThere:
            return f.address + " answers " + status +
                   ": the Perl named in the script's first line is not on the server; give the "
                   "server's Perl path (often /usr/bin/perl) in the cart script's settings and "
                   "write it again.";
        // This kind and the next come from a script that answered 200 and described its own state,
        // so a status would tell the owner nothing.
        case LiveFaultKind::PricesUnreadable:
            return f.address +
                   " cannot read its price list, so it refuses every order: publish "
                   "catalog-prices.txt beside the script, readable by the web server.";
        case LiveFaultKind::OrdersNotWritable:
            return f.address +
                   " cannot record orders: its orders folder is missing or the web server may "
                   "not write to it; make the folder (outside the document root) and give it to "
                   "the web server's user.";
        case LiveFaultKind::NotOwnHost:
            return f.address +
                   ": a form posts to another host than the shop's, or not over http(s); it was "
                   "not requested.";
        case LiveFaultKind::NoCharset:
            return f.address +
                   " holds characters beyond ASCII, but the server names no charset for it: a "
                   "browser may show them wrongly; have the server send one (or declare it in "
                   "the page).";
        case LiveFaultKind::NoAnswer:
            return f.address + ": the web server does not answer; check the shop's address.";
        case LiveFaultKind::PageNotServed:
            return f.address + " answers " + status +
                   " instead of the page; check that it was published to the folder the address "
                   "serves.";
        // The number is written out here and for 403, as checkLiveShop picks these kinds only at
        // those statuses.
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
        case LiveFaultKind::NotTheAdminScript:
            return f.address + " answers " + status +
                   " but not as the sales administration script: check that the "
                   "administration page posts to it.";
        case LiveFaultKind::NotTheCartPage:
            return f.address + " answers " + status +
                   " but not with the cart page: check that the form posts to the cart script.";
        case LiveFaultKind::OrdersServed:
            return f.address +
                   " serves the shop's orders to anyone: move the orders folder outside the "
                   "document root.";
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so
    // compilers can warn when a new kind lacks its text.
    return f.address;
}

}  // namespace trolvane::publish
