/*
 * Works out what must change on the server, then sends and deletes it in an order that keeps the
 * live shop whole. A PublishRun holds the request, the connections, the manifest and one growing
 * result, which plan, send and sweep share and return by reference. The plan sorts its actions by
 * rank, and the later steps walk that one list with a single index, so they must run in that
 * order. The first problem put in the result stops the steps after it. The functions at the end
 * turn the result into text.
 */
#include "publish/publish_job.h"

#include <algorithm>

#include "catalogue/price_list.h"
#include "core/atomic_file.h"
#include "publish/sending_pool.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

// Pictures before the price list and the scripts, pages last: a page never names a file
// that is not on the server yet. Deletes after every send.
int sendOrder(const Action& a) {
    // Deletes are ranked before the role is looked at, so a deleted picture gets 4 and not 0.
    // carryOut relies on this: every delete lies behind every send.
    if (a.kind == ActionKind::Delete)
        return 4;
    switch (a.file.role) {
        case FileRole::Picture:
            return 0;
        case FileRole::PriceList:
            return 1;
        case FileRole::Script:
            return 2;
        case FileRole::Page:
            return 3;
    }
    return 3;
}

// The root, "", is in the set even when no path is given. Only the folder holding the file is
// added: "a/b/c.gif" gives "a/b" but not "a", and "index.html" adds nothing. Two files of one
// folder add it once.
std::set<std::string> foldersOf(const std::vector<std::string>& paths) {
    std::set<std::string> folders{""};
    for (const std::string& p : paths) {
        const auto slash = p.find_last_of('/');
        if (slash != std::string::npos)
            folders.insert(p.substr(0, slash));
    }
    return folders;
}

}  // namespace

std::string actionWord(ActionKind kind) {
    switch (kind) {
        case ActionKind::Send:
            return "send";
        case ActionKind::Replace:
            return "replace";
        case ActionKind::Delete:
            return "delete";
    }
    return "";
}

// Duplicates are found by the parsed address and not by the text typed, and an address that does
// not parse is passed over.
std::vector<std::string> plainFtpTargets(const PublishRequest& request) {
    std::vector<std::string> plain;
    for (const std::string* address : {&request.pagesTo, &request.scriptsTo}) {
        const std::optional<Target> t = parseTarget(*address);
        if (t && t->scheme == Scheme::Ftp &&
            std::find(plain.begin(), plain.end(), t->address()) == plain.end())
            plain.push_back(t->address());
    }
    return plain;
}

// False also when either address does not parse, so a true answer means that two different
// accounts were really read.
bool scriptsNeedOwnPassword(const PublishRequest& request) {
    const std::optional<Target> pages = parseTarget(request.pagesTo);
    const std::optional<Target> scripts = parseTarget(request.scriptsTo);
    return pages && scripts && !sameAccount(*pages, *scripts);
}

namespace {

// Lets the probing code work through a Remote, either a borrowed one, which must outlive this
// object, or one of its own.
class RemoteProbes : public ProbePlacer {
  public:
    explicit RemoteProbes(Remote& remote) : m_remote(remote) {}
    // m_own must stay declared before m_remote: members are initialised in the order of
    // declaration, and the reference is bound to what m_own holds.
    RemoteProbes(const Target& target, const Login& login)
        : m_own(std::make_unique<Remote>(target, login)), m_remote(*m_own) {}
    bool put(const std::string& name, const std::string& bytes, int mode) override {
        m_problem = m_remote.send(name, bytes, mode, true, nullptr);
        return m_problem == RemoteProblem::None;
    }
    void remove(const std::string& name) override { m_remote.remove(name); }
    std::optional<std::string> fetch(const std::string& name) override {
        std::string bytes;
        // Any failure counts as no answer and leaves m_problem alone, so problem() speaks of put
        // only.
        if (m_remote.fetch(name, bytes) != RemoteProblem::None)
            return std::nullopt;
        return bytes;
    }
    // Why the last probe could not be put on the server.
    RemoteProblem problem() const { return m_problem; }

