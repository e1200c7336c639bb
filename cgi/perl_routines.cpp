/*
 * Writes Perl routines for the generated scripts as text; none of the Perl runs here. Placeholders
 * in double braces are filled while writing, whereas $names stay for the script's own run. The
 * routines work together through the script's globals: the body reader leaves the decoded request
 * in $in, where Field searches it, and the header routine starts the mail in $buffer, which
 * RunMailProgram sends. Several call each other across the writers, so a script that gets one
 * piece also needs the pieces it calls, for example OrdersGroupId for CreateOrdersDir.
 */
#include "cgi/perl_routines.h"

#include "cgi/cart_texts.h"
#include "cgi/perl_quote.h"

namespace trolvane::perl {

// Writes statements, not a whole sub: they belong inside a routine of the script, which the bare
// return then leaves. The script must also hold reformat and RequestRefused. RequestRefused exits,
// so each check can rely on the one before it, and the size is compared only once the length is
// known to be all digits.
void writeReadBody(Emitter& out, const RefusalTexts& texts) {
    // A missing, empty or negative length counts as 0, so "-5" reads nothing, while "12x" gets the
    // 400 page. A body of exactly the limit is still read. One read may bring less than asked, so
    // the loop appends at the current end and asks for the remainder; end of input or an error
    // stops it, and what arrived is used. The "&" added before decoding gives the last field the
    // same terminator as the others.
    out.block(R"PL(
    # Forms post their fields; a request of another kind, a length that is not a
    # number or a body far beyond any form is answered with a page, before any of it
    # is read.
    my $method = $ENV{'REQUEST_METHOD'};
    return unless defined($method);  # run by hand, not by a web server: nothing to answer
    &RequestRefused("405 Method Not Allowed", "{{postOnly}}")
        if $method ne "POST";
    my $length = $ENV{'CONTENT_LENGTH'};
    $length = 0 unless defined($length) && $length ne "" && $length !~ /^-\d+$/;
    &RequestRefused("400 Bad Request", "{{badLength}}") unless $length =~ /^\d+$/;
    &RequestRefused("413 Payload Too Large", "{{tooLarge}}") if $length > {{limit}};
    binmode(STDIN);
    $in = "";
    while (length($in) < $length) {
        last unless read(STDIN, $in, $length - length($in), length($in));
    }
    $in = &reformat($in . "&");
)PL",
              {{"postOnly", texts.postOnly},
               {"badLength", texts.badLength},
               {"tooLarge", texts.tooLarge},
               {"limit", std::to_string(kMaxRequestBody)}});
}

// The exit ends the whole script, so callers need no return after it. Status and Allow have to
// come before the content type, because the empty line after that closes the HTTP header. With an
// empty status neither is printed and the web server answers with its default. $message goes into
// the page as HTML, so a caller that puts a request value in it has to pass that value through
// HtmlEscape first.
void writeRequestRefused(Emitter& out, const RefusalTexts& texts) {
    out.block(R"PL(
# The page for a request the script does not carry out, with the HTTP status that
# says why when one does.
sub RequestRefused {
    my ($status, $message) = @_;
    print "Status: $status\n" if $status ne "";
    print "Allow: POST\n" if $status =~ /^405/;
    print <<"EOT";
{{contentType}}

<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
<H1>{{heading}}</H1>$message
</Body>
</html>
EOT
    exit;
}

)PL",
              {{"heading", texts.heading}});
}

// Plus signs are turned into spaces before the hex groups are decoded; the other way round, a
// typed plus, sent as %2B, would end up as a space. So "a+b%2Bc%26d" becomes "a b+candd", and
// "%2541" becomes "%41", not "A". A "%" without two hex digits after it stays as it is.
void writeReformat(Emitter& out) {
    out.block(R"PL(
# Decodes the request body in one pass from left to right: "+" is a space, "%" and
# two hex digits the character with that code, and a decoded "&" becomes "and" so
# that "&" only ever separates fields. What a group decodes to is not decoded again.
sub reformat {
    my ($text) = @_;
    $text =~ tr/+/ /;
    $text =~ s/%([0-9A-Fa-f]{2})/$1 eq "26" ? "and" : chr(hex($1))/ge;
    return $text;
}

)PL");
}

// Needs $in to be filled by the body reader. The match is not tied to the start of a field, so
// field names must not end alike: with "User_name=Ann&name=Bo&" in $in, asking for "name" gives
// "Ann". A field sent empty and one not sent both give "". \Q and \E make punctuation in a name
// match literally.
void writeField(Emitter& out) {
    out.block(R"PL(
# The value of a field: the text after the first "name=" anywhere in the body,
# up to the next "&"; empty when the body holds none.
sub Field {
    my ($name) = @_;
    return $in =~ /\Q$name\E=([^&]*)/ ? $1 : "";
}

)PL");
}

