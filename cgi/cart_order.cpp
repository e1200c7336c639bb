// The ordering half of the cart script: the order number, the vendor and
// customer mails and their hand-over to the mail program, the acknowledgement
// page and the status cookie.
#include <string>

#include "cgi/cart_writer.h"
#include "cgi/perl_routines.h"

namespace trolvane::cart {

namespace {

void writeMakeOrderNumber(const ScriptWriter& w) {
    w.out.block(R"PL(
sub MakeOrderNumber {
    my $at = index($User_email, "\@");
    $orderNo = ($at < 0 ? $User_email : substr($User_email, 0, $at)) . time;
}

)PL");
}

void writeErrorExit(const ScriptWriter& w) {
    w.out.block(R"PL(
sub ErrorExit {
    my ($message) = @_;
    print <<"EOT";
Content-type: text/html

<Html>
<Body bgColor=#FFFFFF>
<H1>{{heading}}</H1>$message
</Body>
</html>
EOT
    exit;
}

)PL",
                {{"heading", kFixedEnglish.errorHeading}});
}

// The search for another mail program after a failed mail: only UNIX scripts
// have one.
void writeMailerSearch(const ScriptWriter& w) {
    switch (w.options.server) {
        case ServerKind::Unix:
            // It may print before the page's own header, so it starts a page itself.
            perl::writeMailerSearch(w.out,
                                    "Content-type: text/html\n\n<Html>\n<Body bgColor=#FFFFFF>\n");
            break;
        case ServerKind::WindowsNT:
            break;
    }
}

void writeFinishThisOrder(const ScriptWriter& w) {
    w.out.block(R"PL(
# Closes the order of one vendor with its totals and mails it; after the last
# vendor the customer's mail follows.
sub FinishThisOrder {
    my ($lastVendor) = @_;
    $order .= "\n" . ("-" x 64) . "\n";
    $gtot = &Monify($gtot);
    $gtot_all += $gtot;
    $order .= "{{total}}\t$currency$gtot\n";
    $tax = &Monify($gtot * $taxRate);
    $order .= "{{tax}}\t$currency$tax\n";
    $delivery = &Monify($delivery);
    $order .= "{{delivery}}\t$currency$delivery\n";
    $gtot = &Monify($gtot + $tax + $delivery);
    $order .= "{{payable}}\t$currency$gtot\n";
)PL",
                {{"total", kFixedEnglish.vendorTotal},
                 {"tax", kFixedEnglish.vendorTax},
                 {"delivery", kFixedEnglish.vendorDelivery},
                 {"payable", kFixedEnglish.vendorPayable}});
    // A recorded order is recorded once, whole, by Send_order.
    if (!w.options.recordOrders)
        w.out.line("#   &RecordDatabase;");
    w.out.block(R"PL(
    &MailTheOrder;
    &MailAckMsg if $lastVendor;
    $order = "";
    $gtot = 0;
}

)PL");
}

void writeMakeOrder(const ScriptWriter& w) {
    w.out.block(R"PL(
# Sorting the cart's items brings those of one vendor together; each vendor
# gets a mail of its own. Every vendor must be one this script takes orders for.
sub Make_Order {
    my @items = sort(split(/\|/, $cookie));
    foreach my $item (@items) {
        next unless $item =~ /,/;
        my ($address) = (split(/,/, $item, -1), ("") x 5);
        &CheckAddress($address, "Vendor");
        &ErrorExit("{{notAVendor}}") unless &AllowedVendor($address);
    }
    $gtot = 0;
    foreach my $item (@items) {
        next unless $item =~ /,/;
        ($dest_email, $qty, $price, $product, $catNo) = (split(/,/, $item, -1), ("") x 5);
        &FinishThisOrder(0) if $Owner_email ne "" && $Owner_email ne $dest_email;
        $Owner_email = $dest_email;
        $tot = &Charge($qty) * &Charge($price);
        $gtot += $tot;    # unrounded: the order's total is rounded once
        $tot = &Monify($tot);
        $order .= "$qty   $currency$price   $currency$tot   $catNo   $product\n";
        $allOrders .= "$qty   $currency$price   $currency$tot   $catNo   $product\n";
        $orderInCumulFile .= "$orderNo $qty   $currency$price   $catNo   $product\n";
        $orderInDbs .= "$qty $product;";
    }
    &FinishThisOrder(1);
}

)PL",
                {{"notAVendor", kFixedEnglish.notAVendor}});
}

