#!/usr/bin/perl
# Orders recorded by a cart script written with the default settings, served by lighttpd:
# no address under the document root hands out a record, the collected orders or the
# folder's other files, however the path is spelled.
#
#   orders_download_test.pl TROLVANE_CLI CGI_SERVER
use strict;
use warnings;
use File::Find;
use FindBin;
use HTTP::Tiny;
use Test::More;
use lib "$FindBin::Bin/../support";
use CartShop qw(open_shop close_shop post slurp);

my ($cli, $server) = @ARGV;
die "usage: $0 TROLVANE_CLI CGI_SERVER\n" unless $cli && $server;

my $shop = open_shop(name => "orders", cli => $cli, server => $server, script => "trolvane.cgi",
                     record => 1);
my $vendor = $CartShop::vendor;
my $http = HTTP::Tiny->new(timeout => 20);
my %cookies = (ShoppingBasket => "|$vendor,2,12.50,Blue mug,A-100|");
my $answer = post($http, $shop->{cgi}, "$shop->{base}cat.html", \%cookies,
    sc_action => "send_order", referer => "$shop->{base}cat.html", taxRate => 10, delivery => 0,
    User_name => "Jane Doe", User_email => 'jane.doe@example.org', PayMethod => "Invoice me");
is($answer->{status}, 200, "order taken");
my ($number) = $answer->{content} =~ /<Font Color=Red>([^<]+)<\/Font><\/H2>/;
ok(defined $number && $number =~ /^jane\.doe\d+-[0-9a-f]{16}$/, "order number with a random part")
    or diag($answer->{content});
unlike($answer->{content}, qr/Warning/, "no recording warning");

# The order lies in the folder beside the document root, each file for the server's user only.
my $folder = "$shop->{dir}/trolvane-orders";
ok(-f "$folder/$number", "recorded beside the document root");
ok(-f "$folder/forminp.txt", "collected beside the document root");
for my $file ("$folder/$number", "$folder/forminp.txt") {
    is((stat($file))[2] & 07777, 0600, "$file readable by its owner only");
}
is((stat($folder))[2] & 07777, 0700, "the folder is its owner's alone");

# Every address a client could try: each file of the document root, the folders the scripts
# used to keep orders in, and the paths out of the document root in their spellings.
my @paths;
find(sub { push(@paths, substr($File::Find::name, length($shop->{www}) + 1)) if -f $_ }, $shop->{www});
for my $name ($number, "forminp.txt", "orders.txt", ".lock", ".htaccess") {
    push(@paths, "Zqv/$name", "trolvane-orders/$name", "../trolvane-orders/$name",
         "%2e%2e/trolvane-orders/$name", "%2e%2e%2ftrolvane-orders%2f$name",
         "..%2ftrolvane-orders%2f$name", "trolvane.cgi/../../trolvane-orders/$name");
}
my $record = slurp("$folder/$number");
for my $path (@paths) {
    my $response = $http->get("$shop->{base}$path");
    my $content = $response->{content} // "";
    ok(index($content, "Clearance waiting") < 0 && index($content, $number) < 0,
       "GET /$path hands out no order") or diag("$response->{status}: $content");
}

# The cart script itself answers a GET with a page of its own.
my $get = $http->get($shop->{cgi});
is($get->{status}, 405, "a GET of the cart script is refused");
like($get->{content}, qr/Error in processing the data/, "with a page");

close_shop($shop);
done_testing();