// "qty=3=x" and "qty=3" both give "3"; a piece without "=", an empty one and an undefined one give
// "". A value that itself holds "=" is cut there, so values kept in this form must not contain
// one.
void writeBetweenEquals(Emitter& out) {
    out.block(R"PL(
# The text between the first and the second "=" of a field or cookie piece.
sub BetweenEquals {
    my ($piece) = @_;
    return "" unless defined($piece);
    my @parts = split(/=/, $piece, -1);
    return defined($parts[1]) ? $parts[1] : "";
}

)PL");
}

// The tests run in the order written, so an address with both a space and a semicolon is reported
// for the space. A dash counts only in first place: "a-b" passes. An empty address passes all four
// tests, so a caller that needs one must check for it separately. ErrorExit has to be in the
// script too.
void writeCheckAddress(Emitter& out) {
    out.block(R"PL(
# Refuses an address that the mail program could misread; a leading "-" would
# reach it as an option.
sub CheckAddress {
    my ($address, $who) = @_;
    &ErrorExit("{{space}}") if $address =~ /[\s\x00-\x1f\x7f]/;
    &ErrorExit("{{semicolon}}") if $address =~ /;/;
    &ErrorExit("{{pipe}}") if $address =~ /\|/;
    &ErrorExit("{{dash}}") if $address =~ /^-/;
}

)PL",
              {{"space", kFixedEnglish.addressWithSpace},
               {"semicolon", kFixedEnglish.addressWithSemicolon},
               {"pipe", kFixedEnglish.addressWithPipe},
               {"dash", kFixedEnglish.addressWithDash}});
}

// "&" has to be replaced first: later, it would also hit the "&" of the entities just made and
// turn "&lt;" into "&amp;lt;". For the same reason a value must go through only once. Both kinds
// of quote are replaced, so the result also fits inside a quoted attribute.
void writeHtmlEscape(Emitter& out) {
    out.block(R"PL(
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

)PL");
}

// The message is the global $buffer, which must be complete before the call and is left unchanged,
// so the same mail can be tried with another program. The second unshift puts -oi in front of -f,
// and both stand before the recipient. Ignoring SIGPIPE keeps the script alive when the program
// quits before reading everything; the failure then shows in $?, which close sets after waiting
// for the program. $? is the raw wait status, where exit code 1 reads as 256, so callers should
// test only for zero.
void writeRunMailProgram(Emitter& out) {
    out.block(R"PL(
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

)PL");
}

// try_othermailers tries sendmail, Mail and mail in turn and stops at the first that returns 0. It
// reads $mailreceiver and $buffer and leaves its outcome in $mailprogram and $mailerror; when no
// locator is found it returns early and both keep their earlier values. find_whereis accepts a
// locator that prints anything when asked for itself. LocatedProgram strips a leading "sendmail:"
// but leaves an answer that starts with a path, because its pattern allows no slash before the
// colon.
void writeMailerSearch(Emitter& out, std::string_view pageStart) {
    out.block(R"PL(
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
{{pageStart}}{{wrongMailer}}
EOT
    &find_whereis;
    if ($whereis eq "") {
        print <<"EOT";
{{noWhereis}}
EOT
        return;
    }
    foreach my $name ("sendmail", "Mail", "mail") {
        $mailprogram = &LocatedProgram($name);
        $mailerror = $mailprogram eq "" ? 1 : &RunMailProgram($mailprogram, $mailreceiver);
        last unless $mailerror;
    }
    if ($mailerror) {
        print "<{{blink}}>{{givingUp}}</{{blink}}>";
    } else {
        print "{{mailerUsed}}$mailprogram<br>\n";
    }
}

)PL",
              {{"pageStart", pageStart},
               {"wrongMailer", kFixedEnglish.wrongMailer},
               {"noWhereis", kFixedEnglish.noWhereis},
               {"givingUp", kFixedEnglish.givingUp},
               {"mailerUsed", kFixedEnglish.mailerUsed}});
}

// The sender address is placed into MessageId without quotes around it, so the caller must pass a
// Perl expression, such as a variable or a complete quoted string, not a bare address. An address
// that does not end in "@" and a plain domain gives "localhost" as the domain.
void writeMailParts(Emitter& out, std::string_view senderAddress) {
    // OneLine turns a run of line breaks into one space before it drops other control characters,
    // so "Ann\r\nLee" becomes "Ann Lee"; a tab survives. HeaderWords cuts to 127 characters before
    // encoding, since a cut afterwards could split an encoded word, and then joins the lines that
    // Encode folds. Encode is loaded only for a text that needs it. MessageId counts up
    // $mailCount, so two mails sent by one process in the same second still differ.
    out.block(R"PL(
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
    my ($domain) = {{sender}} =~ /\@([A-Za-z0-9.-]+)$/;
    $domain = "localhost" unless defined($domain);
    $mailCount++;
    return sprintf("<%d.%d.%d.%06d\@%s>", time, $$, $mailCount, int(rand(1000000)), $domain);
}

# The header lines that say what a plain text body is, and the empty line that
# ends the header.
sub PlainTextBody {
    return "Content-Type: text/plain; charset=windows-1252\nContent-Transfer-Encoding: 8bit\n\n";
}

)PL",
              {{"sender", senderAddress}});
}

