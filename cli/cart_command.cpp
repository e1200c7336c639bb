#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "cgi/cart_script.h"
#include "cli/cli.h"

namespace trolvane::cli {

namespace {

struct CartOptions {
    std::string output;
    std::string language = "English";
    std::string server;
    bool hideCatNo = false;
};

void runCart(Context& context, const CartOptions& o) {
    if (o.language == "German" || o.language == "Spanish")
        throw Error("only English is available for now; the " + o.language +
                        " cart script is not written yet",
                    2);
    if (o.language != "English")
        throw Error("unknown language '" + o.language + "': the cart script is written in English",
                    2);

    context.loadSettings();
    Settings& s = context.settings;
    // As the Create-CGI form does on opening and saving: the lists as their
    // tables, and card details offered while a card type is configured.
    splitAllLists(s);
    s.creditCards = s.cardTypes[0].empty() ? 0 : 1;
    s.language = o.language;
    if (o.server == "unix") {
        s.UNIX_CGI = 1;
        s.NT_CGI = 0;
    } else if (o.server == "nt") {
        s.UNIX_CGI = 0;
        s.NT_CGI = 1;
    }
    if (o.hideCatNo)
        s.hideCatNoDisplay = '1';

    std::ofstream out(o.output, std::ios::trunc);
    if (!out)
        throw Error("cannot open " + o.output + " for writing: " + std::strerror(errno));
    const bool written = WriteTheCGIEnglish(out, s);
    out.close();
    if (!written || !out)
        throw Error("writing " + o.output + " failed");
    context.out << "Wrote the cart script " << o.output
                << ". Transfer it to the web server in ASCII mode"
                << (s.UNIX_CGI ? " and make it executable (chmod 755)." : ".") << '\n';
}

}  // namespace

void addCartCommand(CLI::App& app, Context& context) {
    auto* cart = app.add_subcommand("cart", "Write the shopping cart script from the settings");
    auto options = std::make_shared<CartOptions>();
    cart->add_option("-o,--output", options->output, "Cart script file to write")->required();
    cart->add_option("--language", options->language,
                     "Language of the script's pages and mails (English)");
    cart->add_option("--server", options->server,
                     "Web server type; the settings' default (UNIX) when not given")
        ->check(CLI::IsMember({"unix", "nt"}));
    cart->add_flag("--hide-catno", options->hideCatNo,
                   "Leave catalogue numbers out of the cart page and order form, as the "
                   "catalogue option of the same name does");
    cart->callback([&context, options] { runCart(context, *options); });
}

}  // namespace trolvane::cli