void writePutHeadersInMailFile(const ScriptWriter& w) {
    w.out.block(R"PL(
# Starts $buffer with the header lines of a mail and the empty line that ends
# them. A carriage return or line feed in a value would start a header line of
# its own, so none is kept; the empty line keeps a body line that looks like a
# header (a posted name holding "Bcc: ...") out of the header.
sub PutHeadersInMailFile {
    my ($From_name, $From_mail, $Reply_email, $Error_email, $To_mail, $subject) = @_;
    foreach my $value ($From_name, $From_mail, $Reply_email, $Error_email, $To_mail, $subject) {
        $value =~ s/[\r\n]//g;
    }
    if ($From_mail ne "") {
        $buffer = $From_name ne "" ? "From: $From_name <$From_mail>\n" : "From: $From_mail <$From_mail>\n";
    } else {
        $buffer = $From_name ne "" ? "From: $From_name <{{noAddress}}>\n" : "From: {{noName}} <{{noAddress}}>\n";
    }
    $buffer .= "Reply-To: $Reply_email\n" if $Reply_email ne "";
    $buffer .= "Errors-To: $Error_email\n" if $Error_email ne "";
    $buffer .= "To: $To_mail\n";
    $buffer .= "Subject: $subject\n\n";
}

)PL",
                {{"noName", kFixedEnglish.noName}, {"noAddress", kFixedEnglish.noAddress}});
}

// The hand-over of one mail in $buffer for the server the script is written for:
// the UNIX mail program with the recipient, or one of the Windows NT programs.
void writeMailTo(const ScriptWriter& w) {
    const CartScriptOptions& o = w.options;
    w.out.block(R"PL(
# Hands the message in $buffer to the mail program for one recipient. The
# values go to the program as arguments, which must stay one line each.
sub MailTo {
    my ($recipient, $subject, $fromName, $fromAddress) = @_;
    defined && s/[\r\n]+/ /g foreach ($subject, $fromName, $fromAddress);
)PL");
    switch (o.server) {
        case ServerKind::Unix:
            w.out.block(R"PL(
    return if $recipient =~ / /;
    $mailerror = &RunMailProgram($mailprogram, $recipient);
    if ($mailerror) {
        $mailreceiver = $recipient;
        &try_othermailers;
    }
)PL");
            break;
        case ServerKind::WindowsNT:  // no second attempt: the exit status is not looked at
            switch (o.ntMailer) {
                case NtMailer::Postmail:
                    w.out.block(R"PL(
    return if $recipient =~ / /;
    &RunMailProgram("postmail", "-H", "{{server}}", "-s", $subject,
        "-f", $fromAddress, "-F", $fromName, "-t", $recipient);
)PL",
                                {{"server", perlString(o.smtpServer)}});
                    break;
                case NtMailer::Blat:
                    w.out.block(R"PL(
    return if $recipient =~ / /;
    &RunMailProgram("blat", "-", "-s", $subject, "-i", "$fromName <$fromAddress>",
        "-server", "{{server}}", "-t", $recipient);
)PL",
                                {{"server", perlString(o.smtpServer)}});
                    break;
                case NtMailer::Other:
                    // It reads the recipient from the message's own header lines.
                    w.out.line(R"(    &RunMailProgram("{{program}}");)",
                               {{"program", perlString(o.ntMailProgram)}});
                    break;
            }
            break;
    }
    w.out.block(R"PL(
}

)PL");
}

void writeWriteOrderDetails(const ScriptWriter& w) {
    w.out.block(R"PL(
# The posted form for the vendor's mail: every field after sc_action whose value
# is neither empty nor "0", without those that mention delivery. The page may
# show them all.
sub WriteOrderDetails {
    my @fields = split(/&/, $in);
    shift(@fields);
    foreach my $field (@fields) {
        my $value = &BetweenEquals($field);
        next if $value eq "" || $value eq "0";
        (my $line = $field) =~ s/=/   =   /g;
        $buffer .= "$line\n" unless $field =~ /delivery/;
        $keptLines .= "$line\n" if $DisplayMailContentToUser;
    }
}

)PL");
}

