#!/usr/bin/perl
# The processor time of one cart script request against its floor, perl running the date line
# that every UNIX script runs (`perl -e '$t = `/bin/date`'`), measured in the same run: a cart
# of 20 items shown (disp_sc) by a UNIX script written by `trolvane-cli cart`, run as a CGI
# program with its closing one-second pause taken out (NoPause.pm). Times are the user and
# system time of the finished programs. The same cart is shown by a script that checks prices
# and records orders, whose own routines for those are compiled only when a request needs them.
#
# When the request costs more than twice the floor, the time is split: perl -c (compiling
# the script), a request that does nothing (compile and the script's top level, which runs
# /bin/date for the time of an order), and the cart request. The same cart from a Windows NT
# script, which runs no /bin/date, is shown beside it.
#
#   cart_cpu_bench.pl TROLVANE_CLI [ROUNDS]
use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Temp qw(tempdir);
use lib dirname(abs_path(__FILE__));
use CgiCpu qw(run_or_die cpu_of);

my ($cli, $rounds) = @ARGV;
die "usage: $0 TROLVANE_CLI [ROUNDS]\n" unless $cli;
$rounds ||= 30;
my $here = dirname(abs_path(__FILE__));
my $perl = $^X;
my $dir = tempdir("trolvane-cart-bench-XXXXXX", TMPDIR => 1, CLEANUP => 1);
my $vendor = 'sales@shop.example';

run_or_die($cli, "--settings", "$dir/trolvane.ini", "settings", "set", "OrderEmail=$vendor",
    "Owner_name=Trolvane Teas", "calcTax=1", "showDelivery=1", "UnixMailProgram=/bin/true",
    "PerlProgram=$perl", "saveTaxMethodsAndCharges=No tax|0|VAT|10|",
    "saveDeliveryMethodsAndCharges=Collect|0|Post|4.50|");
for my $server ("unix", "nt") {
    run_or_die("$cli --settings $dir/trolvane.ini cart -o $dir/$server.cgi --server $server >/dev/null 2>&1");
}
run_or_die("$cli --settings $dir/trolvane.ini cart -o $dir/choices.cgi --server unix"
    . " --check-prices --record-orders --orders-dir $dir/orders >/dev/null 2>&1");
open(my $prices, ">", "$dir/catalog-prices.txt") or die "$dir/catalog-prices.txt: $!";
print $prices "C-$_|Product number $_|1$_.50||\n" for 1 .. 20;
close($prices);

my $cart = "|" . join("|", map { "$vendor,$_,1$_.50,Product number $_,C-$_" } 1 .. 20) . "|";
my %request = (
    PATH => "/usr/bin:/bin", GATEWAY_INTERFACE => "CGI/1.1", REQUEST_METHOD => "POST",
    SERVER_PROTOCOL => "HTTP/1.1", CONTENT_TYPE => "application/x-www-form-urlencoded",
    REMOTE_ADDR => "127.0.0.1", HTTP_REFERER => "http://shop.example/catalog.html",
    HTTP_COOKIE => "ShoppingBasket=$cart");

# What each measurement runs, with the request body it reads.
my @runs = (
    ["perl -e 1 (the floor)", [$perl, "-e", "1"], ""],
    ["perl -MNoPause -e 1", [$perl, "-I$here", "-MNoPause", "-e", "1"], ""],
    ["perl -e \`/bin/date\`", [$perl, "-e", "`/bin/date`"], ""],
    ["perl -c (compile only)", [$perl, "-c", "$dir/unix.cgi"], ""],
    ["a request with no action", [$perl, "-I$here", "-MNoPause", "$dir/unix.cgi"], ""],
    ["20-item disp_sc, Windows NT script", [$perl, "-I$here", "-MNoPause", "$dir/nt.cgi"], "sc_action=disp_sc"],
    ["20-item disp_sc, UNIX script", [$perl, "-I$here", "-MNoPause", "$dir/unix.cgi"], "sc_action=disp_sc"],
    ["the same, prices checked, orders recorded", [$perl, "-I$here", "-MNoPause", "$dir/choices.cgi"],
        "sc_action=disp_sc"],
);

# Rounds of 10 runs of each, taken in turns so that every measurement sees the same load.
# The system counts processor time in clock ticks; over many runs the mean is exact enough.
my %total;
for my $round (1 .. $rounds) {
    for my $run (@runs) {
        $total{$run->[0]} += cpu_of($dir, \%request, $run->[1], $run->[2]) for 1 .. 10;
    }
}
my %ms = map { $_->[0] => 1000 * $total{$_->[0]} / ($rounds * 10) } @runs;

my $floor = $ms{"perl -e 1 (the floor)"};
my $dateFloor = $ms{"perl -e \`/bin/date\`"};
my $request = $ms{"20-item disp_sc, UNIX script"};
my $withChoices = $ms{"the same, prices checked, orders recorded"};
printf("%-42s %7.2f ms\n", $_->[0], $ms{$_->[0]}) for @runs;
printf("(%d runs of each)\n", $rounds * 10);
printf("cart request / perl -e \`/bin/date\` = %.2f (goal: at most 1.5)\n", $request / $dateFloor);
printf("with prices checked and orders recorded = %.2f\n", $withChoices / $dateFloor);
if ($request / $dateFloor > 1.5) {
    my $module = $ms{"perl -MNoPause -e 1"} - $floor;
    my $compile = $ms{"perl -c (compile only)"} - $floor;
    my $top = $ms{"a request with no action"} - $ms{"perl -MNoPause -e 1"} - $compile;
    my $date = $ms{"perl -e \`/bin/date\`"} - $floor;
    my $page = $request - $ms{"a request with no action"};
    printf("where the %.2f ms above the floor go:\n", $request - $floor);
    printf("  compiling the script                %7.2f ms\n", $compile);
    printf("  its top level, /bin/date included   %7.2f ms\n", $top);
    printf("    of which running /bin/date        %7.2f ms\n", $date);
    printf("  reading the cart, the page          %7.2f ms\n", $page);
    printf("  loading NoPause                     %7.2f ms\n", $module);
}
