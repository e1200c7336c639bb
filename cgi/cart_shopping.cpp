// The shopping half of the cart script: reading a request, the cart cookie and
// its server-side copy, the cart page and the shopping actions.
#include <string>

#include "cgi/cart_writer.h"
#include "cgi/perl_routines.h"

namespace trolvane::cart {

namespace {

// The pattern takes "12.50", "7." and ".5" but not "-1", "1e3" or "1,50". Adding 0 turns the text
// into a number, so "20.0" and "20" become the same value, which the tax lines rely on when they
// use a rate as a key.
void writeCharge(const ScriptWriter& w) {
    w.out.block(R"PL(
# A rate or charge as a number. One below zero means "to be calculated later"
# and counts as 0 in every amount, as does anything that is not a plain number.
sub Charge {
    my ($value) = @_;
    return 0 unless defined($value) && $value =~ /^\s*(\d+\.?\d*|\.\d+)\s*$/;
    return $1 + 0;
}

)PL");
}

// The scheme is looked for in a copy without blanks and control characters, because browsers may
// skip those and would still see a scheme in "java script:" written with a tab. The address itself
// is returned unchanged. One without a scheme, such as "shop/mugs.html", passes; a dropped one
// becomes an empty string.
void writeSafeUrl(const ScriptWriter& w) {
    w.out.block(R"PL(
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

)PL");
}

// The comparison is exact, so an address that differs in case is not taken, and an empty list
// takes none. Get_fields asks only about an address that was posted; an empty one gets past it.
void writeAllowedVendor(const ScriptWriter& w) {
    w.out.block(R"PL(
# Whether an address is one of the vendors whose orders this script takes.
sub AllowedVendor {
    my ($address) = @_;
    foreach my $allowed (@allowedVendors) {
        return 1 if $address eq $allowed;
    }
    return 0;
}

)PL");
}

// Fills the script's global variables, from which the later routines take the request. The tax
// rate is posted in percent and kept as a fraction, so "17.5" becomes 0.175, and writeSalesTaxRow
// multiplies it by 100 again for display. A posted delivery of "-1" is already 0 after Charge. The
// vendor placeholder stands before the next line's own indentation, so its text brings its
// indentation and line end and can be empty without disturbing the script.
void writeGetFields(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Get_fields {
    $Owner_email = &Field("Owner_email");
    &CheckAddress($Owner_email, "Vendor");
    if ($Owner_email ne "" && !&AllowedVendor($Owner_email)) {
        &ErrorExit("{{notAVendor}}");
    }
    $referer = &SafeUrl(&Field("referer"));
    $orderNo = &Field("orderNo");
    $orderproducts = &Field("orderproducts");
{{vendor}}    $sc_action = &Field("sc_action");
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

)PL",
                {{"notAVendor", w.texts.notAVendor},
                 // A status query no longer passes for the vendor's: the vendor looks
                 // recorded orders up in the administration script.
                 {"vendor", w.options.recordOrders ? "" : "    $vendor = &Field(\"vendor\");\n"}});
}

// The variable is cleared first and the last matching cookie wins. The empty string stands in when
// the browser sends no cookies, so that split is not given an undefined value.
void writeGetSponsorCookie(const ScriptWriter& w) {
    w.out.block(R"PL(
sub GetSponsorCookie {
    $sponsorID = "";
    foreach my $piece (split(/;/, $ENV{'HTTP_COOKIE'} || "")) {
        $sponsorID = &BetweenEquals($piece) if $piece =~ /Orvamede/;
    }
}

)PL");
}

// Two hexadecimal digits stand for each byte: host "ab" gives "sc-cart-6162", and a "/" becomes
// "2f", so no path separator from the host is left. An empty result means there is no copy, and
// the three routines that use the name test for that before they touch a file.
void writeCartCopyName(const ScriptWriter& w) {
    w.out.block(R"PL(
# The server-side cart copy of a browser without cookies is named after
# REMOTE_HOST, which the client may choose: the name is written in hexadecimal
# after a prefix of the script's own, so that it can never name another file.
sub CartCopyName {
    my $host = defined($ENV{'REMOTE_HOST'}) ? $ENV{'REMOTE_HOST'} : "";
    return "" if $host eq "";
    return "$tmpDir/sc-cart-" . unpack("H*", $host);
}

)PL");
}

// Sets $cookie to the cart and $noCookie when the browser sent none, which Set_NewCookie later
// reads to decide about the copy. A cookie that is present but empty counts as found, so an
// emptied cart is not refilled from an old copy. The test for a link fills the status that the two
// tests on "_" then reuse: the copy must be a regular file owned by the script's own user.
// Anything else leaves the cart empty.
void writeGetCookieValue(const ScriptWriter& w) {
    w.out.block(R"PL(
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

)PL");
}

// The page posts its delivery and tax fields only when it shows them, and was
// written with the same settings as the script.
void writeMakeTheOrderproducts(const ScriptWriter& w) {
    // Fields carry no usable names here, so they are taken off the end in the reverse of the order
    // in which the page posts them. One pop too many or too few would shift every field that
    // follows.
    w.out.block(R"PL(
# The products of a page whose own script did not fill in "orderproducts",
# taken from the posted fields by their positions.
sub MakeTheOrderproducts {
    my @fields = split(/&/, $in);
    my $products = "";
    pop(@fields);    # the sub-total
)PL");
    // Delivery comes before tax because it stands nearer the end of the form. Both pops depend on
    // the options the page was written with.
    if (w.options.showDelivery)
        w.out.line("    $delivery = &Charge(&FieldValue(pop(@fields)));");
    if (w.options.chargeTax)
        w.out.line("    $taxRate = &Charge(&FieldValue(pop(@fields))) / 100;");
    // What remains after the ends are cut off is read in pairs, a quantity and a value. A field
    // whose name contains DDL or DSL comes first with the value, so that pair is swapped. With
    // quantity 2 and value "9.50,Mug,M1" the result is "|", the vendor's address,
    // ",2,9.50,Mug,M1|". A quantity that is empty or "0" adds nothing, and with no products the
    // result is empty rather than a lone "|".
    w.out.block(R"PL(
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

)PL");
}

// The limit of 2 splits at the first "=" alone, so "a=b=c" gives "b=c". A missing field, or one
// without "=", gives an empty string instead of an undefined one.
void writeFieldValue(const ScriptWriter& w) {
    w.out.block(R"PL(
# The value of one "name=value" field.
sub FieldValue {
    my ($field) = @_;
    return "" unless defined($field);
    my ($name, $value) = split(/=/, $field, 2);
    return defined($value) ? $value : "";
}

)PL");
}

// Appends to the cart already in $cookie, so Get_CookieValue has to run first or the earlier items
// are lost. The posted list is preferred, and the fields are taken apart only when it is empty. A
// cart ending in "|" followed by a list starting with "|" leaves an empty piece between them,
// which Display_Table skips because it has no comma.
void writeMakeNewCookie(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Make_NewCookie {
    $orderproducts = &MakeTheOrderproducts if $orderproducts eq "";
    $orderproducts =~ s/\n//g;
    $cookie .= $orderproducts;
}

)PL");
}

void writeMakeNewCookieToUpdate(const ScriptWriter& w) {
    // The step and the slice must match what Display_Table prints for an item, with the rate as a
    // sixth field here. Two items post 2 + 12 + 2 = 16 fields, so $k runs below 13 and takes 2 and
    // 8.
    if (w.options.taxPerProduct) {
        w.out.block(R"PL(
# The cart rebuilt from the cart page's form: sc_action and referer, then six
# fields per item (dest_email, qty, catNo, price, product, rate), then taxRate and
# delivery. An item whose quantity is empty or "0" is dropped.
sub Make_NewCookieToUpdate {
    my @fields = split(/&/, $in);
    $cookie = "";
    for (my $k = 2; $k < @fields - 3; $k += 6) {
        my ($dest_email, $qty, $catNo, $price, $product, $rate) =
            map { &BetweenEquals($_) } @fields[$k .. $k + 5];
        next if $qty eq "" || $qty eq "0";
        $cookie .= "|$dest_email,$qty,$price,$product,$catNo,$rate";
    }
    $cookie .= "|";
}

)PL");
        // Just one of the two versions may reach the script, since a second sub of the same name
        // would replace the first.
        return;
    }
    // Two items post 2 + 10 + 2 = 14 fields, so $k runs below 11 and takes 2 and 7. The submit
    // button has no name and is not posted, which keeps the count right. The catalogue number is
    // posted third but stored fifth, the place where Display_Table reads it. When every item is
    // dropped a lone "|" remains, which is shown as an empty cart.
    w.out.block(R"PL(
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

// Prints a header line, so callers must run it before the blank line that ends the headers. Line
// breaks are removed from the cart first because one would cut that header short. The copy is
// written for a browser that sent no cookie and has something in its cart; otherwise an old copy
// is deleted so that it cannot come back later.
void writeSetNewCookie(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Set_NewCookie {
    $cookie =~ s/[\r\n]//g;
    print "Set-Cookie: ShoppingBasket=$cookie;\n";
    if ($noCookie && $cookie ne "") {
        &WriteCookieFile;
    } else {
        &DelCookieFile;
    }
}

)PL");
}

// The file is opened without truncating, so that a file of another user is not emptied before its
// owner is known; truncation follows the ownership test. Fcntl is loaded at run time without
// importing its names, hence the full names with parentheses. If the open fails, the request goes
// on without a copy. Both mode changes belong together, and the last one must stay reachable after
// a failed open.
void writeWriteCookieFile(const ScriptWriter& w) {
    w.out.block(R"PL(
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

)PL");
}

// In the status list, entry 2 is the mode, whose bit 01000 is the sticky bit, and entry 4 is the
// owner, compared with the user the script runs as. An undefined or missing directory gives an
// empty list and ends the routine quietly.
void writeSetDirMode(const ScriptWriter& w) {
    w.out.block(R"PL(
# Changes the mode of a directory of this script's own. A directory that all
# users share (sticky, as "/tmp" is) or that another user owns is left alone.
sub SetDirMode {
    my ($dir, $mode) = @_;
    my @status = defined($dir) ? stat($dir) : ();
    return unless @status && -d _;
    return if ($status[2] & 01000) || $status[4] != $>;
    chmod($mode, $dir);
}

)PL");
}

// Removing a file needs write permission on its directory, hence the mode change on both sides.
// unlink removes a link itself and not what it points to, and a copy that does not exist is no
// error.
void writeDelCookieFile(const ScriptWriter& w) {
    w.out.block(R"PL(
sub DelCookieFile {
    my $copy = &CartCopyName;
    return if $copy eq "";
    &SetDirMode($tmpDir, 0777);
    unlink($copy);
    &SetDirMode($tmpDir, 0755);
}

)PL");
}

// Clears $cookie as well as the browser's cookie, so that Display_Table called afterwards in the
// same request shows an empty cart. Like Set_NewCookie it prints a header line and has to come
// before the page.
void writeDelCookie(const ScriptWriter& w) {
    w.out.block(R"PL(
sub DelCookie {
    $cookie = "";
    print "Set-Cookie: ShoppingBasket=$cookie;\n";
    &DelCookieFile;
}

)PL");
}

// The tax of a cart whose items carry their own rates. Each rate's goods are added up
// unrounded; the amounts shown for it are each rounded once, and every total is the sum
// of amounts shown, so that the lines add up to the total payable.
void writeTaxLines(const ScriptWriter& w) {
    // ItemRate works in percent, unlike $taxRate, which is a fraction. Passing the rate through
    // Charge makes equal rates equal keys, so "20" and "20.0" share one line. The keys are sorted
    // as numbers, which puts 5 before 20; sorted as text they would stand the other way round.
    w.out.block(R"PL(
# The tax rate of a cart item in percent: its sixth field, else the shop's first rate.
sub ItemRate {
    my ($rate) = @_;
    $rate = $defaultTaxRate unless defined($rate) && $rate ne "";
    return &Charge($rate);
}

# One line per tax rate of the goods in %$goods (rate => value of the items, unrounded),
# by rising rate: [rate, net, tax, gross], each amount rounded once, net + tax = gross.
sub TaxLines {
    my ($goods) = @_;
    my @lines;
    foreach my $rate (sort { $a <=> $b } keys %$goods) {
        my $value = $goods->{$rate};
)PL");
    // Goods of 9.99 at 20% with the tax included give gross 9.99, tax 9.99 * 20 / 120 = 1.665
    // rounded to 1.67, and net 8.32. With the tax on top they give net 9.99, tax 2.00 and gross
    // 11.99. The third amount is derived from the two rounded ones, so the line adds up to the
    // cent.
    if (w.options.pricesIncludeTax)
        w.out.block(R"PL(
        # The prices include the tax: the tax is the part of the gross value it makes up.
        my $gross = &Monify($value);
        my $tax = &Monify($value * $rate / (100 + $rate));
        my $net = &Monify($gross - $tax);
)PL");
    else
        w.out.block(R"PL(
        my $net = &Monify($value);
        my $tax = &Monify($value * $rate / 100);
        my $gross = &Monify($net + $tax);
)PL");
    // Each line is [rate, net, tax, gross], so index 1 is the net and index 3 the gross amount.
    // The listed value is whichever of the two the shop's prices stand for. No lines at all give
    // three times "0.00".
    w.out.block(R"PL(
        push(@lines, [$rate, $net, $tax, $gross]);
    }
    return @lines;
}

# The value of the goods as listed, the tax and the gross total of tax lines: sums of
# the amounts they show.
sub TaxTotals {
    my ($goods, $tax, $gross) = (0, 0, 0);
    foreach my $line (@_) {
        $goods += $line->[{{listed}}];
        $tax += $line->[2];
        $gross += $line->[3];
    }
    return (&Monify($goods), &Monify($tax), &Monify($gross));
}

)PL",
                {{"listed", w.options.pricesIncludeTax ? "3" : "1"}});
}

// 2.005 becomes "2.005000", split into 2, 00 and 5, so the cents are 200 + 0 + 1 = 201 and the
// result is "2.01". Counting in whole cents also carries correctly: 1.995 gives 199 + 1 = 200, or
// "2.00". The sign is added only when cents remain, so -0.004 gives "0.00" and not "-0.00".
void writeMonify(const ScriptWriter& w) {
    w.out.block(R"PL(
# An amount with two decimals, rounded half away from zero. The amount is first
# written with six decimals so that binary noise (2.005 held as 2.00499…) does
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

)PL");
}

// One option line per tax category or delivery method, fixed at writing time. A
// charge still to be calculated ("-1") is not shown beside the name.
std::string optionLines(const std::vector<ChargeOption>& options, std::string_view shown) {
    // `shown` is the pattern for a known charge: a delivery method "Post" at "4.50" reads "Post
    // (4.50)". The lines end up in a Perl here-document that replaces variables, so name and
    // charge go through perlString first. An option of "-1" still posts that value, which Charge
    // then counts as 0.
    std::string lines;
    for (const ChargeOption& option : options) {
        const std::string name = perlString(option.name);
        const std::string charge = perlString(option.charge);
        const std::string line =
            option.charge == "-1"
                ? filled("<OPTION VALUE={{charge}}>{{name}}", {{"charge", charge}, {"name", name}})
                : filled(shown, {{"charge", charge}, {"name", name}});
        lines += line + "\n";
    }
    return lines;
}

// The tax choice of the cart page's second form, up to the delivery choice's cell. Where
// each product carries its rate there is none to choose.
std::string taxChoice(const ScriptWriter& w) {
    if (w.options.taxPerProduct)
        return "";
    // The first option posts the current rate again, so a shopper who leaves the list alone keeps
    // it. The text ends by opening the row into which the delivery cell is then written.
    return filled(
        R"(<Td bgColor=#A6CAF0 colspan=2 Align=Center>{{label}}<Small>{{taxCategories}}</Small><br>
<SELECT Name=taxRate>
<OPTION Value=$taxRatePercent>{{taxAsPreviouslySelected}} ($taxRatePercent %)
{{taxOptions}}</SELECT>{{labelEnd}}<p>
<Tr>)",
        {{"label", w.style.label},
         {"labelEnd", w.style.labelEnd},
         {"taxCategories", w.texts.taxCategories},
         {"taxAsPreviouslySelected", w.texts.taxAsPreviouslySelected},
         {"taxOptions",
          optionLines(w.options.taxOptions, "<OPTION VALUE={{charge}}>{{name}} ({{charge}}%)")}});
}

