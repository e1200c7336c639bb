/*
 * Adds the admin subcommand, which writes the sales administration page and its script from the
 * shop's settings. The command line fills an AdminOptions; the callback checks that a source for
 * the password was named and calls runAdmin, which lays the options over the settings, saves a
 * changed choice, reads the password and lets writeAdminFiles do the writing. Failures become an
 * Error with a message for the user, and success is reported with what to transfer to the web
 * server.
 */
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "admin/admin_job.h"
#include "cli/cli.h"
#include "cli/page_command_support.h"
#include "core/atomic_file.h"

namespace trolvane::cli {

namespace {

// An empty string stands for an option that was not given, and runAdmin then leaves the matching
// setting alone. The orders folder and group are optionals instead, which can tell an empty text
// from an option left out.
struct AdminOptions {
    std::string output;
    std::string pageDir = ".";
    std::string server, cgiAddress, organization, email;
    bool passwordStdin = false;
    std::string passwordFile;
    std::optional<std::string> ordersDir, ordersGroup;
    std::string style;
    std::string sessionBinding;  // "address", "none" or not given
};

// The first line of `text`, without its line end.
std::string firstLine(const std::string& text) {
    // Without a '\n', find returns npos and substr takes the whole text. In "abc\r\ndef" the cut
    // falls at 4 and leaves "abc\r", whose '\r' is dropped next.
    std::string line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

// The owner password, from standard input or a file, never from the command line.
std::string ownerPassword(Context& context, const AdminOptions& o) {
    // getline has already taken off the '\n', so firstLine has only the '\r' of a Windows line end
    // to remove. Standard input without a line gives an empty password.
    if (o.passwordStdin) {
        std::string line;
        std::getline(context.in, line);
        return fromTerminal(firstLine(line));
    }
    // A file that cannot be read is an error of its own, so it is not mistaken for an empty
    // password.
    const std::optional<std::string> text = readWholeFile(o.passwordFile);
    if (!text)
        throw Error("cannot read the password file " + o.passwordFile);
    return fromTerminal(firstLine(*text));
}

// Gives the reason that runAdmin puts into its error when writeAdminFiles refuses the password.
// None has no message and yields an empty string.
std::string passwordFaultText(AdminPasswordFault fault) {
    switch (fault) {
        case AdminPasswordFault::Empty:
            return "the owner password is empty; anybody could read and change the orders";
        case AdminPasswordFault::HoldsAmpersand:
            return "the owner password holds '&', which the script could never match";
        case AdminPasswordFault::TooLong:
            return "the owner password is longer than " + std::to_string(kMaxAdminPassword) +
                   " characters";
        case AdminPasswordFault::None:
            break;
    }
    return {};
}

void runAdmin(Context& context, const AdminOptions& o) {
    context.openShop();
    Settings& s = context.shop.settings;
    if (o.server == "unix")
        s.webServer = ServerKind::Unix;
    else if (o.server == "nt")
        s.webServer = ServerKind::WindowsNT;
    if (!o.cgiAddress.empty())
        s.adminScriptAddress = fromTerminal(o.cgiAddress);
    if (!o.organization.empty())
        s.shopName = fromTerminal(o.organization);
    if (!o.email.empty())
        s.enquiryEmail = fromTerminal(o.email);
    applyStyleFlag(s, o.style);
    // The cart script records the orders where this script reads them.
    bool changed = takeOrdersFolder(s, o.ordersDir, o.ordersGroup);
    if (!o.sessionBinding.empty()) {
        // Only a real change asks for a save: "address" given while sessions are bound already
        // leaves `changed` as it was.
        const bool bound = o.sessionBinding == "address";
        changed = changed || bound != s.adminSessionBoundToAddress;
        s.adminSessionBoundToAddress = bound;
    }
    // The save comes before the password is read and the files are written, so a changed choice
    // stays kept even when one of those steps fails.
    if (changed)
        context.saveSettings();

    const std::string password = ownerPassword(context, o);
    const std::filesystem::path page = std::filesystem::path(o.pageDir) / kAdminPageName;
    // The script's path is passed as a function, so it is resolved only when writeAdminFiles calls
    // for it. `page` serves the messages alone.
    const AdminFilesResult result = writeAdminFiles(s, password, context.shop.file(o.pageDir),
                                                    [&] { return context.shop.file(o.output); });
    switch (result.error) {
        case AdminFilesError::None:
            break;
        case AdminFilesError::PasswordRefused:
            throw Error(passwordFaultText(result.passwordFault));
        case AdminFilesError::PageNotWritten:
            throw Error("cannot write " + page.string());
        case AdminFilesError::NoScriptChosen:  // the script's file is a required option
            break;
        case AdminFilesError::DigestFailed:
            throw Error("the password digest could not be made or confirmed by perl; " + o.output +
                        " was not written");
        case AdminFilesError::ScriptNotWritten:
            throw Error("cannot write " + o.output + "; it is left as it was");
    }
    context.out << "Wrote the administration page " << page.string() << " and its script "
                << o.output << ". Transfer them to the web server in ASCII mode"
                << (s.webServer == ServerKind::Unix ? " and make the script executable (chmod 755)."
                                                    : ".")
                << '\n';
    reportScriptStylesheet(context, s, s.adminScriptAddress);
}

}  // namespace

void addAdminCommand(CLI::App& app, Context& context) {
    auto* admin = app.add_subcommand(
        "admin", "Write the sales administration page (salesadm.html) and its script");
    // The options are bound to fields of this object and filled after this function has returned,
    // so the callback holds a shared pointer that keeps it alive. The context is held by reference
    // and must outlive the app.
    auto o = std::make_shared<AdminOptions>();
    admin->add_option("-o,--output", o->output, "Administration script file to write")->required();
    admin->add_option("--page-dir", o->pageDir,
                      "Folder that receives salesadm.html (default: the current folder)");
    admin
        ->add_option("--server", o->server,
                     "Web server type; the settings' default (UNIX) when not given")
        ->check(CLI::IsMember({"unix", "nt"}));
    admin->add_option("--cgi-address", o->cgiAddress,
                      "Address the page posts to (the settings' AdminCGIfile by default)");
    admin->add_option("--organization", o->organization, "Organization (Owner_name)");
    admin->add_option("--email", o->email, "Enquiry e-mail address (QueryEmail)");
    auto* fromStdin = admin->add_flag("--password-stdin", o->passwordStdin,
                                      "Read the owner password from the first line of stdin");
    auto* fromFile = admin->add_option("--password-file", o->passwordFile,
                                       "Read the owner password from the first line of FILE");
    fromStdin->excludes(fromFile);
    addOrdersFolderOptions(*admin, o->ordersDir, o->ordersGroup);
    addStyleFlag(*admin, o->style);
    admin
        ->add_option("--session-binding", o->sessionBinding,
                     "address: a sign-in holds only at the address (IPv6: the /64 network) it "
                     "was made from (the default); none: for owners whose address changes. "
                     "Kept for the next run")
        ->check(CLI::IsMember({"address", "none"}));
    // The parser refuses both password options together but lets a command line with neither pass,
    // so that case is caught here. Errors about the command line itself carry 2; those of the run
    // in runAdmin leave it out.
    admin->callback([&context, o] {
        if (!o->passwordStdin && o->passwordFile.empty())
            throw Error("give the owner password with --password-stdin or --password-file", 2);
        runAdmin(context, *o);
    });
}

}  // namespace trolvane::cli
