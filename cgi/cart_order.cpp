// The ordering half of the cart script: the order number, the vendor and
// customer mails and their hand-over to the mail program, the acknowledgement
// page and the status cookie.
#include <algorithm>
#include <string>

#include "cgi/cart_pay_online.h"
#include "cgi/cart_writer.h"
#include "cgi/perl_routines.h"

namespace trolvane::cart {

namespace {

// The number is the part of the shopper's address before the "@", or the whole address without
// one, followed by the time in seconds: "anna" at 1700000000 gives "anna1700000000". When orders
// are recorded, a hyphen and 16 hexadecimal digits follow, made from eight random bytes. If the
// device gives fewer than eight, groups of four bytes are added until there are enough.
void writeMakeOrderNumber(const ScriptWriter& w) {
    w.out.block(R"PL(
sub MakeOrderNumber {
    my $at = index($User_email, "\@");
    $orderNo = ($at < 0 ? $User_email : substr($User_email, 0, $at)) . time;
)PL");
    // A recorded order is looked up by its number: a random part keeps others from
    // guessing the number of someone else's order from the address and the time.
    if (w.options.recordOrders)
        w.out.block(R"PL(
    my $random = "";
    if (open(RANDOM, "<", "/dev/urandom")) {
        binmode(RANDOM);
        read(RANDOM, $random, 8);
        close(RANDOM);
    }
    $random .= pack("N", int(rand(4294967296))) while length($random) < 8;
    $orderNo .= "-" . unpack("H16", $random);
)PL");
    // Closes the Perl routine opened by the first block, with or without the random part between
    // them.
    w.out.block(R"PL(
}

)PL");
}

// ErrorExit prints a complete page with its own header and then ends the script, so a caller must
// not have begun a page, and nothing after the call runs. The message goes into the page as it
// stands and has to be finished HTML. Make_Order and Send_order use it before any mail of the
// order has gone out.
void writeErrorExit(const ScriptWriter& w) {
    w.out.block(R"PL(
sub ErrorExit {
    my ($message) = @_;
    print <<"EOT";
{{contentType}}

<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
<H1>{{heading}}</H1>$message
{{goBack}}</Body>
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
    // MailTo calls try_othermailers only in its own UNIX case, so the two switches on the server
    // have to agree. The page start is handed over as finished text, which is why its placeholders
    // are filled here by hand.
    switch (w.options.server) {
        case ServerKind::Unix:
            // It may print before the page's own header, so it starts a page itself.
            perl::writeMailerSearch(
                w.out, filled("{{contentType}}\n\n<Html{{lang}}>{{head}}\n<Body bgColor=#FFFFFF>\n",
                              {{"contentType", w.behaviour.contentType},
                               {"lang", w.style.lang},
                               {"head", w.style.head}}));
            break;
        case ServerKind::WindowsNT:
            break;
    }
}

// The vendor's totals where each item carries its rate: one tax line per rate of the
// vendor's items, "Tax     \t€3.80\t(19% on €20.00)".
void writeVendorTaxTotals(const ScriptWriter& w) {
    // Make_Order has summed the vendor's goods per rate in %vendorGoods. The hash is emptied once
    // the tax lines have been taken from it; otherwise the next vendor's mail would include these
    // goods again. Delivery is added after tax: a gross of 23.80 and a delivery of 5.00 make 28.80
    // payable. The sums over all vendors are kept apart in %allGoods and are not touched here.
    w.out.block(R"PL(
    my @taxLines = &TaxLines(\%vendorGoods);
    my ($goods, $taxes, $gross) = &TaxTotals(@taxLines);
    %vendorGoods = ();
    $order .= "{{total}}\t$currency$goods\n";
    foreach my $line (@taxLines) {
        my ($rate, $net, $tax) = @$line;
        $order .= "{{tax}}\t$currency$tax\t($rate% on $currency$net)\n";
    }
    $delivery = &Monify($delivery);
    $order .= "{{delivery}}\t$currency$delivery\n";
    $gtot = &Monify($gross + $delivery);
    $order .= "{{payable}}\t$currency$gtot\n";
)PL",
                {{"total", kFixedEnglish.vendorTotal},
                 {"tax", w.options.pricesIncludeTax ? kFixedEnglish.vendorTaxIncluded
                                                    : kFixedEnglish.vendorTax},
                 {"delivery", kFixedEnglish.vendorDelivery},
                 {"payable", kFixedEnglish.vendorPayable}});
}

// With one tax rate, the vendor's goods are added to $gtot_all before $gtot is reused for the
// amount payable. For the whole order the tax is worked out afresh on the sum of goods, and
// delivery counts once. With goods of 10.00 and 20.00 for two vendors, a $taxRate of 0.1 and
// delivery of 5.00, the vendor mails show 16.00 and 27.00 payable, while the customer's shows
// 30.00 + 3.00 + 5.00 = 38.00.
void writeFinishThisOrder(const ScriptWriter& w) {
    w.out.block(R"PL(
# Closes the order of one vendor with its totals and mails it; after the last
# vendor the customer's mail follows.
sub FinishThisOrder {
    my ($lastVendor) = @_;
    $order .= "\n" . ("-" x 64) . "\n";
)PL");
    // With a rate per item, the totals of the whole order are not set here: OrderTaxTotals has
    // already set them when the last vendor is closed.
    if (w.options.taxPerProduct)
        writeVendorTaxTotals(w);
    else
        w.out.block(R"PL(
    $gtot = &Monify($gtot);
    $gtot_all += $gtot;
    $order .= "{{total}}\t$currency$gtot\n";
    $tax = &Monify($gtot * $taxRate);
    $order .= "{{tax}}\t$currency$tax\n";
    $delivery = &Monify($delivery);
    $order .= "{{delivery}}\t$currency$delivery\n";
    $gtot = &Monify($gtot + $tax + $delivery);
    $order .= "{{payable}}\t$currency$gtot\n";
    if ($lastVendor) {
        $gtot_all = &Monify($gtot_all);
        $tax_all = &Monify($gtot_all * $taxRate);
        $tot_payable = &Monify($gtot_all + $tax_all + $delivery);
    }
)PL",
                    {{"total", kFixedEnglish.vendorTotal},
                     {"tax", kFixedEnglish.vendorTax},
                     {"delivery", kFixedEnglish.vendorDelivery},
                     {"payable", kFixedEnglish.vendorPayable}});
    // A recorded order is recorded once, whole, by Send_order.
    if (!w.options.recordOrders)
        w.out.line("#   &RecordDatabase;");
    // The vendor's mail reads $order, so the text is cleared only after it has been sent. The
    // customer's mail waits for the last vendor because $allOrders and the overall totals are
    // complete only then. Clearing $order and $gtot lets the next vendor start from nothing.
    w.out.block(R"PL(
    &MailTheOrder;
    &MailAckMsg if $lastVendor;
    $order = "";
    $gtot = 0;
}

)PL");
}

// The cart is gone through twice. The first pass checks the vendor of each item and leaves through
// ErrorExit on a bad one, so that an order with one wrong vendor sends no mail at all, not even to
// the vendors sorted before it. The second pass builds the texts and mails them. Pieces of the
// cookie without a comma are not items and are skipped in both passes.
void writeMakeOrder(const ScriptWriter& w) {
    // An item is vendor, quantity, price, product and catalogue number, with the rate sixth where
    // items carry one; the added empty strings stand in for fields an item lacks. A vendor's order
    // is closed when the next vendor's first item turns up, before $Owner_email changes, because
    // the mail goes to that address. With two items of vendor A and one of B, FinishThisOrder(0)
    // runs at B's item and FinishThisOrder(1) after the loop. OrderTaxTotals has to come before
    // that last call, which also mails the customer's totals.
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
        ($qty, $price, $product, $catNo) = map { &OneLine($_) } ($qty, $price, $product, $catNo);
        &FinishThisOrder(0) if $Owner_email ne "" && $Owner_email ne $dest_email;
        $Owner_email = $dest_email;
        $tot = &Charge($qty) * &Charge($price);
        $gtot += $tot;    # unrounded: the order's total is rounded once
{{rateGoods}}        $tot = &Monify($tot);
        $order .= "$qty   $currency$price   $currency$tot   $catNo   $product\n";
        $allOrders .= "$qty   $currency$price   $currency$tot   $catNo   $product\n";
        $orderInCumulFile .= "$orderNo $qty   $currency$price   $catNo   $product\n";
        $orderInDbs .= "$qty $product;";
    }
{{orderTaxTotals}}    &FinishThisOrder(1);
}

)PL",
                {{"notAVendor", w.texts.notAVendor},
                 {"orderTaxTotals", w.options.taxPerProduct ? "    &OrderTaxTotals;\n" : ""},
                 {"rateGoods", w.options.taxPerProduct
                                   ? "        my $rate = &ItemRate((split(/,/, $item, -1))[5]);\n"
                                     "        $vendorGoods{$rate} += $tot;\n"
                                     "        $allGoods{$rate} += $tot;\n"
                                   : ""}});
}

