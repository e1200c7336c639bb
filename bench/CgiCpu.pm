# What the benchmarks of the scripts share: running trolvane-cli to write a shop, and the
# processor time of one run of a program as a CGI server runs it.
package CgiCpu;

use strict;
use warnings;
use Exporter qw(import);
use POSIX qw(_exit);

our @EXPORT_OK = qw(run_or_die cpu_of);

# Runs a command (a list, or one line for the shell); dies when it fails.
sub run_or_die {
    my (@command) = @_;
    system(@command) == 0 or die "$0: @command failed\n";
}

# The user and system time, in seconds, of one run of `command` (an array of words) with
# exactly the environment `env` (a hash), `body` on its standard input and its output thrown
# away, in the folder `dir`. Dies when the program fails.
sub cpu_of {
    my ($dir, $env, $command, $body) = @_;
    open(my $in, ">", "$dir/body") or die "$dir/body: $!";
    print $in $body;
    close($in);
    my @before = times;
    my $pid = fork() // die "fork: $!";
    if (!$pid) {
        %ENV = (%$env, CONTENT_LENGTH => length($body));
        chdir($dir);
        open(STDIN, "<", "$dir/body");
        open(STDOUT, ">", "/dev/null");
        open(STDERR, ">", "/dev/null");
        exec(@$command) or _exit(127);
    }
    waitpid($pid, 0);
    die "$0: @$command failed\n" if $?;
    my @after = times;
    return ($after[2] - $before[2]) + ($after[3] - $before[3]);
}

1;
