// Paying online: the order waits in the orders folder while the shopper pays on the
// provider's page, and is mailed and recorded once the provider says it is paid.
#include "cgi/cart_pay_online.h"

#include "cgi/cart_writer.h"

namespace trolvane::cart {

namespace {

// The sentences of the payment pages, in the script's language.
struct PayTexts {
    // Stands before the order number as the name of the session's single line, for example "Order
    // 1234".
    std::string_view orderLine;
    // Printed above the order form, which is shown again with the cart from the pending record.
    std::string_view cancelled;
    // Shown on a return that is neither paid nor being confirmed, which includes a session id that
    // does not match the record and a lookup that gave no answer.
    std::string_view failed;
    // Goes with a refresh after 5 seconds, for the looks numbered 0 to 9.
    std::string_view confirming;
    // Replaces the sentence above from look 10 on, when the page no longer refreshes itself.
    std::string_view confirmingLater;
    // Followed by the order number, and shown when the order had been finished before this return;
    // the return that finishes it shows &Display_SuccessMessage instead.
    std::string_view paid;
    // The heading of PaymentUnavailable, which serves for an unusable payment.conf, an amount that
    // can't be charged, a record that can't be written and a session that could not be made.
    std::string_view unavailable;
};

// These sentences are set into double-quoted Perl strings and here-documents without perlString,
// so a new wording must do without dollar signs, at signs, double quotes and backslashes. The
// initialisers have to follow the order of the fields in PayTexts, and a field left out would be
// an empty text.
constexpr PayTexts kPayEnglish{
    .orderLine = "Order",
    .cancelled =
        "The payment was cancelled. Your shopping cart is as it was: you may pay again "
        "or choose another way to pay.",
    .failed =
        "The payment did not succeed. Your shopping cart is as it was: you may pay again "
        "or choose another way to pay.",
    .confirming = "Your payment is being confirmed. This page looks again in a few seconds.",
    .confirmingLater =
        "Your payment is still being confirmed. You will receive the "
        "acknowledgement by mail as soon as it is.",
    .paid = "Thank you: your payment has been received and your order has been sent.",
    .unavailable =
        "Paying online is not possible at the moment. Please choose another way to "
        "pay, or try again later.",
};
// The accented letters are single bytes written as hex escapes. Such an escape takes in every hex
// digit that follows it, so a letter from a to f or a digit right after one would become part of
// it; there the literal has to be split in two. In the words used here the next character is never
// a hex digit.
constexpr PayTexts kPayGerman{
    .orderLine = "Bestellung",
    .cancelled =
        "Die Zahlung wurde abgebrochen. Ihr Warenkorb ist unver\xE4ndert: Sie k\xF6nnen "
        "erneut zahlen oder eine andere Zahlungsart w\xE4hlen.",
    .failed =
        "Die Zahlung ist nicht gelungen. Ihr Warenkorb ist unver\xE4ndert: Sie k\xF6nnen "
        "erneut zahlen oder eine andere Zahlungsart w\xE4hlen.",
    .confirming =
        "Ihre Zahlung wird best\xE4tigt. Diese Seite sieht in einigen Sekunden erneut "
        "nach.",
    .confirmingLater =
        "Ihre Zahlung wird noch best\xE4tigt. Sie erhalten die Best\xE4tigung "
        "per Mail, sobald sie vorliegt.",
    .paid = "Vielen Dank: Ihre Zahlung ist eingegangen und Ihre Bestellung wurde gesendet.",
    .unavailable =
        "Online bezahlen ist zur Zeit nicht m\xF6glich. Bitte w\xE4hlen Sie eine "
        "andere Zahlungsart oder versuchen Sie es sp\xE4ter erneut.",
};
constexpr PayTexts kPaySpanish{
    .orderLine = "Pedido",
    .cancelled =
        "El pago se ha cancelado. Su carrito sigue igual: puede pagar de nuevo o elegir "
        "otra forma de pago.",
    .failed =
        "El pago no se ha completado. Su carrito sigue igual: puede pagar de nuevo o "
        "elegir otra forma de pago.",
    .confirming =
        "Su pago se est\xE1 confirmando. Esta p\xE1gina volver\xE1 a comprobarlo en "
        "unos segundos.",
    .confirmingLater =
        "Su pago a\xFAn se est\xE1 confirmando. Recibir\xE1 la confirmaci\xF3n "
        "por correo en cuanto lo est\xE9.",
    .paid = "Gracias: hemos recibido su pago y su pedido ha sido enviado.",
    .unavailable =
        "El pago en l\xEDnea no es posible en este momento. Elija otra forma de pago "
        "o int\xE9ntelo de nuevo m\xE1s tarde.",
};

const PayTexts& payTexts(Language language) {
    // English leaves the switch by break, so the return at the end also catches a value outside
    // the enumeration. There is no default label, which lets a compiler warn when a new language
    // has no case. The reference returned is to a constant that lives as long as the program.
    switch (language) {
        case Language::German:
            return kPayGerman;
        case Language::Spanish:
            return kPaySpanish;
        case Language::English:
            break;
    }
    return kPayEnglish;
}

// The result is the "locale" field of the checkout session, so the provider's page opens in the
// language of the shop's own. A language added to payTexts needs its code here too.
std::string_view stripeLocale(Language language) {
    switch (language) {
        case Language::German:
            return "de";
        case Language::Spanish:
            return "es";
        case Language::English:
            break;
    }
    return "en";
}

// Currencies whose amounts the providers take in whole units.
constexpr std::string_view kWholeUnitCurrencies =
    "BIF CLP DJF GNF JPY KMF KRW MGA PYG RWF UGX VND VUV XAF XOF XPF";

// Currencies of three decimals, which the pages' amounts of two cannot name exactly.
constexpr std::string_view kThousandthCurrencies = "BHD IQD JOD KWD LYD OMR TND";

}  // namespace

// This one text is both the value of the radio button in the order form and the string the script
// compares PayMethod with. The comparison is exact, byte for byte, so both places must take it
// from here.
std::string_view payOnlineLabel(Language language) {
    switch (language) {
        case Language::German:
            return "Online bezahlen";
        case Language::Spanish:
            return "Pagar en l\xEDnea";
        case Language::English:
            break;
    }
    return "Pay online";
}

// Gives the decimals of an amount as the provider counts them: 2 or 0, or -1 for a code that can't
// be used. writePayOnlineRoutines asks only whether the answer is 0, so a code that gives -1 must
// be turned down before it gets there.
int currencyDecimals(std::string_view code) {
    // The lists are searched as plain text, so the length has to be settled first: "JP" would be
    // found inside "JPY", and an empty code at the very start.
    if (code.size() != 3)
        return -1;
    // Allowing capitals only also rules out a match across two entries, such as "F C" out of "BIF
    // CLP". A code in small letters gives -1 and does not fall through to two decimals.
    for (char c : code)
        if (c < 'A' || c > 'Z')
            return -1;
    // MinorUnits takes amounts with exactly two decimals, so KWD, for example, is refused here.
    if (kThousandthCurrencies.find(code) != std::string_view::npos)
        return -1;
    // JPY gives 0 and EUR gives 2. Two decimals are the answer for any other three capitals as
    // well; the code is not checked against a list of existing currencies.
    return kWholeUnitCurrencies.find(code) == std::string_view::npos ? 2 : 0;
}

// PayOnline works on the script's globals, among them $in, $cookie, $orderNo and $User_email, so
// the call belongs after they are set. Its paths end in exit, with a redirect or with
// PaymentUnavailable, and the lines after the call serve the other payment methods. The pending
// record is first created exclusively; an existing one is reused only if its cart is the same. The
// session id is saved before the redirect, because the return page and FinishPaid compare against
// it. The idempotency key "order-NUMBER" lets a repeated request get the same session.
void writePayOnlineCall(const ScriptWriter& w) {
    // The label goes through perlString just as it does in radioLines, so that both Perl strings
    // come out alike.
    if (w.options.payOnline.active())
        w.out.line(R"(    &PayOnline if $PayMethod eq "{{label}}";)",
                   {{"label", perlString(payOnlineLabel(w.options.language))}});
}

// The call must come before anything else reads standard input, because PayNotify reads the
// notification's body from there itself and the signature is computed over exactly those bytes.
void writePaymentRequestCall(const ScriptWriter& w) {
    // The test is on the query string, not on the form fields, and wants sc_action in first place,
    // as in the return and cancel addresses that StripeCreate builds. PaymentRequest then takes
    // pay_notify only by POST, and pay_return and pay_cancel only by GET; anything else is
    // refused.
    if (w.options.payOnline.active())
        w.out.line(R"(    &PaymentRequest if ($ENV{'QUERY_STRING'} || "") =~ /^sc_action=pay_/;)");
}

// An order can come back in two ways. PayNotify hears from the provider and believes a message
// only after checking its signature; PayReturn hears from the shopper's browser and asks the
// provider about the session itself. Both end in FinishPaid, where the exclusive creation of the
// file under paid lets just one of them mail and record the order, while the other gets "done".
void writePayOnlineRoutines(const ScriptWriter& w) {
    // The currency and the script's address are fixed in the script when it is written, so
    // changing them means writing it again. The secrets are read from payment.conf at run time;
    // PaymentConf refuses the file if group or others have any right to it or if it belongs to
    // another user, and keeps its values for the rest of the request.
    const PayOnline& pay = w.options.payOnline;
    // The two writers of the calls make the same test, so the script has either both calls and
    // routines or neither.
    if (!pay.active())
        return;
    // PayReturn chooses among these texts. A session whose payment_status is "paid" leads to
    // FinishPaid; one that is "complete" but not yet paid is being confirmed; the rest counts as
    // cancelled or failed. An id that differs from the record's is not looked up at all. The
    // refresh adds 1 to look each time, so looks 0 to 9 wait 5 seconds each, about 50 in all,
    // before the page leaves the rest to the mail.
    const PayTexts& t = payTexts(w.options.language);
    // The answer to a notification decides whether it is sent again. "failed" gives status 500,
    // and PaymentUnavailable gives 503 because PayNotify sets $paymentNotice first. "finished",
    // "done", "ignored" and "mismatch" are answered normally, the last after a mail to the owner.
    // FinishPaid runs inside Quietly there, so that nothing the order routines print gets into the
    // answer.
    startLaterRun(w);
    // MinorUnits joins the digits instead of multiplying: "29.50" becomes 2950 and "0.05" becomes
    // 5. In a currency of whole units "29.00" becomes 29, while "29.50" gives an empty text and
    // PayOnline stops. Adding 0 removes leading zeros, which matters because FinishPaid compares
    // the amount with the provider's as text. It also compares session and currency, all before
    // the paid file is created, so a mismatch leaves the order open. Then it restores fields,
    // number, cart and sponsor from the record, since this request doesn't carry the shopper's
    // form.
    w.later.block(R"PL(
# The provider's secrets and addresses, from payment.conf in the orders folder
# ("name = value" lines): never in this script, never where the web server serves
# files, and only in a file of the script's own user that no one else may read.
sub PaymentConf {
    return %paymentConf if %paymentConf;
    require Fcntl;
    &PaymentUnavailable if &Served($ordersDir);
    sysopen(my $conf, "$ordersDir/payment.conf", Fcntl::O_RDONLY() | (eval { Fcntl::O_NOFOLLOW() } || 0))
        or &PaymentUnavailable;
    my @status = stat($conf);
    &PaymentUnavailable if !@status || ($status[2] & 077) || $status[4] != $>;
    while (my $line = <$conf>) {
        $paymentConf{$1} = $2 if $line =~ /^\s*([a-z_]+)\s*=\s*(.*?)\s*$/;
    }
    close($conf);
    &PaymentUnavailable if ($paymentConf{'secret_key'} || "") eq "";
    return %paymentConf;
}

# A notification answered so is delivered again later.
sub PaymentUnavailable {
    print "Status: 503 Service Unavailable\n" if $paymentNotice;
    print <<"EOT";
{{contentType}}

<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
<H1>{{unavailable}}</H1>
</Body>
</Html>
EOT
    exit;
}

# A text as a string of curl's configuration file.
sub CurlQuoted {
    my ($text) = @_;
    $text =~ s/([\\"])/\\$1/g;
    $text =~ s/\r/\\r/g;
    $text =~ s/\n/\\n/g;
    $text =~ s/\t/\\t/g;
    return "\"$text\"";
}

# One https request to the provider: its status and body. HTTP::Tiny checks the
# server's certificate when IO::Socket::SSL is there; otherwise curl reads the
# whole request, the key with it, from its standard input, so that no command
# line shows it.
sub ProviderRequest {
    my ($method, $url, $body, %headers) = @_;
    my %conf = &PaymentConf;
    return (0, "") unless $url =~ /^https:\/\/[^\s]+$/;
    if (eval { require IO::Socket::SSL; require HTTP::Tiny; 1 }) {
        my %ssl = $conf{'ca_file'} ? (SSL_options => {SSL_ca_file => $conf{'ca_file'}}) : ();
        my $http = HTTP::Tiny->new(verify_SSL => 1, timeout => 20, %ssl);
        my %request = (headers => \%headers);
        $request{'content'} = $body if defined($body);
        my $answer = $http->request($method, $url, \%request);
        return ($answer->{'status'} =~ /^\d{3}$/ && $answer->{'status'} < 599 ? $answer->{'status'} : 0,
            $answer->{'content'});
    }
    my $config = "url = " . &CurlQuoted($url) . "\nrequest = $method\nmax-time = 20\nsilent\n";
    $config .= "write-out = \"\\n%{http_code}\"\n";
    $config .= "header = " . &CurlQuoted("$_: $headers{$_}") . "\n" foreach sort(keys(%headers));
    $config .= "data-binary = " . &CurlQuoted($body) . "\n" if defined($body);
    $config .= "cacert = " . &CurlQuoted($conf{'ca_file'}) . "\n" if $conf{'ca_file'};
    require IPC::Open2;
    my ($out, $in);
    my $pid = eval { IPC::Open2::open2($out, $in, "curl", "-K", "-") } or return (0, "");
    print $in $config;
    close($in);
    local $/ = undef;
    my $answer = <$out>;
    close($out);
    waitpid($pid, 0);
    return (0, "") unless defined($answer) && $answer =~ s/\n(\d{3})\z//;
    return ($1, $answer);
}

# An amount of the pages ("29.50") in the currency's smallest unit, without
# floating point; empty when the currency cannot take it.
sub MinorUnits {
    my ($amount) = @_;
    return "" unless $amount =~ /^(\d+)\.(\d\d)$/;
    return {{decimals}} ? ($1 . $2) + 0 : ($2 eq "00" ? $1 + 0 : "");
}

# The amount payable for the cart, as the shopper's mail computes it.
sub PayableAmount {
    my %goods;
    foreach my $item (split(/\|/, $cookie)) {
        next unless $item =~ /,/;
        my ($vendor, $qty, $price) = (split(/,/, $item, -1), ("") x 5);
        $goods{$vendor} += &Charge($qty) * &Charge($price);
    }
    my $goods = 0;
    $goods += &Monify($goods{$_}) foreach keys(%goods);
    $goods = &Monify($goods);
    return &Monify($goods + &Monify($goods * $taxRate) + &Monify($delivery));
}

sub PaymentFile {
    my ($kind, $order) = @_;
    mkdir("$ordersDir/$kind", 0700) unless -d "$ordersDir/$kind";
    return "$ordersDir/$kind/$order";
}

sub ReadPending {
    my ($order) = @_;
    return undef unless $order =~ /^[A-Za-z0-9_.+\@-]+$/ && $order !~ /^\./;
    open(my $file, "<", &PaymentFile("pending", $order)) or return undef;
    local $/ = undef;
    my $text = <$file>;
    close($file);
    require JSON::PP;
    return eval { JSON::PP->new->decode($text) };
}

sub WritePending {
    my ($pending, $exclusive) = @_;
    require Fcntl;
    require JSON::PP;
    my $flags = Fcntl::O_WRONLY() | Fcntl::O_CREAT() | (eval { Fcntl::O_NOFOLLOW() } || 0)
        | ($exclusive ? Fcntl::O_EXCL() : Fcntl::O_TRUNC());
    sysopen(my $file, &PaymentFile("pending", $pending->{'order'}), $flags, 0600) or return 0;
    print $file JSON::PP->new->canonical->encode($pending);
    return close($file);
}

# Stripe Checkout: a session of one line, the order's total.
sub StripeCreate {
    my ($pending) = @_;
    my %conf = &PaymentConf;
    require MIME::Base64;
    my $order = $pending->{'order'};
    my $return = "{{scriptUrl}}?sc_action=pay_return&order=$order&id={CHECKOUT_SESSION_ID}";
    my @fields = ("mode", "payment",
        "line_items[0][price_data][currency]", lc("{{currency}}"),
        "line_items[0][price_data][unit_amount]", $pending->{'amount'},
        "line_items[0][price_data][product_data][name]", "{{orderLine}} $order",
        "line_items[0][quantity]", 1,
        "success_url", $return,
        "cancel_url", "{{scriptUrl}}?sc_action=pay_cancel&order=$order",
        "client_reference_id", $order, "metadata[order_no]", $order,
        "customer_email", $pending->{'email'}, "locale", "{{locale}}");
    my $body = "";
    while (my ($name, $value) = splice(@fields, 0, 2)) {
        $value =~ s/([^A-Za-z0-9_.~-])/sprintf("%%%02X", ord($1))/ge;
        $name =~ s/([^A-Za-z0-9_.~-])/sprintf("%%%02X", ord($1))/ge;
        $body .= ($body eq "" ? "" : "&") . "$name=$value";
    }
    my %headers = ("Authorization" => "Basic " . MIME::Base64::encode_base64("$conf{'secret_key'}:", ""),
        "Content-Type" => "application/x-www-form-urlencoded", "Idempotency-Key" => "order-$order");
    my $api = $conf{'api_base'} || "https://api.stripe.com";
    foreach my $try (1, 2) {
        my ($status, $answer) = &ProviderRequest("POST", "$api/v1/checkout/sessions", $body, %headers);
        next unless $status == 200;
        require JSON::PP;
        my $session = eval { JSON::PP->new->decode($answer) } or next;
        return ($session->{'id'}, $session->{'url'});
    }
    return ();
}

# What Stripe says of a session: paid, open or unpaid, with amount, currency and order.
sub StripeLookup {
    my ($id) = @_;
    my %conf = &PaymentConf;
    return undef unless $id =~ /^cs_\w+$/;
    require MIME::Base64;
    my $api = $conf{'api_base'} || "https://api.stripe.com";
    my ($status, $answer) = &ProviderRequest("GET", "$api/v1/checkout/sessions/$id", undef,
        "Authorization" => "Basic " . MIME::Base64::encode_base64("$conf{'secret_key'}:", ""));
    return undef unless $status == 200;
    require JSON::PP;
    return eval { JSON::PP->new->decode($answer) };
}

# Whether a notification's body carries Stripe's signature with the endpoint's
# secret, made within the last five minutes.
sub StripeSigned {
    my ($body, $header) = @_;
    my %conf = &PaymentConf;
    my $secret = $conf{'webhook_secret'};
    return 0 unless defined($header) && defined($secret) && $secret ne "";
    my ($time, @signatures);
    foreach my $part (split(/,/, $header)) {
        my ($name, $value) = split(/=/, $part, 2);
        next unless defined($value);
        $time = $value if $name eq "t" && $value =~ /^\d+$/;
        push(@signatures, $value) if $name eq "v1";
    }
    return 0 unless defined($time) && abs(time - $time) <= 300;
    require Digest::SHA;
    my $expected = Digest::SHA::hmac_sha256_hex("$time.$body", $secret);
    foreach my $signature (@signatures) {
        my $differs = length($signature) ^ length($expected);
        $differs |= ord(substr($signature, $_, 1)) ^ ord(substr($expected, $_, 1))
            foreach (0 .. (length($expected) < length($signature) ? length($expected) : length($signature)) - 1);
        return 1 unless $differs;
    }
    return 0;
}

# "Send the order" with the payment online: the order waits as a pending record,
# and the shopper goes to the provider's page. Nothing is mailed yet and the cart
# stays. A second click of the same order finds the same record and payment.
sub PayOnline {
    my $fields = join("&", grep { !/^Card/i } split(/&/, $in));
    my $amount = &PayableAmount;
    my $pending = {"order" => $orderNo, "amount" => &MinorUnits($amount), "shown" => $amount,
        "currency" => "{{currency}}", "fields" => $fields, "cart" => $cookie,
        "email" => $User_email, "sponsor" => $sponsorID, "session" => ""};
    &PaymentUnavailable if $pending->{'amount'} eq "" || $pending->{'amount'} <= 0;
    my $kept = &ReadPending($orderNo);
    if ($kept && $kept->{'cart'} eq $cookie) {
        $pending = $kept;
    } elsif (!&WritePending($pending, 1)) {
        &PaymentUnavailable;
    }
    my ($id, $url) = &StripeCreate($pending);
    &PaymentUnavailable unless defined($url) && $url =~ /^https:\/\/[^\s<>"]+$/;
    $pending->{'session'} = $id;
    &WritePending($pending, 0) or &PaymentUnavailable;
    print "Status: 303 See Other\nLocation: $url\n\n";
    exit;
}

# The order of a pending record, finished once: whichever of the return page and
# the notification comes first creates paid/NUMBER and mails and records the order.
# "finished", "done" (finished before), "mismatch" or "failed".
sub FinishPaid {
    my ($pending, $session) = @_;
    my $amount = $session->{'amount_total'};
    if ($session->{'id'} ne $pending->{'session'} || !defined($amount) || $amount ne $pending->{'amount'}
        || lc($session->{'currency'} || "") ne lc($pending->{'currency'})) {
        return "mismatch";
    }
    require Fcntl;
    my $flags = Fcntl::O_WRONLY() | Fcntl::O_CREAT() | Fcntl::O_EXCL() | (eval { Fcntl::O_NOFOLLOW() } || 0);
    sysopen(my $paid, &PaymentFile("paid", $pending->{'order'}), $flags, 0600) or return -e &PaymentFile("paid", $pending->{'order'}) ? "done" : "failed";
    print $paid "$session->{'id'}\n";
    close($paid);
    $in = $pending->{'fields'} . "&Payment=paid online, Stripe, $session->{'id'}, $pending->{'shown'} $pending->{'currency'}&";
    &Get_fields;
    $orderNo = $pending->{'order'};
    $cookie = $pending->{'cart'};
    $sponsorID = $pending->{'sponsor'};
    &Make_Order;
    &RecordDatabase;
    return "finished";
}

# The return from the provider's page, the cancel and the notification: the only
# requests answered besides the forms.
sub PaymentRequest {
    my %query = map { /^([a-z_]+)=([A-Za-z0-9_.+\@%-]*)$/ ? ($1, &reformat($2)) : () } split(/&/, $ENV{'QUERY_STRING'});
    my $method = $ENV{'REQUEST_METHOD'} || "";
    if ($query{'sc_action'} eq "pay_notify" && $method eq "POST") {
        &PayNotify;
    } elsif ($query{'sc_action'} =~ /^pay_(return|cancel)$/ && $method eq "GET") {
        &PayReturn($1, $query{'order'} || "", $query{'id'} || "", $query{'look'} || 0);
    }
    &RequestRefused("400 Bad Request", "{{unknownAction}}");
}

sub PayNotify {
    $paymentNotice = 1;
    my $length = $ENV{'CONTENT_LENGTH'} || 0;
    &RequestRefused("413 Payload Too Large", "{{unknownAction}}") unless $length =~ /^\d+$/ && $length <= 1048576;
    binmode(STDIN);
    my $body = "";
    while (length($body) < $length) {
        last unless read(STDIN, $body, $length - length($body), length($body));
    }
    if (!&StripeSigned($body, $ENV{'HTTP_STRIPE_SIGNATURE'})) {
        print "Status: 400 Bad Request\nContent-type: text/plain\n\nbad signature\n";
        exit;
    }
    require JSON::PP;
    my $event = eval { JSON::PP->new->decode($body) };
    my $session = ref($event) eq "HASH" && ref($event->{'data'}) eq "HASH" ? $event->{'data'}{'object'} : undef;
    my $result = "ignored";
    if (ref($session) eq "HASH" && ($session->{'payment_status'} || "") eq "paid"
        && ($event->{'type'} || "") =~ /^checkout\.session\.(completed|async_payment_succeeded)$/) {
        my $pending = &ReadPending(ref($session->{'metadata'}) eq "HASH" ? $session->{'metadata'}{'order_no'} || "" : "");
        $result = $pending ? &Quietly(sub { &FinishPaid($pending, $session) }) : "mismatch";
    }
    &MismatchWarning($session) if $result eq "mismatch";
    print $result eq "failed" ? "Status: 500 Internal Server Error\n" : "";
    print "Content-type: text/plain\n\n$result\n";
    exit;
}

# Runs a routine with what it prints thrown away: a notification has no page.
sub Quietly {
    my ($routine) = @_;
    open(my $saved, ">&", \*STDOUT) or return "failed";
    open(STDOUT, ">", "/dev/null");
    my $result = &$routine;
    open(STDOUT, ">&", $saved);
    return $result;
}

# Tells the owner of a notification that does not match its order; nothing is paid.
sub MismatchWarning {
    my ($session) = @_;
    my $id = ref($session) eq "HASH" ? &OneLine($session->{'id'} || "") : "";
    &PutHeadersInMailFile("", $allowedVendors[0], "", "", $allowedVendors[0], "Payment warning");
    $buffer .= "Content-Type: text/plain; charset=windows-1252\n\n";
    $buffer .= "A payment notification did not match its order (payment $id). Nothing was marked paid.\n";
    &MailTo($allowedVendors[0], "Payment warning", "", $allowedVendors[0]);
}

sub PayReturn {
    my ($kind, $order, $id, $look) = @_;
    my $pending = &ReadPending($order);
    &RequestRefused("404 Not Found", "{{unknownAction}}") unless $pending;
    $in = $pending->{'fields'} . "&";
    &Get_fields;
    $orderNo = $order;
    $referer = "" unless defined($referer);
    my $session = $kind eq "return" && $id eq $pending->{'session'} ? &StripeLookup($id) : undef;
    my $state = !$session ? "cancelled" : $session->{'payment_status'} eq "paid" ? "paid"
        : $session->{'status'} eq "complete" ? "confirming" : "cancelled";
    if ($state eq "paid") {
        my $result = &FinishPaid($pending, $session);
        &PaymentUnavailable if $result eq "failed" || $result eq "mismatch";
        &DelCookie;
        if ($result eq "finished") {
            &MakePermCookie;
            &Set_NewPermCookie;
            print "{{contentType}}\n\n";
            &Display_SuccessMessage;
            exit;
        }
        &PaymentPage("{{paid}} <b>" . &HtmlEscape($order) . "</b>", "");
    }
    if ($state eq "confirming") {
        my $url = &HtmlEscape("{{scriptUrl}}?sc_action=pay_return&order=$order&id=$id&look=" . ($look + 1));
        my $again = $look < 10 ? "<Meta HTTP-EQUIV=\"refresh\" CONTENT=\"5; URL=$url\">" : "";
        &PaymentPage($look < 10 ? "{{confirming}}" : "{{confirmingLater}}", $again);
    }
    $cookie = $pending->{'cart'};
    print "{{contentType}}\n\n";
    print "<p><b>" . ($kind eq "cancel" ? "{{cancelled}}" : "{{failed}}") . "</b></p>\n";
    &Display_OrderForm;
    exit;
}

sub PaymentPage {
    my ($message, $headLine) = @_;
    print <<"EOT";
{{contentType}}

<Html{{lang}}>
<Head>$headLine</Head>
<Body bgColor=#FFFFFF>
<H2>$message</H2>
</Body>
</Html>
EOT
    exit;
}

)PL",
                  {{"unavailable", t.unavailable},
                   {"decimals", currencyDecimals(pay.currencyCode) == 0 ? "0" : "1"},
                   {"currency", perlString(pay.currencyCode)},
                   {"scriptUrl", perlString(pay.scriptUrl)},
                   {"orderLine", t.orderLine},
                   {"locale", stripeLocale(w.options.language)},
                   {"unknownAction", w.texts.unknownAction},
                   {"paid", t.paid},
                   {"confirming", t.confirming},
                   {"confirmingLater", t.confirmingLater},
                   {"cancelled", t.cancelled},
                   {"failed", t.failed}});
}

}  // namespace trolvane::cart
