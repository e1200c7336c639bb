#include "cgi/perl_routines.h"

#include "cgi/cart_texts.h"
#include "cgi/perl_quote.h"

namespace trolvane::perl {

void writeReadBody(Emitter& out) {
    out.block(R"PL(
    # A body is a few kilobytes at most; a length that is not a number, or one far
    # beyond any order, gets no answer rather than the memory it asks for.
    my $length = $ENV{'CONTENT_LENGTH'};
    return unless defined($length) && $length =~ /^\d{1,7}$/ && $length > 0;
    binmode(STDIN);
    $in = "";
    while (length($in) < $length) {
        last unless read(STDIN, $in, $length - length($in), length($in));
    }
    $in = &reformat($in . "&");
)PL");
}

void writeReformat(Emitter& out) {
    out.block(R"PL(
# Decodes the request body: "+" is a space, "%" and two hex digits the character
# with that code, and a decoded "&" becomes "and" so that "&" only ever separates
# fields. A decoded "%" can form a new group, so decoding repeats until none is left.
sub reformat {
    my ($text) = @_;
    $text =~ s/\+/ /g;
    while ($text =~ /(%[0-9A-Fa-f][0-9A-Fa-f])/) {
        my $group = $1;
        my $char = chr(hex(substr($group, 1)));
        $char = "and" if $char eq "&";
        $text =~ s/\Q$group\E/$char/g;
    }
    return $text;
}

)PL");
}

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
        print "{{givingUp}}";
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

void writeIsOrderName(Emitter& out) {
    out.block(R"PL(
# Whether a name, from a request or from the orders directory, can be an order's
# file there: a plain name (no "/" or "\", no control character, not beginning
# with ".") that is none of the files the administration script keeps there.
sub IsOrderName {
    my ($name) = @_;
    return 0 if $name eq "" || $name =~ /[\/\\\x00-\x1F]/ || $name =~ /^\./;
    foreach my $own ("{{archive}}", "supply.txt", "tmp.txt", "Tmp") {
        return 0 if $name eq $own;
    }
    return 1;
}

)PL",
              {{"archive", perlString(kOrdersArchiveFile)}});
}

void writeCreateOrdersDir(Emitter& out) {
    out.block(R"PL(
# Makes the orders directory. When the server runs the script as the owner of the
# script file, only that user may read it; otherwise the owner must be able to read
# the orders the server's user writes. A deny file keeps web browsers out on Apache
# servers. A directory that is there already is left as it is.
sub CreateOrdersDir {
    my $mode = $> == (stat($0))[4] ? 0700 : 0755;
    return 0 unless mkdir($ordersDir, $mode);
    if (open(DENY, ">", "$ordersDir/.htaccess")) {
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

}  // namespace trolvane::perl
