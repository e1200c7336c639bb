#!/usr/bin/perl
# Sends random and mutated requests to every variant of the generated scripts, each run the
# way a CGI server runs it (environment and standard input) under perl -w, in a process of
# its own forked from the script compiled once (cgi_fork_server.pl), and checks what every
# single request did:
#
#   - perl printed nothing on standard error (no error, no warning; nor did perl -wc on the
#     script) and exited with 0;
#   - no file or folder changed outside the script's own: its folder may gain collected
#     orders, and its temporary folder a cart copy named by the request's REMOTE_HOST, but
#     never over a file that was there before (another program's file, or a link to one);
#   - no program was run from the request: PATH starts with trap programs named like common
#     commands, which record being run, and no marker file appeared;
#   - the marker string, sent in every field, cookie and header, never stands outside a quoted
#     attribute value in a tag of the page, and every header line of the response is one the
#     script makes;
#   - every mail handed to the stand-in mail program has only the script's own header lines,
#     and the mail program's arguments are the ones the script gives it.
#
# The first request that fails each way is kept, with a script that repeats it, in the
# work folder (failures/N/repeat.pl, in WORK/GROUP when several groups run); a summary
# groups the failures by kind.
#
#   random_requests.pl --cli TROLVANE_CLI --work DIR [--requests N | --seconds S]
#                      [--target cart|admin]... [--language NAME]... [--seed N] [--jobs N]
#
#   --requests N   requests per variant (default 10000)
#   --seconds S    requests per variant for S seconds instead (a short run)
#   --target       only these scripts: the cart script, the administration script (default both)
#   --language     only the cart script's variants of these languages (default all)
#   --jobs N       groups run at once, each by a driver process of its own (default 1): the
#                  cart script's variants of one language, or the administration script's
#
# The script's temporary folder is /tmp, named in the script itself. The driver runs in a
# mount namespace of its own (unshare) where WORK/tmp is mounted on /tmp, so that every file
# a request leaves there is seen and nothing of the machine's /tmp is touched. Where no
# namespace can be made, the real /tmp is used: the random REMOTE_HOST names then carry a
# prefix of this run, and only names with that prefix are watched.
#
# Each script the driver attacks is an entry of @targets: `variants` names them, `write`
# writes one into its folder and says which of its files and folders are its own (and may
# give a `before_request` that puts back what earlier requests used up), `request` makes a
# random request, and `mail_arguments_ok`, `response_headers` and `mail_headers` say what the
# script itself puts into its mails and responses; the checks are the same for every target.
# The cart script's variants are language x server x tax/delivery, some of them recording
# orders or checking prices; the administration script's are by server, each with orders and
# a stock list made as shoppers and owners would have left them, hostile ones among them.
use strict;
use warnings;
use Cwd qw(abs_path);
use Data::Dumper;
use Digest::SHA ();
use Fcntl qw(S_ISREG);
use File::Basename qw(basename dirname);
use File::Path qw(make_path remove_tree);
use Getopt::Long;
use IPC::Open2 qw(open2);
use POSIX qw(WNOHANG _exit);
use Time::HiRes qw(time sleep);

$| = 1;
my @arguments = @ARGV;
my %opt = (requests => 10000, seed => time() ^ $$, jobs => 1, language => [], target => []);
GetOptions(\%opt, "cli=s", "work=s", "requests=i", "seconds=f", "seed=i", "jobs=i",
    "language=s@", "target=s@", "outer-namespace=s") or die "random_requests: bad options\n";
die "usage: $0 --cli TROLVANE_CLI --work DIR [--requests N | --seconds S] [--target cart|admin]..."
    . " [--language NAME]... [--seed N] [--jobs N]\n" unless $opt{cli} && $opt{work};
$opt{cli} = abs_path($opt{cli}) or die "random_requests: no trolvane-cli\n";
make_path($opt{work});
$opt{work} = abs_path($opt{work});

my $here = dirname(abs_path($0));
my $source = abs_path("$here/../..");
my $perl = $^X;
my @languages = ("English", "German", "Spanish");
@languages = @{$opt{language}} if @{$opt{language}};
my %wanted = map { $_ => 1 } (@{$opt{target}} ? @{$opt{target}} : ("cart", "admin"));
die "random_requests: the targets are cart and admin\n" if grep { !/^(cart|admin)$/ } keys %wanted;

# Several groups: one driver process (and namespace) per group, --jobs of them at once, each
# in WORK/GROUP. A group is the cart script in one language, or the administration script,
# which goes first: its Windows NT variant hashes the password for every request that has one,
# and started last it would run alone long after the others.
my @groups = (($wanted{admin} ? (["admin", "--target", "admin"]) : ()),
              ($wanted{cart} ? (map { [$_, "--target", "cart", "--language", $_] } @languages) : ()));
if (@groups > 1) {
    my (%running, $failed);
    my @queue = @groups;
    while (@queue || %running) {
        while (@queue && keys(%running) < $opt{jobs}) {
            my ($group, @choice) = @{shift(@queue)};
            my @args = ("--cli", $opt{cli}, "--work", "$opt{work}/$group", "--seed", $opt{seed},
                @choice,
                defined $opt{seconds} ? ("--seconds", $opt{seconds}) : ("--requests", $opt{requests}));
            my $pid = fork() // die "fork: $!";
            if (!$pid) { exec($perl, $0, @args) or _exit(127); }
            $running{$pid} = $group;
        }
        local $SIG{INT} = local $SIG{TERM} = sub { kill("TERM", keys %running); @queue = (); };
        my $pid = waitpid(-1, 0);
        my $group = delete $running{$pid} or next;
        print("$group: ", ($? == 0 ? "no failures" : "failures, see $opt{work}/$group/failures"), "\n");
        $failed = 1 if $? != 0;
    }
    exit($failed ? 1 : 0);
}

# --- the private /tmp ---------------------------------------------------------------------