void writeMailAckMsg(const ScriptWriter& w) {
    const CartTexts& t = w.texts;
    w.out.block(R"PL(
sub MailAckMsg {
    my $rule = "-" x 64;
    my $doubleRule = "=" x 64;
    &PutHeadersInMailFile($Owner_name, $Enquiry_email, $Enquiry_email, $Enquiry_email,
        $User_email, $Form_subject_user);
    $buffer .= "{{greeting}}\n\n";
    if ($mailAckMsgFile ne "" && open(NOTE, "<", $mailAckMsgFile)) {
        local $/;
        $buffer .= <NOTE>;
        close(NOTE);
    } else {
        $buffer .= <<"EOT";
{{thanks}}

EOT
    }
    $gtot_all = &Monify($gtot_all);
    $tax_all = &Monify($gtot_all * $taxRate);
    $tot_payable = &Monify($gtot_all + $tax_all + $delivery);
    $buffer .= <<"EOT";
$doubleRule
{{orderNumber}}$orderNo

{{productsOrdered}}
$doubleRule
{{columns}}
$rule
$allOrders$rule
{{totalPrice}}\t=\t$gtot_all
{{tax}}\t=\t$tax_all
{{delivery}}\t=\t$delivery
{{totalPayable}}\t=\t$tot_payable
$rule
EOT
    $buffer =~ s/"/'/g;
    &MailTo($User_email, $Form_subject_user, $Owner_name, $Owner_email);
}

)PL",
                {{"greeting", kFixedEnglish.greeting},
                 {"thanks", t.mailThanks},
                 {"orderNumber", t.mailOrderNumber},
                 {"productsOrdered", t.mailProductsOrdered},
                 {"columns", t.mailColumns},
                 {"totalPrice", t.mailTotalPrice},
                 {"tax", t.mailTax},
                 {"delivery", t.mailDelivery},
                 {"totalPayable", t.mailTotalPayable}});
}

void writeMailTheOrder(const ScriptWriter& w) {
    w.out.block(R"PL(
sub MailTheOrder {
    my $rule = "-" x 64;
    my $doubleRule = "=" x 64;
    &PutHeadersInMailFile($User_name, $User_email, $User_email, $User_email,
        $Owner_email, $Form_subject_owner);
    if (!$detailsWritten) {
        &WriteOrderDetails;
        $detailsWritten = 1;
    }
    $buffer .= "{{orderNumber}}\t=\t$orderNo\n\n{{productsOrdered}}\n";
    $buffer .= "{{sponsorId}}$sponsorID\n" if $sponsorID ne "";
    $buffer .= <<"EOT";
$doubleRule
{{columns}}
$rule
$order$rule
EOT
    $buffer =~ s/"/'/g;
    &MailTo($Owner_email, $Form_subject_owner, $User_name, $User_email);
}

)PL",
                {{"orderNumber", kFixedEnglish.vendorOrderNumber},
                 {"productsOrdered", kFixedEnglish.vendorProductsOrdered},
                 {"sponsorId", kFixedEnglish.sponsorId},
                 {"columns", kFixedEnglish.vendorColumns}});
}

