// The owner's sign-in: the owner gives the password once and then carries a random session
// token, $session, that the script's pages hold in place of the password. The sessions, the
// turns of the password checks and the wrong passwords of each client are kept in files of
// the orders directory, 0600, changed under a lock of their own that no request holds for
// longer than it takes to read and rewrite them: a password check waits for its turn and
// runs with the lock released, so the owner's session is never kept waiting by it. The token
// comes from /dev/urandom; a Windows NT script without it takes two GUIDs from
// Win32::GuidGen (random GUIDs, made by the system's random source) through SHA-256.
#include "admin/admin_guard.h"

#include "admin/admin_password.h"
#include "cgi/perl_quote.h"
#include "core/encoding.h"

namespace trolvane::admin {

namespace {

// Emits the file helpers that the rest of the sign-in stands on. GuardLock blocks until the
// present holder closes GUARD, and it locks a file of its own because WriteGuardLines empties the
// data file as it opens it. So each read and the rewrite that follows belong under one lock.
// GuardLines gives an empty list for a file it cannot open, which makes a missing file mean no
// sessions or no records. ClientNetwork strips a ::ffff: prefix, so both spellings of an IPv4
// address share one record, and clients it cannot identify all share the record "unknown".
void writeGuardFiles(const ScriptWriter& w) {
    w.out.block(R"PL(
# The owner's sign-in. The sessions (SHA-256 of each token, the time it was last used,
# the time it began and the client it began at) and the password checks (the last turn
# given out, then for each client the time until which it is refused and the times of
# its recent wrong passwords) are kept in files of the orders directory that only the
# script's user may read, changed under a lock of their own.
sub GuardLock {
    require Fcntl;
    my $mask = umask(077);
    my $locked = open(GUARD, ">>", "$ordersDir/.salesadm-guard.lock") && flock(GUARD, Fcntl::LOCK_EX());
    umask($mask);
    return $locked;
}

sub GuardLines {
    my ($file) = @_;
    return () unless open(my $in, "<", "$ordersDir/$file");
    my @lines = <$in>;
    close($in);
    chomp(@lines);
    return @lines;
}

# Rewrites one of the sign-in files in place, which the lock makes safe.
sub WriteGuardLines {
    my ($file, @lines) = @_;
    my $mask = umask(077);
    my $opened = open(my $out, ">", "$ordersDir/$file");
    umask($mask);
    return 0 unless $opened;
    my $done = chmod(0600, "$ordersDir/$file") && (print $out map { "$_\n" } @lines);
    return close($out) && $done;
}

# The client a request comes from: an IPv4 address as it is, an IPv6 address by its /64
# network, which one subscriber commonly has whole.
sub ClientNetwork {
    my $address = $ENV{'REMOTE_ADDR'};
    return "unknown" unless defined($address);
    return $1 if $address =~ /^(?:::ffff:)?([0-9]{1,3}(?:\.[0-9]{1,3}){3})$/i;
    return "unknown" unless $address =~ /^[0-9A-Fa-f:.]{2,45}$/ && eval { require Socket; 1 };
    my $bytes = Socket::inet_pton(Socket::AF_INET6(), $address);
    return defined($bytes) && length($bytes) == 16 ? unpack("H16", $bytes) . "::/64" : "unknown";
}

)PL");
}

// Emits the session checks, which expect the caller to hold GuardLock. A session is one line,
// hash|used|began|client, and only the token's hash is stored. With an idle limit of 600, a
// session last used at 1000 is live through 1600 and gone at 1601. SessionInUse walks every live
// line without stopping at a match, because it collects the others to write back. The rewrite
// happens only after a match and drops expired lines on the way; if it fails, the session counts
// as not in use.
void writeSessions(const ScriptWriter& w) {
    // Decides when the script is written whether the address comparison is in it at all.
    // StartSession records the client either way, so the session lines have the same four fields
    // under both settings.
    const bool bound = w.options.sessionBoundToAddress;
    w.out.block(R"PL(
# The sessions that have been neither idle for longer than the limit nor open for longer
# than a working day; a line of another form ends its session.
sub LiveSessions {
    my ($now) = @_;
    return grep {
        my ($hash, $used, $began, $client) = split(/\|/, $_, -1);
        defined($client) && $used =~ /^\d{1,12}$/ && $began =~ /^\d{1,12}$/
            && $used + {{idle}} >= $now && $began + {{lifetime}} >= $now
    } &GuardLines(".salesadm-sessions");
}

# Whether $session is the token of a live session; its idle time starts again.
{{boundComment}}sub SessionInUse {
    my ($now) = @_;
    return 0 unless $session =~ /^[0-9a-f]{32}$/ && eval { require Digest::SHA; 1 };
    my $hash = Digest::SHA::sha256_hex($session);
    my $client = &ClientNetwork;
    my $found = 0;
    my @kept = ();
    foreach my $line (&LiveSessions($now)) {
        my ($known, $used, $began, $boundTo) = split(/\|/, $line, -1);
        if (&SameText($known, $hash){{boundTest}}) {
            $found = 1;
            $used = $now;
        }
        push(@kept, "$known|$used|$began|$boundTo");
    }
    return $found && &WriteGuardLines(".salesadm-sessions", @kept);
}

# Ends the session of $session, if it is live.
sub EndSession {
    my ($now) = @_;
    return unless $session =~ /^[0-9a-f]{32}$/ && eval { require Digest::SHA; 1 };
    my $hash = Digest::SHA::sha256_hex($session);
    &WriteGuardLines(".salesadm-sessions",
        grep { !&SameText((split(/\|/, $_, -1))[0], $hash) } &LiveSessions($now));
}

)PL",
                {{"idle", std::to_string(kSessionIdleSeconds)},
                 {"lifetime", std::to_string(kSessionLifetimeSeconds)},
                 {"boundComment",
                  bound ? "# A session holds only at the client address it began at.\n" : ""},
                 {"boundTest", bound ? " && $boundTo eq $client" : ""}});
}

// Emits RandomToken and StartSession in three pieces, because the Windows fallback sits inside the
// body of RandomToken; the pieces share $bytes and must stay in this order. A failed or short read
// leaves fewer than 16 bytes, and the length test at the end turns that into an empty token. The
// 32 hex digits are the form that SessionInUse and EndSession demand before they look a token up.
void writeRandomToken(const ScriptWriter& w) {
    w.out.block(R"PL(
# 16 random bytes as 32 hex digits; empty when no random source can be read.
sub RandomToken {
    my $bytes = "";
    if (open(my $random, "<", "/dev/urandom")) {
        binmode($random);
        read($random, $bytes, 16);
        close($random);
    }
)PL");
    // The fallback runs only when the read above gave too little. The pattern wants two GUIDs of
    // 36 characters in braces, 76 characters in all; with anything else $bytes stays short and the
    // token comes out empty.
    if (w.options.server == ServerKind::WindowsNT)
        w.out.block(R"PL(
    # Windows has no /dev/urandom; its random GUIDs come from the system's random source.
    if (length($bytes) != 16 && eval { require Win32; require Digest::SHA; 1 }) {
        my $guids = Win32::GuidGen() . Win32::GuidGen();
        $bytes = substr(Digest::SHA::sha256($guids), 0, 16) if $guids =~ /^(\{[-0-9A-Fa-f]{36}\}){2}$/;
    }
)PL");
    // StartSession appends to the live sessions, so signing in from a second browser leaves the
    // first one signed in. The token is returned only once its line has been written.
    w.out.block(R"PL(
    return length($bytes) == 16 ? unpack("H*", $bytes) : "";
}

# Starts a session at the client's address and returns its token; empty when none could
# be started.
sub StartSession {
    my ($now) = @_;
    my $token = &RandomToken;
    return "" unless $token ne "" && eval { require Digest::SHA; 1 };
    my $line = Digest::SHA::sha256_hex($token) . "|$now|$now|" . &ClientNetwork;
    return &WriteGuardLines(".salesadm-sessions", &LiveSessions($now), $line) ? $token : "";
}

)PL");
}

// A page that ends the request: its heading in red and a paragraph.
void writeGuardPage(const ScriptWriter& w, std::string_view name, std::string_view title,
                    const std::string& text) {
    // The title is quoted here, but the text must arrive already passed through perlText, since
    // the callers fill numbers into it. CheckOwner calls these pages without a return after them,
    // so the exit is what stops a refused request.
    w.out.block(R"PL(
sub {{name}} {
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFC0>
<Center><Font Color=Red><h1>{{title}}</h1></Font></Center>
<Hr>
{{text}}<p>
<Hr>
</Body>
</Html>
EOT
    exit;
}

)PL",
                {{"name", name}, {"title", perlText(title)}, {"text", text}});
}

