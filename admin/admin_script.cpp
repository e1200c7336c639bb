/*
 * Puts together the administration script, a Perl program, as text. adminScriptOptions copies the
 * shop's settings into options, and writeAdminScript hands them with one emitter to a chain of
 * writers that add the Perl routines. In the finished script the settings block stands last: it
 * assigns global variables that the routines share and then calls do_main, which reads the
 * request, fills further globals through Get_fields and runs the action named by sc_action. Perl
 * knows the routines before it runs that block, so their own order is free, but the assignments
 * must come before the call.
 */
#include "admin/admin_script.h"

#include "admin/admin_guard.h"
#include "admin/admin_job.h"
#include "admin/admin_password.h"
#include "admin/admin_writer.h"
#include "cgi/cart_texts.h"
#include "cgi/perl_quote.h"
#include "cgi/perl_routines.h"
#include "cgi/script_page_style.h"
#include "core/encoding.h"
#include "core/page_style.h"

namespace trolvane {

namespace admin {

// Makes a text fit for a double-quoted Perl string. The values go in for %1, %2 and so on after
// the quoting, so they remain Perl code: with "$dir_html" for %1 the script fills in that variable
// when it runs.
std::string perlText(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string quoted;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find('\n', from);
        // At the last line end is npos and the count is larger than what is left, which substr
        // cuts to the rest of the text.
        quoted += perlString(text.substr(from, end - from));
        if (end == std::string_view::npos)
            break;
        quoted += '\n';
        from = end + 1;
    }
    int number = 1;
    for (const std::string_view value : values) {
        // Only the first place of each mark is filled, and a mark the text lacks is passed over,
        // so a translation may leave one out.
        const std::string mark = "%" + std::to_string(number++);
        if (const std::size_t at = quoted.find(mark); at != std::string::npos)
            quoted.replace(at, mark.size(), value);
    }
    return quoted;
}

}  // namespace admin