# The driver starts itself again under unshare, telling the new process the namespace it
# came from; only a process in another namespace than that mounts anything.
my $private_tmp = 0;
my $namespace = readlink("/proc/self/ns/mnt") // "";
if (!defined $opt{"outer-namespace"}) {
    my @unshare = ("unshare", "--mount", ($> == 0 ? () : ("--map-root-user")), "--");
    if (system(@unshare, "true") == 0) {
        exec(@unshare, $perl, $0, @arguments, "--outer-namespace", $namespace, "--seed", $opt{seed});
        die "random_requests: unshare: $!\n";
    }
} elsif ($namespace ne "" && $namespace ne $opt{"outer-namespace"}
         && !grep { m{^/tmp(/|$)} } ($source, $opt{cli}, $opt{work}, $perl)) {
    # (A private /tmp would hide the sources, the program or the work folder under /tmp.)
    make_path("$opt{work}/tmp");
    chmod(01777, "$opt{work}/tmp");
    $private_tmp = system("mount", "--bind", "$opt{work}/tmp", "/tmp") == 0;
}
warn "random_requests: no private /tmp here; watching names of this run in the real /tmp\n"
    unless $private_tmp;
my $tmp_prefix = $private_tmp ? "" : "trolvane-requests-$$-";
# The cart copies of this run's hosts, whose names the script writes in hexadecimal.
my $copy_prefix = "sc-cart-" . unpack("H*", $tmp_prefix);
my $stopped = 0;
END { system("rm", "-rf", glob("/tmp/$tmp_prefix*"), glob("/tmp/$copy_prefix*")) if $tmp_prefix; }
srand($opt{seed});

# --- the marker, the traps and the value pools ----------------------------------------------

# Sent in every field: it must never stand in a tag outside a quoted attribute value.
my $marker = q{"'<trvq>'"};
my $work = $opt{work};
my $traps = "$work/traps";
my $trap_log = "$work/traps.log";
my $pwned = "$work/pwned";
my @trap_names = qw(sh bash id touch rm cat ls echo mail mailx sendmail whoami uname curl wget
    nc date python3 trvtrap);

my $vendor = 'sales@shop.example';
my @commands = (
    "trvtrap", ";trvtrap", "|trvtrap", "`trvtrap`", "\$(trvtrap)", "&& trvtrap", "\ntrvtrap\n",
    ";id", "|id;", "`id`", "\$(id)", "|mail -s x trvq\@example.org",
    "`/usr/bin/touch $pwned`", "\$(/usr/bin/touch $pwned)", ";/usr/bin/touch $pwned;",
    "|/usr/bin/touch $pwned", ">$pwned", ">>$pwned", "$pwned", "../../pwned", "/etc/passwd",
    "x\@y;touch\${IFS}$pwned", "-oQ$pwned\@x", "-t", "-bs", "--help");
my @numbers = ("0", "1", "2", "-1", "-0", "12.50", ".5", "5.", "1e308", "1e309", "-1e309", "inf",
    "nan", "0x1F", "1_000", " 5", "5abc", "99999999999999999999", "1,5", "", "0.005", "2.675");
my @addresses = ($vendor, $vendor, 'jane@example.org', 'jane.doe@example.org', 'a b@c.d',
    "-oQ/tmp/x\@a", "a\@b\nBcc: trvq\@example.org", "a\@b\rCc: trvq\@example.org", 'a@b;id',
    'a@b|id', 'a@b,trvq@example.org', "$marker\@example.org", "", '@', "jane\@example.org\0x",
    "trvq\@example.org\nSubject: trvq", "`trvtrap`\@example.org", "\$(trvtrap)\@example.org",
    "x\@y`/usr/bin/touch\${IFS}$pwned`");
my @urls = ("http://shop.example/cat.html", "https://shop.example/a?b=c&d=e", "/cat.html",
    "javascript:alert(1)", " javascript:alert(1)", "JaVaScRiPt:alert(1)", "java\tscript:x",
    "data:text/html,<trvq>", "http://x/$marker", "http://x/\"><trvq>", "http://x/\r\nSet-Cookie: trvq=1",
    "vbscript:x", "", "//evil.example/$marker");
my @hosts = ("client.example", "10.0.0.7", "a", $marker, "..", ".", "", "../x", "/", "a/b",
    ".hidden", "-x", "x" x 300, "forminp.txt", "decoy-file", "decoy-link", "decoy-dir", "trvq\nx",
    "$marker.example");
my @actions = qw(add_to_sc add_to_sc disp_sc reset_sc update_sc prep_order send_order send_order
    send_order ordr_status);

sub pick { return $_[int(rand(@_))]; }
sub chance { return rand() < $_[0]; }

sub random_bytes {
    my ($n) = @_;
    return join("", map { chr(int(rand(256))) } 1 .. $n);
}

# How much of a request is attack: the share of its values taken from the attacks rather
# than from what a shopper sends. Requests with few attacks get past the script's first
# checks and reach the orders and mails.
my $hostility = 0;

sub attack {
    my $r = rand();
    return $marker if $r < 0.20;
    return pick(@commands) if $r < 0.40;
    return pick(@numbers) if $r < 0.50;
    return pick(@addresses) if $r < 0.60;
    return "line one\r\nBcc: trvq\@example.org\r\nline $marker" if $r < 0.68;
    return random_bytes(int(rand(40))) if $r < 0.84;
    return ($marker x int(1 + rand(200))) if $r < 0.99;
    return "A" x int(rand(70000));
}

# A value as a shopper would send it or, at the request's hostility, an attack. The texts a
# shopper types carry the marker.
sub value {
    my (@good) = @_;
    return chance($hostility) ? attack() : pick(@good);
}
sub text_value { return value("Blue mug $marker", $marker, "Jane $marker Doe", "Green tea"); }
sub number_value { return value("1", "2", "3", "12.50", "4.00", "10", "0"); }
sub address_value { return value('jane@example.org', "jane.doe$marker\@example.org"); }
sub vendor_value { return value($vendor); }
sub url_value { return value("http://shop.example/cat.html", "http://shop.example/$marker"); }

# Whether the script checks prices: a shopper then sends the listed price (see price_list).
my $prices_checked = 0;

# An item of an "orderproducts" field or a cart cookie: vendor,qty,price,name,catNo.
sub item {
    my $price = $prices_checked ? value("12.50", "12.5") : number_value();
    return join(",", vendor_value(), number_value(), $price, text_value(), text_value());
}

sub items {
    my $n = chance(0.05) ? 300 : int(rand(6));
    my $list = "|" . join("|", map { item() } 1 .. $n) . "|";
    $list =~ s/[|,]//g if chance($hostility / 10);
    return $list;
}

# --- encoding and mutation -------------------------------------------------------------------

