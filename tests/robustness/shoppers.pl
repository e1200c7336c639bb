#!/usr/bin/perl
# Many shoppers at once against a cart script written by `trolvane-cli cart` and served by
# lighttpd, with the script's one-second pause per request left in. Each shopper has its own
# cookies, its own client address (127.0.1.N) and its own mail address and products; all
# start together and add two products, show the cart, change both quantities, go to the
# payment desk and send the order. Checked: every cart holds exactly its shopper's items after
# every step, no page shows another shopper's products, and every order arrives complete in
# two mails (vendor and customer) and in one piece in the collected orders file.
#
# Prints the requests per second, the slowest request and what bounds the rate: the pause
# (shoppers at once / one second) or the processor (cores / CPU time per request, measured
# from lighttpd's finished CGI children).
#
#   shoppers.pl TROLVANE_CLI CGI_SERVER [SHOPPERS]
use strict;
use warnings;
use Encode;
use FindBin;
use HTTP::Tiny;
use POSIX qw(_exit);
use Storable qw(store retrieve);
use Test::More;
use Time::HiRes qw(time);
use lib "$FindBin::Bin/../support";
use CartShop qw(open_shop close_shop post slurp);

my ($cli, $server, $shoppers) = @ARGV;
die "usage: $0 TROLVANE_CLI CGI_SERVER [SHOPPERS]\n" unless $cli && $server;
$shoppers ||= 100;

my $shop = open_shop(name => "shoppers", cli => $cli, server => $server, script => "shop.cgi",
                     orders => "orders.txt", env => ["PATH=/usr/bin:/bin"]);
my ($vendor, $mails, $results) = ($CartShop::vendor, $shop->{mails}, "$shop->{dir}/results");
mkdir($results) or die "$results: $!";
my $rule = "-" x 64;
my $lighttpd = slurp("$shop->{run}/pid") + 0;

# What shopper `n` buys: two products of its own, a quantity and price for each.
sub products {
    my ($n) = @_;
    return ({ name => "Shopper $n mug", catNo => "A-$n", price => sprintf("%.2f", 10 + $n), qty => 1 },
            { name => "Shopper $n tea", catNo => "B-$n", price => sprintf("%.2f", 2.5 + $n % 7), qty => 2 });
}

sub item { my ($p, $qty) = @_; return "$vendor,$qty,$p->{price},$p->{name},$p->{catNo}"; }

