// trolvane-cli cart: the script written from the settings file in each language, and its
// refusals.
#include <sstream>

#include "cli/cli.h"
#include "tests/support/cgi_harness.h"

namespace trolvane::test {
namespace {

struct CliRun {
    int code;
    std::string out, err;
};

class CartCommand : public testing::Test {
  protected:
    void SetUp() override { ini = dir / "trolvane.ini"; }

    CliRun run(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"trolvane-cli", "--settings", ini.string()});
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        std::istringstream in(input);
        const int code = cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err, in);
        return {code, out.str(), err.str()};
    }

    TempDir dir;
    fs::path ini;
};

TEST_F(CartCommand, WritesTheScriptFromTheSettingsFile) {
    struct Case {
        std::vector<std::string> settings;
        std::vector<std::string> flags;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        // No settings file: the default lists are offered, as the form shows them.
        {{},
         {},
         {"#!/usr/local/bin/perl\n",
          "<INPUT TYPE=radio NAME=PayMethod VALUE=\"Invoice me\">Invoice me\n",
          "<INPUT TYPE=radio NAME=CardType VALUE=\"Amex\">Amex\n", "Catalog No."},
         {"$processTime = \"Not available\";"}},
        {{"PerlProgram=/usr/bin/perl", "saveCardTypes="},
         {"--server", "nt", "--hide-catno"},
         {"$processTime = \"Not available\";\n", "&RunMailProgram(\"postmail\", \"-H\""},
         {"#!", "Credit Card Details", "Catalog No."}},
        {{"PerlProgram=/usr/bin/perl", "calcTax=1"},
         {"--server", "unix", "--language", "English"},
         {"#!/usr/bin/perl\n", "Sales Tax ($taxRatePercent%)"},
         {}},
        {{"calcTax=1"},
         {"--language", "German"},
         {"# Start of the Perl script - Velquist Shopping Cart v 2.9 - German\n",
          "Steuer ($taxRatePercent%)", "<TITLE>Auftragsbest\xE4tigung</TITLE>"},
         {"Sales Tax"}},
        {{},
         {"--language", "Spanish", "--server", "nt"},
         {"# Start of the Perl script - Velquist Shopping Cart v 2.9 - Spanish\n",
          "<TITLE>Confirmaci\xF3n</TITLE>"},
         {"#!"}},
    };
    for (const auto& c : cases) {
        fs::remove(ini);
        if (!c.settings.empty()) {
            std::vector<std::string> set = {"settings", "set"};
            set.insert(set.end(), c.settings.begin(), c.settings.end());
            ASSERT_EQ(run(set).code, 0);
        }
        std::vector<std::string> args = {"cart", "-o", (dir / "shop.cgi").string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const CliRun r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "Wrote the cart script")) << r.out;
        const std::string script = readFile(dir / "shop.cgi");
        for (const auto& text : c.present) EXPECT_TRUE(contains(script, text)) << text;
        for (const auto& text : c.absent) EXPECT_FALSE(contains(script, text)) << text;
    }
}

// --check-prices is a choice the page commands follow, so it is kept in the choices file
// beside the settings until --no-check-prices; without either the kept choice holds.
TEST_F(CartCommand, CheckPricesIsKeptForThePageCommands) {
    struct Step {
        std::vector<std::string> flags;
        bool checks;
    };
    const Step steps[] = {{{}, false},
                          {{"--check-prices"}, true},
                          {{}, true},
                          {{"--no-check-prices"}, false},
                          {{}, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.flags.empty() ? "no flag" : step.flags[0]);
        std::vector<std::string> args = {"cart", "-o", (dir / "shop.cgi").string()};
        args.insert(args.end(), step.flags.begin(), step.flags.end());
        const CliRun r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(contains(readFile(dir / "shop.cgi"), "&CheckItems($cookie);"), step.checks);
        EXPECT_EQ(contains(r.out, "catalog-prices.txt beside the pages"), step.checks) << r.out;
        if (!step.flags.empty()) {
            EXPECT_TRUE(contains(readFile(dir / "trolvane-choices.ini"),
                                 step.checks ? "CheckPrices=1" : "CheckPrices=0"));
        }
    }
}