// The tax and delivery rows of the cart page's summary; both add to $gtot.
void writeCartSummaryCharges(const ScriptWriter& w) {
    // The tax row must come first: it is worked out from $gtot while that holds the goods alone.
    // Delivery is added afterwards and so is not taxed.
    writeSalesTaxRow(w, "$currency ");
    if (w.options.showDelivery)
        w.out.block(
            R"PL(
    $deliveryToBeCalculated = $delivery == 0 ? "{{exclDelivery}}" : "";
    $delivery = &Monify($delivery);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left>{{delivery}}<Td bgColor=#C0DCC0 Align=right>$currency $delivery<Tr>
EOT
    $gtot += $delivery if $delivery > 0;
)PL",
            {{"exclDelivery", kFixedEnglish.exclDelivery}, {"delivery", w.texts.deliveryCell}});
    else
        w.out.block(R"PL(
    $deliveryToBeCalculated = "";
    $delivery = 0;
)PL");
}

}  // namespace

// An item's quantity on the cart page; a label read out, not shown, names its product.
constexpr std::string_view kQuantityField =
    R"(<Input Type=text SIZE=3 NAME=qty$i value="$qty_html">)";
constexpr std::string_view kLabelledQuantityField =
    R"(<Label><Span class=trolvane-hidden>{{qty}} $product_html</Span><Input Type=text SIZE=3 NAME=qty$i value="$qty_html"></Label>)";