# One shopper's visit. Returns what the parent checks: the time of each request and the
# problems seen.
sub shop {
    my ($n) = @_;
    # A connection each request: a kept connection that the server closes as the next request
    # starts would fail that request, and the shopper would not be to blame.
    my $http = HTTP::Tiny->new(timeout => 120, keep_alive => 0,
        local_address => sprintf("127.0.%d.%d", 1 + int($n / 250), 1 + $n % 250));
    my (%cookies, @times, @problems);
    my $catalogue = "$shop->{base}catalogue.html";
    my $post = sub {
        my (@fields) = @_;
        my $started = time();
        my $r = post($http, $shop->{cgi}, $catalogue, \%cookies, @fields);
        push(@times, time() - $started);
        push(@problems, "$fields[1]: status $r->{status} $r->{reason}"
            . ($r->{status} == 599 ? ": $r->{content}" : "")) unless $r->{status} == 200;
        # No page of this shopper may name another shopper's products.
        while ($r->{content} =~ /Shopper (\d+) (?:mug|tea)/g) {
            push(@problems, "$fields[1] shows shopper $1's product") if $1 != $n;
        }
        return $r->{content};
    };
    my $cart_is = sub {
        my ($step, $expected) = @_;
        my $cart = $cookies{ShoppingBasket} // "(none)";
        push(@problems, "after $step the cart is $cart, not $expected") unless $cart eq $expected;
    };

    my ($mug, $tea) = products($n);
    my @charges = (taxRate => 10, delivery => "4.50");
    $post->(sc_action => "add_to_sc", Owner_email => $vendor,
        orderproducts => "|" . item($mug, 1) . "|", @charges);
    $cart_is->("the first add", "|" . item($mug, 1) . "|");
    $post->(sc_action => "add_to_sc", Owner_email => $vendor,
        orderproducts => "|" . item($tea, 2) . "|", @charges);
    $cart_is->("the second add", "|" . item($mug, 1) . "||" . item($tea, 2) . "|");
    my $page = $post->(sc_action => "disp_sc");
    push(@problems, "the cart page does not list both products")
        unless $page =~ /value="Shopper $n mug"/ && $page =~ /value="Shopper $n tea"/;
    # The cart page's update form: five fields per item, then tax and delivery.
    $post->(sc_action => "update_sc", referer => $catalogue,
        (map { my ($i, $p, $qty) = @$_;
               ("dest_email$i" => $vendor, "qty$i" => $qty, "catNo$i" => $p->{catNo},
                "price$i" => $p->{price}, "product$i" => $p->{name}) } [1, $mug, 3], [2, $tea, 1]),
        @charges);
    $cart_is->("the update", "|" . item($mug, 3) . "|" . item($tea, 1) . "|");
    $page = $post->(sc_action => "prep_order", referer => $catalogue, @charges);
    push(@problems, "no order form") unless $page =~ /NAME=sc_action VALUE=send_order/i;
    $page = $post->(sc_action => "send_order", referer => $catalogue, User_name => "Shopper $n",
        User_email => "shopper$n\@example.org", PayMethod => "Check via mail", @charges);
    push(@problems, "the order is not acknowledged") unless $page =~ /Mail has been sent/;
    $cart_is->("the order", "");
    my ($order) = ($cookies{VelquistShoppingCartOrder} // "") =~ /^(shopper$n\d+)\|Shopper $n\|/;
    push(@problems, "no order number in the status cookie") unless $order;
    return { times => \@times, problems => \@problems, order => $order };
}

# Every shopper waits for the same moment to start.
pipe(my $start, my $go) or die "pipe: $!";
my %pids;
for my $n (1 .. $shoppers) {
    my $pid = fork() // die "fork: $!";
    if (!$pid) {
        close($go);
        sysread($start, my $byte, 1);
        my $result = eval { shop($n) } || { times => [], problems => ["died: $@"] };
        store($result, "$results/$n");
        _exit(0);
    }
    $pids{$pid} = $n;
}
close($start);
my $cpu_before = children_cpu($lighttpd);
my $started = time();
close($go);
waitpid($_, 0) for keys %pids;
my $seconds = time() - $started;
my $cpu = children_cpu($lighttpd) - $cpu_before;

# The processor time of a process's finished children (clock ticks turned to seconds).
sub children_cpu {
    my ($pid) = @_;
    my @stat = split(/ /, (slurp("/proc/$pid/stat") =~ /\) (.*)/)[0]);
    return ($stat[13] + $stat[14]) / POSIX::sysconf(POSIX::_SC_CLK_TCK());
}

my (@times, %orders);
for my $n (1 .. $shoppers) {
    my $result = -f "$results/$n" ? retrieve("$results/$n") : { times => [], problems => ["no result"] };
    push(@times, @{$result->{times}});
    ok(!@{$result->{problems}}, "shopper $n: every step as expected")
        or diag(join("\n", @{$result->{problems}}));
    $orders{$n} = $result->{order};
}