// The hand-over of one mail in $buffer for the server the script is written for:
// the UNIX mail program with the recipient, or one of the Windows NT programs.
void writeMailTo(const ScriptWriter& w) {
    const CartScriptOptions& o = w.options;
    // The substitution runs on the routine's own copies of the values, so the caller's variables
    // keep their line breaks. The body of the routine depends on the settings and follows in one
    // of the blocks below.
    w.later.block(R"PL(
# Hands the message in $buffer to the mail program for one recipient. The
# values go to the program as arguments, which must stay one line each.
sub MailTo {
    my ($recipient, $subject, $fromName, $fromAddress) = @_;
    defined && s/[\r\n]+/ /g foreach ($subject, $fromName, $fromAddress);
)PL");
    // The shop preview's own mail program, for every variant, with no search for another.
    if (o.localRun.active()) {
        // This block carries its own closing brace, because the return after it skips the shared
        // one at the end. A recipient with a blank in it gets no mail.
        w.later.block(R"PL(
    return if $recipient =~ / /;
    $mailerror = &RunMailProgram($mailprogram, $recipient);
}

)PL");
        return;
    }
    // The setting may name options after the program: it is split into words.
    // What bounces goes to the shop's order address.
    switch (o.server) {
        case ServerKind::Unix:
            // A setting such as "sendmail -oi" becomes two words, with the recipient added as the
            // last argument. An empty setting has no program to run and counts as a failure, so
            // the search for another mail program starts then too. $mailreceiver is set first
            // because try_othermailers is called without arguments. $envelopeSender is declared
            // with local, not my, so that the routines called from here can see it.
            w.later.block(R"PL(
    return if $recipient =~ / /;
    local $envelopeSender = $allowedVendors[0];
    my @command = split(' ', $mailprogram);
    $mailerror = @command ? &RunMailProgram(@command, $recipient) : 1;
    if ($mailerror) {
        $mailreceiver = $recipient;
        &try_othermailers;
    }
)PL");
            break;
        case ServerKind::WindowsNT:  // no second attempt: the exit status is not looked at
            switch (o.ntMailer) {
                case NtMailer::Postmail:
                    // The program gets its values as separate arguments, so a subject or name with
                    // blanks stays in one piece. The server name stands inside a Perl string
                    // literal and therefore goes through perlString.
                    w.later.block(R"PL(
    return if $recipient =~ / /;
    $fromName =~ tr/"\\//d;  # they would end the argument on a Windows command line
    $fromName = &HeaderWords($fromName, 1);  # the program puts it into the header
    &RunMailProgram("postmail", "-H", "{{server}}", "-s", $subject,
        "-f", $fromAddress, "-F", $fromName, "-t", $recipient);
)PL",
                                  {{"server", perlString(o.smtpServer)}});
                    break;
                case NtMailer::Blat:
                    // The "-" makes the program read the message from its standard input. Sender
                    // name and address are joined into a single argument here, where the other
                    // program takes them as two.
                    w.later.block(R"PL(
    return if $recipient =~ / /;
    $fromName =~ tr/"\\//d;  # they would end the argument on a Windows command line
    $fromName = &HeaderWords($fromName, 1);  # the program puts it into the header
    &RunMailProgram("blat", "-", "-s", $subject, "-i", "$fromName <$fromAddress>",
        "-server", "{{server}}", "-t", $recipient);
)PL",
                                  {{"server", perlString(o.smtpServer)}});
                    break;
                // The setting is passed as one program name and is not split into words as on
                // UNIX, so options cannot be added to it.
                case NtMailer::Other:
                    // It reads the recipient from the message's own header lines.
                    w.later.line(R"(    &RunMailProgram("{{program}}");)",
                                 {{"program", perlString(o.ntMailProgram)}});
                    break;
            }
            break;
    }
    // Ends the routine for the variants of the switch; the local run has returned before this
    // point.
    w.later.block(R"PL(
}

)PL");
}

