# Loaded into a cart script under test (PERL5OPT=-MFixedClock, with this folder
# on PERL5LIB) to give the script a clock the test chooses:
#
#   TROLVANE_TEST_TIME  what `time` returns (seconds since 1970)
#   TROLVANE_TEST_DATE  what `/bin/date` prints, e.g. "Thu Dec  3 10:11:12 UTC 2026"
#
# It also turns the script's closing `sleep(1)` into no wait, so that a request
# takes milliseconds. Nothing else of the script changes.
package FixedClock;

BEGIN {
    *CORE::GLOBAL::time = sub () {
        defined $ENV{TROLVANE_TEST_TIME} ? $ENV{TROLVANE_TEST_TIME} : CORE::time();
    };
    *CORE::GLOBAL::sleep = sub (;$) { 0 };
    *CORE::GLOBAL::readpipe = sub {
        my ($command) = @_;
        return "$ENV{TROLVANE_TEST_DATE}\n"
            if defined $ENV{TROLVANE_TEST_DATE} && $command eq '/bin/date';
        return CORE::readpipe($command);
    };
}

1;
