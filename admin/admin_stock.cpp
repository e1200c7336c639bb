// The stock actions of the administration script: showing the stock list as a form
// and rewriting it from that form, whose fields the update reads by position.
#include "admin/admin_writer.h"

namespace trolvane::admin {

namespace {

// The four state texts are spelled out again in the form's choices, with "_" for "=", and the
// first of them in Add_New_Stock. If one place alone is changed, the update refuses the state the
// form sends, or new items get a state the page shows escaped.
void writeStockStates(const ScriptWriter& w) {
    // A state is compared as a whole, and only an exact match reaches a page as HTML.
    // CheckCatalogNumber ends the request through Refused, so it must run before the list is
    // touched.
    w.out.block(R"PL(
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
    &Refused("{{catalogNumberRefused}}")
        if $catNo =~ /[|\r\n]/;
}

)PL",
                {{"catalogNumberRefused", perlText(w.texts.catalogNumberRefused)}});
}

void writeCreateSupplyTxt(const ScriptWriter& w) {
    // Called when $supplyFile cannot be opened, so the caller sets that global first. It asks for
    // append mode so that an existing list is not emptied. A return of 1 means that SUPPLY is open
    // for reading; 0 means the warning has been printed and there is nothing to read or close.
    w.out.block(R"PL(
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

)PL");
}

// The order of the form's fields is a contract with Stock_take_alter: sc_action first, then a
// number and a state for each item, six new numbers, and the session last. A field added, removed
// or moved shifts the positions the update counts on. The buttons have no name, so the browser
// sends nothing for them.
void writeStockTake(const ScriptWriter& w) {
    // Read out, not shown: the table's column headings name the fields.
    const bool current = w.options.style == PageStyle::Current;
    const std::string_view catNo =
        current ? "<Span class=trolvane-hidden>Catalog Number</Span>" : "";
    const std::string_view stock = current ? "<Span class=trolvane-hidden>Change To</Span>" : "";
    w.out.block(R"PL(
sub Stock_take {
    &PageHeader;
    &CheckOwner(1);
    print <<"EOT";
<Html{{lang}}>{{head}}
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
<Form Method=Post Action="{{cgi}}">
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
   <Td bgColor=#C0DCC0 Align=Center>{{label}}{{catNoCaption}}<Input Type=Text Name=catNo$i Value="$catNo_html">{{labelEnd}}  <Td bgColor=#C0DCC0 Align=Center>$state_html    <Td bgColor=#C0DCC0 Align=Center>
     {{label}}{{stockCaption}}<Select Name=stock$i>     <Option Value="$value_html">$current_html
     <Option Value="<Font Color_Green><B>In Stock</B></Font>">In Stock
     <Option Value="<Font Color_Red><B>Out of Stock</B></Font>">Out of Stock
     <Option Value="<Font Color_Blue><B>Shipment Waiting</B></Font>">Shipment Waiting
     <Option Value="<Font Color_Magenta><B>Special Order Item</B></Font>">Special Order Item
     </Select>{{labelEnd}}    <Tr>
EOT
        }
        close(SUPPLY);
    }
    print "<Th Colspan=3 bgColor=#008080><Font Color=White>Enter new catalog numbers below. All get 'In Stock' status</Font><Tr>";
    for (my $k = $i; $k <= $i + 5; $k++) {
        my $indent = ($k - $i) % 3 == 0 ? "   " : "    ";
        print "$indent<Td bgColor=#A6CAF0 Align=Left>{{label}}<Input Type=Text Name=catNo$k> $k{{labelEnd}} \n";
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

)PL",
                {{"cgi", w.formAction}, {"catNoCaption", catNo}, {"stockCaption", stock}});
}

void writeUpdateOldStock(const ScriptWriter& w) {
    // The state gets its "=" back before IsStockState tests it, and only after that test may it go
    // into the table unescaped. The line comes from the field's name; for another name the
    // position serves, where $k = 5 gives (5 + 1) / 2 = 3. An empty number is stored as a line
    // with nothing before the "|", which the form skips and the next update drops.
    w.out.block(R"PL(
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
        &Refused("{{stockStateRefused}}")
            unless &IsStockState($state);
        my $line = $name =~ /^catNo([1-9][0-9]*)$/ ? $1 : ($k + 1) / 2;
        $stockChanges{$line} = "$catNo|$state|\n";
        my $catNo_html = &HtmlEscape($catNo);
        $stockTable .= "<Td bgColor=#C0DCC0>$catNo_html<Td bgColor=#C0DCC0>$state<Tr>";
    }
}

)PL",
                {{"stockStateRefused", perlText(w.texts.stockStateRefused)}});
}

// Must run after Update_Old_Stock: it starts behind $len, then gives $len a new value, and it ends
// the table that routine began.
void writeAddNewStock(const ScriptWriter& w) {
    // With three items there are 14 fields, 0 to 13: $first is 7 and the new $len 12, which spans
    // the six new numbers, and 13 is the session.
    w.out.block(R"PL(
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

)PL");
}

// The 7 taken from the last index stands for the six new fields and the session: three items make
// that index 13 and $len 6. The fields are checked before the lock is taken, so a field refused
// there leaves the list as it was.
void writeStockTakeAlter(const ScriptWriter& w) {
    w.out.block(R"PL(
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
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFC0>
<Center>
<H1>Velquist Shopping Cart - Stock Update </H1>
EOT
    if ($updated) {
        print "The stock situation has been updated as shown below.<p>\n$stockTable";
    } else {
        my $file_html = &HtmlEscape($supplyFile);
        print "<{{blink}}>Error in writing the file. Possible file protection violation. '$file_html' keeps its old contents. <p>\n";
    }
    print "</Center>\n<Hr>\n";
    &SignOutForm;
    print "</Body>\n</Html>\n";
}

)PL");
}

}  // namespace

// The order here is free, since Perl looks a routine up when it is called. These routines rely on
// others that admin_script.cpp writes, among them PageHeader, LockOrders and ReplaceFile, so they
// work only within the complete script.
void writeStockRoutines(const ScriptWriter& w) {
    writeStockStates(w);
    writeCreateSupplyTxt(w);
    writeStockTake(w);
    writeUpdateOldStock(w);
    writeAddNewStock(w);
    writeStockTakeAlter(w);
}

}  // namespace trolvane::admin