void writeWriteOrderDetails(const ScriptWriter& w) {
    // The field's name is taken before any cleaning, since it decides whether line breaks survive.
    // Control characters go first, except tab and the line breaks, and breaks at the very end are
    // dropped so that no indented empty line follows. A "\r\n" pair counts as one break. Equals
    // signs inside the value are spaced out as well: "Comments=a=b" becomes "Comments   =   a   =
    // b". MaskedCardNumber keeps digits only, so a number of 16 digits typed in groups shows as
    // twelve asterisks and four digits.
    w.later.block(R"PL(
# One posted field as a line of a mail or the page: "name   =   value". The boxes
# of the order form that take several lines keep them, each after the first
# indented by two blanks, so that none can pass for one of the order's own lines
# or end the message; any other field stays on one line.
sub MailedField {
    my ($field) = @_;
    my ($name) = split(/=/, $field, 2);
    $field =~ s/[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]//g;
    $field =~ s/[\r\n]+$//;
    if ($name eq "Address" || $name eq "Comments") {
        $field =~ s/\r\n?|\n/\n  /g;
    } else {
        $field =~ s/[\r\n]+/ /g;
    }
    $field =~ s/=/   =   /g;
    return $field;
}

# A card number as pages show it: no more than its last four digits.
sub MaskedCardNumber {
    my ($number) = @_;
    my @digits = $number =~ /(\d)/g;
    my $hidden = @digits > 4 ? @digits - 4 : 0;
    return ("*" x $hidden) . join("", @digits[$hidden .. $#digits]);
}

)PL");
    // The mail's lines are returned, while those for the page go into $keptLines as a side effect,
    // and only when the page is to show them. $keptLines is emptied at the start because
    // MailTheOrder may call the routine twice for one order, once for the encrypted mail and once
    // for the plain one; without that the page would list the fields double. For the masked
    // number, the text after the name and its equals sign is cut out and masked before MailedField
    // formats it.
    w.out.block(R"PL(
# The posted form for the vendor's mail: every field after sc_action whose value
# is neither empty nor "0", without those that mention delivery, and without the
# card's fields when asked. The page may show them all, the card number masked;
# they are kept in $keptLines.
sub WriteOrderDetails {
    my ($leaveOutCard) = @_;
    my @fields = split(/&/, $in);
    shift(@fields);
    my $lines = "";
    $keptLines = "";
    foreach my $field (@fields) {
        my $value = &BetweenEquals($field);
        next if $value eq "" || $value eq "0";
        my ($name) = split(/=/, $field, 2);
        $lines .= &MailedField($field) . "\n" unless $field =~ /delivery/ || ($leaveOutCard && $name =~ /card/i);
        next unless $DisplayMailContentToUser;
        my $shown = $name =~ /cardno/i ? "$name=" . &MaskedCardNumber(substr($field, length($name) + 1)) : $field;
        $keptLines .= &MailedField($shown) . "\n";
    }
    return $lines;
}

)PL");
}

// The order's totals over every vendor where each item carries its rate: one tax line per
// rate for the customer's mail and the acknowledgement page, and in the collected orders.
void writeOrderTaxTotals(const ScriptWriter& w) {
    // Make_Order calls this after its loop, when %allGoods holds the goods of all vendors, and
    // before the last vendor is closed, because the customer's mail reads $gtot_all, $mailTaxLines
    // and $tot_payable. Delivery is added once for the whole order. The lines for mail and page
    // differ only in their wording; those for the collected orders also begin with the order
    // number, like the item lines there, and name the currency.
    w.later.block(R"PL(
# The totals of the whole order: the goods, one tax line per rate and the total
# payable, each the sum of amounts shown.
sub OrderTaxTotals {
    my @taxLines = &TaxLines(\%allGoods);
    my ($goods, $taxes, $gross) = &TaxTotals(@taxLines);
    $gtot_all = $goods;
    ($mailTaxLines, $pageTaxLines) = ("", "");
    foreach my $line (@taxLines) {
        my ($rate, $net, $tax) = @$line;
        $mailTaxLines .= "{{mailTax}} ($rate%) {{onNet}} $net\t=\t$tax\n";
        $pageTaxLines .= "{{pageTax}} ($rate%) {{onNet}} $net\t=\t$tax\n";
        $orderInCumulFile .= "$orderNo {{mailTax}} ($rate%) {{onNet}} $currency$net   $currency$tax\n";
    }
    $tot_payable = &Monify($gross + &Charge($delivery));
    $orderInCumulFile .= "$orderNo {{payable}} $currency$tot_payable\n";
}

)PL",
                  {{"mailTax", w.options.pricesIncludeTax ? w.texts.taxIncluded : w.texts.mailTax},
                   {"pageTax", w.options.pricesIncludeTax ? w.texts.taxIncluded : w.texts.pageTax},
                   {"onNet", w.texts.taxOnNet},
                   {"payable", w.texts.mailTotalPayable}});
}

// The tax rows of the totals: the one tax line, or the lines per rate held in `lines`.
std::string taxRows(const ScriptWriter& w, std::string_view lines, std::string_view tax) {
    // The text passed in is a Perl variable written with braces, such as "${mailTaxLines}". The
    // delivery label follows it directly in the here-document, and without the braces Perl would
    // read the label's letters as part of the variable's name. The variable's lines end with their
    // own line breaks, so none is added.
    if (w.options.taxPerProduct)
        return std::string(lines);
    // The tabs stay as backslash and t for Perl to turn into tabs, whereas the "\n" is a real line
    // end in the script. $tax_all is set by FinishThisOrder where one rate applies.
    return filled("{{tax}}\\t=\\t$tax_all\n", {{"tax", tax}});
}

void writeMailAckMsg(const ScriptWriter& w) {
    const CartTexts& t = w.texts;
    // AcknowledgementAllowed is asked first and only once, because its answer "send" already
    // counts this mail. An empty answer leaves before anything is built. PutHeadersInMailFile
    // starts the message in $buffer and the rest is appended, so a held copy is the complete mail,
    // header included. $User_name is reduced to one line for the length of this call only. The
    // owner's note replaces the standard thanks when its file can be opened; the input separator
    // is unset inside that block alone, so later reads still go line by line.
    w.out.block(R"PL(
sub MailAckMsg {
    my $allowed = &AcknowledgementAllowed;
    return if $allowed eq "";
    my $rule = "-" x 64;
    my $doubleRule = "=" x 64;
    local $User_name = &OneLine($User_name);
    &PutHeadersInMailFile($Owner_name, $Enquiry_email, $Enquiry_email, $Enquiry_email,
        $User_email, $Form_subject_user);
    $buffer .= &PlainTextBody;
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
    $buffer .= <<"EOT";
$doubleRule
{{orderNumber}}$orderNo

{{productsOrdered}}
$doubleRule
{{columns}}
$rule
$allOrders$rule
{{totalPrice}}\t=\t$gtot_all
{{taxRows}}{{delivery}}\t=\t$delivery
{{totalPayable}}\t=\t$tot_payable
$rule
EOT
    $buffer =~ s/"/'/g;
    return &HoldAcknowledgement if $allowed eq "held";
    &MailTo($User_email, $Form_subject_user, $Owner_name, $Owner_email);
}

)PL",
                {{"greeting", kFixedEnglish.greeting},
                 {"thanks", t.mailThanks},
                 {"orderNumber", t.mailOrderNumber},
                 {"productsOrdered", t.mailProductsOrdered},
                 {"columns", t.mailColumns},
                 {"totalPrice", t.mailTotalPrice},
                 {"taxRows", taxRows(w, "${mailTaxLines}", t.mailTax)},
                 {"delivery", t.mailDelivery},
                 {"totalPayable", t.mailTotalPayable}});
}

