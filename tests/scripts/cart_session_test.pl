#!/usr/bin/perl
# A whole shopping session against a cart script written by `trolvane-cli cart`
# and served by lighttpd: add, show, add again, update, prepare and send, the
# way a browser posts the pages' own forms, with the mails captured.
#
#   cart_session_test.pl TROLVANE_CLI CGI_SERVER
use strict;
use warnings;
use FindBin;
use HTTP::Tiny;
use Test::More;
use lib "$FindBin::Bin/../support";
use CartShop qw(open_shop close_shop slurp);

my ($cli, $server) = @ARGV;
die "usage: $0 TROLVANE_CLI CGI_SERVER\n" unless $cli && $server;

my $shop = open_shop(name => "session", cli => $cli, server => $server, script => "trolvane.cgi",
                     orders => "forminp.txt");
my ($vendor, $mails) = ($CartShop::vendor, $shop->{mails});
open(my $page, ">", "$shop->{www}/cat.html") or die $!;
print $page "<html><body>Catalogue</body></html>\n";
close($page);

my $http = HTTP::Tiny->new(timeout => 20);
my %cookies;
my $catalogue = "$shop->{base}cat.html";

# Posts fields in their order with the browser's cookies and referring page.
sub post { return CartShop::post($http, $shop->{cgi}, $catalogue, \%cookies, @_) }

sub unescape {
    my ($text) = @_;
    $text =~ s/&quot;/"/g;
    $text =~ s/&#39;/'/g;
    $text =~ s/&lt;/</g;
    $text =~ s/&gt;/>/g;
    $text =~ s/&amp;/&/g;
    return $text;
}

# The fields a browser would post from the form of `page` whose sc_action is
# `action`: its inputs in order, the first option of each list unless `chosen`
# names a value, and the values given in `typed`.
sub form_fields {
    my ($page, $action, %typed) = @_;
    my ($form) = $page =~ /(<Form[^>]*>\s*<INPUT TYPE=hidden NAME=sc_action VALUE=\Q$action\E>.*?<\/Form>)/is
        or return ();
    my @fields;
    while ($form =~ /<(input|select|textarea)\b([^>]*)>/gis) {
        my ($tag, $attributes, $inner) = (lc $1, $2, "");
        $inner = $1 if $tag ne "input" && $form =~ /\G(.*?)<\/$tag>/gcis;
        my %a;
        while ($attributes =~ /(\w+)=("([^"]*)"|(\S+))/g) { $a{lc $1} = defined $3 ? $3 : $4; }
        my $name = $a{name} or next;
        next if ($a{type} || "") =~ /^(submit|reset)$/i;
        next if ($a{type} || "") =~ /^radio$/i && !exists $typed{$name};
        my $value = $tag eq "select" ? ($inner =~ /<option value=(\S+?)>/i)[0] : $a{value};
        $value = exists $typed{$name} ? delete $typed{$name} : unescape(defined $value ? $value : "");
        push(@fields, $name, $value);
    }
    push(@fields, %typed);
    return @fields;
}

# The live check asks by GET whether the script can take orders, and learns no path.
my $ready = $http->get("$shop->{cgi}?sc_action=ready");
is($ready->{status}, 200, "the readiness question is answered");
like($ready->{headers}{"content-type"}, qr{^text/plain}, "in plain text");
is($ready->{content}, "ready\n", "the script is ready");

my $r = post(sc_action => "add_to_sc", orderproducts => "|$vendor,2,12.50,Blue mug,A-100|",
    taxRate => 10, delivery => 0);
is($r->{status}, 200, "add answers");
is($cookies{ShoppingBasket}, "|$vendor,2,12.50,Blue mug,A-100|", "the cart is in the cookie");
like($r->{content}, qr/NAME=product1 value="Blue mug">/, "the cart page lists the mug");

$r = post(sc_action => "disp_sc");
like($r->{content}, qr/<A Href="\Q$catalogue\E">Return to Catalog<\/A>/, "show links back to the catalogue");

$r = post(sc_action => "add_to_sc", orderproducts => "|$vendor,1,4.00,Green tea,C-9|",
    taxRate => 10, delivery => 0);
is($cookies{ShoppingBasket}, "|$vendor,2,12.50,Blue mug,A-100||$vendor,1,4.00,Green tea,C-9|",
    "a second add appends to the cart");

$r = post(form_fields($r->{content}, "update_sc", qty1 => 0, qty2 => 3));
is($cookies{ShoppingBasket}, "|$vendor,3,4.00,Green tea,C-9|", "update drops the zero quantity");
like($r->{content}, qr/Align=right>\$ 12\.00<TD/, "the updated cart's grand total");

$r = post(form_fields($r->{content}, "prep_order", taxRate => 10, delivery => "4.50"));
like($r->{content}, qr/<h1>Order Form <\/h1>/, "prepare shows the order form");
like($r->{content}, qr/Sales Tax \(10%\) <Td bgColor=#C0DCC0 Align=right>\$1\.20<Tr>/, "tax on the order form");
like($r->{content}, qr/<Font Color=Red>\$17\.70<\/Font>/, "total payable with tax and delivery");

$r = post(form_fields($r->{content}, "send_order", User_name => "Jane Doe",
    User_email => 'jane.doe@example.org', PayMethod => "Check via mail", Comments => "Leave at the door",
    Prev_Customer => "no"));
like($r->{content}, qr/<H2><Font Color="#800040">Mail has been sent\.<\/Font><\/H2>/, "the order is acknowledged");
like($r->{content}, qr/<Font Color=Red>jane\.doe\d+<\/Font>/, "with its order number");
is($cookies{ShoppingBasket}, "", "the cart is emptied");
like($cookies{VelquistShoppingCartOrder} || "", qr/^jane\.doe\d+\|Jane Doe\|jane\.doe\@example\.org\|$/,
    "the status cookie names the order");

my @calls = sort { $a <=> $b } map { /(\d+)\.call$/ } glob("$mails/*.call");
is(scalar(@calls), 2, "two mails were handed over");
# The stand-in is named sendmail: it is told not to end a message at a lone "." and that
# bounces go to the vendor.
is(slurp("$mails/1.call"), "$shop->{mailer}\n-oi\n-f\n$vendor\n$vendor\n", "the first to the vendor");
is(slurp("$mails/2.call"), "$shop->{mailer}\n-oi\n-f\n$vendor\njane.doe\@example.org\n",
    "the second to the customer");
my $vendor_mail = slurp("$mails/1.msg");
# The name goes as an encoded word ("Jane Doe"), so that no name passes for another.
like($vendor_mail, qr/\AFrom: =\?UTF-8\?B\?SmFuZSBEb2U=\?= <jane\.doe\@example\.org>\nReply-To: jane\.doe\@example\.org\n/,
    "the vendor's mail comes from the customer");
like($vendor_mail, qr/\nPrev_Customer   =   no\n/, "with the answer the customer ticked");
like($vendor_mail, qr/\n3   \$4\.00   \$12\.00   C-9   Green tea\n\n-{64}\nTotal   \t\$12\.00\nTax     \t\$1\.20\n/,
    "and lists the order");
like(slurp("$mails/2.msg"), qr/\nTotal Payable  \t=\t17\.70\n/, "the customer's mail has the total");

$r = post(form_fields($r->{content}, "send_order"), sc_action => "send_order",
    User_email => 'jane.doe@example.org', PayMethod => "Check via mail");
like($r->{content}, qr/Your shopping cart is empty ! /, "a second send finds the cart empty");

done_testing();
close_shop($shop);
