# Loaded into a cart script being measured (perl -MNoPause) to turn its closing sleep(1) into
# no wait, so that a request's time is the script's own work. Nothing else changes.
package NoPause;

BEGIN {
    *CORE::GLOBAL::sleep = sub (;$) { 0 };
}

1;