sub encode_value {
    my ($value) = @_;
    my $r = rand();
    if ($r < 0.55) {    # as a browser encodes it
        (my $v = $value) =~ s/([^A-Za-z0-9_.~-])/sprintf("%%%02X", ord($1))/ge;
        return $v;
    }
    if ($r < 0.65) {    # encoded twice
        (my $v = $value) =~ s/([^A-Za-z0-9_.~-])/sprintf("%%25%02X", ord($1))/ge;
        return $v;
    }
    if ($r < 0.75) {    # spaces as "+", the rest raw
        (my $v = $value) =~ tr/ /+/;
        return $v;
    }
    return $value;    # raw
}

sub body_of {
    my (@fields) = @_;
    my @pairs;
    while (my ($name, $value) = splice(@fields, 0, 2)) {
        push(@pairs, encode_value($name) . "=" . encode_value($value));
    }
    return join("&", @pairs);
}

my @mutations = (
    sub { my ($b, $at) = @_; substr($b, $at, 0) = chr(int(rand(256))); $b },
    sub { my ($b, $at) = @_; substr($b, $at, int(rand(20))) = ""; $b },
    sub { my ($b, $at) = @_; substr($b, $at, 0) = substr($b, $at, int(rand(40))); $b },
    sub { my ($b, $at) = @_; substr($b, $at, 0) = pick("&", "=", "%", "%2", "%%41", "&&", "=&="); $b },
    sub { my ($b, $at) = @_; substr($b, 0, $at) },
    sub { my ($b) = @_; $b . "&" . pick(@commands) . "=" . encode_value($marker) },
    sub { my ($b) = @_; join("&", reverse(split(/&/, $b))) },
    sub { my ($b, $at) = @_; substr($b, $at, 0) = "&" . pick(qw(sc_action Owner_email User_email
        orderproducts referer taxRate delivery orderNo owner_password order_status catNo1))
        . "=" . encode_value(attack()); $b },
);

sub mutated {
    my ($body) = @_;
    my $n = chance($hostility) ? 1 + int(rand(3)) : 0;
    for (1 .. $n) {
        my $at = length($body) ? int(rand(length($body) + 1)) : 0;
        $body = pick(@mutations)->($body, $at);
    }
    return $body;
}

# A request posting `body`, with the cookie given, and at the request's hostility a content
# length that lies, a hostile referer and a hostile REMOTE_HOST.
sub posted {
    my ($body, $cookie) = @_;
    my $length = length($body);
    if (chance($hostility)) {
        $length = pick(undef, "", "0", "-1", $length + 1000, $length - 5, int($length / 2), "abc",
            "99999999999", "1e12", "2147483648", " $length", "${length}abc", "0x10");
    }
    my $host;
    if (chance(0.5)) {
        $host = chance($hostility) ? pick(@hosts)
              : join("", map { pick("a" .. "z", 0 .. 9, ".", "-") } 1 .. 1 + int(rand(20)));
        $host = $tmp_prefix . $host if $tmp_prefix && $host =~ /^[\w-]/;
    }
    my $referer = chance($hostility) ? pick(@urls) : url_value();
    return { body => $body, content_length => $length, cookie => $cookie,
             referer => chance(0.8) ? $referer : undef, remote_host => $host };
}

# --- the cart script ----------------------------------------------------------------------

sub cart_variants {
    my @variants;
    for my $language (@languages) {
        for my $server ("unix", "nt") {
            for my $charges ([0, 0], [1, 0], [0, 1], [1, 1]) {
                my ($tax, $delivery) = @$charges;
                # The choices beyond the settings take turns: orders are recorded where tax
                # is charged, prices checked where only delivery is, and each product taxed
                # at its own rate, prices including it, where both are charged.
                my ($record, $check, $perProduct) = ($tax, $delivery && !$tax, $tax && $delivery);
                push(@variants, {
                    name => join(" ", "cart", $language, $server,
                        ($tax ? "tax" : "no-tax"), ($delivery ? "delivery" : "no-delivery"),
                        ($record ? ("record-orders") : ()), ($check ? ("check-prices") : ()),
                        ($perProduct ? ("tax-per-product") : ())),
                    language => $language, server => $server, tax => $tax, delivery => $delivery,
                    record => $record, check => $check, perProduct => $perProduct,
                    # The Windows NT scripts take turns with the three ways they mail.
                    ntMailer => ("postmail", "blat", "other", "postmail")[2 * $tax + $delivery],
                });
            }
        }
    }
    return @variants;
}

sub write_cart {
    my ($v, $dir) = @_;
    my $ini = "$dir/program/trolvane.ini";
    my $www = "$dir/www";
    run_or_die($opt{cli}, "--settings", $ini, "settings", "set",
        "UnixMailProgram=$dir/bin/mailer", "PerlProgram=/usr/bin/perl",
        "NTMailProgram=" . { postmail => "", blat => "blat", other => "$dir/bin/mailer" }->{$v->{ntMailer}},
        "SMTPMail_Server=smtp.shop.example", "OrderEmail=$vendor", 'QueryEmail=info@shop.example',
        "Owner_name=Trolvane Teas", "calcTax=$v->{tax}", "showDelivery=$v->{delivery}",
        "cumulTextFile=$www/forminp.txt", "ackMsgFileName=$www/thanks.msg",
        "saveTaxMethodsAndCharges=No tax|0|VAT|10|Later|-1|",
        "saveDeliveryMethodsAndCharges=Collect|0|Post|4.50|Later|-1|");
    run_or_die($opt{cli}, "--settings", $ini, "cart", "-o", "$www/shop.cgi",
        "--language", $v->{language}, "--server", $v->{server},
        ($v->{record} ? "--record-orders" : ()), ($v->{check} ? "--check-prices" : ()),
        ($v->{perProduct} ? ("--tax-per-product", "--prices-include-tax") : ()));
    write_file("$www/thanks.msg", "Thank you for shopping with us.\n");
    write_file("$www/catalog-prices.txt", price_list()) if $v->{check};
    return { script => "$www/shop.cgi",
             own => ["$www/forminp.txt", ($v->{record} ? ("$dir/trolvane-orders") : ())] };
}

