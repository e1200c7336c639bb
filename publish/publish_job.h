// Publishing a shop folder to its server, shared by the Publish form and the command line, in
// three steps over one set of connections: the plan (the shop checked, the folder, the
// manifest and the server's listing), sending (unfinished uploads of an earlier publish
// removed, then pictures, the price list, scripts and pages) and the sweep (files gone from
// the folder deleted).
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "publish/live_check.h"
#include "publish/publish_plan.h"
#include "publish/remote.h"
#include "publish/shop_check.h"

namespace trolvane::publish {

struct PublishRequest {
    std::filesystem::path folder;
    std::string pagesTo;    // sftp://…, ftps://…, ftp://…
    std::string scriptsTo;  // empty: the pages' folder
    bool dryRun = false;
    bool deleteGone = false;
    bool force = false;                  // more than kMostDeletes deletes
    bool ignoreFaults = false;           // publish although the shop check found faults
    std::filesystem::path ordersFolder;  // never sent, when inside the folder
    Login login;  // for the pages' server, and the scripts' one when it is the same account
    // The password for the scripts' server when it is another account (accountOf): the
    // pages' password is never sent there.
    std::string scriptsPassword;
    // Where shoppers find the pages (http(s)://host/path/): the scripts' web address, for the
    // probe that must run there before a script is sent. Forms that post to a full address
    // give it without.
    std::string shopAddress;
};

// The probe sent to the scripts' folder and asked for over the web before any script.
struct ScriptsProbe {
    std::string address;      // where it was asked for
    long status = 0;          // the web server's answer to it (0: none)
    std::string perl;         // the Perl that ran it, the scripts' own first; empty: none did
    std::string scriptsPerl;  // the Perl the scripts name in their first line
};

// The addresses of `request` that are plain FTP (password and files unencrypted), each once.
std::vector<std::string> plainFtpTargets(const PublishRequest& request);

// True when the scripts go to another account than the pages, and so need a password of
// their own.
bool scriptsNeedOwnPassword(const PublishRequest& request);

inline constexpr std::size_t kMostDeletes = 50;

enum class PublishProblem {
    None,
    NotAFolder,
    BadAddress,      // not sftp://user@host/path, ftps://… or ftp://…
    ShopFaults,      // the shop check found faults; `faults` has them
    TooManyDeletes,  // more than kMostDeletes without force
    Remote,          // the server: `remote` says what
};

struct PublishResult {
    PublishProblem problem = PublishProblem::None;
    RemoteProblem remote = RemoteProblem::None;
    std::string detail;        // the server's or libcurl's words, for Remote
    std::string hostKey;       // the fingerprint of a changed or refused key
    bool unencrypted = false;  // plain FTP
    std::vector<ShopFault> faults;
    std::vector<LeftOut> leftOut;  // files of the folder never sent: links out, control names
    Plan plan;
    std::size_t done = 0;  // actions carried out
    // Unfinished uploads of an earlier publish, under their temporary names, removed from the
    // server (in a dry run: to be removed).
    std::vector<std::string> swept;
    // The probe, when scripts were to be sent and their web address is known (not in a dry
    // run).
    std::optional<ScriptsProbe> probe;
    // Scripts not sent because no script runs in their folder: the server would hand out
    // their text.
    std::vector<std::string> scriptsHeldBack;
};

struct PublishProgress {
    // Before each action: its number (from 1), the count and the action itself.
    std::function<void(std::size_t number, std::size_t count, const Action& action)> onAction;
    // Looked at between files and by every request to a server, a stalled one too.
    const std::atomic<bool>* cancel = nullptr;
};

// One publish, step by step. Each step goes on from the one before and does nothing once the
// result has a problem; `progress` serves that step only. Made by startPublish; the Publish
// window reaches it through the publishing module's table.
class Publication {
  public:
    virtual ~Publication() = default;
    // Checks the shop, connects, lists the server and makes the plan, sends and deletes sorted
    // in the order they are carried out. A dry run ends here, the unfinished uploads of an
    // earlier publish in `swept`.
    virtual const PublishResult& plan(const PublishProgress& progress) = 0;
    // Takes the deletes out of the plan: the files gone from the folder stay on the server.
    virtual void keepGoneFiles() = 0;
    // Removes unfinished uploads, tries the scripts' folder and sends the plan's files.
    virtual const PublishResult& send(const PublishProgress& progress) = 0;
    // Deletes the plan's files gone from the folder.
    virtual const PublishResult& sweep(const PublishProgress& progress) = 0;
    // The live check's probes, over the connection to the scripts' folder the steps used;
    // nullptr before the plan connected. Requests end once `cancel` is set.
    virtual std::unique_ptr<ProbePlacer> probes(const std::atomic<bool>* cancel) = 0;
};

std::unique_ptr<Publication> startPublish(const PublishRequest& request);

// The live check's probes, sent to and removed from the scripts' folder of `request`.
std::unique_ptr<ProbePlacer> scriptsProbes(const PublishRequest& request);

// All steps at once (a dry run: the plan only).
PublishResult runPublish(const PublishRequest& request, const PublishProgress& progress = {});

// What went wrong and what to do, said for the shop owner.
std::string problemText(const PublishResult& result, const PublishRequest& request);

// What the probe beside the scripts told, said for the shop owner; empty without one.
std::string scriptsProbeText(const PublishResult& result);

// "send", "replace", "delete"
std::string actionWord(ActionKind kind);

}  // namespace trolvane::publish
