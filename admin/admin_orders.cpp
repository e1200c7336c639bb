// The order actions of the administration script: showing one order or all of
// them, changing an order's status (and telling the customer), archiving an order.
#include "admin/admin_writer.h"
#include "cgi/perl_quote.h"
#include "core/encoding.h"

namespace trolvane::admin {

namespace {

// Emits the page CheckOwner ends with for an empty password as well as a wrong one. It prints no
// HTTP header of its own, so the action must have called PageHeader before CheckOwner.
void writeFailedAuthorization(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Failed_Authorization {
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFC0>
<Center><{{blink}}><Font Color=Red><h1>Authorization error! - Incorrect Password - Try again!!</h1></Font></{{blink}}></Center>
<Hr>
<A Href="{{signIn}}">{{backToSignIn}}</A>
<Hr>
</Body>
</Html>
EOT
    exit;
}

)PL",
                {{"signIn", perlString(htmlAttribute(w.options.signInAddress))},
                 {"backToSignIn", perlText(w.texts.backToSignIn)}});
}

// Emits the reader that fills the global @records, on which the display, change, mail and archive
// routines work. Its split drops empty fields at the end, so "7|A|x|d||" gives four fields and the
// loop pads them back to six. An empty file returns "", which is false but defined; callers
// therefore have to test the result with defined.
void writeReadOrder(const ScriptWriter& w) {
    w.out.block(R"PL(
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

)PL");
}

// The name is checked before it is used in a path, because $orderNo can come straight from the
// request. This also leaves @records and $recorded_Email set for DisplayOrder, which takes no
// arguments.
void writeFetchDatabaseInfo(const ScriptWriter& w) {
    w.out.block(R"PL(
# Shows the order $orderNo as a table, or ends with Fail_exit when there is none.
sub Fetch_DatabaseInfo {
    my $file = "$ordersDir/$orderNo";
    &Fail_exit unless &IsOrderName($orderNo) && -f $file && defined(&ReadOrder($file));
    $recorded_Email = $records[2];
    print "<Center>\n<Table Border Width=70%>\n";
    &DisplayOrder;
    print "</Table>\n</Center>\n";
}

)PL");
}

// Emits only table rows, so the caller prints the table around them and must have set $orderNo,
// $recorded_Email and @records. Each button is a form of its own and carries the session token,
// since the action it posts to calls CheckOwner again. The values {{cgi}} and the like are filled
// in when the script is written, the $ variables when it runs.
void writeDisplayOrder(const ScriptWriter& w) {
    w.out.block(R"PL(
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
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE="hidden" NAME="sc_action" VALUE="delete_order_by_vendor">
<Input Type=Hidden Name=orderNo Value="$orderNo_html">
<Input Type=Hidden Name=session Value="$session_html">
<Input Type=Submit Value=Archive>
</Form>
<Td bgcolor=#FF0000 Align=Center><Font Color=White><b>$status_html</b></Font>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE="hidden" NAME="sc_action" VALUE="display_change_status">
<Input Type=Hidden Name=orderNo Value="$orderNo_html">
<Input Type=Hidden Name=session Value="$session_html">
<Input Type=Submit Value=Change>
</Form>
<Td bgColor=#C0DCC0><Font Color=Black>$products_html</Font><tr>
EOT
}

)PL",
                {{"cgi", w.formAction}});
}

// Shows the opening order that the order actions share. PageHeader comes first because the two
// calls after it may print a page and exit. The directory is tested before CheckOwner, whose lock
// and session files live in it. The action's own HTML starts only after that, so a refused request
// gets a single page.
void writeOrderStatus(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Order_status {
    &PageHeader;
    &NoOrdersDir unless -d $ordersDir;
    &CheckOwner;
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFC0>
<Center><h1>Order status report</h1></Center>
EOT
    print "<Hr>";
    &Fetch_DatabaseInfo;
    &SignOutForm;
    print "</Body>\n</Html>\n";
}

)PL");
}

