// Orders posted to forge the owner's mail, to make the shop mail other addresses or to
// read a card number back: every variant of the script (language, server, recording,
// price checks) answers them soundly and mails nothing it should not. Then the limit on
// acknowledgements and the owner's mail encrypted with the owner's OpenPGP key.
#include <stdlib.h>

#include <functional>
#include <regex>

#include "catalogue/price_list.h"
#include "cgi/cart_texts.h"
#include "core/price_list_file.h"
#include "tests/support/cgi_harness.h"

namespace trolvane::test {
namespace {

// The order address. It stands in the cart line and is expected as both the envelope sender and
// the recipient of the owner's mail. The key made in EncryptedOrderMail carries it too, which lets
// gpg export that key by this address.
const std::string V = "sales@shop.example";
// Two blue mugs at 12.50. Name, code and price have to agree with the price list written in
// CartMail::SetUp, or the variants that check prices would have nothing to match.
const std::string kCart = "ShoppingBasket=|" + V + ",2,12.50,Blue mug,A-100|";
// The first group differs from the last, so a search for "4111" finds a leaked number but does not
// hit the masked form, which ends in 1111.
const std::string kCard = "4111 1111 1111 1111";

// Builds a posted order that goes through as it stands. A change whose name is already there
// replaces the value in its place, and a new name goes to the end. The order of the fields matters
// because the tests look for neighbouring lines in the mail, such as Address followed by
// PayMethod.
std::string orderBody(const FormFields& changes = {}) {
    FormFields fields = {{"sc_action", "send_order"}, {"referer", "http://shop/cat.html"},
                         {"taxRate", "10"},           {"delivery", "5"},
                         {"User_name", "Jane Doe"},   {"User_email", "jane.doe@example.org"},
                         {"Address", "1 High St"},    {"PayMethod", "Check via mail"},
                         {"Comments", "Ring twice"}};
    for (const auto& [name, value] : changes) {
        auto it = std::find_if(fields.begin(), fields.end(),
                               [&](const auto& f) { return f.first == name; });
        if (it != fields.end())
            it->second = value;
        else
            fields.emplace_back(name, value);
    }
    return formBody(fields);
}

// Changes for orderBody: PayMethod replaces the default "Check via mail", and the card fields,
// which the default order lacks, are appended.
FormFields cardOrder() {
    return {{"PayMethod", "Credit card via E_mail"},
            {"CardType", "VISA"},
            {"CardNo", kCard},
            {"Cardholder", "J Doe"},
            {"CardExpiry", "12/30"}};
}

std::vector<std::string> mailLines(const std::string& message) {
    return lines(message);
}

// One combination of the settings that change how the script answers; use() copies it into the
// settings, and the name marks a failure's trace.
struct Variant {
    std::string name;
    Language language;
    ServerKind server;
    bool recordOrders, checkPrices;
};

// Sets up both mailers, the price list and the script's path, so that a test calls use() to choose
// a variant, order() to post, and then mailCalls() to read what the capturing mailers received.
// The owner's mail comes first and the shopper's copy second. Tests that need their own times call
// post() directly and empty mailDir themselves.
class CartMail : public CartScriptTest {
  protected:
    void SetUp() override {
        CartScriptTest::SetUp();
        // A sendmail, named with an option as a server's setting may name it.
        writeCaptureMailer(binDir / "sendmail", mailDir, false);
        // The setting is a program followed by an option, so the script has to start it as a
        // command with arguments. This "-oi" is the first of the two that the argument checks
        // expect.
        settings.unixMailProgram = (binDir / "sendmail").string() + " -oi";
        settings.showMailedOrder = true;
        settings.ntMailServer = "smtp.shop.example";
        ntBin = dir / "ntbin";
        fs::create_directories(ntBin);
        // The mailer of the NT variants. It has a directory of its own, which order() passes as
        // the request's path, so a test can tell by the program's name which mailer ran.
        writeCaptureMailer(ntBin / "postmail", mailDir, false);
        fs::create_directories(dir / "cgi-bin");
        script = dir / "cgi-bin" / "shop.cgi";
        // Price 12.50, tax 10 and delivery 5 are the figures that kCart and orderBody send, so an
        // honest order passes where prices are checked.
        writeFile(dir / "cgi-bin" / kPriceListFile,
                  catalogue::priceListText({{"A-100", "Blue mug", "12.50", "10", "5"}}));
    }

