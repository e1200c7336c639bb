/*
 * Turns a command line into one run of a subcommand and an exit code, and holds helpers the
 * subcommands share. runCli sets up the options, hands its one Context to the subcommands and
 * parses; the chosen subcommand works during that parse and reports failure by throwing Error.
 * --shop moves the process's working directory, which runCli restores on return. Text is UTF-8 at
 * the terminal and Windows-1252 inside, hence the conversions.
 */
#include "cli/cli.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/encoding.h"
#include "core/shop.h"
#include "core/version.h"

namespace trolvane::cli {

void Context::openShop() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    // Without --shop the settings may also come from the per-user file (OwnOrUsers); a folder
    // named outright uses only its own, unless settingsFile names another.
    shop = shopFolder.empty()
               ? trolvane::openShop(here, here, ShopSettings::OwnOrUsers, settingsFile)
               : trolvane::openShop(shopFolder, here, ShopSettings::Own, settingsFile);
}

void Context::openShop(const std::string& folder) {
    std::error_code ec;
    shop = trolvane::openShop(folder, std::filesystem::current_path(ec), ShopSettings::Own,
                              settingsFile);
}

void Context::saveSettings() {
    // Writes the settings as they now stand, so flags laid over them for one run would be kept
    // too. A shop has to be open, as iniFile comes from it.
    if (!writeSettingsFile(shop.settings))
        throw Error("cannot write the settings file " + toTerminal(shop.settings.iniFile));
}

std::string fromTerminal(const std::string& text) {
    return utf8ToCp1252(text);
}
std::string toTerminal(const std::string& bytes) {
    return cp1252ToUtf8(bytes);
}

std::string lineToTerminal(const std::string& bytes) {
    // Those below 0x20, DEL, and the bytes Windows-1252 leaves undefined, which would become
    // C1 controls (DCS, OSC among them).
    constexpr std::string_view undefined = "\x81\x8D\x8F\x90\x9D";
    std::string shown;
    // Escaping comes before the conversion, while one byte is one character: in UTF-8, 0x81 can be
    // part of an ordinary letter. The cast matters where char is signed, as 0xE9 would then be
    // negative and pass for a control byte.
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || undefined.find(c) != std::string_view::npos) {
            // Room for the backslash, x, two digits and the closing zero: 0x1B becomes \x1B.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return toTerminal(shown);
}

void addOrdersFolderOptions(CLI::App& command, std::optional<std::string>& folder,
                            std::optional<std::string>& group) {
    command.add_option("--orders-dir", folder,
                       "Folder on the web server where both scripts keep the orders: a path "
                       "beginning with / as it stands, any other relative to the document root "
                       "(default " +
                           std::string(kDefaultOrdersFolder) +
                           "); it must lie outside the document root. The choice is kept");
    command.add_option("--orders-group", group,
                       "Group that may read the orders besides the web server's user (files "
                       "0640 instead of 0600); empty for none. The choice is kept");
}

bool takeOrdersFolder(Settings& s, const std::optional<std::string>& folder,
                      const std::optional<std::string>& group) {
    // Both are checked before either is stored, so a refused call changes nothing.
    for (const auto* text : {&folder, &group})
        if (*text && (*text)->find_first_of("\r\n") != std::string::npos)
            throw Error("a folder or group name is one line", 2);
    // An option not given keeps the stored value, which is already Windows-1252 and must not be
    // converted again. An empty --orders-group counts as given and clears the group.
    return setOrdersFolder(s, folder ? fromTerminal(*folder) : s.ordersFolder,
                           group ? fromTerminal(*group) : s.ordersGroup);
}

namespace {

// The working directory of the caller, back in place when a command is done.
class WorkingDirectoryKept {
  public:
    WorkingDirectoryKept() { m_saved = std::filesystem::current_path(m_error); }
    // Does nothing if the directory could not be read at the start. The error_code form reports
    // failure without throwing, which a destructor must not do.
    ~WorkingDirectoryKept() {
        if (!m_error)
            std::filesystem::current_path(m_saved, m_error);
    }
    WorkingDirectoryKept(const WorkingDirectoryKept&) = delete;
    WorkingDirectoryKept& operator=(const WorkingDirectoryKept&) = delete;

  private:
    std::filesystem::path m_saved;
    std::error_code m_error;
};

// --shop: the shop's folder, which also becomes the working directory (file names given
// relative are taken in it), and its trolvane.ini the settings file unless --settings names
// another.
void openShopFolder(Context& context, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw Error("the shop folder " + folder + " does not exist", 2);
    // Both paths are made absolute before the directory changes, or they would be taken in the new
    // one: from /home/a, --shop s --settings my.ini gives /home/a/s and /home/a/my.ini.
    context.shopFolder = fs::absolute(folder, ec).lexically_normal();
    if (!context.settingsFile.empty())
        context.settingsFile = fs::absolute(context.settingsFile, ec).string();
    fs::current_path(context.shopFolder, ec);
    if (ec)
        throw Error("cannot work in the shop folder " + folder + ": " + ec.message(), 2);
}

}  // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           std::istream& in) {
    const WorkingDirectoryKept kept;
    CLI::App app{
        "Trolvane command line: writes the shop's cart script and catalogue pages "
        "from the settings file.",
        "trolvane-cli"};
    app.set_version_flag("--version", std::string("trolvane-cli ") + kVersion);
    app.require_subcommand(1);
    Context context{
        .settingsFile = {}, .shopFolder = {}, .shop = {}, .out = out, .err = err, .in = in};
    app.add_option("--settings", context.settingsFile,
                   "Settings file to use instead of trolvane.ini in the current directory or "
                   "the per-user configuration directory");
    // Has to be added after --settings: CLI11 runs option callbacks in the order the options were
    // added, and openShopFolder needs settingsFile filled in.
    app.add_option_function<std::string>(
        "--shop", [&context](const std::string& folder) { openShopFolder(context, folder); },
        "The shop's folder, which holds its trolvane.ini, pages and scripts (default: the "
        "current directory); the command works in it, relative file names included");

    addSettingsCommand(app, context);
    addCatalogueCommand(app, context);
    addCartCommand(app, context);
    addPaymentCommand(app, context);
    addProductCommand(app, context);
    addPagesCommand(app, context);
    addPreviewCommand(app, context);
    addInsertCartCommand(app, context);
    addAdminCommand(app, context);
    addExampleShopCommand(app, context);
    addPublishCommands(app, context);
    addProductsCommand(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here as well; exit prints their text to `out` and returns 0.
        return app.exit(e, out, err);
    } catch (const Error& e) {
        err << "trolvane-cli: " << e.what() << '\n';
        return e.exitCode;
    }
    return 0;
}

}  // namespace trolvane::cli
