#include "publish/publish_job.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "catalogue/price_list.h"
#include "core/atomic_file.h"

namespace trolvane::publish {

namespace fs = std::filesystem;

namespace {

// Pictures before the price list and the scripts, pages last: a page never names a file
// that is not on the server yet. Deletes after every send.
int sendOrder(const Action& a) {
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

bool scriptsNeedOwnPassword(const PublishRequest& request) {
    const std::optional<Target> pages = parseTarget(request.pagesTo);
    const std::optional<Target> scripts = parseTarget(request.scriptsTo);
    return pages && scripts && !sameAccount(*pages, *scripts);
}

namespace {

class RemoteProbes : public ProbePlacer {
  public:
    explicit RemoteProbes(Remote& remote) : m_remote(remote) {}
    RemoteProbes(const Target& target, const Login& login)
        : m_own(std::make_unique<Remote>(target, login)), m_remote(*m_own) {}
    bool put(const std::string& name, const std::string& bytes, int mode) override {
        m_problem = m_remote.send(name, bytes, mode, true, nullptr);
        return m_problem == RemoteProblem::None;
    }
    void remove(const std::string& name) override { m_remote.remove(name); }
    std::optional<std::string> fetch(const std::string& name) override {
        std::string bytes;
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
    for (const ScriptPlace& place : scriptPlaces(request.folder, request.shopAddress))
        for (const Action& a : plan.actions)
            if (a.kind != ActionKind::Delete && a.file.role == FileRole::Script &&
                a.file.path == place.path)
                return place;
    return std::nullopt;
}

}  // namespace

std::unique_ptr<ProbePlacer> scriptsProbes(const PublishRequest& request) {
    const std::optional<Target> target =
        parseTarget(request.scriptsTo.empty() ? request.pagesTo : request.scriptsTo);
    if (!target)
        return nullptr;
    Login login = request.login;
    login.trustNewHost = nullptr;  // known since the publish
    if (scriptsNeedOwnPassword(request))
        login.password = request.scriptsPassword;
    return std::make_unique<RemoteProbes>(*target, login);
}

PublishResult runPublish(const PublishRequest& request, const PublishProgress& progress) {
    PublishResult result;
    std::error_code ec;
    if (!fs::is_directory(request.folder, ec)) {
        result.problem = PublishProblem::NotAFolder;
        return result;
    }
    const std::optional<Target> pagesTarget = parseTarget(request.pagesTo);
    const std::optional<Target> scriptsTarget =
        parseTarget(request.scriptsTo.empty() ? request.pagesTo : request.scriptsTo);
    if (!pagesTarget || !scriptsTarget) {
        result.problem = PublishProblem::BadAddress;
        return result;
    }
    result.unencrypted = pagesTarget->scheme == Scheme::Ftp || scriptsTarget->scheme == Scheme::Ftp;
    catalogue::refreshPriceList(request.folder);

    result.faults = checkShop(request.folder);
    if (!result.faults.empty() && !request.ignoreFaults) {
        result.problem = PublishProblem::ShopFaults;
        return result;
    }

    // The folder's files with the digests of the bytes as sent.
    std::vector<LocalFile> local;
    std::map<std::string, std::string> bytesOf;
    for (const ShopFile& file :
         listShopFiles(request.folder, request.ordersFolder, &result.leftOut)) {
        std::optional<std::string> bytes = readShopFile(request.folder, file.path);
        if (!bytes)
            continue;
        std::string sent = bytesToSend(std::move(*bytes), file.role);
        local.push_back({file, {sha256Hex(sent), sent.size()}});
    }

    const fs::path manifestPath = manifestFile(pagesTarget->address(), scriptsTarget->address());
    Manifest manifest = readManifest(manifestPath);

    std::vector<std::string> pagePaths, scriptPaths;
    for (const LocalFile& f : local)
        (goesWithScripts(f.file.role) ? scriptPaths : pagePaths).push_back(f.file.path);
    for (const auto& [path, sent] : manifest) {
        FileRole role;
        if (roleOf(fs::path(path).filename().string(), role))
            (goesWithScripts(role) ? scriptPaths : pagePaths).push_back(path);
    }

    Remote pages(*pagesTarget, request.login);
    const bool oneTarget = pagesTarget->address() == scriptsTarget->address();
    Login scriptsLogin = request.login;
    if (!sameAccount(*pagesTarget, *scriptsTarget))
        scriptsLogin.password = request.scriptsPassword;
    std::unique_ptr<Remote> ownScripts;
    if (!oneTarget)
        ownScripts = std::make_unique<Remote>(*scriptsTarget, scriptsLogin);
    Remote& scripts = oneTarget ? pages : *ownScripts;

    auto failed = [&](Remote& remote, RemoteProblem problem) {
        result.problem = PublishProblem::Remote;
        result.remote = problem;
        result.detail = remote.detail();
        result.hostKey = remote.hostKey();
        return result;
    };

    Listing pageListing, scriptListing;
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

    // Files a killed publish left half sent under their temporary names.
    std::vector<std::pair<Remote*, std::string>> stale;
    auto findStale = [&](Remote& remote, const Listing& listing) {
        for (const auto& [path, size] : listing)
            if (isPartName(path))
                stale.emplace_back(&remote, path);
    };
    findStale(pages, pageListing);
    if (!oneTarget)
        findStale(scripts, scriptListing);

    result.plan = makePlan(local, manifest, pageListing, scriptListing, request.deleteGone);
    std::stable_sort(result.plan.actions.begin(), result.plan.actions.end(),
                     [](const Action& a, const Action& b) { return sendOrder(a) < sendOrder(b); });
    const auto deletes =
        std::count_if(result.plan.actions.begin(), result.plan.actions.end(),
                      [](const Action& a) { return a.kind == ActionKind::Delete; });
    if (static_cast<std::size_t>(deletes) > kMostDeletes && !request.force) {
        result.problem = PublishProblem::TooManyDeletes;
        return result;
    }
    for (const auto& [remote, path] : stale) {
        if (!request.dryRun)
            if (const RemoteProblem p = remote->remove(path); p != RemoteProblem::None)
                return failed(*remote, p);
        result.swept.push_back(path);
    }
    if (request.dryRun)
        return result;

    // A folder that runs no script would serve the scripts' text to anyone, the
    // administration's password digest with it: a probe must run there first.
    if (const std::optional<ScriptPlace> place = scriptToProbe(request, result.plan)) {
        RemoteProbes probes(scripts);
        const std::string own = scriptPerl(request.folder, place->path);
        const ProbeAnswer answer = probeBeside(probes, *place, perlsToProbe(own));
        if (probes.problem() != RemoteProblem::None)
            return failed(scripts, probes.problem());
        result.probe = ScriptsProbe{answer.probeAddress, answer.status, answer.perl, own};
        if (answer.perl.empty())
            std::erase_if(result.plan.actions, [&](const Action& a) {
                if (a.kind == ActionKind::Delete || a.file.role != FileRole::Script)
                    return false;
                result.scriptsHeldBack.push_back(a.file.path);
                return true;
            });
    }

    // Each phase (pictures, price list, scripts, pages, deletes) is carried out over up to
    // kConnections connections at once, so that the server's answers to one file do not hold
    // up the next; a phase ends before the next begins. The workers report to this thread,
    // which alone calls back and keeps the manifest. Extra connections trust only the server
    // keys already known: the listing above asked about a new one. A server may take fewer
    // connections than that: an extra connection that fails before it has sent anything is
    // given up, its file left to the others (the first connection, which made the listing,
    // reports a fault that is not the connection's own).
    const std::size_t count = result.plan.actions.size();
    const std::vector<Action>& actions = result.plan.actions;
    std::atomic<bool> ownCancel = false;
    const std::atomic<bool>* cancel = progress.cancel ? progress.cancel : &ownCancel;
    Login quiet = request.login, quietScripts = scriptsLogin;
    quiet.trustNewHost = quietScripts.trustNewHost = nullptr;
    struct Connection {
        Remote* pages;
        Remote* scripts;
    };
    std::vector<std::unique_ptr<Remote>> extra;
    std::vector<Connection> connections{{&pages, &scripts}};
    // Whether a connection has done something: written only by the worker using it.
    std::unordered_map<const Remote*, char> proven{{&pages, 1}, {&scripts, 1}};
    for (std::size_t i = 1; i < kConnections; ++i) {
        extra.push_back(std::make_unique<Remote>(*pagesTarget, quiet));
        Remote* p = extra.back().get();
        Remote* s = p;
        if (!oneTarget) {
            extra.push_back(std::make_unique<Remote>(*scriptsTarget, quietScripts));
            s = extra.back().get();
        }
        connections.push_back({p, s});
        proven[p] = proven[s] = 0;
    }
    std::vector<char> givenUp(connections.size(), 0);

    struct Event {
        bool started = false;
        std::size_t index = 0;
        RemoteProblem problem = RemoteProblem::None;
        std::string detail, hostKey;
        Sent sent;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Event> events;
    std::deque<std::size_t> queue;      // the phase's actions not yet taken
    std::atomic<bool> stopped = false;  // a file failed: take no more
    std::vector<char> announced(count, 0);
    std::size_t started = 0;
    RemoteProblem problem = RemoteProblem::None;

    auto report = [&](Event e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
        changed.notify_one();
    };
    std::size_t running = 0;
    auto work = [&](std::size_t w) {
        const Connection connection = connections[w];
        while (!stopped && !cancel->load()) {
            std::size_t i = 0;
            {
                std::lock_guard lock(mutex);
                if (queue.empty())
                    break;
                i = queue.front();
                queue.pop_front();
            }
            const Action& action = actions[i];
            report({.started = true,
                    .index = i,
                    .problem = {},
                    .detail = {},
                    .hostKey = {},
                    .sent = {}});
            Remote& remote =
                goesWithScripts(action.file.role) ? *connection.scripts : *connection.pages;
            Event done{.started = false,
                       .index = i,
                       .problem = {},
                       .detail = {},
                       .hostKey = {},
                       .sent = {}};
            if (action.kind == ActionKind::Delete) {
                done.problem = remote.remove(action.file.path);
            } else {
                // A file changed since the plan was made is sent as it is now.
                const std::string bytes = bytesToSend(
                    readShopFile(request.folder, action.file.path).value_or(""), action.file.role);
                const int mode = action.file.role == FileRole::Script ? 0755 : 0644;
                done.problem = remote.send(action.file.path, bytes, mode,
                                           action.kind == ActionKind::Replace, cancel);
                done.sent = {sha256Hex(bytes), bytes.size()};
            }
            if (done.problem != RemoteProblem::None && done.problem != RemoteProblem::Cancelled &&
                !proven.at(&remote)) {
                std::lock_guard lock(mutex);
                queue.push_front(i);
                givenUp[w] = 1;
                break;
            }
            proven.at(&remote) = 1;
            if (done.problem != RemoteProblem::None) {
                done.detail = remote.detail();
                done.hostKey = remote.hostKey();
                stopped = true;
            }
            report(std::move(done));
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_one();
    };

    for (std::size_t begin = 0; begin < count && problem == RemoteProblem::None;) {
        std::size_t end = begin;
        while (end < count && sendOrder(actions[end]) == sendOrder(actions[begin])) ++end;
        for (std::size_t i = begin; i < end; ++i) queue.push_back(i);
        // Again while files are left that a connection given up handed back after the
        // others had ended.
        while (!queue.empty() && problem == RemoteProblem::None) {
            if (cancel->load()) {
                problem = RemoteProblem::Cancelled;
                break;
            }
            std::vector<std::thread> workers;
            const std::size_t waiting = queue.size();  // read before a worker takes from it
            for (std::size_t w = 0; w < connections.size() && workers.size() < waiting; ++w)
                if (!givenUp[w]) {
                    {
                        std::lock_guard lock(mutex);
                        ++running;
                    }
                    workers.emplace_back(work, w);
                }
            for (;;) {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !events.empty() || running == 0; });
                if (events.empty())
                    break;
                Event e = std::move(events.front());
                events.pop_front();
                lock.unlock();
                const Action& action = actions[e.index];
                if (e.started) {
                    if (!announced[e.index] && progress.onAction)
                        progress.onAction(++started, count, action);
                    announced[e.index] = 1;
                } else if (e.problem == RemoteProblem::None) {
                    ++result.done;
                    if (action.kind == ActionKind::Delete)
                        manifest.erase(action.file.path);
                    else
                        manifest[action.file.path] = e.sent;
                } else if (problem == RemoteProblem::None || problem == RemoteProblem::Cancelled) {
                    // The first fault is the one to report, over the cancels it caused.
                    if (problem == RemoteProblem::None || e.problem != RemoteProblem::Cancelled) {
                        problem = e.problem;
                        result.detail = e.detail;
                        result.hostKey = e.hostKey;
                    }
                }
            }
            for (std::thread& t : workers) t.join();
            if (problem == RemoteProblem::None && cancel->load() && (!queue.empty() || end < count))
                problem = RemoteProblem::Cancelled;
        }
        queue.clear();
        begin = end;
    }
    writeManifest(manifestPath, manifest);
    if (problem != RemoteProblem::None) {
        result.problem = PublishProblem::Remote;
        result.remote = problem;
    }
    return result;
}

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
