#include "cgi/cart_script.h"

#include <sstream>

#include "cgi/cart_pay_online.h"
#include "cgi/cart_writer.h"
#include "cgi/perl_routines.h"
#include "cgi/script_page_style.h"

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

bool compilesOnDemand(const CartScriptOptions& o) {
    return o.checkPrices || o.recordOrders || o.stockList || o.taxPerProduct ||
           o.orderMailKeyFile.has_value() || o.payOnline.active();
}

void startLaterRun(const ScriptWriter& w) {
    if (w.compilesLater())
        w.later.line("#--- compiled on first call");
}

perl::RefusalTexts refusalTexts(const CartTexts& texts) {
    return {.heading = texts.requestRefusedHeading,
            .postOnly = texts.postOnly,
            .badLength = texts.badLength,
            .tooLarge = texts.tooLarge};
}

}  // namespace cart

namespace {

using cart::ScriptWriter;

// The file of collected orders: a plain name lies in the orders folder. The line stands
// before $docRoot is set, so it names the document root itself.
std::string collectedOrdersFileValue(const CartScriptOptions& o) {
    const std::string& file = *o.collectedOrdersFile;
    if (file.find_first_of("/\\:") != std::string::npos)
        return perlString(file);
    std::string folder = perl::ordersDirValue(o.ordersFolder);
    if (folder.starts_with("$docRoot/"))
        folder.replace(0, 8, "$ENV{'DOCUMENT_ROOT'}");
    return folder + "/" + perlString(file);
}

// The first lines: the interpreter on UNIX, then the script's name and language.
void writeHead(const ScriptWriter& w) {
    if (w.options.server == ServerKind::Unix)
        w.out.line("#!{{perl}}", {{"perl", w.options.perlProgram}});
    w.out.block(R"PL(
# Start of the Perl script - Velquist Shopping Cart v 2.9 - {{language}}

)PL",
                {{"language", languageName(w.options.language)}});
}

