# Loaded into a script under test (PERL5OPT=-MLocalMailers, with this folder on PERL5LIB).
# When TROLVANE_TEST_MAILERS names a folder, the script's search for another mail program
# after a failed mail asks a locator that looks in that folder alone, so that the mail
# programs the machine has installed (a system sendmail) take no part in the test.
package LocalMailers;

use Cwd qw(abs_path);
use File::Basename qw(dirname);

# The stand-in locator lies beside this module.
my $locator = dirname(abs_path(__FILE__)) . "/local-whereis";

INIT {
    if (defined $ENV{TROLVANE_TEST_MAILERS}) {
        no warnings 'redefine';
        *main::find_whereis = sub { $main::whereis = $locator; };
    }
}

1;
