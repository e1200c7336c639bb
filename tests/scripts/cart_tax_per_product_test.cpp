// Carts whose items carry their own tax rates: one tax line per rate on the cart page, the
// order form, both mails and the acknowledgement, with net prices or prices that include
// the tax, and one total payable everywhere.
#include "tests/support/cgi_harness.h"

namespace trolvane::test {
namespace {

const std::string V = "sales@shop.example";

struct TaxCart {
    std::string name;
    Language language;
    bool pricesIncludeTax;
    std::string cart;                    // the cookie's items
    std::vector<std::string> cartLines;  // on the cart page, as printed
    std::string payable;                 // hand-computed, delivery 4.90 included
    std::string note;                    // beside the grand total: what is still to come
};

const std::string kChargesExtra = "(Note: Tax and delivery charges extra.)";

// 19 % is the shop's first rate: an item without a rate takes it.
const TaxCart kCarts[] = {
    {"NetPricesTwoRates",
     Language::English,
     false,
     "|" + V + ",2,10.00,Mug,A-1,19|" + V + ",1,11.40,Tea,T-1,7|" + V + ",1,5.00,Cup,C-1|",
     // 19 %: 20.00 + 5.00 = 25.00, tax 4.75; 7 %: 11.40, tax 0.798 -> 0.80
     {"Sales Tax (7%) on net $ 11.40<Td bgColor=#C0DCC0 Align=right>$ 0.80<Tr>",
      "Sales Tax (19%) on net $ 25.00<Td bgColor=#C0DCC0 Align=right>$ 4.75<Tr>"},
     // 36.40 + 4.75 + 0.80 + 4.90
     "46.85",
     kChargesExtra},
    {"GrossPricesTwoRates",
     Language::English,
     true,
     "|" + V + ",2,10.00,Mug,A-1,19|" + V + ",1,11.40,Tea,T-1,7|" + V + ",1,5.00,Cup,C-1|",
     // 19 %: 25.00 holds 25 * 19 / 119 = 3.9916 -> 3.99 on 21.01; 7 %: 11.40 holds 0.7458
     // -> 0.75 on 10.65; neither is added
     {"Tax included (7%) on net $ 10.65<Td bgColor=#C0DCC0 Align=right>$ 0.75<Tr>",
      "Tax included (19%) on net $ 21.01<Td bgColor=#C0DCC0 Align=right>$ 3.99<Tr>"},
     "41.30",
     "(Note: Delivery charges extra.)"},
    {"GermanGrossPrices",
     Language::German,
     true,
     "|" + V + ",1,2.99,Brot,B-1,7|" + V + ",3,1.19,Saft,S-1,19|",
     // 7 %: 2.99 holds 0.1956 -> 0.20 on 2.79; 19 %: 3.57 holds 0.57 on 3.00
     {"Enthaltene Steuer (7%) auf netto $ 2.79<Td bgColor=#C0DCC0 Align=right>$ 0.20<Tr>",
      "Enthaltene Steuer (19%) auf netto $ 3.00<Td bgColor=#C0DCC0 Align=right>$ 0.57<Tr>"},
     // 6.56 + 4.90
     "11.46",
     "(Hinweis: zuz\xfcglich Versandkosten.)"},
    {"SpanishGrossPrices",
     Language::Spanish,
     true,
     "|" + V + ",1,2.99,Pan,B-1,7|" + V + ",3,1.19,Zumo,S-1,19|",
     {"Impuesto incluido (7%) sobre neto $ 2.79<Td bgColor=#C0DCC0 Align=right>$ 0.20<Tr>",
      "Impuesto incluido (19%) sobre neto $ 3.00<Td bgColor=#C0DCC0 Align=right>$ 0.57<Tr>"},
     "11.46",
     "(Nota: gastos de env\xedo aparte.)"},
    {"TaxPerRateNotPerLine",
     Language::English,
     false,
     // Three lines of 0.02 at 19 %: 0.0038 each would round to nothing; their 0.06 holds 0.0114
     "|" + V + ",1,0.02,Pin,P-1,19|" + V + ",1,0.02,Nail,P-2,19|" + V + ",1,0.02,Tack,P-3,19|",
     {"Sales Tax (19%) on net $ 0.06<Td bgColor=#C0DCC0 Align=right>$ 0.01<Tr>"},
     // 0.06 + 0.01 + 4.90
     "4.97",
     kChargesExtra},
};

class TaxPerProduct : public CartScriptTest, public testing::WithParamInterface<TaxCart> {
  protected:
    void SetUp() override {
        CartScriptTest::SetUp();
        const TaxCart& c = GetParam();
        settings.language = c.language;
        settings.chargeTax = true;
        settings.taxPerProduct = true;
        settings.pricesIncludeTax = c.pricesIncludeTax;
        settings.taxList = "Standard|19|Reduced|7|\n";
        settings.showDelivery = true;
        settings.deliveryList = "Standard|4.90|\n";
        settings.showMailedOrder = true;
    }
};

TEST_P(TaxPerProduct, EveryPageAndMailShowsTheLinesPerRateAndOneTotal) {
    const TaxCart& c = GetParam();
    const CgiRequest request{.cookie = "ShoppingBasket=" + c.cart};

    const CgiResponse cart = post("sc_action=disp_sc&delivery=4.90", request);
    ASSERT_EQ(cart.status, 0) << cart.err;
    for (const std::string& line : c.cartLines) EXPECT_TRUE(contains(cart.body, line)) << line;
    EXPECT_TRUE(contains(cart.body, "<TD bgColor=#C0DCC0 Colspan=2>" + c.note + "<Tr>"))
        << cart.body;
    if (c.note != kChargesExtra)
        EXPECT_FALSE(contains(cart.body, kChargesExtra)) << "the prices hold the tax already";
    EXPECT_TRUE(contains(cart.body, "$ " + c.payable + "</Font></b><Tr>")) << cart.body;
    EXPECT_FALSE(contains(cart.body, "<SELECT Name=taxRate>")) << "no rate to choose";

    const CgiResponse form = post("sc_action=prep_order&delivery=4.90", request);
    ASSERT_EQ(form.status, 0) << form.err;
    for (const std::string& line : c.cartLines) {
        // The order form's amounts stand right after the currency sign.
        std::string shown = line;
        for (std::size_t at; (at = shown.find("$ ")) != std::string::npos;) shown.erase(at + 1, 1);
        const std::size_t cell = shown.find("<Td");
        EXPECT_TRUE(contains(form.body, shown.substr(cell))) << shown;
    }
    EXPECT_TRUE(contains(form.body, c.payable + "</Font></b><Tr>")) << form.body;

    const CgiResponse sent = post(formBody({{"sc_action", "send_order"},
                                            {"delivery", "4.90"},
                                            {"User_name", "Jane Doe"},
                                            {"User_email", "jane@example.org"},
                                            {"PayMethod", "Invoice me"}}),
                                  request);
    ASSERT_EQ(sent.status, 0) << sent.err;
    const std::vector<MailCall> calls = mailCalls();
    ASSERT_EQ(calls.size(), 2u);
    const std::string vendor = parseMail(calls[0].message).body;
    const std::string customer = parseMail(calls[1].message).body;
    EXPECT_TRUE(contains(vendor, "Payable \t$" + c.payable + "\n")) << vendor;
    EXPECT_TRUE(contains(customer, "\t=\t" + c.payable + "\n")) << customer;
    EXPECT_TRUE(contains(sent.body, "\t=\t" + c.payable + "\n")) << sent.body;
    // The collected orders hold the lines per rate and the total payable too.
    const std::string collected = readFile(dir / "forminp.txt");
    EXPECT_TRUE(contains(collected, "   $" + c.payable + "\n")) << collected;
    // One tax line per rate in each, with the amounts of the cart page.
    for (const std::string& line : c.cartLines) {
        const std::string tax =
            line.substr(line.rfind("$ ") + 2, line.size() - line.rfind("$ ") - 6);
        EXPECT_TRUE(contains(vendor, "\t$" + tax + "\t(")) << vendor;
        EXPECT_TRUE(contains(customer, "\t=\t" + tax + "\n")) << customer;
        EXPECT_TRUE(contains(collected, "   $" + tax + "\n")) << collected;
    }
}

INSTANTIATE_TEST_SUITE_P(Carts, TaxPerProduct, testing::ValuesIn(kCarts),
                         [](const auto& info) { return info.param.name; });

using TaxPerProductActions = CartScriptTest;

// Updating the cart keeps each item's rate, and with the price check each item's rate must
// be one the price list gives for it (an old list, written before the choice, still reads).
TEST_F(TaxPerProductActions, UpdateKeepsRatesAndThePriceListChecksThem) {
    settings.chargeTax = true;
    settings.taxPerProduct = true;
    settings.taxList = "Standard|19|Reduced|7|\n";
    const CgiResponse updated = post(formBody({{"sc_action", "update_sc"},
                                               {"referer", "http://shop/"},
                                               {"dest_email1", V},
                                               {"qty1", "3"},
                                               {"catNo1", "T-1"},
                                               {"price1", "11.40"},
                                               {"product1", "Tea"},
                                               {"rate1", "7"},
                                               {"dest_email2", V},
                                               {"qty2", "0"},
                                               {"catNo2", "A-1"},
                                               {"price2", "10.00"},
                                               {"product2", "Mug"},
                                               {"rate2", "19"},
                                               {"taxRate", "0"},
                                               {"delivery", "0"}}));
    ASSERT_EQ(updated.status, 0) << updated.err;
    EXPECT_EQ(updated.cookie("ShoppingBasket"), "|" + V + ",3,11.40,Tea,T-1,7|");
    EXPECT_TRUE(contains(updated.body, "<Input Type=Hidden SIZE=3 NAME=rate1 value=7>"));

    settings.checkPrices = true;
    writeFile(dir / "catalog-prices.txt", "T-1|Tea|11.40|7|0\nA-1|Mug|10.00|19|0\n");
    struct Case {
        std::string item;
        bool taken;
    };
    const Case cases[] = {
        {V + ",1,11.40,Tea,T-1,7", true},
        {V + ",1,10.00,Mug,A-1", true},  // the shop's first rate, which the list gives
        {V + ",1,11.40,Tea,T-1,19", false},
        {V + ",1,11.40,Tea,T-1", false},  // 19 % by default: not Tea's
        {V + ",1,11.40,Tea,T-1,0", false},
    };
    for (const Case& c : cases) {
        const CgiResponse r = post(formBody({{"sc_action", "add_to_sc"},
                                             {"orderproducts", "|" + c.item + "|"},
                                             {"taxRate", "19"}}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(contains(r.body, "Order not accepted"), !c.taken) << c.item;
    }
}

}  // namespace
}  // namespace trolvane::test
