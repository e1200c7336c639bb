// Routines the cart script carries but no request reaches: the order status
// query (its dispatch line is a comment) and the checks of the directories.
#include "cgi/cart_writer.h"
#include "cgi/perl_routines.h"

namespace trolvane::cart {

namespace {

// Ends in exit, so a caller needs no return after it: Fetch_DatabaseInfo goes on to open the file
// only when this was not called. The text lands inside an interpolating heredoc, so it can name
// $orderNo_html, the escaped number, and that variable must keep its name.
void writeFailExit(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Fail_exit {
    my $orderNo_html = &HtmlEscape($orderNo);
    my $contact = &ShopContact;
    print <<"EOT";
{{contentType}}

<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
{{orderNotTraced}}
$contact<p>
</Body>
</Html>
EOT
    exit;
}

)PL",
                {{"orderNotTraced", w.texts.orderNotTraced}});
}

// How a shopper reaches the shop, on the pages of a status query.
void writeShopContact(const ScriptWriter& w) {
    // Address and numbers are escaped here, so pages insert $contact as it stands. An undefined or
    // empty $Enquiry_email falls back to the first entry of @allowedVendors. Phone and fax each
    // bring their own leading comma, so with a fax number but no phone the line reads address,
    // then fax, with no gap.
    w.later.block(R"PL(
# The shop's e-mail address, and its phone and fax numbers where it has them.
sub ShopContact {
    my $email = defined($Enquiry_email) && $Enquiry_email ne "" ? $Enquiry_email : $allowedVendors[0];
    my $email_html = &HtmlEscape($email);
    my $contact = "{{email}} <A Href=\"mailto:$email_html\">$email_html</A>";
    $contact .= ", {{phone}} " . &HtmlEscape($enquiry_phone) if $enquiry_phone ne "";
    $contact .= ", {{fax}} " . &HtmlEscape($enquiry_fax) if $enquiry_fax ne "";
    return $contact;
}

)PL",
                  {{"email", w.texts.contactEmail},
                   {"phone", w.texts.contactPhone},
                   {"fax", w.texts.contactFax}});
}

// The answer to a status query when no order is recorded: how to ask the shop instead.
void writeStatusNotOnline(const ScriptWriter& w) {
    // Unlike Fail_exit this returns to its caller after printing. $contact is set before the
    // heredoc so that the inserted text can name it.
    w.later.block(R"PL(
sub StatusNotOnline {
    my $contact = &ShopContact;
    print <<"EOT";
{{contentType}}

<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
{{notOnline}}
</Body>
</Html>
EOT
}

)PL",
                  {{"notOnline", w.texts.statusNotOnline}});
}

// The chosen test is pasted in as the whole condition of the Perl "if". Without recorded orders it
// refuses an empty number, one with a slash and one with a leading dot: "1234" passes, "12/3" and
// ".." do not.
void writeFetchDatabaseInfo(const ScriptWriter& w) {
    // Recorded orders are looked up by names that can only be an order's file.
    const std::string_view unfit =
        w.options.recordOrders ? "!&IsOrderName($orderNo)"
                               : R"($orderNo eq "" || $orderNo =~ /\// || $orderNo =~ /^\./)";
    // The substitution collapses doubled slashes, so an $ordersDir of "orders/" and number 1234
    // give "orders/1234". Only the first line of the file is read. The limit of -1 makes split
    // keep empty trailing fields: "a|b||" gives four fields, not two, so the positions
    // Order_status reads stay fixed.
    w.out.block(R"PL(
# The order record of $orderNo, split into its fields.
sub Fetch_DatabaseInfo {
    &Fail_exit if {{unfit}};
    my $file = "$ordersDir/$orderNo";
    $file =~ s/\/\//\//g;
    open(DBS, "<", $file) or &Fail_exit;
    my $line = <DBS>;
    close(DBS);
    $line =~ s/[\r\n]//g;
    @orderRecord = split(/\|/, $line, -1);
}

)PL",
                {{"unfit", unfit}});
}

// Fills the globals $orderNo, $User_name and $User_email from the cookie's value, in that order,
// parted by bars. Without a matching piece they keep what they held; with several, the last one
// wins.
void writeGetStatusCookieValue(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Get_StatusCookieValue {
    foreach my $piece (split(/;/, $ENV{'HTTP_COOKIE'})) {
        if ($piece =~ /VelquistShoppingCartOrder/) {
            ($orderNo, $User_name, $User_email) = split(/\|/, &BetweenEquals($piece));
        }
    }
}

)PL");
}

