// The ordering half of the cart script: the order number, the vendor and
// customer mails and their hand-over to the mail program, the acknowledgement
// page, the status cookie, and the payment desk.
#include <string>

#include "cgi/cart_writer.h"

namespace trolvane::cart {

namespace {

// The mail hand-over for the server the script is written for.
void writeMailHandOver(const Writer& w) {
    auto& e = w.e;
    e.block(R"PL(
# Hands the message in $buffer to the mail program for one recipient.
sub MailTo {
    my ($recipient, $subject, $fromName, $fromAddress) = @_;
)PL");
    const std::string& program = w.s.NTMailProgram;
    if (w.unix() || !w.nt()) {
        e.block(R"PL(
    return if $recipient =~ / /;
    $mailerror = &RunMailProgram($mailprogram, $recipient);
    if ($mailerror) {
        $mailreceiver = $recipient;
        &try_othermailers;
    }
}

)PL");
    } else if (program.empty() || program == "postmail") {
        e.block(R"PL(
    return if $recipient =~ / /;
    $mailerror = &RunMailProgram("postmail", "-H", "{{server}}", "-s", $subject,
        "-f", $fromAddress, "-F", $fromName, "-t", $recipient);
}

)PL",
                {{"server", perlString(w.s.SMTPMail_Server)}});
    } else if (program == "blat") {
        e.block(R"PL(
    return if $recipient =~ / /;
    $mailerror = &RunMailProgram("blat", "-", "-s", $subject, "-i", "$fromName <$fromAddress>",
        "-server", "{{server}}", "-t", $recipient);
}

)PL",
                {{"server", perlString(w.s.SMTPMail_Server)}});
    } else {
        // Any other program reads the recipient from the message's own header lines.
        e.block(R"PL(
    $mailerror = &RunMailProgram("{{program}}");
}

)PL",
                {{"program", perlString(program)}});
    }
}

void writeExpiryDate(const Writer& w) {
    if (w.unix() || !w.nt()) {
        w.e.block(R"PL(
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
    } else {
        w.e.block(R"PL(
sub MakeExpiryDate {
    $expiryDate = "Friday, 31-Dec-1999 23:59 GMT";
}

)PL");
    }
}

}  // namespace