// This and the next three functions give the Perl lines that only a cart with rates per item
// needs. Each text brings its own line end, since its placeholder shares a line with the code
// after it. %goods is local to the sub it is declared in, and the row from writeSalesTaxRow must
// be written into that same sub.
std::string goodsPerRate(const ScriptWriter& w) {
    return w.options.taxPerProduct ? "    my %goods;    # the items' value per tax rate\n" : "";
}

// The page's own split keeps five fields, so the item is split again for the sixth. An item
// without one gives an undefined rate, for which ItemRate takes the shop's first.
std::string itemRate(const ScriptWriter& w) {
    return w.options.taxPerProduct ? "        my $rate = &ItemRate((split(/,/, $item, -1))[5]);\n"
                                   : "";
}

// Placed before $tot is rounded for display, so that each rate collects unrounded values.
std::string addToRate(const ScriptWriter& w) {
    return w.options.taxPerProduct ? "        $goods{$rate} += $tot;\n" : "";
}

// Three items at 0.333 add up to 0.999 and show as 1.00, where rounding each first would give
// 0.99. An empty cart skips this and shows a plain 0.
std::string goodsTotal(const ScriptWriter& w) {
    return w.options.taxPerProduct
               ? "    # Each rate's goods are rounded once, and the total is their sum.\n"
                 "    $gtot = (&TaxTotals(&TaxLines(\\%goods)))[0] if $i;\n"
               : "    # The line values are added unrounded and their sum is rounded once.\n"
                 "    $gtot = &Monify($gtot) if $i;\n";
}