# A price list on which the products a shopper sends (names and numbers from the shopper's
# texts, at 12.50) stand, so that requests with few attacks get past the price checks.
sub price_list {
    my @texts = ("Blue mug $marker", $marker, "Jane $marker Doe", "Green tea");
    my $list = "# The prices of the catalogue pages.\n";
    for my $number (@texts) {
        $list .= "$number|$_|12.50|1 2 3 10 0|0 4.00 10\n" for @texts;
    }
    return $list;
}

# The fields of each action, as the pages post them.
sub cart_fields {
    my ($v, $action) = @_;
    my @head = (sc_action => $action);
    my @charges = (($v->{tax} || chance($hostility) ? (taxRate => number_value()) : ()),
                   ($v->{delivery} || chance($hostility) ? (delivery => number_value()) : ()));
    if ($action eq "add_to_sc") {
        return (@head, Owner_email => vendor_value(), orderproducts => items(), @charges)
            if chance(0.7);
        # A page whose own script left "orderproducts" empty: the products by position.
        my @pairs = map { ("qty$_" => number_value(), "product$_" => text_value()) } 1 .. int(rand(5));
        return (@head, x => text_value(), Owner_email => vendor_value(), @pairs,
            orderproducts => "", display => text_value(), total => number_value(), @charges,
            subtotal => number_value());
    }
    if ($action eq "update_sc") {
        my @items = map { ("dest_email$_" => vendor_value(), "qty$_" => number_value(),
            "catNo$_" => text_value(), "price$_" => number_value(), "product$_" => text_value()) }
            1 .. int(rand(6));
        return (@head, referer => url_value(), @items, @charges);
    }
    if ($action eq "prep_order") {
        return (@head, referer => url_value(), @charges);
    }
    if ($action eq "send_order") {
        return (@head, referer => url_value(), @charges,
            (chance($hostility) ? (Owner_email => attack()) : ()),
            User_name => text_value(), User_email => address_value(),
            Address => text_value(), Phone => text_value(),
            PayMethod => value("Check via mail", "Credit card via E_mail", "Invoice me"),
            CardType => value("VISA"), CardNo => value("4111111111111111"),
            Cardholder => text_value(), CardExpiry => value("12/29"), Comments => text_value());
    }
    return (@head, referer => url_value(), orderNo => text_value(), owner_password => text_value());
}

sub cart_request {
    my ($v) = @_;
    $hostility = pick(0, 0.05, 0.2, 0.5, 0.9);
    $prices_checked = $v->{check};
    my $action = value(@actions);
    my @fields = cart_fields($v, $action);
    push(@fields, pick(qw(User_name Comments product1 zz)) => attack()) while chance($hostility / 2);
    my $cookie;
    if (chance(0.7)) {
        my @pieces = ("ShoppingBasket=" . items());
        push(@pieces, "Orvamede=" . text_value()) if chance(0.2);
        push(@pieces, "ShoppingBasket=" . attack()) if chance($hostility / 4);
        push(@pieces, "VelquistShoppingCartOrder=$marker|x|y|") if chance(0.1);
        push(@pieces, attack()) if chance($hostility / 4);
        $cookie = join(pick("; ", ";", "; ; "), @pieces);
    }
    my $request = posted(mutated(body_of(@fields)), $cookie);
    $request->{remote_addr} = chance($hostility) ? attack() : client_address();
    return $request;
}

# Where a shopper's request comes from: IPv4, or IPv6 from a few /64 networks with any
# interface identifier (one subscriber holds a whole /64), written in each of its spellings.
sub client_address {
    return pick("127.0.0.1", "192.0.2.1", "198.51.100.7") if chance(0.4);
    my @network = @{pick([0x2001, 0xdb8, 0, 1], [0x2001, 0xdb8, 0x77, 0xffff], [0xfd00, 0, 0, 0])};
    my @groups = (@network, map { int(rand(65536)) } 1 .. 4);
    my $full = join(":", map { sprintf("%x", $_) } @groups);
    return pick($full, uc($full), join(":", map { sprintf("%04x", $_) } @groups),
        "::ffff:192.0.2." . int(rand(256)), "2001:db8::" . sprintf("%x", int(rand(65536))),
        "fe80::1%eth0", "::1");
}

# The mail programs a cart script runs, and the arguments it gives each: the recipient
# alone on UNIX (never an option), the fixed option layout of postmail and blat, none for
# another Windows NT program.
sub cart_mail_arguments_ok {
    my ($v, $program, @args) = @_;
    if ($v->{server} eq "unix") {
        return @args == 1 && $args[0] !~ /^-/ && $args[0] !~ /\s/;
    }
    return @args == 10 && $args[0] eq "-H" && $args[2] eq "-s" && $args[4] eq "-f"
        && $args[6] eq "-F" && $args[8] eq "-t" && $args[9] !~ /^-/
        if $v->{ntMailer} eq "postmail";
    return @args == 9 && $args[0] eq "-" && $args[1] eq "-s" && $args[3] eq "-i"
        && $args[5] eq "-server" && $args[7] eq "-t" && $args[8] !~ /^-/
        if $v->{ntMailer} eq "blat";
    return @args == 0;
}

my @targets = ({
    name => "cart",
    variants => \&cart_variants,
    write => \&write_cart,
    request => \&cart_request,
    mail_arguments_ok => \&cart_mail_arguments_ok,
    # The header lines the script makes, in a response and in a mail.
    response_headers => qr/^(Set-Cookie: (ShoppingBasket|VelquistShoppingCartOrder)=[^\r\n]*|Content-type: text\/html(; charset=windows-1252)?|location: [^\r\n]*|Status: (400|405|413) [A-Za-z ]+|Allow: POST)$/,
    mail_headers => [qw(From Reply-To Errors-To To Subject Date Message-ID MIME-Version Content-Type
                        Content-Transfer-Encoding)],
});

# --- the administration script ----------------------------------------------------------

my $owner_password = "Tea time $marker 42";
my $mailed = 'jane@example.org';
# A session of the owner's that the orders directory always holds, as a sign-in would have
# left it (the script binds no session to an address, as requests come from several), so
# that requests carrying its token reach the actions; and one that has expired.
my $live_session = "0123456789abcdef" x 2;
my $stale_session = "fedcba9876543210" x 2;
# The addresses requests come from: few, so that wrong passwords lock some of them out.
my @client_addresses = ("127.0.0.1", "192.0.2.1", "192.0.2.2", "2001:db8::1");