  private:
    std::unique_ptr<Remote> m_own;
    Remote& m_remote;
    RemoteProblem m_problem = RemoteProblem::None;
};

// The first script the plan sends that a form posts to at a known web address.
std::optional<ScriptPlace> scriptToProbe(const PublishRequest& request, const Plan& plan) {
    // The places are the outer loop, so the first place in their order wins, whatever the order of
    // the plan. A script the plan only deletes does not count. With no match, send goes on without
    // a probe.
    for (const ScriptPlace& place : scriptPlaces(request.folder, request.shopAddress))
        for (const Action& a : plan.actions)
            if (a.kind != ActionKind::Delete && a.file.role == FileRole::Script &&
                a.file.path == place.path)
                return place;
    return std::nullopt;
}

}  // namespace

std::unique_ptr<ProbePlacer> scriptsProbes(const PublishRequest& request) {
    // An empty scripts address stands for the pages' one, the same rule as in plan, so the probes
    // go where the scripts went.
    const std::optional<Target> target =
        parseTarget(request.scriptsTo.empty() ? request.pagesTo : request.scriptsTo);
    if (!target)
        return nullptr;
    Login login = request.login;
    login.trustNewHost = nullptr;  // known since the publish
    // The login is a copy, so putting the other account's password in it leaves the request as it
    // was.
    if (scriptsNeedOwnPassword(request))
        login.password = request.scriptsPassword;
    return std::make_unique<RemoteProbes>(*target, login);
}

namespace {

// The one implementation of Publication. It keeps its own copy of the request, so the caller's
// need not live as long as the steps do.
class PublishRun : public Publication {
  public:
    explicit PublishRun(const PublishRequest& request) : m_request(request) {}

    const PublishResult& plan(const PublishProgress& progress) override;
    void keepGoneFiles() override;
    const PublishResult& send(const PublishProgress& progress) override;
    const PublishResult& sweep(const PublishProgress& progress) override;
    std::unique_ptr<ProbePlacer> probes(const std::atomic<bool>* cancel) override;

  private:
    // m_pages is made only once plan has passed its local checks, so a send or sweep called before
    // a plan does nothing.
    bool going() const { return m_result.problem == PublishProblem::None && m_pages; }
    const PublishResult& failed(Remote& remote, RemoteProblem problem);
    const PublishResult& failed(const PoolFault& fault);
    // Carries out the plan's actions from `m_next` up to the first delete (sending) or to the
    // end (sweeping), one kind of file after another.
    const PublishResult& carryOut(bool deletes, const PublishProgress& progress);
    const std::atomic<bool>& cancelOf(const PublishProgress& progress);

