#!/usr/bin/perl -w
# Runs one CGI script for many requests, quickly: the script is compiled once (under -w, as
# this program runs) and every request runs in a process of its own forked from the compiled
# script, so each starts at the script's first statement with nothing of another request.
# What a request costs is then the script's own work, not starting perl and compiling.
#
#   perl -w [-MModule]... cgi_fork_server.pl SCRIPT
#
# One line on standard input per request: a folder holding "env" (NAME=VALUE records, each
# ended by a NUL byte) and "body" (standard input of the request). The server writes the
# request's standard output and error to "out" and "err" there and answers with a line: the
# wait status of the request's process, or "timeout" when it was stopped after 30 seconds.
#
# A compiled string is not checked for names used only once, as a script file is: whoever
# starts the server checks the script with perl -wc first.
#
# The server's own names live in a package of their own, so that nothing it imports (a
# sleep or time of Time::HiRes) stands in for what the script calls in package main. No
# strict or warnings pragma here: it would reach into the script's code, whose warnings are
# to be those of perl -w.
package CgiForkServer;

use File::Basename qw(dirname);
use POSIX qw(WNOHANG _exit);
use Time::HiRes qw(time sleep);

my $script = $ARGV[0] or die "usage: cgi_fork_server.pl SCRIPT\n";
open(my $source, "<:raw", $script) or die "$script: $!\n";
my $code = do { local $/; <$source> };
close($source);
chdir(dirname($script)) or die "$script: $!\n";
$0 = $script;

# The script's named routines are defined now; its statements outside them become $main.
# The line directive keeps the script's own name and line numbers in perl's messages.
# What stands after __END__ is the script's DATA, as perl gives it to a script it runs.
my ($body, $data) = split(/^__END__\r?\n/m, $code, 2);
open(main::DATA, "<", \$data) or die "$script: $!\n" if defined($data);
my $main = eval "package main; sub {\n#line 1 \"$script\"\n$body\n}";
die "$script: $@" unless $main;
# The search for another mail program stays with the test's stand-ins (LocalMailers.pm).
LocalMailers::confine() if defined &LocalMailers::confine;

$| = 1;
while (defined(my $run = <STDIN>)) {
    chomp($run);
    my $pid = fork() // die "fork: $!";
    if (!$pid) {
        open(my $env, "<:raw", "$run/env") or _exit(126);
        my $records = do { local $/; <$env> };
        close($env);    # or perl's messages would name it as the file last read
        %ENV = map { split(/=/, $_, 2) } split(/\0/, $records);
        open(STDIN, "<", "$run/body") or _exit(126);
        open(STDOUT, ">", "$run/out") or _exit(126);
        open(STDERR, ">", "$run/err") or _exit(126);
        $main->();
        exit(0);
    }
    my $deadline = time() + 30;
    my $status;
    while (1) {
        if (waitpid($pid, WNOHANG) == $pid) { $status = $?; last; }
        if (time() > $deadline) { kill("KILL", $pid); waitpid($pid, 0); $status = "timeout"; last; }
        sleep(0.001);
    }
    print("$status\n");
}