// Callers set $action and $dbsfile before each step that can fail, and those two choose the
// message and the file it names. The "read" page offers a form for trying again with the status
// already typed; it has no sendMail box, so it does not ask for a mail to the customer. The delete
// message is given the names of Perl variables, which the script replaces with the failing order's
// values.
void writeFailExit2(const ScriptWriter& w) {
    w.out.block(
        R"PL(
# The error page of status changes and archiving; $action names the step that failed.
sub Fail_exit2 {
    my $orderNo_html = &HtmlEscape($orderNo);
    my $dbsfile_html = &HtmlEscape($dbsfile);
    print "<Html{{lang}}>{{head}}\n<Body>\n";
    if ($action eq "read") {
        my $status_html = &HtmlEscape($order_status);
        my $session_html = &HtmlEscape($session);
        print <<"EOT";
<Center><h1>Error in locating the order</h1></Center>
The supplied order number appears to be wrong. Please try again.<p>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=update_database>
<Input Type=Hidden Name=session Value="$session_html">
{{label}}<Input Type=text Name=orderNo Value="$orderNo_html"> Order Number{{labelEnd}}<br>
{{label}}<Input Type=text Name=order_status Value="$status_html"> Status{{labelEnd}}<br>
{{label}}<Input Type=checkbox Name=recordDate Value="Yes"> Replace the date with current date{{labelEnd}}<br>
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
<Center><h1>{{deleteFailedTitle}}</h1></Center>
{{deleteFailed}}<p>
EOT
    }
    print "<Hr>\n";
    &SignOutForm;
    print "</Body>\n</Html>\n";
    exit;
}

)PL",
        {{"cgi", w.formAction},
         {"deleteFailedTitle", perlText(w.texts.deleteFailedTitle)},
         {"deleteFailed", perlText(w.texts.deleteFailed, {"$orderNo_html", "$dbsfile_html"})}});
}

// A status typed as "Sent", a line break and "by post" is stored as "Sent;by post". A "|" is
// refused before anything is touched, since it would push the products into the wrong field. The
// lock is taken before the record is read, so that no other change falls between reading and
// rewriting; ReadOrder's result is still tested, as the order may have been archived while this
// request waited. A short record "7|A" is written back with all six fields, as "7|A|||Sent|".
void writeChangeDatabaseInfo(const ScriptWriter& w) {
    w.out.block(R"PL(
# Rewrites the order's record with the new status (a textarea's line breaks become
# ";", as the record keeps them) and, when asked, the script's date.
sub Change_DatabaseInfo {
    $dbsfile = "$ordersDir/$orderNo";
    $action = "read";
    (my $status = $order_status) =~ s/\r?\n/;/g;
    &Refused("{{statusRefused}}") if $status =~ /[|\r]/;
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
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFC0>
<Center><h1>Changed status report for <Font Color=Green>$orderNo_html</Font></h1></Center>
EOT
    print "<Hr>";
    print "<Center>\n<Table Border Width=70%>\n";
    &DisplayOrder;
    print "</Table>\n</Center>\n";
}

)PL",
                {{"statusRefused", perlText(w.texts.statusRefused)}});
}

// Works on the @records that Change_DatabaseInfo has just left, so it must run straight after it.
// The status is taken from the request rather than the record, which keeps the owner's line breaks
// instead of the stored ";". The address is checked before it reaches the mail headers or the mail
// program. The local $envelopeSender lasts until the sub returns, so it also covers the optional
// retry.
void writeNotifyCustomer(const ScriptWriter& w) {
    w.out.block(R"PL(
# Mails the customer the order's new status, from the shop's address, which also
# receives what bounces, and says on the page whether the mail program took it.
sub Notify_Customer_of_Update {
    my ($customer, $address) = @records[1, 2];
    if ($address eq "") {
        print "<H3>{{noAddress}}</H3>\n";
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
)PL",
                {{"noAddress", perlText(w.texts.noAddress)}});
    // The shop preview's mail program is the only one a preview may use.
    if (!w.options.localRun.active())
        w.out.block(R"PL(
    if ($mailerror) {
        $mailreceiver = $address;
        &try_othermailers;
    }
)PL");
    // Closes the sub begun above. $mailerror is tested only here, after the retry when the script
    // has one, so the page reports how the last attempt ended.
    w.out.block(R"PL(
    my $email_html = &HtmlEscape($address);
    if ($mailerror) {
        print "<H3>{{mailNotTaken}}</H3>\n";
    } else {
        print "Notified <A Href=\"mailto:$email_html\">$email_html</A> of the updated status.<p>\n";
    }
}

)PL",
                {{"mailNotTaken", perlText(w.texts.mailNotTaken, {"$email_html"})}});
}

// The status is recorded before any mail is considered. Fail_exit2 ends the request when the
// record cannot be read or written, so the customer is not told of a change that was not saved.
void writeUpdateDatabase(const ScriptWriter& w) {
    w.out.block(R"PL(
sub Update_database {
    &PageHeader;
    &NoOrdersDir unless -d $ordersDir;
    &CheckOwner;
    &Change_DatabaseInfo;
)PL");
    // The choice is made when the script is written. It has to agree with writeOrderRoutines,
    // which emits Notify_Customer_of_Update for Unix only; a call to it in a Windows NT script
    // would fail when it ran.
    switch (w.options.server) {
        case ServerKind::Unix:
            w.out.line(R"(    &Notify_Customer_of_Update if $sendMail ne "";)");
            break;
        case ServerKind::WindowsNT:
            // A script for Windows NT has no mail program.
            w.out.block(R"PL(
    if ($sendMail ne "") {
        print "<H3>{{cannotMail}}</H3>\n";
    }
)PL",
                        {{"cannotMail", perlText(w.texts.cannotMail)}});
            break;
    }
    w.out.block(R"PL(
    &SignOutForm;
}

)PL");
}

