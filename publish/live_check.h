// The published shop checked where shoppers meet it: every page answers, each script a form
// posts to shows the cart, and the orders are not served. Plain HTTP(S) requests (libcurl).
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trolvane::publish {

enum class LiveFaultKind {
    PageNotServed,      // a page does not answer 200
    ScriptNotFound,     // the form's address answers 404
    ScriptRefused,      // 403: no execute bit, or the folder may not run scripts
    ScriptFailed,       // 500: mode, line ends or the Perl path
    ScriptNotRun,       // the script's text is served instead of run
    NotTheCartPage,     // an answer that is not the cart page
    NotTheAdminScript,  // the administration script's address answers otherwise than it does
    OrdersServed,       // the collected orders (or their folder) can be fetched
    NoAnswer,           // the web server does not answer at all
    // Why a script does not run, as probe scripts beside it showed:
    NoCgiHere,          // no script runs in its folder
    ScriptCrLf,         // the server runs scripts by their first line, which CR LF breaks
    NoExecuteBit,       // the server needs the execute bit the script lacks
    PerlNotThere,       // the Perl of the script's first line is not on the server
    PricesUnreadable,   // the script says it cannot read its price list
    OrdersNotWritable,  // the script says its orders folder is missing or not writable
    // Warnings: the shop works, but not as well as it should.
    NotOwnHost,  // a form posts to another host or by another protocol: not requested
    NoCharset,   // a page with non-ASCII bytes served without a charset
};

// True for the kinds that warn and do not fail the check.
bool isWarning(LiveFaultKind kind);

struct LiveFault {
    LiveFaultKind kind = LiveFaultKind::PageNotServed;
    std::string address;
    long status = 0;
};

// Puts small files beside the scripts on the server, and takes them away again: the live
// check's probes, over the publishing connection.
class ProbePlacer {
  public:
    virtual ~ProbePlacer() = default;
    // `name` in the scripts' folder.
    virtual bool put(const std::string& name, const std::string& bytes, int mode) = 0;
    virtual void remove(const std::string& name) = 0;
    // The bytes of `name` in the scripts' folder as the server holds them.
    virtual std::optional<std::string> fetch(const std::string& name) = 0;
};

struct LiveCheckRequest {
    std::filesystem::path folder;     // the shop's folder: its pages and their forms
    std::string shopAddress;          // where the folder is served: http(s)://host/path/
    std::string ordersFolder;         // the settings' orders folder
    std::string collectedOrdersFile;  // the settings' file of collected orders
    ProbePlacer* probes = nullptr;    // none: a script that does not run is not probed
    // Once set, the check ends at its next request (a waiting one too) and finds nothing.
    const std::atomic<bool>* cancel = nullptr;
};

std::vector<LiveFault> checkLiveShop(const LiveCheckRequest& request);

// A script of the shop's folder that a page's form posts to.
struct ScriptPlace {
    std::string address;  // where the form posts
    std::string path;     // the script's file, relative to the folder (and the scripts' folder)
};
// The scripts of `folder` its pages post to, on the host of `shopAddress` (where the folder is
// served) over http(s); without a shop address only forms naming a full address count.
std::vector<ScriptPlace> scriptPlaces(const std::filesystem::path& folder,
                                      const std::string& shopAddress);

// What a probe beside a script told.
struct ProbeAnswer {
    std::string probeAddress;  // where the first probe was asked for
    long status = 0;           // the answer to it (0: none)
    std::string perl;          // the first of the Perls given that ran a probe; empty: none ran
};
// Puts a probe for each of `perls` beside `place`, asks for it and removes it.
ProbeAnswer probeBeside(ProbePlacer& probes, const ScriptPlace& place,
                        const std::vector<std::string>& perls);
// The Perl the script at `path` of `folder` names in its first line; empty: none.
std::string scriptPerl(const std::filesystem::path& folder, const std::string& path);
// The Perls a server is likely to have, and the one the scripts name when it is another.
std::vector<std::string> perlsToProbe(const std::string& scriptsPerl);

// What was found and its likely cause, said for the shop owner.
std::string liveFaultText(const LiveFault& fault);

}  // namespace trolvane::publish
