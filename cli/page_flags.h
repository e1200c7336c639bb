// What the product and pages subcommands share: the flags for the cart buttons and the link
// bar, reading the owner's files, and naming a value that is too long.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "catalogue/product_block.h"
#include "cli/cli.h"
#include "core/settings.h"

namespace trolvane::cli {

struct PageFlags {
    std::string linkBar;  // a file of the bar's lines
    bool noAdd = false;
    bool noDisplay = false;
    bool noBorders = false;
};

void addPageFlags(CLI::App& command, PageFlags& flags);

// Sets the product pages' common controls in the settings from the flags, as the Catalogs
// form's check boxes and link bar box do.
void applyPageFlags(Settings& s, const PageFlags& flags);

// The text of a file the owner hands the program, without its last line end; an error names
// the file as `what`.
std::string ownerFile(const std::string& file, const std::string& what);

// "the PRICE of product 2 has more than 8 characters ..."
std::string tooLong(catalogue::ProductKey key, std::optional<int> product = std::nullopt);

}  // namespace trolvane::cli
