#include "cgi/cart_script.h"

#include "cgi/cart_writer.h"

namespace trolvane {

namespace {

using cart::Writer;

// The first lines: the interpreter on UNIX, then the script's name and language.
void writeHead(const Writer& w) {
    if (w.unix())
        w.e.line("#!{{perl}}", {{"perl", w.s.PerlProgram}});
    w.e.block(R"PL(
# Start of the Perl script - Velquist Shopping Cart v 2.9 - {{language}}

)PL",
              {{"language", w.t.language}});
}

// Request handling; the status query and the directory checks stay switched off.
void writeDoMain(const Writer& w) {
    w.e.block(R"PL(
sub do_main {
    my $length = $ENV{'CONTENT_LENGTH'};
    return unless $length > 0;
    binmode(STDIN);
    $in = "";
    while (length($in) < $length) {
        last unless read(STDIN, $in, $length - length($in), length($in));
    }
    $in = &reformat($in . "&");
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

// The settings in force become the script's constants, after the last routine.
void writeSettingsBlock(const Writer& w) {
    auto& e = w.e;
    const Settings& s = w.s;
    if (w.unix())
        e.line("$processTime = `/bin/date`; $processTime =~ s/\\n//g ;");
    if (w.nt())
        e.line(R"($processTime = "Not available";)");
    e.line(R"($currency = "{{v}}";)", {{"v", perlStringFirstSpecial(s.currencySymbol, '$')}});
    if (w.unix())
        e.line(R"($mailprogram = "{{v}}";)", {{"v", perlString(s.UnixMailProgram)}});
    if (!s.QueryEmail.empty() && s.QueryEmail[0] != '@')
        e.line(R"($Enquiry_email="{{v}}";)", {{"v", perlStringFirstSpecial(s.QueryEmail, '@')}});
    e.line(R"($Owner_name = "{{v}}";)", {{"v", perlString(s.Owner_name)}});
    e.line(R"($enquiry_phone = "{{v}}";)", {{"v", perlString(s.QueryPhone)}});
    e.line(R"($enquiry_fax = "{{v}}";)", {{"v", perlString(s.QueryFax)}});
    if (s.displayAckScreen)
        e.line(R"($acknowledgement = "{{v}}";)", {{"v", perlString(s.Acknowledgement)}});
    if (s.mailThankYouNote)
        e.line(R"($mailAckMsgFile = "{{v}}";)", {{"v", perlString(s.ackMsgFileName)}});
    if (s.cumulText)
        e.line(R"($cumulOrdersFile = "{{v}}";)", {{"v", perlString(s.cumulTextFile)}});
    if (s.display_table_each_time)
        e.line(R"($display_table_each_time = "Yes";)");
    if (s.pageRefresh)
        e.line(R"($RefreshHTML = "{{v}}";)", {{"v", perlString(s.refreshHTML)}});
    e.line(R"($Form_subject_owner = "{{v}}";)", {{"v", perlString(s.Form_subject_owner)}});
    e.line(R"($Form_subject_user = "{{v}}";)", {{"v", perlString(s.Form_subject_user)}});
    if (s.displayMailContents)
        e.line(R"($DisplayMailContentToUser = "Yes";)");
    e.line(R"(@allowedVendors = ("{{v}}");  # further vendor addresses may be added to this list)",
           {{"v", perlStringFirstSpecial(s.OrderEmail, '@')}});
    if (s.ordersDir == "/Zqv") {
        e.block(R"PL(
#$docRoot = $ENV{'DOCUMENT_ROOT'};
#$ordersDir = "$docRoot/Zqv";
)PL");
    } else {
        e.line(R"(#$ordersDir = "{{v}}";)", {{"v", perlString(s.ordersDir)}});
    }
    e.block(R"PL(
#$ordersDir =~ s/\/\//\//g;  # Remove any double slashes;
$tmpDir = "/tmp"; 
$|=1;
&do_main;
sleep(1);

# ***** End of the Perl Script file. *****

)PL");
}

}  // namespace

bool WriteCartScript(std::ostream& out, const Settings& s, const CartTexts& texts) {
    Emitter emitter(out);
    const Writer w{emitter, s, texts, perlString(s.cgiFileName)};
    writeHead(w);
    cart::writeRequestRoutines(w);
    cart::writeCartRoutines(w);
    cart::writeCartPage(w);
    cart::writeShoppingActions(w);
    cart::writeOrderRoutines(w);
    cart::writeOrderForm(w);
    cart::writeUnreachedRoutines(w);
    writeDoMain(w);
    writeSettingsBlock(w);
    out.flush();
    return static_cast<bool>(out);
}

bool WriteTheCGIEnglish(std::ostream& out, const Settings& s) {
    return WriteCartScript(out, s, kEnglishCartTexts);
}

}  // namespace trolvane
