// The shopping half of the cart script: reading a request, the cart cookie and
// its server-side copy, the cart page and the shopping actions.
#include <string>

#include "cgi/cart_writer.h"

namespace trolvane::cart {

void writeRequestRoutines(const Writer& w) {
    auto& e = w.e;
    e.block(R"PL(
# Decodes the request body: "+" is a space, "%" and two hex digits the character
# with that code, and a decoded "&" becomes "and" so that "&" only ever separates
# fields. A decoded "%" can form a new group, so decoding repeats until none is left.
sub reformat {
    my ($text) = @_;
    $text =~ s/\+/ /g;
    while ($text =~ /(%[0-9A-Fa-f][0-9A-Fa-f])/) {
        my $group = $1;
        my $char = chr(hex(substr($group, 1)));
        $char = "and" if $char eq "&";
        $text =~ s/\Q$group\E/$char/g;
    }
    return $text;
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
    my @parts = split(/=/, $piece, -1);
    return defined($parts[1]) ? $parts[1] : "";
}

# A rate or charge as a number. One below zero means "to be calculated later"
# and counts as 0 in every amount.
sub Charge {
    my ($value) = @_;
    $value = $value + 0;
    return $value > 0 ? $value : 0;
}

# A link target taken from the request. An address with any scheme other than
# http or https (such as "javascript:") is dropped.
sub SafeUrl {
    my ($url) = @_;
    my $probe = $url;
    $probe =~ s/[\x00-\x20]//g;
    return "" if $probe =~ /^[A-Za-z][A-Za-z0-9+.-]*:/ && $probe !~ /^https?:/i;
    return $url;
}

# Refuses an address that the mail program could misread; a leading "-" would
# reach it as an option.
sub CheckAddress {
    my ($address, $who) = @_;
    &ErrorExit("Invalid $who E_mail. No space char allowed") if $address =~ / /;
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
        &ErrorExit("Invalid Vendor E_mail. Not a vendor of this shop");
    }
    $referer = &SafeUrl(&Field("referer"));
    $orderNo = &Field("orderNo");
    $orderproducts = &Field("orderproducts");
    $ordersubtotal = &Field("ordersubtotal");
    $vendor = &Field("vendor");
    $sc_action = &Field("sc_action");
    $User_name = &Field("User_name");
    $User_email = &Field("User_email");
    &CheckAddress($User_email, "User");
    $delivery = &Charge(&Field("delivery"));
    $taxRate = &Charge(&Field("taxRate")) / 100;
    $order_status = &Field("order_status");
    $recordDate = &Field("recordDate");
    $owner_password = &Field("owner_password");
    $sendMail = &Field("sendMail");
    $changeOrdStatusMsg = &Field("changeOrdStatusMsg");
    $PayMethod = &Field("PayMethod");
    $CardType = &Field("CardType");
    $CardNo = &Field("CardNo");
    $Cardholder = &Field("Cardholder");
    $CardExpiry = &Field("CardExpiry");
}

sub GetSponsorCookie {
    foreach my $piece (split(/;/, $ENV{'HTTP_COOKIE'})) {
        $sponsorID = &BetweenEquals($piece) if $piece =~ /Orvamede/;
    }
}

# The server-side cart copy of a browser without cookies is named after
# REMOTE_HOST. A name that is empty, holds a "/" or begins with "." gives none.
sub CartCopyName {
    my $host = $ENV{'REMOTE_HOST'};
    return "" if $host eq "" || $host =~ /\// || $host =~ /^\./;
    return "$tmpDir/$host";
}

sub Get_CookieValue {
    my $found = 0;
    $cookie = "";
    foreach my $piece (split(/;/, $ENV{'HTTP_COOKIE'})) {
        if ($piece =~ /ShoppingBasket/) {
            $cookie = &BetweenEquals($piece);
            $found = 1;
        }
    }
    return if $found;
    $noCookie = 1;
    my $copy = &CartCopyName;
    if ($copy ne "" && open(COPY, "<", $copy)) {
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
)PL");
    if (w.showDelivery())
        e.block(R"PL(
    $delivery = &Charge(&FieldValue(pop(@fields)));
)PL");
    if (w.calcTax())
        e.block(R"PL(
    $taxRate = &Charge(&FieldValue(pop(@fields))) / 100;
)PL");
    e.block(R"PL(
    pop(@fields);    # the total
    pop(@fields);    # the display field
    pop(@fields);    # the page's own orderproducts
    splice(@fields, 0, 3);    # sc_action, the field after it, Owner_email
    while (@fields >= 2) {
        my ($first, $second) = splice(@fields, 0, 2);
        my ($qty, $value) = (&FieldValue($first), &FieldValue($second));
        if ((split(/=/, $first))[0] =~ /DDL|DSL/) {
            ($qty, $value) = ($value, $qty);
        }
        $products .= "$Owner_email,$qty,$value|" if $qty ne "" && $qty ne "0";
    }
    return $products eq "" ? "" : "|$products";
}

# The value of one "name=value" field.
sub FieldValue {
    my ($field) = @_;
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

)PL");
}

void writeCartRoutines(const Writer& w) {
    w.e.block(R"PL(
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
    if (open(COPY, ">", $copy)) {
        print COPY "$cookie\n";
        close(COPY);
    }
    &SetDirMode($tmpDir, 0755);
}

# Changes the mode of a directory of this script's own. A directory that all
# users share (sticky, as "/tmp" is) or that another user owns is left alone.
sub SetDirMode {
    my ($dir, $mode) = @_;
    my @status = stat($dir);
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
# written with six decimals so that binary noise (2.005 held as 2.00499…) does
# not decide the rounding.
sub Monify {
    my ($amount) = @_;
    my $text = sprintf("%.6f", abs($amount));
    return sprintf("%.2f", $amount) unless $text =~ /^(\d+)\.(\d\d)(\d)/;
    my $cents = $1 * 100 + $2 + ($3 >= 5 ? 1 : 0);
    my $sign = ($amount < 0 && $cents > 0) ? "-" : "";
    return $sign . sprintf("%d.%02d", int($cents / 100), $cents % 100);
}

# Every request value that a page shows goes through here.
sub HtmlEscape {
    my ($text) = @_;
    $text =~ s/&/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    $text =~ s/'/&#39;/g;
    return $text;
}

)PL");
}

void writeSalesTaxRow(const Writer& w, std::string_view amountPrefix) {
    if (w.calcTax())
        w.e.block(R"PL(
    $sales_tax = &Monify($gtot * $taxRate);
    $taxRatePercent = $taxRate * 100;
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left>{{salesTax}} ($taxRatePercent%) <Td bgColor=#C0DCC0 Align=right>{{prefix}}$sales_tax<Tr>
EOT
    $gtot += $sales_tax;
)PL",
                  {{"salesTax", w.t.salesTax}, {"prefix", amountPrefix}});
    else
        w.e.block(R"PL(
    $taxRatePercent = 0;
)PL");
}

void writeCartPage(const Writer& w) {
    auto& e = w.e;
    const auto& t = w.t;
    e.block(R"PL(
sub Display_Table {
    my $referer_html = &HtmlEscape($referer);
    print <<"EOT";
<Html>
<Body bgColor=#FFFFFF>
<Center>
<h1>{{cartTitle}} </h1>
<Hr>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=update_sc>
<Input Type=Hidden Name=referer Value="$referer_html">
<Table Border Width=70% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=5><Font Size=+2 Color=White><b>{{contents}}</b></Font><Tr>
)PL",
            {{"cartTitle", t.cartTitle}, {"cgi", w.cgi}, {"contents", t.contents}});
    if (w.showCatNo())
        e.block(R"PL(
<Th bgColor=#008080><Font Color=white>{{qty}}</Font><Th bgColor=#008080 Align=center><Font Color=white>{{unitPrice}}</Font><Th bgColor=#008080><Font Color=white>{{total}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{catNo}} <Th bgColor=#008080 Align=center><Font Color=White>{{products}}</Font><Tr>
)PL",
                {{"qty", t.cartQty},
                 {"unitPrice", t.cartUnitPrice},
                 {"total", t.cartTotal},
                 {"catNo", t.cartCatalogNo},
                 {"products", t.cartProducts}});
    else
        e.block(R"PL(
<Th bgColor=#008080><Font Color=white>{{qty}}</Font><Th bgColor=#008080 Align=center><Font Color=white>{{unitPrice}}</Font><Th bgColor=#008080><Font Color=white>{{total}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{products}}</Font><Tr>
)PL",
                {{"qty", t.cartQty},
                 {"unitPrice", t.cartUnitPriceNoCatNo},
                 {"total", t.cartTotal},
                 {"products", t.cartProducts}});
    e.block(R"PL(
EOT
    foreach my $item (split(/\|/, $cookie)) {
        next unless $item =~ /,/;
        $i++;
        ($dest_email, $qty, $price, $product, $catNo) = split(/,/, $item);
        $tot = $qty * $price;
        $gtot = &Monify($gtot + $tot);
        $price = &Monify($price);
        $tot = &Monify($tot);
        my ($dest_html, $qty_html, $product_html, $catNo_html) =
            map { &HtmlEscape($_) } ($dest_email, $qty, $product, $catNo);
        print <<"EOT";
<Input Type=Hidden SIZE=3 NAME=dest_email$i value="$dest_html">
)PL");
    if (w.showCatNo())
        e.block(R"PL(
<Td bgColor=#C0DCC0 Align=Center><Input Type=text SIZE=3 NAME=qty$i value="$qty_html"> <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Td bgColor=#C0DCC0 Align=Center><Input Type=Hidden NAME=catNo$i value="$catNo_html"> $catNo_html <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>
)PL");
    else
        e.block(R"PL(
<Td bgColor=#C0DCC0 Align=Center><Input Type=text SIZE=3 NAME=qty$i value="$qty_html"> <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Input Type=Hidden NAME=catNo$i value="$catNo_html"> <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>
)PL");
    e.block(R"PL(
<Input Type=Hidden SIZE=3 NAME=price$i value=$price>
<Input Type=Hidden SIZE=3 NAME=product$i value="$product_html">
EOT
    }
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left Colspan=2><FONT Size=+1 Color=Red>{{grandTotal}} </FONT><Td bgColor=#C0DCC0 Align=right>$currency $gtot<TD bgColor=#C0DCC0 Colspan=2>(Note: Tax and delivery charges extra.)<Tr>
</Table><p>
{{changeQuantity}} <br>
<Input Type=Submit Value="{{updateButton}}">
EOT
    if ($i == 0) {
        print <<"EOT";
<h2><Blink>{{cartEmpty}}</Blink></H2>
<A Href="$referer_html">{{returnToCatalogEmpty}}</A><hr>
</Center>
</Body>
</Html>
EOT
        return;
    }
    print <<"EOT";
<Table Border Width=35% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=2><Font Size=+2 Color=White><b>{{summary}}</b></Font><Tr>
<Td bgColor=#C0DCC0 Align=left>{{totalPriceCell}}<Td bgColor=#C0DCC0 Align=right>$currency $gtot<Tr>
EOT
)PL",
            {{"grandTotal", t.grandTotal},
             {"changeQuantity", t.changeQuantity},
             {"updateButton", t.updateButton},
             {"cartEmpty", t.cartEmpty},
             {"returnToCatalogEmpty", t.returnToCatalogEmpty},
             {"summary", t.summary},
             {"totalPriceCell", t.totalPriceCell}});
    writeSalesTaxRow(w, "$currency ");
    if (w.showDelivery())
        e.block(R"PL(
    $deliveryToBeCalculated = "(Excl. delivery)" if $delivery == 0;
    $delivery = &Monify($delivery);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left>{{deliveryCell}}<Td bgColor=#C0DCC0 Align=right>$currency $delivery<Tr>
EOT
    $gtot += $delivery if $delivery > 0;
)PL",
                {{"deliveryCell", t.deliveryCell}});
    else
        e.block(R"PL(
    $delivery = 0;
)PL");
    // The second form's two cells and its closing row run on without line
    // ends into the lines after them.
    e.block(R"PL(
    $gtot = &Monify($gtot);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left><b><Font Color=Red>{{totalPayable}} $deliveryToBeCalculated</Font></b><Td bgColor=#C0DCC0 Align=right><b><Font Color=Red>$currency $gtot</Font></b><Tr>
<Input Type=Hidden Name=taxRate Size=5 Value=$taxRatePercent>
<Input Type=Hidden Name=delivery Size=5 Value=$delivery>
</Form>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=prep_order>
<Input Type=Hidden Name=referer Value="$referer_html">
<Td bgColor=#800000 colspan=2 Align=Center><Font Size=+2 Color=White>{{taxAndDelivery}}</Font><Tr><Td bgColor=#A6CAF0 colspan=2 Align=Center><Small>Tax categories</Small><br>
<SELECT Name=taxRate>
<OPTION Value=$taxRatePercent>{{taxAsPreviouslySelected}} ($taxRatePercent %)
)PL",
            {{"totalPayable", t.totalPayable},
             {"cgi", w.cgi},
             {"taxAndDelivery", t.taxAndDelivery},
             {"taxAsPreviouslySelected", t.taxAsPreviouslySelected}});
    for (int k = 0; k < kListEntries && !w.s.taxCategories[k].empty(); ++k) {
        const std::string name = perlString(w.s.taxCategories[k]);
        const std::string charge = perlString(w.s.taxCharges[k]);
        if (w.s.taxCharges[k] == "-1")
            e.line("<OPTION VALUE={{charge}}>{{name}}", {{"charge", charge}, {"name", name}});
        else
            e.line("<OPTION VALUE={{charge}}>{{name}} ({{charge}}%)",
                   {{"charge", charge}, {"name", name}});
    }
    e.block(R"PL(
</SELECT><p>
<Tr><Td bgColor=#A6CAF0 colspan=2  Align=Center><Small>{{deliveryMethod}}</Small><br>
<SELECT Name=delivery>
<OPTION Value=$delivery>{{deliveryAsPreviouslySelected}}($currency $delivery)
)PL",
            {{"deliveryMethod", t.deliveryMethod},
             {"deliveryAsPreviouslySelected", t.deliveryAsPreviouslySelected}});
    for (int k = 0; k < kListEntries && !w.s.deliveryMethods[k].empty(); ++k) {
        const std::string name = perlString(w.s.deliveryMethods[k]);
        const std::string charge = perlString(w.s.deliveryCharges[k]);
        if (w.s.deliveryCharges[k] == "-1")
            e.line("<OPTION VALUE={{charge}}>{{name}}", {{"charge", charge}, {"name", name}});
        else
            e.line("<OPTION VALUE={{charge}}>{{name}} ({{charge}})",
                   {{"charge", charge}, {"name", name}});
    }
    e.block(R"PL(
</SELECT><p>
<Tr></Table><p>
{{changeTaxAndDelivery}}<p>
<Input Type=Hidden Name=referer Value="$referer_html">
<Input Type=Submit Value="{{prepareButton}}">
</Form>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=reset_sc>
<Input Type=Hidden Name=referer Value="$referer_html">
)PL",
            {{"changeTaxAndDelivery", t.changeTaxAndDelivery},
             {"prepareButton", t.prepareButton},
             {"cgi", w.cgi}});
    if (t.repeatResetReferer)
        e.line(R"(<Input Type=Hidden Name=referer Value="$referer_html">)");
    e.block(R"PL(
<Input Type=Submit Value="{{emptyCartButton}}">
</Form>
<A Href="$referer_html">{{returnToCatalog}}</A>
</Center>
<HR>
<HR>
</Body>
</Html>
EOT
}

)PL",
            {{"emptyCartButton", t.emptyCartButton}, {"returnToCatalog", t.returnToCatalog}});
}

void writeShoppingActions(const Writer& w) {
    w.e.block(R"PL(
sub Add_to_sc {
    &Get_CookieValue;
    &Make_NewCookie;
    &Set_NewCookie;
    $referer = &SafeUrl($ENV{'HTTP_REFERER'});
    if ($display_table_each_time) {
        print "Content-type: text/html\n\n";
        &Display_Table;
    } else {
        print "location: $referer\n\n";
    }
}

sub Disp_sc {
    print "Content-type: text/html\n\n";
    &Get_CookieValue;
    $referer = &SafeUrl($ENV{'HTTP_REFERER'});
    &Display_Table;
}

sub Reset_sc {
    &DelCookie;
    print "Content-type: text/html\n\n";
    &Display_Table;
}

sub Update_sc {
    &Make_NewCookieToUpdate;
    &Set_NewCookie;
    print "Content-type: text/html\n\n";
    &Display_Table;
}

)PL");
}

}  // namespace trolvane::cart
