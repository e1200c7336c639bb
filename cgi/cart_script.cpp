#include "cgi/cart_script.h"

#include <sstream>

#include "cgi/cart_writer.h"
#include "cgi/perl_routines.h"

namespace trolvane {

namespace cart {

std::string filled(std::string_view text, std::initializer_list<Placeholder> values) {
    std::ostringstream out;
    Emitter(out).block(text, values);
    return out.str();
}

// Where the time of an order comes from: the server's clock on UNIX, none on Windows NT.
std::string_view processTimeLine(ServerKind server) {
    switch (server) {
        case ServerKind::Unix:
            return R"($processTime = `/bin/date`; $processTime =~ s/\n//g ;)";
        case ServerKind::WindowsNT:
            return R"($processTime = "Not available";)";
    }
    return {};
}

}  // namespace cart

namespace {

using cart::ScriptWriter;

// The first lines: the interpreter on UNIX, then the script's name and language.
void writeHead(const ScriptWriter& w) {
    if (w.options.server == ServerKind::Unix)
        w.out.line("#!{{perl}}", {{"perl", w.options.perlProgram}});
    w.out.block(R"PL(
# Start of the Perl script - Velquist Shopping Cart v 2.9 - {{language}}

)PL",
                {{"language", languageName(w.options.language)}});
}

// Request handling; the status query and the directory checks stay switched off.
void writeDoMain(const ScriptWriter& w) {
    w.out.block(R"PL(
sub do_main {
)PL");
    perl::writeReadBody(w.out);
    w.out.block(R"PL(
    &Get_fields;
#   &GetDirs;
    if ($sc_action eq "add_to_sc")   { &Add_to_sc; }
    if ($sc_action eq "disp_sc")   { &Disp_sc; }
    if ($sc_action eq "reset_sc")   { &Reset_sc; }
    if ($sc_action eq "update_sc")   { &Update_sc; }
    if ($sc_action eq "prep_order")   { &Prep_order; }
    if ($sc_action eq "send_order")   { &Send_order; }
#   if ($sc_action eq "ordr_status")   { &Order_status; }
}

)PL");
}

// The options in force become the script's constants, after the last routine.
void writeSettingsBlock(const ScriptWriter& w) {
    Emitter& e = w.out;
    const CartScriptOptions& o = w.options;
    // A UNIX script asks the server's clock only when an order is sent: starting
    // /bin/date for every request would cost more than the rest of most requests.
    if (o.server == ServerKind::WindowsNT)
        e.line(cart::processTimeLine(o.server));
    e.line(R"($currency = "{{v}}";)", {{"v", perlStringFirstSpecial(o.currencySymbol, '$')}});
    if (o.server == ServerKind::Unix)
        e.line(R"($mailprogram = "{{v}}";)", {{"v", perlString(o.unixMailProgram)}});
    if (!o.enquiryEmail.empty() && o.enquiryEmail[0] != '@')
        e.line(R"($Enquiry_email="{{v}}";)", {{"v", perlStringFirstSpecial(o.enquiryEmail, '@')}});
    e.line(R"($Owner_name = "{{v}}";)", {{"v", perlString(o.ownerName)}});
    if (o.acknowledgement)
        e.line(R"($acknowledgement = "{{v}}";)", {{"v", perlString(*o.acknowledgement)}});
    if (o.thankYouNoteFile)
        e.line(R"($mailAckMsgFile = "{{v}}";)", {{"v", perlString(*o.thankYouNoteFile)}});
    if (o.collectedOrdersFile)
        e.line(R"($cumulOrdersFile = "{{v}}";)", {{"v", perlString(*o.collectedOrdersFile)}});
    if (o.showCartEachTime)
        e.line(R"($display_table_each_time = "Yes";)");
    if (o.refreshUrl)
        e.line(R"($RefreshHTML = "{{v}}";)", {{"v", perlString(*o.refreshUrl)}});
    e.line(R"($Form_subject_owner = "{{v}}";)", {{"v", perlString(o.subjectToOwner)}});
    e.line(R"($Form_subject_user = "{{v}}";)", {{"v", perlString(o.subjectToCustomer)}});
    if (o.showMailContents)
        e.line(R"($DisplayMailContentToUser = "Yes";)");
    e.line(R"(@allowedVendors = ("{{v}}");  # further vendor addresses may be added to this list)",
           {{"v", perlStringFirstSpecial(o.orderEmail, '@')}});
    // Unless orders are recorded, the orders directory is named only in comment lines.
    const std::string_view comment = o.recordOrders ? "" : "#";
    if (o.recordOrders || o.ordersDir == "/Zqv") {
        e.line("{{c}}$docRoot = $ENV{'DOCUMENT_ROOT'};", {{"c", comment}});
        e.line(R"({{c}}$ordersDir = "$docRoot{{v}}";)",
               {{"c", comment}, {"v", perlString(o.ordersDir)}});
    } else {
        e.line(R"(#$ordersDir = "{{v}}";)", {{"v", perlString(o.ordersDir)}});
    }
    e.line(R"({{c}}$ordersDir =~ s/\/\//\//g;  # Remove any double slashes;)", {{"c", comment}});
    e.block(R"PL(
$tmpDir = "/tmp"; 
$|=1;
&do_main;
sleep(1);

# ***** End of the Perl Script file. *****

)PL");
}

// The whole script, as the options and the language's texts make it.
void writeScriptText(std::ostream& out, const CartScriptOptions& options) {
    Emitter emitter(out);
    const ScriptWriter w{.out = emitter,
                         .options = options,
                         .texts = cartTexts(options.language),
                         .behaviour = cartBehaviour(options.language),
                         .formAction = perlString(options.cartScriptAddress)};
    writeHead(w);
    cart::writeRequestRoutines(w);
    cart::writeCartRoutines(w);
    cart::writePriceCheckRoutines(w);
    cart::writeCartPage(w);
    cart::writeShoppingActions(w);
    cart::writeOrderRoutines(w);
    cart::writeOrderForm(w);
    cart::writeUnreachedRoutines(w);
    writeDoMain(w);
    writeSettingsBlock(w);
}

// Every page the script prints names its character set: the translated texts hold letters
// beyond ASCII, one Windows-1252 byte each, which a browser would otherwise have to guess.
std::string declaringCharacterSet(std::string script) {
    constexpr std::string_view plain = "Content-type: text/html";
    constexpr std::string_view declared = "Content-type: text/html; charset=windows-1252";
    for (auto at = script.find(plain); at != std::string::npos;
         at = script.find(plain, at + declared.size()))
        script.replace(at, plain.size(), declared);
    return script;
}

}  // namespace

bool writeCartScript(std::ostream& out, const CartScriptOptions& options) {
    if (cartBehaviour(options.language).declaresCharacterSet) {
        std::ostringstream script;
        writeScriptText(script, options);
        out << declaringCharacterSet(script.str());
    } else {
        writeScriptText(out, options);
    }
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace trolvane
