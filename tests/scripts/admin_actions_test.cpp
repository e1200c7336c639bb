// The administration script's actions run as CGI requests under the real perl, with
// a temporary document root: orders shown, changed and archived, the stock list shown
// and updated, and every request it must refuse.
#include <regex>
#include <thread>

#include "admin_harness.h"
#include "core/encoding.h"

namespace trolvane::test {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Tests compare this text with the whole body of the answer, so a refused sign-in must give
// exactly this page: no session token, no sign-out button and no hint of the action asked for or
// of why the password failed.
const std::string kAuthorizationError =
    "<Html>\n<Body bgColor=#FFFFC0>\n<Center><Blink><Font Color=Red><h1>Authorization error! - "
    "Incorrect Password - Try again!!</h1></Font></Blink></Center>\n<Hr>\n<A "
    "Href=\"salesadm.html\">Back to the sign-in page</A>\n<Hr>\n</Body>\n</Html>\n";
// A state is kept in supply.txt as this markup and put into the stock pages unescaped. That is why
// the script has to refuse states other than the ones it offers, as Refusals checks.
const std::string kInStock = "<Font Color=Green><B>In Stock</B></Font>";
const std::string kOutOfStock = "<Font Color=Red><B>Out of Stock</B></Font>";
// Passed to act as an environment entry by ChangesTheStatus. It differs from the date in the
// records that writeOrder makes, so a changed date can be told from a kept one.
const std::string kDate = "TROLVANE_TEST_DATE=Thu Dec  3 10:11:12 UTC 2026";

// How a browser posts a state of the stock form: its "=" as "_".
std::string posted(std::string state) {
    // `<Font Color=Green>` becomes `<Font Color_Green>`, the form in which StockTakeShowsTheList
    // finds the option values. Tests that post a state with its "=" intact would not be sending
    // what the form sends.
    std::replace(state.begin(), state.end(), '=', '_');
    return state;
}

// The rows of one order as the order pages show them, with its two buttons.
std::string orderRows(const std::string& number, const std::string& email, const std::string& date,
                      const std::string& status, const std::string& products,
                      const std::string& session) {
    // The first button goes into the date cell and the second into the status cell of the table
    // below. They differ in action and label alone; both carry the order number and the session
    // token.
    std::string buttons[2];
    const char* actions[2] = {"delete_order_by_vendor", "display_change_status"};
    const char* labels[2] = {"Archive", "Change"};
    for (int k = 0; k < 2; ++k)
        buttons[k] =
            "<Form Method=Post Action=\"salesadm.cgi\">\n"
            "<INPUT TYPE=\"hidden\" NAME=\"sc_action\" VALUE=\"" +
            std::string(actions[k]) +
            "\">\n"
            "<Input Type=Hidden Name=orderNo Value=\"" +
            number +
            "\">\n"
            "<Input Type=Hidden Name=session Value=\"" +
            session +
            "\">\n"
            "<Input Type=Submit Value=" +
            labels[k] + ">\n</Form>\n";
    // The values go in as they are given, with nothing escaped here. A caller passes them as the
    // page should show them: `&lt;` for `<`, and `<br>` for each ";" of the record, so that "2
    // Blue mug;1 Tea;" is passed as "2 Blue mug<br>1 Tea<br>".
    return "<Center>\n<Table Border Width=70%>\n"
           "<Th bgColor=#808080><Font Color=Yellow>Order: " +
           number +
           " </Font><Th bgColor=#808080 Colspan=2><Font Color=Yellow>Customer: <A "
           "Href=\"mailto:" +
           email + "\">" + email +
           "</A><TR>\n"
           "<Th bgColor=#808080>\n<Font Color=white>Date</Font>\n<Th bgColor=#808080>\n"
           "<Font Color=white>Status</Font>\n"
           "<Th bgColor=#808080><Font Color=white>Products</Font><Tr>\n"
           "<Td bgColor=#C0DCC0 Align=Center><Font Color=Black>" +
           date + "</Font>\n" + buttons[0] +
           "<Td bgcolor=#FF0000 Align=Center><Font Color=White><b>" + status + "</b></Font>\n" +
           buttons[1] + "<Td bgColor=#C0DCC0><Font Color=Black>" + products +
           "</Font><tr>\n</Table>\n</Center>\n";
}

// The sign-out button at the foot of every page of a session.
std::string signOutForm(const std::string& session) {
    // The closing Body and Html tags are left to the caller, since some answers are compared up to
    // this form and others to the end of the page.
    return "<Form Method=Post Action=\"salesadm.cgi\">\n"
           "<INPUT TYPE=\"hidden\" NAME=\"sc_action\" VALUE=\"sign_out\">\n"
           "<Input Type=Hidden Name=session Value=\"" +
           session + "\">\n<Input Type=Submit Value=\"Sign out\">\n</Form>\n";
}

// The header lines of every page.
const std::vector<std::string> kPageHeader = {"Cache-Control: no-store", "X-Frame-Options: DENY",
                                              "Content-Security-Policy: frame-ancestors 'none'",
                                              "Content-type: text/html; charset=windows-1252"};

// Fixture for the tests below: the administration script with one order on file. A test changes
// settings, password or scriptEdits first and then sends requests; act signs in with the owner's
// password, while post sends the fields just as they are, which the tests of refused sign-ins
// need.
class AdminActions : public AdminScriptTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, because the lines after it change its settings and write
        // into its orders folder.
        AdminScriptTest::SetUp();
        // The forms on the pages post to this address; orderRows and signOutForm have it written
        // out in their expected text, so the two must agree.
        settings.adminScriptAddress = "salesadm.cgi";
        // With three arguments the record gets default values for the rest: the date Sun Sep 9
        // 01:46:40 UTC 2001, the status "Order received. Clearance waiting." and the products "2
        // Blue mug;1 Tea;". Many expected texts below rest on them.
        writeOrder("jane.doe1000000000", "Jane Doe", "jane.doe@example.org");
    }
};

TEST_F(AdminActions, ShowsOneOrder) {
    settings.ordersDir = "//Zqv";  // the double slash is reduced
    const CgiResponse r = act(
        {{"sc_action", "ordr_status"}, {"vendor", "vendor"}, {"orderNo", "jane.doe1000000000"}});
    // The header lines are compared as a whole list, so a missing, added or reordered line fails
    // the test.
    EXPECT_EQ(r.headers, kPageHeader) << r.err;
    // The token cannot be known beforehand, so it is read from the page itself. The comparison
    // then shows that both order buttons and the sign-out button carry the same one.
    EXPECT_EQ(r.body,
              "<Html>\n<Body bgColor=#FFFFC0>\n"
              "<Center><h1>Order status report</h1></Center>\n<Hr>" +
                  orderRows("jane.doe1000000000", "jane.doe@example.org",
                            "Sun Sep  9 01:46:40 UTC 2001", "Order received. Clearance waiting.",
                            "2 Blue mug<br>1 Tea<br>", sessionIn(r.body)) +
                  signOutForm(sessionIn(r.body)) + "</Body>\n</Html>\n");
}