// Whether the acknowledgement may go out this hour: to the shoppers of one client address, and
// from the whole shop.
void writeAcknowledgementAllowed(const ScriptWriter& w) {
    // The exclusive lock is held from reading the counts to writing them back, so two orders at
    // the same moment cannot both take the last place. Times older than an hour, or ahead of the
    // clock, are dropped, and clients with none left vanish from the file. The client's limit is
    // tested before the shop's, and only "send" is counted. With a limit of 3, a client's fourth
    // request within the hour gets the empty answer. A limit of 0 mails nothing, and negative
    // settings are raised to 0. An IPv4 address written in IPv6 form counts as the IPv4 address.
    w.later.block(
        R"PL(
# The client an acknowledgement is counted for: its address, or for IPv6 its /64
# network, which one subscriber holds whole.
sub AcknowledgedClient {
    my $client = $ENV{'REMOTE_ADDR'} || "-";
    if ($client =~ /:/) {
        require Socket;
        my $packed = eval { Socket::inet_pton(Socket::AF_INET6(), $client) };
        if (defined($packed) && length($packed) == 16) {
            return join(".", unpack("C4", substr($packed, 12))) if substr($packed, 0, 12) eq ("\0" x 10) . "\xff\xff";
            return join(":", unpack("H4H4H4H4", $packed)) . "::/64";
        }
    }
    $client =~ s/[^0-9A-Za-z.:-]//g;
    return $client eq "" ? "-" : $client;
}

# Whether the acknowledgement of this order may be mailed: "send", "held" or
# empty. To the shoppers of one client address go at most {{limit}} an hour, so that
# the script cannot be made to mail any number of addresses; beyond {{shopLimit}} an
# hour from the whole shop a shopper's copy is held back for the owner to send. The
# times of the last hour's acknowledgements are kept per client in a small file
# beside the orders, or, without an orders folder, in the temporary folder under a
# name of this script's own; when that file cannot be kept, none is mailed.
sub AcknowledgementAllowed {
    require Fcntl;
    my $client = &AcknowledgedClient;
    my $orders = defined($ordersDir) ? $ordersDir : "";
    $orders = "" if $orders ne "" && defined(&Served) && &Served($orders);  # never served
    &CreateOrdersDir() if $orders ne "" && !-d $orders;
    $acknowledgedFile = "$orders/.acknowledged";
    if ($orders eq "" || !-d $orders) {
        require Cwd;
        require Digest::MD5;
        my $script = Cwd::abs_path($0);
        $acknowledgedFile = "$tmpDir/.acknowledged-" . Digest::MD5::md5_hex(defined($script) ? $script : $0);
    }
    my $flags = Fcntl::O_RDWR() | Fcntl::O_CREAT() | (eval { Fcntl::O_NOFOLLOW() } || 0);
    sysopen(my $counts, $acknowledgedFile, $flags, 0600) or return "";
    if (!flock($counts, Fcntl::LOCK_EX()) || (stat($counts))[4] != $>) {
        close($counts);
        return "";
    }
    my $now = time;
    my %times;
    my $shop = 0;
    while (my $line = <$counts>) {
        my ($address, @times) = split(' ', $line);
        @times = grep { $_ > $now - 3600 && $_ <= $now } @times;
        $times{$address} = [@times] if @times;
        $shop += @times;
    }
    my $allowed = @{$times{$client} || []} >= {{limit}} ? "" : $shop >= {{shopLimit}} ? "held" : "send";
    push(@{$times{$client}}, $now) if $allowed eq "send";
    seek($counts, 0, 0);
    truncate($counts, 0);
    print $counts join(" ", $_, @{$times{$_}}) . "\n" foreach sort(keys(%times));
    close($counts);
    return $allowed;
}

# Keeps the shopper's copy in $buffer, whole, beside the counts of acknowledgements,
# for the owner to send ("sendmail -t < file"); the acknowledgement page says
# that it will follow.
sub HoldAcknowledgement {
    require Fcntl;
    my $flags = Fcntl::O_WRONLY() | Fcntl::O_CREAT() | Fcntl::O_EXCL() | (eval { Fcntl::O_NOFOLLOW() } || 0);
    my $held;
    if (sysopen($held, "$acknowledgedFile-held-$orderNo", $flags, 0600)) {
        print $held $buffer;
        close($held);
    }
    $acknowledgementHeld = 1;
}

)PL",
        {{"limit", std::to_string(std::max(0, w.options.acknowledgementsPerHour))},
         {"shopLimit", std::to_string(std::max(0, w.options.acknowledgementsShopPerHour))}});
}