// Emits the password checks. The first line of their file is the last turn given out, and the
// others are client|until|times. With a window of 600, the times "100 700" read at 750 leave only
// 700, as 100 + 600 is already past. The split needs its -1: a client that is locked out has an
// empty list of times, and without the limit that last field would vanish, the record would be
// skipped and the refusal forgotten.
void writeCheckOwner(const ScriptWriter& w) {
    const AdminTexts& t = w.texts;
    // If the last turn was 105 and the time is 103, this request gets turn 106 and sleeps 3
    // seconds; if it was 90, it gets 103 and does not wait. The attempt that reaches the maximum
    // sets the refusal time and empties the list, yet is still checked, and a right password then
    // removes the record. The file is read again after the check because other requests may have
    // changed it while the lock was released. An empty password is refused without being counted.
    w.out.block(R"PL(
# The times of the wrong passwords of one client and until when it is refused, from the
# records of the password checks; the others' records, which still count, go to @others.
sub PasswordRecords {
    my ($client, $now, $records, $others) = @_;
    my ($until, @wrong) = (0);
    foreach my $record (@$records) {
        my ($address, $refusedUntil, $times) = split(/\|/, $record, -1);
        next unless defined($times) && $refusedUntil =~ /^\d{1,12}$/;
        my @recent = grep { /^\d{1,12}$/ && $_ + {{window}} > $now } split(/ /, $times);
        if ($address eq $client) {
            ($until, @wrong) = ($refusedUntil, @recent);
        } elsif ($refusedUntil > $now || @recent) {
            push(@$others, "$address|$refusedUntil|@recent");
        }
    }
    return ($until, @wrong);
}

# Lets the request go on only when it comes from the owner: with the token of a live
# session, or with the owner's password, which starts a session whose token the pages
# then carry in place of the password. Wrong passwords are slowed down: a client that
# gave {{max}} of them within {{window}} seconds is refused for {{lockout}} seconds, and
# across all clients at most one password is checked a second. A password is counted
# as wrong and given its turn under the lock, and checked once its turn has come with
# the lock released; a right one then clears its client's record. When the orders
# directory is missing it is made first if `$mayCreate`, as the stock list needs it.
sub CheckOwner {
    my ($mayCreate) = @_;
    &CreateOrdersDir() if $mayCreate && !-d $ordersDir;
    &Refused("{{noGuardDir}}")
        unless -d $ordersDir && &GuardLock;
    my $now = time;
    if ($session ne "") {
        my $live = &SessionInUse($now);
        close(GUARD);
        &SessionEnded unless $live;
        $signedIn = 1;
        return;
    }
    if ($owner_password eq "") {
        close(GUARD);
        &Failed_Authorization;
    }
    my $client = &ClientNetwork;
    my ($checked, @records) = &GuardLines(".salesadm-passwords");
    $checked = 0 unless defined($checked) && $checked =~ /^\d{1,12}$/;
    my @others = ();
    my ($until, @wrong) = &PasswordRecords($client, $now, \@records, \@others);
    if ($until > $now) {
        close(GUARD);
        &LockedOut;
    }
    my $turn = $checked < $now ? $now : $checked + 1;
    push(@wrong, $now);
    ($until, @wrong) = ($now + {{lockout}}) if @wrong >= {{max}};
    my $recorded = &WriteGuardLines(".salesadm-passwords", $turn, @others, "$client|$until|@wrong");
    close(GUARD);
    &Refused("{{noGuardWrite}}")
        unless $recorded;
    sleep($turn - $now) if $turn > $now;
    &Failed_Authorization unless &PasswordMatches($owner_password);
    &Refused("{{noGuardDir}}")
        unless &GuardLock;
    ($checked, @records) = &GuardLines(".salesadm-passwords");
    @others = ();
    &PasswordRecords($client, $now, \@records, \@others);
    $recorded = &WriteGuardLines(".salesadm-passwords", $checked, @others);
    $session = &StartSession(time);
    close(GUARD);
    &Refused("{{noGuardWrite}}")
        unless $recorded;
    &Refused("{{noRandom}}")
        if $session eq "";
    $signedIn = 1;
}

)PL",
                {{"max", std::to_string(kMaxWrongPasswords)},
                 {"window", std::to_string(kWrongPasswordWindow)},
                 {"lockout", std::to_string(kLockOutSeconds)},
                 {"noGuardDir", perlText(t.noGuardDir)},
                 {"noGuardWrite", perlText(t.noGuardWrite)},
                 {"noRandom", perlText(t.noRandom)}});
}