// Shoppers' values in a record and the owner's own request are escaped wherever a page
// shows them; the page carries the session token, so a script in a record could use it.
TEST_F(AdminActions, EchoedValuesAreEscaped) {
    // A password with a quote and angle brackets. The page is compared whole and the expected text
    // has no password in it, so it may not turn up there in any form.
    password = "pa\"ss<word>";
    // The name holds a script element, but the order rows have no place for a name; the comparison
    // below also fails if the page begins to show it. Address, status and products each hold
    // characters that need escaping.
    writeOrder("x1", "<script>alert(1)</script>", "a\"b@example.org", "<b>late</b>;soon",
               "1 <i>Mug</i>;2 Tea & Cake;");
    const CgiResponse r = act({{"sc_action", "ordr_status"}, {"orderNo", "x1"}});
    // The ";" between parts must be turned into `<br>` without touching the ";" that ends an
    // entity. "<b>late</b>;soon" has to give "&lt;b&gt;late&lt;/b&gt;<br>soon"; splitting after
    // escaping would break "&lt;" apart as well.
    EXPECT_EQ(r.body,
              "<Html>\n<Body bgColor=#FFFFC0>\n"
              "<Center><h1>Order status report</h1></Center>\n<Hr>" +
                  orderRows("x1", "a&quot;b@example.org", "Sun Sep  9 01:46:40 UTC 2001",
                            "&lt;b&gt;late&lt;/b&gt;<br>soon",
                            "1 &lt;i&gt;Mug&lt;/i&gt;<br>2 Tea &amp; Cake<br>", sessionIn(r.body)) +
                  signOutForm(sessionIn(r.body)) + "</Body>\n</Html>\n");
    // A number that names no order is repeated in the message, so this path needs its own
    // escaping, apart from that of the record's fields.
    const CgiResponse missing =
        act({{"sc_action", "ordr_status"}, {"orderNo", "<img src=x onerror=alert(1)>"}});
    EXPECT_TRUE(contains(missing.body, "[&lt;img src=x onerror=alert(1)&gt;] could not be traced"))
        << missing.body;
}

// Every order on file, orders with a dot in their number too; the script's own files
// and anything that is not a plain file are not orders.
TEST_F(AdminActions, ListsAllOrders) {
    // The cart collects its orders in the orders folder under a name of the owner's choice.
    settings.collectedOrdersFile = "all-orders.txt";
    // An order number without a dot, beside the one with a dot from SetUp. Both have to be listed.
    writeOrder("bob7", "Bob", "bob@example.org", "Shipped");
    fs::create_directories(ordersDir / "Tmp");
    fs::create_directories(ordersDir / "folder");
    // The contents have the six fields of an order record, so these files would pass for orders by
    // what they hold. Their names are what must keep them off the list.
    for (const char* own :
         {"orders.txt", "supply.txt", "tmp.txt", ".lock", ".htaccess", "all-orders.txt"})
        writeFile(ordersDir / own, "x|y|z|w|v|u|\n");
    const CgiResponse r = act({{"sc_action", "pending_orders"}});
    // The list is one table around all orders, so the page is checked at its start and its end,
    // and the orders in between are picked out below.
    ASSERT_TRUE(
        r.body.starts_with("<Html>\n<Body bgColor=#FFFFC0>\n<Center><h1>Order status "
                           "report</h1></Center>\n<Hr><Center>\n<Table Border Width=70%>\n"))
        << r.body;
    EXPECT_TRUE(r.body.ends_with("</Table>\n</Center>\n" + signOutForm(sessionIn(r.body)) +
                                 "</Body>\n</Html>\n"));
    std::vector<std::string> listed;
    // The number is caught up to the first space: from "Order: bob7 </Font>" comes "bob7".
    const std::regex order("Font Color=Yellow>Order: ([^ ]*) ");
    for (std::sregex_iterator it(r.body.begin(), r.body.end(), order), end; it != end; ++it)
        listed.push_back((*it)[1]);
    // A folder is read in no defined order, so the numbers are sorted before they are compared.
    std::sort(listed.begin(), listed.end());
    // Comparing the whole list also catches an order shown twice and a file wrongly taken for an
    // order.
    EXPECT_EQ(listed, (std::vector<std::string>{"bob7", "jane.doe1000000000"}));
}

// Where the orders should be is not told to a request that has not signed in.
TEST_F(AdminActions, MissingOrdersDirectoryIsReportedAndNotCreated) {
    fs::remove_all(ordersDir);
    // The folder is already gone here. weakly_canonical resolves the part of the path that exists
    // and keeps the rest, where canonical would fail.
    const std::string real = fs::weakly_canonical(ordersDir).string();
    // The actions that need an orders folder already there. stock_take is not among them, because
    // it creates the folder, as FirstStockTakeCreatesTheList shows.
    for (const char* action : {"ordr_status", "pending_orders", "display_change_status",
                               "update_database", "delete_order_by_vendor"}) {
        // One round signs in and the other sends no password at all. Both are expected to get the
        // same page, so the missing folder is reported ahead of the password check.
        for (const Fields& proof : {Fields{{"owner_password", password}}, Fields{}}) {
            Fields fields = {{"sc_action", action}, {"orderNo", "jane.doe1000000000"}};
            fields.insert(fields.end(), proof.begin(), proof.end());
            // Sent with post and not act, which would add the password to the round meant to go
            // without it.
            const CgiResponse r = post(formBody(fields));
            EXPECT_TRUE(
                contains(r.body, "<Center><h1>The orders directory is missing</h1></Center>"))
                << action << r.body;
            EXPECT_TRUE(contains(r.body, "The directory for the records of orders does not exist."))
                << action << r.body;
            // Neither the resolved path of the orders folder nor the document root may be in the
            // answer, whether the request has signed in or not.
            EXPECT_FALSE(contains(r.body, "trolvane-orders") || contains(r.body, real) ||
                         contains(r.body, docRoot.string()))
                << action << r.body;
            // Checked after each request, so the action that created the folder is the one named
            // in the failure.
            EXPECT_FALSE(fs::exists(ordersDir)) << action;
        }
    }
}

TEST_F(AdminActions, ChangeStatusForm) {
    // Asks for the form alone; the change itself is the update_database action that the form
    // posts.
    const CgiResponse r =
        act({{"sc_action", "display_change_status"}, {"orderNo", "jane.doe1000000000"}});
    // The order number is an editable text field here, not a hidden one, so the number that comes
    // back with the form may be any text. Refusals covers update_database with numbers that name
    // no order.
    EXPECT_TRUE(contains(r.body,
                         "</Center>\n<Center><h1>Changing the order status for "
                         "jane.doe1000000000</h1></Center>\n"
                         "<Hr><H2>Give the details below:</H2>\n"
                         "<Form Method=Post Action=\"salesadm.cgi\">\n"
                         "<INPUT TYPE=\"hidden\" NAME=\"sc_action\" VALUE=\"update_database\">\n"
                         "<Input Type=Hidden Name=session Value=\"" +
                             sessionIn(r.body) +
                             "\">\n"
                             "<Input Type=text Name=orderNo Value=\"jane.doe1000000000\"> Order "
                             "Number<br>\n"
                             "<b>Changed status (Max. 256 chars)</b><br>\n"))
        << r.body;
    // The part between the status caption and these buttons is left out of both comparisons.
    EXPECT_TRUE(r.body.ends_with(
        "<Input Type=Submit Value=Record>\n<Input Type=Reset Value=Reset>\n</Form>\n<Hr>\n" +
        signOutForm(sessionIn(r.body)) + "</Body>\n</Html>\n"));
}