void writeDisplaySuccessMessage(const ScriptWriter& w) {
    const CartTexts& t = w.texts;
    w.out.block(R"PL(
sub Display_SuccessMessage {
    my $rule = "-" x 64;
    my $referer_html = &HtmlEscape($referer);
    my $orderNo_html = &HtmlEscape($orderNo);
    print <<"EOT";
<HEAD>
<TITLE>{{acknowledgement}}</TITLE>
EOT
    print "<META HTTP-EQUIV=\"refresh\" CONTENT=\"5; URL=$RefreshHTML\">\n" if $RefreshHTML ne "";
    print <<"EOT";
</HEAD>
<BODY BGCOLOR="#C0DCC0">
<H1><Center>{{acknowledgement}}</Center></H1>
EOT
    if ($User_name ne "") {
        my $name_html = &HtmlEscape($User_name);
        print <<"EOT";
{{dear}} $name_html, <p>
EOT
    }
    print <<"EOT";
$acknowledgement<br>
<H2><Font Color="#800040">{{mailSent}}</Font></H2>
<H2>{{noteOrderNumber}} <Font Color=Red>$orderNo_html</Font></H2>
{{needOrderNumber}}<p>
EOT
    if ($DisplayMailContentToUser) {
        my $kept_html = &HtmlEscape($keptLines);
        my $orders_html = &HtmlEscape($allOrders);
        print <<"EOT";
<Font Color="#008000">
<Hr>
<h3>{{dataSent}}</H3>
<Pre>
$kept_html<B>{{productsOrdered}}</B>
{{columns}}
$rule
$orders_html
{{totalPrice}}\t=\t$gtot_all
{{tax}}\t=\t$tax_all
{{delivery}}\t=\t$delivery
{{totalPayable}}\t=\t$tot_payable
$rule
</Pre>
</Font>
EOT
    }
    print <<"EOT";
<Hr>
<A Href="$referer_html">{{continueShopping}}</A>
<Center>
EOT
    &AppendCumulOrders if $cumulOrdersFile ne "";
    print <<"EOT";
</Center>
<hr><hr>
</BODY></Html>
EOT
}

)PL",
                {{"acknowledgement", t.acknowledgement},
                 {"dear", t.dear},
                 {"mailSent", t.mailSent},
                 {"noteOrderNumber", t.noteOrderNumber},
                 {"needOrderNumber", t.needOrderNumber},
                 {"dataSent", t.dataSent},
                 {"productsOrdered", t.pageProductsOrdered},
                 {"columns", t.pageColumns},
                 {"totalPrice", t.pageTotalPrice},
                 {"tax", t.pageTax},
                 {"delivery", t.pageDelivery},
                 {"totalPayable", t.pageTotalPayable},
                 {"continueShopping", t.continueShopping}});
}

void writeAppendCumulOrders(const ScriptWriter& w) {
    // The orders directory, once this script makes and uses it, keeps the mode it was made with.
    const bool modes = !w.options.recordOrders;
    w.out.block(R"PL(
# Adds the order's lines to the file of collected orders; a file that cannot be
# opened is passed over.
sub AppendCumulOrders {
)PL");
    if (modes)
        w.out.line("    &SetDirMode($ordersDir, 0777);");
    w.out.block(R"PL(
    if (open(CUMUL, ">>", $cumulOrdersFile)) {
        print CUMUL "$orderInCumulFile\n";
        close(CUMUL);
    }
)PL");
    if (modes)
        w.out.line("    &SetDirMode($ordersDir, 0755);");
    w.out.block(R"PL(
}

)PL");
}

// The status cookie's expiry: a month ahead by the server's clock on UNIX, a
// fixed date on Windows NT, whose scripts have no clock.
void writeMakeExpiryDate(const ScriptWriter& w) {
    switch (w.options.server) {
        case ServerKind::Unix:
            w.out.block(R"PL(
# One month ahead of $processTime, the output of /bin/date such as
# "Thu Dec  3 10:11:12 UTC 2026". The day is capped at 28 so that every month has it.
sub MakeExpiryDate {
    my %weekdays = ("Mon", "Monday", "Tue", "Tuesday", "Wed", "Wednesday", "Thu", "Thursday",
                    "Fri", "Friday", "Sat", "Saturday", "Sun", "Sunday");
    my @months = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec");
    my ($weekday, $month, $day, $clock, $zone, $year) = split(/ +/, $processTime);
    $expDay = $weekdays{$weekday} || "Sunday";
    $expMonth = "Jan";
    for (my $m = 0; $m < 11; $m++) {
        $expMonth = $months[$m + 1] if $month eq $months[$m];
    }
    $expYear = $month eq "Dec" ? $year + 1 : $year;
    $expDate = $day > 28 ? 28 : $day;
    $expTime = $clock;
    $expiryDate = "$expDay, $expDate-$expMonth-$expYear $expTime GMT";
}

)PL");
            break;
        case ServerKind::WindowsNT:
            w.out.block(R"PL(
sub MakeExpiryDate {
    $expiryDate = "Friday, 31-Dec-1999 23:59 GMT";
}

)PL");
            break;
    }
}

