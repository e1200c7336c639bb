// The command-line front end: one function per subcommand registers itself on
// the application; runCli parses and runs.
#pragma once

#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

#include "core/products.h"
#include "core/settings.h"

namespace trolvane::cli {

// What every subcommand shares: the settings file in use and the output streams.
struct Context {
    std::string settingsFile;  // --settings; empty to locate it as the program does
    Settings settings;
    std::ostream& out;
    std::ostream& err;
    std::istream& in;  // what a subcommand reads besides files (the owner password)

    // Reads the settings file into `settings` (defaults when there is none).
    void loadSettings();
    // The same for a command given the shop's folder: unless --settings or --shop named the
    // settings file, that folder's own trolvane.ini, as if --shop had named the folder.
    void loadSettingsOf(const std::string& folder);
    // Writes `settings` back to the file they came from.
    void saveSettings();
};

// A failure a subcommand reports; runCli prints it and returns `exitCode`.
struct Error : std::runtime_error {
    explicit Error(const std::string& message, int code = 1)
        : std::runtime_error(message), exitCode(code) {}
    int exitCode;
};

// Text from the command line (UTF-8) as the program's bytes, and back.
std::string fromTerminal(const std::string& text);
std::string toTerminal(const std::string& bytes);
// One line for the terminal holding names from outside (files, addresses): control bytes,
// an escape among them, are shown as \xNN instead of reaching the terminal.
std::string lineToTerminal(const std::string& bytes);

// --orders-dir and --orders-group, which the cart and admin commands share: the one orders
// folder both scripts read, and the group that may read the orders too.
void addOrdersFolderOptions(CLI::App& command, std::optional<std::string>& folder,
                            std::optional<std::string>& group);
// Puts the given options into the settings; true when that changed them.
bool takeOrdersFolder(Settings& s, const std::optional<std::string>& folder,
                      const std::optional<std::string>& group);

void addSettingsCommand(CLI::App& app, Context& context);
void addCatalogueCommand(CLI::App& app, Context& context);
void addCartCommand(CLI::App& app, Context& context);
void addPaymentCommand(CLI::App& app, Context& context);
void addProductCommand(CLI::App& app, Context& context);
void addPagesCommand(CLI::App& app, Context& context);
void addPreviewCommand(CLI::App& app, Context& context);
void addInsertCartCommand(CLI::App& app, Context& context);
void addAdminCommand(CLI::App& app, Context& context);
void addExampleShopCommand(CLI::App& app, Context& context);
// check and publish
void addPublishCommands(CLI::App& app, Context& context);
void addProductsCommand(CLI::App& app, Context& context);

// The rows of the shop's product table (products.csv beside the settings file, which the
// command has loaded), for the page commands' --from-table; an error when it cannot be read or
// holds no products.
std::vector<Product> readShopTable(Context& context);

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           std::istream& in = std::cin);

}  // namespace trolvane::cli
