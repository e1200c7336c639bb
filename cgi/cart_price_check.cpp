// The checks of the cart script: every item that enters the cart or an order must be ordered
// in a whole number, and with the price check on must be on the price list the catalogue
// pages keep, at its listed price, with a tax rate and delivery charge the list or the cart
// page offers for it. A request that does not match is refused with a page in the shopper's
// language; nothing is kept or mailed.
#include <string>

#include "cgi/cart_writer.h"
#include "core/price_list_file.h"

namespace trolvane::cart {

namespace {

// The one tax rate of a cart is checked where the script charges it; where each item
// carries its own, CheckItems checks that.
bool checksTaxRate(const CartScriptOptions& o) {
    // With taxPerProduct on, this is false even when tax is charged, so no $taxRate comparison is
    // written and CheckItems compares each item's own rate instead.
    return o.chargeTax && !o.taxPerProduct;
}

// Tax and delivery are checked where the script charges them.
bool checksCharges(const CartScriptOptions& o) {
    return checksTaxRate(o) || o.showDelivery;
}

// The charges of the tax categories or delivery methods the cart page offers, fixed at
// writing time, separated by spaces.
std::string offeredCharges(const std::vector<ChargeOption>& options) {
    // The result lands in a double-quoted Perl string that ListedCharge later splits at spaces:
    // two options charging 7 and 19 give "7 19". With no options it stays empty, and ListedCharge
    // reads an empty list as a single "0".
    std::string charges;
    for (const ChargeOption& option : options)
        charges += (charges.empty() ? "" : " ") + perlString(option.charge);
    return charges;
}

void writeReadPriceList(const ScriptWriter& w) {
    // The results go into script-wide hashes keyed by catalogue number, a zero byte and name, the
    // same key the checks build from a cart item. The -1 in split keeps trailing empty fields, so
    // "12|Mug|4.50||" still counts five; without it the line would count three and be skipped, and
    // the product refused. A later line with the same key replaces the earlier one. The -f test is
    // needed because Perl can open a folder for reading without an error.
    w.later.block(R"PL(
# The price list of the catalogue pages, uploaded into this script's folder: one
# product a line, "catalogue number|name|price|tax rates|delivery charges".
sub PriceListFile {
    my ($dir) = $0 =~ /^(.*)[\/\\]/;
    return defined($dir) ? "$dir/{{file}}" : "{{file}}";
}

# A listed name or number as a request delivers it: the page's form sends every
# character encoded, and reformat decodes it, an "&" becoming "and".
sub AsPosted {
    my ($text) = @_;
    $text =~ s/([^A-Za-z0-9 ])/sprintf("%%%02X", ord($1))/ge;
    return &reformat($text);
}

# Reads the price list once. Without it nothing can be checked, so the request is
# refused.
sub ReadPriceList {
    return if $priceListRead;
    (open(PRICES, "<", &PriceListFile) && -f PRICES) or &RefusePrices("{{missing}}");
    while (my $line = <PRICES>) {
        $line =~ s/[\r\n]//g;
        my @fields = split(/\|/, $line, -1);
        next unless @fields == 5;
        my $key = &AsPosted($fields[0]) . "\0" . &AsPosted($fields[1]);
        ($listedPrice{$key}, $listedTax{$key}, $listedDelivery{$key}) = @fields[2 .. 4];
    }
    close(PRICES);
    $priceListRead = 1;
}

)PL",
                  {{"file", kPriceListFile}, {"missing", w.texts.priceListMissing}});
}

void writeItemRoutines(const ScriptWriter& w) {
    const bool rates = w.options.taxPerProduct;
    // PlainAmount returns text so that prices compare exactly, with no floating point: ".5"
    // becomes "0.5", "5." becomes "5", "000" becomes "0", and "." gives an empty string because it
    // holds no digit. ItemFields keeps fields beyond the fifth; its callers take only the first
    // ones.
    w.later.block(R"PL(
# The five fields of a cart item; missing ones are empty.
sub ItemFields {
    my @fields = split(/,/, $_[0], -1);
    push(@fields, "") while @fields < 5;
    return @fields;
}

# A price or quantity as a plain decimal in one spelling ("012.50" and "12.5" are
# both "12.5"); empty for anything else, a sign or an exponent included.
sub PlainAmount {
    my ($text) = @_;
    return "" unless $text =~ /^(\d*)\.?(\d*)$/ && "$1$2" ne "";
    my ($whole, $fraction) = ($1, $2);
    $whole =~ s/^0+//;
    $fraction =~ s/0+$//;
    return ($whole eq "" ? "0" : $whole) . ($fraction eq "" ? "" : ".$fraction");
}

)PL");
    // Only the Perl comment differs between the two cases; the code of CheckItems is shared and
    // takes its tax part through placeholders below.
    w.later.block(rates ? R"PL(
# Refuses the request unless every item of the cart string is on the price list at
# its listed price, equal as a decimal number (never rounded: a price under a cent
# would pass as nothing), in a plain quantity, and at a tax rate listed for it.
)PL"
                        : R"PL(
# Refuses the request unless every item of the cart string is on the price list at
# its listed price, equal as a decimal number (never rounded: a price under a cent
# would pass as nothing), in a plain quantity.
)PL");
    // An unlisted product leaves $listed empty and is refused, as is one whose listed price is not
    // a plain decimal. The quantity only has to be a plain decimal here, so 2.5 would pass;
    // CheckQuantities demands the whole number. In ListedCharge, six decimals absorb binary
    // rounding: 0.07 * 100 is slightly above 7 but prints as 7.000000. An empty or undefined list
    // counts as "0", so a product with no listed rates accepts only a zero charge.
    w.later.block(R"PL(
sub CheckItems {
    my ($cart) = @_;
    &ReadPriceList;
    foreach my $item (split(/\|/, $cart)) {
        next unless $item =~ /,/;
        my ($vendor, $qty, $price, $product, $catNo{{rate}}) = &ItemFields($item);
        my $key = "$catNo\0$product";
        my $listed = &PlainAmount(defined($listedPrice{$key}) ? $listedPrice{$key} : "");
        my $sent = &PlainAmount($price);
{{checkRate}}        next if $listed ne "" && $sent ne "" && &PlainAmount($qty) ne ""
            && $sent eq $listed;
        &RefuseItem($product);
    }
}

# Whether a rate or charge in effect is one of those listed, separated by spaces;
# both count as the amounts the script computes with.
sub ListedCharge {
    my ($charge, $listed) = @_;
    my @listed = split(' ', defined($listed) ? $listed : "");
    foreach my $one (@listed ? @listed : ("0")) {
        return 1 if sprintf("%.6f", &Charge($one)) eq sprintf("%.6f", $charge);
    }
    return 0;
}

)PL",
                  {{"rate", rates ? ", $rate" : ""},
                   {"checkRate", rates ? "        &RefuseItem($product) unless "
                                         "&ListedCharge(&ItemRate($rate), $listedTax{$key});\n"
                                       : ""}});
}