    PublishRequest m_request;
    PublishResult m_result;
    std::optional<Target> m_pagesTarget, m_scriptsTarget;
    Login m_scriptsLogin;
    std::filesystem::path m_manifestPath;
    Manifest m_manifest;
    // m_ownScripts stays empty when both addresses are the same.
    std::unique_ptr<Remote> m_pages, m_ownScripts;
    // Not owned: points to what m_pages or m_ownScripts holds, and is null until plan has made
    // them.
    Remote* m_scripts = nullptr;
    // Files a killed publish left half sent under their temporary names.
    std::vector<std::pair<Remote*, std::string>> m_stale;
    // Made by the first carryOut and kept for the next one. It is declared after the remotes it is
    // given, so it is destroyed before them.
    std::unique_ptr<SendingPool> m_pool;
    std::size_t m_next = 0;     // the first action not yet carried out
    std::size_t m_started = 0;  // actions begun, counted for the progress
    std::atomic<bool> m_noCancel = false;
};

// Called at the start of each step's work, because the flag belongs to that step's progress and
// the remotes would otherwise keep the one from the step before. Without a flag from the caller,
// m_noCancel stands in; it is a member so that its address stays valid between steps.
const std::atomic<bool>& PublishRun::cancelOf(const PublishProgress& progress) {
    const std::atomic<bool>& cancel = progress.cancel ? *progress.cancel : m_noCancel;
    if (m_pages)
        m_pages->cancelWith(&cancel);
    if (m_ownScripts)
        m_ownScripts->cancelWith(&cancel);
    return cancel;
}

const PublishResult& PublishRun::failed(Remote& remote, RemoteProblem problem) {
    return failed({problem, remote.detail(), remote.hostKey()});
}

// Setting the problem also makes going() false, which is what keeps the following steps from
// touching the server after a fault.
const PublishResult& PublishRun::failed(const PoolFault& fault) {
    m_result.problem = PublishProblem::Remote;
    m_result.remote = fault.problem;
    m_result.detail = fault.detail;
    m_result.hostKey = fault.hostKey;
    return m_result;
}

// Everything that can be decided on this computer comes first: folder, addresses and shop faults
// each return before a connection object exists. Then the remote folders are listed and compared
// with the local files and the manifest. The server is only read here; even the leftovers of an
// earlier publish are just noted for send.
const PublishResult& PublishRun::plan(const PublishProgress& progress) {
    PublishResult& result = m_result;
    const PublishRequest& request = m_request;
    std::error_code ec;
    if (!fs::is_directory(request.folder, ec)) {
        result.problem = PublishProblem::NotAFolder;
        return result;
    }
    m_pagesTarget = parseTarget(request.pagesTo);
    m_scriptsTarget = parseTarget(request.scriptsTo.empty() ? request.pagesTo : request.scriptsTo);
    if (!m_pagesTarget || !m_scriptsTarget) {
        result.problem = PublishProblem::BadAddress;
        return result;
    }
    const Target& pagesTarget = *m_pagesTarget;
    const Target& scriptsTarget = *m_scriptsTarget;
    result.unencrypted = pagesTarget.scheme == Scheme::Ftp || scriptsTarget.scheme == Scheme::Ftp;
    // Comes before the check and the digests, so that both see the folder as this call leaves it.
    catalogue::refreshPriceList(request.folder);

    // The faults stay in the result even when they are ignored, so the caller can still show them.
    result.faults = checkShop(request.folder);
    if (!result.faults.empty() && !request.ignoreFaults) {
        result.problem = PublishProblem::ShopFaults;
        return result;
    }

    // The folder's files with the digests of the bytes as sent.
    std::vector<LocalFile> local;
    for (const ShopFile& file :
         listShopFiles(request.folder, request.ordersFolder, &result.leftOut)) {
        std::optional<std::string> bytes = readShopFile(request.folder, file.path);
        if (!bytes)
            continue;
        // Digest and size are both taken after this step, because what goes out depends on the
        // file's role and may differ from the bytes on disk.
        std::string sent = bytesToSend(std::move(*bytes), file.role);
        local.push_back({file, {sha256Hex(sent), sent.size()}});
    }

    // The manifest is found by both addresses together, so publishing the same folder to another
    // pair of addresses uses another record.
    m_manifestPath = manifestFile(pagesTarget.address(), scriptsTarget.address());
    m_manifest = readManifest(m_manifestPath);

    std::vector<std::string> pagePaths, scriptPaths;
    for (const LocalFile& f : local)
        (goesWithScripts(f.file.role) ? scriptPaths : pagePaths).push_back(f.file.path);
    // Files sent earlier may lie in folders that are gone from the shop folder. If the manifest
    // holds "old/a.gif" and no local file is in "old", only this loop gets "old" listed. `role` is
    // read only after roleOf has accepted the name.
    for (const auto& [path, sent] : m_manifest) {
        FileRole role;
        if (roleOf(fs::path(path).filename().string(), role))
            (goesWithScripts(role) ? scriptPaths : pagePaths).push_back(path);
    }

    m_pages = std::make_unique<Remote>(pagesTarget, request.login);
    // Address and account are compared separately: two folders of one account need two remotes but
    // share the login, while another account gets its own password.
    const bool oneTarget = pagesTarget.address() == scriptsTarget.address();
    m_scriptsLogin = request.login;
    if (!sameAccount(pagesTarget, scriptsTarget))
        m_scriptsLogin.password = request.scriptsPassword;
    if (!oneTarget)
        m_ownScripts = std::make_unique<Remote>(scriptsTarget, m_scriptsLogin);
    m_scripts = oneTarget ? m_pages.get() : m_ownScripts.get();
    Remote& pages = *m_pages;
    Remote& scripts = *m_scripts;
    // Must follow the making of both remotes, so that the listings below can be cancelled too.
    cancelOf(progress);

    Listing pageListing, scriptListing;
    // With one target the folders of both groups are merged and listed once, and the scripts'
    // listing is a copy of that.
    if (oneTarget) {
        std::vector<std::string> all = pagePaths;
        all.insert(all.end(), scriptPaths.begin(), scriptPaths.end());
        if (const RemoteProblem p = pages.list(foldersOf(all), pageListing);
            p != RemoteProblem::None)
            return failed(pages, p);
        scriptListing = pageListing;
    } else {
        if (const RemoteProblem p = pages.list(foldersOf(pagePaths), pageListing);
            p != RemoteProblem::None)
            return failed(pages, p);
        if (const RemoteProblem p = scripts.list(foldersOf(scriptPaths), scriptListing);
            p != RemoteProblem::None)
            return failed(scripts, p);
    }

    // Each leftover is kept with the remote whose listing named it, because a path alone does not
    // tell on which of two targets it lies.
    auto findStale = [&](Remote& remote, const Listing& listing) {
        for (const auto& [path, size] : listing)
            if (isPartName(path))
                m_stale.emplace_back(&remote, path);
    };
    findStale(pages, pageListing);
    // With one target the second listing is the copy, and looking through it would note every
    // leftover twice.
    if (!oneTarget)
        findStale(scripts, scriptListing);

    result.plan = makePlan(local, m_manifest, pageListing, scriptListing, request.deleteGone);
    // carryOut needs the files of one rank side by side and the deletes at the end. The sort is
    // stable, so within a rank the order from makePlan is kept.
    std::stable_sort(result.plan.actions.begin(), result.plan.actions.end(),
                     [](const Action& a, const Action& b) { return sendOrder(a) < sendOrder(b); });
    const auto deletes =
        std::count_if(result.plan.actions.begin(), result.plan.actions.end(),
                      [](const Action& a) { return a.kind == ActionKind::Delete; });
    // Exactly 50 deletes pass and 51 are refused, unless forced. The plan is already in the
    // result, so the caller can show what would have gone.
    if (static_cast<std::size_t>(deletes) > kMostDeletes && !request.force) {
        result.problem = PublishProblem::TooManyDeletes;
        return result;
    }
    if (request.dryRun)
        for (const auto& [remote, path] : m_stale) result.swept.push_back(path);
    return result;
}

// The deletes sit at the end of the sorted list, so taking them out moves none of the sends that
// m_next counts through. The number taken out is added to keptOnServer.
void PublishRun::keepGoneFiles() {
    m_result.plan.keptOnServer += std::erase_if(
        m_result.plan.actions, [](const Action& a) { return a.kind == ActionKind::Delete; });
}

// Clears leftovers first, then probes, then sends, and stops at the first failure. A path enters
// `swept` only after its removal succeeded.
const PublishResult& PublishRun::send(const PublishProgress& progress) {
    if (!going() || m_request.dryRun)
        return m_result;
    PublishResult& result = m_result;
    const std::atomic<bool>& cancel = cancelOf(progress);
    for (const auto& [remote, path] : m_stale) {
        if (const RemoteProblem p = remote->remove(path); p != RemoteProblem::None)
            return failed(*remote, p);
        result.swept.push_back(path);
    }
    // Emptied so that a second call does not ask for the same files to be removed again.
    m_stale.clear();
    if (cancel.load())
        return failed({RemoteProblem::Cancelled, {}, {}});

    // A folder that runs no script would serve the scripts' text to anyone, the
    // administration's password digest with it: a probe must run there first.
    if (const std::optional<ScriptPlace> place = scriptToProbe(m_request, result.plan)) {
        // Borrows the scripts' connection and lives only in this block.
        RemoteProbes probes(*m_scripts);
        const std::string own = scriptPerl(m_request.folder, place->path);
        const ProbeAnswer answer = probeBeside(probes, *place, perlsToProbe(own));
        // Asked before the answer is used: a probe that could not be stored also ran nowhere, but
        // that is a server fault to report and not a folder that runs no scripts.
        if (probes.problem() != RemoteProblem::None)
            return failed(*m_scripts, probes.problem());
        result.probe = ScriptsProbe{answer.probeAddress, answer.status, answer.perl, own};
        // Only the scripts to be sent leave the plan; pictures, price list, pages and deletes
        // stay. The predicate is called once for each action, so it can note the path as it goes.
        // Held back scripts never reach carryOut, so the manifest gains no entry for them.
        if (answer.perl.empty())
            std::erase_if(result.plan.actions, [&](const Action& a) {
                if (a.kind == ActionKind::Delete || a.file.role != FileRole::Script)
                    return false;
                result.scriptsHeldBack.push_back(a.file.path);
                return true;
            });
    }
    return carryOut(false, progress);
}

const PublishResult& PublishRun::sweep(const PublishProgress& progress) {
    if (!going() || m_request.dryRun)
        return m_result;
    return carryOut(true, progress);
}

// Needs only that plan got as far as making the connections, so it still works when a later step
// failed. The placer borrows the remote, so this object must outlive it.
std::unique_ptr<ProbePlacer> PublishRun::probes(const std::atomic<bool>* cancel) {
    if (!m_scripts)
        return nullptr;
    m_scripts->cancelWith(cancel);
    return std::make_unique<RemoteProbes>(*m_scripts);
}

// Takes the list in runs of equal rank. With ranks 0, 0, 1, 3, 4, sending carries out [0, 2), [2,
// 3) and [3, 4) and stops with m_next at 4; sweeping then carries out [4, 5).
const PublishResult& PublishRun::carryOut(bool deletes, const PublishProgress& progress) {
    const std::atomic<bool>& cancel = cancelOf(progress);
    if (!m_pool)
        m_pool = std::make_unique<SendingPool>(*m_pages, *m_scripts, *m_pagesTarget,
                                               m_request.login, *m_scriptsTarget, m_scriptsLogin);
    const std::vector<Action>& actions = m_result.plan.actions;
    const std::size_t count = actions.size();
    // Each kind is carried out over the pool's connections at once; a kind ends before the
    // next begins.
    PoolFault fault;
    while (m_next < count && fault.problem == RemoteProblem::None) {
        // Ends sending at the first delete. It also ends a sweep at once while a send is still
        // due, so nothing is deleted before the new files are up.
        if ((actions[m_next].kind == ActionKind::Delete) != deletes)
            break;
        if (cancel.load()) {
            fault.problem = RemoteProblem::Cancelled;
            break;
        }
        std::size_t end = m_next;
        while (end < count && sendOrder(actions[end]) == sendOrder(actions[m_next])) ++end;
        // The two callbacks get indexes into the whole list, not into the run. The first numbers
        // the actions as they begin, going on from sending into the sweep, while `count` covers
        // both. The second runs for finished actions, and only there do `done` and the manifest
        // change.
        fault = m_pool->carryOut(
            actions, m_next, end, m_request.folder, cancel,
            [&](std::size_t i) {
                if (progress.onAction)
                    progress.onAction(++m_started, count, actions[i]);
            },
            [&](std::size_t i, const Sent& sent) {
                ++m_result.done;
                if (actions[i].kind == ActionKind::Delete)
                    m_manifest.erase(actions[i].file.path);
                else
                    m_manifest[actions[i].file.path] = sent;
            });
        m_next = end;
    }
    // Written before the fault is reported, so after a failure or a cancel the record still holds
    // what was finished, and the next publish can start from that.
    writeManifest(m_manifestPath, m_manifest);
    if (fault.problem != RemoteProblem::None)
        return failed(fault);
    return m_result;
}

}  // namespace

