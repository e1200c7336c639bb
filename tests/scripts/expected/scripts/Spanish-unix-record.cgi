#!/usr/local/bin/perl
# Start of the Perl script - Velquist Shopping Cart v 2.9 - Spanish

# Decodes the request body in one pass from left to right: "+" is a space, "%" and
# two hex digits the character with that code, and a decoded "&" becomes "and" so
# that "&" only ever separates fields. What a group decodes to is not decoded again.
sub reformat {
    my ($text) = @_;
    $text =~ tr/+/ /;
    $text =~ s/%([0-9A-Fa-f]{2})/$1 eq "26" ? "and" : chr(hex($1))/ge;
    return $text;
}

# The page for a request the script does not carry out, with the HTTP status that
# says why when one does.
sub RequestRefused {
    my ($status, $message) = @_;
    print "Status: $status\n" if $status ne "";
    print "Allow: POST\n" if $status =~ /^405/;
    print <<"EOT";
Content-type: text/html; charset=windows-1252

<Html>
<Body bgColor=#FFFFFF>
<H1>Error al procesar los datos.</H1>$message
</Body>
</html>
EOT
    exit;
}

# The value of a field: the text after the first "name=" anywhere in the body,
# up to the next "&"; empty when the body holds none.
sub Field {
    my ($name) = @_;
    return $in =~ /\Q$name\E=([^&]*)/ ? $1 : "";
}

# The text between the first and the second "=" of a field or cookie piece.
sub BetweenEquals {
    my ($piece) = @_;
    return "" unless defined($piece);
    my @parts = split(/=/, $piece, -1);
    return defined($parts[1]) ? $parts[1] : "";
}

# A rate or charge as a number. One below zero means "to be calculated later"
# and counts as 0 in every amount, as does anything that is not a plain number.
sub Charge {
    my ($value) = @_;
    return 0 unless defined($value) && $value =~ /^\s*(\d+\.?\d*|\.\d+)\s*$/;
    return $1 + 0;
}

# A link target taken from the request. An address with any scheme other than
# http or https (such as "javascript:") is dropped, and so is one that holds a
# line break, which would end a header line.
sub SafeUrl {
    my ($url) = @_;
    return "" unless defined($url) && $url !~ /[\r\n]/;
    my $probe = $url;
    $probe =~ s/[\x00-\x20]//g;
    return "" if $probe =~ /^[A-Za-z][A-Za-z0-9+.-]*:/ && $probe !~ /^https?:/i;
    return $url;
}

# Refuses an address that the mail program could misread; a leading "-" would
# reach it as an option.
sub CheckAddress {
    my ($address, $who) = @_;
    &ErrorExit("Invalid $who E_mail. No space char allowed") if $address =~ /[\s\x00-\x1f\x7f]/;
    &ErrorExit("Invalid $who E_mail. No semicolon char allowed") if $address =~ /;/;
    &ErrorExit("Invalid $who E_mail. No piping char allowed") if $address =~ /\|/;
    &ErrorExit("Invalid $who E_mail. No leading dash allowed") if $address =~ /^-/;
}

# Whether an address is one of the vendors whose orders this script takes.
sub AllowedVendor {
    my ($address) = @_;
    foreach my $allowed (@allowedVendors) {
        return 1 if $address eq $allowed;
    }
    return 0;
}

sub Get_fields {
    $Owner_email = &Field("Owner_email");
    &CheckAddress($Owner_email, "Vendor");
    if ($Owner_email ne "" && !&AllowedVendor($Owner_email)) {
        &ErrorExit("E_mail de vendedor no válido. No es un vendedor de esta tienda.");
    }
    $referer = &SafeUrl(&Field("referer"));
    $orderNo = &Field("orderNo");
    $orderproducts = &Field("orderproducts");
    $sc_action = &Field("sc_action");
    $User_name = &Field("User_name");
    $User_email = &Field("User_email");
    &CheckAddress($User_email, "User");
    $delivery = &Charge(&Field("delivery"));
    $taxRate = &Charge(&Field("taxRate")) / 100;
    $PayMethod = &Field("PayMethod");
    $CardType = &Field("CardType");
    $CardNo = &Field("CardNo");
    $Cardholder = &Field("Cardholder");
    $CardExpiry = &Field("CardExpiry");
}

sub GetSponsorCookie {
    $sponsorID = "";
    foreach my $piece (split(/;/, $ENV{'HTTP_COOKIE'} || "")) {
        $sponsorID = &BetweenEquals($piece) if $piece =~ /Orvamede/;
    }
}

# The server-side cart copy of a browser without cookies is named after
# REMOTE_HOST, which the client may choose: the name is written in hexadecimal
# after a prefix of the script's own, so that it can never name another file.
sub CartCopyName {
    my $host = defined($ENV{'REMOTE_HOST'}) ? $ENV{'REMOTE_HOST'} : "";
    return "" if $host eq "";
    return "$tmpDir/sc-cart-" . unpack("H*", $host);
}

sub Get_CookieValue {
    my $found = 0;
    $cookie = "";
    foreach my $piece (split(/;/, $ENV{'HTTP_COOKIE'} || "")) {
        if ($piece =~ /ShoppingBasket/) {
            $cookie = &BetweenEquals($piece);
            $found = 1;
        }
    }
    return if $found;
    $noCookie = 1;
    my $copy = &CartCopyName;
    if ($copy ne "" && !-l $copy && -f _ && -O _ && open(COPY, "<", $copy)) {
        while (my $line = <COPY>) {
            $line =~ s/[\r\n]//g;
            $cookie .= $line;
        }
        close(COPY);
    }
}

# The products of a page whose own script did not fill in "orderproducts",
# taken from the posted fields by their positions.
sub MakeTheOrderproducts {
    my @fields = split(/&/, $in);
    my $products = "";
    pop(@fields);    # the sub-total
    pop(@fields);    # the total
    pop(@fields);    # the display field
    pop(@fields);    # the page's own orderproducts
    splice(@fields, 0, 3);    # sc_action, the field after it, Owner_email
    while (@fields >= 2) {
        my ($first, $second) = splice(@fields, 0, 2);
        my ($qty, $value) = (&FieldValue($first), &FieldValue($second));
        if ($first =~ /^[^=]*(DDL|DSL)/) {
            ($qty, $value) = ($value, $qty);
        }
        $products .= "$Owner_email,$qty,$value|" if $qty ne "" && $qty ne "0";
    }
    return $products eq "" ? "" : "|$products";
}

# The value of one "name=value" field.
sub FieldValue {
    my ($field) = @_;
    return "" unless defined($field);
    my ($name, $value) = split(/=/, $field, 2);
    return defined($value) ? $value : "";
}

sub Make_NewCookie {
    $orderproducts = &MakeTheOrderproducts if $orderproducts eq "";
    $orderproducts =~ s/\n//g;
    $cookie .= $orderproducts;
}