// Display_Table: the cart, then three forms: update the quantities, choose tax
// and delivery and go on to the payment desk, or empty the cart.
void writeCartPage(const ScriptWriter& w) {
    // Reads the cart from $cookie and the link back from $referer, so both must be set, and the
    // headers ended, before the sub is called. The sub is written in three parts: the items, the
    // charges, and the total with the remaining forms.
    const CartTexts& t = w.texts;
    const bool catNo = w.options.showCatalogueNumbers;
    const std::string headingRow = filled(
        catNo
            ? R"(<Th bgColor=#008080><Font Color=white>{{qty}}</Font><Th bgColor=#008080 Align=center><Font Color=white>{{unitPrice}}</Font><Th bgColor=#008080><Font Color=white>{{total}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{catNo}} <Th bgColor=#008080 Align=center><Font Color=White>{{products}}</Font><Tr>)"
            : R"(<Th bgColor=#008080><Font Color=white>{{qty}}</Font><Th bgColor=#008080 Align=center><Font Color=white>{{unitPrice}}</Font><Th bgColor=#008080><Font Color=white>{{total}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{products}}</Font><Tr>)",
        {{"qty", t.cartQty},
         {"unitPrice", catNo ? t.cartUnitPrice : t.cartUnitPriceNoCatNo},
         {"total", t.cartTotal},
         {"catNo", t.cartCatalogNo},
         {"products", t.cartProducts}});
    // Without its column the catalogue number still goes back with the update form.
    const std::string itemRow = filled(
        catNo
            ? R"(<Td bgColor=#C0DCC0 Align=Center>{{quantity}} <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Td bgColor=#C0DCC0 Align=Center><Input Type=Hidden NAME=catNo$i value="$catNo_html"> $catNo_html <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>)"
            : R"(<Td bgColor=#C0DCC0 Align=Center>{{quantity}} <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Input Type=Hidden NAME=catNo$i value="$catNo_html"> <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>)",
        {{"quantity", w.options.style == PageStyle::Current
                          ? filled(kLabelledQuantityField, {{"qty", t.cartQty}})
                          : std::string(kQuantityField)}});
    // Five empty strings are added to each split so that a short item leaves no field undefined.
    // The line value is computed from the price as stored, before that is rounded for display. The
    // hidden fields go out in the order that Make_NewCookieToUpdate counts on, so a field added or
    // moved here must be changed there too. An empty cart returns early, before the summary and
    // the other forms.
    w.out.block(
        R"PL(
sub Display_Table {
    ($i, $gtot) = (0, 0);
{{goodsPerRate}}    my $referer_html = &HtmlEscape($referer);
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
<Center>
<h1>{{cartTitle}} </h1>
<Hr>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=update_sc>
<Input Type=Hidden Name=referer Value="$referer_html">
<Table Border Width=70% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=5><Font Size=+2 Color=White><b>{{contents}}</b></Font><Tr>
{{headingRow}}
EOT
    foreach my $item (split(/\|/, $cookie)) {
        next unless $item =~ /,/;
        $i++;
        ($dest_email, $qty, $price, $product, $catNo) = (split(/,/, $item, -1), ("") x 5);
{{itemRate}}        $tot = &Charge($qty) * &Charge($price);
        $gtot += $tot;
{{addToRate}}        $price = &Monify($price);
        $tot = &Monify($tot);
        my ($dest_html, $qty_html, $product_html, $catNo_html) =
            map { &HtmlEscape($_) } ($dest_email, $qty, $product, $catNo);
        print <<"EOT";
<Input Type=Hidden SIZE=3 NAME=dest_email$i value="$dest_html">
{{itemRow}}
<Input Type=Hidden SIZE=3 NAME=price$i value=$price>
<Input Type=Hidden SIZE=3 NAME=product$i value="$product_html">
{{rateField}}EOT
    }
{{goodsTotal}}    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left Colspan=2><FONT Size=+1 Color=Red>{{grandTotal}} </FONT><Td bgColor=#C0DCC0 Align=right>$currency $gtot<TD bgColor=#C0DCC0 Colspan=2>{{chargesExtra}}<Tr>
</Table><p>
{{changeQuantity}} <br>
<Input Type=Submit Value="{{updateButton}}">
EOT
    if ($i == 0) {
        print <<"EOT";
<h2><{{blink}}>{{cartEmpty}}</{{blink}}></H2>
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
<Td bgColor=#C0DCC0 Align=left>{{totalPrice}}<Td bgColor=#C0DCC0 Align=right>$currency $gtot<Tr>
EOT
)PL",
        {{"cartTitle", t.cartTitle},
         {"goodsPerRate", goodsPerRate(w)},
         {"itemRate", itemRate(w)},
         {"addToRate", addToRate(w)},
         {"rateField",
          w.options.taxPerProduct ? "<Input Type=Hidden SIZE=3 NAME=rate$i value=$rate>\n" : ""},
         {"goodsTotal", goodsTotal(w)},
         {"cgi", w.formAction},
         {"contents", t.contents},
         {"headingRow", headingRow},
         {"itemRow", itemRow},
         {"grandTotal", t.grandTotal},
         // Prices that include the tax leave only the delivery to come.
         {"chargesExtra", w.options.pricesIncludeTax ? t.deliveryExtra : t.chargesExtra},
         {"changeQuantity", t.changeQuantity},
         {"updateButton", t.updateButton},
         {"cartEmpty", t.cartEmpty},
         {"returnToCatalogEmpty", t.returnToCatalogEmpty},
         {"summary", t.summary},
         {"totalPrice", t.totalPriceCell}});
    // Has to stand between the two blocks: it adds the charges to the goods total from the first
    // and sets $taxRatePercent, $delivery and $deliveryToBeCalculated, which the second prints.
    writeCartSummaryCharges(w);
    // The reset form's referer field stands twice in some languages' pages; the
    // script reads the first.
    const std::string resetReferer =
        w.behaviour.resetFormRepeatsReferer
            ? "<Input Type=Hidden Name=referer Value=\"$referer_html\">\n"
              "<Input Type=Hidden Name=referer Value=\"$referer_html\">"
            : "<Input Type=Hidden Name=referer Value=\"$referer_html\">";
    // The second form's two cells and its closing row run on without line ends
    // into the lines after them.
    w.out.block(R"PL(
    $gtot = &Monify($gtot);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left><b><Font Color=Red>{{totalPayable}} $deliveryToBeCalculated</Font></b><Td bgColor=#C0DCC0 Align=right><b><Font Color=Red>$currency $gtot</Font></b><Tr>
<Input Type=Hidden Name=taxRate Size=5 Value=$taxRatePercent>
<Input Type=Hidden Name=delivery Size=5 Value=$delivery>
</Form>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=prep_order>
<Input Type=Hidden Name=referer Value="$referer_html">
<Td bgColor=#800000 colspan=2 Align=Center><Font Size=+2 Color=White>{{taxAndDelivery}}</Font><Tr>{{taxChoice}}<Td bgColor=#A6CAF0 colspan=2  Align=Center>{{label}}<Small>{{deliveryMethod}}</Small><br>
<SELECT Name=delivery>
<OPTION Value=$delivery>{{deliveryAsPreviouslySelected}}($currency $delivery)
{{deliveryOptions}}</SELECT>{{labelEnd}}<p>
<Tr></Table><p>
{{changeTaxAndDelivery}}<p>
<Input Type=Hidden Name=referer Value="$referer_html">
<Input Type=Submit Value="{{prepareButton}}">
</Form>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=reset_sc>
{{resetReferer}}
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
                {{"totalPayable", t.totalPayable},
                 {"cgi", w.formAction},
                 {"taxAndDelivery", t.taxAndDelivery},
                 {"taxChoice", taxChoice(w)},
                 {"deliveryMethod", t.deliveryMethod},
                 {"deliveryAsPreviouslySelected", t.deliveryAsPreviouslySelected},
                 {"deliveryOptions", optionLines(w.options.deliveryOptions,
                                                 "<OPTION VALUE={{charge}}>{{name}} ({{charge}})")},
                 {"changeTaxAndDelivery", t.changeTaxAndDelivery},
                 {"prepareButton", t.prepareButton},
                 {"resetReferer", resetReferer},
                 {"emptyCartButton", t.emptyCartButton},
                 {"returnToCatalog", t.returnToCatalog}});
}

namespace {

// The stored cart is read before the new products are appended. The check lines, and the stock
// check where there is one, come between building the cart and Set_NewCookie, so they act before
// anything is stored.
void writeAddToSc(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Add_to_sc {
    &Get_CookieValue;
    &Make_NewCookie;
)PL");
    writeCartCheck(w, CartCheck::AddedCharges);
    if (w.options.stockList)
        w.out.line("    &CheckStock;");
    // The cookie header goes out first, then either the content type or the redirect ends the
    // headers. SafeUrl also matters for the redirect, since a line break in the address would
    // start a new header.
    w.out.block(R"PL(
    &Set_NewCookie;
    $referer = &SafeUrl($ENV{'HTTP_REFERER'});
    if ($display_table_each_time) {
        print "{{contentType}}\n\n";
        &Display_Table;
    } else {
        print "location: $referer\n\n";
    }
}

)PL");
}

// The cart is read and checked before the page begins, so that a refusal is a page of its own.
void writeDispSc(const ScriptWriter& w) {
    w.out.line("sub Disp_sc {");
    w.out.line("    &Get_CookieValue;");
    writeCartCheck(w, CartCheck::ItemsOnly);
    w.out.line(R"(    print "{{contentType}}\n\n";)");
    // The page the shopper came from becomes the target of the link back to the catalogue.
    w.out.block(R"PL(
    $referer = &SafeUrl($ENV{'HTTP_REFERER'});
    &Display_Table;
}

)PL");
}