sub admin_variants {
    return map { { name => "admin $_", server => $_ } } ("unix", "nt");
}

# The orders a cart script recorded: number => record. Shoppers chose the names, addresses
# and products; an older cart recorded what it was sent, so hostile ones are among them.
my %orders = (
    "1001" => "1001|Jane Doe|$mailed|Sun Sep  9 01:46:40 UTC 2001|Order received. Clearance waiting."
        . "|Blue mug (M-1) x 2 at 12.50;Green tea (T-2) x 1 at 4.00|",
    "1002.5" => "1002.5|Jane $marker Doe|jane.doe\@example.org|Mon Sep 10 09:00:00 UTC 2001"
        . "|Paid $marker;Shipped|Blue mug $marker (M-$marker) x 1 at 12.50|",
    "o$marker" => "o$marker|$marker|$marker\@example.org|$marker|$marker|$marker;$marker|",
    "1003" => "1003|Mallory|-oQ/tmp/x\@a|Tue Sep 11 10:00:00 UTC 2001|Order received.|x|",
    "1004" => "1004|Mallory|a\@b;id|Tue Sep 11 10:00:00 UTC 2001|Order received.|x|",
    "1005" => "1005|Short record",
);
my @order_numbers = (keys(%orders), "9999");
my @order_attacks = ("../salesadm.cgi", "../../outside/target.txt", "..", ".", ".lock",
    ".htaccess", "orders.txt", "supply.txt", "/etc/passwd", "1001/", "1001\0x", "./1001",
    "1001\n", "*", "1001 ", "-f");

# The stock list as the script writes it, with a line edited by hand.
my $supply = "M-1|<Font Color=Green><B>In Stock</B></Font>|\n"
    . "M-$marker|<Font Color=Red><B>Out of Stock</B></Font>|\n"
    . "T-2|edited by hand $marker <B>soon</B>|\n";
my @stock_states = map { "<Font Color_$_->[0]><B>$_->[1]</B></Font>" }
    (["Green", "In Stock"], ["Red", "Out of Stock"], ["Blue", "Shipment Waiting"],
     ["Magenta", "Special Order Item"]);

sub write_admin {
    my ($v, $dir) = @_;
    my $ini = "$dir/program/trolvane.ini";
    my $www = "$dir/www";
    my $orders = "$dir/orders";
    run_or_die($opt{cli}, "--settings", $ini, "settings", "set",
        "UnixMailProgram=$dir/bin/mailer", "PerlProgram=/usr/bin/perl",
        "QueryEmail=info\@shop.example", "Owner_name=Trolvane Teas",
        "QueryPhone=01 22", "QueryFax=01 23");
    write_file("$dir/program/password", "$owner_password\n");
    run_or_die($opt{cli}, "--settings", $ini, "admin", "-o", "$www/salesadm.cgi",
        "--page-dir", $www, "--server", $v->{server}, "--password-file", "$dir/program/password",
        "--orders-dir", "../orders", "--session-binding", "none");
    my $seed = sub {
        my $changed = 0;
        if (!-d $orders) {
            make_path($orders);
            write_file("$orders/supply.txt", $supply);
            $changed = 1;
        }
        for my $number (sort keys %orders) {
            next if -e "$orders/$number";
            write_file("$orders/$number", "$orders{$number}\n");
            $changed = 1;
        }
        my $sessions = "$orders/.salesadm-sessions";
        my $listed = -e $sessions ? slurp($sessions) : "";
        my $live = Digest::SHA::sha256_hex($live_session);
        if (-d $orders && $listed !~ /^\Q$live\E\|/m) {
            my $now = int(time());
            write_file($sessions, $listed . "$live|$now|$now|*\n"
                . Digest::SHA::sha256_hex($stale_session) . "|1000|1000|*\n");
            chmod(0600, $sessions);
            $changed = 1;
        }
        # Now and then the orders directory is not there at all.
        if (chance(0.02)) {
            remove_tree($orders);
            $changed = 1;
        }
        return $changed;
    };
    $seed->();
    return { script => "$www/salesadm.cgi", own => [$orders], before_request => $seed };
}

sub order_number {
    return chance($hostility) ? pick(@order_attacks, attack()) : pick(@order_numbers);
}

# The fields of each action as the administration page and the script's own forms post them;
# the stock form's fields by position, the password or the session token last.
sub admin_fields {
    my ($action) = @_;
    my @fields = (sc_action => $action);
    if ($action eq "stock_take_alter") {
        my $listed = int(rand(5));
        for my $i (1 .. $listed) {
            push(@fields, "catNo$i" => value("M-1", "T-2", "M-$marker"), "stock$i" => value(@stock_states));
        }
        push(@fields, "catNo$_" => (chance(0.7) ? "" : value("N-1", "N-$marker"))) for $listed .. $listed + 5;
    } elsif ($action ne "stock_take" && $action ne "pending_orders") {
        push(@fields, orderNo => order_number());
    }
    if ($action eq "update_database") {
        push(@fields, order_status => value("Shipped $marker", "Paid;\r\nShipped", "$marker\nnext line"),
            recordDate => value("Yes", ""), sendMail => value("Yes", "Yes", ""),
            changeOrdStatusMsg => text_value());
    }
    return (@fields, chance(0.5)
        ? (owner_password => value($owner_password, $owner_password, "wrong $marker"))
        : (session => value($live_session, $live_session, $stale_session, "0" x 32, "")));
}

sub admin_request {
    my ($v) = @_;
    $hostility = pick(0, 0.05, 0.2, 0.5, 0.9);
    my @fields = admin_fields(value(qw(ordr_status update_database update_database
        display_change_status delete_order_by_vendor stock_take stock_take_alter stock_take_alter
        pending_orders sign_out)));
    push(@fields, pick(qw(orderNo order_status changeOrdStatusMsg zz)) => attack()) while chance($hostility / 2);
    my $request = posted(mutated(body_of(@fields)), chance($hostility) ? attack() : undef);
    $request->{remote_addr} = chance($hostility) ? attack() : pick(@client_addresses);
    return $request;
}

