# Loaded into an administration script under test (PERL5OPT=-MAdminFileFaults, with
# this folder on PERL5LIB) to make its file changes slow or fail on purpose:
#
#   TROLVANE_SLOW_FILES   seconds to wait before every rename and unlink, so that two
#                         requests started together overlap in their changes
#   TROLVANE_FAIL_UNLINK  when set, unlink deletes nothing and reports failure
#   TROLVANE_FAIL_RENAME  when set, rename renames nothing and reports failure
#
# Nothing else of the script changes.
package AdminFileFaults;

BEGIN {
    *CORE::GLOBAL::rename = sub ($$) {
        select(undef, undef, undef, $ENV{TROLVANE_SLOW_FILES}) if $ENV{TROLVANE_SLOW_FILES};
        return 0 if $ENV{TROLVANE_FAIL_RENAME};
        return CORE::rename($_[0], $_[1]);
    };
    *CORE::GLOBAL::unlink = sub (@) {
        select(undef, undef, undef, $ENV{TROLVANE_SLOW_FILES}) if $ENV{TROLVANE_SLOW_FILES};
        return 0 if $ENV{TROLVANE_FAIL_UNLINK};
        return CORE::unlink(@_);
    };
}

1;
