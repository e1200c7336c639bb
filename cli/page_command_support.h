// What the page subcommands share: the flags for the cart buttons and the link bar, reading
// the owner's files, naming a value that is too long, and the price list kept beside pages.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "catalogue/page_style.h"
#include "catalogue/price_list.h"
#include "catalogue/product_block.h"
#include "cli/cli.h"
#include "core/settings.h"

namespace trolvane::cli {

struct PageFlags {
    std::string linkBar;  // a file of the bar's lines
    bool noAdd = false;
    bool noDisplay = false;
    bool noBorders = false;
    std::string style;  // --style; empty: the kept page style
};

void addPageFlags(CLI::App& command, PageFlags& flags);

// `--style classic|current`: the page style of this run; without the flag the style kept in the
// choices file stands. addPageFlags and applyPageFlags take it in too.
void addStyleFlag(CLI::App& command, std::string& style);
void applyStyleFlag(Settings& s, const std::string& style);

// Tells that the stylesheet of the current style was written beside the pages; one that could
// not be written fails the command.
void reportStylesheet(Context& context, catalogue::StylesheetWrite write);

// Tells where the pages a script at `scriptAddress` prints look for the stylesheet, in the
// current style; nothing in the classic style.
void reportScriptStylesheet(Context& context, const Settings& s, std::string_view scriptAddress);

// Sets the product pages' common controls in the settings from the flags, as the Catalogs
// form's check boxes and link bar box do, and the page style.
void applyPageFlags(Settings& s, const PageFlags& flags);

// --allow-sub-cent: the owner's word that prices with more than two decimals go into the pages
// unrounded, as the cart charges them.
void addSubCentFlag(CLI::App& command, bool& allow);
// The error of a price under a cent written without that word; `where` leads it ("line 3 of
// products.txt: ").
std::string subCentRefused(const std::string& where, std::string_view price);

// The text of a file the owner hands the program, without its last line end; an error names
// the file as `what`.
std::string ownerFile(const std::string& file, const std::string& what);

// "the PRICE of product 2 has more than 8 characters ..."
std::string tooLong(catalogue::ProductKey key, std::optional<int> product = std::nullopt);

// Tells where the price list that a page command kept while the cart script checks prices
// is, and where it goes; a list that could not be written fails the command. Nothing when
// no list is kept.
void reportPriceList(Context& context, const catalogue::PriceListOutcome& list);

}  // namespace trolvane::cli
