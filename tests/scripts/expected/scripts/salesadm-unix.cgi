#!/usr/local/bin/perl
# Start of the Perl script:

# Decodes the request body in one pass from left to right: "+" is a space, "%" and
# two hex digits the character with that code, and a decoded "&" becomes "and" so
# that "&" only ever separates fields. What a group decodes to is not decoded again.
sub reformat {
    my ($text) = @_;
    $text =~ tr/+/ /;
    $text =~ s/%([0-9A-Fa-f]{2})/$1 eq "26" ? "and" : chr(hex($1))/ge;
    return $text;
}

# The page for a request the script does not carry out, with the HTTP status that
# says why when one does.
sub RequestRefused {
    my ($status, $message) = @_;
    print "Status: $status\n" if $status ne "";
    print "Allow: POST\n" if $status =~ /^405/;
    print <<"EOT";
Cache-Control: no-store\nX-Frame-Options: DENY\nContent-Security-Policy: frame-ancestors 'none'\nContent-type: text/html; charset=windows-1252

<Html>
<Body bgColor=#FFFFFF>
<H1>Error in processing the data.</H1>$message
</Body>
</html>
EOT
    exit;
}

# The value of a field: the text after the first "name=" anywhere in the body,
# up to the next "&"; empty when the body holds none.
sub Field {
    my ($name) = @_;
    return $in =~ /\Q$name\E=([^&]*)/ ? $1 : "";
}

# The fields the order actions use; the stock update reads its fields by position.
sub Get_fields {
    $orderNo = &Field("orderNo");
    $sc_action = &Field("sc_action");
    $order_status = &Field("order_status");
    $recordDate = &Field("recordDate");
    $owner_password = &Field("owner_password");
    $session = &Field("session");
    $sendMail = &Field("sendMail");
    $changeOrdStatusMsg = &Field("changeOrdStatusMsg");
}

# Every request value that a page shows goes through here.
sub HtmlEscape {
    my ($text) = @_;
    return "" unless defined($text);
    $text =~ s/&/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    $text =~ s/'/&#39;/g;
    return $text;
}

# A status or a product list as a page shows it: each ";" (a line break of the
# record) becomes "<br>", and the pieces between are escaped.
sub Shown {
    my ($text) = @_;
    return join("<br>", map { &HtmlEscape($_) } split(/;/, $text, -1));
}

# The text between the first and the second "=" of a field or cookie piece.
sub BetweenEquals {
    my ($piece) = @_;
    return "" unless defined($piece);
    my @parts = split(/=/, $piece, -1);
    return defined($parts[1]) ? $parts[1] : "";
}

# Whether two texts are equal, in a time that depends on their length only, so that
# the time of an answer does not tell how much of a guess was right.
sub SameText {
    my ($one, $other) = @_;
    return 0 unless defined($one) && defined($other) && length($one) == length($other);
    my $difference = 0;
    for (my $k = 0; $k < length($one); $k++) {
        $difference |= ord(substr($one, $k, 1)) ^ ord(substr($other, $k, 1));
    }
    return $difference == 0;
}

# Whether a submitted password is the owner's: crypt of it, salted with the recorded
# digest, must give that digest. A crypt that cannot make the digest (undefined or
# empty) lets nobody in, nor does a password longer than the owner's can be.
sub PasswordMatches {
    my ($password) = @_;
    return 0 if length($password) > 256;
    my $digest = crypt($password, $recorded_password);
    return defined($digest) && $digest ne "" && &SameText($digest, $recorded_password);
}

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

# The sessions that have been neither idle for longer than the limit nor open for longer
# than a working day; a line of another form ends its session.
sub LiveSessions {
    my ($now) = @_;
    return grep {
        my ($hash, $used, $began, $client) = split(/\|/, $_, -1);
        defined($client) && $used =~ /^\d{1,12}$/ && $began =~ /^\d{1,12}$/
            && $used + 1800 >= $now && $began + 28800 >= $now
    } &GuardLines(".salesadm-sessions");
}