# The cart rebuilt from the cart page's form: sc_action and referer, then five
# fields per item (dest_email, qty, catNo, price, product), then taxRate and
# delivery. An item whose quantity is empty or "0" is dropped.
sub Make_NewCookieToUpdate {
    my @fields = split(/&/, $in);
    $cookie = "";
    for (my $k = 2; $k < @fields - 3; $k += 5) {
        my ($dest_email, $qty, $catNo, $price, $product) =
            map { &BetweenEquals($_) } @fields[$k .. $k + 4];
        next if $qty eq "" || $qty eq "0";
        $cookie .= "|$dest_email,$qty,$price,$product,$catNo";
    }
    $cookie .= "|";
}

sub Set_NewCookie {
    $cookie =~ s/[\r\n]//g;
    print "Set-Cookie: ShoppingBasket=$cookie;\n";
    if ($noCookie && $cookie ne "") {
        &WriteCookieFile;
    } else {
        &DelCookieFile;
    }
}

sub WriteCookieFile {
    my $copy = &CartCopyName;
    return if $copy eq "";
    &SetDirMode($tmpDir, 0777);
    # Never through a link, and only into a copy of this script's own.
    require Fcntl;
    if (sysopen(COPY, $copy, Fcntl::O_WRONLY() | Fcntl::O_CREAT() | Fcntl::O_NOFOLLOW(), 0600)) {
        if (-O COPY) {
            truncate(COPY, 0);
            print COPY "$cookie\n";
        }
        close(COPY);
    }
    &SetDirMode($tmpDir, 0755);
}

# Changes the mode of a directory of this script's own. A directory that all
# users share (sticky, as "/tmp" is) or that another user owns is left alone.
sub SetDirMode {
    my ($dir, $mode) = @_;
    my @status = defined($dir) ? stat($dir) : ();
    return unless @status && -d _;
    return if ($status[2] & 01000) || $status[4] != $>;
    chmod($mode, $dir);
}

sub DelCookieFile {
    my $copy = &CartCopyName;
    return if $copy eq "";
    &SetDirMode($tmpDir, 0777);
    unlink($copy);
    &SetDirMode($tmpDir, 0755);
}

sub DelCookie {
    $cookie = "";
    print "Set-Cookie: ShoppingBasket=$cookie;\n";
    &DelCookieFile;
}

# An amount with two decimals, rounded half away from zero. The amount is first
# written with six decimals so that binary noise (2.005 held as 2.00499â€¦) does
# not decide the rounding. Anything that is not a plain number counts as 0.
sub Monify {
    my ($amount) = @_;
    $amount = 0 unless defined($amount) && $amount =~ /^\s*-?(\d+\.?\d*|\.\d+)\s*$/;
    my $text = sprintf("%.6f", abs($amount));
    return sprintf("%.2f", $amount) unless $text =~ /^(\d+)\.(\d\d)(\d)/;
    my $cents = $1 * 100 + $2 + ($3 >= 5 ? 1 : 0);
    my $sign = ($amount < 0 && $cents > 0) ? "-" : "";
    return $sign . sprintf("%d.%02d", int($cents / 100), $cents % 100);
}

# Every request value that a page shows goes through here.
sub HtmlEscape {
    my ($text) = @_;
    return "" unless defined($text);
    $text =~ s/&/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    $text =~ s/'/&#39;/g;
    return $text;
}

# Refuses the request unless every item of the cart string is ordered in a whole
# number from 1 to 99999; anything else would change the amounts charged.
sub CheckQuantities {
    my ($cart) = @_;
    foreach my $item (split(/\|/, $cart)) {
        next unless $item =~ /,/;
        my ($vendor, $qty, $price, $product) = (split(/,/, $item, -1), ("") x 5);
        next if $qty =~ /^\d{1,5}\z/ && $qty > 0;
        my ($product_html, $qty_html) = map { &HtmlEscape($_) } ($product, $qty);
        &RefusePrices("<b>$product_html</b> no se puede pedir en la cantidad <b>$qty_html</b>: una cantidad es un número entero de 1 a 99999. Por favor, vuelva atrás y cámbiela, o vacíe el carro de compras y empiece de nuevo.");
    }
}