namespace {

using admin::perlText;
using admin::ScriptWriter;

// The header of every page the script prints: its bytes are Windows-1252, no cache may
// keep a page of the owner's orders, and no other site may show one in a frame.
constexpr std::string_view kPageHeader =
    "Cache-Control: no-store\\nX-Frame-Options: DENY\\nContent-Security-Policy: "
    "frame-ancestors 'none'\\nContent-type: text/html; charset=windows-1252";

// The address of the file `name` in the folder of the file `address` names.
std::string addressBeside(std::string_view address, std::string_view name) {
    // "/shop/a.css" has its last slash at 5, so "/shop/" is kept and the name put after it; an
    // address without a slash gives the name alone.
    const std::size_t slash = address.rfind('/');
    return std::string(slash == std::string_view::npos ? "" : address.substr(0, slash + 1)) +
           std::string(name);
}

// UNIX finds the interpreter by the "#!" at the very start of the file, so this has to be written
// before anything else. A Windows NT script gets no such line.
void writeHead(const ScriptWriter& w) {
    if (w.options.server == ServerKind::Unix)
        w.out.line("#!{{perl}}", {{"perl", w.options.perlProgram}});
    w.out.block(R"PL(
# Start of the Perl script:

)PL");
}

// Fills package globals rather than "my" variables, because the action routines read them. do_main
// calls it after the body has been read. The routine is written in pieces so that the message
// field can stand inside it on UNIX only.
void writeGetFields(const ScriptWriter& w) {
    w.out.block(R"PL(
# The fields the order actions use; the stock update reads its fields by position.
sub Get_fields {
    $orderNo = &Field("orderNo");
    $sc_action = &Field("sc_action");
    $order_status = &Field("order_status");
    $recordDate = &Field("recordDate");
    $owner_password = &Field("owner_password");
    $session = &Field("session");
    $sendMail = &Field("sendMail");
)PL");
    // Only a UNIX script mails the customer, with the owner's message.
    if (w.options.server == ServerKind::Unix)
        w.out.line(R"(    $changeOrdStatusMsg = &Field("changeOrdStatusMsg");)");
    w.out.block(R"PL(
}

)PL");
}

// What the actions share: showing values, the password, the names and files of the
// orders directory, and the pages that end a request early.
void writeCommonRoutines(const ScriptWriter& w) {
    const AdminTexts& t = w.texts;
    perl::writeHtmlEscape(w.out);
    // The text is split before it is escaped, since an HTML entity itself ends in ";" and would
    // gain a line break. The limit -1 keeps empty pieces at the end, so a text ending in ";" keeps
    // its last break.
    w.out.block(R"PL(
# A status or a product list as a page shows it: each ";" (a line break of the
# record) becomes "<br>", and the pieces between are escaped.
sub Shown {
    my ($text) = @_;
    return join("<br>", map { &HtmlEscape($_) } split(/;/, $text, -1));
}

)PL");
    perl::writeBetweenEquals(w.out);
    writePasswordCheck(w.out, w.options.server);
    admin::writeOwnerGuard(w);
    perl::writeIsOrderName(w.out, w.options.collectedOrdersFile);
    perl::writeCreateOrdersDir(w.out);
    perl::writeOrdersDirRoutines(w.out);
    // PageHeader must run before Refused, NoOrdersDir or Fail_exit, which print a page without a
    // header and then exit. Refused prints $reason as HTML and adds the nothingChanged text, so it
    // has to be called before a file is touched. ForeignOrigin lets a request without Origin pass,
    // while "null" fits no site and counts as foreign. $lock is a global so that the file stays
    // open, and locked, after LockOrders returns. ReplaceFile uses the process number $$ to keep
    // requests apart, and tests close as well as print, since buffered text may fail to be written
    // only then.
    w.out.block(R"PL(
# The header of every page: no cache keeps it and no other site shows it in a frame.
sub PageHeader {
    print "{{contentType}}\n\n";
}

# Whether a browser says the request comes from a page of another site: the site it names
# in Origin must be the one the request was sent to.
sub ForeignOrigin {
    my $origin = $ENV{'HTTP_ORIGIN'};
    return 0 unless defined($origin);
    my $host = $ENV{'HTTP_HOST'};
    return 1 unless defined($host) && $origin =~ /^https?:\/\/([^\/]+)$/i;
    return lc($1) ne lc($host);
}

# Holds the lock of the orders directory until the request ends, so that requests
# that change its files do so one after the other.
sub LockOrders {
    require Fcntl;
    $lock = &OpenPrivate("$ordersDir/.lock", "append");
    flock($lock, Fcntl::LOCK_EX()) if $lock;
}

# Replaces a file of the orders directory: the new text is written whole to a
# temporary file of this request's own beside it, which is then renamed over it, so
# a reader finds the old or the new file and never a part. False when that failed;
# the file then keeps its old contents.
sub ReplaceFile {
    my ($file, $text) = @_;
    my $temp = "$ordersDir/.salesadm$$.tmp";
    unlink($temp);
    my $out = &OpenPrivate($temp, "new");
    my $done = $out && (print $out $text) && close($out) && rename($temp, $file);
    unlink($temp) unless $done;
    return $done;
}

# Ends a request that the script does not carry out, saying why.
sub Refused {
    my ($reason) = @_;
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFC0>
<Center><h1>{{requestRefused}}</h1></Center>
<Hr>
$reason<p>
{{nothingChanged}}<p>
<Hr>
</Body>
</Html>
EOT
    exit;
}

# The page for a missing orders directory: nothing is read or written. Where the
# directory should be is for the signed-in owner only.
sub NoOrdersDir {
    my $dir_html = &HtmlEscape($ordersDir);
    my $missing = $signedIn ? "{{noOrdersDirAt}}" : "{{noOrdersDir}}";
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFC0>
<Center><h1>{{noOrdersDirTitle}}</h1></Center>
<Hr>
$missing<p>
<Hr>
</Body>
</Html>
EOT
    exit;
}

sub Fail_exit {
    my $orderNo_html = &HtmlEscape($orderNo);
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFC0>
<Center><h1>Error in locating the order !</h1></Center>
<Hr>
<Font Color=Red><h2>The requested order [$orderNo_html] could not be traced.</Font></h2>
<h2>Possible reasons:</h2>
<Ul>
<Li>The order may have been processed and delivered.
<Li>Cancelled order.
<Li>Incorrect order number.
</Ul>
If none of above, please write to <A href=mailto:$Enquiry_email>$Enquiry_email</a> quoting the products ordered and the date of order.<p>
<Hr>
<Center><Small>For further information:<B> Phone: </b> $enquiry_phone<b> Fax </b>$enquiry_fax <b> E_mail </b><A Href=mailto:$Enquiry_email>$Enquiry_email</a></b></Small></Center>
<Hr>
</Body>
</Html>
EOT
    exit;
}

)PL",
                {{"requestRefused", perlText(t.requestRefused)},
                 {"nothingChanged", perlText(t.nothingChanged)},
                 {"noOrdersDirTitle", perlText(t.noOrdersDirTitle)},
                 {"noOrdersDir", perlText(t.noOrdersDir)},
                 {"noOrdersDirAt", perlText(t.noOrdersDirAt, {"$dir_html"})}});
}