// The body of the owner's mail after the posted form: the order number and the
// vendor's items with their totals.
void writeOwnerMailBody(const ScriptWriter& w) {
    // The text is returned rather than put into $buffer, so MailTheOrder can encrypt it, or build
    // it again without the card's fields. $sponsorID has to be set before the first vendor's mail,
    // hence GetSponsorCookie ahead of Make_Order in Send_order. $order ends with a line break, so
    // the rule can follow it directly.
    w.later.block(R"PL(
sub OwnerMailBody {
    my ($details) = @_;
    my $rule = "-" x 64;
    my $doubleRule = "=" x 64;
    my $body = $details . "{{orderNumber}}\t=\t$orderNo\n\n{{productsOrdered}}\n";
    $body .= "{{sponsorId}}" . &OneLine($sponsorID) . "\n" if $sponsorID ne "";
    $body .= <<"EOT";
$doubleRule
{{columns}}
$rule
$order$rule
EOT
    return $body;
}

)PL",
                  {{"orderNumber", kFixedEnglish.vendorOrderNumber},
                   {"productsOrdered", kFixedEnglish.vendorProductsOrdered},
                   {"sponsorId", kFixedEnglish.sponsorId},
                   {"columns", kFixedEnglish.vendorColumns}});
}

// With the owner's public key: the owner's mails encrypted to it with gpg.
void writeSealing(const ScriptWriter& w) {
    // writeMailTheOrder tests the same option before it writes calls to SealedMail, so the two
    // conditions must stay alike. The return also guards the dereference of the option at the end
    // of this function.
    if (!w.options.orderMailKeyFile)
        return;
    // A missing key, no folder for gpg, a failed run or output without the PGP heading all end in
    // an empty string, which MailTheOrder answers with a plain mail. $status begins at 1 so that a
    // program that cannot be started counts as failed. SIGPIPE is ignored because gpg may stop
    // before it has read the text, which would otherwise end the whole script. Closing the pipe
    // waits for gpg and sets $?, so the result is read only afterwards. The output file is removed
    // beforehand, as gpg in batch mode will not overwrite one.
    w.later.block(R"PL(
# A file in the folder of this script, whatever the server's working folder.
sub BesideScript {
    my ($name) = @_;
    return $0 =~ /^(.*)[\/\\]/ ? "$1/$name" : $name;
}

# The folder where gpg keeps its own files: one in the orders folder, or a new
# temporary one when there is no orders folder; empty when there can be none.
sub GnupgHome {
    my $orders = defined($ordersDir) ? $ordersDir : "";
    $orders = "" if $orders ne "" && defined(&Served) && &Served($orders);  # never served
    &CreateOrdersDir() if $orders ne "" && !-d $orders;
    if ($orders ne "" && -d $orders) {
        my $home = "$orders/.gnupg";
        mkdir($home, 0700) unless -d $home;
        return "" if -l $home || !-d $home || (stat($home))[4] != $>;
        return $home;
    }
    require File::Temp;
    my $home = eval { File::Temp::tempdir("gnupgXXXXXXXX", TMPDIR => 1, CLEANUP => 1) };
    return defined($home) ? $home : "";
}

# The text encrypted by gpg to the shop owner's public key, which stands in the
# file {{key}} beside this script, ASCII-armoured; empty when it cannot be.
sub Encrypted {
    my ($text) = @_;
    my $key = &BesideScript("{{key}}");
    return "" unless -f $key && -r _;
    my $home = &GnupgHome;
    return "" if $home eq "";
    my $sealed = "$home/sealed$$.asc";
    unlink($sealed);
    local $SIG{PIPE} = 'IGNORE';
    my $status = 1;
    if (open(my $gpg, "|-", "gpg", "--homedir", $home, "--batch", "--quiet", "--no-tty",
            "--trust-model", "always", "--recipient-file", $key, "--output", $sealed,
            "--encrypt", "--armor")) {
        binmode($gpg);
        print $gpg $text;
        close($gpg);
        $status = $?;
    }
    my $armored = "";
    if ($status == 0 && open(my $in, "<", $sealed)) {
        local $/;
        $armored = <$in>;
        close($in);
    }
    unlink($sealed);
    return "" unless defined($armored) && $armored =~ /^-----BEGIN PGP MESSAGE-----/;
    $armored =~ s/\s+$//;
    return $armored;
}

# The owner's mail as an OpenPGP/MIME message: its header lines, then the body,
# with its own header lines, encrypted. Empty when it cannot be encrypted.
sub SealedMail {
    my ($head, $body) = @_;
    my $entity = &PlainTextBody . $body;
    $entity =~ s/\n/\r\n/g;
    my $armored = &Encrypted($entity);
    return "" if $armored eq "";
    return $head . <<"EOT";
Content-Type: multipart/encrypted; protocol="application/pgp-encrypted"; boundary="=_sealed"
Content-Transfer-Encoding: 7bit

This is an OpenPGP/MIME encrypted message.
--=_sealed
Content-Type: application/pgp-encrypted
Content-Description: PGP/MIME version identification

Version: 1

--=_sealed
Content-Type: application/octet-stream; name="encrypted.asc"
Content-Description: OpenPGP encrypted message
Content-Disposition: inline; filename="encrypted.asc"

$armored
--=_sealed--
EOT
}

)PL",
                  {{"key", perlString(*w.options.orderMailKeyFile)}});
}