// The status typed on two lines of the textarea (CR LF) is kept joined by ";" and shown
// on two lines; the date changes only when asked; the customer is told only when asked.
TEST_F(AdminActions, ChangesTheStatus) {
    struct Case {
        std::string name;
        Fields extra;
        std::string date;
        std::size_t mails;
    };
    // The cases share one status change and differ in the extra fields. The first and third expect
    // the old date, the second the one from kDate; the third alone expects a mail.
    const Case cases[] = {
        {"status only", {}, "Sun Sep  9 01:46:40 UTC 2001", 0},
        {"with the date", {{"recordDate", "Yes"}}, "Thu Dec  3 10:11:12 UTC 2026", 0},
        {"with a mail",
         {{"sendMail", "Yes"}, {"changeOrdStatusMsg", "Thanks!"}},
         "Sun Sep  9 01:46:40 UTC 2001",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has rewritten this record, so it is put back to its defaults. Otherwise
        // a date changed in the second case would still be there in the third.
        writeOrder("jane.doe1000000000", "Jane Doe", "jane.doe@example.org");
        // Emptied so that mailCalls counts the mails of this case and not those of an earlier one.
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        Fields fields = {{"sc_action", "update_database"},
                         {"orderNo", "jane.doe1000000000"},
                         {"order_status", "Shipped\r\nby post"}};
        fields.insert(fields.end(), c.extra.begin(), c.extra.end());
        // All cases get the new clock value, also the two that must not use it. A script that
        // stamped each change would therefore fail them.
        const CgiResponse r = act(fields, {kDate});
        // The record's six fields are number, name, address, date, status and products, parted by
        // "|". "Shipped\r\nby post" is kept as "Shipped;by post": a real line break would split
        // the one-line record.
        EXPECT_EQ(readFile(ordersDir / "jane.doe1000000000"),
                  "jane.doe1000000000|Jane Doe|jane.doe@example.org|" + c.date +
                      "|Shipped;by post|2 Blue mug;1 Tea;\n");
        // The page shows the order as just written, with the ";" of the status turned back into a
        // line break.
        EXPECT_TRUE(r.body.starts_with(
            "<Html>\n<Body bgColor=#FFFFC0>\n<Center><h1>Changed status report for <Font "
            "Color=Green>jane.doe1000000000</Font></h1></Center>\n<Hr>" +
            orderRows("jane.doe1000000000", "jane.doe@example.org", c.date, "Shipped<br>by post",
                      "2 Blue mug<br>1 Tea<br>", sessionIn(r.body))))
            << r.body;
        EXPECT_EQ(mailCalls().size(), c.mails);
        const std::string notified =
            "Notified <A Href=\"mailto:jane.doe@example.org\">jane.doe@example.org</A> of the "
            "updated status.<p>\n" +
            signOutForm(sessionIn(r.body));
        // Tests both directions: the sentence has to end the page when a mail went out and must be
        // missing when none did.
        EXPECT_EQ(r.body.ends_with(notified), c.mails == 1) << r.body;
    }
    // No temporary file stays behind.
    for (const auto& entry : fs::directory_iterator(ordersDir))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

// The status mail read by a real mail parser (Python's email package): what it shows of
// each header and the body, decoded.
std::string asAMailReaderReadsIt(const std::string& message) {
    // The default policy makes Python decode encoded words and parse addresses and dates.
    // "Defects" adds up the complaints about the message and about each header, so 0 means the
    // parser found nothing malformed. The result is printed as UTF-8, whatever the mail's own
    // charset.
    static const std::string reader = R"PY(
import sys, email, email.policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
sender = m["From"].addresses[0]
lines = [
    "From: %s <%s>" % (sender.display_name, sender.addr_spec),
    "To: %s" % m["To"],
    "Subject: %s" % m["Subject"],
    "MIME-Version: %s" % m["MIME-Version"],
    "Type: %s; %s; %s" % (m.get_content_type(), m.get_content_charset(),
                          m["Content-Transfer-Encoding"]),
    "Dated: %s" % (m["Date"].datetime is not None),
    "Defects: %d" % (len(m.defects) + sum(len(m[h].defects) for h in m.keys())),
    "",
    m.get_content(),
]
sys.stdout.buffer.write("\n".join(lines).encode("utf-8"))
)PY";
    const ProgramRun run =
        runProgram({"/usr/bin/python3", "-c", reader}, {"LANG=C.UTF-8"}, message);
    // If the reader fails, its error text is returned in place of the mail, so the comparison in
    // the test shows what went wrong rather than an empty string.
    return run.status == 0 ? run.out : run.err;
}

// The customer's status mail is sent as the cart script sends its mails: a MIME message
// whose body declares its charset, the shop's name beyond ASCII in an encoded word, a date
// and an identifier of its own, and the shop's address as the envelope sender, with a "."
// line no end of the message.
TEST_F(AdminActions, NotificationMail) {
    settings.language = Language::German;
    // The source text here is UTF-8 while settings, records and form values are windows-1252, so
    // text beyond ASCII is converted before it is handed to the script.
    settings.shopName = utf8ToCp1252("Teehaus Müller & Söhne");
    // The program is a stand-alone capture script with the name sendmail, put into the test's own
    // folder. The expected arguments below are those of sendmail.
    settings.unixMailProgram = (binDir / "sendmail").string();
    // The last argument says whether the mailer should fail; false makes it take the message.
    // NotificationOutcomes uses the same switch to play broken mail programs.
    writeCaptureMailer(binDir / "sendmail", mailDir, false);
    writeOrder("jane1", utf8ToCp1252("Jürgen Weiß"), "jane@example.org");
    // The status has two lines, and both it and the owner's message hold letters or line breaks
    // that the record and the mail treat differently.
    const CgiResponse r = act({{"sc_action", "update_database"},
                               {"orderNo", "jane1"},
                               {"order_status", utf8ToCp1252("Verpackt\r\nam Montag verschickt")},
                               {"sendMail", "Yes"},
                               {"changeOrdStatusMsg", utf8ToCp1252("Grüße aus Köln")}});
    const auto calls = mailCalls();
    // Stops the test here if there is no call, since the lines below read calls[0].
    ASSERT_EQ(calls.size(), 1u) << r.raw << r.err;
    // The customer's address is an argument of its own at the end, after the options; the address
    // after -f is the shop's.
    EXPECT_EQ(calls[0].args,
              (std::vector<std::string>{"-oi", "-f", "info@shop.example", "jane@example.org"}));
    // The expected text is UTF-8 because the reader has decoded it: a wrong charset in the header
    // would show up as wrong letters. The mail's fixed sentences are English although the shop's
    // language is German, and the status has its line break back.
    EXPECT_EQ(asAMailReaderReadsIt(calls[0].message),
              "From: Teehaus Müller & Söhne <info@shop.example>\n"
              "To: jane@example.org\n"
              "Subject: Your order no. jane1\n"
              "MIME-Version: 1.0\n"
              "Type: text/plain; windows-1252; 8bit\n"
              "Dated: True\n"
              "Defects: 0\n"
              "\n"
              "Dear Jürgen Weiß,\n\n"
              "   Here is the current status of your recent order.\n"
              "   No.: jane1\n\n"
              "   -----------------------------------------------\n\n"
              "   Status = Verpackt\nam Montag verschickt\n\n"
              "   -----------------------------------------------\n\n"
              "Grüße aus Köln\n");
    // The identifier differs from run to run, so its shape is checked: numbers parted by dots, six
    // digits at the end, and the domain of the shop's address after the "@".
    EXPECT_TRUE(std::regex_search(
        calls[0].message, std::regex(R"(\nMessage-ID: <\d+\.\d+\.1\.\d{6}@shop\.example>\n)")))
        << calls[0].message;
    // The headers end at the first empty line. "\xfc" is "ü" in windows-1252, which the shop's
    // name contains, so finding it there would mean the name was sent unencoded.
    EXPECT_FALSE(contains(calls[0].message.substr(0, calls[0].message.find("\n\n")), "\xfc"))
        << "no raw 8-bit byte in a header";
}

// The script's own texts come in the shop's language; the pages' fixed wording stays.
TEST_F(AdminActions, OwnTextsInTheShopsLanguage) {
    struct Case {
        Language language;
        std::string missing, signOut, refusedStatus, notPosted, refusedHeading;
    };
    // The texts are written in UTF-8 and converted when they are compared, apart from
    // refusedHeading, which is plain ASCII in all three languages.
    const Case cases[] = {
        {Language::English, "<h1>The orders directory is missing</h1>", "Sign out",
         "A status may not hold a vertical bar (|) or a carriage return.",
         "This address answers the forms of the sales administration page only.",
         "Error in processing the data."},
        {Language::German, "<h1>Der Ordner der Bestellungen fehlt</h1>", "Abmelden",
         "Ein Status darf keinen senkrechten Strich (|) und keinen Wagenrücklauf enthalten.",
         "Diese Adresse beantwortet nur die Formulare der Verkaufsverwaltungsseite.",
         "Fehler bei der Verarbeitung der Daten."},
        {Language::Spanish, "<h1>Falta la carpeta de los pedidos</h1>", "Cerrar la sesión",
         "Un estado no puede contener una barra vertical (|) ni un retorno de carro.",
         "Esta dirección solo responde a los formularios de la página de administración de "
         "ventas.",
         "Error al procesar los datos."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(languageName(c.language));
        // Set before the requests of this round, so that the script they run is one for this
        // language.
        settings.language = c.language;
        const CgiResponse listed = act({{"sc_action", "pending_orders"}});
        // The heading of the list is the fixed wording: it stays English in all three rounds.
        EXPECT_TRUE(contains(listed.body, "<h1>Order status report</h1>")) << listed.body;
        EXPECT_TRUE(
            contains(listed.body, "<Input Type=Submit Value=\"" + utf8ToCp1252(c.signOut) + "\">"))
            << listed.body;
        // A status with a vertical bar, which would add a field to the record, is used to bring up
        // the refusal text.
        const CgiResponse refused = act({{"sc_action", "update_database"},
                                         {"orderNo", "jane.doe1000000000"},
                                         {"order_status", "a|b"}});
        EXPECT_TRUE(contains(refused.body, utf8ToCp1252(c.refusedStatus))) << refused.body;
        // An empty GET request, as when someone opens the script's address in a browser. It gets
        // an explanation in the shop's language and not the sign-in error.
        const CgiResponse got = post("", {"REQUEST_METHOD=GET"});
        EXPECT_TRUE(
            contains(got.body, "<H1>" + c.refusedHeading + "</H1>" + utf8ToCp1252(c.notPosted)))
            << got.body;
        // This comes last in the round because the requests above need the folder.
        fs::remove_all(ordersDir);
        const CgiResponse missing = act({{"sc_action", "ordr_status"}, {"orderNo", "x"}});
        EXPECT_TRUE(contains(missing.body, utf8ToCp1252(c.missing))) << missing.body;
        // Folder and order are put back for the next language.
        fs::create_directories(ordersDir);
        writeOrder("jane.doe1000000000", "Jane Doe", "jane.doe@example.org");
    }
}

// The harness runs no script that would hand its mail to a program of the machine's.
TEST_F(AdminActions, HarnessRunsNoScriptWithTheMachinesMailProgram) {
    settings.unixMailProgram = "/usr/sbin/sendmail";
    // Listing orders sends no mail, yet the harness still throws: the setting alone is enough to
    // stop the run, whatever the request would do.
    EXPECT_THROW(act({{"sc_action", "pending_orders"}}), std::runtime_error);
}

// The outcome the page reports is the mail program's; the status change stays either way.
TEST_F(AdminActions, NotificationOutcomes) {
    // Stands for the places where the script looks for another mail program once its own has
    // failed; TROLVANE_TEST_MAILERS below points the script there.
    const fs::path fallbackDir = dir / "fallback";
    fs::create_directories(fallbackDir);
    struct Case {
        std::string name;
        std::string email;
        bool mailerFails;
        bool fallbackWorks;
        std::string ending;
        std::size_t calls;
        bool pageGoesOn;  // to the sign-out button
    };
    // The number of calls shows how far the script went. With a working sendmail it is 2: the
    // failing program, then sendmail. With nothing working it is 4: the failing program, then
    // sendmail, Mail and mail. For the address with a leading dash it is 0, although the
    // configured program would have worked.
    const Case cases[] = {
        {"the mail program fails, sendmail found", "jane.doe@example.org", true, true,
         "Mailer used is : " + (fallbackDir / "sendmail").string() +
             "<br>\nNotified <A Href=\"mailto:jane.doe@example.org\">jane.doe@example.org</A> "
             "of the updated status.<p>\n",
         2, true},
        {"no mail program works", "jane.doe@example.org", true, false,
         "Please ask your sysadmin for advice<br></b></Blink><H3>No message was sent to "
         "jane.doe@example.org: the mail program did not take it.</H3>\n",
         4, true},
        {"an address the mail program would take as an option", "-oQ/tmp/x@example.org", false,
         false,
         "<H3>No message was sent to the customer.</H3>\nInvalid Customer E_mail. No leading "
         "dash allowed\n</Body>\n</Html>\n",
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, as the expected counts are per case and the mailers leave their
        // calls in this folder.
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        writeOrder("jane.doe1000000000", "Jane Doe", c.email);
        // Chooses between a configured program that fails and one that takes the mail.
        settings.unixMailProgram =
            (binDir / (c.mailerFails ? "failing-mailer" : "mailer")).string();
        // All three fallback programs behave alike in a case, so the first one tried either
        // settles it or all of them are used up.
        for (const char* name : {"sendmail", "Mail", "mail"})
            writeCaptureMailer(fallbackDir / name, mailDir, !c.fallbackWorks);
        const CgiResponse r = act({{"sc_action", "update_database"},
                                   {"orderNo", "jane.doe1000000000"},
                                   {"order_status", "Shipped"},
                                   {"sendMail", "Yes"}},
                                  {"TROLVANE_TEST_MAILERS=" + fallbackDir.string()});
        // After a mail that failed the page still goes on to the sign-out form. After a refused
        // address it closes at once, so nothing is added to that ending.
        EXPECT_TRUE(
            r.body.ends_with(c.ending + (c.pageGoesOn ? signOutForm(sessionIn(r.body)) : "")))
            << r.body;
        EXPECT_EQ(mailCalls().size(), c.calls);
        // The status is in the record in all three cases, so a mail that could not be sent does
        // not undo the change.
        EXPECT_TRUE(contains(readFile(ordersDir / "jane.doe1000000000"), "|Shipped|"));
    }
}

TEST_F(AdminActions, NtScriptSaysNoMessageWasSent) {
    // Selects the script variant for Windows NT; the request is the same kind as in the tests
    // above.
    settings.webServer = ServerKind::WindowsNT;
    const CgiResponse r = act({{"sc_action", "update_database"},
                               {"orderNo", "jane.doe1000000000"},
                               {"order_status", "Shipped"},
                               {"recordDate", "Yes"},
                               {"sendMail", "Yes"}});
    // The owner asked for a mail, so the page has to say that none went out instead of passing
    // over it.
    EXPECT_TRUE(r.body.ends_with(
        "<H3>No message was sent to the customer: this script cannot send mail.</H3>\n" +
        signOutForm(sessionIn(r.body))))
        << r.body << r.err;
    // A new date was asked for as well, but this variant writes "Not available" in its place. The
    // status is changed all the same.
    EXPECT_EQ(readFile(ordersDir / "jane.doe1000000000"),
              "jane.doe1000000000|Jane Doe|jane.doe@example.org|Not available|Shipped|2 Blue "
              "mug;1 Tea;\n");
    EXPECT_TRUE(mailCalls().empty());
}

TEST_F(AdminActions, ArchivesAnOrder) {
    // Read before the request, because the archived copy is compared with it byte for byte.
    const std::string record = readFile(ordersDir / "jane.doe1000000000");
    // An archive that already has a line shows that the record is appended and the earlier
    // contents are kept.
    writeFile(ordersDir / "orders.txt", "earlier|order|\n");
    const CgiResponse r =
        act({{"sc_action", "delete_order_by_vendor"}, {"orderNo", "jane.doe1000000000"}});
    // The record moves over unchanged, line end included, behind what was there.
    EXPECT_EQ(readFile(ordersDir / "orders.txt"), "earlier|order|\n" + record);
    EXPECT_FALSE(fs::exists(ordersDir / "jane.doe1000000000"));
    EXPECT_TRUE(r.body.starts_with("<Center>\n<Table Border Width=70%>\n")) << r.body;
    // The end of the page names the archive file with its full path. The owner has signed in here,
    // unlike the requests in MissingOrdersDirectoryIsReportedAndNotCreated.
    EXPECT_TRUE(r.body.ends_with(
        "<Html>\n<Body bgColor=#FFFFC0>\n"
        "<Center><h1>Archived and deleted <Font "
        "Color=Green>jane.doe1000000000</Font></h1></Center>\n"
        "<Hr>Following are the details of the archived order, <Font "
        "Color=Red><b>jane.doe1000000000</b> </Font><p>\n"
        "It will no longer be available for online checking, but its details can be \n"
        "examined in " +
        (ordersDir / "orders.txt").string() +
        "\n<Center>\n<Table Border Width=70%>\n"
        "<Th bgColor=#008080><Font Color=white>Date</Font><Th bgColor=#008080><Font "
        "Color=white>Status</Font><Th bgColor=#008080><Font "
        "Color=white>Products</Font><Tr>\n"
        "<Td bgColor=#C0DCC0 Align=Center><Font Color=Black>Sun Sep  9 01:46:40 UTC "
        "2001</Font><Td bgcolor=#FF0000 Align=Center><Font Color=White><b>Order received. "
        "Clearance waiting.</b></Font><Td bgColor=#C0DCC0><Font Color=Black>2 Blue mug<br>1 "
        "Tea<br></Font><tr>\n"
        "</Table>\n</Center>\n<Hr>" +
        signOutForm(sessionIn(r.body)) + "</Body>\n</Html>\n"))
        << r.body;
    // A second request confirms that the order is gone from the list as well as from the folder.
    const CgiResponse listed = act({{"sc_action", "pending_orders"}});
    EXPECT_FALSE(contains(listed.body, "jane.doe1000000000"));
}

// A record cut short (written in part, or edited by hand) is shown, changed and archived
// with its missing fields empty, without a word from perl -w; a status change keeps the
// record's six fields and says that no address was there to notify.
TEST_F(AdminActions, RecordCutShort) {
    // With -w perl warns on its error output about, among other things, the use of an undefined
    // value. A field missing from a record would cause that, so the checks for an empty r.err
    // below depend on this option.
    const std::vector<std::string> warn = {"PERL5OPT=-w -MFixedClock -MAdminFileFaults"};
    // A record with two of its six fields, and a file with nothing in it.
    for (const std::string& record : {std::string("short|Jane"), std::string()}) {
        SCOPED_TRACE(record);
        // The empty record is written without a line end, so the script reads no line from it at
        // all.
        writeFile(ordersDir / "short", record.empty() ? "" : record + "\n");
        for (const std::string action :
             {"ordr_status", "display_change_status", "pending_orders"}) {
            const CgiResponse r = act({{"sc_action", action}, {"orderNo", "short"}}, warn);
            EXPECT_EQ(r.err, "") << action;
            // The empty file holds no number, so "short" has to come from the file's name or the
            // request and not from the record.
            EXPECT_TRUE(contains(r.body, "<Font Color=Yellow>Order: short </Font>")) << r.body;
        }
        // Asks for a mail too, to reach the case of an order without an address.
        const CgiResponse changed = act({{"sc_action", "update_database"},
                                         {"orderNo", "short"},
                                         {"order_status", "Shipped"},
                                         {"sendMail", "Yes"}},
                                        warn);
        EXPECT_EQ(changed.err, "");
        EXPECT_TRUE(contains(changed.body, "the order holds no address")) << changed.body;
        EXPECT_TRUE(mailCalls().empty());
        // The missing fields are filled in as empty ones: "short|Jane" has number and name, then
        // empty address and date, the status, and empty products. The empty record stays without a
        // number, which gives "||||Shipped|".
        const std::string kept = record.empty() ? "||||Shipped|" : "short|Jane|||Shipped|";
        EXPECT_EQ(readFile(ordersDir / "short"), kept + "\n");
        const CgiResponse archived =
            act({{"sc_action", "delete_order_by_vendor"}, {"orderNo", "short"}}, warn);
        EXPECT_EQ(archived.err, "");
        EXPECT_FALSE(fs::exists(ordersDir / "short"));
        // The archive grows over the two rounds, so its end is compared. The two kept lines differ
        // in their last part as well ("Jane|||Shipped|" and "||||Shipped|"), so the line of the
        // first round cannot pass for the second.
        EXPECT_TRUE(readFile(ordersDir / "orders.txt").ends_with(kept + "\n"));
    }
}

TEST_F(AdminActions, FailedDeleteIsReported) {
    // TROLVANE_FAIL_UNLINK makes the deletion fail while the script runs.
    const CgiResponse r =
        act({{"sc_action", "delete_order_by_vendor"}, {"orderNo", "jane.doe1000000000"}},
            {"TROLVANE_FAIL_UNLINK=1"});
    EXPECT_TRUE(contains(r.body, "<Center><h1>Error in deleting</h1></Center>")) << r.body;
    // The success heading must not follow the error: the owner would take the order for archived
    // while it is still on file.
    EXPECT_FALSE(contains(r.body, "Archived and deleted"));
    EXPECT_TRUE(fs::exists(ordersDir / "jane.doe1000000000"));
}

TEST_F(AdminActions, FailedRewriteKeepsTheRecord) {
    const std::string record = readFile(ordersDir / "jane.doe1000000000");
    // The rename is made to fail, the step that would put the new record in place of the old one.
    const CgiResponse r = act({{"sc_action", "update_database"},
                               {"orderNo", "jane.doe1000000000"},
                               {"order_status", "Shipped"}},
                              {"TROLVANE_FAIL_RENAME=1"});
    EXPECT_TRUE(contains(r.body,
                         "<Center><h1>Error in writing</h1></Center>\nUnable to write to "
                         "the file, " +
                             (ordersDir / "jane.doe1000000000").string() + ".<p>\n"))
        << r.body;
    EXPECT_FALSE(contains(r.body, "Changed status report"));
    // Byte for byte the old record: the new status must not have reached the file before the step
    // that failed.
    EXPECT_EQ(readFile(ordersDir / "jane.doe1000000000"), record);
    // Entries whose names begin with ".salesadm-" are left out of the count. Of the rest, the
    // order and the lock make 2; a temporary file left behind would make it 3.
    EXPECT_EQ(std::count_if(fs::directory_iterator(ordersDir), fs::directory_iterator(),
                            [](const fs::directory_entry& e) {
                                return !e.path().filename().string().starts_with(".salesadm-");
                            }),
              2)
        << "the order and the lock, no temporary file";
}

TEST_F(AdminActions, FirstStockTakeCreatesTheList) {
    // Starts without the folder, so the request has to create the folder, the empty list and the
    // .htaccess file.
    fs::remove_all(ordersDir);
    const CgiResponse r = act({{"sc_action", "stock_take"}});
    EXPECT_EQ(readFile(ordersDir / "supply.txt"), "");
    EXPECT_TRUE(contains(readFile(ordersDir / ".htaccess"), "Require all denied"));
    // The script's user owns the script here, as under a server that runs scripts as
    // their owners: nobody else may read the orders.
    EXPECT_EQ(fs::status(ordersDir).permissions() & fs::perms::all, fs::perms::owner_all);
    // With no items listed the new fields are numbered from 0: catNo0 to catNo5, in two rows of
    // three.
    EXPECT_TRUE(contains(
        r.body,
        "<Th Colspan=3 bgColor=#008080><Font Color=White>Enter new catalog numbers below. All "
        "get 'In Stock' status</Font><Tr>"
        "   <Td bgColor=#A6CAF0 Align=Left><Input Type=Text Name=catNo0> 0 \n"
        "    <Td bgColor=#A6CAF0 Align=Left><Input Type=Text Name=catNo1> 1 \n"
        "    <Td bgColor=#A6CAF0 Align=Left><Input Type=Text Name=catNo2> 2 \n"
        "    <Tr>\n"
        "   <Td bgColor=#A6CAF0 Align=Left><Input Type=Text Name=catNo3> 3 \n"
        "    <Td bgColor=#A6CAF0 Align=Left><Input Type=Text Name=catNo4> 4 \n"
        "    <Td bgColor=#A6CAF0 Align=Left><Input Type=Text Name=catNo5> 5 \n"
        "    <Tr>\n   </Table>\n"))
        << r.body;
    // This markup belongs to the row of a listed item, so finding it would mean that an empty list
    // shows an item.
    EXPECT_FALSE(contains(r.body, "Align=Center><Input Type=Text"));
    EXPECT_TRUE(contains(r.body, "<Input Type=Hidden Name=session Value=\"" + sessionIn(r.body) +
                                     "\">\n   <Input Type=Submit Value=Update>"))
        << r.body;
}

TEST_F(AdminActions, StockTakeShowsTheList) {
    // Three lines: an item, a line whose number was cleared, and an item with a quote in its
    // number, which must be escaped inside the Value attribute.
    writeFile(ordersDir / "supply.txt",
              "A-100|" + kInStock + "|\n|" + kOutOfStock + "|\nB\"2|" + kOutOfStock + "|\n");
    const CgiResponse r = act({{"sc_action", "stock_take"}});
    EXPECT_TRUE(contains(
        r.body,
        "<Tr>\n"
        "   <Td bgColor=#C0DCC0 Align=Center><Input Type=Text Name=catNo1 Value=\"A-100\">  <Td "
        "bgColor=#C0DCC0 Align=Center><Font Color=Green><B>In Stock</B></Font>    <Td "
        "bgColor=#C0DCC0 Align=Center>\n"
        "     <Select Name=stock1>     <Option Value=\"<Font Color_Green><B>In "
        "Stock</B></Font>\">In Stock\n"
        "     <Option Value=\"<Font Color_Green><B>In Stock</B></Font>\">In Stock\n"
        "     <Option Value=\"<Font Color_Red><B>Out of Stock</B></Font>\">Out of Stock\n"
        "     <Option Value=\"<Font Color_Blue><B>Shipment Waiting</B></Font>\">Shipment "
        "Waiting\n"
        "     <Option Value=\"<Font Color_Magenta><B>Special Order Item</B></Font>\">Special "
        "Order Item\n"
        "     </Select>    <Tr>\n"
        "   <Td bgColor=#C0DCC0 Align=Center><Input Type=Text Name=catNo3 Value=\"B&quot;2\">"))
        << r.body;
    EXPECT_FALSE(contains(r.body, "Name=catNo2 Value")) << "an emptied line is not shown";
    // The list has three lines, so the first new field is catNo3, the same name as that of the
    // last listed item. The form therefore posts this name twice, and the update has to tell the
    // two apart by their place.
    EXPECT_TRUE(contains(r.body, "Name=catNo3> 3 \n")) << "new fields count from the last line";
}

// The stock form with two listed items and six fields for new ones posts twelve fields;
// the update writes three lines. A cleared catalogue number stays as an empty line
// until the next update.
TEST_F(AdminActions, StockUpdateByPosition) {
    writeFile(ordersDir / "supply.txt", "A-100|" + kInStock + "|\nB-200|" + kInStock + "|\n");
    // catNo2 comes twice: first as the listed B-200 with its state, then as the new C-300 without
    // one. Merging fields by name would lose one of the two.
    Fields fields = {{"sc_action", "stock_take_alter"}, {"catNo1", "A-100"},
                     {"stock1", posted(kOutOfStock)},   {"catNo2", "B-200"},
                     {"stock2", posted(kInStock)},      {"catNo2", "C-300"}};
    // The other five new fields are left empty, as in a form where one was filled in.
    for (int k = 3; k <= 7; ++k) fields.emplace_back("catNo" + std::to_string(k), "");
    // Eleven fields are here and act adds the sign-in field. The twelve are the action, two for
    // each of the two items, six for new numbers, and the sign-in. The count must match the real
    // form, because the update goes by position.
    ASSERT_EQ(fields.size() + 1, 12u);
    const CgiResponse r = act(fields);
    // A-100 has its new state with "_" turned back into "=", and C-300, posted without a state, is
    // written as in stock.
    EXPECT_EQ(readFile(ordersDir / "supply.txt"),
              "A-100|" + kOutOfStock + "|\nB-200|" + kInStock + "|\nC-300|" + kInStock + "|\n");
    // The listed items come first, and the new number stands under a heading of its own.
    EXPECT_EQ(r.body,
              "<Html>\n<Body bgColor=#FFFFC0>\n<Center>\n"
              "<H1>Velquist Shopping Cart - Stock Update </H1>\n"
              "The stock situation has been updated as shown below.<p>\n"
              "<Table Border Width=70%>\n"
              "<Th bgColor=#800000><Font Color=White>Catalog Number</Font> <Th "
              "bgColor=#800000><Font Color=White>Availability</Font><Tr>\n"
              "<Td bgColor=#C0DCC0>A-100<Td bgColor=#C0DCC0>" +
                  kOutOfStock + "<Tr><Td bgColor=#C0DCC0>B-200<Td bgColor=#C0DCC0>" + kInStock +
                  "<Tr><Th Colspan=2 bgColor=#008080><Font Color=White>New catalog numbers "
                  "added, if any, are listed below</Font><Tr>\n"
                  "<Td bgColor=#A6CAF0>C-300 <Td bgColor=#A6CAF0>" +
                  kInStock +
                  "<Tr>\n"
                  "</Table>\n</Center>\n<Hr>\n" +
                  signOutForm(sessionIn(r.body)) + "</Body>\n</Html>\n");

    // The form for the list of three lines just written, with the number of the first item cleared
    // but its state still posted.
    Fields cleared = {{"sc_action", "stock_take_alter"}, {"catNo1", ""},
                      {"stock1", posted(kOutOfStock)},   {"catNo2", "B-200"},
                      {"stock2", posted(kInStock)},      {"catNo3", "C-300"},
                      {"stock3", posted(kInStock)}};
    // Six empty new fields again, numbered from 3 because the list has three lines.
    for (int k = 3; k <= 8; ++k) cleared.emplace_back("catNo" + std::to_string(k), "");
    act(cleared);
    EXPECT_EQ(readFile(ordersDir / "supply.txt"),
              "|" + kOutOfStock + "|\nB-200|" + kInStock + "|\nC-300|" + kInStock + "|\n");
    // The form now starts at catNo2, since the stock page does not show the emptied line. The
    // fields must still be matched with the right lines although catNo1 is absent.
    Fields next = {{"sc_action", "stock_take_alter"},
                   {"catNo2", "B-200"},
                   {"stock2", posted(kInStock)},
                   {"catNo3", "C-300"},
                   {"stock3", posted(kOutOfStock)}};
    for (int k = 3; k <= 8; ++k) next.emplace_back("catNo" + std::to_string(k), "");
    act(next);
    EXPECT_EQ(readFile(ordersDir / "supply.txt"),
              "B-200|" + kInStock + "|\nC-300|" + kOutOfStock + "|\n");
}

TEST_F(AdminActions, FailedStockUpdateKeepsTheList) {
    const std::string list = "A-100|" + kInStock + "|\n";
    writeFile(ordersDir / "supply.txt", list);
    Fields fields = {
        {"sc_action", "stock_take_alter"}, {"catNo1", "A-100"}, {"stock1", posted(kOutOfStock)}};
    // Six new fields from catNo1 on, as the form has them for a list of one line.
    for (int k = 1; k <= 6; ++k) fields.emplace_back("catNo" + std::to_string(k), "");
    // The new list cannot be put in place of the old one, as in FailedRewriteKeepsTheRecord.
    const CgiResponse r = act(fields, {"TROLVANE_FAIL_RENAME=1"});
    EXPECT_TRUE(contains(r.body,
                         "<Blink>Error in writing the file. Possible file protection "
                         "violation. '" +
                             (ordersDir / "supply.txt").string() +
                             "' keeps its old contents. <p>\n"))
        << r.body;
    EXPECT_FALSE(contains(r.body, "has been updated"));
    // The posted state was out of stock, so an unchanged list shows that no part of the update got
    // through.
    EXPECT_EQ(readFile(ordersDir / "supply.txt"), list);
}

// Requests the script must not carry out: order numbers that name no order of the
// orders directory, and values that would break the records or the stock list.
TEST_F(AdminActions, Refusals) {
    // Laid out like an order record, so a script that followed "../secret" would show it as an
    // order and not merely fail to read it.
    writeFile(docRoot / "secret", "secret|x|y|z|w|v|\n");
    // The archive and the stock list exist beforehand, so that requests naming them meet real
    // files which could be shown, rewritten or archived.
    writeFile(ordersDir / "orders.txt", "earlier|order|\n");
    writeFile(ordersDir / "supply.txt", "A-100|" + kInStock + "|\n");
    fs::create_directories(ordersDir / "Tmp");
    writeFile(ordersDir / "Tmp" / "x", "x|y|\n");
    // Three different answers: update_database reports a bad number as not located, the other
    // order actions as not traced, and a value that would break a record or the list is refused.
    const std::string notTraced = "could not be traced.</Font></h2>";
    const std::string notLocated = "<Center><h1>Error in locating the order</h1></Center>";
    const std::string refused = "<Center><h1>Request refused</h1></Center>";
    // The complete form for the one-line list above: one item and six empty new fields. The number
    // or state passed in is then the sole thing wrong, and a refusal cannot come from a form of
    // the wrong size.
    const auto stock = [](const std::string& catNo, const std::string& state) {
        Fields f = {{"sc_action", "stock_take_alter"}, {"catNo1", catNo}, {"stock1", state}};
        for (int k = 1; k <= 6; ++k) f.emplace_back("catNo" + std::to_string(k), "");
        return f;
    };
    struct Case {
        std::string name;
        Fields fields;
        std::string shown;
    };
    // Order numbers are tried with path separators, as hidden files, folders and the script's own
    // files; then come unknown actions; last come values with the characters that part fields and
    // lines. Each case names the answer it expects, so a refusal for another reason does not pass.
    const Case cases[] = {
        {"a file outside the orders directory",
         {{"sc_action", "ordr_status"}, {"orderNo", "../secret"}},
         notTraced},
        {"a backslash", {{"sc_action", "ordr_status"}, {"orderNo", "..\\secret"}}, notTraced},
        {"a file in a folder", {{"sc_action", "ordr_status"}, {"orderNo", "Tmp/x"}}, notTraced},
        {"a hidden file",
         {{"sc_action", "display_change_status"}, {"orderNo", ".htaccess"}},
         notTraced},
        {"the archive rewritten",
         {{"sc_action", "update_database"}, {"orderNo", "orders.txt"}, {"order_status", "x"}},
         notLocated},
        {"the archive archived",
         {{"sc_action", "delete_order_by_vendor"}, {"orderNo", "orders.txt"}},
         notTraced},
        {"the stock list archived",
         {{"sc_action", "delete_order_by_vendor"}, {"orderNo", "supply.txt"}},
         notTraced},
        {"the folder", {{"sc_action", "delete_order_by_vendor"}, {"orderNo", "Tmp"}}, notTraced},
        {"tmp.txt", {{"sc_action", "update_database"}, {"orderNo", "tmp.txt"}}, notLocated},
        {"the collected orders",
         {{"sc_action", "ordr_status"}, {"orderNo", "forminp.txt"}},
         notTraced},
        {"an action the script does not have",
         {{"sc_action", "buy_now"}, {"orderNo", "jane.doe1000000000"}},
         "no action of this shop's administration"},
        {"no action",
         {{"orderNo", "jane.doe1000000000"}},
         "no action of this shop's administration"},
        {"no order number", {{"sc_action", "ordr_status"}, {"orderNo", ""}}, notTraced},
        {"a status with a vertical bar",
         {{"sc_action", "update_database"},
          {"orderNo", "jane.doe1000000000"},
          {"order_status", "paid|x"}},
         refused},
        {"a status with a lone carriage return",
         {{"sc_action", "update_database"},
          {"orderNo", "jane.doe1000000000"},
          {"order_status", "paid\rx"}},
         refused},
        {"a catalogue number with a vertical bar", stock("A|100", posted(kInStock)), refused},
        {"a catalogue number on two lines", stock("A\r\n100", posted(kInStock)), refused},
        {"a state of its own", stock("A-100", "<script>alert(1)</script>"), refused},
        {"a new catalogue number with a line feed",
         {{"sc_action", "stock_take_alter"},
          {"catNo1", "A-100"},
          {"stock1", posted(kInStock)},
          {"catNo1", "B\n200"},
          {"catNo2", ""},
          {"catNo3", ""},
          {"catNo4", ""},
          {"catNo5", ""},
          {"catNo6", ""}},
         refused},
    };
    // Taken once all files above are in place, and compared after each request.
    const auto before = tree();
    for (const auto& c : cases) {
        const CgiResponse r = act(c.fields);
        EXPECT_TRUE(contains(r.body, c.shown)) << c.name << "\n" << r.body << r.err;
        // The right message is not enough: a script that changed a file and then complained would
        // pass the check above but not this one.
        EXPECT_EQ(tree(), before) << c.name;
    }
}

// The owner password is checked before anything is read or changed, on every action.
TEST_F(AdminActions, WrongPasswordChangesNothing) {
    // Removing and creating the folder leaves it with nothing but the order written below. Any
    // file a refused request made there would then show up in tree().
    fs::remove_all(ordersDir);
    fs::create_directories(ordersDir);  // without a stock list, which stock_take would create
    writeOrder("jane.doe1000000000", "Jane Doe", "jane.doe@example.org");
    const auto before = tree();
    // Reading, changing, archiving and stock actions alike, with values that would be accepted
    // after a sign-in. The update also asks for a mail.
    const Fields actions[] = {
        {{"sc_action", "ordr_status"}, {"orderNo", "jane.doe1000000000"}},
        {{"sc_action", "pending_orders"}},
        {{"sc_action", "display_change_status"}, {"orderNo", "jane.doe1000000000"}},
        {{"sc_action", "update_database"},
         {"orderNo", "jane.doe1000000000"},
         {"order_status", "x"},
         {"sendMail", "Yes"}},
        {{"sc_action", "delete_order_by_vendor"}, {"orderNo", "jane.doe1000000000"}},
        {{"sc_action", "stock_take"}},
        {{"sc_action", "stock_take_alter"},
         {"catNo1", "X"},
         {"catNo2", ""},
         {"catNo3", ""},
         {"catNo4", ""},
         {"catNo5", ""},
         {"catNo6", ""}},
    };
    // A password the size of a whole request is not hashed at all.
    const std::string huge(64000, 'A');
    // Near misses of "open sesame": a last letter in capitals, the first word alone, nothing, and
    // a space at the end. A check that ignored case, compared a prefix or trimmed the input would
    // let one of them in.
    for (const std::string& wrong : {std::string("open sesamE"), std::string("open"), std::string(),
                                     std::string("open sesame "), huge}) {
        for (const auto& fields : actions) {
            Fields withPassword = fields;
            withPassword.emplace_back("owner_password", wrong);
            // Uses post, since act would add the right password. Each attempt passes a fresh
            // anotherClient() entry.
            const CgiResponse r = post(formBody(withPassword), {anotherClient()});
            // The answer must be the same page for each action and each wrong password; the
            // message names the action by its first field.
            EXPECT_EQ(r.body, kAuthorizationError) << fields[0].second << " '" << wrong << "'";
            EXPECT_EQ(tree(), before) << fields[0].second;
        }
        // pending_orders with no owner_password field at all, which is a different case from an
        // empty one.
        const CgiResponse none = post(formBody(actions[1]));
        EXPECT_EQ(none.body, kAuthorizationError) << "no password field";
    }
    // The update_database requests asked for a mail, so this shows that none of them got as far as
    // sending it.
    EXPECT_TRUE(mailCalls().empty());
}

// A recorded digest the system's crypt cannot check lets nobody in, even with the
// password that would give the same text.
TEST_F(AdminActions, CheckFailsClosed) {
    // An empty text and three that are no digest of any password.
    for (const std::string recorded : {"", "*0", "$9$nonsense", "xx"}) {
        SCOPED_TRACE(recorded);
        // Written first to find the line that records the password, since its digest is not known
        // to the test.
        writeScript();
        const std::string text = readFile(script);
        const auto at = text.find("$recorded_password = '");
        const auto end = text.find("';\n", at);
        // The whole assignment is replaced: the 3 added to end takes in the closing quote, the
        // semicolon and the line feed.
        scriptEdits = {
            {text.substr(at, end + 3 - at), "$recorded_password = '" + recorded + "';\n"}};
        // The recorded text itself is submitted too, which would get in if the script ever fell
        // back to comparing the two as plain text. The other is the owner's real password.
        for (const std::string& submitted : {recorded, std::string("open sesame")}) {
            const CgiResponse r =
                post(formBody({{"sc_action", "pending_orders"}, {"owner_password", submitted}}),
                     {anotherClient()});
            EXPECT_EQ(r.body, kAuthorizationError) << submitted;
        }
        // Removed so that the next round starts from the script with its own recorded line, which
        // the search above needs to find.
        scriptEdits.clear();
    }
}

TEST_F(AdminActions, NtPasswordCheck) {
    settings.webServer = ServerKind::WindowsNT;
    // The right password is tried first; without that, a script that refused everybody would pass
    // the rest of the test.
    EXPECT_TRUE(contains(act({{"sc_action", "pending_orders"}}).body, "jane.doe1000000000"));
    // Neither a wrong password nor one the size of a whole request, which would take the
    // script minutes of hashing, is let in.
    for (const std::string& wrong : {std::string("open"), std::string(64000, 'A')})
        EXPECT_EQ(post(formBody({{"sc_action", "pending_orders"}, {"owner_password", wrong}}),
                       {anotherClient()})
                      .body,
                  kAuthorizationError);
}

// Digests of "open sesame" made elsewhere: a PBKDF2-HMAC-SHA256 one (from another
// implementation of RFC 8018) and the iterated SHA-256 of scripts written before, which
// the script still reads.
TEST_F(AdminActions, NtScriptReadsKnownDigests) {
    settings.webServer = ServerKind::WindowsNT;
    writeScript();
    const std::string text = readFile(script);
    const auto at = text.find("$recorded_password = '");
    // The assignment with its quote, semicolon and line feed, cut out as in CheckFailsClosed, to
    // be replaced by each known digest in turn.
    const std::string written = text.substr(at, text.find("';\n", at) + 3 - at);
    // The two differ in the scheme named before the first "$" and in the digest at the end; the
    // parts between are the same.
    for (const std::string recorded :
         {"pbkdf2-sha256$1000$abcdefghijklmnop$"
          "4bc702f2e2d5e04aa770b314a761cb133e7b243f2f92d9b907b8903ef150dab0",
          "sha256$1000$abcdefghijklmnop$"
          "0809110e93b3cabea39f380aedc67666ef271a8cabf040953b9ca5e45356f675"}) {
        SCOPED_TRACE(recorded);
        scriptEdits = {{written, "$recorded_password = '" + recorded + "';\n"}};
        // Lists the order, so the sign-in with "open sesame" worked against a digest that this
        // program did not make.
        EXPECT_TRUE(contains(act({{"sc_action", "pending_orders"}}).body, "jane.doe1000000000"));
        // A wrong password is tried against the same digest, so that accepting anything under a
        // known scheme name does not pass.
        EXPECT_EQ(post(formBody({{"sc_action", "pending_orders"}, {"owner_password", "open"}}),
                       {anotherClient()})
                      .body,
                  kAuthorizationError);
    }
}

// Two requests started together, each waiting a moment before it renames or deletes, so
// that without the lock both would read the same old files.
TEST_F(AdminActions, ConcurrentChangesLoseNothing) {
    writeFile(ordersDir / "supply.txt", "A-100|" + kInStock + "|\n");
    writeOrder("bob7", "Bob", "bob@example.org");
    // Written once before the threads start. They run the finished script themselves and do not go
    // through act, so neither changes the script while the other is running it.
    writeScript();
    // Does for one thread what act does for the other tests: adds the password, sets
    // CONTENT_LENGTH to the size of the body and parses the output. TROLVANE_SLOW_FILES stretches
    // the moment before a file is replaced or deleted, so the two runs overlap.
    const auto run = [&](const Fields& fields, CgiResponse& response) {
        Fields withPassword = fields;
        withPassword.emplace_back("owner_password", password);
        const std::string body = formBody(withPassword);
        response =
            parseCgiOutput(runProgram({perlProgram(), script.string()},
                                      environment({"CONTENT_LENGTH=" + std::to_string(body.size()),
                                                   "TROLVANE_SLOW_FILES=0.4"}),
                                      body, dir));
    };
    // Both requests come from a form that showed the one item A-100. Whichever runs second finds
    // two lines in the list and has to keep the line added meanwhile, although its own form does
    // not know of it.
    const auto stockUpdate = [](const std::string& added) {
        Fields f = {{"sc_action", "stock_take_alter"},
                    {"catNo1", "A-100"},
                    {"stock1", posted(kInStock)},
                    {"catNo1", added}};
        for (int k = 2; k <= 6; ++k) f.emplace_back("catNo" + std::to_string(k), "");
        return f;
    };
    // The first pair rewrites the same list; the second deletes two different orders but appends
    // both to the same archive.
    const std::pair<Fields, Fields> pairs[] = {
        {stockUpdate("B-200"), stockUpdate("C-300")},
        {{{"sc_action", "delete_order_by_vendor"}, {"orderNo", "jane.doe1000000000"}},
         {{"sc_action", "delete_order_by_vendor"}, {"orderNo", "bob7"}}},
    };
    // Both records are read before the requests move them into the archive.
    const std::string jane = readFile(ordersDir / "jane.doe1000000000");
    const std::string bob = readFile(ordersDir / "bob7");
    for (const auto& [first, second] : pairs) {
        CgiResponse a, b;
        // std::thread copies its arguments, so the response is passed with std::ref to be filled
        // in here. Each thread has its own response, and both are read after the joins.
        std::thread one(run, std::cref(first), std::ref(a));
        std::thread two(run, std::cref(second), std::ref(b));
        one.join();
        two.join();
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
    }
    const std::string list = readFile(ordersDir / "supply.txt");
    // Either request may get the lock first, so both orders of the new lines are right; a list
    // lacking B-200 or C-300 is not.
    EXPECT_TRUE(
        list == "A-100|" + kInStock + "|\nB-200|" + kInStock + "|\nC-300|" + kInStock + "|\n" ||
        list == "A-100|" + kInStock + "|\nC-300|" + kInStock + "|\nB-200|" + kInStock + "|\n")
        << list;
    // The same holds for the archive: both records whole, one after the other, in either order.
    const std::string archive = readFile(ordersDir / "orders.txt");
    EXPECT_TRUE(archive == jane + bob || archive == bob + jane) << archive;
    EXPECT_FALSE(fs::exists(ordersDir / "jane.doe1000000000"));
    EXPECT_FALSE(fs::exists(ordersDir / "bob7"));
}

// The same order archived twice at once goes into the archive once.
TEST_F(AdminActions, ConcurrentArchivingOfOneOrder) {
    const std::string jane = readFile(ordersDir / "jane.doe1000000000");
    writeScript();
    // One body serves both runs; the threads share it and do not change it.
    const std::string body = formBody({{"sc_action", "delete_order_by_vendor"},
                                       {"orderNo", "jane.doe1000000000"},
                                       {"owner_password", password}});
    const auto run = [&](CgiResponse& response) {
        response =
            parseCgiOutput(runProgram({perlProgram(), script.string()},
                                      environment({"CONTENT_LENGTH=" + std::to_string(body.size()),
                                                   "TROLVANE_SLOW_FILES=0.4"}),
                                      body, dir));
    };
    CgiResponse a, b;
    std::thread one(run, std::ref(a));
    std::thread two(run, std::ref(b));
    one.join();
    two.join();
    // The archive did not exist before, so it has to hold the record once and nothing else.
    EXPECT_EQ(readFile(ordersDir / "orders.txt"), jane);
    // Compares two truth values, so it holds when exactly one page reports success. The request
    // that came second must not claim to have archived an order that was already gone.
    EXPECT_NE(contains(a.body, "Archived and deleted"), contains(b.body, "Archived and deleted"))
        << a.body << b.body;
}

}  // namespace
}  // namespace trolvane::test