std::unique_ptr<Publication> startPublish(const PublishRequest& request) {
    return std::make_unique<PublishRun>(request);
}

// The steps need no checks between them, since each returns at once after a problem and the last
// two do so in a dry run. The result is returned by value because `run` ends here.
PublishResult runPublish(const PublishRequest& request, const PublishProgress& progress) {
    PublishRun run(request);
    run.plan(progress);
    run.send(progress);
    return run.sweep(progress);
}

// Three outcomes: no Perl ran the probe and the scripts were held back; a Perl ran it, but not the
// one the scripts name; or both agree. In the second case the scripts were sent all the same,
// since only an empty `perl` holds them back. A status of 0 is told as "nothing".
std::string scriptsProbeText(const PublishResult& r) {
    if (!r.probe)
        return "";
    const ScriptsProbe& p = *r.probe;
    if (p.perl.empty())
        return "No script was sent: a test script put in the scripts' folder did not run at " +
               p.address + " (the server answered " +
               (p.status ? std::to_string(p.status) : std::string("nothing")) +
               "), so the server would hand the scripts' text to anyone who asks for it. Ask "
               "the hosting company which folder runs CGI scripts (often cgi-bin), give it as "
               "the scripts' folder and publish again.";
    if (p.perl != p.scriptsPerl)
        return "The scripts' folder runs CGI scripts with " + p.perl + ", but the scripts name " +
               p.scriptsPerl + " in their first line and will not run: set the Perl path to " +
               p.perl + " and write the cart and administration scripts again.";
    return "The scripts' folder runs CGI scripts with " + p.perl + ".";
}