// No cart needs to be read, because DelCookie sets it to empty. $referer is left as Get_fields
// took it from the form; the browser's own referring address would by now be the cart page.
void writeResetSc(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Reset_sc {
    &DelCookie;
    print "{{contentType}}\n\n";
    &Display_Table;
}

)PL");
}

// The cart is rebuilt from the posted form rather than from the cookie, so quantities changed on
// the page take effect. It is stored after the check and before the page starts, as Set_NewCookie
// prints a header.
void writeUpdateSc(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Update_sc {
    &Make_NewCookieToUpdate;
)PL");
    writeCartCheck(w, CartCheck::ItemsOnly);
    w.out.block(R"PL(
    &Set_NewCookie;
    print "{{contentType}}\n\n";
    &Display_Table;
}

)PL");
}

}  // namespace

// Perl looks up a sub called with "&" when the call runs, so the order of these routines is free,
// but each name may be written just once.
void writeRequestRoutines(const ScriptWriter& w) {
    perl::writeReformat(w.out);
    perl::writeRequestRefused(w.out, refusalTexts(w.texts));
    perl::writeField(w.out);
    perl::writeBetweenEquals(w.out);
    writeCharge(w);
    writeSafeUrl(w);
    perl::writeCheckAddress(w.out);
    writeAllowedVendor(w);
    writeGetFields(w);
    writeGetSponsorCookie(w);
    writeCartCopyName(w);
    writeGetCookieValue(w);
    writeMakeTheOrderproducts(w);
    writeFieldValue(w);
    writeMakeNewCookie(w);
    writeMakeNewCookieToUpdate(w);
}