void writeOrderStatus(const ScriptWriter& w) {
    const CartTexts& t = w.texts;
    // A recorded order is shown to whoever gives its number and the address it was
    // placed with; the vendor looks orders up in the administration script.
    const std::string_view mismatch = w.options.recordOrders
                                          ? R"($User_email eq "" || $orderRecord[2] ne $User_email)"
                                          : R"(!$vendor && $orderRecord[2] ne $User_email)";
    // The cookie is read only while $orderNo is empty, so a number already set takes precedence.
    // The defined test keeps Get_StatusCookieValue from splitting an undefined header.
    w.out.line("sub Order_status {");
    // Answered while orders are recorded, where a request may come without any cookie. A
    // language whose query never read the cookie reads it once the query is answered.
    if (w.behaviour.statusQueryReadsCookie || w.options.recordOrders)
        w.out.line(
            w.options.recordOrders
                ? R"(    &Get_StatusCookieValue if $orderNo eq "" && defined($ENV{'HTTP_COOKIE'});)"
                : R"(    &Get_StatusCookieValue if $orderNo eq "";)");
    // The record is fetched before the content type is printed because Fail_exit prints a content
    // type of its own. Field 2 of the record is the address compared, and fields 3 to 5 are date,
    // status and products. With recorded orders an empty $User_email is refused outright, so it
    // cannot match a record whose address is empty too.
    w.out.block(R"PL(
    &Fetch_DatabaseInfo;
    my $orderNo_html = &HtmlEscape($orderNo);
    print "{{contentType}}\n\n";
    if ({{mismatch}}) {
        print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
{{orderMismatch}}
</Body>
</Html>
EOT
        return;
    }
    my ($date_html, $status_html, $products_html) = map { &HtmlEscape($_) } @orderRecord[3 .. 5];
    $products_html =~ s/;/<br>/g;
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
<Center><h1>{{reportFor}} <Font Color=Green>$orderNo_html</Font></h1></Center>
<Center>
<Table Border Width=70% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#008080><Font Color=White>{{date}}</Font><Th bgColor=#008080><Font Color=White>{{status}}</Font><Th bgColor=#008080><Font Color=White>{{products}}</Font><Tr>
<Td bgColor=#C0DCC0>$date_html<Td bgColor=#C0DCC0>$status_html<Td bgColor=#C0DCC0>$products_html<Tr>
</Table><p>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=ordr_status>
{{anotherOrder}}
</Form>
</Center>
</Body>
</Html>
EOT
}

)PL",
                {{"mismatch", mismatch},
                 {"orderMismatch", t.orderMismatch},
                 {"reportFor", t.statusReportFor},
                 {"date", t.statusDate},
                 {"status", t.statusStatus},
                 {"products", t.statusProducts},
                 {"cgi", w.formAction},
                 {"anotherOrder", t.statusAnotherOrder}});
}

void writeNoOrdersDir(const ScriptWriter& w) {
    w.out.block(R"PL(
sub noOrdersDir {
    print <<"EOT";
{{contentType}}

<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
{{ordersDirMissing}}
</Body>
</Html>
EOT
    exit;
}

)PL",
                {{"ordersDirMissing", w.texts.ordersDirMissing}});
}

// GetDirs calls CreateOrdersDir by name, so either branch has to leave a routine of that name in
// the script. The result of mkdir is not looked at here; GetDirs tests the directory again
// afterwards.
void writeCreateOrdersDir(const ScriptWriter& w) {
    if (w.options.recordOrders || w.options.collectedOrdersFile) {
        perl::writeCreateOrdersDir(w.out);
        return;
    }
    w.out.block(R"PL(
sub CreateOrdersDir {
    mkdir($ordersDir, 0755);
}

)PL");
}

void writeNoTmpDir(const ScriptWriter& w) {
    w.out.block(R"PL(
sub noTmpDir {
    print <<"EOT";
{{contentType}}

<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
{{tmpDirMissing}}
</Body>
</Html>
EOT
    exit;
}

)PL",
                {{"tmpDirMissing", w.texts.tmpDirMissing}});
}

// Tries a real write instead of reading permission bits, so a missing directory and an unwritable
// one both give 0. The test file is removed before 1 is returned.
void writeCanWriteIn(const ScriptWriter& w) {
    w.later.block(R"PL(
# Whether a file can be written in a directory.
sub CanWriteIn {
    my ($dir) = @_;
    my $test = "$dir/test.txt";
    return 0 unless open(TEST, ">", $test);
    close(TEST);
    unlink($test);
    return 1;
}

)PL");
}

// Test, create, test again: the error page, which exits, comes only when creating the directory
// did not help. The routine is written in pieces, and the last block holds its closing brace.
void writeGetDirs(const ScriptWriter& w) {
    w.out.block(R"PL(
sub GetDirs {
    if (!&CanWriteIn($ordersDir)) {
        &CreateOrdersDir;
        &noOrdersDir unless &CanWriteIn($ordersDir);
    }
)PL");
    // The same sequence for $tmpDir, with a plain mkdir, in languages whose behaviour asks for it.
    if (w.behaviour.dirChecksTestTmpDir)
        w.out.block(R"PL(
    if (!&CanWriteIn($tmpDir)) {
        mkdir($tmpDir, 0755);
        &noTmpDir unless &CanWriteIn($tmpDir);
    }
)PL");
    w.out.block(R"PL(
}

)PL");
}

}  // namespace

// Perl looks up these & calls when they run, so the order here sets only the layout of the script.
// ShopContact is written in either case, since Fail_exit needs it even when StatusNotOnline is
// left out.
void writeUnreachedRoutines(const ScriptWriter& w) {
    writeShopContact(w);
    if (!w.options.recordOrders)
        writeStatusNotOnline(w);
    writeFailExit(w);
    writeFetchDatabaseInfo(w);
    writeGetStatusCookieValue(w);
    writeOrderStatus(w);
    writeNoOrdersDir(w);
    writeCreateOrdersDir(w);
    writeNoTmpDir(w);
    writeCanWriteIn(w);
    writeGetDirs(w);
}

}  // namespace trolvane::cart