void writeMailTheOrder(const ScriptWriter& w) {
    // $detailsWritten is read before it is set, so the first vendor's mail alone carries the
    // posted form. The header lines are copied out of $buffer because the body is built separately
    // and, when encrypted, needs different content headers.
    w.out.block(R"PL(
# The owner's mail of one vendor's order; only the first carries the posted form.
sub MailTheOrder {
    my $first = !$detailsWritten;
    $detailsWritten = 1;
    &PutHeadersInMailFile($User_name, $User_email, $User_email, $User_email,
        $Owner_email, $Form_subject_owner);
    my $head = $buffer;
)PL");
    if (w.options.orderMailKeyFile) {
        // Double quotes are replaced in head and body before SealedMail is called. Afterwards it
        // would be too late: the message then has quoted MIME parameters that must stay, and the
        // body can no longer be changed. When encryption gives nothing, the body is built anew
        // with WriteOrderDetails(1), which drops the fields with "card" in their name, and a line
        // at its top says so.
        w.out.block(R"PL(
    $head =~ s/"/'/g;
    my $body = &OwnerMailBody($first ? &WriteOrderDetails(0) : "");
    $body =~ s/"/'/g;
    $buffer = &SealedMail($head, $body);
    if ($buffer eq "") {
        # Not encrypted: nothing of the card goes out.
        $body = &OwnerMailBody($first ? "{{leftOut}}\n\n" . &WriteOrderDetails(1) : "");
        $body =~ s/"/'/g;
        $buffer = $head . &PlainTextBody . $body;
    }
)PL",
                    {{"leftOut", kFixedEnglish.cardDetailsLeftOut}});
    } else {
        // Nothing here has to keep its double quotes, so the replacement can run over the finished
        // message.
        w.out.block(R"PL(
    $buffer = $head . &PlainTextBody . &OwnerMailBody($first ? &WriteOrderDetails(0) : "");
    $buffer =~ s/"/'/g;
)PL");
    }
    // Both variants leave the finished message in $buffer, which MailTo sends. The shopper is
    // given as the sender, so the vendor can answer directly.
    w.out.block(R"PL(
    &MailTo($Owner_email, $Form_subject_owner, $User_name, $User_email);
}

)PL");
}

void writeDisplaySuccessMessage(const ScriptWriter& w) {
    const CartTexts& t = w.texts;
    // A warning that the order could not be recorded stands below the page's heading.
    const std::string_view warning =
        w.options.recordOrders ? "    print $recordWarning if defined($recordWarning);\n" : "";
    // Send_order prints the content type before this runs, so the page starts straight with its
    // HTML. Names, order lines and the referring address are escaped first because they come from
    // the shopper's side. The head lines stand right before the closing EOT, so they must be empty
    // or end with a line break; otherwise Perl would not find the end of the here-document. The
    // totals must already be set by Make_Order, and the order is added to the collected file while
    // the foot of the page is printed.
    w.out.block(R"PL(
sub Display_SuccessMessage {
    my $rule = "-" x 64;
    my $referer_html = &HtmlEscape($referer);
    my $orderNo_html = &HtmlEscape($orderNo);
    print <<"EOT";
{{htmlLine}}<HEAD>
<TITLE>{{acknowledgement}}</TITLE>
{{headLines}}EOT
    print "<META HTTP-EQUIV=\"refresh\" CONTENT=\"5; URL=$RefreshHTML\">\n" if $RefreshHTML ne "";
    print <<"EOT";
</HEAD>
<BODY BGCOLOR="#C0DCC0">
<H1><Center>{{acknowledgement}}</Center></H1>
EOT
{{recordWarning}}    if ($User_name ne "") {
        my $name_html = &HtmlEscape($User_name);
        print <<"EOT";
{{dear}} $name_html, <p>
EOT
    }
    print <<"EOT";
$acknowledgement<br>
<H2><Font Color="#800040">{{mailSent}}</Font></H2>
EOT
    print "{{acknowledgementHeld}}<p>\n" if $acknowledgementHeld;
    print <<"EOT";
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
{{taxRows}}{{delivery}}\t=\t$delivery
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
                 {"recordWarning", warning},
                 {"dear", t.dear},
                 {"mailSent", t.mailSent},
                 {"acknowledgementHeld", t.acknowledgementHeld},
                 {"noteOrderNumber", t.noteOrderNumber},
                 {"needOrderNumber", t.needOrderNumber},
                 {"dataSent", t.dataSent},
                 {"productsOrdered", t.pageProductsOrdered},
                 {"columns", t.pageColumns},
                 {"totalPrice", t.pageTotalPrice},
                 {"taxRows", taxRows(w, "${pageTaxLines}", t.pageTax)},
                 {"delivery", t.pageDelivery},
                 {"totalPayable", t.pageTotalPayable},
                 {"continueShopping", t.continueShopping}});
}

void writeAppendCumulOrders(const ScriptWriter& w) {
    // The folder is everything before the last slash: "/srv/orders/all.txt" gives "/srv/orders", a
    // bare file name gives ".", and a file directly under the root gives "/". The Served test
    // comes before the folder is created, so a served place is not even prepared. The extra line
    // break after the order's lines leaves an empty line between two orders.
    w.later.block(R"PL(
# Adds the order's lines to the file of collected orders, in a folder of its own that
# the web server does not serve; a file that cannot be opened is passed over.
sub AppendCumulOrders {
    my $folder = $cumulOrdersFile =~ /^(.*)\/[^\/]*\z/s ? $1 : ".";
    $folder = "/" if $folder eq "";
    return if &Served($folder);
    &CreateOrdersDir($folder) unless -d $folder;
    my $cumul = &OpenPrivate($cumulOrdersFile, "append") or return;
    print $cumul "$orderInCumulFile\n";
    close($cumul);
}

)PL");
}

