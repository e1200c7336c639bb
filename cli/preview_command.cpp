/*
 * Runs a shop on this computer until it is interrupted, or shows the mails its preview has kept.
 * The callback chooses between serve and listInbox, and both open the shop through the same
 * helper. serve blocks the stop signals, starts the preview, prints the addresses and, if asked,
 * opens a browser, then waits for a signal. listInbox starts no server: it reads the inbox
 * belonging to the shop's folder and prints a list or a single mail.
 */
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include <spawn.h>
#include <sys/wait.h>

#include "cli/cli.h"
#include "preview/inbox.h"
#include "preview/preview_job.h"

// Passed on to the opener, so that it runs with this program's environment, such as the desktop
// session's variables.
extern char** environ;

namespace trolvane::cli {

namespace {

namespace fs = std::filesystem;
using namespace trolvane::preview;

struct PreviewOptions {
    std::optional<std::string> folder;  // DIR; none: the shop of the command
    int port = 8400;
    bool open = false;
    bool inbox = false;
    // Counts from 1; 0 means that no mail was asked for.
    int show = 0;
};

// Opens the shop the options name.
void openShop(Context& context, const PreviewOptions& o) {
    if (o.folder)
        context.openShop(*o.folder);
    else
        context.openShop();
}

void listInbox(Context& context, const PreviewOptions& o) {
    openShop(context, o);
    const std::string shown = o.folder.value_or(".");
    const std::vector<InboxMail> mails = readInbox(previewPlace(context.shop.folder).inbox());
    if (o.show > 0) {
        // Must come before the lookup below, which takes mail N from index N - 1: with three
        // mails, 3 is the last one accepted, and an empty inbox refuses each number.
        if (static_cast<std::size_t>(o.show) > mails.size())
            throw Error("the preview inbox of " + shown + " holds " + std::to_string(mails.size()) +
                        " mails; there is no mail " + std::to_string(o.show));
        context.out << toTerminal(mailText(mails[static_cast<std::size_t>(o.show) - 1]));
        return;
    }
    if (mails.empty()) {
        context.out << "The preview inbox of " << shown << " is empty.\n";
        return;
    }
    for (std::size_t n = 0; n < mails.size(); ++n)
        context.out << lineToTerminal(inboxLine(n + 1, mails[n])) << '\n';
}

// False when the desktop's opener could not start or found no browser.
bool openInBrowser(const std::string& address) {
    // The address is passed as one argument without a shell, so characters such as & in it need no
    // quoting. The list must end with a null pointer.
    const char* argv[] = {"xdg-open", address.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv),
                     environ) != 0)
        return false;
    int status = 0;
    // Waits for the opener to end, which also collects the child process. Success needs a normal
    // exit with status 0; an opener ended by a signal counts as a failure.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Serves until the command is interrupted or terminated.
void serve(Context& context, const PreviewOptions& o) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the server's threads start, so that they never take the signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    openShop(context, o);
    const Shop& shop = context.shop;
    const PreviewSession session = startPreview(shop.folder, o.port, shop.settings);
    if (session.problem != PreviewProblem::None) {
        // With no server to wait for, the signals get their usual effect back before the error
        // leaves this function.
        pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
        throw Error(problemText(session.problem, o.folder.value_or("."), o.port));
    }
    for (const std::string& script : session.shop.skipped)
        context.out << "Not previewed: " << lineToTerminal(script)
                    << " (a script the settings do not write, whose mail could not be kept "
                       "local)\n";
    // The folder named as the owner can use it from anywhere: the shop's own with --shop.
    const std::string folder = o.folder.value_or(shop.folder.string());
    context.out << "Previewing " << folder << " at " << session.server->address() << '\n'
                << "Open " << session.pageAddress << " in your browser.\n"
                << "That is the catalogue; every page of the shop is listed at "
                << session.server->address() << '\n'
                << "The shop's mails go to the preview inbox: trolvane-cli preview --inbox "
                << folder << '\n'
                << "Press Ctrl+C to stop." << std::endl;
    // The addresses were flushed to the output above, so the owner sees them while the opener
    // runs. If it fails, a hint is added and the preview goes on.
    if (o.open && !openInBrowser(session.pageAddress))
        context.out << "No web browser could be started. Open this address in your browser: "
                    << session.pageAddress << std::endl;
    int signal = 0;
    // Takes one of the two blocked signals instead of letting it end the process. A Ctrl+C pressed
    // during the start stays pending and is taken here at once. The session holds the server, so
    // it must stay alive until this returns.
    sigwait(&stopSignals, &signal);
    context.out << "Preview stopped." << std::endl;
}

}  // namespace

void addPreviewCommand(CLI::App& app, Context& context) {
    auto* preview = app.add_subcommand(
        "preview", "Run the shop in DIR on this computer, its mails kept in a local inbox");
    auto options = std::make_shared<PreviewOptions>();
    preview->add_option("DIR", options->folder, "The shop's folder (default: the current one)");
    preview
        ->add_option("--port", options->port,
                     "Port on 127.0.0.1 to serve on (default 8400; 0 for any free port)")
        ->check(CLI::Range(0, 65535));
    preview->add_flag("--open", options->open, "Open the shop in the default browser");
    preview->add_flag("--inbox", options->inbox, "List the mails in the preview inbox and exit");
    preview->add_option("--show", options->show, "Print mail N of the inbox and exit")
        ->check(CLI::PositiveNumber);
    preview->callback([&context, options] {
        // --show is enough without --inbox. The parser accepts only positive numbers for it, so a
        // value above 0 means that the option was given.
        if (options->inbox || options->show > 0)
            listInbox(context, *options);
        else
            serve(context, *options);
    });
}

}  // namespace trolvane::cli