sub Display_Table {
    ($i, $gtot) = (0, 0);
    my $referer_html = &HtmlEscape($referer);
    print <<"EOT";
<Html>
<Body bgColor=#FFFFFF>
<Center>
<h1>Contenido de su shopping cart </h1>
<Hr>
<Form Method=Post Action="trolvane.cgi">
<INPUT TYPE=hidden NAME=sc_action VALUE=update_sc>
<Input Type=Hidden Name=referer Value="$referer_html">
<Table Border Width=70% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=5><Font Size=+2 Color=White><b>Contenido</b></Font><Tr>
<Th bgColor=#008080><Font Color=white>Qty</Font><Th bgColor=#008080 Align=center><Font Color=white>Unit Price</Font><Th bgColor=#008080><Font Color=white>Total($currency)</Font><Th bgColor=#008080 Align=center><Font Color=White>Catalog No. <Th bgColor=#008080 Align=center><Font Color=White>Products</Font><Tr>
EOT
    foreach my $item (split(/\|/, $cookie)) {
        next unless $item =~ /,/;
        $i++;
        ($dest_email, $qty, $price, $product, $catNo) = (split(/,/, $item, -1), ("") x 5);
        $tot = &Charge($qty) * &Charge($price);
        $gtot += $tot;
        $price = &Monify($price);
        $tot = &Monify($tot);
        my ($dest_html, $qty_html, $product_html, $catNo_html) =
            map { &HtmlEscape($_) } ($dest_email, $qty, $product, $catNo);
        print <<"EOT";
<Input Type=Hidden SIZE=3 NAME=dest_email$i value="$dest_html">
<Td bgColor=#C0DCC0 Align=Center><Input Type=text SIZE=3 NAME=qty$i value="$qty_html"> <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Td bgColor=#C0DCC0 Align=Center><Input Type=Hidden NAME=catNo$i value="$catNo_html"> $catNo_html <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>
<Input Type=Hidden SIZE=3 NAME=price$i value=$price>
<Input Type=Hidden SIZE=3 NAME=product$i value="$product_html">
EOT
    }
    # The line values are added unrounded and their sum is rounded once.
    $gtot = &Monify($gtot) if $i;
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left Colspan=2><FONT Size=+1 Color=Red>Grand Total </FONT><Td bgColor=#C0DCC0 Align=right>$currency $gtot<TD bgColor=#C0DCC0 Colspan=2>(Note: Tax and delivery charges extra.)<Tr>
</Table><p>
Cambie la cantidad a cero (0) para <b>eliminar</b> un item o cualquier numero para cambiarlo. Luego pulse el botón <b>'Update'</b> . <br>
<Input Type=Submit Value="Actualizar el Display">
EOT
    if ($i == 0) {
        print <<"EOT";
<h2><Blink>Su shopping cart está vacio</Blink></H2>
<A Href="$referer_html">Retornar al catálogo</A><hr>
</Center>
</Body>
</Html>
EOT
        return;
    }
    print <<"EOT";
<Table Border Width=35% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=2><Font Size=+2 Color=White><b>Summary</b></Font><Tr>
<Td bgColor=#C0DCC0 Align=left>Precio Total  <Td bgColor=#C0DCC0 Align=right>$currency $gtot<Tr>
EOT
    $taxRatePercent = 0;
    $deliveryToBeCalculated = "";
    $delivery = 0;
    $gtot = &Monify($gtot);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left><b><Font Color=Red>Total pagable $deliveryToBeCalculated</Font></b><Td bgColor=#C0DCC0 Align=right><b><Font Color=Red>$currency $gtot</Font></b><Tr>
<Input Type=Hidden Name=taxRate Size=5 Value=$taxRatePercent>
<Input Type=Hidden Name=delivery Size=5 Value=$delivery>
</Form>
<Form Method=Post Action="trolvane.cgi">
<INPUT TYPE=hidden NAME=sc_action VALUE=prep_order>
<Input Type=Hidden Name=referer Value="$referer_html">
<Td bgColor=#800000 colspan=2 Align=Center><Font Size=+2 Color=White>Tax and delivery</Font><Tr><Td bgColor=#A6CAF0 colspan=2 Align=Center><Small>Tax categories</Small><br>
<SELECT Name=taxRate>
<OPTION Value=$taxRatePercent>Seleccionado previamente ($taxRatePercent %)
<OPTION VALUE=0>Tax Exempt (0%)
<OPTION VALUE=-1>Tax to be calculated later
</SELECT><p>
<Tr><Td bgColor=#A6CAF0 colspan=2  Align=Center><Small>Delivery method</Small><br>
<SELECT Name=delivery>
<OPTION Value=$delivery>Seleccionado previamente($currency $delivery)
<OPTION VALUE=0>Free Delivery (0)
<OPTION VALUE=-1>Charge to be calculated later
</SELECT><p>
<Tr></Table><p>
Puede cambiar metodo de impuesto y flete. Cuando esté listo para enviar la orden, pulse <b>'Prepare Orden'</b>, which will ask for payment and delivery details.<p>
<Input Type=Hidden Name=referer Value="$referer_html">
<Input Type=Submit Value="Prepare la orden">
</Form>
<Form Method=Post Action="trolvane.cgi">
<INPUT TYPE=hidden NAME=sc_action VALUE=reset_sc>
<Input Type=Hidden Name=referer Value="$referer_html">
<Input Type=Submit Value="Vaciar el shopping cart">
</Form>
<A Href="$referer_html">Return to Catalog</A>
</Center>
<HR>
<HR>
</Body>
</Html>
EOT
}

sub Add_to_sc {
    &Get_CookieValue;
    &Make_NewCookie;
    &CheckQuantities($cookie);
    &Set_NewCookie;
    $referer = &SafeUrl($ENV{'HTTP_REFERER'});
    if ($display_table_each_time) {
        print "Content-type: text/html; charset=windows-1252\n\n";
        &Display_Table;
    } else {
        print "location: $referer\n\n";
    }
}

sub Disp_sc {
    &Get_CookieValue;
    &CheckQuantities($cookie);
    print "Content-type: text/html; charset=windows-1252\n\n";
    $referer = &SafeUrl($ENV{'HTTP_REFERER'});
    &Display_Table;
}

sub Reset_sc {
    &DelCookie;
    print "Content-type: text/html; charset=windows-1252\n\n";
    &Display_Table;
}

sub Update_sc {
    &Make_NewCookieToUpdate;
    &CheckQuantities($cookie);
    &Set_NewCookie;
    print "Content-type: text/html; charset=windows-1252\n\n";
    &Display_Table;
}

sub MakeOrderNumber {
    my $at = index($User_email, "\@");
    $orderNo = ($at < 0 ? $User_email : substr($User_email, 0, $at)) . time;
    my $random = "";
    if (open(RANDOM, "<", "/dev/urandom")) {
        binmode(RANDOM);
        read(RANDOM, $random, 8);
        close(RANDOM);
    }
    $random .= pack("N", int(rand(4294967296))) while length($random) < 8;
    $orderNo .= "-" . unpack("H16", $random);
}

sub ErrorExit {
    my ($message) = @_;
    print <<"EOT";
Content-type: text/html; charset=windows-1252

<Html>
<Body bgColor=#FFFFFF>
<H1>Error in processing the data.</H1>$message
</Body>
</html>
EOT
    exit;
}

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

# The program that the locator names for a name: it answers "name: path path â€¦"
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
Content-type: text/html; charset=windows-1252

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
    if ($lastVendor) {
        $gtot_all = &Monify($gtot_all);
        $tax_all = &Monify($gtot_all * $taxRate);
        $tot_payable = &Monify($gtot_all + $tax_all + $delivery);
    }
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
        my ($address) = (split(/,/, $item, -1), ("") x 5);
        &CheckAddress($address, "Vendor");
        &ErrorExit("E_mail de vendedor no válido. No es un vendedor de esta tienda.") unless &AllowedVendor($address);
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
        $tot = &Monify($tot);
        $order .= "$qty   $currency$price   $currency$tot   $catNo   $product\n";
        $allOrders .= "$qty   $currency$price   $currency$tot   $catNo   $product\n";
        $orderInCumulFile .= "$orderNo $qty   $currency$price   $catNo   $product\n";
        $orderInDbs .= "$qty $product;";
    }
    &FinishThisOrder(1);
}

# Starts $buffer with the header lines of a mail, up to those that say what its
# body is. A carriage return or line feed in a value would start a header line of
# its own, so none is kept.
sub PutHeadersInMailFile {
    my ($From_name, $From_mail, $Reply_email, $Error_email, $To_mail, $subject) = @_;
    foreach my $value ($From_name, $From_mail, $Reply_email, $Error_email, $To_mail, $subject) {
        $value =~ s/[\r\n]//g;
    }
    $From_name = &HeaderWords($From_name, 1);
    $subject = &HeaderWords($subject, 0);
    if ($From_mail ne "") {
        $buffer = $From_name ne "" ? "From: $From_name <$From_mail>\n" : "From: $From_mail <$From_mail>\n";
    } else {
        $buffer = $From_name ne "" ? "From: $From_name <No_Address>\n" : "From: No Name <No_Address>\n";
    }
    $buffer .= "Reply-To: $Reply_email\n" if $Reply_email ne "";
    $buffer .= "Errors-To: $Error_email\n" if $Error_email ne "";
    $buffer .= "To: $To_mail\n";
    $buffer .= "Subject: $subject\n";
    $buffer .= "Date: " . &MailDate . "\n";
    $buffer .= "Message-ID: " . &MessageId . "\n";
    $buffer .= "MIME-Version: 1.0\n";
}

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

