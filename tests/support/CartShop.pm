# A shop for the tests that go shopping: a settings file, a stand-in mail program that
# records every mail, a cart script written by `trolvane-cli cart` for a UNIX server, served
# by lighttpd on 127.0.0.1; and the way a browser posts to it, cookies kept.
package CartShop;
use strict;
use warnings;
use Exporter qw(import);
use File::Temp qw(tempdir);
use Test::More;

our @EXPORT_OK = qw(open_shop close_shop post slurp);

our $vendor = 'sales@shop.example';

sub slurp { local (@ARGV, $/) = @_; return scalar <> }

sub run_ok {
    my ($what, @command) = @_;
    my $output = qx{@{[ join(' ', map { quotemeta } @command) ]} 2>&1};
    is($?, 0, $what) or diag($output);
}

my @running;
END { system($_->{server}, "stop", "--run", $_->{run}) for grep { -f "$_->{run}/pid" } @running; }

# Lays out the shop in a new temporary folder named after `name` and starts its server.
# `script` is the cart script's name in the document root, `orders` the collected orders
# file in the shop's folder (left out: the settings' own, in the orders folder), `record`
# whether the script records orders, `env` what the server passes on to the script besides
# its own. The shop charges tax (none or 10%) and delivery (0 or 4.50).
sub open_shop {
    my (%o) = @_;
    my $dir = tempdir("trolvane-$o{name}-XXXXXX", TMPDIR => 1, CLEANUP => 0);
    my $shop = { %o, dir => $dir, www => "$dir/www", run => "$dir/run", mails => "$dir/mails",
                 mailer => "$dir/bin/sendmail",
                 orders => defined($o{orders}) ? "$dir/$o{orders}" : undef };
    mkdir($_) or die "$_: $!" for $shop->{www}, $shop->{mails};
    run_ok("stand-in mail program", $o{server}, "mailer", $shop->{mailer}, "--record", $shop->{mails});
    my $ini = "$dir/trolvane.ini";
    run_ok("settings", $o{cli}, "--settings", $ini, "settings", "set",
        "UnixMailProgram=$shop->{mailer}", "OrderEmail=$vendor", 'QueryEmail=info@shop.example',
        "Owner_name=Trolvane Teas", "calcTax=1", "showDelivery=1",
        (defined($shop->{orders}) ? ("cumulTextFile=$shop->{orders}") : ()),
        "saveTaxMethodsAndCharges=No tax|0|VAT|10|", "saveDeliveryMethodsAndCharges=Collect|0|Post|4.50|");
    run_ok("cart script", $o{cli}, "--settings", $ini, "cart", "-o", "$shop->{www}/$o{script}",
        "--server", "unix", ($o{record} ? ("--record-orders") : ()));
    my @env = map { ("--env", $_) } @{$o{env} // []};
    chomp(my $base = `$o{server} start --root $shop->{www} --run $shop->{run} @env`);
    ok($base =~ m{^http://127\.0\.0\.1:\d+/$}, "server started at $base") or BAIL_OUT("no server");
    push(@running, $shop);
    $shop->{base} = $base;
    $shop->{cgi} = "$base$o{script}";
    return $shop;
}

# Stops the server; removes the shop's folder if every test passed, else keeps it and shows
# the server's log.
sub close_shop {
    my ($shop) = @_;
    system($shop->{server}, "stop", "--run", $shop->{run});
    if (Test::More->builder->is_passing) {
        system("rm", "-rf", $shop->{dir});
    } else {
        my $log = "$shop->{run}/error.log";
        diag("kept $shop->{dir}; server log: " . (-f $log ? slurp($log) : "none"));
    }
}

# Posts `fields` in their order to `url` as a browser on `referer` would, with the cookies
# in `cookies`, and keeps the ones the answer sets there.
sub post {
    my ($http, $url, $referer, $cookies, @fields) = @_;
    my $response = $http->request("POST", $url, {
        headers => {
            "content-type" => "application/x-www-form-urlencoded",
            referer => $referer,
            (%$cookies ? (cookie => join("; ", map { "$_=$cookies->{$_}" } sort keys %$cookies)) : ()),
        },
        content => $http->www_form_urlencode(\@fields),
    });
    my $set = $response->{headers}{"set-cookie"};
    for my $line (ref $set ? @$set : defined $set ? ($set) : ()) {
        $cookies->{$1} = $2 if $line =~ /^([^=]+)=([^;]*)/;
    }
    return $response;
}

1;