// The customer's notification: the mail's header lines, its hand-over and the search for
// another mail program, as the cart script has them, on a page that has begun.
void writeMailRoutines(const ScriptWriter& w) {
    perl::writeCheckAddress(w.out);
    // ErrorExit closes a page that has already begun, so it prints neither a header nor the
    // opening tags; what the page showed before stays.
    w.out.block(R"PL(
# Ends the page when CheckAddress refuses the customer's address.
sub ErrorExit {
    my ($message) = @_;
    print "<H3>{{noMessageSent}}</H3>\n$message\n</Body>\n</Html>\n";
    exit;
}

)PL",
                {{"noMessageSent", perlText(w.texts.noMessageSent)}});
    // The argument is the name of a Perl variable, not an address: the settings block gives it its
    // value when the script runs.
    perl::writeMailParts(w.out, "$Owner_email");
    perl::writePutHeadersInMailFile(w.out);
    perl::writeRunMailProgram(w.out);
    perl::writeMailerSearch(w.out, "");
}

// The actions that change the orders, the stock list or the sign-in, which a page of
// another site must not be able to send.
constexpr std::string_view kChangingActions =
    R"("update_database", "delete_order_by_vendor", "stock_take_alter", "sign_out")";

// What the request checks and RequestRefused's page say, in the shop's language: the heading
// is the cart's, so that both scripts refuse alike.
class Refusals {
  public:
    explicit Refusals(const ScriptWriter& w)
        : m_postOnly(perlText(w.texts.postOnly)),
          m_badLength(perlText(w.texts.badLength)),
          m_tooLarge(perlText(w.texts.tooLarge)),
          m_heading(cartTexts(w.options.language).requestRefusedHeading) {}
    // Callers write Refusals(w).texts() as an argument, so the temporary object and its strings
    // last until the called writer returns.
    perl::RefusalTexts texts() const {
        return {.heading = m_heading,
                .postOnly = m_postOnly,
                .badLength = m_badLength,
                .tooLarge = m_tooLarge};
    }

  private:
    std::string m_postOnly, m_badLength, m_tooLarge;
    std::string_view m_heading;
};

void writeDoMain(const ScriptWriter& w) {
    // Only a UNIX script's mails use the owner's name and address that its settings name.
    if (w.options.server == ServerKind::WindowsNT)
        w.out.block(R"PL(
our ($Owner_email, $Owner_name);

)PL");
    w.out.block(R"PL(
# Main body of the script
sub do_main {
)PL");
    perl::writeReadBody(w.out, Refusals(w).texts());
    // An action has to stand both in the list of known names and in an "if" line: without the
    // first it is refused, without the second nothing runs. One that changes files or the sign-in
    // belongs in kChangingActions as well, since the origin is tested for those alone. The orders
    // directory is checked before the action name, so a directory in the document root stops the
    // request whatever it asks for.
    w.out.block(R"PL(
    &Get_fields;
    # Records in the document root could be fetched by anyone: they are neither shown nor
    # changed.
    &RequestRefused("", "{{served}}") if &Served($ordersDir);
    &RequestRefused("", "{{unknownAction}}")
        unless grep { $sc_action eq $_ } ("ordr_status", "update_database", "display_change_status", "delete_order_by_vendor", "stock_take", "stock_take_alter", "pending_orders", "sign_out");
    &RequestRefused("403 Forbidden", "{{foreignOrigin}}")
        if &ForeignOrigin && grep { $sc_action eq $_ } ({{changing}});
   if ($sc_action eq "ordr_status") { &Order_status; }
   if ($sc_action eq "update_database") { &Update_database; }
   if ($sc_action eq "display_change_status") { &DisplayChangeStatusForm; }
   if ($sc_action eq "delete_order_by_vendor") { &Delete_order_by_vendor; }
   if ($sc_action eq "stock_take") { &Stock_take; }
   if ($sc_action eq "stock_take_alter") { &Stock_take_alter; }
   if ($sc_action eq "pending_orders") { &Pending_orders; }
   if ($sc_action eq "sign_out") { &Sign_out; }
    close($lock) if $lock;  # the script's closing pause holds no lock
}

)PL",
                {{"served", perlText(w.texts.ordersDirServed)},
                 {"unknownAction", perlText(w.texts.unknownAction)},
                 {"foreignOrigin", perlText(w.texts.foreignOrigin)},
                 {"changing", kChangingActions}});
}

