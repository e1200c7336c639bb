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