// A page adds a product with the tax rate and delivery charge the price list gives for it;
// the order takes one of those, or one the cart page offers. Only what the script charges
// is checked.
void writeChargeChecks(const ScriptWriter& w) {
    const CartScriptOptions& o = w.options;
    // This relies on CheckItems having run first, since it does not read the price list itself.
    // One rate and one charge are sent for the whole request, so each added product must list
    // them: with rate 7, a product listing "7" passes and one listing "19" is refused. The block
    // stops inside the loop, which the lines below fill and the next block closes.
    w.later.block(R"PL(
# The tax rate and delivery charge sent with added products must be those the
# price list gives for each of them.
sub CheckAddedCharges {
    foreach my $item (split(/\|/, $orderproducts)) {
        next unless $item =~ /,/;
        my ($vendor, $qty, $price, $product, $catNo) = &ItemFields($item);
        my $key = "$catNo\0$product";
)PL");
    // $taxRate holds a fraction and the list holds percentages, hence the factor of 100; the
    // delivery charge is compared as it stands.
    if (checksTaxRate(o))
        w.later.line(
            R"(        &RefuseItem($product) unless &ListedCharge($taxRate * 100, $listedTax{$key});)");
    if (o.showDelivery)
        w.later.line(
            R"(        &RefuseItem($product) unless &ListedCharge($delivery, $listedDelivery{$key});)");
    // The two opening braces close CheckAddedCharges. Each list starts with the cart page's offers
    // and grows by what the items list: "0 7" and an item listing "7 19" give "0 7 7 19". Repeats
    // do no harm, and the space put in front of the first addition to an empty list is ignored by
    // the split in ListedCharge.
    w.later.block(R"PL(
    }
}

# An order's tax rate and delivery charge must be among those the cart page offers
# or the price list gives for an item of the cart.
sub CheckOrderCharges {
    my ($taxRates, $deliveryCharges) = ("{{taxRates}}", "{{deliveryCharges}}");
    foreach my $item (split(/\|/, $cookie)) {
        next unless $item =~ /,/;
        my ($vendor, $qty, $price, $product, $catNo) = &ItemFields($item);
        my $key = "$catNo\0$product";
        $taxRates .= " $listedTax{$key}" if defined($listedTax{$key});
        $deliveryCharges .= " $listedDelivery{$key}" if defined($listedDelivery{$key});
    }
)PL",
                  {{"taxRates", offeredCharges(o.taxOptions)},
                   {"deliveryCharges", offeredCharges(o.deliveryOptions)}});
    // These charges belong to the order as a whole, so the refusal goes straight to RefusePrices
    // and names no product.
    if (checksTaxRate(o))
        w.later.line(
            R"(    &RefusePrices("{{refused}}") unless &ListedCharge($taxRate * 100, $taxRates);)",
            {{"refused", w.texts.chargesNotListed}});
    if (o.showDelivery)
        w.later.line(
            R"(    &RefusePrices("{{refused}}") unless &ListedCharge($delivery, $deliveryCharges);)",
            {{"refused", w.texts.chargesNotListed}});
    w.later.block(R"PL(
}

)PL");
}

