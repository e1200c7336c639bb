#include "cli/cli.h"

#include "core/encoding.h"
#include "core/version.h"

namespace trolvane::cli {

void Context::loadSettings() {
    settings = Settings{};
    settings.iniFile = settingsFile;
    readSettingsFile(settings);
}

void Context::saveSettings() {
    if (!writeSettingsFile(settings))
        throw Error("cannot write the settings file " + toTerminal(settings.iniFile));
}

std::string fromTerminal(const std::string& text) {
    return utf8ToCp1252(text);
}
std::string toTerminal(const std::string& bytes) {
    return cp1252ToUtf8(bytes);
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
    for (const auto* text : {&folder, &group})
        if (*text && (*text)->find_first_of("\r\n") != std::string::npos)
            throw Error("a folder or group name is one line", 2);
    return setOrdersFolder(s, folder ? fromTerminal(*folder) : s.ordersFolder,
                           group ? fromTerminal(*group) : s.ordersGroup);
}

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           std::istream& in) {
    CLI::App app{
        "Trolvane command line: writes the shop's cart script and catalogue pages "
        "from the settings file.",
        "trolvane-cli"};
    app.set_version_flag("--version", std::string("trolvane-cli ") + kVersion);
    app.require_subcommand(1);
    Context context{.settingsFile = {}, .settings = {}, .out = out, .err = err, .in = in};
    app.add_option("--settings", context.settingsFile,
                   "Settings file to use instead of trolvane.ini in the current directory or "
                   "the per-user configuration directory");

    addSettingsCommand(app, context);
    addCatalogueCommand(app, context);
    addCartCommand(app, context);
    addProductCommand(app, context);
    addPagesCommand(app, context);
    addPreviewCommand(app, context);
    addInsertCartCommand(app, context);
    addAdminCommand(app, context);
    addProductsCommand(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err);
    } catch (const Error& e) {
        err << "trolvane-cli: " << e.what() << '\n';
        return e.exitCode;
    }
    return 0;
}

}  // namespace trolvane::cli