sub MailAckMsg {
    my $allowed = &AcknowledgementAllowed;
    return if $allowed eq "";
    my $rule = "-" x 64;
    my $doubleRule = "=" x 64;
    local $User_name = &OneLine($User_name);
    &PutHeadersInMailFile($Owner_name, $Enquiry_email, $Enquiry_email, $Enquiry_email,
        $User_email, $Form_subject_user);
    $buffer .= &PlainTextBody;
    $buffer .= "Hi $User_name,\n\n";
    if ($mailAckMsgFile ne "" && open(NOTE, "<", $mailAckMsgFile)) {
        local $/;
        $buffer .= <NOTE>;
        close(NOTE);
    } else {
        $buffer .= <<"EOT";
   Gracias por su orden reciente a $Owner_name. 

   Para su control esta reproducida a continuación. Ud. puede 
imprimirla y mantenerla como documento oficial, a menos que 
solicite una factura aparte.

EOT
    }
    $buffer .= <<"EOT";
$doubleRule
Orden Número   =   $orderNo

Productos ordenados:
$doubleRule
Ctn   Precio   Valor   Cat. No.   Producto
$rule
$allOrders$rule
Total          \t=\t$gtot_all
I.S.V          \t=\t$tax_all
Cargo de Flete \t=\t$delivery
Total Pagable  \t=\t$tot_payable
$rule
EOT
    $buffer =~ s/"/'/g;
    return &HoldAcknowledgement if $allowed eq "held";
    &MailTo($User_email, $Form_subject_user, $Owner_name, $Owner_email);
}

# The owner's mail of one vendor's order; only the first carries the posted form.
sub MailTheOrder {
    my $first = !$detailsWritten;
    $detailsWritten = 1;
    &PutHeadersInMailFile($User_name, $User_email, $User_email, $User_email,
        $Owner_email, $Form_subject_owner);
    my $head = $buffer;
    $buffer = $head . &PlainTextBody . &OwnerMailBody($first ? &WriteOrderDetails(0) : "");
    $buffer =~ s/"/'/g;
    &MailTo($Owner_email, $Form_subject_owner, $User_name, $User_email);
}

sub Display_SuccessMessage {
    my $rule = "-" x 64;
    my $referer_html = &HtmlEscape($referer);
    my $orderNo_html = &HtmlEscape($orderNo);
    print <<"EOT";
<HEAD>
<TITLE>Confirmación</TITLE>
EOT
    print "<META HTTP-EQUIV=\"refresh\" CONTENT=\"5; URL=$RefreshHTML\">\n" if $RefreshHTML ne "";
    print <<"EOT";
</HEAD>
<BODY BGCOLOR="#C0DCC0">
<H1><Center>Confirmación</Center></H1>
EOT
    print $recordWarning if defined($recordWarning);
    if ($User_name ne "") {
        my $name_html = &HtmlEscape($User_name);
        print <<"EOT";
Estimado $name_html, <p>
EOT
    }
    print <<"EOT";
$acknowledgement<br>
<H2><Font Color="#800040">Su orden fué enviada.</Font></H2>
EOT
    print "La tienda ha recibido muchos pedidos en esta hora: el correo con su copia del pedido llegará más tarde.<p>\n" if $acknowledgementHeld;
    print <<"EOT";
<H2>Favor anotar este Número de Orden: <Font Color=Red>$orderNo_html</Font></H2>
Necesitará el Número de Orden para hacer preguntas.<p>
EOT
    if ($DisplayMailContentToUser) {
        my $kept_html = &HtmlEscape($keptLines);
        my $orders_html = &HtmlEscape($allOrders);
        print <<"EOT";
<Font Color="#008000">
<Hr>
<h3>Se enviaron los siguientes detalles:</H3>
<Pre>
$kept_html<B>Productos Ordenados:</B>
Ctn   Precio   Valor   Cat.No.   Producto
$rule
$orders_html
Total Price   \t=\t$gtot_all
Tax on purchase\t=\t$tax_all
Delivery Charge\t=\t$delivery
Total Pagable  \t=\t$tot_payable
$rule
</Pre>
</Font>
EOT
    }
    print <<"EOT";
<Hr>
<A Href="$referer_html">Continuar Compras</A>
<Center>
EOT
    &AppendCumulOrders if $cumulOrdersFile ne "";
    print <<"EOT";
</Center>
<hr><hr>
</BODY></Html>
EOT
}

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
        &RecordDatabase;
        return;
    }
    local ($dbsfilename, $ordersDir) = map { &HtmlEscape($_) } ($dbsfilename, $ordersDir);
    $recordWarning = <<"EOT";
<H1>Advertencia: Error al registrar la orden.</H1>
Error al escribir en $dbsfilename.<br>
El directorio no existe o faltan privilegios.<br>
Si Ud. es el dueño, cree el directorio y fije su protección 
 de modo que solo el usuario del servidor web pueda escribir en él, p.ej. <em>chmod 700 $ordersDir</em> como ese usuario<p>

Si Ud. no es el dueño de esta forma de pedido, por favor escriba 
a <A Href=mailto:$Owner_email>$Owner_email</A> para notificar el error. <p>
<b>Nota:</b> Este error no es fatal. La orden será enviada igualmente al dueño. <p>

EOT
}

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
        $recordWarning = "<H1>Aviso: El pedido no se ha registrado.</H1>
La carpeta de los registros de pedidos está dentro de la raíz de documentos del servidor web, que los entregaría a cualquiera que los pida. Si usted es el propietario, cree de nuevo el CGI con una carpeta de pedidos fuera de la raíz de documentos.<p>
<b>Nota:</b> El pedido se enviará de todos modos al propietario. <p>\n\n";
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

sub ErrorSendOrder {
    print <<"EOT";
Content-type: text/html; charset=windows-1252

<HTML>
<Body bgColor=Black Text="#FFFFC0">
<Center><H1>Su shopping cart está vacío ! </h1></Center>
<Blink><Font Size=+2 Color=Red>Su Orden ya fué enviada.</Blink></Font>
<Hr>
</Center>
<hr><hr>
</Body>
</HTML>
EOT
}