// Shows the order and a form that posts to update_database; nothing is changed here, so the orders
// are not locked. The order number is an editable field, and the new status goes to whichever
// number is submitted. Browsers send nothing for an unticked box, which is why the routines that
// use recordDate and sendMail compare them with the empty string.
void writeDisplayChangeStatusForm(const ScriptWriter& w) {
    w.out.block(R"PL(
sub DisplayChangeStatusForm {
    &PageHeader;
    &NoOrdersDir unless -d $ordersDir;
    &CheckOwner;
    print "<Html{{lang}}>{{head}}\n<Body bgColor=#FFFFC0>\n";
    &Fetch_DatabaseInfo;
    my $orderNo_html = &HtmlEscape($orderNo);
    my $session_html = &HtmlEscape($session);
    print <<"EOT";
<Center><h1>Changing the order status for $orderNo_html</h1></Center>
<Hr><H2>Give the details below:</H2>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE="hidden" NAME="sc_action" VALUE="update_database">
<Input Type=Hidden Name=session Value="$session_html">
{{label}}<Input Type=text Name=orderNo Value="$orderNo_html"> Order Number{{labelEnd}}<br>
{{label}}<b>Changed status (Max. 256 chars)</b><br>
<TEXTAREA NAME=order_status COLS=40 ROWS=5></TEXTAREA>{{labelEnd}} <p>
{{label}}<Input Type=checkbox Name=recordDate Value=Yes> Replace the date with current date{{labelEnd}}<p>
{{label}}<Input Type=checkbox Name=sendMail Value=Yes> Send a message to the customer.{{labelEnd}}<br>
Content: "<em>Here is the status of your recent order, order no.</em>". You may type in additional message, if any, below<p>
{{label}}<b>Message:</b><br>
<TEXTAREA NAME=changeOrdStatusMsg COLS=40 ROWS=5></TEXTAREA>{{labelEnd}} <p>
<Input Type=Submit Value=Record>
<Input Type=Reset Value=Reset>
</Form>
<Hr>
EOT
    &SignOutForm;
    print "</Body>\n</Html>\n";
}

)PL",
                {{"cgi", w.formAction}});
}

// Fetch_DatabaseInfo checks the order's name and shows it before the lock is taken, so the record
// is read again under the lock and the archive gets its current line. Appending comes before
// deleting: a failure between the two leaves the order in both places rather than in neither. The
// result of close is tested because buffered output may fail only then. The details printed at the
// end come from @records, as the order's file is gone by that time.
void writeDeleteOrderByVendor(const ScriptWriter& w) {
    w.out.block(R"PL(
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
<Html{{lang}}>{{head}}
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

)PL");
}

}  // namespace

// Perl looks up a sub called with & when the call runs, so the order of these pieces does not
// matter to the script. What matters is that each sub the actions call is written somewhere in it.
void writeOrderRoutines(const ScriptWriter& w) {
    writeFailedAuthorization(w);
    writeReadOrder(w);
    writeFetchDatabaseInfo(w);
    writeDisplayOrder(w);
    writeOrderStatus(w);
    writeFailExit2(w);
    writeChangeDatabaseInfo(w);
    if (w.options.server == ServerKind::Unix)
        writeNotifyCustomer(w);
    writeUpdateDatabase(w);
    writeDisplayChangeStatusForm(w);
    writeDeleteOrderByVendor(w);
}

// readdir also returns "." and ".." and the sign-in files kept in the same directory, so each name
// is tested before it is shown. Testing first matters because Fetch_DatabaseInfo ends the whole
// request, not just one row, when it cannot read an order. The "-r _" reuses the file information
// that -f has just fetched. The loop sets the global $orderNo because the display routines read it
// from there.
void writePendingOrders(const ScriptWriter& w) {
    w.out.block(R"PL(
# Every order on file, in the order the directory gives its names.
sub Pending_orders {
    &PageHeader;
    &NoOrdersDir unless -d $ordersDir;
    &CheckOwner;
    &NoOrdersDir unless opendir(ORDERS, $ordersDir);
    my @names = readdir(ORDERS);
    closedir(ORDERS);
    print <<"EOT";
<Html{{lang}}>{{head}}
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

)PL");
}

}  // namespace trolvane::admin