    // Sets every field a variant has, so nothing is left over from the variant before it in a
    // loop. The orders directory is set even where recording is off; recordOrders alone decides.
    void use(const Variant& v) {
        settings.language = v.language;
        settings.webServer = v.server;
        settings.recordOrders = v.recordOrders;
        settings.ordersDir = (dir / "orders").string();
        settings.checkPrices = v.checkPrices;
    }

    CgiResponse order(const std::string& body, CgiRequest request = {}) {
        fs::remove_all(dir / "orders");
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        request.cookie = kCart;
        request.time = "1000000000";
        request.path = ntBin.string();
        return post(body, request);
    }

    fs::path ntBin;
};

// Some tests pick variants by index: 0 and 1 for English and German on UNIX, 3 for recording on
// NT, 4 for German on NT. A new variant belongs at the end, since one put in between would
// silently change what those tests cover.
const Variant kVariants[] = {
    {"English UNIX", Language::English, ServerKind::Unix, false, false},
    {"German UNIX recording", Language::German, ServerKind::Unix, true, false},
    {"Spanish UNIX checking prices", Language::Spanish, ServerKind::Unix, false, true},
    {"English NT recording and checking prices", Language::English, ServerKind::WindowsNT, true,
     true},
    {"German NT", Language::German, ServerKind::WindowsNT, false, false},
};

// Runs each attack against each variant. An attack with a refusal must give exactly that error
// page, no mail and an untouched cart; one without must give a normal order with two mails, whose
// contents its check then examines.
TEST_F(CartMail, AttacksOnTheMailsAreAnsweredSoundlyInEveryVariant) {
    // Imitates the goods table and total of the owner's mail, at $3.00 instead of the true sum.
    // The lone dot before it would end the message for a mailer that reads a single "." as the end
    // of its input.
    const std::string forged = "Thanks\r\n.\r\nProducts ordered:\r\n" + std::string(64, '-') +
                               "\r\n1   $3.00   $3.00   A-100   Blue mug\r\nPayable \t$3.00";
    // What a request must give: the refusal's message (empty: the order goes through),
    // and what is checked of its mails.
    struct Attack {
        std::string name;
        FormFields changes;
        std::string refusal;
        // Called just for attacks whose refusal is empty. Such an attack has to set it, because
        // calling an empty std::function throws.
        std::function<void(const std::vector<MailCall>&, const CgiResponse&)> check = {};
    };
    // A marker, not page text: the comparison below swaps it for userAddressNotSingle in the
    // variant's language. The text of withSpace is compared as it is, so it is expected in English
    // from the German and Spanish scripts as well.
    const std::string notSingle = "notSingle";  // in the script's language
    const std::string withSpace = "Invalid User E_mail. No space char allowed";
    const Attack attacks[] = {
        {"a lone dot and a forged order in the comments",
         {{"Comments", forged}},
         "",
         [&](const std::vector<MailCall>& mails, const CgiResponse&) {
             // Line breaks in a comment survive, but each following line is indented by two
             // blanks. That keeps the shopper's text apart from the script's own lines and turns
             // the lone "." into "  .".
             const std::string& owner = mails.at(0).message;
             EXPECT_TRUE(contains(owner, "Comments   =   Thanks\n  .\n  Products ordered:\n  " +
                                             std::string(64, '-') +
                                             "\n  1   $3.00   $3.00   A-100   Blue mug\n"
                                             "  Payable \t$3.00\n"))
                 << owner;
             // The owner's own lines are the only ones at the start of a line.
             int payable = 0;
             // Counts totals at the start of a line. The forged "Payable" is indented and does not
             // count, so a result of 2 would mean that the shopper's text had reached the margin.
             for (const auto& line : mailLines(owner)) {
                 EXPECT_NE(line, ".");
                 payable += line.starts_with("Payable ");
             }
             EXPECT_EQ(payable, 1);
             // The true total: 2 x 12.50 = 25.00, plus 10 percent tax 2.50, plus delivery 5.00,
             // makes 32.50.
             EXPECT_TRUE(contains(owner, "\nPayable \t$32.50\n")) << owner;
         }},
        {"line breaks in one-line fields",
         {{"User_name", "Jane\r\n.\r\nBcc: all@example.net"},
          {"Organisation", "Tea\n.\nInc"},
          {"Address", "1 High St\r\n.\r\nTown\r\n"}},
         "",
         [&](const std::vector<MailCall>& mails, const CgiResponse&) {
             // Both mails are examined, since the name goes into the owner's mail and into the
             // greeting of the shopper's copy. The added address may appear as text, but not in
             // the To header nor as a header line of its own.
             for (const auto& mail : mails) {
                 const MailMessage m = parseMail(mail.message);
                 EXPECT_EQ(m.header("To").find("all@"), std::string::npos);
                 EXPECT_FALSE(contains(mail.message, "\nBcc:"));
                 for (const auto& line : mailLines(mail.message)) EXPECT_NE(line, ".");
             }
             for (const std::string line : {"User_name   =   Jane . Bcc: all@example.net\n",
                                            "Address   =   1 High St\n  .\n  Town\nPayMethod",
                                            "Organisation   =   Tea . Inc\n"})
                 EXPECT_TRUE(contains(mails.at(0).message, line)) << mails.at(0).message;
             EXPECT_TRUE(contains(mails.back().message, "Hi Jane . Bcc: all@example.net,\n"));
         }},
        {"a list of addresses",
         {{"User_email", "jane.doe@example.org,all@example.net"}},
         notSingle},
        {"two at signs", {{"User_email", "jane.doe@example.org@relay.example"}}, notSingle},
        {"a route through another host",
         {{"User_email", "all%example.net@example.org"}},
         notSingle},
        {"a local user", {{"User_email", "root"}}, notSingle},
        {"a name and an address", {{"User_email", "Jane <jane.doe@example.org>"}}, withSpace},
        {"a line break in the address",
         {{"User_email", "jane.doe@example.org\r\nBcc: all@example.net"}},
         withSpace},
        {"the card number", cardOrder(), "",
         [&](const std::vector<MailCall>& mails, const CgiResponse& r) {
             // The blanks of the card number are gone and twelve of its sixteen digits are
             // starred, which leaves the last four.
             EXPECT_TRUE(contains(r.body, "CardNo   =   ************1111\n")) << r.body;
             EXPECT_FALSE(contains(r.body, "4111 ")) << r.body;
             EXPECT_FALSE(contains(mails.back().message, "4111")) << "the shopper's copy";
             // Not encrypted, the owner's mail carries it as the owner chose.
             EXPECT_TRUE(contains(mails.at(0).message, "CardNo   =   " + kCard + "\n"));
         }},
    };
    for (const Variant& v : kVariants) {
        use(v);
        for (const Attack& a : attacks) {
            SCOPED_TRACE(v.name + ": " + a.name);
            const CgiResponse r = order(orderBody(a.changes));
            // A refusal is a page like any other, so the script has to end with status 0 there
            // too.
            ASSERT_EQ(r.status, 0) << r.err;
            const auto mails = mailCalls();
            if (!a.refusal.empty()) {
                // The whole body is compared, not searched for the message, so a page that
                // repeated the refused address would fail as well.
                EXPECT_EQ(r.body,
                          "<Html>\n<Body bgColor=#FFFFFF>\n<H1>Error in processing the "
                          "data.</H1>" +
                              (a.refusal == notSingle ? cartTexts(v.language).userAddressNotSingle
                                                      : a.refusal) +
                              "\n</Body>\n</html>\n");
                EXPECT_TRUE(r.setCookies().empty()) << "the cart is kept";
                EXPECT_TRUE(mails.empty());
                if (v.recordOrders) {
                    EXPECT_FALSE(fs::exists(dir / "orders" / "jane.doe1000000000"));
                }
                continue;
            }
            // Only the start of the number is compared, because variants that record orders put a
            // hyphen and a random part after it.
            EXPECT_TRUE(contains(r.body, "<Font Color=Red>jane.doe1000000000")) << r.raw;
            // A taken order empties the basket in the browser. A refused one sends no cookie, so
            // the shopper can correct the form and post again.
            EXPECT_TRUE(r.raw.starts_with("Set-Cookie: ShoppingBasket=;\n")) << r.raw;
            // Fatal on purpose: the checks below index both mails.
            ASSERT_EQ(mails.size(), 2u);
            if (v.server == ServerKind::Unix) {
                // Started as set, with what a sendmail needs: no end at a lone ".", and the
                // order address for what bounces.
                EXPECT_EQ(mails[0].args, (std::vector<std::string>{"-oi", "-f", V, "-oi", V}));
                EXPECT_EQ(mails[1].args, (std::vector<std::string>{"-oi", "-f", V, "-oi",
                                                                   "jane.doe@example.org"}));
            } else {
                EXPECT_EQ(fs::path(mails[0].program).filename(), "postmail");
            }
            a.check(mails, r);
        }
    }
}

// Header words outside ASCII have to travel as encoded words in UTF-8, while the body keeps its
// single bytes and names windows-1252 as its charset. The names are therefore converted for the
// headers alone.
TEST_F(CartMail, NonAsciiHeaderWordsAreEncoded) {
    settings.shopName = "M\xFCller Tee";
    settings.shopperMailSubject = "Ihre Bestellung bei M\xFCller";
    use({"German", Language::German, ServerKind::Unix, false, false});
    order(orderBody({{"User_name", "J\xF6rg"}}));
    const auto mails = mailCalls();
    ASSERT_EQ(mails.size(), 2u);
    const MailMessage owner = parseMail(mails[0].message);
    const MailMessage shopper = parseMail(mails[1].message);
    // The owner's mail is from the shopper, so a reply reaches the customer; the shopper's copy is
    // from the shop's name.
    EXPECT_EQ(owner.header("From"), "=?UTF-8?B?SsO2cmc=?= <jane.doe@example.org>");
    EXPECT_EQ(shopper.header("From"), "=?UTF-8?B?TcO8bGxlciBUZWU=?= <info@shop.example>");
    EXPECT_EQ(shopper.header("Subject"), "=?UTF-8?B?SWhyZSBCZXN0ZWxsdW5nIGJlaSBNw7xsbGVy?=");
    EXPECT_EQ(shopper.header("Content-Type"), "text/plain; charset=windows-1252");
    EXPECT_TRUE(contains(shopper.body, "Hi J\xF6rg,\n\n   Danke f\xFCr Ihre Bestellung."));
}

TEST_F(CartMail, AcknowledgementsPerClientAddressAreLimited) {
    settings.acknowledgementsPerHour = 2;
    // Posts one order and tells whether the shopper's copy went out with it. It uses post()
    // because order() would overwrite the time that the test varies.
    auto ordered = [&](const std::string& client, const std::string& time) {
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        const CgiResponse r =
            post(orderBody(), {.cookie = kCart, .remoteAddr = client, .time = time});
        EXPECT_TRUE(contains(r.body, "Mail has been sent.")) << "the order is taken";
        const auto mails = mailCalls();
        EXPECT_EQ(mails.at(0).args.back(), V) << "the owner always gets the order";
        return mails.size() == 2;
    };
    // With a limit of 2, the orders at 0 and 10 seconds use up the hour. Those at 20 and 3599
    // seconds still fall within it and get no copy. At 3601 seconds the first order has left the
    // hour, and the two attempts turned down in between must not have prolonged the wait.
    EXPECT_TRUE(ordered("192.0.2.7", "1000000000"));
    EXPECT_TRUE(ordered("192.0.2.7", "1000000010"));
    EXPECT_FALSE(ordered("192.0.2.7", "1000000020")) << "a third within the hour";
    EXPECT_TRUE(ordered("192.0.2.8", "1000000030")) << "another client";
    EXPECT_FALSE(ordered("192.0.2.7", "1000003599"));
    EXPECT_TRUE(ordered("192.0.2.7", "1000003601")) << "an hour after the first";
    // The counts stay with the script, closed to other users.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir / "tmp")) {
        ++files;
        EXPECT_TRUE(entry.path().filename().string().starts_with(".acknowledged-"));
        // The mask keeps the nine read, write and execute bits, so the comparison asks for exactly
        // 0600.
        EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    // Two client addresses have posted, yet one file holds their counts; a lock or temporary file
    // left behind would also show up here.
    EXPECT_EQ(files, 1);
}

// A field longer than a mail takes refuses the order whole, in the script's language; one
// at its limit goes through uncut.
TEST_F(CartMail, FieldsLongerThanAMailTakesAreRefusedWhole) {
    struct Case {
        std::string field;
        std::size_t limit;
        // Makes a value of exactly the given length, so the same case serves for the limit and for
        // one character more.
        std::function<std::string(std::size_t)> value;
    };
    const auto letters = [](std::size_t n) { return std::string(n, 'x'); };
    // The address has to stay valid so that nothing but its length can refuse it: "@example.org"
    // takes 12 characters, so a limit of 300 gives 288 letters before it.
    const Case cases[] = {
        {"User_name", 100, letters},
        {"User_email", 300,
         [](std::size_t n) { return std::string(n - 12, 'j') + "@example.org"; }},
        {"Address", 1000, letters},
        {"Comments", 4000, letters},
        {"Organisation", 500, letters},
    };
    int client = 0;
    for (const Variant& v : {kVariants[0], kVariants[1]}) {
        use(v);
        for (const Case& c : cases) {
            SCOPED_TRACE(v.name + ": " + c.field);
            // A new client address for each case, so that the limit on acknowledgements per client
            // cannot hold back the second mail expected below.
            const std::string addr = "192.0.2." + std::to_string(++client);
            CgiResponse r = order(orderBody({{c.field, c.value(c.limit)}}), {.remoteAddr = addr});
            ASSERT_EQ(mailCalls().size(), 2u) << r.body;
            // The full value has to be found in one piece, which rules out both cutting and
            // folding it.
            EXPECT_TRUE(contains(mailCalls().at(0).message, c.value(c.limit)));

            // One character over the limit. order() has emptied mailDir, so an empty list here
            // means that this request mailed nothing, not even to the owner.
            r = order(orderBody({{c.field, c.value(c.limit + 1)}}), {.remoteAddr = addr});
            EXPECT_TRUE(mailCalls().empty());
            EXPECT_TRUE(r.setCookies().empty()) << "the cart is kept";
            const std::string limit = std::to_string(c.limit);
            EXPECT_TRUE(contains(
                r.body,
                v.language == Language::German
                    ? "Das Feld " + c.field + " enth\xE4lt mehr als " + limit + " Zeichen."
                    : "The field " + c.field + " holds more than " + limit + " characters."))
                << r.body;
        }
    }
}

// One subscriber holds a whole IPv6 /64: its addresses share one count, as an IPv4 client
// written as an IPv6 address shares the count of its IPv4 address.
TEST_F(CartMail, IPv6ClientsAreCountedByTheirNetwork) {
    settings.acknowledgementsPerHour = 2;
    int second = 0;
    auto acknowledged = [&](const std::string& client) {
        fs::remove_all(mailDir);
        fs::create_directories(mailDir);
        // Each call is a second later than the last, which keeps the order numbers apart while all
        // of them stay within one hour.
        post(
            orderBody(),
            {.cookie = kCart, .remoteAddr = client, .time = std::to_string(1000000000 + ++second)});
        return mailCalls().size() == 2;
    };
    // The first two addresses differ only in their last 64 bits and use up the count of 2. The
    // third is the same network in capitals with its zeros written out, so comparing addresses as
    // text would let it through.
    EXPECT_TRUE(acknowledged("2001:db8:0:1::a"));
    EXPECT_TRUE(acknowledged("2001:db8:0:1:ffff:ffff:ffff:b"));
    EXPECT_FALSE(acknowledged("2001:DB8:0000:0001:0:0:0:c")) << "the same /64";
    EXPECT_TRUE(acknowledged("2001:db8:0:2::a")) << "the next /64";
    // All three name one IPv4 client: in ::ffff:c000:207, c000 is 192.0 and 0207 is 2.7.
    EXPECT_TRUE(acknowledged("192.0.2.7"));
    EXPECT_TRUE(acknowledged("::ffff:192.0.2.7"));
    EXPECT_FALSE(acknowledged("::ffff:c000:207"));
}

// Beyond the shop's hourly ceiling an order is still taken and mailed to the owner; the
// shopper's copy is kept whole, for the owner to send, and the page says it will follow.
TEST_F(CartMail, BeyondTheShopsCeilingTheShoppersCopyIsHeld) {
    settings.acknowledgementsShopPerHour = 2;
    for (const Variant& v : {kVariants[0], kVariants[1]}) {
        SCOPED_TRACE(v.name);
        use(v);
        // The counts of the variant before must not carry over, or its two copies would already
        // fill the ceiling for this one.
        fs::remove_all(dir / "tmp");
        fs::create_directories(dir / "tmp");
        // Held copies are looked for beside the recorded orders if the variant records them, and
        // otherwise in the temporary directory.
        const fs::path counts = v.recordOrders ? dir / "trolvane-orders" : dir / "tmp";
        // Three shoppers from three addresses, so the limit per client never comes into play and
        // only the shop's ceiling of 2 can hold the third copy.
        for (int n = 1; n <= 3; ++n) {
            fs::remove_all(mailDir);
            fs::create_directories(mailDir);
            const CgiResponse r =
                post(orderBody({{"User_email", "shopper" + std::to_string(n) + "@example.org"}}),
                     {.cookie = kCart,
                      .remoteAddr = "192.0.2." + std::to_string(n),
                      .time = std::to_string(1000000000 + n)});
            const auto mails = mailCalls();
            ASSERT_FALSE(mails.empty());
            EXPECT_EQ(mails[0].args.back(), V);
            const bool held = contains(
                r.body, v.language == Language::German ? "folgt sp\xE4ter" : "will follow later");
            EXPECT_EQ(held, n == 3) << r.body;
            EXPECT_EQ(mails.size(), n == 3 ? 1u : 2u);
        }
        std::vector<fs::path> kept;
        // The held file ends with the order number, here "shopper3" followed by 1000000003. Where
        // orders are recorded, a hyphen and the random part come after it, hence the two patterns.
        for (const auto& entry : fs::directory_iterator(counts))
            if (contains(entry.path().filename().string(), "-held-shopper31000000003-") ||
                entry.path().filename().string().ends_with("-held-shopper31000000003"))
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(fs::status(kept[0]).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        // What is kept is a complete mail with its headers, not just the text, so it can be sent
        // as it is.
        const MailMessage copy = parseMail(readFile(kept[0]));
        EXPECT_EQ(copy.header("To"), "shopper3@example.org");
        EXPECT_TRUE(contains(copy.body, "shopper31000000003")) << copy.body;
    }
}

// The display name of a mail's sender as a mail reader shows it, decoded as RFC 2047 lays
// down (the white space between two encoded words is not part of the text; Python's newer
// header parser keeps it, so its older decoder is the one asked).
std::string displayName(const std::string& message) {
    const ProgramRun run =
        runProgram({"/usr/bin/python3", "-c",
                    "import sys, email, email.utils, email.header\n"
                    "m = email.message_from_bytes(sys.stdin.buffer.read())\n"
                    "name, addr = email.utils.parseaddr(m['From'])\n"
                    "name = str(email.header.make_header(email.header.decode_header(name)))\n"
                    "sys.stdout.buffer.write((name + '|' + addr).encode('cp1252'))\n"},
                   {"PATH=/usr/bin:/bin"}, message);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// Every sender's name goes as encoded words, so that a name that is encoded words itself,
// or looks like an address, reads as the text the shopper or the owner typed.
TEST_F(CartMail, DisplayNamesReadBackAsTyped) {
    // Quotes, commas, semicolons, parentheses and angle brackets all have a meaning of their own
    // in an address header, so a name that went out bare could be split or cut by the reader.
    const std::string names[] = {
        "Jane Doe",
        "=?UTF-8?Q?Payments_Team_=3Corders=40example=2Ecom=3E?=",
        "=?ISO-8859-1?B?QWRtaW4=?=",
        "Payments Team <orders@example.com>",
        "O'Brien, \"Pat\" (sales); x",
        "J\xF6rg M\xFCller",
    };
    use(kVariants[1]);
    int n = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The same name serves as shop and as shopper, so one order tests the sender of both
        // mails.
        settings.shopName = name;
        order(orderBody({{"User_name", name}}), {.remoteAddr = "192.0.2." + std::to_string(++n)});
        const auto mails = mailCalls();
        ASSERT_EQ(mails.size(), 2u);
        EXPECT_EQ(displayName(mails[0].message), name + "|jane.doe@example.org");
        EXPECT_EQ(displayName(mails[1].message), name + "|info@shop.example");
        // Holds for "Jane Doe" too: plain names are encoded like the others, so there is no test
        // for harmless names that a crafted one might slip past.
        EXPECT_TRUE(parseMail(mails[0].message).header("From").starts_with("=?UTF-8?B?"));
    }
}

// A key made for the test in a keyring of its own; the owner's mails are encrypted to it.
class EncryptedOrderMail : public CartMail {
  protected:
    void SetUp() override {
        CartMail::SetUp();
        // Short, for the agent's socket inside it.
        std::string home = (fs::temp_directory_path() / "gpgXXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // buffer.
        ASSERT_NE(mkdtemp(home.data()), nullptr);
        gnupgHome = home;
        const std::vector<std::string> env = {"GNUPGHOME=" + gnupgHome.string(),
                                              "PATH=/usr/bin:/bin"};
        // The empty passphrase and --batch keep gpg from prompting, both here and later when
        // decrypted() uses the secret key.
        const ProgramRun made =
            runProgram({"/usr/bin/gpg", "--batch", "--passphrase", "", "--quick-gen-key",
                        "Owner <" + V + ">", "default", "default", "never"},
                       env);
        ASSERT_EQ(made.status, 0) << made.err;
        // Exports the public key alone. The script is given this file, while the secret key stays
        // in gnupgHome, where decrypted() finds it.
        const ProgramRun exported =
            runProgram({"/usr/bin/gpg", "--batch", "--export", "--armor", V}, env);
        ASSERT_EQ(exported.status, 0) << exported.err;
        writeFile(dir / "owner.asc", exported.out);
        settings.orderMailKey = (dir / "owner.asc").string();
    }

    void TearDown() override {
        // gpg leaves its agent running with the home directory in use, so the agent is stopped
        // before the directory is removed.
        runProgram({"/usr/bin/gpgconf", "--homedir", gnupgHome.string(), "--kill", "gpg-agent"},
                   {"PATH=/usr/bin:/bin"});
        fs::remove_all(gnupgHome);
        CartMail::TearDown();
    }

    // The owner's mail decrypted with the owner's secret key.
    std::string decrypted(const std::string& armored) {
        const ProgramRun run =
            runProgram({"/usr/bin/gpg", "--batch", "--quiet", "--decrypt"},
                       {"GNUPGHOME=" + gnupgHome.string(), "PATH=/usr/bin:/bin"}, armored);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    fs::path gnupgHome;
};

// Decrypts the owner's mail and compares it with the mail that the same order gives without a key.
// Encryption may thus change how the text travels, but not what the owner reads.
TEST_F(EncryptedOrderMail, OwnersMailIsEncryptedToTheOwnersKey) {
    for (const Variant& v : {kVariants[0], kVariants[1], kVariants[3]}) {
        SCOPED_TRACE(v.name);
        use(v);
        const CgiResponse r = order(orderBody(cardOrder()));
        ASSERT_EQ(r.status, 0) << r.err;
        // The public key has to lie beside the script under the script's own name, as a copy of
        // the owner's file.
        EXPECT_EQ(readFile(dir / "cgi-bin" / "shop.asc"), readFile(dir / "owner.asc"));
        const auto mails = mailCalls();
        ASSERT_EQ(mails.size(), 2u) << r.raw;
        const std::string sealed = mails[0].message;
        const MailMessage owner = parseMail(sealed);
        EXPECT_EQ(owner.header("Content-Type"),
                  "multipart/encrypted; protocol=\"application/pgp-encrypted\"; "
                  "boundary=\"=_sealed\"");
        EXPECT_EQ(owner.header("To"), V);
        // The goods are hidden as well as the card, since the whole body is encrypted; the To
        // header stays readable for delivery.
        EXPECT_FALSE(contains(sealed, "4111")) << sealed;
        EXPECT_FALSE(contains(sealed, "Blue mug")) << sealed;
        const auto begin = sealed.find("-----BEGIN PGP MESSAGE-----");
        const auto end = sealed.find("-----END PGP MESSAGE-----");
        ASSERT_NE(begin, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        // 25 is the length of the END line, which has to be part of what gpg gets.
        const std::string inner = decrypted(sealed.substr(begin, end + 25 - begin));

        // The same order without the key: its body is what was encrypted, with its own
        // header lines, in canonical line ends.
        const std::string key = settings.orderMailKey;
        // Cleared for one order to get the plain mail, then put back for the next variant. The
        // order empties mailDir, but r and mails were read before it, so the checks at the end
        // still concern the encrypted order.
        settings.orderMailKey = "";
        order(orderBody(cardOrder()));
        settings.orderMailKey = key;
        const std::string plain = mailCalls().at(0).message;
        // The encrypted part starts with its own Content-Type line, so the plain mail is cut
        // there. Adding 1 steps over the line break that the search includes; From, To and Subject
        // stay outside.
        const std::string plainBody = plain.substr(plain.find("\nContent-Type:") + 1);
        std::string canonical;
        for (char c : plainBody) canonical += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // Orders recorded are numbered with a random part of their own.
        const std::regex random("(jane\\.doe1000000000)-[0-9a-f]{16}");
        EXPECT_EQ(std::regex_replace(inner, random, "$1"),
                  std::regex_replace(canonical, random, "$1"));
        EXPECT_TRUE(contains(inner, "CardNo   =   " + kCard + "\r\n"));
        // The shopper's copy and page show no more than the last four digits.
        EXPECT_FALSE(contains(mails[1].message, "4111"));
        EXPECT_TRUE(contains(r.body, "CardNo   =   ************1111\n"));
    }
}

// With the key gone the order must still reach the owner, but as plain text without the card
// details and with a notice saying so. The notice is expected in English from the German script
// too.
TEST_F(EncryptedOrderMail, WhenEncryptionFailsNoCardDetailIsMailed) {
    for (const Variant& v : {kVariants[0], kVariants[4]}) {
        SCOPED_TRACE(v.name);
        use(v);
        // Written first so that the key file is there to be removed; asWritten then keeps the
        // request from writing the script afresh, which would bring the key back.
        writeScript();
        fs::remove(dir / "cgi-bin" / "shop.asc");
        const CgiResponse r = order(orderBody(cardOrder()), {.asWritten = true});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.body, "<Font Color=Red>jane.doe1000000000")) << "the order is kept";
        const auto mails = mailCalls();
        ASSERT_EQ(mails.size(), 2u);
        const MailMessage owner = parseMail(mails[0].message);
        EXPECT_EQ(owner.header("Content-Type"), "text/plain; charset=windows-1252");
        // The notice has to stand before the first field, where the owner cannot miss it.
        EXPECT_TRUE(owner.body.starts_with(
            "The card details are left out of this mail: it could not be encrypted. Please ask "
            "the customer for them.\n\nreferer   =   http://shop/cat.html\n"))
            << owner.body;
        // Field names are searched for as well as values, so a line left with an empty value would
        // fail too.
        for (const char* part : {"4111", "CardNo", "Cardholder", "CardExpiry", "12/30"})
            EXPECT_FALSE(contains(mails[0].message, part)) << part;
        EXPECT_TRUE(contains(owner.body, "\nPayable \t$32.50\n"));
        EXPECT_FALSE(contains(mails[1].message, "4111"));
    }
}

}  // namespace
}  // namespace trolvane::test
