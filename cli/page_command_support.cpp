/*
 * Holds the steps that the page-writing subcommands share. The add functions bind flags to
 * variables while the command line is set up, and the apply functions carry the parsed values into
 * the shop's settings before pages are made. The report functions run after the writing: they tell
 * the owner which companion files to transfer, or throw when such a file could not be kept
 * although the page was. The rest read the owner's files and word refusals.
 */
#include "cli/page_command_support.h"

#include "catalogue/product_page.h"
#include "core/atomic_file.h"
#include "core/encoding.h"
#include "core/page_style.h"

namespace trolvane::cli {

void addPageFlags(CLI::App& command, PageFlags& flags) {
    command.add_option("--link-bar", flags.linkBar,
                       "File of HTML lines for the bottom link bar of the pages");
    command.add_flag("--no-add", flags.noAdd, "No add-to-cart button");
    command.add_flag("--no-display", flags.noDisplay, "No display-cart button");
    command.add_flag("--no-borders", flags.noBorders, "Button images without a border");
    addStyleFlag(command, flags.style);
}

// Buttons, borders and link bar follow the flags alone, whatever the settings held before: an
// absent --no-add switches the Add button on, and without --link-bar the bar is emptied. The style
// is the exception, as applyStyleFlag leaves it alone when its flag is absent.
void applyPageFlags(Settings& s, const PageFlags& flags) {
    s.addToCart = !flags.noAdd;
    s.showContents = !flags.noDisplay;
    s.showBorders = !flags.noBorders;
    applyStyleFlag(s, flags.style);
    s.bottomLinkBar.clear();
    if (!flags.linkBar.empty())
        s.bottomLinkBar = catalogue::linkBarFromBox(ownerFile(flags.linkBar, "link bar file"));
}

void addSubCentFlag(CLI::App& command, bool& allow) {
    command.add_flag("--allow-sub-cent", allow,
                     "Allow prices with more than two decimals; the cart charges them unrounded");
}

std::string subCentRefused(const std::string& where, std::string_view price) {
    return where + "the price \"" + toTerminal(std::string(price)) +
           "\" has more than two decimals; pass --allow-sub-cent to charge it unrounded";
}

void addStyleFlag(CLI::App& command, std::string& style) {
    command
        .add_option("--style", style,
                    "Page style: classic (the pages as laid down) or current (a stylesheet of "
                    "our own, labelled fields, fit for a phone)")
        ->check(CLI::IsMember({"classic", "current"}));
}

void applyStyleFlag(Settings& s, const std::string& style) {
    // Anything but "current" counts as classic here. That holds because addStyleFlag lets the
    // parser accept only the two words, so a third style has to be added in both places.
    if (!style.empty())
        s.pageStyle = style == "current" ? PageStyle::Current : PageStyle::Classic;
}

void reportStylesheet(Context& context, catalogue::StylesheetWrite write) {
    switch (write) {
        case catalogue::StylesheetWrite::NotNeeded:
            return;
        case catalogue::StylesheetWrite::NotWritten:
            // The page itself is in place at this point; the command still fails, so that the
            // owner does not transfer it without its stylesheet.
            throw Error(std::string("the page was written, but its stylesheet ") +
                        catalogue::kShopStylesheetFile +
                        " could not be written beside it; the page shows unstyled until it is");
        case catalogue::StylesheetWrite::Written:
            context.out << "Stylesheet written beside it: " << catalogue::kShopStylesheetFile
                        << ". Transfer it with the pages.\n";
            return;
    }
}

void reportScriptStylesheet(Context& context, const Settings& s, std::string_view scriptAddress) {
    if (s.pageStyle != PageStyle::Current)
        return;
    context.out << "Its pages link to the stylesheet at "
                << toTerminal(stylesheetAddressFromScript(scriptAddress, s.refreshAddress))
                << ", which the page commands write beside the pages in the current style.\n";
}

std::string ownerFile(const std::string& file, const std::string& what) {
    const std::optional<std::string> bytes = readWholeFile(file);
    if (!bytes)
        throw Error("cannot read the " + what + " " + file);
    // The bytes are converted to Windows-1252 first, so callers get text in that encoding and not
    // in the file's own.
    std::string text = fileTextToCp1252(*bytes);
    // The line feed goes first and then a carriage return before it, so that one line end is
    // dropped in either form. Text ending in two line ends keeps the first of them, and an empty
    // text stays empty.
    if (text.ends_with('\n'))
        text.pop_back();
    if (text.ends_with('\r'))
        text.pop_back();
    return text;
}

std::string tooLong(catalogue::ProductKey key, std::optional<int> product) {
    const catalogue::ProductKeyInfo& info = catalogue::keyInfo(key);
    // Products are counted from 0 inside the program and from 1 for the owner, so product 1 reads
    // "of product 2". Without a product the phrase is left out.
    const std::string of = product ? " of product " + std::to_string(*product + 1) : "";
    return "the " + std::string(info.name) + of + " has more than " + std::to_string(info.limit) +
           " characters, which would be cut short in the order; shorten it";
}

// Says nothing when no list is kept or there are no pages for it. In both cases that throw, the
// page has been written already, and the message says what the cart script will do until the list
// is put right.
void reportPriceList(Context& context, const catalogue::PriceListOutcome& list) {
    const std::string file = toTerminal(pathText(list.file));
    switch (list.write) {
        case catalogue::PriceListWrite::NotKept:
        case catalogue::PriceListWrite::NoPages:
            return;
        case catalogue::PriceListWrite::NotWritten:
            throw Error("the page was written, but its price list " + file +
                        " could not be written; the cart script refuses the page's products "
                        "until it finds them there");
        case catalogue::PriceListWrite::Conflict:
            throw Error("the page was written, but its price list " + file +
                        " was kept as it was: " +
                        toTerminal(catalogue::priceConflictsText(list.conflicts)) +
                        "; the cart script takes a product at one price only, so give it the "
                        "same price on every page and write the pages again");
        case catalogue::PriceListWrite::Written:
            context.out << "Price list: " << file
                        << ". Transfer it in ASCII mode into the folder of the cart script, "
                           "which takes orders only at the prices it lists.\n";
            return;
    }
}

}  // namespace trolvane::cli