void writeOrderRoutines(const Writer& w) {
    auto& e = w.e;
    const auto& t = w.t;
    e.block(R"PL(
sub MakeOrderNumber {
    my $at = index($User_email, "\@");
    $orderNo = ($at < 0 ? $User_email : substr($User_email, 0, $at)) . time;
}

sub ErrorExit {
    my ($message) = @_;
    print <<"EOT";
Content-type: text/html

<Html>
<Body bgColor=#FFFFFF>
<H1>Error in processing the data.</H1>$message
</Body>
</html>
EOT
    exit;
}

# Starts a program directly, never through a command interpreter, with each
# argument passed as it is, writes the message to it and returns its exit
# status: 0 when it took the message.
sub RunMailProgram {
    my ($program, @args) = @_;
    local $SIG{PIPE} = 'IGNORE';
    open(my $mail, "|-", $program, @args) or return 1;
    print $mail $buffer;
    close($mail);
    return $?;
}

)PL");
    if (w.unix() || !w.nt())
        e.block(R"PL(
# What a program prints, started without a command interpreter; empty when it
# cannot be started.
sub ProgramOutput {
    my ($program, @args) = @_;
    my $output = "";
    if (open(my $pipe, "-|", $program, @args)) {
        local $/;
        $output = <$pipe>;
        close($pipe);
    }
    return defined($output) ? $output : "";
}

sub find_whereis {
    $whereis = "";
    foreach my $candidate ("/usr/bin/whereis", "/usr/ucb/whereis", "/bin/whereis") {
        if (&ProgramOutput($candidate, "whereis") ne "") {
            $whereis = $candidate;
            return;
        }
    }
}

# The program that the locator names for a name: it answers "name: path path …"
# (some locators leave out the name), and the first executable file counts.
sub LocatedProgram {
    my ($name) = @_;
    my $answer = &ProgramOutput($whereis, $name);
    $answer =~ s/[\r\n]+/ /g;
    $answer =~ s/^[^:\/]*://;
    foreach my $path (split(' ', $answer)) {
        return $path if -f $path && -x _;
    }
    return "";
}

sub try_othermailers {
    print <<"EOT";
Content-type: text/html

<Html>
<Body bgColor=#FFFFFF>
The mailer specified in the CGI is wrong. Attempting to locate a suitable mailer program...<br>
Please recreate the CGI to avoid this message appearing again.<p>
EOT
    &find_whereis;
    if ($whereis eq "") {
        print <<"EOT";
Sorry, the 'whereis' command cannot be found. Giving up. Please ask your sysadmin for
the correct pathnames for programs: 'sendmail', 'Mail', 'mail' and 'date'<p>
EOT
        return;
    }
    foreach my $name ("sendmail", "Mail", "mail") {
        $mailprogram = &LocatedProgram($name);
        $mailerror = $mailprogram eq "" ? 1 : &RunMailProgram($mailprogram, $mailreceiver);
        last unless $mailerror;
    }
    if ($mailerror) {
        print "<Blink><B>Tried sendmail, Mail and mail but could not find any. Please ask your sysadmin for advice<br></b></Blink>";
    } else {
        print "Mailer used is : $mailprogram<br>\n";
    }
}

)PL");
    e.block(R"PL(
# Closes the order of one vendor with its totals and mails it; after the last
# vendor the customer's mail follows.
sub FinishThisOrder {
    my ($lastVendor) = @_;
    $order .= "\n" . ("-" x 64) . "\n";
    $gtot = &Monify($gtot);
    $gtot_all += $gtot;
    $order .= "Total   \t$currency$gtot\n";
    $tax = &Monify($gtot * $taxRate);
    $order .= "Tax     \t$currency$tax\n";
    $delivery = &Monify($delivery);
    $order .= "Delivery\t$currency$delivery\n";
    $gtot = &Monify($gtot + $tax + $delivery);
    $order .= "Payable \t$currency$gtot\n";
#   &RecordDatabase;
    &MailTheOrder;
    &MailAckMsg if $lastVendor;
    $order = "";
    $gtot = 0;
}

# Sorting the cart's items brings those of one vendor together; each vendor
# gets a mail of its own. Every vendor must be one this script takes orders for.
sub Make_Order {
    my @items = sort(split(/\|/, $cookie));
    foreach my $item (@items) {
        next unless $item =~ /,/;
        my ($address) = split(/,/, $item);
        &CheckAddress($address, "Vendor");
        &ErrorExit("Invalid Vendor E_mail. Not a vendor of this shop") unless &AllowedVendor($address);
    }
    $gtot = 0;
    foreach my $item (@items) {
        next unless $item =~ /,/;
        ($dest_email, $qty, $price, $product, $catNo) = split(/,/, $item);
        &FinishThisOrder(0) if $Owner_email ne "" && $Owner_email ne $dest_email;
        $Owner_email = $dest_email;
        $tot = &Monify($qty * $price);
        $gtot += $tot;
        $order .= "$qty   $currency$price   $currency$tot   $catNo   $product\n";
        $allOrders .= "$qty   $currency$price   $currency$tot   $catNo   $product\n";
        $orderInCumulFile .= "$orderNo $qty   $currency$price   $catNo   $product\n";
        $orderInDbs .= "$qty $product;";
    }
    &FinishThisOrder(1);
}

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
        $buffer = $From_name ne "" ? "From: $From_name <No_Address>\n" : "From: No Name <No_Address>\n";
    }
    $buffer .= "Reply-To: $Reply_email\n" if $Reply_email ne "";
    $buffer .= "Errors-To: $Error_email\n" if $Error_email ne "";
    $buffer .= "To: $To_mail\n";
    $buffer .= "Subject: $subject\n\n";
}

)PL");
    writeMailHandOver(w);
    e.block(R"PL(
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

sub MailAckMsg {
    my $rule = "-" x 64;
    my $doubleRule = "=" x 64;
    &PutHeadersInMailFile($Owner_name, $Enquiry_email, $Enquiry_email, $Enquiry_email,
        $User_email, $Form_subject_user);
    $buffer .= "Hi $User_name,\n\n";
    if ($mailAckMsgFile ne "" && open(NOTE, "<", $mailAckMsgFile)) {
        local $/;
        $buffer .= <NOTE>;
        close(NOTE);
    } else {
        $buffer .= <<"EOT";
{{mailThanks}}
EOT
    }
    $gtot_all = &Monify($gtot_all);
    $tax_all = &Monify($gtot_all * $taxRate);
    $tot_payable = &Monify($gtot_all + $tax_all + $delivery);
    $buffer .= <<"EOT";
$doubleRule
{{mailOrderNumber}}$orderNo

{{mailProductsOrdered}}
$doubleRule
{{mailColumns}}
$rule
$allOrders$rule
{{mailTotalPrice}}\t=\t$gtot_all
{{mailTax}}\t=\t$tax_all
{{mailDelivery}}\t=\t$delivery
{{mailTotalPayable}}\t=\t$tot_payable
$rule
EOT
    $buffer =~ s/"/'/g;
    &MailTo($User_email, $Form_subject_user, $Owner_name, $Owner_email);
}

sub MailTheOrder {
    my $rule = "-" x 64;
    my $doubleRule = "=" x 64;
    &PutHeadersInMailFile($User_name, $User_email, $User_email, $User_email,
        $Owner_email, $Form_subject_owner);
    if (!$detailsWritten) {
        &WriteOrderDetails;
        $detailsWritten = 1;
    }
    $buffer .= "Order Number\t=\t$orderNo\n\nProducts ordered:\n";
    $buffer .= "Sponsor ID = $sponsorID\n" if $sponsorID ne "";
    $buffer .= <<"EOT";
$doubleRule
Qty\tPrice\tValue\tCat. No.\tProduct
$rule
$order$rule
EOT
    $buffer =~ s/"/'/g;
    &MailTo($Owner_email, $Form_subject_owner, $User_name, $User_email);
}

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
$kept_html<B>{{pageProductsOrdered}}</B>
{{pageColumns}}
$rule
$orders_html
{{pageTotalPrice}}\t=\t$gtot_all
{{pageTax}}\t=\t$tax_all
{{pageDelivery}}\t=\t$delivery
{{pageTotalPayable}}\t=\t$tot_payable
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

# Adds the order's lines to the file of collected orders; a file that cannot be
# opened is passed over.
sub AppendCumulOrders {
    &SetDirMode($ordersDir, 0777);
    if (open(CUMUL, ">>", $cumulOrdersFile)) {
        print CUMUL "$orderInCumulFile\n";
        close(CUMUL);
    }
    &SetDirMode($ordersDir, 0755);
}

)PL",
            {{"mailThanks", t.mailThanks},
             {"mailOrderNumber", t.mailOrderNumber},
             {"mailProductsOrdered", t.mailProductsOrdered},
             {"mailColumns", t.mailColumns},
             {"mailTotalPrice", t.mailTotalPrice},
             {"mailTax", t.mailTax},
             {"mailDelivery", t.mailDelivery},
             {"mailTotalPayable", t.mailTotalPayable},
             {"acknowledgement", t.acknowledgement},
             {"dear", t.dear},
             {"mailSent", t.mailSent},
             {"noteOrderNumber", t.noteOrderNumber},
             {"needOrderNumber", t.needOrderNumber},
             {"dataSent", t.dataSent},
             {"pageProductsOrdered", t.pageProductsOrdered},
             {"pageColumns", t.pageColumns},
             {"pageTotalPrice", t.pageTotalPrice},
             {"pageTax", t.pageTax},
             {"pageDelivery", t.pageDelivery},
             {"pageTotalPayable", t.pageTotalPayable},
             {"continueShopping", t.continueShopping}});
    writeExpiryDate(w);
    e.block(R"PL(
sub MakePermCookie {
    $permCookie = "$orderNo|$User_name|$User_email|";
    $permCookie =~ s/[\r\n]//g;
    &MakeExpiryDate;
}

sub Set_NewPermCookie {
    print "Set-Cookie: VelquistShoppingCartOrder=$permCookie; expires=$expiryDate;\n";
}

sub ErrorWritingDBS {
    if (!$secondAttempt) {
        $secondAttempt = 1;
#      &RecordDatabase;
        return;
    }
    print <<"EOT";
{{recordWarning}}

EOT
}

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

sub ErrorSendOrder {
    print <<"EOT";
Content-type: text/html

<HTML>
{{emptyAfterOrderBody}}
<Center><H1>{{cartEmptyAfterOrder}} </h1></Center>
<Blink><Font Size=+2 Color={{emptyAfterOrderColor}}>{{orderAlreadySent}}</Blink></Font>
<Hr>
</Center>
<hr><hr>
</Body>
</HTML>
EOT
}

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
    &Get_CookieValue;
    if ($cookie !~ /,/) {
        &ErrorSendOrder;
        return;
    }
    &GetSponsorCookie;
    &Make_Order;
#      &RecordDatabase;
    &DelCookie;
    &MakePermCookie;
    &Set_NewPermCookie;
    print "Content-type: text/html\n\n";
    &Display_SuccessMessage;
}

)PL",
            {{"recordWarning", t.recordWarning},
             {"emptyAfterOrderBody", t.emptyAfterOrderBody},
             {"cartEmptyAfterOrder", t.cartEmptyAfterOrder},
             {"emptyAfterOrderColor", t.emptyAfterOrderColor},
             {"orderAlreadySent", t.orderAlreadySent},
             {"inputError", t.inputError},
             {"emailMandatory", t.emailMandatory},
             {"payMissing", t.payMissing},
             {"payMissingText", t.payMissingText},
             {"cardMissing", t.cardMissing},
             {"cardMissingText", t.cardMissingText}});
}