# Two mails per order: the vendor's, with the shopper's items, and the customer's, with
# the total; each complete.
# The sender as a mail reader shows it: the script sends every name as encoded words.
sub sender {
    my ($text) = @_;
    my ($from) = $text =~ /^From: (.*)$/m;
    return defined($from) ? Encode::decode("MIME-Header", $from) : "";
}
my %mails;
for my $call (glob("$mails/*.call")) {
    (my $msg = $call) =~ s/\.call$/.msg/;
    my $to = (split(/\n/, slurp($call)))[-1];  # the recipient comes last
    my $text = slurp($msg);
    my ($n) = sender($text) =~ /^Shopper (\d+) </;
    ($n) = $to =~ /^shopper(\d+)\@/ unless $n;
    push(@{$mails{$n // "unknown"}}, { to => $to, text => $text });
}
is(scalar(keys %mails), $shoppers, "mails for every shopper and no other");
for my $n (1 .. $shoppers) {
    my ($mug, $tea) = products($n);
    my @got = @{$mails{$n} // []};
    my ($to_vendor) = grep { $_->{to} eq $vendor } @got;
    my ($to_customer) = grep { $_->{to} eq "shopper$n\@example.org" } @got;
    my $subtotal = 3 * $mug->{price} + $tea->{price};
    my $payable = sprintf("%.2f", $subtotal * 1.1 + 4.5);
    my $complete = @got == 2 && $to_vendor && $to_customer
        && sender($to_vendor->{text}) eq "Shopper $n <shopper$n\@example.org>"
        && $to_vendor->{text} =~ /\n3   \$$mug->{price}   \$[\d.]+   A-$n   Shopper $n mug\n/
        && $to_vendor->{text} =~ /\n1   \$$tea->{price}   \$[\d.]+   B-$n   Shopper $n tea\n/
        && $to_vendor->{text} !~ /Shopper (?!$n )\d+ (mug|tea)/
        && $to_vendor->{text} =~ /\n$rule\n\z/
        && defined $orders{$n} && $to_customer->{text} =~ /\Q$orders{$n}\E/
        && $to_customer->{text} =~ /\nTotal Payable  \t=\t\Q$payable\E\n$rule\n\z/;
    ok($complete, "shopper $n: both mails complete")
        or diag(join("\n---\n", map { "to $_->{to}:\n$_->{text}" } @got));
}

# The collected orders: each order's two lines next to each other.
my @collected = split(/\n/, -f $shop->{orders} ? slurp($shop->{orders}) : "");
for my $n (1 .. $shoppers) {
    my $order = $orders{$n} // "none";
    my @at = grep { index($collected[$_], "$order ") == 0 } 0 .. $#collected;
    my @lines = sort(@collected[@at]);
    ok(@at == 2 && $at[1] == $at[0] + 1 && $lines[0] =~ /^\Q$order\E 1 .*   B-$n   Shopper $n tea$/
        && $lines[1] =~ /^\Q$order\E 3 .*   A-$n   Shopper $n mug$/,
        "shopper $n: the order is collected in one piece") or diag(join("\n", @lines));
}

my @sorted = sort { $a <=> $b } @times;
my $requests = @times;
my $per_request = $requests ? $cpu / $requests : 0;
my $cores = () = slurp("/proc/cpuinfo") =~ /^processor\s*:/mg;
my $pause_bound = $shoppers / 1.0;
my $cpu_bound = $per_request > 0 ? $cores / $per_request : 0;
diag(sprintf("%d shoppers, %d requests in %.1f s: %.1f requests/s; slowest request %.2f s, "
    . "median %.2f s", $shoppers, $requests, $seconds, $requests / $seconds, $sorted[-1] // 0,
    $sorted[@sorted / 2] // 0));
diag(sprintf("CPU per request %.0f ms (the script and its mails), so %d cores serve at most "
    . "%.0f requests/s; the pause allows at most %.0f requests/s with %d shoppers at once: "
    . "the rate is bounded by %s", $per_request * 1000, $cores, $cpu_bound, $pause_bound,
    $shoppers, $cpu_bound < $pause_bound ? "the processor" : "the one-second pause"));
diag(sprintf("The CGI programs had %.1f of the %d cores on average; the rest went to other work "
    . "on this machine", $cpu / $seconds, $cores));

done_testing();
close_shop($shop);