void writeMakePermCookie(const ScriptWriter& w) {
    w.out.block(R"PL(
sub MakePermCookie {
    $permCookie = "$orderNo|$User_name|$User_email|";
    $permCookie =~ s/[\r\n]//g;
    &MakeExpiryDate;
}

)PL");
}

void writeSetNewPermCookie(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Set_NewPermCookie {
    print "Set-Cookie: VelquistShoppingCartOrder=$permCookie; expires=$expiryDate;\n";
}

)PL");
}

void writeErrorWritingDBS(const ScriptWriter& w) {
    const bool on = w.options.recordOrders;
    w.out.block(R"PL(
sub ErrorWritingDBS {
    if (!$secondAttempt) {
        $secondAttempt = 1;
{{retry}}
        return;
    }
)PL",
                {{"retry", on ? "        &RecordDatabase;" : "#      &RecordDatabase;"}});
    // The record's path holds the order number, made from the shopper's address.
    if (on)
        w.out.line(
            "    local ($dbsfilename, $ordersDir) = map { &HtmlEscape($_) } ($dbsfilename, "
            "$ordersDir);");
    w.out.block(R"PL(
    print <<"EOT";
{{recordWarning}}

EOT
}

)PL",
                {{"recordWarning", w.texts.recordWarning}});
}

// The recording routine when orders are recorded: the same record, written so that a
// reader never sees part of it and no order replaces another.
void writeRecordDatabaseOnce(const ScriptWriter& w) {
    perl::writeIsOrderName(w.out);
    w.out.block(R"PL(
# The order record read by the administration script: one line per order, in a
# file named by the order number. The line is written whole to a file of its own
# and then linked under the order's name, which fails when the name is taken: an
# order never replaces another one recorded under the same number. A "|" or a line
# break in the name would split the record's fields.
sub RecordDatabase {
    return unless &IsOrderName($orderNo);
    $dbsfilename = "$ordersDir/$orderNo";
    $dbsfilename =~ s/\/\//\//g;
    &CreateOrdersDir unless -d $ordersDir;
    (my $name = $User_name) =~ s/[|\r\n]/ /g;
    my $temp = "$ordersDir/.order$$.tmp";
    my $recorded = open(DBS, ">", $temp)
        && print(DBS "$orderNo|$name|$User_email|$processTime|Order received. Clearance waiting.|$orderInDbs|\n")
        && close(DBS)
        && link($temp, $dbsfilename);
    unlink($temp);
    &ErrorWritingDBS unless $recorded;
}

)PL");
}

void writeRecordDatabase(const ScriptWriter& w) {
    if (w.options.recordOrders) {
        writeRecordDatabaseOnce(w);
        return;
    }
    w.out.block(R"PL(
# The order record read by the administration script: one line per order, in a
# file named by the order number.
sub RecordDatabase {
    return if $orderNo =~ /\// || $orderNo =~ /^\./;
    $dbsfilename = "$ordersDir/$orderNo";
    $dbsfilename =~ s/\/\//\//g;
    &SetDirMode($ordersDir, 0777);
    if (open(DBS, ">", $dbsfilename)) {
        print DBS "$orderNo|$User_name|$User_email|$processTime|Order received. Clearance waiting.|$orderInDbs|\n";
        close(DBS);
    } else {
        &ErrorWritingDBS;
    }
    &SetDirMode($ordersDir, 0755);
}

)PL");
}

// The page for a second "Send the order" once the cart has been emptied.
void writeErrorSendOrder(const ScriptWriter& w) {
    const bool dark = w.behaviour.darkEmptyCartAfterOrder;
    w.out.block(R"PL(
sub ErrorSendOrder {
    print <<"EOT";
Content-type: text/html

<HTML>
{{body}}
<Center><H1>{{cartEmpty}} </h1></Center>
<Blink><Font Size=+2 Color={{color}}>{{alreadySent}}</Blink></Font>
<Hr>
</Center>
<hr><hr>
</Body>
</HTML>
EOT
}

)PL",
                {{"body", dark ? R"(<Body bgColor=Black Text="#FFFFC0">)"
                               : R"(<Body bgColor=#FFFFFF Text="#000000">)"},
                 {"color", dark ? "Red" : "#FF0000"},
                 {"cartEmpty", w.texts.cartEmptyAfterOrder},
                 {"alreadySent", w.texts.orderAlreadySent}});
}