// The choice of taxing per product is kept for the page commands; gross prices come only with
// it, and the script then reads each item's rate.
TEST_F(CartCommand, TaxPerProductIsKeptForThePageCommands) {
    ASSERT_EQ(run({"settings", "set", "calcTax=1", "saveTaxMethodsAndCharges=Standard|19|"}).code,
              0);
    struct Step {
        std::vector<std::string> flags;
        std::string choices;  // the choices file's tax lines
        bool perProduct, gross;
    };
    const Step steps[] = {
        {{"--tax-per-product", "--prices-include-tax"},
         "TaxPerProduct=1\nPricesIncludeTax=1\n",
         true,
         true},
        {{}, "TaxPerProduct=1\nPricesIncludeTax=1\n", true, true},
        {{"--tax-per-product"}, "TaxPerProduct=1\n", true, false},
        {{"--no-tax-per-product"}, "", false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.flags.empty() ? "no flag" : step.flags.back());
        std::vector<std::string> args = {"cart", "-o", (dir / "shop.cgi").string()};
        args.insert(args.end(), step.flags.begin(), step.flags.end());
        const CliRun r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string script = readFile(dir / "shop.cgi");
        EXPECT_EQ(contains(script, "$defaultTaxRate = \"19\";"), step.perProduct);
        EXPECT_EQ(contains(script, "$value * $rate / (100 + $rate)"), step.gross);
        const std::string choices = readFile(dir / "trolvane-choices.ini");
        EXPECT_EQ(choices.substr(std::min(choices.find("TaxPerProduct"), choices.size())),
                  step.choices);
    }
    const CliRun alone = run({"cart", "-o", (dir / "shop.cgi").string(), "--prices-include-tax"});
    EXPECT_NE(alone.code, 0);
    EXPECT_TRUE(contains(alone.err, "--tax-per-product")) << alone.err;
    ASSERT_EQ(run({"settings", "set", "TaxPerProduct=1"}).code, 0);
    EXPECT_EQ(run({"settings", "get", "TaxPerProduct"}).out, "1\n");
    EXPECT_EQ(run({"settings", "set", "PricesIncludeTax=yes"}).code, 2);
}

