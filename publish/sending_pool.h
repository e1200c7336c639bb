// The connections a publish sends over: the one that listed the server and, while files are
// sent, up to kConnections in all, so that the server's answers to one file do not hold up the
// next.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "publish/publish_plan.h"
#include "publish/remote.h"

namespace trolvane::publish {

// Connections to a server used at once while sending.
inline constexpr std::size_t kConnections = 8;

// The first problem met while carrying out actions.
struct PoolFault {
    RemoteProblem problem = RemoteProblem::None;
    std::string detail;   // the server's or libcurl's words
    std::string hostKey;  // the fingerprint of a changed or refused key
};

class SendingPool {
  public:
    // `pages` and `scripts` (the same one for one target) made the listing; the others are
    // opened on the targets when needed and trust only the server keys known by then.
    SendingPool(Remote& pages, Remote& scripts, const Target& pagesTarget, const Login& pagesLogin,
                const Target& scriptsTarget, const Login& scriptsLogin);
    ~SendingPool();
    SendingPool(const SendingPool&) = delete;
    SendingPool& operator=(const SendingPool&) = delete;

    // Carries out `actions[begin, end)`, sending files as they are in `folder` now. `started`
    // comes before an action (once, although an action may be tried again on another
    // connection) and `finished` after one that succeeded, both on the calling thread. Once an
    // action fails, or `cancel` is set, no other is begun.
    PoolFault carryOut(const std::vector<Action>& actions, std::size_t begin, std::size_t end,
                       const std::filesystem::path& folder, const std::atomic<bool>& cancel,
                       const std::function<void(std::size_t index)>& started,
                       const std::function<void(std::size_t index, const Sent& sent)>& finished);

  private:
    struct Connection {
        Remote* pages;
        Remote* scripts;
        bool givenUp = false;  // it failed before it had done anything: the server takes fewer
    };
    std::vector<std::unique_ptr<Remote>> m_extra;
    std::vector<Connection> m_connections;
    // Whether a connection has done something, written only by the worker using it.
    std::unordered_map<const Remote*, char> m_proven;
};

}  // namespace trolvane::publish
