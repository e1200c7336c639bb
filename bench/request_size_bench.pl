#!/usr/bin/perl
# The processor time of one request against the size of its body, 10 KB up to the largest
# body the scripts read (1 MB), for the cart script and the administration script written by
# `trolvane-cli`, with two kinds of body: "chain", one "%25" followed by "25" over and over
# (a decoder that decodes its own output again makes a new group of each), and "groups",
# nothing but "%41" groups (the most a decoder that decodes once has to do). The time a
# request takes beyond the 10 KB one should grow in proportion to the size: the last column,
# that time per kilobyte, should stay about the same from row to row.
#
#   request_size_bench.pl TROLVANE_CLI [ROUNDS]
use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Temp qw(tempdir);
use lib dirname(abs_path(__FILE__));
use CgiCpu qw(run_or_die cpu_of);

my ($cli, $rounds) = @ARGV;
die "usage: $0 TROLVANE_CLI [ROUNDS]\n" unless $cli;
$rounds ||= 10;
my $here = dirname(abs_path(__FILE__));
my $perl = $^X;
my $dir = tempdir("trolvane-size-bench-XXXXXX", TMPDIR => 1, CLEANUP => 1);

run_or_die("$cli --settings $dir/trolvane.ini settings set OrderEmail=sales\@shop.example "
    . "UnixMailProgram=/bin/true PerlProgram=$perl >/dev/null");
run_or_die("$cli --settings $dir/trolvane.ini cart -o $dir/cart.cgi --server unix >/dev/null");
run_or_die("echo 'open sesame' | $cli --settings $dir/trolvane.ini admin -o $dir/admin.cgi "
    . "--page-dir $dir --password-stdin >/dev/null");

my %request = (PATH => "/usr/bin:/bin", REQUEST_METHOD => "POST", GATEWAY_INTERFACE => "CGI/1.1",
               CONTENT_TYPE => "application/x-www-form-urlencoded", DOCUMENT_ROOT => $dir);

sub mean_cpu {
    my ($command, $body) = @_;
    my $total = 0;
    $total += cpu_of($dir, \%request, $command, $body) for 1 .. $rounds;
    return 1000 * $total / $rounds;
}

my $floor = mean_cpu([$perl, "-e", "1"], "");
printf("perl -e 1: %.2f ms (%d runs of each)\n", $floor, $rounds);
for my $script ("cart", "admin") {
    my $action = $script eq "cart" ? "disp_sc" : "pending_orders";
    for my $kind ("chain", "groups") {
        printf("\n%s script, sc_action=%s, %s\n%10s %10s %22s\n", $script, $action, $kind,
               "body", "CPU (ms)", "beyond 10 KB, per KB");
        my $base;
        for my $kilobytes (10, 30, 100, 300, 1024) {
            my $body = "sc_action=$action&x=" . ($kind eq "chain" ? "%25" : "");
            my $unit = $kind eq "chain" ? "25" : "%41";
            $body .= $unit x int(($kilobytes * 1024 - length($body)) / length($unit));
            my $ms = mean_cpu([$perl, "-I$here", "-MNoPause", "$dir/$script.cgi"], $body);
            $base //= $ms;
            printf("%7d KB %10.2f %22s\n", $kilobytes, $ms,
                   $kilobytes > 10 ? sprintf("%.4f ms", ($ms - $base) / ($kilobytes - 10)) : "");
        }
    }
}