// Sign_out does not go through CheckOwner: EndSession ignores a token of the wrong form, and one
// that is unknown matches no line. The sign-in address is escaped for the HTML attribute first and
// then for the Perl text that holds it, so the two calls cannot change places.
void writeSignOut(const ScriptWriter& w) {
    const AdminTexts& t = w.texts;
    w.out.block(R"PL(
# The button that ends the owner's session, at the foot of the pages that carry it.
sub SignOutForm {
    my $session_html = &HtmlEscape($session);
    print <<"EOT";
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE="hidden" NAME="sc_action" VALUE="sign_out">
<Input Type=Hidden Name=session Value="$session_html">
<Input Type=Submit Value="{{signOut}}">
</Form>
EOT
}

# Ends the owner's session: its token opens no page any more.
sub Sign_out {
    &PageHeader;
    if (-d $ordersDir && &GuardLock) {
        &EndSession(time);
        close(GUARD);
    }
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFC0>
<Center><h1>{{signedOutTitle}}</h1></Center>
<Hr>
{{signedOut}}<p>
<A Href="{{signIn}}">{{backToSignIn}}</A>
<Hr>
</Body>
</Html>
EOT
}

)PL",
                {{"cgi", w.formAction},
                 {"signOut", perlText(t.signOut)},
                 {"signedOutTitle", perlText(t.signedOutTitle)},
                 {"signedOut", perlText(t.signedOut)},
                 {"signIn", perlString(htmlAttribute(w.options.signInAddress))},
                 {"backToSignIn", perlText(t.backToSignIn)}});
}

}  // namespace

void writeOwnerGuard(const ScriptWriter& w) {
    const AdminTexts& t = w.texts;
    writeGuardFiles(w);
    writeSessions(w);
    writeRandomToken(w);
    // The limits are shown in minutes and hours by whole division, so a lifetime of 5400 seconds
    // would read as 1 hour. Keep the constants at multiples of 60 and 3600.
    writeGuardPage(w, "SessionEnded", t.sessionEndedTitle,
                   perlText(t.sessionEnded, {std::to_string(kSessionIdleSeconds / 60),
                                             std::to_string(kSessionLifetimeSeconds / 3600)}));
    writeGuardPage(w, "LockedOut", t.lockedOutTitle,
                   perlText(t.lockedOut, {std::to_string(kMaxWrongPasswords),
                                          std::to_string(kWrongPasswordWindow / 60),
                                          std::to_string(kLockOutSeconds / 60)}));
    writeCheckOwner(w);
    writeSignOut(w);
}

}  // namespace trolvane::admin