// The status cookie's expiry: a month ahead by the server's clock on UNIX, a
// fixed date on Windows NT, whose scripts have no clock.
void writeMakeExpiryDate(const ScriptWriter& w) {
    switch (w.options.server) {
        case ServerKind::Unix:
            // Splitting at runs of blanks makes the two blanks before a one-digit day a single
            // separator, so the fields keep their places. The loop moves January to November one
            // month on; December matches none of its steps and keeps the preset "Jan", with the
            // year raised by one. So 3 December 2026 gives 3-Jan-2027, and 31 January 2026 gives
            // 28-Feb-2026.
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
    // Line breaks are taken out because the value becomes part of an HTTP header line, where a
    // break would start another header. MakeExpiryDate is called here so that $expiryDate is ready
    // when Set_NewPermCookie prints the cookie; the two routines must run in that order.
    w.out.block(R"PL(
sub MakePermCookie {
    $permCookie = "$orderNo|$User_name|$User_email|";
    $permCookie =~ s/[\r\n]//g;
    &MakeExpiryDate;
}

)PL");
}

void writeSetNewPermCookie(const ScriptWriter& w) {
    // This prints a header line, so it has to run before the content type, whose empty line ends
    // the headers.
    w.out.block(R"PL(
sub Set_NewPermCookie {
    print "Set-Cookie: VelquistShoppingCartOrder=$permCookie; expires=$expiryDate;\n";
}

)PL");
}

void writeErrorWritingDBS(const ScriptWriter& w) {
    const bool on = w.options.recordOrders;
    // The first failure sets $secondAttempt and records once more; if that fails too, the routine
    // is entered again and goes on to the warning. The flag is what ends this mutual calling after
    // two attempts.
    w.out.block(R"PL(
sub ErrorWritingDBS {
    if (!$secondAttempt) {
        $secondAttempt = 1;
{{retry}}
        return;
    }
)PL",
                {{"retry", on ? "        &RecordDatabase;" : "#      &RecordDatabase;"}});
    // The record's path holds the order number, made from the shopper's address. The
    // warning stands in the acknowledgement page, below its heading.
    if (on)
        w.out.line(
            "    local ($dbsfilename, $ordersDir) = map { &HtmlEscape($_) } ($dbsfilename, "
            "$ordersDir);");
    // When orders are recorded, this runs before the cookies and the content type are printed, so
    // the text is kept for the page instead of being printed ahead of its headers.
    const std::string_view keep = on ? "$recordWarning =" : "print";
    w.out.block(R"PL(
    {{keep}} <<"EOT";
{{recordWarning}}

EOT
}

)PL",
                {{"keep", keep}, {"recordWarning", w.texts.recordWarning}});
}

// The recording routine when orders are recorded: the same record, written so that a
// reader never sees part of it and no order replaces another.
void writeRecordDatabaseOnce(const ScriptWriter& w) {
    perl::writeIsOrderName(w.later, w.options.collectedOrdersFile.value_or(""));
    // The number becomes a file name and begins with text from the shopper, so IsOrderName is
    // asked before any path is built. The steps of $recorded stop at the first that fails: close
    // is among them because buffered text may meet a write error only there, and link comes last
    // so that the order's name never points to a partial line. Removing the temporary file
    // afterwards leaves the linked record in place. A served folder gives its own warning and no
    // second attempt, since trying again would not change it.
    w.out.block(R"PL(
# The order record read by the administration script: one line per order, in a
# file named by the order number. The line is written whole to a file of its own
# and then linked under the order's name, which fails when the name is taken: an
# order never replaces another one recorded under the same number. A "|" or a line
# break in the name would split the record's fields.
# A directory that the web server serves is never written to.
sub RecordDatabase {
    return unless &IsOrderName($orderNo);
    $dbsfilename = "$ordersDir/$orderNo";
    $dbsfilename =~ s/\/\//\//g;
    if (&Served($ordersDir)) {
        $recordWarning = "{{served}}\n\n";
        return;
    }
    &CreateOrdersDir() unless -d $ordersDir;
    (my $name = $User_name) =~ s/[|\r\n]/ /g;
    my $temp = "$ordersDir/.order$$.tmp";
    unlink($temp);
    my $dbs = &OpenPrivate($temp, "new");
    my $recorded = $dbs
        && print($dbs "$orderNo|$name|$User_email|$processTime|Order received. Clearance waiting.|$orderInDbs|\n")
        && close($dbs)
        && link($temp, $dbsfilename);
    unlink($temp);
    &ErrorWritingDBS unless $recorded;
}

)PL",
                {{"served", w.texts.ordersFolderServed}});
}