// Every action that takes a cart checks its quantities, with the price list or without it.
void writeCheckQuantities(const ScriptWriter& w) {
    // This goes to w.out, not w.later, so it is compiled at start-up. It splits and pads the
    // fields itself because ItemFields is written only with the price check on. The pattern admits
    // "00000", which the test for more than zero then turns away; "2.5", "-1" and "100000" fail
    // the pattern. The escaped copies are set just before the message, a double-quoted string that
    // can name them.
    w.out.block(R"PL(
# Refuses the request unless every item of the cart string is ordered in a whole
# number from 1 to 99999; anything else would change the amounts charged.
sub CheckQuantities {
    my ($cart) = @_;
    foreach my $item (split(/\|/, $cart)) {
        next unless $item =~ /,/;
        my ($vendor, $qty, $price, $product) = (split(/,/, $item, -1), ("") x 5);
        next if $qty =~ /^\d{1,5}\z/ && $qty > 0;
        my ($product_html, $qty_html) = map { &HtmlEscape($_) } ($product, $qty);
        &RefusePrices("{{quantityRefused}}");
    }
}

)PL",
                {{"quantityRefused", w.texts.quantityRefused}});
}

void writeRefusePrices(const ScriptWriter& w) {
    const CartTexts& t = w.texts;
    // $message is printed as HTML without escaping, so callers must escape whatever they put in
    // it. The empty line after the content type ends the HTTP header and has to stay. The exit
    // matters to every check: they call this and do not handle a return, so without it a refused
    // request would carry on.
    w.later.block(R"PL(
# The page of a refused request: an item or charge the price list does not hold,
# or a quantity that is not a whole number. The cart the browser holds is left
# as it was, and can be emptied from here.
sub RefusePrices {
    my ($message) = @_;
    my $back = $referer;
    $back = &SafeUrl($ENV{'HTTP_REFERER'}) if $back eq "" && defined($ENV{'HTTP_REFERER'});
    my $referer_html = &HtmlEscape($back);
    print <<"EOT";
{{contentType}}

<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
<Center>
<H1>{{title}}</H1>
</Center>
<Hr>
$message<p>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=reset_sc>
<Input Type=Hidden Name=referer Value="$referer_html">
<Input Type=Submit Value="{{emptyCartButton}}">
</Form>
<A Href="$referer_html">{{returnToCatalog}}</A>
</Body>
</Html>
EOT
    exit;
}

)PL",
                  {{"title", t.priceRefused},
                   {"cgi", w.formAction},
                   {"emptyCartButton", t.emptyCartButton},
                   {"returnToCatalog", t.returnToCatalog}});
    // Only the price checks call RefuseItem, so it is left out without them. Like RefusePrices, it
    // does not return.
    if (w.options.checkPrices)
        w.later.block(R"PL(
sub RefuseItem {
    my ($product) = @_;
    my $product_html = &HtmlEscape($product);
    &RefusePrices("{{itemNotListed}}");
}

)PL",
                      {{"itemNotListed", t.itemNotListed}});
}