// --orders-dir of either command is kept, and the other script reads the same folder.
TEST_F(CartCommand, OneOrdersFolderForBothScripts) {
    writeFile(dir / "password", "open sesame\n");
    const std::string cart = (dir / "shop.cgi").string(), admin = (dir / "salesadm.cgi").string();
    const std::string adminPassword = (dir / "password").string();
    struct Step {
        std::vector<std::string> args;
        std::string script;
        std::string line;
    };
    const Step steps[] = {
        {{"cart", "-o", cart, "--record-orders"},
         cart,
         "$ordersDir = \"$docRoot/../trolvane-orders\";"},
        {{"cart", "-o", cart, "--record-orders", "--orders-dir", "/srv/shop orders",
          "--orders-group", "shop"},
         cart,
         "$ordersDir = \"/srv/shop orders\";\n$ordersDir =~ s/\\/\\//\\//g;  # Remove any "
         "double slashes;\n$ordersGroup = \"shop\";"},
        {{"admin", "-o", admin, "--password-file", adminPassword},
         admin,
         "$ordersDir = \"/srv/shop orders\";"},
        {{"admin", "-o", admin, "--password-file", adminPassword, "--orders-dir", "../orders"},
         admin,
         "$ordersDir = \"$docRoot/../orders\";"},
        {{"cart", "-o", cart, "--record-orders"}, cart, "$ordersDir = \"$docRoot/../orders\";"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args[0] + " " + std::to_string(step.args.size()));
        const CliRun r = run(step.args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(contains(readFile(step.script), "\n" + step.line + "\n"))
            << readFile(step.script).substr(readFile(step.script).find("$docRoot ="));
    }
    EXPECT_TRUE(contains(readFile(dir / "trolvane-choices.ini"), "OrdersFolder=../orders\n"));
}

// --encrypt-to places the owner's public key beside the script, which encrypts to it; a
// file that is no public key (a secret key above all) writes nothing.
TEST_F(CartCommand, EncryptToPlacesThePublicKeyBesideTheScript) {
    const std::string key =
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmDMEZ...\n-----END PGP PUBLIC KEY BLOCK-----\n";
    writeFile(dir / "owner.asc", key);
    const CliRun r = run(
        {"cart", "-o", (dir / "shop.cgi").string(), "--encrypt-to", (dir / "owner.asc").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readFile(dir / "shop.asc"), key);
    EXPECT_TRUE(contains(readFile(dir / "shop.cgi"), "my $key = &BesideScript(\"shop.asc\");"));
    EXPECT_TRUE(contains(r.out, "written to " + (dir / "shop.asc").string())) << r.out;

    struct Case {
        std::string name, bytes, message;
    };
    const Case cases[] = {
        {"a secret key",
         "-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlFgEZ...\n-----END PGP PRIVATE KEY BLOCK-----\n",
         "holds no OpenPGP public key"},
        {"a binary secret key", "\x95\x01\x02", "holds no OpenPGP public key"},
        {"no key", "Hello\n", "holds no OpenPGP public key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "other.asc", c.bytes);
        const CliRun refused = run({"cart", "-o", (dir / "other.cgi").string(), "--encrypt-to",
                                    (dir / "other.asc").string()});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(contains(refused.err, c.message)) << refused.err;
        EXPECT_FALSE(fs::exists(dir / "other.cgi"));
    }
    const CliRun missing = run(
        {"cart", "-o", (dir / "other.cgi").string(), "--encrypt-to", (dir / "none.asc").string()});
    EXPECT_TRUE(contains(missing.err, "cannot read the public key")) << missing.err;
    EXPECT_FALSE(fs::exists(dir / "other.cgi"));
}

// The stock list and the shop's ceiling on acknowledgements are kept until changed.
TEST_F(CartCommand, StockListAndShopCeilingAreKept) {
    struct Step {
        std::vector<std::string> flags;
        bool stock;
        std::string ceiling;
    };
    const Step steps[] = {
        {{}, false, "beyond 200 an"},
        {{"--stock-list", "--acknowledgements-shop-per-hour", "50"}, true, "beyond 50 an"},
        {{}, true, "beyond 50 an"},
        {{"--no-stock-list"}, false, "beyond 50 an"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.flags.empty() ? "no flag" : step.flags[0]);
        std::vector<std::string> args = {"cart", "-o", (dir / "shop.cgi").string()};
        args.insert(args.end(), step.flags.begin(), step.flags.end());
        const CliRun r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string script = readFile(dir / "shop.cgi");
        EXPECT_EQ(contains(script, "    &CheckStock;\n"), step.stock);
        EXPECT_TRUE(contains(script, step.ceiling)) << step.ceiling;
    }
}

// Orders kept in a folder the web server serves could be read by anyone: a relative folder
// must leave the document root. Card numbers mailed in clear are warned of.
TEST_F(CartCommand, OrdersFolderAndCardsByMail) {
    struct Case {
        std::vector<std::string> flags;
        int code;
        bool warned;
    };
    const std::string refused = "lies inside the web server's document root";
    const std::string warning =
        "warning: the payment method \"Credit card via E_mail\" mails the shoppers' card "
        "numbers to you in clear";
    const Case cases[] = {
        {{"--record-orders", "--orders-dir", "orders"}, 1, false},
        {{"--stock-list", "--orders-dir", "shop/orders"}, 1, false},
        {{"--no-stock-list", "--record-orders", "--orders-dir", "../orders"}, 0, true},
        {{"--record-orders", "--orders-dir", "/srv/orders"}, 0, true},
        {{"--orders-dir", "orders"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags[0] + " " + c.flags.back());
        fs::remove(dir / "shop.cgi");
        std::vector<std::string> args = {"cart", "-o", (dir / "shop.cgi").string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const CliRun r = run(args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(contains(r.err, refused), c.code != 0) << r.err;
        EXPECT_EQ(fs::exists(dir / "shop.cgi"), c.code == 0);
        EXPECT_EQ(contains(r.err, warning), c.warned) << r.err;
    }
    ASSERT_EQ(run({"settings", "set", "savePaymentMethods=Invoice me|Credit card via FAX|"}).code,
              0);
    EXPECT_FALSE(contains(run({"cart", "-o", (dir / "shop.cgi").string()}).err, "warning"));
}

TEST_F(CartCommand, RefusalsAndFailures) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::string out = (dir / "shop.cgi").string();
    const Case cases[] = {
        {{"cart", "-o", out, "--language", "French"}, 2, "unknown language 'French'"},
        {{"cart", "-o", (dir / "no/such/dir/shop.cgi").string()}, 1, "cannot open"},
        {{"cart", "-o", "/dev/full"}, 1, "writing /dev/full failed"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(run({"cart", "-o", out, "--server", "mac"}).code, 0);
    EXPECT_NE(run({"cart"}).code, 0);
}

// Paying online is written only where the amount charged is the pages' and known, the order
// can wait in the orders folder, and the provider can return to the script over https.
TEST_F(CartCommand, PayOnlineIsRefusedUnlessItsConditionsHold) {
    const std::string url = "https://shop.example/cart.cgi";
    const std::vector<std::string> full = {
        "--pay-online", "stripe", "--currency",     "EUR",
        "--script-url", url,      "--check-prices", "--record-orders"};
    // The full flags with one value put in place of another, or one flag left out.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::vector<std::string> flags;
        for (const std::string& f : full)
            if (f != from || !to.empty())
                flags.push_back(f == from ? to : f);
        return flags;
    };
    struct Case {
        std::vector<std::string> flags;
        std::string says;
    };
    const Case cases[] = {
        {with("--check-prices", ""), "--check-prices"},
        {with("--record-orders", ""), "--record-orders"},
        {with("EUR", "eur"), "ISO 4217"},
        {with("EUR", "KWD"), "ISO 4217"},
        {with(url, "http://shop.example/cart.cgi"), "https://"},
        {with("stripe", "paypal"), "stripe only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        fs::remove(ini);
        fs::remove(dir / "trolvane-choices.ini");
        std::vector<std::string> args = {"cart", "-o", (dir / "cart.cgi").string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const CliRun r = run(args);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "cart.cgi"));
    }
    fs::remove(ini);
    fs::remove(dir / "trolvane-choices.ini");
    run({"settings", "set", "showDelivery=1",
         "saveDeliveryMethodsAndCharges=Post|4.50|Courier|-1|"});
    std::vector<std::string> args = {"cart", "-o", (dir / "cart.cgi").string()};
    args.insert(args.end(), full.begin(), full.end());
    const CliRun r = run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("-1"), std::string::npos) << r.err;
}

TEST_F(CartCommand, PayOnlineIsKeptAsAChoice) {
    const fs::path script = dir / "cart.cgi";
    CliRun r =
        run({"cart", "-o", script.string(), "--pay-online", "stripe", "--currency", "EUR",
             "--script-url", "https://shop.example/cart.cgi", "--check-prices", "--record-orders"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("https://shop.example/cart.cgi?sc_action=pay_notify"), std::string::npos);
    std::string text = readFile(script);
    EXPECT_NE(text.find("VALUE=\"Pay online\">Pay online"), std::string::npos);
    EXPECT_NE(text.find("\nsub PayOnline {"), std::string::npos);
    r = run({"cart", "-o", script.string(), "--record-orders"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(readFile(script).find("\nsub PayOnline {"), std::string::npos);
    r = run({"cart", "-o", script.string(), "--no-pay-online", "--record-orders"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readFile(script).find("PayOnline"), std::string::npos);
}

TEST_F(CartCommand, PaymentSecretsGoToTheirOwnFileOnly) {
    EXPECT_EQ(run({"payment", "set-secret", "secret_key", "--secret-stdin"}, "sk_test_one\n").code,
              0);
    const CliRun r =
        run({"payment", "set-secret", "webhook_secret", "--secret-stdin"}, "whsec_two\r\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("whsec_two"), std::string::npos);
    const fs::path conf = dir / "payment.conf";
    EXPECT_EQ(readFile(conf), "secret_key = sk_test_one\nwebhook_secret = whsec_two\n");
    EXPECT_EQ(fs::status(conf).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run({"payment", "set-secret", "secret_key", "--secret-stdin"}, "sk_test_new\n").code,
              0);
    EXPECT_EQ(readFile(conf), "webhook_secret = whsec_two\nsecret_key = sk_test_new\n");
    EXPECT_NE(run({"payment", "set-secret", "Secret Key", "--secret-stdin"}, "x\n").code, 0);
    EXPECT_NE(run({"payment", "set-secret", "secret_key", "--secret-stdin"}, "").code, 0);
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path() != conf)
            EXPECT_EQ(readFile(e.path()).find("sk_test"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace trolvane::test