void writeSendOrder(const ScriptWriter& w) {
    const CartTexts& t = w.texts;
    w.out.block(R"PL(
sub Send_order {
    if ($User_email eq "") {
        print <<"EOT";
Content-type: text/html

<HTML>
<Body bgColor=Black Text="#FFFFC0">
<Center>
<H1>{{inputError}} </h1>
<Blink><Font Size=+2 Color=Red>{{emailMandatory}}</Blink></Font>
</Center>
<Hr>
</Body>
</HTML>
EOT
        return;
    }
    if ($PayMethod eq "") {
        print <<"EOT";
Content-type: text/html

<HTML>
<Body bgColor=Black Text="#FFFFC0">
<Center><H1>{{payMissing}} </h1></Center>
<Blink><Font Size=+2 Color=Red>{{payMissingText}}</Blink></Font>
<Hr>
</Body>
</HTML>
EOT
        return;
    }
    if ($PayMethod =~ /card/i && $PayMethod =~ /email|e_mail|e-mail/i
        && ($CardType eq "" || $CardNo eq "" || $Cardholder eq "" || $CardExpiry eq "")) {
        print <<"EOT";
Content-type: text/html

<HTML>
<Body bgColor=Black Text="#FFFFC0">
<Center><H1>{{cardMissing}} </h1></Center>
<Blink><Font Size=+2 Color=Red>{{cardMissingText}}</Blink></Font>
<Hr>
</Body>
</HTML>
EOT
        return;
    }
    &MakeOrderNumber;
)PL",
                {{"inputError", t.inputError},
                 {"emailMandatory", t.emailMandatory},
                 {"payMissing", t.payMissing},
                 {"payMissingText", t.payMissingText},
                 {"cardMissing", t.cardMissing},
                 {"cardMissingText", t.cardMissingText}});
    if (w.options.server == ServerKind::Unix)
        w.out.line("    " + std::string(processTimeLine(ServerKind::Unix)));
    w.out.block(R"PL(
    &Get_CookieValue;
    if ($cookie !~ /,/) {
        &ErrorSendOrder;
        return;
    }
)PL");
    // The mail holds only what the price list holds.
    writeCartCheck(w, CartCheck::OrderCharges);
    w.out.block(R"PL(
    &GetSponsorCookie;
    &Make_Order;
)PL");
    // A recorded order is recorded after the header, so that a warning is part of the page.
    const bool on = w.options.recordOrders;
    if (!on)
        w.out.line("#      &RecordDatabase;");
    w.out.block(R"PL(
    &DelCookie;
    &MakePermCookie;
    &Set_NewPermCookie;
    print "Content-type: text/html\n\n";
)PL");
    if (on)
        w.out.line("    &RecordDatabase;");
    w.out.block(R"PL(
    &Display_SuccessMessage;
}

)PL");
}

}  // namespace

void writeOrderRoutines(const ScriptWriter& w) {
    writeMakeOrderNumber(w);
    writeErrorExit(w);
    perl::writeRunMailProgram(w.out);
    writeMailerSearch(w);
    writeFinishThisOrder(w);
    writeMakeOrder(w);
    writePutHeadersInMailFile(w);
    writeMailTo(w);
    writeWriteOrderDetails(w);
    writeMailAckMsg(w);
    writeMailTheOrder(w);
    writeDisplaySuccessMessage(w);
    writeAppendCumulOrders(w);
    writeMakeExpiryDate(w);
    writeMakePermCookie(w);
    writeSetNewPermCookie(w);
    writeErrorWritingDBS(w);
    writeRecordDatabase(w);
    writeErrorSendOrder(w);
    writeSendOrder(w);
}

}  // namespace trolvane::cart