void writeCartRoutines(const ScriptWriter& w) {
    writeSetNewCookie(w);
    writeWriteCookieFile(w);
    writeSetDirMode(w);
    writeDelCookieFile(w);
    writeDelCookie(w);
    writeMonify(w);
    // The calls to ItemRate, TaxLines and TaxTotals written above and below depend on the same
    // option, so the two must change together.
    if (w.options.taxPerProduct)
        writeTaxLines(w);
    perl::writeHtmlEscape(w.out);
}

// Expects $gtot to hold the goods alone, and with rates per item also a filled %goods. Goods of
// 40.00 at $taxRate 0.175 give a tax of 7.00; the shown rate starts as "17.500000" and loses its
// trailing zeros to read "17.5", while "20.000000" reads "20". $taxRatePercent is set in each
// branch because the cart page prints it into a hidden field even when no tax is charged.
void writeSalesTaxRow(const ScriptWriter& w, std::string_view amountPrefix) {
    if (w.options.taxPerProduct)
        w.out.block(R"PL(
    $taxRatePercent = 0;
    foreach my $line (&TaxLines(\%goods)) {
        my ($rate, $net, $tax) = @$line;
        print <<"EOT";
<Td bgColor=#C0DCC0 Align=left>{{label}} ($rate%) {{onNet}} $currency $net<Td bgColor=#C0DCC0 Align=right>{{prefix}}$tax<Tr>
EOT
{{addTax}}    }
)PL",
                    {{"label", w.options.pricesIncludeTax ? w.texts.taxIncluded : w.texts.salesTax},
                     {"onNet", w.texts.taxOnNet},
                     {"prefix", amountPrefix},
                     // Tax the prices include is shown, not added.
                     {"addTax", w.options.pricesIncludeTax ? "" : "        $gtot += $tax;\n"}});
    else if (w.options.chargeTax)
        w.out.block(R"PL(
    $sales_tax = &Monify($gtot * $taxRate);
    # The rate as a plain decimal, never in exponent form.
    ($taxRatePercent = sprintf("%.6f", $taxRate * 100)) =~ s/\.?0+$//;
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left>{{salesTax}} ($taxRatePercent%) <Td bgColor=#C0DCC0 Align=right>{{prefix}}$sales_tax<Tr>
EOT
    $gtot += $sales_tax;
)PL",
                    {{"salesTax", w.texts.salesTax}, {"prefix", amountPrefix}});
    else
        w.out.line("    $taxRatePercent = 0;");
}

// These four subs rely on the routines from writeRequestRoutines and writeCartRoutines and on
// Display_Table, so a script that holds them needs those as well.
void writeShoppingActions(const ScriptWriter& w) {
    writeAddToSc(w);
    writeDispSc(w);
    writeResetSc(w);
    writeUpdateSc(w);
}

}  // namespace trolvane::cart