// The digest holds only crypt's salt characters, "$" and hex digits; the single quotes
// keep Perl from reading its "$" as variables.
std::string singleQuoted(const std::string& digest) {
    // Inside single quotes Perl gives a meaning only to the backslash and the quote, so these two
    // get a backslash: it's becomes 'it\'s'.
    std::string out = "'";
    for (char c : digest) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// Writes Perl that stands outside any routine and runs from top to bottom, so a variable has to be
// set above the line that uses it.
void writeSettingsBlock(const ScriptWriter& w) {
    Emitter& e = w.out;
    const AdminScriptOptions& o = w.options;
    switch (o.server) {
        case ServerKind::Unix:
            e.line(R"($processTime = `/bin/date`; $processTime =~ s/\n//g ;)");
            break;
        case ServerKind::WindowsNT:
            e.line(R"($processTime = "Not available";)");
            break;
    }
    e.line("$recorded_password = {{v}};", {{"v", singleQuoted(o.passwordDigest)}});
    const bool mails = o.server == ServerKind::Unix;
    // While a local run is active, its own mail program takes the place of the configured one.
    if (mails)
        e.line(
            R"($mail = "{{v}}";)",
            {{"v", perlString(o.localRun.active() ? o.localRun.mailProgram : o.unixMailProgram)}});
    e.line(R"($Enquiry_email = "{{v}}";)", {{"v", perlStringFirstSpecial(o.enquiryEmail, '@')}});
    e.line("$Owner_email = $Enquiry_email;");
    e.line(R"($Owner_name = "{{v}}";)", {{"v", perlString(o.ownerName)}});
    // $docRoot is set before $ordersDir because a relative orders folder is taken from the
    // document root. Joining the two can put slashes together; "a//b" becomes "a/b".
    e.block(R"PL(
$enquiry_phone = "{{phone}}";
$enquiry_fax = "{{fax}}";
$processedOrderFile = "{{archive}}";
$docRoot = $ENV{'DOCUMENT_ROOT'};
$ordersDir = "{{ordersDir}}";
$ordersDir =~ s/\/\//\//g;  # Remove any double slash;
)PL",
            {{"phone", perlString(o.enquiryPhone)},
             {"fax", perlString(o.enquiryFax)},
             {"archive", perlString(perl::kOrdersArchiveFile)},
             {"ordersDir", perl::ordersDirValue(o.ordersFolder)}});
    if (!o.ordersGroup.empty())
        e.line(R"($ordersGroup = "{{v}}";)", {{"v", perlString(o.ordersGroup)}});
    // $|=1 sends out what is printed at once instead of at the end, so the page does not wait for
    // the closing sleep.
    e.block(R"PL(
$|=1;
&do_main;
sleep(1);

# ***** End of the Perl Script file. *****

)PL");
}

}  // namespace

// Leaves localRun at its default. The sign-in address is the stylesheet's with the last part
// replaced, which relies on the administration page lying in the same folder. C++ wants the fields
// named in the order AdminScriptOptions declares them, so a new one has to take the same place in
// both.
AdminScriptOptions adminScriptOptions(const Settings& s, std::string passwordDigest) {
    return {
        .server = s.webServer,
        .perlProgram = s.perlPath,
        .unixMailProgram = s.unixMailProgram,
        .passwordDigest = std::move(passwordDigest),
        .scriptAddress = s.adminScriptAddress,
        .ownerName = s.shopName,
        .enquiryEmail = s.enquiryEmail,
        .enquiryPhone = s.enquiryPhone,
        .enquiryFax = s.enquiryFax,
        .ordersFolder = s.ordersFolder,
        .ordersGroup = s.ordersGroup,
        .collectedOrdersFile = s.collectedOrdersFile,
        .style = s.pageStyle,
        .stylesheetAddress = stylesheetAddressFromScript(s.adminScriptAddress, s.refreshAddress),
        .language = s.language,
        .sessionBoundToAddress = s.adminSessionBoundToAddress,
        .signInAddress = addressBeside(
            stylesheetAddressFromScript(s.adminScriptAddress, s.refreshAddress), kAdminPageName),
    };
}

bool writeAdminScript(std::ostream& out, const AdminScriptOptions& options) {
    const AdminTexts& texts = adminTexts(options.language);
    const ScriptPageStyle style =
        scriptPageStyle(options.style, options.language, options.stylesheetAddress, texts.title);
    // Page header and style go to the emitter once; the blocks use marks such as {{lang}} and
    // {{head}} without giving values of their own.
    Emitter emitter = scriptEmitter(out, kPageHeader, style);
    // The form address lands in an HTML attribute within a Perl string, so it is escaped for HTML
    // first and for Perl second, the reverse of the order in which Perl and the browser undo it.
    const ScriptWriter w{.out = emitter,
                         .options = options,
                         .formAction = perlString(htmlAttribute(options.scriptAddress)),
                         .texts = texts};
    writeHead(w);
    perl::writeReformat(w.out);
    perl::writeRequestRefused(w.out, Refusals(w).texts());
    perl::writeField(w.out);
    writeGetFields(w);
    writeCommonRoutines(w);
    if (options.server == ServerKind::Unix)
        writeMailRoutines(w);
    admin::writeOrderRoutines(w);
    admin::writeStockRoutines(w);
    admin::writePendingOrders(w);
    writeDoMain(w);
    writeSettingsBlock(w);
    // A failed write may show only when the buffer is emptied, so the flush comes before the
    // stream is asked.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace trolvane
