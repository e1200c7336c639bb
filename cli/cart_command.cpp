/*
 * Adds the cart subcommand, which writes the shopping cart script, and the payment subcommand,
 * which stores the payment provider's secrets. For the cart, runCart works in a fixed order: it
 * applies the choices that are kept and saves them, then applies the values for this run, then
 * writes the script and turns the result into errors, warnings and advice on what to transfer. The
 * payment command shares no options with it, but fills the file that runCart's report on paying
 * online tells the user to transfer.
 */
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "cgi/cart_script_job.h"
#include "cli/cli.h"
#include "cli/page_command_support.h"
#include "core/encoding.h"
#include "core/price_list_file.h"

namespace trolvane::cli {

namespace {

// Paired flags such as checkPrices and noCheckPrices make three states: on, off, and neither,
// which leaves the setting alone. The optionals tell an option left out from one given as 0 or as
// empty text; 0 is a valid limit for the acknowledgement mails.
struct CartOptions {
    std::string output;
    std::string language = "English";
    std::string server;
    bool hideCatNo = false;
    bool recordOrders = false;
    std::optional<std::string> ordersDir, ordersGroup;
    // Either changes the choice of checking prices and keeps it in the settings.
    bool checkPrices = false;
    bool noCheckPrices = false;
    std::string encryptTo;  // the owner's exported OpenPGP public key
    std::optional<int> acknowledgementsPerHour;
    std::optional<int> acknowledgementsShopPerHour;  // kept in the settings
    // Either changes the choice of reading the stock list and keeps it.
    bool stockList = false;
    bool noStockList = false;
    std::string style;
    // Either changes the choice of taxing each product at its own rate and keeps it.
    bool taxPerProduct = false;
    bool noTaxPerProduct = false;
    bool pricesIncludeTax = false;
    // Paying on the provider's page, kept as the other choices.
    std::string payOnline;
    bool noPayOnline = false;
    std::string payMode;
    std::optional<std::string> currency, scriptUrl;
};

// Why the choice of paying online cannot be written, as the command says it.
std::string payOnlineRefusalText(PayOnlineRefusal refusal) {
    // Each text is the first half of a message, to which runCart adds "; no script was written".
    // None gives an empty string, and runCart does not ask for it.
    switch (refusal) {
        case PayOnlineRefusal::UnknownProvider:
            return "paying online is offered with stripe only so far";
        case PayOnlineRefusal::NoPriceCheck:
            return "paying online needs the price check (--check-prices): without it the "
                   "shopper's cart cookie would set the amount charged";
        case PayOnlineRefusal::NoOrderRecords:
            return "paying online needs the orders recorded (--record-orders): each order waits "
                   "for its payment in the orders folder";
        case PayOnlineRefusal::ChargeToBeCalculated:
            return "paying online needs every charge known: a tax or delivery charge of -1 (to "
                   "be calculated later) leaves the amount to pay open";
        case PayOnlineRefusal::TaxPerProduct:
            return "paying online does not take tax per product yet (--no-tax-per-product)";
        case PayOnlineRefusal::BadCurrency:
            return "paying online needs --currency, an ISO 4217 code in capitals of a currency of "
                   "two decimals or none, such as EUR or JPY";
        case PayOnlineRefusal::NotHttps:
            return "paying online needs --script-url, the cart script's https:// address, "
                   "which the provider returns the shopper to";
        case PayOnlineRefusal::None:
            break;
    }
    return {};
}

// Applies the options about paying online to the settings and returns whether one of the four
// values now differs, which tells runCart to save. Options left out keep their settings, so a
// single value can be changed on its own; --no-pay-online clears the provider but keeps mode,
// currency and address for a later return.
bool takePayOnline(Settings& s, const CartOptions& o) {
    // Comparing with a copy at the end means that repeating a kept value is no change: "test"
    // given while payLive is false returns false.
    const Settings before = s;
    if (o.noPayOnline)
        s.payOnline.clear();
    if (!o.payOnline.empty())
        s.payOnline = o.payOnline;
    // The parser admits only "test" and "live", so whatever is not "live" here is "test".
    if (!o.payMode.empty())
        s.payLive = o.payMode == "live";
    if (o.currency)
        s.payCurrency = *o.currency;
    if (o.scriptUrl)
        s.payScriptUrl = *o.scriptUrl;
    return s.payOnline != before.payOnline || s.payLive != before.payLive ||
           s.payCurrency != before.payCurrency || s.payScriptUrl != before.payScriptUrl;
}

void runCart(Context& context, const CartOptions& o) {
    // Checked before the shop is opened, so a misspelt language ends the run with no setting
    // touched.
    const std::optional<Language> language = languageNamed(o.language);
    if (!language)
        throw Error("unknown language '" + o.language + "'", 2);

    context.openShop();
    Settings& s = context.shop.settings;
    // The page commands keep the price list while the choice is on, so it is kept for them.
    bool changed = false;
    // The parser refuses both flags together, so checkPrices alone says which one was given. With
    // --no-check-prices and the setting on, false differs from true and the setting goes off; with
    // neither flag, the first test fails and the setting stays.
    if ((o.checkPrices || o.noCheckPrices) && o.checkPrices != s.checkPrices) {
        s.checkPrices = o.checkPrices;
        changed = true;
    }
    // The pages post each product's rate only while the choice is on, so it is kept for them.
    if (o.taxPerProduct || o.noTaxPerProduct) {
        // Prices that include tax have a meaning only with tax per product, so the two are set
        // together. --tax-per-product without --prices-include-tax sets the second to false even
        // if an earlier run had turned it on, and --no-tax-per-product clears both.
        const bool gross = o.taxPerProduct && o.pricesIncludeTax;
        if (o.taxPerProduct != s.taxPerProduct || gross != s.pricesIncludeTax) {
            s.taxPerProduct = o.taxPerProduct;
            s.pricesIncludeTax = gross;
            changed = true;
        }
    }
    // Works as the price check above: the positive flag holds the wanted value, and a save follows
    // only if the setting differs.
    if ((o.stockList || o.noStockList) && o.stockList != s.stockList) {
        s.stockList = o.stockList;
        changed = true;
    }
    // Unlike acknowledgementsPerHour, which is applied after the save, the limit for the whole
    // shop is a kept choice and belongs before it.
    if (o.acknowledgementsShopPerHour &&
        *o.acknowledgementsShopPerHour != s.acknowledgementsShopPerHour) {
        s.acknowledgementsShopPerHour = *o.acknowledgementsShopPerHour;
        changed = true;
    }
    // The administration script reads the orders where the cart script keeps them.
    changed = takeOrdersFolder(s, o.ordersDir, o.ordersGroup) || changed;
    // The call stands to the left of ||, as takeOrdersFolder does above. With `changed` first, a
    // change made earlier would end the evaluation there and the options would not be applied at
    // all.
    changed = takePayOnline(s, o) || changed;
    // Must stay below the kept choices and above the values for this run: the assignments that
    // follow would otherwise be saved as the shop's settings whenever another choice changed.
    if (changed)
        context.saveSettings();
    // From here on the settings are changed in memory for the script about to be written; the save
    // above did not include these values.
    s.language = *language;
    if (o.server == "unix")
        s.webServer = ServerKind::Unix;
    else if (o.server == "nt")
        s.webServer = ServerKind::WindowsNT;
    // This flag and --record-orders can only turn their setting on. Left out, they leave a choice
    // that the settings already hold.
    if (o.hideCatNo)
        s.hideCatalogueNumbers = true;
    if (o.recordOrders)
        s.recordOrders = true;
    if (!o.encryptTo.empty())
        s.orderMailKey = o.encryptTo;
    if (o.acknowledgementsPerHour)
        s.acknowledgementsPerHour = *o.acknowledgementsPerHour;
    applyStyleFlag(s, o.style);

    // One call writes the script and reports on its companions too: `written` has a separate
    // outcome for paying online, the orders folder, the public key, the script and the price list.
    // The checks below go through them in turn, and the first that fails ends the command.
    const CartScriptWrite written = writeCartScriptFile(s, context.shop.file(o.output));
    if (written.payOnline != PayOnlineRefusal::None)
        throw Error(payOnlineRefusalText(written.payOnline) + "; no script was written");
    if (written.ordersFolderServed)
        throw Error("the orders folder " + s.ordersFolder +
                    " lies inside the web server's document root, which would hand the orders "
                    "to anyone: give --orders-dir a folder beginning with ../ or an absolute "
                    "path outside the document root");
    // Derived from the script's own path, so the error and the report further down name the same
    // file.
    const std::string keyFile = orderMailKeyPath(o.output).string();
    // None means that there is no key to place and Placed that it was written; both go on to the
    // outcome of the script.
    switch (written.key) {
        case OrderMailKey::Unreadable:
            throw Error("cannot read the public key " + s.orderMailKey);
        case OrderMailKey::NotAPublicKey:
            throw Error(s.orderMailKey +
                        " holds no OpenPGP public key (export it with gpg --export --armor; "
                        "a secret key is never written beside the script)");
        case OrderMailKey::NotWritten:
            throw Error("cannot write the public key to " + keyFile);
        case OrderMailKey::None:
        case OrderMailKey::Placed:
            break;
    }
    // The two failures are told apart: a file that could not be opened is reported with the
    // system's reason, one that failed during writing without it.
    switch (written.script) {
        case FileWrite::NotCreated:
            throw Error("cannot open " + o.output + " for writing: " + std::strerror(errno));
        case FileWrite::NotWritten:
            throw Error("writing " + o.output + " failed");
        case FileWrite::Written:
            break;
    }
    context.out << "Wrote the cart script " << o.output
                << ". Transfer it to the web server in ASCII mode"
                << (s.webServer == ServerKind::Unix ? " and make it executable (chmod 755)." : ".")
                << '\n';
    // Past this point the script has been written, so what follows only reports and warns; it
    // throws no further error of its own.
    reportScriptStylesheet(context, s, s.cartScriptAddress);
    if (written.key == OrderMailKey::Placed)
        context.out << "It encrypts the order mails to the shop owner with the public key "
                       "written to "
                    << keyFile
                    << ": transfer that file into the folder of the cart script. The server "
                       "needs gpg.\n";
    // Looks at the settings after --encrypt-to has been applied, so a key given in this run
    // counts. An empty name means that no payment method calls for the warning.
    if (const std::string method = cardDetailsMailedInClear(s); !method.empty())
        context.err << "warning: the payment method \"" << method
                    << "\" mails the shoppers' card numbers to you in clear; give --encrypt-to "
                       "your OpenPGP public key, or offer no card payment by mail\n";
    if (s.stockList)
        context.out << "It refuses to add an item that the stock list of the sales "
                       "administration (supply.txt in the orders folder) marks out of stock.\n";
    // Tests the setting and not the option, so the advice is repeated in each run while paying
    // online is kept on, even if the command line does not mention it.
    if (!s.payOnline.empty())
        context.out << "It offers paying online (" << s.payOnline << ", "
                    << (s.payLive ? "live" : "test") << " mode). Put the keys into "
                    << kPaymentConfFile
                    << " with `trolvane-cli payment set-secret secret_key --secret-stdin` and "
                       "`... webhook_secret ...`, transfer it into the orders folder (mode 0600), "
                       "and register "
                    << s.payScriptUrl
                    << "?sc_action=pay_notify as the notification address at the provider.\n";
    // A price list that was not written, or was kept because of a conflict, is a warning on the
    // error stream and not an Error: the cart script stands, but the list needs the user's
    // attention before it is transferred.
    if (s.checkPrices) {
        const catalogue::PriceListOutcome& list = written.priceList;
        context.out << "It takes orders only at the prices of the catalogue pages, listed in "
                    << kPriceListFile
                    << " beside the pages, made from the pages in its folder now and again by "
                       "the page commands, the preview and publish: transfer that file in ASCII "
                       "mode into the folder of the cart script, and again after every change of "
                       "a page.\n";
        if (list.write == catalogue::PriceListWrite::NotWritten)
            context.err << "warning: the price list " << toTerminal(pathText(list.file))
                        << " could not be written\n";
        if (list.write == catalogue::PriceListWrite::Conflict)
            context.err << "warning: the price list " << toTerminal(pathText(list.file))
                        << " was kept as it was: "
                        << toTerminal(catalogue::priceConflictsText(list.conflicts))
                        << "; give the product the same price on every page\n";
    }
}

}  // namespace

void addCartCommand(CLI::App& app, Context& context) {
    auto* cart = app.add_subcommand("cart", "Write the shopping cart script from the settings");
    // Parsing happens after this function returns and writes into these fields, so the callback
    // shares ownership of them.
    auto options = std::make_shared<CartOptions>();
    cart->add_option("-o,--output", options->output, "Cart script file to write")->required();
    // Built from kLanguages so that the help follows the table. The separator goes before each
    // name but the first, giving the form "A, B, C".
    std::string languages;
    for (const auto& entry : kLanguages)
        languages += (languages.empty() ? "" : ", ") + std::string(entry.name);
    cart->add_option("--language", options->language,
                     "Language of the script's pages and mails (" + languages + ")");
    cart->add_option("--server", options->server,
                     "Web server type; the settings' default (UNIX) when not given")
        ->check(CLI::IsMember({"unix", "nt"}));
    cart->add_flag("--hide-catno", options->hideCatNo,
                   "Leave catalogue numbers out of the cart page and order form, as the "
                   "catalogue option of the same name does");
    // The pointer is kept so that the opposite flag can exclude it. runCart relies on this for
    // each pair, since it reads the wanted value from the positive flag alone.
    auto* check = cart->add_flag(
        "--check-prices", options->checkPrices,
        "Take orders only at the prices of the catalogue pages, listed in " +
            std::string(kPriceListFile) +
            " beside the script; the choice is kept, so the page commands write that list "
            "from then on (also on when the settings' choice is)");
    cart->add_flag("--no-check-prices", options->noCheckPrices,
                   "Stop checking prices; the choice is kept")
        ->excludes(check);
    auto* perProduct = cart->add_flag(
        "--tax-per-product", options->taxPerProduct,
        "Tax each product at its own rate (its TAX, else the first rate of the tax list), "
        "posted with it by the pages; the cart shows one tax line per rate. The choice is "
        "kept, so the page commands write the rates from then on");
    // The parser refuses this flag without --tax-per-product, so asking for it always means
    // stating both choices anew.
    cart->add_flag("--prices-include-tax", options->pricesIncludeTax,
                   "With --tax-per-product: the listed prices include the tax, and the cart "
                   "shows the tax they contain")
        ->needs(perProduct);
    cart->add_flag("--no-tax-per-product", options->noTaxPerProduct,
                   "Stop taxing per product; the choice is kept")
        ->excludes(perProduct);
    cart->add_flag("--record-orders", options->recordOrders,
                   "Record each order in the orders directory for the sales administration "
                   "script (also on when the settings' choice is)");
    addOrdersFolderOptions(*cart, options->ordersDir, options->ordersGroup);
    cart->add_option("--encrypt-to", options->encryptTo,
                     "Encrypt the order mails to the shop owner with this exported OpenPGP "
                     "public key, written beside the script with the extension .asc; the card "
                     "details are then never mailed in clear (the server needs gpg)");
    // The range starts at 0, so a negative limit does not get as far as the settings.
    cart->add_option("--acknowledgements-per-hour", options->acknowledgementsPerHour,
                     "Most acknowledgement mails an hour to the shoppers of one client address "
                     "(default 20)")
        ->check(CLI::Range(0, 100000));
    cart->add_option("--acknowledgements-shop-per-hour", options->acknowledgementsShopPerHour,
                     "Most acknowledgement mails an hour from the whole shop (default 200); "
                     "beyond it orders are still taken and mailed to you, and each shopper's copy "
                     "is kept in the orders folder for you to send. The choice is kept")
        ->check(CLI::Range(0, 1000000));
    auto* stock = cart->add_flag(
        "--stock-list", options->stockList,
        "Refuse to add an item that the stock list of the sales administration (supply.txt "
        "in the orders folder) marks out of stock; the choice is kept");
    cart->add_flag("--no-stock-list", options->noStockList,
                   "Stop reading the stock list; the choice is kept")
        ->excludes(stock);
    addStyleFlag(*cart, options->style);
    // The parser checks only the provider's name. Whether the other settings allow paying online
    // is judged when the script is written, with the kept settings included, so the options it
    // needs do not have to be repeated in each run.
    auto* pay = cart->add_option("--pay-online", options->payOnline,
                                 "Offer paying on the provider's page; the order is mailed and "
                                 "recorded once the provider says it is paid. Needs "
                                 "--check-prices, --record-orders, --currency and --script-url; "
                                 "the choice is kept")
                    ->check(CLI::IsMember({"stripe", "paypal", "mollie"}));
    cart->add_flag("--no-pay-online", options->noPayOnline,
                   "Stop offering paying online; the choice is kept")
        ->excludes(pay);
    // Mode, currency and address do not require --pay-online beside them: takePayOnline keeps each
    // one whenever it is given.
    cart->add_option("--pay-mode", options->payMode,
                     "The provider's test or live mode (default test); the choice is kept")
        ->check(CLI::IsMember({"test", "live"}));
    cart->add_option("--currency", options->currency,
                     "The ISO 4217 code of the shop's currency for paying online, such as EUR "
                     "(the pages keep their currency symbol); the choice is kept");
    cart->add_option("--script-url", options->scriptUrl,
                     "The cart script's https:// address, which the provider returns the shopper "
                     "to and sends its notifications to; the choice is kept");
    cart->callback([&context, options] { runCart(context, *options); });
}

// Adds payment with its one subcommand, set-secret, which stores a single named secret per run.
// The secret is read from standard input because arguments can be seen in process lists and stay
// in the shell's history.
void addPaymentCommand(CLI::App& app, Context& context) {
    auto* payment = app.add_subcommand("payment", "The payment provider's secrets of the shop");
    payment->require_subcommand(1);
    auto* set = payment->add_subcommand(
        "set-secret", "Put a secret (secret_key, webhook_secret) into " +
                          std::string(kPaymentConfFile) +
                          " beside the settings file, for the orders folder; never on a command "
                          "line");
    // Name and flag live in shared objects, as the cart's options do, because the parser fills
    // them after this function has returned. The flag is required but its value is not read again;
    // it makes the user state where the secret comes from.
    auto name = std::make_shared<std::string>();
    auto fromStdin = std::make_shared<bool>(false);
    set->add_option("NAME", *name, "The secret's name")->required();
    set->add_flag("--secret-stdin", *fromStdin, "Read the secret from standard input")->required();
    set->callback([&context, name, fromStdin] {
        // The name is checked before standard input is read, and the secret before the shop is
        // opened, so a wrong call changes nothing.
        if (!isPaymentSecretName(*name))
            throw Error("a secret's name is lower-case letters and _, such as secret_key", 2);
        std::string secret;
        std::getline(context.in, secret);
        // getline removes the '\n' but leaves the '\r' of a Windows line end, which would
        // otherwise become part of the stored secret. A line of "\r" alone becomes empty and is
        // refused by the next test.
        if (!secret.empty() && secret.back() == '\r')
            secret.pop_back();
        if (secret.empty())
            throw Error("no secret on standard input", 2);
        context.openShop();
        // The file lies in the folder of the settings file, wherever the command is run from. It
        // is a local copy, which the user still has to transfer to the orders folder.
        const std::filesystem::path file =
            context.shop.settingsFile().parent_path() / kPaymentConfFile;
        if (!setPaymentSecret(file, *name, secret))
            throw Error("cannot write " + file.string());
        // Reports the name and the place but not the secret, so that it does not show up in a
        // terminal or a log.
        context.out << "Kept " << *name << " in " << file.string()
                    << " (readable by you only): transfer it into the orders folder.\n";
    });
}

}  // namespace trolvane::cli
