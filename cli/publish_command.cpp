/*
 * Adds the check and publish commands. Check looks for faults in the shop folder and, on request,
 * at its public address. Publish builds a PublishRequest from the options, lets runPublish do the
 * work, shows progress through a callback and afterwards prints what was done or would be done.
 * Both open the shop first, since folder and settings are read from the context, and both finish
 * with checkLive when an address was given, except in a dry run. Output meant for the user goes to
 * context.out, and warnings and faults go to context.err.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>

#include "cgi/cart_script_job.h"
#include "cli/cli.h"
#include "publish/live_check.h"
#include "publish/publish_job.h"

namespace trolvane::cli {

namespace {

using namespace trolvane::publish;

// Filled by the parser and read when the callback runs. Apart from the folder, which is optional,
// an empty string means that the option was not given.
struct PublishOptions {
    std::optional<std::string> folder;  // DIR; none: the shop of the command
    std::string pagesTo, scriptsTo, shopUrl, identity, knownHosts, caFile, trustHost;
    bool dryRun = false, deleteGone = false, force = false, ignoreFaults = false;
    bool passwordStdin = false;
};

// Opens the shop in `folder`, the shop of the command when none is given.
void openShop(Context& context, const std::optional<std::string>& folder) {
    if (folder)
        context.openShop(*folder);
    else
        context.openShop();
}

// Checks the shop at `address` as shoppers meet it; throws when it found faults.
// With `probes`, a script that does not run is probed for the cause.
void checkLive(Context& context, const std::string& address, ProbePlacer* probes = nullptr) {
    // The folder and order settings come from the context, so the shop must have been opened
    // before this is called.
    const std::vector<LiveFault> faults =
        checkLiveShop({.folder = context.shop.folder,
                       .shopAddress = address,
                       .ordersFolder = context.shop.settings.ordersFolder,
                       .collectedOrdersFile = context.shop.settings.collectedOrdersFile,
                       .probes = probes});
    // The loop runs to its end before anything is thrown, so all faults are shown at once.
    // Warnings are printed too but do not make the check fail.
    bool failed = false;
    for (const LiveFault& f : faults) {
        context.err << (isWarning(f.kind) ? "Warning: " : "") << lineToTerminal(liveFaultText(f))
                    << '\n';
        failed = failed || !isWarning(f.kind);
    }
    if (failed)
        throw Error("the shop at " + address + " does not work as it should");
    context.out << "The shop at " << address << " answers as it should.\n";
}

// The width of the terminal `out` writes to; nothing when it is not one.
std::optional<std::size_t> terminalColumns(const std::ostream& out) {
    // An ostream does not reveal its file descriptor, so only std::cout itself is matched with
    // standard output. With another stream, or with output sent to a pipe or a file, there is no
    // width.
    if (&out != &std::cout || !::isatty(STDOUT_FILENO))
        return std::nullopt;
    // A terminal may report a width of 0. Widths of 0 and 1 are passed over for 80, which also
    // keeps the subtraction in fitted from reaching zero or wrapping.
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col;
    return 80;
}

// `line` cut to fit in `width` columns less one, so that the terminal does not wrap it;
// the end of the line, with the file's name, is what is kept.
std::string fitted(const std::string& line, std::size_t width) {
    // The length is counted in bytes, so a line with multi-byte characters may be cut sooner than
    // its columns require, but never later on that account. The width must be at least 1, or the
    // subtraction would wrap.
    const std::size_t room = width - 1;
    if (line.size() <= room)
        return line;
    // With so little room the dots would take up much of the line, so the beginning is shown
    // without them.
    if (room < 8)
        return line.substr(0, room);
    // Three places go to the dots. With a width of 20 there is room for 19 bytes; a line of 30 is
    // kept from byte 14 on, which gives 16 bytes and the dots.
    std::size_t from = line.size() - (room - 3);
    // UTF-8 continuation bytes have the form 10xxxxxx. Skipping them moves the cut to the start of
    // the next character, so the result can only get shorter.
    while (from < line.size() && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80)
        ++from;  // not within a UTF-8 character
    return "..." + line.substr(from);
}

// Prints the shop check's faults; true when there were none.
bool reportFaults(Context& context, const std::vector<ShopFault>& faults) {
    for (const ShopFault& f : faults) context.err << lineToTerminal(faultText(f)) << '\n';
    return faults.empty();
}

// Runs one publish from request to summary. Problems reported by runPublish become exceptions only
// after the swept and left-out files have been listed.
void publish(Context& context, const PublishOptions& o) {
    openShop(context, o.folder);
    PublishRequest request{.folder = context.shop.folder,
                           .pagesTo = o.pagesTo,
                           .scriptsTo = o.scriptsTo,
                           .dryRun = o.dryRun,
                           .deleteGone = o.deleteGone,
                           .force = o.force,
                           .ignoreFaults = o.ignoreFaults,
                           .ordersFolder = context.shop.settings.ordersFolder,
                           .login = {},
                           .scriptsPassword = {},
                           .shopAddress = o.shopUrl};
    request.login.identity = o.identity;
    request.login.knownHosts = o.knownHosts;
    request.login.caFile = o.caFile;
    if (o.passwordStdin) {
        // One password per login and host: a second server or login takes the next line,
        // and never the first server's password.
        std::getline(context.in, request.login.password);
        // The order of the test matters: a second line is read only when the scripts need a
        // password of their own. An empty line counts as given, because getline succeeds on it;
        // only the end of the input is an error.
        if (scriptsNeedOwnPassword(request) && !std::getline(context.in, request.scriptsPassword))
            throw Error(
                "--scripts-to names another server or login than --pages-to: give its "
                "password on the second line of the input (an empty line for none)",
                2);
    }
    // Called for a server whose key is not known; true means to go on. It captures context and the
    // options by reference, so the request must not be used after this function returns.
    request.login.trustNewHost = [&context, &o](const std::string& host,
                                                const std::string& fingerprint) {
        // With --trust-host the fingerprint alone decides and nothing is asked, so a key that
        // differs is refused even at a terminal.
        if (!o.trustHost.empty())
            return o.trustHost == fingerprint;
        context.out << "The server " << host << " is not known yet. Its key's fingerprint is\n  "
                    << fingerprint
                    << "\nCompare it with the one your hosting company gives. Trust it? [y/N] "
                    << std::flush;
        // The answer is read from the same input as the passwords, so with --password-stdin it is
        // the line after them. At the end of the input the answer stays empty, which counts as no.
        std::string answer;
        std::getline(context.in, answer);
        return answer == "y" || answer == "Y" || answer == "yes";
    };
    // Printed before runPublish starts, so the user sees the warning before the transfer.
    for (const std::string& plain : plainFtpTargets(request))
        context.err << "Warning: FTP sends the password and the files unencrypted to "
                    << lineToTerminal(plain)
                    << "; use sftp:// or ftps:// where the server offers it.\n";

    const std::string prefix = o.dryRun ? "would " : "";
    // On a terminal one line shows the file under way, written over; elsewhere (a log, a
    // pipe) each file has a line of its own.
    const std::optional<std::size_t> terminalWidth = terminalColumns(context.out);
    bool progressShown = false;
    const PublishResult result = runPublish(
        request, {.onAction =
                      [&](std::size_t number, std::size_t count, const Action& action) {
                          // A dry run prints its plan further down, after the result is known, so
                          // no progress is shown for it.
                          if (o.dryRun)
                              return;
                          const std::string line =
                              actionWord(action.kind) + ' ' + lineToTerminal(action.file.path) +
                              " (" + std::to_string(number) + '/' + std::to_string(count) + ")";
                          if (!terminalWidth) {
                              context.out << line << '\n' << std::flush;
                              return;
                          }
                          // The carriage return goes back to the start of the line and the escape
                          // sequence ESC[K clears what a longer line before it left behind. fitted
                          // keeps the text from wrapping; a wrapped line could not be written over
                          // this way.
                          context.out << '\r' << fitted(line, *terminalWidth) << "\x1b[K"
                                      << std::flush;
                          progressShown = true;
                      },
                  .cancel = nullptr});
    // Clears the last progress line, which has no newline, so that the summary does not run into
    // it.
    if (progressShown)
        context.out << "\r\x1b[K" << std::flush;
    // Swept uploads and left-out files are listed before the problem is looked at, so they are
    // shown for a failed run too.
    for (const std::string& part : result.swept)
        context.out << (o.dryRun ? "would remove" : "removed") << " the unfinished upload "
                    << lineToTerminal(part) << '\n';
    for (const LeftOut& left : result.leftOut)
        context.err << (o.dryRun ? "would leave out " : "left out ") << lineToTerminal(left.path)
                    << (left.reason == LeftOutReason::LinkLeavesFolder
                            ? ": a link leading out of the shop's folder\n"
                            : ": its name holds a control character\n");
    // The faults themselves are printed only for this problem; each problem, this one included,
    // then ends in the error below.
    if (result.problem == PublishProblem::ShopFaults)
        reportFaults(context, result.faults);
    if (result.problem != PublishProblem::None)
        throw Error(problemText(result, request));
    if (o.dryRun)
        for (const Action& action : result.plan.actions)
            context.out << prefix << actionWord(action.kind) << ' '
                        << lineToTerminal(action.file.path) << '\n';
    context.out << (o.dryRun ? "Would send " : "Sent ") << result.plan.actions.size()
                << (result.plan.actions.size() == 1 ? " change" : " changes") << "; "
                << result.plan.unchanged << " files unchanged";
    if (result.plan.keptOnServer)
        context.out << "; " << result.plan.keptOnServer
                    << " files gone from the folder stay on the server (--delete removes them)";
    context.out << ".\n";
    if (result.probe) {
        // The text goes to the normal output when the Perl the probe found is the one the scripts
        // name, and to the error stream when they differ. A different but usable Perl also gets
        // the settings command that would change it.
        const ScriptsProbe& probe = *result.probe;
        (probe.perl == probe.scriptsPerl ? context.out : context.err)
            << lineToTerminal(scriptsProbeText(result)) << '\n';
        if (!probe.perl.empty() && probe.perl != probe.scriptsPerl)
            context.err << "  trolvane-cli settings set PerlProgram=" << probe.perl << '\n';
        // Thrown after the summary, so the user has already seen what was sent, and before the
        // live check, which is then not made.
        if (probe.perl.empty())
            throw Error("the scripts were not sent: their folder runs no CGI script");
    }
    // Reached only when no problem was thrown above. The object whose pointer is passed is a
    // temporary that lives until the call returns, so checkLive must not keep the pointer.
    if (!o.shopUrl.empty() && !o.dryRun)
        checkLive(context, o.shopUrl, scriptsProbes(request).get());
}

}  // namespace

void addPublishCommands(CLI::App& app, Context& context) {
    auto* check = app.add_subcommand("check", "Check the shop in DIR before it is published");
    // The parser writes into the optional only when DIR is given; otherwise it stays empty and
    // openShop takes the shop of the command.
    auto folder = std::make_shared<std::optional<std::string>>();
    auto live = std::make_shared<std::string>();
    check->add_option("DIR", *folder, "The shop's folder (default: the current one)");
    check->add_option("--live", *live,
                      "Also check the published shop at this address (http(s)://host/path/)");
    check->callback([&context, folder, live] {
        openShop(context, *folder);
        // Only a warning: the check goes on and can still succeed.
        if (const std::string method = cardDetailsMailedInClear(context.shop.settings);
            !method.empty())
            context.err << "warning: the payment method \"" << method
                        << "\" mails the shoppers' card numbers to you in clear; write the cart "
                           "script with --encrypt-to your OpenPGP public key, or offer no card "
                           "payment by mail\n";
        // Faults in the folder end the command here, so the public address is checked only for a
        // shop whose folder has none.
        if (!reportFaults(context, checkShop(context.shop.folder)))
            throw Error("the shop has faults; mend them before publishing");
        context.out << "The shop in " << folder->value_or(".") << " is ready to publish.\n";
        if (!live->empty())
            checkLive(context, *live);
    });

    auto* cmd = app.add_subcommand(
        "publish", "Send the shop in DIR to the web server, only what changed since last time");
    // Shared with the callback because the options are parsed after this function has returned.
    auto o = std::make_shared<PublishOptions>();
    cmd->add_option("DIR", o->folder, "The shop's folder (default: the current one)");
    cmd->add_option("--pages-to", o->pagesTo,
                    "Folder for the pages and pictures: sftp://user@host[:port]/path, "
                    "ftps://… (explicit TLS) or ftp://… (unencrypted)")
        ->required();
    cmd->add_option("--scripts-to", o->scriptsTo,
                    "Folder for the scripts and the price list (default: the pages' folder)");
    cmd->add_option("--check", o->shopUrl,
                    "The shop's address (http(s)://host/path/): a test script must run in the "
                    "scripts' folder before a script is sent, and the shop is checked there "
                    "after publishing");
    cmd->add_flag("--dry-run", o->dryRun, "List what would be sent and deleted; change nothing");
    cmd->add_flag("--delete", o->deleteGone,
                  "Delete on the server the files published before that are gone from DIR");
    cmd->add_flag("--force", o->force, "Allow more than 50 deletes");
    cmd->add_flag("--ignore-faults", o->ignoreFaults,
                  "Publish although the shop check finds faults");
    cmd->add_option("--identity", o->identity,
                    "Private key file for SFTP (default: the agent and ~/.ssh)");
    cmd->add_option("--known-hosts", o->knownHosts,
                    "Known hosts file (default ~/.ssh/known_hosts)");
    cmd->add_option("--trust-host", o->trustHost,
                    "Trust a new server whose key has this fingerprint (SHA256:…) without asking");
    cmd->add_option("--ca-file", o->caFile, "Certificates to trust for FTPS");
    cmd->add_flag("--password-stdin", o->passwordStdin,
                  "Read the password (or the key's passphrase) from the first line of input; "
                  "when --scripts-to names another server or login, its password from the "
                  "second");
    cmd->callback([&context, o] { publish(context, *o); });
}

}  // namespace trolvane::cli
