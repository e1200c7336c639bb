// The command-line front end: one function per subcommand registers itself on
// the application; runCli parses and runs.
#pragma once

#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

#include "core/products.h"
#include "core/settings.h"
#include "core/shop.h"

namespace trolvane::cli {

// What every subcommand shares: the shop it works on and the output streams.
struct Context {
    std::string settingsFile;  // --settings; empty to take the shop's own
    // --shop, absolute; empty: the working directory, with the settings file located there
    std::filesystem::path shopFolder;
    Shop shop;  // filled by openShop
    std::ostream& out;
    std::ostream& err;
    std::istream& in;  // what a subcommand reads besides files (the owner password)

    // Opens the shop the command works on: the one --shop named, else the working directory.
    void openShop();
    // The same for a command given the shop's folder (a positional DIR): that folder is the
    // shop, as if --shop had named it.
    void openShop(const std::string& folder);
    // Writes the shop's settings back to the file they came from.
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

// The rows of the shop's product table (products.csv beside the settings file of the shop the
// command has opened), for the page commands' --from-table; an error when it cannot be read or
// holds no products.
std::vector<Product> readShopTable(Context& context);

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           std::istream& in = std::cin);

}  // namespace trolvane::cli