// The local problems return from the first switch; only Remote leaves it and is told apart by the
// second.
std::string problemText(const PublishResult& r, const PublishRequest& request) {
    const std::string folder = request.folder.string();
    switch (r.problem) {
        case PublishProblem::None:
            return "";
        case PublishProblem::NotAFolder:
            return "There is no folder " + folder + ": choose the shop's folder.";
        case PublishProblem::BadAddress:
            return "The server's address is not one to publish to: write it as "
                   "sftp://user@host/folder, ftps://user@host/folder or ftp://user@host/folder, "
                   "without a password.";
        case PublishProblem::ShopFaults:
            return "The shop has faults that a shopper would meet; nothing was sent. Mend them, "
                   "or publish anyway.";
        case PublishProblem::TooManyDeletes:
            return "Publishing would delete more than " + std::to_string(kMostDeletes) +
                   " files on the server; nothing was sent. Check the folder, or publish with "
                   "forced deletes.";
        case PublishProblem::Remote:
            break;
    }
    // Begins with a space so that it can follow a full sentence. With 3 actions done out of 10 it
    // reads " 3 of 10 files were done; ...", and deletes count among them as well.
    const std::string partly =
        r.done ? " " + std::to_string(r.done) + " of " + std::to_string(r.plan.actions.size()) +
                     " files were done; the server holds whole files only. Publish again to "
                     "finish."
               : " Nothing on the server was changed.";
    switch (r.remote) {
        case RemoteProblem::None:
            return "";
        case RemoteProblem::UnknownHost:
            return "The server's name is not known: check the address for typing errors." + partly;
        case RemoteProblem::NoConnection:
            return "The server does not answer: check the address and port, and that this "
                   "computer is online." +
                   partly;
        case RemoteProblem::HostKeyChanged:
            return "The server's key has changed (it is now " + r.hostKey +
                   "): someone may be posing as the server. Nothing was published. Ask the "
                   "hosting company whether the key was changed; if so, remove the old key from "
                   "the known hosts (ssh-keygen -R HOST).";
        case RemoteProblem::HostKeyRefused:
            return "The server's key " + r.hostKey + " was not trusted; nothing was published.";
        case RemoteProblem::LoginRefused:
            return "The server refused the login: check the user name and the password (or the "
                   "key and its passphrase)." +
                   partly;
        case RemoteProblem::NoTls:
            return "No encrypted connection could be made: the server offers no TLS, or its "
                   "certificate is not trusted (" +
                   r.detail + ")." + partly;
        case RemoteProblem::NotWritable:
            return "The server did not let the files be written in the folder (" + r.detail +
                   "): check the folder's name and that the user may write to it." + partly;
        case RemoteProblem::DiskFull:
            return "The server's disk is full: make room there, or ask the hosting company "
                   "for more space." +
                   partly;
        case RemoteProblem::BadName:
            return "A file or folder name holds a control character, which is never sent to a "
                   "server: rename it." +
                   partly;
        case RemoteProblem::Cancelled:
            return "Publishing was cancelled." + partly;
        case RemoteProblem::Failed:
            return "Publishing failed: " + r.detail + "." + partly;
    }
    return "";
}

}  // namespace trolvane::publish