sub Send_order {
    &CheckFieldLengths;
    if ($User_email eq "") {
        print <<"EOT";
Content-type: text/html; charset=windows-1252

<HTML>
<Body bgColor=Black Text="#FFFFC0">
<Center>
<H1>Error en la forma de ingreso ! </h1>
<Blink><Font Size=+2 Color=Red>Su E_mail es obligatoria. Por favor indicarla para proceder.</Blink></Font>
</Center>
<Hr>
</Body>
</HTML>
EOT
        return;
    }
    &ErrorExit("E_mail de usuario no válido. Sólo se admite una dirección simple.") unless &SingleAddress($User_email);
    if ($PayMethod eq "") {
        print <<"EOT";
Content-type: text/html; charset=windows-1252

<HTML>
<Body bgColor=Black Text="#FFFFC0">
<Center><H1>Falta el Método de Pago ! </h1></Center>
<Blink><Font Size=+2 Color=Red>Seleccione un Método de Pago para proceder.</Blink></Font>
<Hr>
</Body>
</HTML>
EOT
        return;
    }
    if ($PayMethod =~ /card/i && $PayMethod =~ /email|e_mail|e-mail/i
        && ($CardType eq "" || $CardNo eq "" || $Cardholder eq "" || $CardExpiry eq "")) {
        print <<"EOT";
Content-type: text/html; charset=windows-1252

<HTML>
<Body bgColor=Black Text="#FFFFC0">
<Center><H1>Falta información de Tarjeta de Crédito ! </h1></Center>
<Blink><Font Size=+2 Color=Red>Suministre los detalle de su tarjeta para proceder.</Blink></Font>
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
    &CheckQuantities($cookie);
    &GetSponsorCookie;
    &Make_Order;
    &RecordDatabase;
    &DelCookie;
    &MakePermCookie;
    &Set_NewPermCookie;
    print "Content-type: text/html; charset=windows-1252\n\n";
    &Display_SuccessMessage;
}

sub Display_OrderForm {
    ($i, $gtot) = (0, 0);
    my $referer_html = &HtmlEscape($referer);
    print <<"EOT";
<Html>
<Body bgColor=#FFFFFF>
<Center>
<h1>Forma de Pedido </h1>
</Center>
<Hr>
<Center>
Los siguientes items serán ordenados cuando pulse <b>'Send the order'.<br></b>
<b>Nota:</b> Ud no puede alterar la orden en esta página. Por favor retroceda la página para hacerlo. <p>
<Table Border Width=70% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=5><Font Size=+2 Color=White><b>Items a ser ordenados</b></Font><Tr>
<Th bgColor=#008080><Font Color=White>Qty</Font><Th bgColor=#008080 Align=center><Font Color=White>Unit Price($currency)</Font><Th bgColor=#008080 Align=center><Font Color=White>Total($currency)</Font> <Th bgColor=#008080 Align=center><Font Color=White>Catalog No. <Th bgColor=#008080 Align=center><Font Color=White>Products</Font><Tr>
EOT
    foreach my $item (split(/\|/, $cookie)) {
        next unless $item =~ /,/;
        $i++;
        ($dest_email, $qty, $price, $product, $catNo) = (split(/,/, $item, -1), ("") x 5);
        $tot = &Charge($qty) * &Charge($price);
        $gtot += $tot;
        $tot = &Monify($tot);
        $price = &Monify($price);
        my ($qty_html, $product_html, $catNo_html) = map { &HtmlEscape($_) } ($qty, $product, $catNo);
        print <<"EOT";
<Td bgColor=#C0DCC0 Align=Center>$qty_html <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Td bgColor=#C0DCC0 Align=Center> $catNo_html <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>
EOT
    }
    print "</Table><p>\n";
    if ($i == 0) {
        print <<"EOT";
<h2><Blink><Font Color=Red>Su shopping cart está vacío.</Font></Blink></H2>
</Center>
</Body>
</Html>
EOT
        return;
    }
    $gtot = &Monify($gtot);
    print <<"EOT";
<Table Border Width=35% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=2><Font Size=+2 Color=White><b>Resumen</b></Font><Tr>
<Td bgColor=#C0DCC0 Align=left>Total price <Td bgColor=#C0DCC0 Align=right>$currency$gtot<Tr>
EOT
    $taxRatePercent = 0;
    $delivery = 0;
    $gtot = &Monify($gtot);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left><b><Font Color=Red>Total a pagar</Font></b><Td bgColor=#C0DCC0 Align=right><b><Font Color=Red>$currency $gtot</Font></b><Tr>
</Table><p>
<Font Size=+1 Color=Red>Recuerde llenar los datos de cliente y facturación más abajo. Los Items marcados con  asterisco (*) son obligatorios.</Font><p>
</Center>
<Hr>
<Form Method=Post Action="trolvane.cgi">
<INPUT TYPE=hidden NAME=sc_action VALUE=send_order>
<Input Type=Hidden Name=referer Value="$referer_html">
<INPUT TYPE=hidden NAME=taxRate VALUE=$taxRatePercent>
<INPUT TYPE=hidden NAME=delivery VALUE=$delivery>
<FONT SIZE=5 Color=#800000><B>Datos del Cliente</B></FONT>
<P>
<B>
<UL>
<PRE>
Nombre           <INPUT SIZE=40 NAME=User_name>
<Font Color=Red><b>*</b></Font>Dirección Email <INPUT SIZE=40 NAME=User_email>
Organización     <INPUT SIZE=40 NAME=Organisation>
Homepage         <INPUT SIZE=40 NAME=Homepage>
Dirección Postal 
                 <TEXTAREA NAME=Address ROWS=5 COLS=40></TEXTAREA>
</PRE>
</UL>
</B>
<P>
<HR>
<P>

<FONT SIZE=5 Color=#800000><B>Datos de Factura</FONT></B>
<P>
<FONT SIZE=4><B><Font Color=Red><b>*</b></Font>Método de Pago</B></FONT>
<B>
<UL>
<PRE>
<INPUT TYPE=radio NAME=PayMethod VALUE="Credit card via E_mail">Credit card via E_mail
<INPUT TYPE=radio NAME=PayMethod VALUE="Credit card via FAX">Credit card via FAX
<INPUT TYPE=radio NAME=PayMethod VALUE="Check via mail">Check via mail
<INPUT TYPE=radio NAME=PayMethod VALUE="Invoice me">Invoice me
</PRE>
</UL>
</B>
<P>
<FONT SIZE=4><B>Tarjeta de Crédito</B></FONT>
<BR>
<FONT SIZE=2>Solamente para pagar con T.C.</FONT>
<BR>
<PRE>
<B>Tipo de Tarjeta<B><BR>
<INPUT TYPE=radio NAME=CardType VALUE="Amex">Amex
<INPUT TYPE=radio NAME=CardType VALUE="VISA">VISA
<INPUT TYPE=radio NAME=CardType VALUE="Master Card">Master Card
Número T.C. <INPUT TYPE=text  NAME=CardNo SIZE=30 MAXLENGTH=30>
Nombre      <INPUT TYPE=text  NAME=Cardholder SIZE=30>
Fecha Exp.  <INPUT TYPE=text  NAME=CardExpiry SIZE=5>
</PRE>

<P>
<HR>
<P>

<FONT SIZE=5 Color=#800000><B>Feedback</FONT></B>
<P>
<B>
<UL>
<PRE>
Comentarios
            <TEXTAREA NAME=Comments COLS=40 ROWS=5></TEXTAREA><BR>
¿Es Ud. cliente actualmente?
            <INPUT TYPE=radio NAME=Prev_Customer VALUE=yes>Si  <INPUT TYPE=radio NAME=Prev_Customer VALUE=no>No<BR>
¿Cómo supo de nosotros?
            <INPUT TYPE=text NAME=Referer SIZE=40>
</PRE>
</UL>
</B>
<P>
<HR>
<Small><Font Color=Red><b>*</b></Font> Items Obligatorios</Font></Small><p>
<Input Type=Submit Value="Send the order">
<Input Type=Reset Value="Reset">
</Form>
<A Href="$referer_html">Continuar Shopping</A>
</Body>
</Html>
EOT
}

# The payment desk remembers the page it was reached from, so that its
# "Return to Catalog" leads back there.
sub Prep_order {
    $referer = &SafeUrl($ENV{'HTTP_REFERER'}) if $referer eq "";
    &Get_CookieValue;
    &CheckQuantities($cookie);
    print "Content-type: text/html; charset=windows-1252\n\n";
    &Display_OrderForm;
}

sub Fail_exit {
    my $orderNo_html = &HtmlEscape($orderNo);
    my $contact = &ShopContact;
    print <<"EOT";
Content-type: text/html; charset=windows-1252

<Html>
<Body bgColor=#FFFFFF>
<Center><h1>Error al buscar la orden !</h1></Center>
<Font Color=Red><h2>La orden [$orderNo_html] no pudo ser encontrada.</Font></h2>
Razones posibles:
<Ul>
<Li>La orden ya fué procesada y despachada.
<Li>Orden cancelada.
<Li>Número de Orden incorrecto.
</Ul>
Por favor escriba a <A Href=mailto:$Enquiry_email>$Enquiry_email</A> indicando su Número de Orden.<p>
$contact<p>
</Body>
</Html>
EOT
    exit;
}

# The order record of $orderNo, split into its fields.
sub Fetch_DatabaseInfo {
    &Fail_exit if !&IsOrderName($orderNo);
    my $file = "$ordersDir/$orderNo";
    $file =~ s/\/\//\//g;
    open(DBS, "<", $file) or &Fail_exit;
    my $line = <DBS>;
    close(DBS);
    $line =~ s/[\r\n]//g;
    @orderRecord = split(/\|/, $line, -1);
}

sub Get_StatusCookieValue {
    foreach my $piece (split(/;/, $ENV{'HTTP_COOKIE'})) {
        if ($piece =~ /VelquistShoppingCartOrder/) {
            ($orderNo, $User_name, $User_email) = split(/\|/, &BetweenEquals($piece));
        }
    }
}

sub Order_status {
    &Get_StatusCookieValue if $orderNo eq "" && defined($ENV{'HTTP_COOKIE'});
    &Fetch_DatabaseInfo;
    my $orderNo_html = &HtmlEscape($orderNo);
    print "Content-type: text/html; charset=windows-1252\n\n";
    if ($User_email eq "" || $orderRecord[2] ne $User_email) {
        print <<"EOT";
<Html>
<Body bgColor=#FFFFFF>
<Center><h1>Error al validar los detalles de la orden</h1></Center>
El Número de Orden y la dirección E_mail no coinciden. Por favor intente de nuevo o escriba a <A href=mailto:$Owner_email>$Owner_email</a> indicando su Número de Orden.<p>
</Body>
</Html>
EOT
        return;
    }
    my ($date_html, $status_html, $products_html) = map { &HtmlEscape($_) } @orderRecord[3 .. 5];
    $products_html =~ s/;/<br>/g;
    print <<"EOT";
<Html>
<Body bgColor=#FFFFFF>
<Center><h1>Estado de la orden <Font Color=Green>$orderNo_html</Font></h1></Center>
<Center>
<Table Border Width=70% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#008080><Font Color=White>Fecha</Font><Th bgColor=#008080><Font Color=White>Estado</Font><Th bgColor=#008080><Font Color=White>Productos</Font><Tr>
<Td bgColor=#C0DCC0>$date_html<Td bgColor=#C0DCC0>$status_html<Td bgColor=#C0DCC0>$products_html<Tr>
</Table><p>
<Form Method=Post Action="trolvane.cgi">
<INPUT TYPE=hidden NAME=sc_action VALUE=ordr_status>
Número de Orden <INPUT SIZE=30 NAME=orderNo> E_mail <INPUT SIZE=30 NAME=User_email>
<Input Type=Submit Value="Consultar otra orden">
</Form>
</Center>
</Body>
</Html>
EOT
}

sub noOrdersDir {
    print <<"EOT";
Content-type: text/html; charset=windows-1252

<Html>
<Body bgColor=#FFFFFF>
<Center><H1>No se puede crear el directorio de ordenes ! </h1></Center>
El directorio para los registros de ordenes, <b>$ordersDir</b>, no existe y este script no puede crearlo.<p>
<Ol>
<LI> Entre a su servidor web y cambie al directorio raíz de su sitio web
<LI> Cree el directorio (p.ej. 'mkdir Zqv')
<LI> Permita que solo el usuario del servidor web escriba en él (p.ej. 'chmod 700 Zqv' como ese usuario)
<LI> Averigüe su ruta completa (p.ej. 'cd Zqv; pwd')
<LI> Vuelva a crear el CGI, indicando esa ruta completa en 'Directory for orders records'
</Ol>
</Body>
</Html>
EOT
    exit;
}

# Makes the orders directory (or the one named), for the web server's user alone, or
# for the orders group too when one is set. A deny file keeps web browsers out on
# Apache servers. A directory that is there already is left as it is.
sub CreateOrdersDir {
    my $dir = @_ ? $_[0] : $ordersDir;
    my $group = &OrdersGroupId;
    return 0 unless mkdir($dir, defined($group) ? 0750 : 0700);
    chown(-1, $group, $dir) if defined($group);
    if (open(DENY, ">", "$dir/.htaccess")) {
        print DENY <<'EOT';
<IfModule mod_authz_core.c>
    Require all denied
</IfModule>
<IfModule !mod_authz_core.c>
    Order allow,deny
    Deny from all
</IfModule>
EOT
        close(DENY);
    }
    return 1;
}

sub noTmpDir {
    print <<"EOT";
Content-type: text/html; charset=windows-1252

<Html>
<Body bgColor=#FFFFFF>
<Center><H1>El directorio temporal no existe y no se puede crear ! </h1></Center>
El directorio <b>$tmpDir</b>, que guarda los carros de los navegadores sin cookies, no existe y este script no puede crearlo.<p>
<Ol>
<LI> Entre a su servidor web y cambie al directorio superior (p.ej. 'cd /; cd www/Zqv' )
<LI> Créelo y permita que solo el usuario del servidor web escriba en él (p.ej. 'mkdir tmp; chmod 700 tmp' como ese usuario)
</Ol>
</Body>
</Html>
EOT
    exit;
}

sub GetDirs {
    if (!&CanWriteIn($ordersDir)) {
        &CreateOrdersDir;
        &noOrdersDir unless &CanWriteIn($ordersDir);
    }
    if (!&CanWriteIn($tmpDir)) {
        mkdir($tmpDir, 0755);
        &noTmpDir unless &CanWriteIn($tmpDir);
    }
}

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

sub do_main {
    &Readiness if ($ENV{'REQUEST_METHOD'} || "") eq "GET" && ($ENV{'QUERY_STRING'} || "") eq "sc_action=ready";
    # Forms post their fields; a request of another kind, a length that is not a
    # number or a body far beyond any form is answered with a page, before any of it
    # is read.
    my $method = $ENV{'REQUEST_METHOD'};
    return unless defined($method);  # run by hand, not by a web server: nothing to answer
    &RequestRefused("405 Method Not Allowed", "Esta dirección sólo responde a los formularios de las páginas de la tienda. Por favor, utilice las páginas del catálogo de la tienda.")
        if $method ne "POST";
    my $length = $ENV{'CONTENT_LENGTH'};
    $length = 0 unless defined($length) && $length ne "" && $length !~ /^-\d+$/;
    &RequestRefused("400 Bad Request", "La longitud de la petición no es un número.") unless $length =~ /^\d+$/;
    &RequestRefused("413 Payload Too Large", "La petición es mayor que cualquier formulario de esta tienda. No se ha leído nada de ella.") if $length > 1048576;
    binmode(STDIN);
    $in = "";
    while (length($in) < $length) {
        last unless read(STDIN, $in, $length - length($in), length($in));
    }
    $in = &reformat($in . "&");
    &Get_fields;
    &RequestRefused("", "La petición no nombra ninguna acción del carrito de esta tienda.")
        unless grep { $sc_action eq $_ } ("add_to_sc", "disp_sc", "reset_sc", "update_sc", "prep_order", "send_order", "ordr_status");
#   &GetDirs;
    if ($sc_action eq "add_to_sc")   { &Add_to_sc; }
    if ($sc_action eq "disp_sc")   { &Disp_sc; }
    if ($sc_action eq "reset_sc")   { &Reset_sc; }
    if ($sc_action eq "update_sc")   { &Update_sc; }
    if ($sc_action eq "prep_order")   { &Prep_order; }
    if ($sc_action eq "send_order")   { &Send_order; }
    if ($sc_action eq "ordr_status")   { &Order_status; }
}

$processTime = `/bin/date`; $processTime =~ s/\n//g ;
$currency = "\$";
$mailprogram = "/usr/lib/sendmail";
$Enquiry_email="info\@shop.example";
$Owner_name = "";
$enquiry_phone = "";
$enquiry_fax = "";
$acknowledgement = "<H2>Thank you for your order.</H2><H3>We will contact you shortly.</H3>";
$mailAckMsgFile = "thanks.msg";
$cumulOrdersFile = "$ENV{'DOCUMENT_ROOT'}/../trolvane-orders/forminp.txt";
$display_table_each_time = "Yes";
$RefreshHTML = "/";
$Form_subject_owner = "Order from the web";
$Form_subject_user = "Copy of order via Internet";
$DisplayMailContentToUser = "Yes";
@allowedVendors = ("sales\@shop.example");  # further vendor addresses may be added to this list
$docRoot = $ENV{'DOCUMENT_ROOT'};
$ordersDir = "$docRoot/../trolvane-orders";
$ordersDir =~ s/\/\//\//g;  # Remove any double slashes;
$tmpDir = "/tmp"; 
$|=1;
&do_main;
sleep(1);

# ***** End of the Perl Script file. *****

__END__
#--- compiled on first call
# The page of a refused request: an item or charge the price list does not hold,
# or a quantity that is not a whole number. The cart the browser holds is left
# as it was, and can be emptied from here.
sub RefusePrices {
    my ($message) = @_;
    my $back = $referer;
    $back = &SafeUrl($ENV{'HTTP_REFERER'}) if $back eq "" && defined($ENV{'HTTP_REFERER'});
    my $referer_html = &HtmlEscape($back);
    print <<"EOT";
Content-type: text/html; charset=windows-1252

<Html>
<Body bgColor=#FFFFFF>
<Center>
<H1>Pedido no aceptado</H1>
</Center>
<Hr>
$message<p>
<Form Method=Post Action="trolvane.cgi">
<INPUT TYPE=hidden NAME=sc_action VALUE=reset_sc>
<Input Type=Hidden Name=referer Value="$referer_html">
<Input Type=Submit Value="Vaciar el shopping cart">
</Form>
<A Href="$referer_html">Return to Catalog</A>
</Body>
</Html>
EOT
    exit;
}

#--- compiled on first call
# Starts a program directly, never through a command interpreter, with each
# argument passed as it is, writes the message to it and returns its exit
# status: 0 when it took the message. A sendmail-compatible program is told that
# a line holding only "." does not end the message (-oi) and, when the script
# names one, the envelope sender that receives what bounces (-f).
sub RunMailProgram {
    my ($program, @args) = @_;
    if ($program =~ /(^|\/)(sendmail|exim4?)$/) {
        unshift(@args, "-f", $envelopeSender) if defined($envelopeSender) && $envelopeSender ne "";
        unshift(@args, "-oi");
    }
    local $SIG{PIPE} = 'IGNORE';
    open(my $mail, "|-", $program, @args) or return 1;
    print $mail $buffer;
    close($mail);
    return $?;
}

# A value the shopper typed into a one-line field, for a mail: a line break in it
# becomes a space, and no other control character is kept.
sub OneLine {
    my ($text) = @_;
    return "" unless defined($text);
    $text =~ s/[\r\n]+/ /g;
    $text =~ s/[\x00-\x08\x0B-\x1F\x7F]//g;
    return $text;
}

# A header's text as mail readers read it: a name always goes as encoded words,
# whatever it holds, so that nothing in it is read as an address or as encoded
# words of its own; any other text does when it holds letters beyond ASCII (the
# script's texts are Windows-1252) or what looks like an encoded word. The text is
# cut to the length of a form's box, so that its header stays one line that any
# mail program takes.
sub HeaderWords {
    my ($text, $isName) = @_;
    $text = substr($text, 0, 127);
    return $text if $text eq "" || (!$isName && $text !~ /[^\x20-\x7E]|=\?/);
    require Encode;
    my $words = Encode::encode("MIME-Header", Encode::decode("cp1252", $text));
    $words =~ s/\r?\n[ \t]+/ /g;
    return $words;
}

# The date of a mail as mail readers expect it, with English names whatever the
# server's language.
sub MailDate {
    my @t = gmtime(time);
    my @days = ("Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat");
    my @months = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec");
    return sprintf("%s, %02d %s %04d %02d:%02d:%02d +0000",
        $days[$t[6]], $t[3], $months[$t[4]], $t[5] + 1900, $t[2], $t[1], $t[0]);
}

# An identifier of its own for every mail, in the domain of the shop's order address.
sub MessageId {
    my ($domain) = $allowedVendors[0] =~ /\@([A-Za-z0-9.-]+)$/;
    $domain = "localhost" unless defined($domain);
    $mailCount++;
    return sprintf("<%d.%d.%d.%06d\@%s>", time, $$, $mailCount, int(rand(1000000)), $domain);
}

# The header lines that say what a plain text body is, and the empty line that
# ends the header.
sub PlainTextBody {
    return "Content-Type: text/plain; charset=windows-1252\nContent-Transfer-Encoding: 8bit\n\n";
}

# Hands the message in $buffer to the mail program for one recipient. The
# values go to the program as arguments, which must stay one line each.
sub MailTo {
    my ($recipient, $subject, $fromName, $fromAddress) = @_;
    defined && s/[\r\n]+/ /g foreach ($subject, $fromName, $fromAddress);
    return if $recipient =~ / /;
    local $envelopeSender = $allowedVendors[0];
    my @command = split(' ', $mailprogram);
    $mailerror = @command ? &RunMailProgram(@command, $recipient) : 1;
    if ($mailerror) {
        $mailreceiver = $recipient;
        &try_othermailers;
    }
}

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
# empty. To the shoppers of one client address go at most 20 an hour, so that
# the script cannot be made to mail any number of addresses; beyond 200 an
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
    my $allowed = @{$times{$client} || []} >= 20 ? "" : $shop >= 200 ? "held" : "send";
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

sub OwnerMailBody {
    my ($details) = @_;
    my $rule = "-" x 64;
    my $doubleRule = "=" x 64;
    my $body = $details . "Order Number\t=\t$orderNo\n\nProducts ordered:\n";
    $body .= "Sponsor ID = " . &OneLine($sponsorID) . "\n" if $sponsorID ne "";
    $body .= <<"EOT";
$doubleRule
Qty\tPrice\tValue\tCat. No.\tProduct
$rule
$order$rule
EOT
    return $body;
}

# Whether a directory lies inside the web server's document root, where the server
# hands its files to whoever asks for them. The directory need not be there yet:
# its nearest parent that is there tells.
sub Served {
    my ($dir) = @_;
    require Cwd;
    my $root = $ENV{'DOCUMENT_ROOT'};
    return 0 unless defined($root) && $root ne "";
    $root = Cwd::realpath($root);
    return 0 unless defined($root);
    my $real;
    until (-d $dir && defined($real = Cwd::realpath($dir))) {
        (my $parent = $dir) =~ s/\/+[^\/]*\/*\z//;
        $parent = $dir =~ /^\// ? "/" : "." if $parent eq "";
        return 1 if $parent eq $dir;
        $dir = $parent;
    }
    return $root eq "/" || $real eq $root || index($real, "$root/") == 0;
}

# The group that may read the records besides the web server's user; none unless
# the owner set one.
sub OrdersGroupId {
    return undef unless defined($ordersGroup) && $ordersGroup ne "";
    my $gid = getgrnam($ordersGroup);
    return $gid;
}

# Opens a file of the orders directory for writing: "new" makes it and fails when
# it is there, "append" writes at its end, "replace" empties it first. The file is
# made readable by this user only (and the orders group), is never reached through
# a link, and one that another user made is not written to.
sub OpenPrivate {
    my ($path, $how) = @_;
    require Fcntl;
    my $flags = Fcntl::O_WRONLY() | Fcntl::O_CREAT() | Fcntl::O_NOFOLLOW();
    $flags |= Fcntl::O_EXCL() if $how eq "new";
    $flags |= Fcntl::O_APPEND() if $how eq "append";
    my $group = &OrdersGroupId;
    my $mode = defined($group) ? 0640 : 0600;
    my $file;
    return undef unless sysopen($file, $path, $flags, $mode);
    my @stat = stat($file);
    if (!-f _ || $stat[4] != $>) {
        close($file);
        return undef;
    }
    chown(-1, $group, $file) if defined($group);
    chmod($mode, $file);
    truncate($file, 0) if $how eq "replace";
    return $file;
}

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

# Whether a name, from a request or from the orders directory, can be an order's
# file there: a plain name (no "/" or "\", no control character, not beginning
# with ".") that is none of the files the scripts keep there.
sub IsOrderName {
    my ($name) = @_;
    return 0 if $name eq "" || $name =~ /[\/\\\x00-\x1F]/ || $name =~ /^\./;
    foreach my $own ("orders.txt", "supply.txt", "tmp.txt", "Tmp", "forminp.txt") {
        return 0 if $name eq $own;
    }
    return 1;
}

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
Content-type: text/html; charset=windows-1252

<HTML>
<Body bgColor=#FFFFFF>
<Center><H1>Error en la forma de ingreso !</H1></Center>
El campo $field_html contiene más de $limit caracteres. Por favor, acórtelo y envíe el pedido de nuevo; no se ha enviado nada.
</Body>
</HTML>
EOT
    exit;
}

# The shop's e-mail address, and its phone and fax numbers where it has them.
sub ShopContact {
    my $email = defined($Enquiry_email) && $Enquiry_email ne "" ? $Enquiry_email : $allowedVendors[0];
    my $email_html = &HtmlEscape($email);
    my $contact = "E_mail <A Href=\"mailto:$email_html\">$email_html</A>";
    $contact .= ", Teléfono " . &HtmlEscape($enquiry_phone) if $enquiry_phone ne "";
    $contact .= ", Fax " . &HtmlEscape($enquiry_fax) if $enquiry_fax ne "";
    return $contact;
}

# Whether a file can be written in a directory.
sub CanWriteIn {
    my ($dir) = @_;
    my $test = "$dir/test.txt";
    return 0 unless open(TEST, ">", $test);
    close(TEST);
    unlink($test);
    return 1;
}

# Whether this script can take orders where it runs, asked by the shop's live
# check: "ready", or "not ready: " and what is missing, and no path.
sub Readiness {
    print "Content-type: text/plain\n\n";
    our $docRoot;
    my $parent = $ordersDir =~ /^(.*)\/[^\/]+\/*\z/s ? ($1 eq "" ? "/" : $1) : ".";
    my $orders = -d $ordersDir ? -w _ && -x _ : !-e $ordersDir && -d $parent && -w _ && -x _;
    print("not ready: orders\n"), exit if !$orders || &Served($ordersDir);
    print "ready\n";
    exit;
}