// The routines kept after __END__ come to life here: the first call of one compiles its
// run, a fixed text of the script itself, never anything a request sent.
void writeCompileOnFirstCall(const ScriptWriter& w) {
    if (!w.compilesLater())
        return;
    w.out.block(R"PL(
# The routines after __END__ serve some requests only: the first call of one of
# them compiles the run of routines it belongs to. Some of the script's values
# are named only there.
our ($docRoot, $enquiry_phone, $enquiry_fax, $mailreceiver, $orderInCumulFile);
our ($acknowledgementHeld, $allGoods, $mailTaxLines, $pageTaxLines);

sub AUTOLOAD {
    my $name = $AUTOLOAD;
    $name =~ s/^.*:://;
    return if $name eq "DESTROY";
    if (!$laterRead) {
        local $/ = undef;
        my $text = <DATA>;
        close(DATA);
        $laterRead = 1;
        foreach my $run (split(/^#--- compiled on first call\r?\n/m, defined($text) ? $text : "")) {
            $laterRuns{$_} = $run foreach ($run =~ /^sub (\w+) \{/mg);
        }
    }
    my $run = $laterRuns{$name};
    die "Undefined subroutine &main::$name called\n" unless defined($run);
    delete @laterRuns{$run =~ /^sub (\w+) \{/mg};
    &CompileRun($run);
    goto &$name;
}

# Compiled here, where no variable of AUTOLOAD's can be taken for one of the script's.
sub CompileRun {
    eval($_[0] . "\n1;") or die $@;
}

)PL");
}

// Request handling; the directory checks stay switched off. A status query is answered
// from the order's record when orders are recorded, and with how to ask the shop otherwise.
void writeDoMain(const ScriptWriter& w) {
    w.out.block(R"PL(
sub do_main {
    &Readiness if ($ENV{'REQUEST_METHOD'} || "") eq "GET" && ($ENV{'QUERY_STRING'} || "") eq "sc_action=ready";
)PL");
    cart::writePaymentRequestCall(w);
    perl::writeReadBody(w.out, cart::refusalTexts(w.texts));
    w.out.block(R"PL(
    &Get_fields;
    &RequestRefused("", "{{unknownAction}}")
        unless grep { $sc_action eq $_ } ("add_to_sc", "disp_sc", "reset_sc", "update_sc", "prep_order", "send_order", "ordr_status");
#   &GetDirs;
    if ($sc_action eq "add_to_sc")   { &Add_to_sc; }
    if ($sc_action eq "disp_sc")   { &Disp_sc; }
    if ($sc_action eq "reset_sc")   { &Reset_sc; }
    if ($sc_action eq "update_sc")   { &Update_sc; }
    if ($sc_action eq "prep_order")   { &Prep_order; }
    if ($sc_action eq "send_order")   { &Send_order; }
)PL",
                {{"unknownAction", w.texts.unknownAction}});
    if (w.options.recordOrders) {
        w.out.line(R"(    if ($sc_action eq "ordr_status")   { &Order_status; })");
    } else {
        w.out.line(R"(#   if ($sc_action eq "ordr_status")   { &Order_status; })");
        w.out.line(R"(    if ($sc_action eq "ordr_status")   { &StatusNotOnline; })");
    }
    w.out.block(R"PL(
}

)PL");
}

// The answer to the live check of a published shop: one line that says whether the script
// can take orders where it runs, and what it lacks, never where.
void writeReadiness(const ScriptWriter& w) {
    w.later.block(R"PL(
# Whether this script can take orders where it runs, asked by the shop's live
# check: "ready", or "not ready: " and what is missing, and no path.
sub Readiness {
    print "Content-type: text/plain\n\n";
)PL");
    // The settings block sets $docRoot, which a full orders folder leaves unused.
    if (w.options.recordOrders || w.options.stockList)
        w.later.line("    our $docRoot;");
    if (w.options.checkPrices)
        w.later.block(R"PL(
    my $prices = open(PRICES, "<", &PriceListFile) && -f PRICES;
    close(PRICES) if $prices;
    print("not ready: prices\n"), exit unless $prices;
)PL");
    // A missing folder is made by the first order, where its parent lets it be.
    if (w.options.recordOrders)
        w.later.block(R"PL(
    my $parent = $ordersDir =~ /^(.*)\/[^\/]+\/*\z/s ? ($1 eq "" ? "/" : $1) : ".";
    my $orders = -d $ordersDir ? -w _ && -x _ : !-e $ordersDir && -d $parent && -w _ && -x _;
    print("not ready: orders\n"), exit if !$orders || &Served($ordersDir);
)PL");
    w.later.block(R"PL(
    print "ready\n";
    exit;
}

)PL");
}

// The options in force become the script's constants, after the last routine.
void writeSettingsBlock(const ScriptWriter& w) {
    Emitter& e = w.out;
    const CartScriptOptions& o = w.options;
    e.line(cart::processTimeLine(o.server));
    e.line(R"($currency = "{{v}}";)", {{"v", perlStringFirstSpecial(o.currencySymbol, '$')}});
    if (o.localRun.active())  // every variant hands its mail to it (MailTo)
        e.line(R"($mailprogram = "{{v}}";)", {{"v", perlString(o.localRun.mailProgram)}});
    else if (o.server == ServerKind::Unix)
        e.line(R"($mailprogram = "{{v}}";)", {{"v", perlString(o.unixMailProgram)}});
    if (!o.enquiryEmail.empty() && o.enquiryEmail[0] != '@')
        e.line(R"($Enquiry_email="{{v}}";)", {{"v", perlStringFirstSpecial(o.enquiryEmail, '@')}});
    e.line(R"($Owner_name = "{{v}}";)", {{"v", perlString(o.ownerName)}});
    if (o.taxPerProduct)  // the rate of an item that carries none
        e.line(R"($defaultTaxRate = "{{v}}";)",
               {{"v", perlString(o.taxOptions.empty() ? "0" : o.taxOptions[0].charge)}});
    e.line(R"($enquiry_phone = "{{v}}";)", {{"v", perlString(o.enquiryPhone)}});
    e.line(R"($enquiry_fax = "{{v}}";)", {{"v", perlString(o.enquiryFax)}});
    if (o.acknowledgement)
        e.line(R"($acknowledgement = "{{v}}";)", {{"v", perlString(*o.acknowledgement)}});
    if (o.thankYouNoteFile)
        e.line(R"($mailAckMsgFile = "{{v}}";)", {{"v", perlString(*o.thankYouNoteFile)}});
    if (o.collectedOrdersFile)
        e.line(R"($cumulOrdersFile = "{{v}}";)",
               {{"v", o.localRun.active() ? perlString(o.localRun.filesDir + "/orders.txt")
                                          : collectedOrdersFileValue(o)}});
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
    // Unless orders are recorded or the stock list read, the orders directory is named only
    // in comment lines.
    if (o.recordOrders || o.stockList) {
        e.line("$docRoot = $ENV{'DOCUMENT_ROOT'};");
        e.line(R"($ordersDir = "{{v}}";)", {{"v", perl::ordersDirValue(o.ordersFolder)}});
        e.line(R"($ordersDir =~ s/\/\//\//g;  # Remove any double slashes;)");
    } else {
        // The built-in directory "/Zqv" is shown below the document root, as two lines; a
        // directory the owner typed stands as typed.
        if (o.ordersDir == "/Zqv") {
            e.line("#$docRoot = $ENV{'DOCUMENT_ROOT'};");
            e.line(R"(#$ordersDir = "$docRoot{{v}}";)", {{"v", perlString(o.ordersDir)}});
        } else {
            e.line(R"(#$ordersDir = "{{v}}";)", {{"v", perlString(o.ordersDir)}});
        }
        e.line(R"(#$ordersDir =~ s/\/\//\//g;  # Remove any double slashes;)");
    }
    if (!o.ordersGroup.empty() && (o.recordOrders || o.collectedOrdersFile))
        e.line(R"($ordersGroup = "{{v}}";)", {{"v", perlString(o.ordersGroup)}});
    e.line(R"($tmpDir = "{{v}}"; )",
           {{"v", o.localRun.active() ? perlString(o.localRun.filesDir) : std::string("/tmp")}});
    e.block(R"PL(
$|=1;
&do_main;
sleep(1);

# ***** End of the Perl Script file. *****

)PL");
}

// The whole script, as the options and the language's texts make it.
void writeScriptText(std::ostream& out, const CartScriptOptions& options) {
    const CartBehaviour& behaviour = cartBehaviour(options.language);
    const ScriptPageStyle style =
        scriptPageStyle(options.style, options.language, options.stylesheetAddress,
                        options.ownerName.empty() ? cartTexts(options.language).cartTitle
                                                  : std::string_view(options.ownerName));
    Emitter emitter = scriptEmitter(out, behaviour.contentType, style);
    std::ostringstream laterText;
    Emitter laterEmitter = scriptEmitter(laterText, behaviour.contentType, style);
    const ScriptWriter w{.out = emitter,
                         .options = options,
                         .texts = cartTexts(options.language),
                         .behaviour = behaviour,
                         .style = style,
                         .formAction = perlString(options.cartScriptAddress),
                         .later = cart::compilesOnDemand(options) ? laterEmitter : emitter};
    writeHead(w);
    cart::writeRequestRoutines(w);
    cart::writeCartRoutines(w);
    cart::writePriceCheckRoutines(w);
    cart::writeCartPage(w);
    cart::writeShoppingActions(w);
    cart::writeOrderRoutines(w);
    cart::writeOrderForm(w);
    cart::writeUnreachedRoutines(w);
    cart::writePayOnlineRoutines(w);
    writeReadiness(w);
    writeCompileOnFirstCall(w);
    writeDoMain(w);
    writeSettingsBlock(w);
    if (w.compilesLater())
        emitter.line("__END__"), out << laterText.str();
}

}  // namespace

bool writeCartScript(std::ostream& out, const CartScriptOptions& options) {
    writeScriptText(out, options);
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace trolvane