// With the stock list: the list the administration script keeps in the orders folder.
void writeCheckStock(const ScriptWriter& w) {
    // Items are matched by catalogue number alone, trimmed on both sides in the list and in the
    // item, so products sharing a number are refused together. An empty number is never marked, so
    // an item without one can be added. One marked line is enough, whatever other lines say of the
    // same number.
    w.later.block(R"PL(
# Refuses to add an item that the stock list of the administration script, in
# the orders folder, marks "Out of Stock"; without the list every item may be added.
sub CheckStock {
    my %outOfStock;
    open(SUPPLY, "<", "$ordersDir/supply.txt") or return;
    while (my $line = <SUPPLY>) {
        my ($catNo, $state) = split(/\|/, $line);
        next unless defined($state) && $state =~ /<B>Out of Stock<\/B>/;
        $catNo =~ s/^\s+|\s+\z//g;
        $outOfStock{$catNo} = 1 if $catNo ne "";
    }
    close(SUPPLY);
    foreach my $item (split(/\|/, $orderproducts)) {
        next unless $item =~ /,/;
        my ($vendor, $qty, $price, $product, $catNo) = (split(/,/, $item, -1), ("") x 5);
        $catNo =~ s/^\s+|\s+\z//g;
        next unless $outOfStock{$catNo};
        my $product_html = &HtmlEscape($product);
        &RefusePrices("{{outOfStock}}");
    }
}

)PL",
                  {{"outOfStock", w.texts.outOfStock}});
}

}  // namespace

void writePriceCheckRoutines(const ScriptWriter& w) {
    // The marker must come before the first routine sent to w.later: AUTOLOAD compiles everything
    // up to the next marker on the first call of any routine in it, so the checks and RefusePrices
    // arrive together.
    startLaterRun(w);
    if (w.options.stockList)
        writeCheckStock(w);
    writeCheckQuantities(w);
    if (w.options.checkPrices) {
        writeReadPriceList(w);
        writeItemRoutines(w);
        if (checksCharges(w.options))
            writeChargeChecks(w);
    }
    // Written whatever the options, because CheckQuantities needs it even with the price check
    // off.
    writeRefusePrices(w);
}

// The conditions here must match those in writePriceCheckRoutines; a call written without its
// routine would end in AUTOLOAD's "Undefined subroutine" error when a shopper's request reaches
// it.
void writeCartCheck(const ScriptWriter& w, CartCheck check) {
    w.out.line("    &CheckQuantities($cookie);");
    if (!w.options.checkPrices)
        return;
    // CheckItems has to precede the charge checks, as it loads the price list they look in.
    w.out.line("    &CheckItems($cookie);");
    if (!checksCharges(w.options))
        return;
    // CheckAddedCharges examines the products being added, in $orderproducts, while
    // CheckOrderCharges examines the whole cart in $cookie.
    switch (check) {
        case CartCheck::ItemsOnly:
            break;
        case CartCheck::AddedCharges:
            w.out.line("    &CheckAddedCharges;");
            break;
        case CartCheck::OrderCharges:
            w.out.line("    &CheckOrderCharges;");
            break;
    }
}

}  // namespace trolvane::cart