void writeOrderForm(const Writer& w) {
    auto& e = w.e;
    const auto& t = w.t;
    e.block(R"PL(
sub Display_OrderForm {
    my $referer_html = &HtmlEscape($referer);
    print <<"EOT";
<Html>
<Body bgColor=#FFFFFF>
<Center>
<h1>{{orderFormTitle}} </h1>
</Center>
<Hr>
<Center>
{{itemsOrderedNote}}
{{cannotAlterLine}}
<Table Border Width=70% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=5><Font Size=+2 Color=White><b>{{itemsToBeOrdered}}</b></Font><Tr>
)PL",
            {{"orderFormTitle", t.orderFormTitle},
             {"itemsOrderedNote", t.itemsOrderedNote},
             {"cannotAlterLine", t.cannotAlterLine},
             {"itemsToBeOrdered", t.itemsToBeOrdered}});
    if (w.showCatNo())
        e.block(R"PL(
<Th bgColor=#008080><Font Color=White>{{qty}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{unitPrice}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{total}}</Font> <Th bgColor=#008080 Align=center><Font Color=White>{{catNo}} <Th bgColor=#008080 Align=center><Font Color=White>{{products}}</Font><Tr>
)PL",
                {{"qty", t.formQty},
                 {"unitPrice", t.formUnitPrice},
                 {"total", t.formTotal},
                 {"catNo", t.formCatalogNo},
                 {"products", t.formProducts}});
    else
        e.block(R"PL(
<Th bgColor=#008080><Font Color=White>{{qty}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{unitPrice}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{total}}</Font> <Th bgColor=#008080 Align=center><Font Color=White>{{products}}</Font><Tr>
)PL",
                {{"qty", t.formQty},
                 {"unitPrice", t.formUnitPrice},
                 {"total", t.formTotal},
                 {"products", t.formProducts}});
    e.block(R"PL(
EOT
    foreach my $item (split(/\|/, $cookie)) {
        next unless $item =~ /,/;
        $i++;
        ($dest_email, $qty, $price, $product, $catNo) = split(/,/, $item);
        $tot = $qty * $price;
        $gtot += $tot;
        $tot = &Monify($tot);
        $price = &Monify($price);
        my ($qty_html, $product_html, $catNo_html) = map { &HtmlEscape($_) } ($qty, $product, $catNo);
        print <<"EOT";
)PL");
    if (w.showCatNo())
        e.block(R"PL(
<Td bgColor=#C0DCC0 Align=Center>$qty_html <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Td bgColor=#C0DCC0 Align=Center> $catNo_html <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>
)PL");
    else
        e.block(R"PL(
<Td bgColor=#C0DCC0 Align=Center>$qty_html <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>
)PL");
    e.block(R"PL(
EOT
    }
    print "</Table><p>\n";
    if ($i == 0) {
        print <<"EOT";
<h2><Blink><Font Color=Red>{{orderFormEmpty}}</Font></Blink></H2>
</Center>
</Body>
</Html>
EOT
        return;
    }
    $gtot = &Monify($gtot);
    print <<"EOT";
<Table Border Width=35% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=2><Font Size=+2 Color=White><b>{{summary}}</b></Font><Tr>
<Td bgColor=#C0DCC0 Align=left>{{totalPrice}} <Td bgColor=#C0DCC0 Align=right>$currency$gtot<Tr>
EOT
)PL",
            {{"orderFormEmpty", t.orderFormEmpty},
             {"summary", t.formSummary},
             {"totalPrice", t.formTotalPrice}});
    writeSalesTaxRow(w, "$currency");
    if (w.showDelivery())
        e.block(R"PL(
    $delivery = &Monify($delivery);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left>{{deliveryCell}}<Td bgColor=#C0DCC0 Align=right>$currency$delivery<Tr>
EOT
    $gtot += $delivery;
)PL",
                {{"deliveryCell", t.deliveryCell}});
    else
        e.block(R"PL(
    $delivery = 0;
)PL");
    e.block(R"PL(
    $gtot = &Monify($gtot);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left><b><Font Color=Red>{{totalPayable}}</Font></b><Td bgColor=#C0DCC0 Align=right><b><Font Color=Red>{{payableAmount}}</Font></b><Tr>
</Table><p>
<Font Size=+1 Color=Red>{{fillDetails}}</Font><p>
</Center>
<Hr>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=send_order>
<Input Type=Hidden Name=referer Value="$referer_html">
<INPUT TYPE=hidden NAME=taxRate VALUE=$taxRatePercent>
<INPUT TYPE=hidden NAME=delivery VALUE=$delivery>
<FONT SIZE=5 Color=#800000><B>{{customerDetails}}</B></FONT>
<P>
<B>
<UL>
<PRE>
{{nameLabel}}<INPUT SIZE=40 NAME=User_name>
<Font Color=Red><b>*</b></Font>{{emailLabel}}<INPUT SIZE=40 NAME=User_email>
{{organisationLabel}}<INPUT SIZE=40 NAME=Organisation>
{{homepageLabel}}<INPUT SIZE=40 NAME=Homepage>
{{addressLabel}}
{{addressIndent}}<TEXTAREA NAME=Address ROWS=5 COLS=40></TEXTAREA>
</PRE>
</UL>
</B>
<P>
<HR>
<P>

<FONT SIZE=5 Color=#800000><B>{{billingDetails}}</FONT></B>
<P>
<FONT SIZE=4><B><Font Color=Red><b>*</b></Font>{{paymentMethod}}</B></FONT>
<B>
<UL>
<PRE>
)PL",
            {{"totalPayable", t.formTotalPayable},
             {"payableAmount", t.formPayableAmount},
             {"fillDetails", t.fillDetails},
             {"cgi", w.cgi},
             {"customerDetails", t.customerDetails},
             {"nameLabel", t.nameLabel},
             {"emailLabel", t.emailLabel},
             {"organisationLabel", t.organisationLabel},
             {"homepageLabel", t.homepageLabel},
             {"addressLabel", t.addressLabel},
             {"addressIndent", t.addressIndent},
             {"billingDetails", t.billingDetails},
             {"paymentMethod", t.paymentMethod}});
    for (int k = 0; k < kListEntries && !w.s.paymentMethods[k].empty(); ++k)
        e.line(R"(<INPUT TYPE=radio NAME=PayMethod VALUE="{{method}}">{{method}})",
               {{"method", perlString(w.s.paymentMethods[k])}});
    e.block(R"PL(
</PRE>
</UL>
</B>
<P>
)PL");
    if (w.s.creditCards) {
        e.block(R"PL(
<FONT SIZE=4><B>{{creditCardDetails}}</B></FONT>
<BR>
<FONT SIZE=2>{{forCardOnly}}</FONT>
<BR>
<PRE>
<B>{{cardType}}<B><BR>
)PL",
                {{"creditCardDetails", t.creditCardDetails},
                 {"forCardOnly", t.forCardOnly},
                 {"cardType", t.cardType}});
        for (int k = 0; k < kListEntries && !w.s.cardTypes[k].empty(); ++k)
            e.line(R"(<INPUT TYPE=radio NAME=CardType VALUE="{{card}}">{{card}})",
                   {{"card", perlString(w.s.cardTypes[k])}});
        e.block(R"PL(
{{cardNumberLine}}
{{cardholderLine}}
{{expiryLine}}
</PRE>
)PL",
                {{"cardNumberLine", t.cardNumberLine},
                 {"cardholderLine", t.cardholderLine},
                 {"expiryLine", t.expiryLine}});
    }
    e.block(R"PL(

<P>
<HR>
<P>

<FONT SIZE=5 Color=#800000><B>{{feedback}}</FONT></B>
<P>
<B>
<UL>
<PRE>
{{comments}}
            <TEXTAREA NAME=Comments COLS=40 ROWS=5></TEXTAREA><BR>
{{existingCustomer}}
            <INPUT TYPE=radio NAME=Prev_Customer VALUE=yes>{{yes}}  <INPUT TYPE=radio NAME=prevCustomer VALUE=no>No<BR>
{{findUs}}
            <INPUT TYPE=text NAME=Referer SIZE=40>
</PRE>
</UL>
</B>
<P>
<HR>
<Small><Font Color=Red><b>*</b></Font> {{mandatoryItems}}</Font></Small><p>
<Input Type=Submit Value="{{sendButton}}">
<Input Type=Reset Value="Reset">
</Form>
<A Href="$referer_html">{{returnToCatalog}}</A>
</Body>
</Html>
EOT
}

# The payment desk remembers the page it was reached from, so that its
# "Return to Catalog" leads back there.
sub Prep_order {
    $referer = &SafeUrl($ENV{'HTTP_REFERER'}) if $referer eq "";
    &Get_CookieValue;
    print "Content-type: text/html\n\n";
    &Display_OrderForm;
}

)PL",
            {{"feedback", t.feedback},
             {"comments", t.comments},
             {"existingCustomer", t.existingCustomer},
             {"yes", t.yes},
             {"findUs", t.findUs},
             {"mandatoryItems", t.mandatoryItems},
             {"sendButton", t.sendButton},
             {"returnToCatalog", t.returnToCatalogForm}});
}

}  // namespace trolvane::cart
