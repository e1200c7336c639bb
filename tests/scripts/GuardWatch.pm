# Loaded into an administration script under test (PERL5OPT=-MGuardWatch, with this folder
# on PERL5LIB) to watch its waits: while `sleep` waits, a file "sleeping.PID" stands in the
# folder TROLVANE_WATCH_DIR names, and a file "held.PID" is left there when the process
# holds a lock (as /proc/locks lists them) while it waits. The wait itself is real.
package GuardWatch;

BEGIN {
    *CORE::GLOBAL::sleep = sub (;$) {
        my ($seconds) = @_;
        my $dir = $ENV{TROLVANE_WATCH_DIR};
        return CORE::sleep($seconds) unless defined $dir;
        if (open(my $locks, "<", "/proc/locks")) {
            # "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
            if (grep { (split(' ', $_))[4] eq $$ } <$locks>) {
                open(my $held, ">", "$dir/held.$$") and close($held);
            }
            close($locks);
        }
        open(my $mark, ">", "$dir/sleeping.$$") and close($mark);
        my $slept = CORE::sleep($seconds);
        unlink("$dir/sleeping.$$");
        return $slept;
    };
}

1;
