# Loaded into a script under test (PERL5OPT=-MLocalMailers, with this folder on PERL5LIB).
# The script's search for another mail program after a failed mail asks a locator that looks
# in the folder TROLVANE_TEST_MAILERS names alone, and finds nothing when it names none, so
# that the mail programs the machine has installed (a system sendmail) never take part.
package LocalMailers;

use Cwd qw(abs_path);
use File::Basename qw(dirname);

# The stand-in locator lies beside this module.
my $locator = dirname(abs_path(__FILE__)) . "/local-whereis";

# Puts the stand-in in place of the script's own find_whereis; a host that compiles the
# script after this module's INIT (a fork server) calls it again.
sub confine {
    no warnings 'redefine';
    *main::find_whereis = sub { $main::whereis = $locator; };
}

INIT { confine(); }

1;