// Assigning $buffer, not appending, drops an earlier mail, so this has to run before any body text
// is added. The loop variable is an alias for each local copy: the line breaks are removed from
// these and not from the caller's values. No empty line ends the header here; the caller adds the
// content type next, as PlainTextBody does together with that line. Without a sender address the
// fixed one stands in, and an empty name falls back to the address or to the fixed name.
void writePutHeadersInMailFile(Emitter& out) {
    out.block(R"PL(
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
        $buffer = $From_name ne "" ? "From: $From_name <{{noAddress}}>\n" : "From: {{noName}} <{{noAddress}}>\n";
    }
    $buffer .= "Reply-To: $Reply_email\n" if $Reply_email ne "";
    $buffer .= "Errors-To: $Error_email\n" if $Error_email ne "";
    $buffer .= "To: $To_mail\n";
    $buffer .= "Subject: $subject\n";
    $buffer .= "Date: " . &MailDate . "\n";
    $buffer .= "Message-ID: " . &MessageId . "\n";
    $buffer .= "MIME-Version: 1.0\n";
}

)PL",
              {{"noName", kFixedEnglish.noName}, {"noAddress", kFixedEnglish.noAddress}});
}

void writeIsOrderName(Emitter& out, std::string_view collectedOrdersFile) {
    std::string_view collected = collectedOrdersFile;
    // Only the last part of the path counts, with either kind of slash: "/data/in.txt" gives
    // "in.txt", and a name without a slash stays whole.
    if (const auto slash = collected.find_last_of("/\\"); slash != std::string_view::npos)
        collected.remove_prefix(slash + 1);
    // Tested after the cut, so that a path ending in a slash gets the default name as well as an
    // empty setting.
    if (collected.empty())
        collected = "forminp.txt";
    // Refusing a leading "." also covers "..", and the .htaccess that CreateOrdersDir puts there.
    // The reserved names are compared exactly, upper and lower case included. Both inserted names
    // are quoted with perlString, so a "$" in a file name stays a character.
    out.block(R"PL(
# Whether a name, from a request or from the orders directory, can be an order's
# file there: a plain name (no "/" or "\", no control character, not beginning
# with ".") that is none of the files the scripts keep there.
sub IsOrderName {
    my ($name) = @_;
    return 0 if $name eq "" || $name =~ /[\/\\\x00-\x1F]/ || $name =~ /^\./;
    foreach my $own ("{{archive}}", "supply.txt", "tmp.txt", "Tmp", "{{collected}}") {
        return 0 if $name eq $own;
    }
    return 1;
}

)PL",
              {{"archive", perlString(kOrdersArchiveFile)}, {"collected", perlString(collected)}});
}

// Returns 1 only when this call made the directory; 0 stands for one already there as well as for
// a failure, so a caller has to test for the directory to tell them apart. Only the last level is
// made, and its parent must exist. Call it with parentheses: in Perl a bare "&CreateOrdersDir;"
// hands on the caller's own arguments, and the first of these would be taken as the directory. A
// deny file that cannot be written does not change the result.
void writeCreateOrdersDir(Emitter& out) {
    out.block(R"PL(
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

)PL");
}

// Served climbs from a missing directory to the nearest one that exists and compares real paths,
// links resolved. With root "/srv/www", "/srv/www/zq/new" is served even before zq exists, while
// "/srv/www2" is not, thanks to the slash added to the root. A missing path that cannot be
// shortened further counts as served; without a usable document root the answer is 0. An orders
// group unknown to the system gives undef, as if none were set.
void writeOrdersDirRoutines(Emitter& out) {
    // In OpenPrivate, "replace" empties the file only after the checks on its type and owner;
    // truncating while opening would already have wiped a file that is then turned down. The mode
    // is set again after opening because the umask can narrow it for a new file and an existing
    // file keeps its old one. The result is undef on any failed open or check, so callers must
    // test it before writing.
    out.block(R"PL(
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

)PL");
}

// Gives the body of a Perl string, to be placed between double quotes by the caller. An empty
// folder yields "$docRoot/".
std::string ordersDirValue(std::string_view folder) {
    // Counts as absolute: "/var/orders", a leading backslash, or a drive such as "C:\orders". The
    // size test keeps folder[1] inside a folder name of one character.
    const bool absolute = folder.starts_with('/') || folder.starts_with('\\') ||
                          (folder.size() > 1 && folder[1] == ':');
    // $docRoot is left unescaped so that the script fills it in when it runs, while the folder is
    // quoted and stays literal: "a$b" becomes "$docRoot/a\$b".
    return (absolute ? "" : "$docRoot/") + perlString(folder);
}

}  // namespace trolvane::perl