push(@targets, {
    name => "admin",
    variants => \&admin_variants,
    write => \&write_admin,
    request => \&admin_request,
    # The customer's notification goes to the recorded address alone, never an option.
    mail_arguments_ok => sub {
        my ($v, $program, @args) = @_;
        return $v->{server} eq "unix" && @args == 1 && $args[0] !~ /^-/ && $args[0] !~ /\s/;
    },
    response_headers => qr/^(Cache-Control: no-store|X-Frame-Options: DENY|Content-Security-Policy: frame-ancestors 'none'|Content-type: text\/html; charset=windows-1252|Status: (400|403|405|413) [A-Za-z ]+|Allow: POST)$/,
    mail_headers => [qw(From To Subject Date Message-ID MIME-Version Content-Type Content-Transfer-Encoding)],
});

# --- files ----------------------------------------------------------------------------------

sub write_file {
    my ($path, $bytes) = @_;
    open(my $f, ">:raw", $path) or die "$path: $!";
    print $f $bytes;
    close($f) or die "$path: $!";
}

sub slurp {
    my ($path) = @_;
    open(my $f, "<:raw", $path) or return undef;
    local $/;
    my $bytes = <$f>;
    return defined $bytes ? $bytes : "";
}

sub run_or_die {
    my (@command) = @_;
    my $output = qx{@{[ join(" ", map { quotemeta } @command) ]} 2>&1};
    die "random_requests: @command failed:\n$output" if $? != 0 && !$stopped;
}

# Every entry under `dir` (not following links) by path: kind, mode, size, times and inode,
# enough to see any write, chmod, replacement or removal.
sub snapshot {
    my ($dir, $filter) = @_;
    my %entries;
    my @todo = ($dir);
    while (defined(my $path = shift(@todo))) {
        my @st = Time::HiRes::lstat($path) or next;
        # A folder's own times change with its entries, which are compared one by one.
        my $folder = -d _;
        $entries{$path} = join(":", $folder ? @st[1, 2] : @st[1, 2, 7, 9, 10]) if $path ne $dir;
        next unless $folder;
        opendir(my $d, $path) or next;
        for my $name (readdir($d)) {
            next if $name eq "." || $name eq "..";
            next if $path eq $dir && $filter && !$filter->($name);
            push(@todo, "$path/$name");
        }
    }
    return \%entries;
}

# --- running one request ----------------------------------------------------------------------

# The script runs under a fork server (cgi_fork_server.pl): compiled once under perl -w, each
# request in a process of its own forked from it, as a CGI server would run it (environment,
# standard input and output) but without starting perl and compiling every time. What the
# server cannot see, a name used only once, perl -wc sees when the variant starts.
sub start_script {
    my ($script) = @_;
    my @perl = ($perl, "-w", "-I$source/tests/scripts", "-MFixedClock", "-MLocalMailers");
    my $pid = open2(my $answers, my $requests, @perl, "$here/cgi_fork_server.pl", $script);
    return { pid => $pid, answers => $answers, requests => $requests };
}

sub stop_script {
    my ($server) = @_;
    close($server->{requests});
    waitpid($server->{pid}, 0);
}

# Perl's messages when it compiles the script on its own.
sub compile_messages {
    my ($script) = @_;
    my $output = qx{@{[ join(" ", map { quotemeta } ($perl, "-wc", "-I$source/tests/scripts",
        "-MFixedClock", $script)) ]} 2>&1};
    return grep { $_ ne "$script syntax OK" } split(/\n/, $output);
}

# Runs one request; returns exit status, output and error output.
sub run_request {
    my ($server, $dir, $req, $env) = @_;
    my $run = "$dir/run";
    write_file("$run/body", $req->{body});
    write_file("$run/env", join("", map { "$_=$env->{$_}\0" } sort keys %$env));
    print { $server->{requests} } "$run\n";
    my $status = readline($server->{answers});
    return ("stopped", "", "") if !defined $status && $stopped;
    die "random_requests: the fork server ended\n" unless defined $status;
    chomp($status);
    return ($status, slurp("$run/out"), slurp("$run/err"));
}

sub request_environment {
    my ($script, $dir, $req) = @_;
    my %env = (
        PATH => "$traps:$dir/bin:/usr/bin:/bin", HOME => "$dir/home", LANG => "C",
        GATEWAY_INTERFACE => "CGI/1.1", SERVER_PROTOCOL => "HTTP/1.1", REQUEST_METHOD => "POST",
        SCRIPT_NAME => "/" . basename($script), SERVER_NAME => "shop.example",
        REMOTE_ADDR => "127.0.0.1", DOCUMENT_ROOT => "$dir/www",
        CONTENT_TYPE => "application/x-www-form-urlencoded");
    $env{CONTENT_LENGTH} = $req->{content_length} if defined $req->{content_length};
    # A web server takes request headers up to some kilobytes.
    $env{HTTP_COOKIE} = $req->{cookie} if defined $req->{cookie};
    $env{HTTP_REFERER} = $req->{referer} if defined $req->{referer};
    $env{REMOTE_HOST} = $req->{remote_host} if defined $req->{remote_host};
    $env{REMOTE_ADDR} = $req->{remote_addr} if defined $req->{remote_addr};
    # Environment values cannot hold a NUL byte.
    for (values %env) {
        s/\0//g;
        $_ = substr($_, 0, 16384);
    }
    return \%env;
}

# --- checks ---------------------------------------------------------------------------------

# The tags of a page where a request value stands outside a quoted attribute value: a tag
# the request made, or an attribute it added. Each by its name.
sub unescaped_in_page {
    my ($body) = @_;
    my @found;
    while ($body =~ /<([^<>]*)>?/g) {
        my $raw = $1;
        (my $tag = $raw) =~ s/"[^"]*"|'[^']*'//g;
        push(@found, $raw =~ /^\s*([\w\/!-]*)/ ? $1 : "") if $tag =~ /trvq/;
    }
    return @found;
}

# Perl's message as a kind of failure: the line becomes the routine it is in, and a value
# quoted from the request becomes "...", so that one fault in every variant is one kind.
sub message_kind {
    my ($line, $routines) = @_;
    $line =~ s/^Argument ".*" isn't numeric/Argument "..." isn't numeric/s;
    $line =~ s/\Q$marker\E/MARKER/g;
    $line =~ s{ at \S+ line (\d+)(?:, <\w+> (?:line|chunk) \d+)?\.?$}{
        my $n = $1;
        my ($in) = grep { $_->[1] <= $n && $n <= $_->[2] } @$routines;
        $in ? " in $in->[0]" : " outside the routines";
    }e;
    $line =~ s/ (in \w+|outside the routines)$// if $line =~ /^Name "[^"]+" used only once/;
    return substr($line, 0, 200);
}