void writeRecordDatabase(const ScriptWriter& w) {
    // Both variants define a Perl routine of the same name, and a second definition would replace
    // the first, hence the return.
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
    // Prints its own content type, so Send_order calls it before any output and returns at once.
    // Background and text colour are chosen together with the colour of the message, so a change
    // to one pair should be checked against the other.
    w.out.block(R"PL(
sub ErrorSendOrder {
    print <<"EOT";
{{contentType}}

<HTML{{lang}}>{{head}}
{{body}}
<Center><H1>{{cartEmpty}} </h1></Center>
<{{blink}}><Font Size=+2 Color={{color}}>{{alreadySent}}</{{blink}}></Font>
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
    // The pattern covers the whole address: words joined by dots, one "@", then labels that begin
    // and end with a letter or digit. A list fails because a comma or blank is in neither part.
    // The lengths are compared with "greater than", so an address field of exactly 1000 characters
    // passes and one of 1001 is refused; fields without a limit of their own may have 500. In
    // FieldTooLong the shown name is cut to 40 characters before escaping, so that no HTML entity
    // is cut in half.
    w.later.block(R"PL(
# Whether an address is one plain address, which is all the acknowledgement may
# go to: no list, no name, no route through another host, nothing a mail program
# could take for an option.
sub SingleAddress {
    my ($address) = @_;
    my $word = "[A-Za-z0-9_+=~'-]+";
    my $label = "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?";
    return $address =~ /^$word(\.$word)*\@$label(\.$label)*$/ && $address !~ /^-/;
}

# Every field of an order may go into a mail: one longer than a mail takes
# refuses the order whole, before anything is mailed; nothing is cut.
sub CheckFieldLengths {
    my %limits = ("User_name", 100, "User_email", 300, "Address", 1000, "Comments", 4000);
    foreach my $field (split(/&/, $in)) {
        my ($name, $value) = split(/=/, $field, 2);
        next unless defined($value);
        my $limit = defined($limits{$name}) ? $limits{$name} : 500;
        &FieldTooLong($name, $limit) if length($value) > $limit;
    }
    &FieldTooLong("User_name", 100) if length($User_name) > 100;
    &FieldTooLong("User_email", 300) if length($User_email) > 300;
}

sub FieldTooLong {
    my ($name, $limit) = @_;
    my $field_html = &HtmlEscape(substr($name, 0, 40));
    print <<"EOT";
{{contentType}}

<HTML{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
<Center><H1>{{inputError}}</H1></Center>
{{fieldTooLong}}
{{goBack}}</Body>
</HTML>
EOT
    exit;
}

)PL",
                  {{"inputError", t.inputError}, {"fieldTooLong", t.fieldTooLong}});
    // The tests run from the general to the particular, and a failed one prints its own page and
    // leaves, so nothing has been mailed or recorded by then. Lengths come first, which keeps an
    // overlong address away from the pattern test. The four card fields are demanded only when the
    // payment method mentions both a card and e-mail. The order number is made once these tests
    // are passed, and the mails, the record and the page all use that same number.
    w.out.block(R"PL(
sub Send_order {
    &CheckFieldLengths;
    if ($User_email eq "") {
        print <<"EOT";
{{contentType}}

<HTML{{lang}}>{{head}}
<Body bgColor=Black Text="#FFFFC0">
<Center>
<H1>{{inputError}} </h1>
<{{blink}}><Font Size=+2 Color=Red>{{emailMandatory}}</{{blink}}></Font>
{{goBack}}</Center>
<Hr>
</Body>
</HTML>
EOT
        return;
    }
    &ErrorExit("{{notSingle}}") unless &SingleAddress($User_email);
    if ($PayMethod eq "") {
        print <<"EOT";
{{contentType}}

<HTML{{lang}}>{{head}}
<Body bgColor=Black Text="#FFFFC0">
<Center><H1>{{payMissing}} </h1></Center>
<{{blink}}><Font Size=+2 Color=Red>{{payMissingText}}</{{blink}}></Font>
{{goBack}}<Hr>
</Body>
</HTML>
EOT
        return;
    }
    if ($PayMethod =~ /card/i && $PayMethod =~ /email|e_mail|e-mail/i
        && ($CardType eq "" || $CardNo eq "" || $Cardholder eq "" || $CardExpiry eq "")) {
        print <<"EOT";
{{contentType}}

<HTML{{lang}}>{{head}}
<Body bgColor=Black Text="#FFFFC0">
<Center><H1>{{cardMissing}} </h1></Center>
<{{blink}}><Font Size=+2 Color=Red>{{cardMissingText}}</{{blink}}></Font>
{{goBack}}<Hr>
</Body>
</HTML>
EOT
        return;
    }
    &MakeOrderNumber;
)PL",
                {{"inputError", t.inputError},
                 {"notSingle", w.texts.userAddressNotSingle},
                 {"emailMandatory", t.emailMandatory},
                 {"payMissing", t.payMissing},
                 {"payMissingText", t.payMissingText},
                 {"cardMissing", t.cardMissing},
                 {"cardMissingText", t.cardMissingText}});
    // An item always contains commas, so a cookie without one holds no order. That is what a
    // second sending finds after DelCookie has emptied the cart.
    w.out.block(R"PL(
    &Get_CookieValue;
    if ($cookie !~ /,/) {
        &ErrorSendOrder;
        return;
    }
)PL");
    // The mail holds only what the price list holds.
    writeCartCheck(w, CartCheck::OrderCharges);
    // The sponsor's number goes into the vendor mails, so it is fetched before Make_Order sends
    // them.
    w.out.line("    &GetSponsorCookie;");
    writePayOnlineCall(w);
    w.out.line("    &Make_Order;");
    // Recording follows Make_Order because $orderInDbs is filled there, and comes before the page
    // because a warning about a failed record is shown on it.
    w.out.line(w.options.recordOrders ? "    &RecordDatabase;" : "#      &RecordDatabase;");
    // The cookie lines are HTTP headers and must be printed before the content type, which closes
    // the headers with an empty line. MakePermCookie has to precede Set_NewPermCookie, which only
    // prints what it has prepared.
    w.out.block(R"PL(
    &DelCookie;
    &MakePermCookie;
    &Set_NewPermCookie;
    print "{{contentType}}\n\n";
    &Display_SuccessMessage;
}

)PL");
}

}  // namespace

// Writes the ordering routines into the script. Several depend on the same option as their
// callers: OrderTaxTotals is written under the condition under which Make_Order calls it, and
// SealedMail under that of MailTheOrder. A routine added or dropped here needs the same condition
// at its call, since Perl reports a missing routine only when the call is reached.
void writeOrderRoutines(const ScriptWriter& w) {
    startLaterRun(w);
    writeMakeOrderNumber(w);
    writeErrorExit(w);
    perl::writeRunMailProgram(w.later);
    writeMailerSearch(w);
    writeFinishThisOrder(w);
    writeMakeOrder(w);
    // Passed as Perl text, not as a value: the script itself looks up its first allowed vendor
    // when it runs.
    perl::writeMailParts(w.later, "$allowedVendors[0]");
    perl::writePutHeadersInMailFile(w.out);
    writeMailTo(w);
    writeWriteOrderDetails(w);
    writeAcknowledgementAllowed(w);
    if (w.options.taxPerProduct)
        writeOrderTaxTotals(w);
    writeMailAckMsg(w);
    writeOwnerMailBody(w);
    writeSealing(w);
    writeMailTheOrder(w);
    writeDisplaySuccessMessage(w);
    // These routines are needed by the order record as well as by the collected orders, so either
    // option brings them in. The acknowledgement routines are written without either, which is why
    // they ask whether Served is defined before calling it.
    if (w.options.recordOrders || w.options.collectedOrdersFile)
        perl::writeOrdersDirRoutines(w.later);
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