# Whether $session is the token of a live session; its idle time starts again.
# A session holds only at the client address it began at.
sub SessionInUse {
    my ($now) = @_;
    return 0 unless $session =~ /^[0-9a-f]{32}$/ && eval { require Digest::SHA; 1 };
    my $hash = Digest::SHA::sha256_hex($session);
    my $client = &ClientNetwork;
    my $found = 0;
    my @kept = ();
    foreach my $line (&LiveSessions($now)) {
        my ($known, $used, $began, $boundTo) = split(/\|/, $line, -1);
        if (&SameText($known, $hash) && $boundTo eq $client) {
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

# 16 random bytes as 32 hex digits; empty when no random source can be read.
sub RandomToken {
    my $bytes = "";
    if (open(my $random, "<", "/dev/urandom")) {
        binmode($random);
        read($random, $bytes, 16);
        close($random);
    }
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

sub SessionEnded {
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><Font Color=Red><h1>Your session has ended</h1></Font></Center>
<Hr>
This page was left unused for more than 30 minutes, its session began more than 8 hours ago or at another address, or it did not come from this script.
Please give the password again on the administration page.<p>
<Hr>
</Body>
</Html>
EOT
    exit;
}

sub LockedOut {
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><Font Color=Red><h1>Too many wrong passwords</h1></Font></Center>
<Hr>
5 wrong passwords have come from your address within 10 minutes, so no password from
it is checked for 10 minutes. Please try again later.<p>
<Hr>
</Body>
</Html>
EOT
    exit;
}

# The times of the wrong passwords of one client and until when it is refused, from the
# records of the password checks; the others' records, which still count, go to @others.
sub PasswordRecords {
    my ($client, $now, $records, $others) = @_;
    my ($until, @wrong) = (0);
    foreach my $record (@$records) {
        my ($address, $refusedUntil, $times) = split(/\|/, $record, -1);
        next unless defined($times) && $refusedUntil =~ /^\d{1,12}$/;
        my @recent = grep { /^\d{1,12}$/ && $_ + 600 > $now } split(/ /, $times);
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
# gave 5 of them within 600 seconds is refused for 600 seconds, and
# across all clients at most one password is checked a second. A password is counted
# as wrong and given its turn under the lock, and checked once its turn has come with
# the lock released; a right one then clears its client's record. When the orders
# directory is missing it is made first if `$mayCreate`, as the stock list needs it.
sub CheckOwner {
    my ($mayCreate) = @_;
    &CreateOrdersDir() if $mayCreate && !-d $ordersDir;
    &Refused("The sign-in records cannot be kept: the orders directory is missing or the script may not write in it.")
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
    ($until, @wrong) = ($now + 600) if @wrong >= 5;
    my $recorded = &WriteGuardLines(".salesadm-passwords", $turn, @others, "$client|$until|@wrong");
    close(GUARD);
    &Refused("The sign-in records cannot be kept: the script may not write in the orders directory.")
        unless $recorded;
    sleep($turn - $now) if $turn > $now;
    &Failed_Authorization unless &PasswordMatches($owner_password);
    &Refused("The sign-in records cannot be kept: the orders directory is missing or the script may not write in it.")
        unless &GuardLock;
    ($checked, @records) = &GuardLines(".salesadm-passwords");
    @others = ();
    &PasswordRecords($client, $now, \@records, \@others);
    $recorded = &WriteGuardLines(".salesadm-passwords", $checked, @others);
    $session = &StartSession(time);
    close(GUARD);
    &Refused("The sign-in records cannot be kept: the script may not write in the orders directory.")
        unless $recorded;
    &Refused("No session could be started: the script found no source of random numbers.")
        if $session eq "";
    $signedIn = 1;
}

# The button that ends the owner's session, at the foot of the pages that carry it.
sub SignOutForm {
    my $session_html = &HtmlEscape($session);
    print <<"EOT";
<Form Method=Post Action="salesadm.cgi">
<INPUT TYPE="hidden" NAME="sc_action" VALUE="sign_out">
<Input Type=Hidden Name=session Value="$session_html">
<Input Type=Submit Value="Sign out">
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
<Html>
<Body bgColor=#FFFFC0>
<Center><h1>You have signed out</h1></Center>
<Hr>
The session has ended: the pages it showed change nothing any more.<p>
<A Href="salesadm.html">Back to the sign-in page</A>
<Hr>
</Body>
</Html>
EOT
}

# Whether a name, from a request or from the orders directory, can be an order's
# file there: a plain name (no "/" or "\", no control character, not beginning
# with ".") that is none of the files the scripts keep there.
sub IsOrderName {
    my ($name) = @_;
    return 0 if $name eq "" || $name =~ /[\/\\\x00-\x1F]/ || $name =~ /^\./;
    foreach my $own ("orders.txt", "supply.txt", "tmp.txt", "Tmp", "forminp.txt") {
        return 0 if $name eq $own;
    }
    return 1;
}

# Makes the orders directory (or the one named), for the web server's user alone, or
# for the orders group too when one is set. A deny file keeps web browsers out on
# Apache servers. A directory that is there already is left as it is.
sub CreateOrdersDir {
    my $dir = @_ ? $_[0] : $ordersDir;
    my $group = &OrdersGroupId;
    return 0 unless mkdir($dir, defined($group) ? 0750 : 0700);
    chown(-1, $group, $dir) if defined($group);
    if (open(DENY, ">", "$dir/.htaccess")) {
        print DENY <<'EOT';
<IfModule mod_authz_core.c>
    Require all denied
</IfModule>
<IfModule !mod_authz_core.c>
    Order allow,deny
    Deny from all
</IfModule>
EOT
        close(DENY);
    }
    return 1;
}

# Whether a directory lies inside the web server's document root, where the server
# hands its files to whoever asks for them. The directory need not be there yet:
# its nearest parent that is there tells.
sub Served {
    my ($dir) = @_;
    require Cwd;
    my $root = $ENV{'DOCUMENT_ROOT'};
    return 0 unless defined($root) && $root ne "";
    $root = Cwd::realpath($root);
    return 0 unless defined($root);
    my $real;
    until (-d $dir && defined($real = Cwd::realpath($dir))) {
        (my $parent = $dir) =~ s/\/+[^\/]*\/*\z//;
        $parent = $dir =~ /^\// ? "/" : "." if $parent eq "";
        return 1 if $parent eq $dir;
        $dir = $parent;
    }
    return $root eq "/" || $real eq $root || index($real, "$root/") == 0;
}

# The group that may read the records besides the web server's user; none unless
# the owner set one.
sub OrdersGroupId {
    return undef unless defined($ordersGroup) && $ordersGroup ne "";
    my $gid = getgrnam($ordersGroup);
    return $gid;
}

# Opens a file of the orders directory for writing: "new" makes it and fails when
# it is there, "append" writes at its end, "replace" empties it first. The file is
# made readable by this user only (and the orders group), is never reached through
# a link, and one that another user made is not written to.
sub OpenPrivate {
    my ($path, $how) = @_;
    require Fcntl;
    my $flags = Fcntl::O_WRONLY() | Fcntl::O_CREAT() | Fcntl::O_NOFOLLOW();
    $flags |= Fcntl::O_EXCL() if $how eq "new";
    $flags |= Fcntl::O_APPEND() if $how eq "append";
    my $group = &OrdersGroupId;
    my $mode = defined($group) ? 0640 : 0600;
    my $file;
    return undef unless sysopen($file, $path, $flags, $mode);
    my @stat = stat($file);
    if (!-f _ || $stat[4] != $>) {
        close($file);
        return undef;
    }
    chown(-1, $group, $file) if defined($group);
    chmod($mode, $file);
    truncate($file, 0) if $how eq "replace";
    return $file;
}

# The header of every page: no cache keeps it and no other site shows it in a frame.
sub PageHeader {
    print "Cache-Control: no-store\nX-Frame-Options: DENY\nContent-Security-Policy: frame-ancestors 'none'\nContent-type: text/html; charset=windows-1252\n\n";
}

# Whether a browser says the request comes from a page of another site: the site it names
# in Origin must be the one the request was sent to.
sub ForeignOrigin {
    my $origin = $ENV{'HTTP_ORIGIN'};
    return 0 unless defined($origin);
    my $host = $ENV{'HTTP_HOST'};
    return 1 unless defined($host) && $origin =~ /^https?:\/\/([^\/]+)$/i;
    return lc($1) ne lc($host);
}

# Holds the lock of the orders directory until the request ends, so that requests
# that change its files do so one after the other.
sub LockOrders {
    require Fcntl;
    $lock = &OpenPrivate("$ordersDir/.lock", "append");
    flock($lock, Fcntl::LOCK_EX()) if $lock;
}

# Replaces a file of the orders directory: the new text is written whole to a
# temporary file of this request's own beside it, which is then renamed over it, so
# a reader finds the old or the new file and never a part. False when that failed;
# the file then keeps its old contents.
sub ReplaceFile {
    my ($file, $text) = @_;
    my $temp = "$ordersDir/.salesadm$$.tmp";
    unlink($temp);
    my $out = &OpenPrivate($temp, "new");
    my $done = $out && (print $out $text) && close($out) && rename($temp, $file);
    unlink($temp) unless $done;
    return $done;
}

# Ends a request that the script does not carry out, saying why.
sub Refused {
    my ($reason) = @_;
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><h1>Request refused</h1></Center>
<Hr>
$reason<p>
Nothing has been changed.<p>
<Hr>
</Body>
</Html>
EOT
    exit;
}

# The page for a missing orders directory: nothing is read or written. Where the
# directory should be is for the signed-in owner only.
sub NoOrdersDir {
    my $dir_html = &HtmlEscape($ordersDir);
    my $missing = $signedIn ? "The directory for the records of orders, <b>$dir_html</b>, does not exist. No order
has been recorded there yet, or the script was written for another directory." : "The directory for the records of orders does not exist. No order
has been recorded there yet, or the script was written for another directory.";
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><h1>The orders directory is missing</h1></Center>
<Hr>
$missing<p>
<Hr>
</Body>
</Html>
EOT
    exit;
}

sub Fail_exit {
    my $orderNo_html = &HtmlEscape($orderNo);
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><h1>Error in locating the order !</h1></Center>
<Hr>
<Font Color=Red><h2>The requested order [$orderNo_html] could not be traced.</Font></h2>
<h2>Possible reasons:</h2>
<Ul>
<Li>The order may have been processed and delivered.
<Li>Cancelled order.
<Li>Incorrect order number.
</Ul>
If none of above, please write to <A href=mailto:$Enquiry_email>$Enquiry_email</a> quoting the products ordered and the date of order.<p>
<Hr>
<Center><Small>For further information:<B> Phone: </b> $enquiry_phone<b> Fax </b>$enquiry_fax <b> E_mail </b><A Href=mailto:$Enquiry_email>$Enquiry_email</a></b></Small></Center>
<Hr>
</Body>
</Html>
EOT
    exit;
}

# Refuses an address that the mail program could misread; a leading "-" would
# reach it as an option.
sub CheckAddress {
    my ($address, $who) = @_;
    &ErrorExit("Invalid $who E_mail. No space char allowed") if $address =~ /[\s\x00-\x1f\x7f]/;
    &ErrorExit("Invalid $who E_mail. No semicolon char allowed") if $address =~ /;/;
    &ErrorExit("Invalid $who E_mail. No piping char allowed") if $address =~ /\|/;
    &ErrorExit("Invalid $who E_mail. No leading dash allowed") if $address =~ /^-/;
}

# Ends the page when CheckAddress refuses the customer's address.
sub ErrorExit {
    my ($message) = @_;
    print "<H3>No message was sent to the customer.</H3>\n$message\n</Body>\n</Html>\n";
    exit;
}

# A value the shopper typed into a one-line field, for a mail: a line break in it
# becomes a space, and no other control character is kept.
sub OneLine {
    my ($text) = @_;
    return "" unless defined($text);
    $text =~ s/[\r\n]+/ /g;
    $text =~ s/[\x00-\x08\x0B-\x1F\x7F]//g;
    return $text;
}

# A header's text as mail readers read it: a name always goes as encoded words,
# whatever it holds, so that nothing in it is read as an address or as encoded
# words of its own; any other text does when it holds letters beyond ASCII (the
# script's texts are Windows-1252) or what looks like an encoded word. The text is
# cut to the length of a form's box, so that its header stays one line that any
# mail program takes.
sub HeaderWords {
    my ($text, $isName) = @_;
    $text = substr($text, 0, 127);
    return $text if $text eq "" || (!$isName && $text !~ /[^\x20-\x7E]|=\?/);
    require Encode;
    my $words = Encode::encode("MIME-Header", Encode::decode("cp1252", $text));
    $words =~ s/\r?\n[ \t]+/ /g;
    return $words;
}

# The date of a mail as mail readers expect it, with English names whatever the
# server's language.
sub MailDate {
    my @t = gmtime(time);
    my @days = ("Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat");
    my @months = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec");
    return sprintf("%s, %02d %s %04d %02d:%02d:%02d +0000",
        $days[$t[6]], $t[3], $months[$t[4]], $t[5] + 1900, $t[2], $t[1], $t[0]);
}

# An identifier of its own for every mail, in the domain of the shop's order address.
sub MessageId {
    my ($domain) = $Owner_email =~ /\@([A-Za-z0-9.-]+)$/;
    $domain = "localhost" unless defined($domain);
    $mailCount++;
    return sprintf("<%d.%d.%d.%06d\@%s>", time, $$, $mailCount, int(rand(1000000)), $domain);
}

# The header lines that say what a plain text body is, and the empty line that
# ends the header.
sub PlainTextBody {
    return "Content-Type: text/plain; charset=windows-1252\nContent-Transfer-Encoding: 8bit\n\n";
}

# Starts $buffer with the header lines of a mail, up to those that say what its
# body is. A carriage return or line feed in a value would start a header line of
# its own, so none is kept.
sub PutHeadersInMailFile {
    my ($From_name, $From_mail, $Reply_email, $Error_email, $To_mail, $subject) = @_;
    foreach my $value ($From_name, $From_mail, $Reply_email, $Error_email, $To_mail, $subject) {
        $value =~ s/[\r\n]//g;
    }
    $From_name = &HeaderWords($From_name, 1);
    $subject = &HeaderWords($subject, 0);
    if ($From_mail ne "") {
        $buffer = $From_name ne "" ? "From: $From_name <$From_mail>\n" : "From: $From_mail <$From_mail>\n";
    } else {
        $buffer = $From_name ne "" ? "From: $From_name <No_Address>\n" : "From: No Name <No_Address>\n";
    }
    $buffer .= "Reply-To: $Reply_email\n" if $Reply_email ne "";
    $buffer .= "Errors-To: $Error_email\n" if $Error_email ne "";
    $buffer .= "To: $To_mail\n";
    $buffer .= "Subject: $subject\n";
    $buffer .= "Date: " . &MailDate . "\n";
    $buffer .= "Message-ID: " . &MessageId . "\n";
    $buffer .= "MIME-Version: 1.0\n";
}

# Starts a program directly, never through a command interpreter, with each
# argument passed as it is, writes the message to it and returns its exit
# status: 0 when it took the message. A sendmail-compatible program is told that
# a line holding only "." does not end the message (-oi) and, when the script
# names one, the envelope sender that receives what bounces (-f).
sub RunMailProgram {
    my ($program, @args) = @_;
    if ($program =~ /(^|\/)(sendmail|exim4?)$/) {
        unshift(@args, "-f", $envelopeSender) if defined($envelopeSender) && $envelopeSender ne "";
        unshift(@args, "-oi");
    }
    local $SIG{PIPE} = 'IGNORE';
    open(my $mail, "|-", $program, @args) or return 1;
    print $mail $buffer;
    close($mail);
    return $?;
}

# What a program prints, started without a command interpreter; empty when it
# cannot be started.
sub ProgramOutput {
    my ($program, @args) = @_;
    my $output = "";
    if (open(my $pipe, "-|", $program, @args)) {
        local $/;
        $output = <$pipe>;
        close($pipe);
    }
    return defined($output) ? $output : "";
}

sub find_whereis {
    $whereis = "";
    foreach my $candidate ("/usr/bin/whereis", "/usr/ucb/whereis", "/bin/whereis") {
        if (&ProgramOutput($candidate, "whereis") ne "") {
            $whereis = $candidate;
            return;
        }
    }
}

# The program that the locator names for a name: it answers "name: path path …"
# (some locators leave out the name), and the first executable file counts.
sub LocatedProgram {
    my ($name) = @_;
    my $answer = &ProgramOutput($whereis, $name);
    $answer =~ s/[\r\n]+/ /g;
    $answer =~ s/^[^:\/]*://;
    foreach my $path (split(' ', $answer)) {
        return $path if -f $path && -x _;
    }
    return "";
}

sub try_othermailers {
    print <<"EOT";
The mailer specified in the CGI is wrong. Attempting to locate a suitable mailer program...<br>
Please recreate the CGI to avoid this message appearing again.<p>
EOT
    &find_whereis;
    if ($whereis eq "") {
        print <<"EOT";
Sorry, the 'whereis' command cannot be found. Giving up. Please ask your sysadmin for
the correct pathnames for programs: 'sendmail', 'Mail', 'mail' and 'date'<p>
EOT
        return;
    }
    foreach my $name ("sendmail", "Mail", "mail") {
        $mailprogram = &LocatedProgram($name);
        $mailerror = $mailprogram eq "" ? 1 : &RunMailProgram($mailprogram, $mailreceiver);
        last unless $mailerror;
    }
    if ($mailerror) {
        print "<Blink><B>Tried sendmail, Mail and mail but could not find any. Please ask your sysadmin for advice<br></b></Blink>";
    } else {
        print "Mailer used is : $mailprogram<br>\n";
    }
}

sub Failed_Authorization {
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><Blink><Font Color=Red><h1>Authorization error! - Incorrect Password - Try again!!</h1></Font></Blink></Center>
<Hr>
<A Href="salesadm.html">Back to the sign-in page</A>
<Hr>
</Body>
</Html>
EOT
    exit;
}

# Reads an order's record into @records: number, customer, address, date, status and
# products, the fields a record cut short lacks left empty. Returns the record's line
# as it stands in the file, or undef when the file cannot be read.
sub ReadOrder {
    my ($file) = @_;
    return undef unless open(DBS, "<", $file);
    my $line = <DBS>;
    close(DBS);
    $line = "" unless defined($line);
    $line =~ s/[\r\n]//g;
    @records = split(/\|/, $line);
    push(@records, "") while @records < 6;
    return $line;
}

# Shows the order $orderNo as a table, or ends with Fail_exit when there is none.
sub Fetch_DatabaseInfo {
    my $file = "$ordersDir/$orderNo";
    &Fail_exit unless &IsOrderName($orderNo) && -f $file && defined(&ReadOrder($file));
    $recorded_Email = $records[2];
    print "<Center>\n<Table Border Width=70%>\n";
    &DisplayOrder;
    print "</Table>\n</Center>\n";
}

# The rows of one order, with its Archive and Change buttons. Everything shown comes
# from a shopper or the owner's request, so all of it is escaped.
sub DisplayOrder {
    my $orderNo_html = &HtmlEscape($orderNo);
    my $email_html = &HtmlEscape($recorded_Email);
    my $date_html = &HtmlEscape($records[3]);
    my $status_html = &Shown($records[4]);
    my $products_html = &Shown($records[5]);
    my $session_html = &HtmlEscape($session);
    print <<"EOT";
<Th bgColor=#808080><Font Color=Yellow>Order: $orderNo_html </Font><Th bgColor=#808080 Colspan=2><Font Color=Yellow>Customer: <A Href="mailto:$email_html">$email_html</A><TR>
<Th bgColor=#808080>
<Font Color=white>Date</Font>
<Th bgColor=#808080>
<Font Color=white>Status</Font>
<Th bgColor=#808080><Font Color=white>Products</Font><Tr>
<Td bgColor=#C0DCC0 Align=Center><Font Color=Black>$date_html</Font>
<Form Method=Post Action="salesadm.cgi">
<INPUT TYPE="hidden" NAME="sc_action" VALUE="delete_order_by_vendor">
<Input Type=Hidden Name=orderNo Value="$orderNo_html">
<Input Type=Hidden Name=session Value="$session_html">
<Input Type=Submit Value=Archive>
</Form>
<Td bgcolor=#FF0000 Align=Center><Font Color=White><b>$status_html</b></Font>
<Form Method=Post Action="salesadm.cgi">
<INPUT TYPE="hidden" NAME="sc_action" VALUE="display_change_status">
<Input Type=Hidden Name=orderNo Value="$orderNo_html">
<Input Type=Hidden Name=session Value="$session_html">
<Input Type=Submit Value=Change>
</Form>
<Td bgColor=#C0DCC0><Font Color=Black>$products_html</Font><tr>
EOT
}

sub Order_status {
    &PageHeader;
    &NoOrdersDir unless -d $ordersDir;
    &CheckOwner;
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><h1>Order status report</h1></Center>
EOT
    print "<Hr>";
    &Fetch_DatabaseInfo;
    &SignOutForm;
    print "</Body>\n</Html>\n";
}

# The error page of status changes and archiving; $action names the step that failed.
sub Fail_exit2 {
    my $orderNo_html = &HtmlEscape($orderNo);
    my $dbsfile_html = &HtmlEscape($dbsfile);
    print "<Html>\n<Body>\n";
    if ($action eq "read") {
        my $status_html = &HtmlEscape($order_status);
        my $session_html = &HtmlEscape($session);
        print <<"EOT";
<Center><h1>Error in locating the order</h1></Center>
The supplied order number appears to be wrong. Please try again.<p>
<Form Method=Post Action="salesadm.cgi">
<INPUT TYPE=hidden NAME=sc_action VALUE=update_database>
<Input Type=Hidden Name=session Value="$session_html">
<Input Type=text Name=orderNo Value="$orderNo_html"> Order Number<br>
<Input Type=text Name=order_status Value="$status_html"> Status<br>
<Input Type=checkbox Name=recordDate Value="Yes"> Replace the date with current date<br>
<Input Type=Submit Value=Record>
<Input Type=Reset Value=Reset>
</Form>
EOT
    }
    if ($action eq "write") {
        print <<"EOT";
<Center><h1>Error in writing</h1></Center>
Unable to write to the file, $dbsfile_html.<p>
EOT
    }
    if ($action eq "delete") {
        print <<"EOT";
<Center><h1>Error in deleting</h1></Center>
The order $orderNo_html has been added to the archive, but its file, $dbsfile_html, could not be deleted. Delete it before archiving the order again.<p>
EOT
    }
    print "<Hr>\n";
    &SignOutForm;
    print "</Body>\n</Html>\n";
    exit;
}

# Rewrites the order's record with the new status (a textarea's line breaks become
# ";", as the record keeps them) and, when asked, the script's date.
sub Change_DatabaseInfo {
    $dbsfile = "$ordersDir/$orderNo";
    $action = "read";
    (my $status = $order_status) =~ s/\r?\n/;/g;
    &Refused("A status may not hold a vertical bar (|) or a carriage return.") if $status =~ /[|\r]/;
    &Fail_exit2 unless &IsOrderName($orderNo) && -f $dbsfile;
    &LockOrders;
    &Fail_exit2 unless defined(&ReadOrder($dbsfile));
    $recorded_Email = $records[2];
    $records[3] = $processTime if $recordDate ne "";
    $records[4] = $status;
    $action = "write";
    &Fail_exit2 unless &ReplaceFile($dbsfile, join("|", @records) . "\n");
    my $orderNo_html = &HtmlEscape($orderNo);
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><h1>Changed status report for <Font Color=Green>$orderNo_html</Font></h1></Center>
EOT
    print "<Hr>";
    print "<Center>\n<Table Border Width=70%>\n";
    &DisplayOrder;
    print "</Table>\n</Center>\n";
}

# Mails the customer the order's new status, from the shop's address, which also
# receives what bounces, and says on the page whether the mail program took it.
sub Notify_Customer_of_Update {
    my ($customer, $address) = @records[1, 2];
    if ($address eq "") {
        print "<H3>No message was sent to the customer: the order holds no address.</H3>\n";
        return;
    }
    &CheckAddress($address, "Customer");
    (my $status = $order_status) =~ s/\r\n?/\n/g;
    &PutHeadersInMailFile($Owner_name, $Owner_email, "", "", $address, "Your order no. $orderNo");
    $buffer .= &PlainTextBody;
    $buffer .= <<"EOT";
Dear $customer,

   Here is the current status of your recent order.
   No.: $orderNo

   -----------------------------------------------

   Status = $status

   -----------------------------------------------

EOT
    $buffer .= "$changeOrdStatusMsg\n" if $changeOrdStatusMsg ne "";
    local $envelopeSender = $Owner_email;
    $mailerror = &RunMailProgram($mail, $address);
    if ($mailerror) {
        $mailreceiver = $address;
        &try_othermailers;
    }
    my $email_html = &HtmlEscape($address);
    if ($mailerror) {
        print "<H3>No message was sent to $email_html: the mail program did not take it.</H3>\n";
    } else {
        print "Notified <A Href=\"mailto:$email_html\">$email_html</A> of the updated status.<p>\n";
    }
}

sub Update_database {
    &PageHeader;
    &NoOrdersDir unless -d $ordersDir;
    &CheckOwner;
    &Change_DatabaseInfo;
    &Notify_Customer_of_Update if $sendMail ne "";
    &SignOutForm;
}

sub DisplayChangeStatusForm {
    &PageHeader;
    &NoOrdersDir unless -d $ordersDir;
    &CheckOwner;
    print "<Html>\n<Body bgColor=#FFFFC0>\n";
    &Fetch_DatabaseInfo;
    my $orderNo_html = &HtmlEscape($orderNo);
    my $session_html = &HtmlEscape($session);
    print <<"EOT";
<Center><h1>Changing the order status for $orderNo_html</h1></Center>
<Hr><H2>Give the details below:</H2>
<Form Method=Post Action="salesadm.cgi">
<INPUT TYPE="hidden" NAME="sc_action" VALUE="update_database">
<Input Type=Hidden Name=session Value="$session_html">
<Input Type=text Name=orderNo Value="$orderNo_html"> Order Number<br>
<b>Changed status (Max. 256 chars)</b><br>
<TEXTAREA NAME=order_status COLS=40 ROWS=5></TEXTAREA> <p>
<Input Type=checkbox Name=recordDate Value=Yes> Replace the date with current date<p>
<Input Type=checkbox Name=sendMail Value=Yes> Send a message to the customer.<br>
Content: "<em>Here is the status of your recent order, order no.</em>". You may type in additional message, if any, below<p>
<b>Message:</b><br>
<TEXTAREA NAME=changeOrdStatusMsg COLS=40 ROWS=5></TEXTAREA> <p>
<Input Type=Submit Value=Record>
<Input Type=Reset Value=Reset>
</Form>
<Hr>
EOT
    &SignOutForm;
    print "</Body>\n</Html>\n";
}

# Archives an order: its record is appended to the archive file, then its file is
# deleted; a failure at either step ends the request with the step's error page.
sub Delete_order_by_vendor {
    &PageHeader;
    &NoOrdersDir unless -d $ordersDir;
    &CheckOwner;
    &Fetch_DatabaseInfo;
    &LockOrders;
    $dbsfile = "$ordersDir/$orderNo";
    $action = "read";
    my $line = -f $dbsfile ? &ReadOrder($dbsfile) : undef;
    &Fail_exit2 unless defined($line);
    $dbsfile = "$ordersDir/$processedOrderFile";
    $action = "write";
    my $archive = &OpenPrivate($dbsfile, "append");
    &Fail_exit2 unless $archive && (print $archive "$line\n") && close($archive);
    $dbsfile = "$ordersDir/$orderNo";
    $action = "delete";
    &Fail_exit2 unless unlink($dbsfile);
    my $orderNo_html = &HtmlEscape($orderNo);
    my $archive_html = &HtmlEscape("$ordersDir/$processedOrderFile");
    my $date_html = &HtmlEscape($records[3]);
    my $status_html = &Shown($records[4]);
    my $products_html = &Shown($records[5]);
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><h1>Archived and deleted <Font Color=Green>$orderNo_html</Font></h1></Center>
<Hr>Following are the details of the archived order, <Font Color=Red><b>$orderNo_html</b> </Font><p>
It will no longer be available for online checking, but its details can be 
examined in $archive_html
<Center>
<Table Border Width=70%>
<Th bgColor=#008080><Font Color=white>Date</Font><Th bgColor=#008080><Font Color=white>Status</Font><Th bgColor=#008080><Font Color=white>Products</Font><Tr>
<Td bgColor=#C0DCC0 Align=Center><Font Color=Black>$date_html</Font><Td bgcolor=#FF0000 Align=Center><Font Color=White><b>$status_html</b></Font><Td bgColor=#C0DCC0><Font Color=Black>$products_html</Font><tr>
</Table>
</Center>
EOT
    print "<Hr>";
    &SignOutForm;
    print "</Body>\n</Html>\n";
}

# Whether a state is one of the four a stock item can have, as the list holds them.
sub IsStockState {
    my ($state) = @_;
    foreach my $known ("<Font Color=Green><B>In Stock</B></Font>",
                       "<Font Color=Red><B>Out of Stock</B></Font>",
                       "<Font Color=Blue><B>Shipment Waiting</B></Font>",
                       "<Font Color=Magenta><B>Special Order Item</B></Font>") {
        return 1 if $state eq $known;
    }
    return 0;
}

# A state from the stock list as a page shows it: one of the four as the HTML it is,
# anything else (a list edited by hand) escaped.
sub StockStateShown {
    my ($state) = @_;
    return &IsStockState($state) ? $state : &HtmlEscape($state);
}

# A "|" or a line break in a catalogue number would split the list's lines.
sub CheckCatalogNumber {
    my ($catNo) = @_;
    &Refused("A catalog number may not hold a vertical bar (|) or a line break.")
        if $catNo =~ /[|\r\n]/;
}

# Makes an empty stock list, with the orders directory when that is missing, and
# opens it for reading. When that fails a warning stands in the form instead of items.
sub Create_SupplyTxt {
    &CreateOrdersDir() unless -d $ordersDir;
    my $made = &OpenPrivate($supplyFile, "append");
    return 1 if $made && close($made) && open(SUPPLY, "<", $supplyFile);
    my $file_html = &HtmlEscape($supplyFile);
    my $dir_html = &HtmlEscape($ordersDir);
    print <<"EOT";
<H1>Warning: Error in locating/creating '$file_html'.</H1>
Non-existent directory or insufficient privilege.<br>
Please create the directory, $dir_html, so that the user the web server runs this script as 
can write in it; nobody else needs to.<p>

EOT
    return 0;
}

sub Stock_take {
    &PageHeader;
    &CheckOwner(1);
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><h1>Velquist Shopping Cart - Stock Situation</h1></Center>
<Center><h3>You must be the owner, and provide the correct <Font Color=Red>password</Font> below, to be able to view/change an order status</h3></Center>
<Hr>
This form is for the use of the administrative staff of the business selling its
products through the Internet. It lets one change the stock availability
status of items in the catalog. A file on the server, which is consulted when 
a customer adds an item to the shopping cart, will be amended. <b>It is NOT critical 
to update the stock availability status.</b> Also, if an item is not found in this file the customer will be informed that 
it is <b>In Stock.</b><p>
<Hr>
<Center>
<H2>Display and update the stock situation</H2>
<Form Method=Post Action="salesadm.cgi">
   <INPUT TYPE=hidden NAME=sc_action VALUE=stock_take_alter>
   <Table Border Width=70%>
   <Th bgColor=#800000><Font Color=White>Catalog Number </Font><Th bgColor=#800000><Font Color=White>Current State </Font><Th bgColor=#800000><Font Color=White>Change To</Font><Tr>
EOT
    $supplyFile = "$ordersDir/supply.txt";
    my $i = 0;
    if (open(SUPPLY, "<", $supplyFile) || &Create_SupplyTxt) {
        while (my $line = <SUPPLY>) {
            $i++;
            my ($catNo, $state) = split(/\|/, $line);
            next if $catNo eq "" || $catNo eq "\n";
            my ($current) = $state =~ /<B>(.*)<\/B>/;
            my $catNo_html = &HtmlEscape($catNo);
            my $state_html = &StockStateShown($state);
            my $current_html = &HtmlEscape($current);
            (my $value_html = $state_html) =~ s/=/_/g;
            print <<"EOT";
   <Td bgColor=#C0DCC0 Align=Center><Input Type=Text Name=catNo$i Value="$catNo_html">  <Td bgColor=#C0DCC0 Align=Center>$state_html    <Td bgColor=#C0DCC0 Align=Center>
     <Select Name=stock$i>     <Option Value="$value_html">$current_html
     <Option Value="<Font Color_Green><B>In Stock</B></Font>">In Stock
     <Option Value="<Font Color_Red><B>Out of Stock</B></Font>">Out of Stock
     <Option Value="<Font Color_Blue><B>Shipment Waiting</B></Font>">Shipment Waiting
     <Option Value="<Font Color_Magenta><B>Special Order Item</B></Font>">Special Order Item
     </Select>    <Tr>
EOT
        }
        close(SUPPLY);
    }
    print "<Th Colspan=3 bgColor=#008080><Font Color=White>Enter new catalog numbers below. All get 'In Stock' status</Font><Tr>";
    for (my $k = $i; $k <= $i + 5; $k++) {
        my $indent = ($k - $i) % 3 == 0 ? "   " : "    ";
        print "$indent<Td bgColor=#A6CAF0 Align=Left><Input Type=Text Name=catNo$k> $k \n";
        print "    <Tr>\n" if ($k - $i) % 3 == 2;
    }
    my $session_html = &HtmlEscape($session);
    print <<"EOT";
   </Table>
</Center>
<H3> Notes </H3>
<Ul> <Li>Make changes in the above table and press <b>Update</b>.
 <Li> You can change an existing catalog number, but must ensure that it corresponds exactly with the one given in the sales catalog form.
<Li>Upto six new items at a time can be added to the stock using this form by entering their catalog number(s).
 <Li> The new items will be recorded as <b>In Stock.</b></Ul><Center>
<Input Type=Hidden Name=session Value="$session_html">
   <Input Type=Submit Value=Update>
   <Input Type=Reset Value=Reset>
</Center>
</Form>
<Hr>
EOT
    &SignOutForm;
    print "</Body>\n</Html>\n";
}

# The listed items of the stock form: indexes 1 to $len of @pquery, in pairs of
# catalogue number and state (its "=" sent as "_"). Each is to replace the line of the
# list it was shown from, the number in its field's name, in %stockChanges; the rows
# that show them go into $stockTable.
sub Update_Old_Stock {
    $stockTable = "<Table Border Width=70%>\n<Th bgColor=#800000><Font Color=White>Catalog Number</Font> <Th bgColor=#800000><Font Color=White>Availability</Font><Tr>\n";
    for (my $k = 1; $k < $len; $k += 2) {
        my ($name) = split(/=/, $pquery[$k]);
        my $catNo = &BetweenEquals($pquery[$k]);
        (my $state = &BetweenEquals($pquery[$k + 1])) =~ s/_/=/g;
        &CheckCatalogNumber($catNo);
        &Refused("A stock state must be In Stock, Out of Stock, Shipment Waiting or Special Order Item.")
            unless &IsStockState($state);
        my $line = $name =~ /^catNo([1-9][0-9]*)$/ ? $1 : ($k + 1) / 2;
        $stockChanges{$line} = "$catNo|$state|\n";
        my $catNo_html = &HtmlEscape($catNo);
        $stockTable .= "<Td bgColor=#C0DCC0>$catNo_html<Td bgColor=#C0DCC0>$state<Tr>";
    }
}

# The new catalogue numbers: the indexes after the listed items up to the last but
# one (the last is the session token). Each one given goes into @stockAdded "In Stock".
sub Add_New_Stock {
    my $first = $len + 1;
    $len = $#pquery - 1;
    $stockTable .= "<Th Colspan=2 bgColor=#008080><Font Color=White>New catalog numbers added, if any, are listed below</Font><Tr>\n";
    for (my $k = $first; $k <= $len; $k++) {
        my $catNo = &BetweenEquals($pquery[$k]);
        next if $catNo eq "";
        &CheckCatalogNumber($catNo);
        push(@stockAdded, "$catNo|<Font Color=Green><B>In Stock</B></Font>|\n");
        my $catNo_html = &HtmlEscape($catNo);
        $stockTable .= "<Td bgColor=#A6CAF0>$catNo_html <Td bgColor=#A6CAF0><Font Color=Green><B>In Stock</B></Font><Tr>\n";
    }
    $stockTable .= "</Table>\n";
}

# Rewrites the stock list from the stock form, under the lock of the orders directory:
# each listed item replaces the line it was shown from, the lines the form did not show
# stay unless their catalogue number is empty, and the new items follow. So an owner
# whose form is older than another's update keeps that update's new lines. The page
# says the list is updated only once the new list is in place.
sub Stock_take_alter {
    &PageHeader;
    &CheckOwner(1);
    @pquery = split(/&/, $in);
    $len = $#pquery - 7;
    &Update_Old_Stock;
    &Add_New_Stock;
    $supplyFile = "$ordersDir/supply.txt";
    &CreateOrdersDir() unless -d $ordersDir;
    &LockOrders;
    my @lines = ();
    if (open(SUPPLY, "<", $supplyFile)) {
        @lines = <SUPPLY>;
        close(SUPPLY);
    }
    my @list = ();
    for (my $n = 1; $n <= @lines; $n++) {
        my $line = $lines[$n - 1];
        $line .= "\n" unless $line =~ /\n$/;
        my ($catNo) = split(/\|/, $line);
        if (exists($stockChanges{$n})) {
            push(@list, delete($stockChanges{$n}));
        } elsif ($catNo !~ /^\s*$/) {
            push(@list, $line);
        }
    }
    push(@list, map { $stockChanges{$_} } sort { $a <=> $b } keys(%stockChanges));
    push(@list, @stockAdded);
    my $updated = &ReplaceFile($supplyFile, join("", @list));
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center>
<H1>Velquist Shopping Cart - Stock Update </H1>
EOT
    if ($updated) {
        print "The stock situation has been updated as shown below.<p>\n$stockTable";
    } else {
        my $file_html = &HtmlEscape($supplyFile);
        print "<Blink>Error in writing the file. Possible file protection violation. '$file_html' keeps its old contents. <p>\n";
    }
    print "</Center>\n<Hr>\n";
    &SignOutForm;
    print "</Body>\n</Html>\n";
}

# Every order on file, in the order the directory gives its names.
sub Pending_orders {
    &PageHeader;
    &NoOrdersDir unless -d $ordersDir;
    &CheckOwner;
    &NoOrdersDir unless opendir(ORDERS, $ordersDir);
    my @names = readdir(ORDERS);
    closedir(ORDERS);
    print <<"EOT";
<Html>
<Body bgColor=#FFFFC0>
<Center><h1>Order status report</h1></Center>
EOT
    print "<Hr><Center>\n<Table Border Width=70%>\n";
    foreach my $name (@names) {
        next unless &IsOrderName($name) && -f "$ordersDir/$name" && -r _;
        $orderNo = $name;
        &Fetch_DatabaseInfo;
    }
    print "</Table>\n</Center>\n";
    &SignOutForm;
    print "</Body>\n</Html>\n";
}

# Main body of the script
sub do_main {
    # Forms post their fields; a request of another kind, a length that is not a
    # number or a body far beyond any form is answered with a page, before any of it
    # is read.
    my $method = $ENV{'REQUEST_METHOD'};
    return unless defined($method);  # run by hand, not by a web server: nothing to answer
    &RequestRefused("405 Method Not Allowed", "This address answers the forms of the sales administration page only. Please use that page.")
        if $method ne "POST";
    my $length = $ENV{'CONTENT_LENGTH'};
    $length = 0 unless defined($length) && $length ne "" && $length !~ /^-\d+$/;
    &RequestRefused("400 Bad Request", "The length of the request is not a number.") unless $length =~ /^\d+$/;
    &RequestRefused("413 Payload Too Large", "The request is larger than any form of this shop sends. None of it has been read.") if $length > 1048576;
    binmode(STDIN);
    $in = "";
    while (length($in) < $length) {
        last unless read(STDIN, $in, $length - length($in), length($in));
    }
    $in = &reformat($in . "&");
    &Get_fields;
    # Records in the document root could be fetched by anyone: they are neither shown nor
    # changed.
    &RequestRefused("", "The folder of the order records lies inside the web server's document root, where the server would hand the records to anyone who asks for them. The orders are not recorded there. Please write the CGI files again with an orders folder outside the document root (the default is a folder beside it), and move any records to it.") if &Served($ordersDir);
    &RequestRefused("", "The request names no action of this shop's administration.")
        unless grep { $sc_action eq $_ } ("ordr_status", "update_database", "display_change_status", "delete_order_by_vendor", "stock_take", "stock_take_alter", "pending_orders", "sign_out");
    &RequestRefused("403 Forbidden", "This request came from a page of another site. Only the pages of this script may change the orders and the stock list.")
        if &ForeignOrigin && grep { $sc_action eq $_ } ("update_database", "delete_order_by_vendor", "stock_take_alter", "sign_out");
   if ($sc_action eq "ordr_status") { &Order_status; }
   if ($sc_action eq "update_database") { &Update_database; }
   if ($sc_action eq "display_change_status") { &DisplayChangeStatusForm; }
   if ($sc_action eq "delete_order_by_vendor") { &Delete_order_by_vendor; }
   if ($sc_action eq "stock_take") { &Stock_take; }
   if ($sc_action eq "stock_take_alter") { &Stock_take_alter; }
   if ($sc_action eq "pending_orders") { &Pending_orders; }
   if ($sc_action eq "sign_out") { &Sign_out; }
    close($lock) if $lock;  # the script's closing pause holds no lock
}

$processTime = `/bin/date`; $processTime =~ s/\n//g ;
$recorded_password = '$6$salt$digest';
$mail = "/usr/lib/sendmail";
$Enquiry_email = "info\@shop.example";
$Owner_email = $Enquiry_email;
$Owner_name = "Trolvane Teas";
$enquiry_phone = "";
$enquiry_fax = "";
$processedOrderFile = "orders.txt";
$docRoot = $ENV{'DOCUMENT_ROOT'};
$ordersDir = "$docRoot/../trolvane-orders";
$ordersDir =~ s/\/\//\//g;  # Remove any double slash;
$|=1;
&do_main;
sleep(1);

# ***** End of the Perl Script file. *****

