#include "publish/sending_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace trolvane::publish {

SendingPool::SendingPool(Remote& pages, Remote& scripts, const Target& pagesTarget,
                         const Login& pagesLogin, const Target& scriptsTarget,
                         const Login& scriptsLogin) {
    m_connections.push_back({&pages, &scripts});
    m_proven[&pages] = m_proven[&scripts] = 1;
    // The listing asked about a new key; the other connections do not ask again.
    Login quiet = pagesLogin, quietScripts = scriptsLogin;
    quiet.trustNewHost = quietScripts.trustNewHost = nullptr;
    for (std::size_t i = 1; i < kConnections; ++i) {
        m_extra.push_back(std::make_unique<Remote>(pagesTarget, quiet));
        Remote* p = m_extra.back().get();
        Remote* s = p;
        if (&pages != &scripts) {
            m_extra.push_back(std::make_unique<Remote>(scriptsTarget, quietScripts));
            s = m_extra.back().get();
        }
        m_connections.push_back({p, s});
        m_proven[p] = m_proven[s] = 0;
    }
}

SendingPool::~SendingPool() = default;

// The workers report to the calling thread, which alone calls back. A server may take fewer
// connections than kConnections: a connection that fails before it has done anything is given
// up, its action left to the others (the first connection, which made the listing, reports a
// fault that is not the connection's own).
PoolFault SendingPool::carryOut(const std::vector<Action>& actions, std::size_t begin,
                                std::size_t end, const std::filesystem::path& folder,
                                const std::atomic<bool>& cancel,
                                const std::function<void(std::size_t)>& started,
                                const std::function<void(std::size_t, const Sent&)>& finished) {
    for (Connection& c : m_connections) {
        c.pages->cancelWith(&cancel);
        c.scripts->cancelWith(&cancel);
    }
    struct Event {
        bool started = false;
        std::size_t index = 0;
        PoolFault fault = {};
        Sent sent = {};
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Event> events;
    std::deque<std::size_t> queue;      // the actions not yet taken
    std::atomic<bool> stopped = false;  // an action failed: take no more
    std::vector<char> announced(actions.size(), 0);
    std::size_t running = 0;
    PoolFault fault;

    auto report = [&](Event e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
        changed.notify_one();
    };
    auto work = [&](Connection& connection) {
        while (!stopped && !cancel.load()) {
            std::size_t i = 0;
            {
                std::lock_guard lock(mutex);
                if (queue.empty())
                    break;
                i = queue.front();
                queue.pop_front();
            }
            const Action& action = actions[i];
            report({.started = true, .index = i});
            Remote& remote =
                goesWithScripts(action.file.role) ? *connection.scripts : *connection.pages;
            Event done{.started = false, .index = i};
            RemoteProblem& problem = done.fault.problem;
            if (action.kind == ActionKind::Delete) {
                problem = remote.remove(action.file.path);
            } else {
                // A file changed since the plan was made is sent as it is now.
                const std::string bytes = bytesToSend(
                    readShopFile(folder, action.file.path).value_or(""), action.file.role);
                const int mode = action.file.role == FileRole::Script ? 0755 : 0644;
                problem = remote.send(action.file.path, bytes, mode,
                                      action.kind == ActionKind::Replace, &cancel);
                done.sent = {sha256Hex(bytes), bytes.size()};
            }
            if (problem != RemoteProblem::None && problem != RemoteProblem::Cancelled &&
                !m_proven.at(&remote)) {
                std::lock_guard lock(mutex);
                queue.push_front(i);
                connection.givenUp = true;
                break;
            }
            m_proven.at(&remote) = 1;
            if (problem != RemoteProblem::None) {
                done.fault.detail = remote.detail();
                done.fault.hostKey = remote.hostKey();
                stopped = true;
            }
            report(std::move(done));
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_one();
    };

    for (std::size_t i = begin; i < end; ++i) queue.push_back(i);
    // Again while actions are left that a connection given up handed back after the others
    // had ended.
    while (!queue.empty() && fault.problem == RemoteProblem::None) {
        if (cancel.load()) {
            fault.problem = RemoteProblem::Cancelled;
            break;
        }
        std::vector<std::thread> workers;
        const std::size_t waiting = queue.size();  // read before a worker takes from it
        for (Connection& connection : m_connections)
            if (!connection.givenUp && workers.size() < waiting) {
                {
                    std::lock_guard lock(mutex);
                    ++running;
                }
                workers.emplace_back(work, std::ref(connection));
            }
        for (;;) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !events.empty() || running == 0; });
            if (events.empty())
                break;
            Event e = std::move(events.front());
            events.pop_front();
            lock.unlock();
            if (e.started) {
                if (!announced[e.index])
                    started(e.index);
                announced[e.index] = 1;
            } else if (e.fault.problem == RemoteProblem::None) {
                finished(e.index, e.sent);
            } else if (fault.problem == RemoteProblem::None ||
                       (fault.problem == RemoteProblem::Cancelled &&
                        e.fault.problem != RemoteProblem::Cancelled)) {
                // The first fault is the one to report, over the cancels it caused.
                fault = std::move(e.fault);
            }
        }
        for (std::thread& t : workers) t.join();
        if (fault.problem == RemoteProblem::None && cancel.load() && !queue.empty())
            fault.problem = RemoteProblem::Cancelled;
    }
    return fault;
}

}  // namespace trolvane::publish