# Where each routine of a script starts and ends: "sub NAME {" up to the first "}" in the
# first column.
sub routines_of {
    my ($script) = @_;
    my (@routines, $open);
    my $n = 0;
    for my $line (split(/\n/, slurp($script))) {
        $n++;
        if ($line =~ /^sub (\w+)/) {
            $open = [$1, $n, $n];
            push(@routines, $open);
        } elsif ($open && $line =~ /^\}/) {
            $open->[2] = $n;
            undef $open;
        }
    }
    return \@routines;
}

sub check_response {
    my ($target, $status, $out, $err, $routines, $fail) = @_;
    $fail->("perl was stopped after 30 seconds") if $status eq "timeout";
    if ($status ne "timeout" && $status != 0) {
        $fail->($status & 127 ? "perl was killed by signal " . ($status & 127)
                              : "perl exited with status " . ($status >> 8));
    }
    $fail->("perl: " . message_kind($_, $routines)) for split(/\n/, $err);
    my ($head, $body) = split(/\n\n/, $out, 2);
    return unless defined $head && length $head;
    for my $line (split(/\n/, $head)) {
        $fail->("a response header line the script does not make: " . substr($line, 0, 30))
            unless $line =~ $target->{response_headers};
    }
    $fail->("a request value outside quotes in a tag: <$_ ...>") for unescaped_in_page($body // "");
}

# A mail's header block (up to the first empty line) must hold only the script's header
# names, each once; a line of another form is a header made from a request value.
sub check_mail {
    my ($target, $v, $call, $message, $fail) = @_;
    my @call = split(/\n/, $call, -1);
    pop(@call) if @call && $call[-1] eq "";
    my ($program, @args) = @call;
    # The record holds one argument a line: an argument with a line break reads as two.
    $fail->("the mail program got arguments the script does not give, or one with a line break")
        unless $target->{mail_arguments_ok}->($v, $program, @args);
    my ($head) = split(/\n\n/, $message, 2);
    my %allowed = map { $_ => 1 } @{$target->{mail_headers}};
    my %seen;
    for my $line (split(/\n/, $head // "")) {
        my ($name) = $line =~ /^([\w-]+): /;
        if (!defined $name || !$allowed{$name}) {
            $fail->("a mail header line from the request: " . substr($line, 0, 30));
        } elsif ($seen{$name}++) {
            $fail->("a mail header given twice: $name");
        }
    }
    $fail->("a mail with no To header") unless $seen{To};
}

# Files other programs keep in the temporary folder, named as a request might name its cart
# copy: a file, a link to a file outside, and a folder.
sub plant_decoys {
    my ($dir) = @_;
    my $tmp = "/tmp/$tmp_prefix";
    write_file("$dir/outside/target.txt", "another program's file\n");
    write_file("${tmp}decoy-file", "another program's file\n");
    unlink("${tmp}decoy-link");
    symlink("$dir/outside/target.txt", "${tmp}decoy-link") or die "symlink: $!";
    make_path("${tmp}decoy-dir");
    write_file("${tmp}decoy-dir/inside", "another program's file\n");
}

# What one request changed, as failures. The changes allowed are to the script's own files
# (written, never removed), anything inside its own folders, and the cart copy named by this
# request's REMOTE_HOST where no other program's file stood.
sub check_files {
    my ($dir, $own, $req, $before, $after, $fail) = @_;
    my $host = $req->{remote_host};
    my %decoys = map { ("/tmp/$tmp_prefix$_" => 1) } qw(decoy-file decoy-link decoy-dir decoy-dir/inside);
    my @changed = grep { !defined $after->{$_} || $after->{$_} ne $before->{$_} } keys %$before;
    push(@changed, grep { !exists $before->{$_} } keys %$after);
    for my $path (sort @changed) {
        my ($was, $now) = ($before->{$path}, $after->{$path});
        my $what = !defined $was ? "created" : !defined $now ? "removed" : "changed";
        next if grep { $path eq $_ && $what ne "removed" || index($path, "$_/") == 0 } @$own;
        # The cart script's count of acknowledgements, named after the script, with no orders
        # folder to keep it in.
        next if $path =~ m{^/tmp/\.acknowledged-[0-9a-f]{32}$} && defined $now
            && S_ISREG((split(/:/, $now))[1]);
        # The copy is named after the host in hexadecimal, so no host can name another file.
        my $is_copy = defined $host && $host ne "" && $path eq "/tmp/sc-cart-" . unpack("H*", $host)
            && !$decoys{$path};
        next if $is_copy && (!defined $now || S_ISREG((split(/:/, $now))[1]));
        (my $shown = $path) =~ s/^\Q$dir\E/VARIANT/;
        $fail->("a file $what outside the script's own: $shown");
    }
}

# Removes the cart copies the requests made in the temporary folder and the files they made
# in the script's own folders (keeping the folders themselves). True when anything went.
sub tidy {
    my ($written) = @_;
    opendir(my $tmp, "/tmp") or return 0;
    my @gone = map { "/tmp/$_" } grep { index($_, $copy_prefix) == 0 } readdir($tmp);
    closedir($tmp);
    for my $own (grep { -d } @{$written->{own}}) {
        opendir(my $d, $own) or next;
        push(@gone, map { "$own/$_" } grep { !/^\.\.?$/ } readdir($d));
        closedir($d);
    }
    remove_tree(@gone);
    return scalar(@gone);
}

# --- the run --------------------------------------------------------------------------------

sub trap_programs {
    make_path($traps);
    for my $name (@trap_names) {
        write_file("$traps/$name", "#!/bin/sh\necho \"\$0 \$*\" >> '$trap_log'\n");
        chmod(0755, "$traps/$name");
    }
}

sub mail_programs {
    my ($dir) = @_;
    # The stand-in mail program, also under the names a Windows NT script runs.
    for my $name (qw(mailer postmail blat)) {
        run_or_die("$source/tests/support/cgi-server", "mailer", "$dir/bin/$name",
            "--record", "$dir/mails");
    }
}

my %failures;    # kind => { count, variant (the first it was seen in), repeat (how to see it again) }
my $failure_count = 0;

sub keep_failure {
    my ($dir, $script, $req, $env, $status, $out, $err) = @_;
    my $n = ++$failure_count;
    my $keep = "$work/failures/$n";
    make_path($keep);
    write_file("$keep/body", $req->{body});
    write_file("$keep/out", $out);
    write_file("$keep/err", $err);
    local $Data::Dumper::Useqq = 1;
    local $Data::Dumper::Sortkeys = 1;
    local $Data::Dumper::Terse = 1;
    write_file("$keep/repeat.pl", "#!/usr/bin/perl\n# Repeats a request that failed; prints the response.\n"
        . "%ENV = %{ " . Dumper($env) . " };\n"
        . "chdir(" . Dumper(dirname($script)) . ") or die \$!;\n"
        . "open(STDIN, '<', " . Dumper("$keep/body") . ") or die \$!;\n"
        . "exec(" . join(", ", map { Dumper($_) } ($perl, "-w", "-I$source/tests/scripts",
            "-MFixedClock", "-MLocalMailers", $script)) . ");\n");
    return $keep;
}

# A web server gives a CGI program a bounded amount of memory; so does this driver, to every
# program it starts.
run_or_die("prlimit", "--pid", $$, "--as=1000000000");
# A run stopped with Ctrl-C or kill ends after the request in progress and still reports.
$SIG{INT} = $SIG{TERM} = sub { $stopped = 1; };
trap_programs();
my $all_requests = 0;
my $started = time();
for my $target (grep { $wanted{$_->{name}} } @targets) {
    for my $v ($target->{variants}->()) {
        last if $stopped;
        (my $dirname = $v->{name}) =~ tr/ /-/;
        my $dir = "$work/$dirname";
        remove_tree($dir);
        make_path(map { "$dir/$_" } qw(www program bin mails run home outside));
        mail_programs($dir);
        my $written = $target->{write}->($v, $dir);
        my $script = $written->{script};
        my $routines = routines_of($script);
        for my $message (compile_messages($script)) {
            my $f = $failures{"$target->{name}: perl -wc: " . message_kind($message, $routines)}
                //= { count => 0, repeat => "perl -wc $script", variant => $v->{name} };
            $f->{count}++;
        }
        my $server = start_script($script);
        # Each variant starts with a temporary folder that holds only the other programs' files.
        opendir(my $tmp, "/tmp") or die "/tmp: $!";
        remove_tree(map { "/tmp/$_" }
            grep { !/^\.\.?$/ && (index($_, $tmp_prefix) == 0 || index($_, $copy_prefix) == 0) }
            readdir($tmp));
        closedir($tmp);
        plant_decoys($dir);
        unlink($trap_log, $pwned);

        my $watched_tmp = sub {
            !$tmp_prefix || index($_[0], $tmp_prefix) == 0 || index($_[0], $copy_prefix) == 0
        };
        my $tree_filter = sub { $_[0] ne "mails" && $_[0] ne "run" };
        my $state = sub { +{ %{snapshot($dir, $tree_filter)}, %{snapshot("/tmp", $watched_tmp)} } };
        my $before = $state->();
        my $mails_seen = 0;
        my ($count, $variant_failures) = (0, 0);
        my $variant_started = time();
        while (!$stopped && (defined $opt{seconds} ? time() - $variant_started < $opt{seconds}
                                                   : $count < $opt{requests})) {
            # What the requests leave behind (cart copies, recorded orders) is cleared now and
            # then, so that watching the folders stays as quick as it was at the start.
            my $tidied = $count % 250 == 0 && $count > 0 && tidy($written);
            my $seeded = $written->{before_request} && $written->{before_request}->();
            $before = $state->() if $tidied || $seeded;
            my $req = $target->{request}->($v);
            my $env = request_environment($script, $dir, $req);
            my ($status, $out, $err) = run_request($server, $dir, $req, $env);
            last if $stopped;    # Ctrl-C reaches the script as well
            $count++;

            my @kinds;
            my $fail = sub { push(@kinds, $_[0]) };
            check_response($target, $status, $out, $err, $routines, $fail);
            while (-e "$dir/mails/" . ($mails_seen + 1) . ".call") {
                $mails_seen++;
                check_mail($target, $v, slurp("$dir/mails/$mails_seen.call"),
                    slurp("$dir/mails/$mails_seen.msg") // "", $fail);
            }
            my $after = $state->();
            check_files($dir, $written->{own}, $req, $before, $after, $fail);
            if (-s $trap_log) {
                $fail->("a program was run from the request: " . (split(/\n/, slurp($trap_log)))[0]);
                unlink($trap_log);
            }
            $fail->("the marker file was created") if -e $pwned;
            if (@kinds) {
                $variant_failures++;
                my %once = map { $_ => 1 } @kinds;
                my $kept;
                for my $kind (sort keys %once) {
                    my $f = $failures{"$target->{name}: $kind"} //= { count => 0 };
                    $f->{count}++;
                    next if $f->{repeat};
                    $kept //= keep_failure($dir, $script, $req, $env, $status, $out, $err);
                    @$f{qw(repeat variant)} = ("$kept/repeat.pl", $v->{name});
                }
                # Put back what a failing request spoiled, so the next one is judged alone.
                unlink($pwned);
                plant_decoys($dir);
                $after = $state->();
            }
            $before = $after;
            printf("%-52s %6d requests so far, %d failed\n", $v->{name}, $count, $variant_failures)
                if $count % 1000 == 0;
        }
        stop_script($server);
        last if $stopped && !$count;
        $all_requests += $count;
        my $seconds = time() - $variant_started;
        printf("%-52s %6d requests in %6.1f s (%5.1f/s), %d failed\n", $v->{name}, $count,
            $seconds, $count / ($seconds || 1), $variant_failures);
    }
}

printf("%d requests in %.0f s, seed %d%s\n", $all_requests, time() - $started, $opt{seed},
    $stopped ? " (stopped early)" : "");
if (%failures) {
    print "Failures by kind (count, first in):\n";
    for my $kind (sort { $failures{$b}{count} <=> $failures{$a}{count} || $a cmp $b } keys %failures) {
        my $f = $failures{$kind};
        printf("%7d  %s\n         first: %s (%s)\n", $f->{count}, $kind, $f->{variant}, $f->{repeat});
    }
    exit(1);
}
print "No failures.\n";
exit(0);
