#include <gtest/gtest.h>

#include "forms/admin_form.h"
#include "forms/cart_script_form.h"
#include "forms/headless/headless.h"
#include "forms/listing_options.h"
#include "tests/support/form_fixture.h"

using namespace trolvane;

namespace {

class ListingOptions : public trolvane::test::FormTest {
  protected:
    void SetUp() override { s.orderEmail = "orders@shop.test"; }
    // Runs the form once with `steps`; the form is closed by its close box if
    // the steps leave it open.
    int run(std::function<void(HeadlessView&)> steps) {
        return runForm<ListingOptionsForm>(1220, std::move(steps));
    }
};

TEST_F(ListingOptions, SavingWithoutChangeKeepsEveryList) {
    EXPECT_EQ(run([](HeadlessView& v) {
                  EXPECT_EQ(v.limit(451), 512);
                  EXPECT_EQ(v.limit(462), 128);
                  v.click(ListingOptionsForm::kSave);
              }),
              0);
    EXPECT_TRUE(views.messages().empty());
    EXPECT_EQ(s.deliveryList, "Free Delivery|0|Charge to be calculated later|-1|||\n");
    EXPECT_EQ(s.taxList, "Tax Exempt|0|Tax to be calculated later|-1|||\n");
    EXPECT_EQ(s.cardTypeList, "Amex|VISA|Master Card||\n");
    EXPECT_TRUE(offersCards(s));

    const PairEntries delivery = pairListEntries(s.deliveryList);
    EXPECT_EQ(delivery.names[1], "Charge to be calculated later");
    EXPECT_EQ(delivery.charges[1], "-1");
    EXPECT_EQ(delivery.names[2], "");
    EXPECT_EQ(s.enquiryEmail, "orders@shop.test") << "the enquiry address takes the order address";
}

TEST_F(ListingOptions, ListingFormatFollowsTheRadioAndTableBox) {
    struct Case {
        int radio;
        bool table;
        ListingFormat format;
    };
    for (const Case c :
         {Case{301, false, ListingFormat::Items}, Case{301, true, ListingFormat::ItemsInTable},
          Case{302, true, ListingFormat::Dropdown}, Case{303, false, ListingFormat::SimpleList}}) {
        run([&](HeadlessView& v) {
            v.check(c.radio);
            v.check(309, c.table);
            v.click(ListingOptionsForm::kSave);
        });
        EXPECT_EQ(s.listingFormat, c.format);
        EXPECT_EQ(s.listInTable, c.table);
        bool separateShown = false;
        run([&](HeadlessView& v) { separateShown = v.checked(301); });
        EXPECT_EQ(separateShown, c.radio == 301) << "radio " << c.radio;
    }
}

TEST_F(ListingOptions, PageStyleFollowsItsRadios) {
    for (const auto& [radio, style] :
         {std::pair{316, PageStyle::Current}, std::pair{315, PageStyle::Classic}}) {
        run([&](HeadlessView& v) {
            v.check(radio);
            v.click(ListingOptionsForm::kSave);
        });
        EXPECT_EQ(s.pageStyle, style);
        bool shown = false;
        run([&](HeadlessView& v) {
            shown = v.checked(radio) && !v.checked(radio == 315 ? 316 : 315);
        });
        EXPECT_TRUE(shown) << "radio " << radio;
    }
}

// "Prices include tax" belongs to "Tax per product": it can be ticked only while that is, and
// is not kept without it.
TEST_F(ListingOptions, PricesIncludeTaxOnlyWithTaxPerProduct) {
    constexpr int kPerProduct = 317, kGross = 318;
    run([&](HeadlessView& v) {
        EXPECT_FALSE(v.isEnabled(kGross));
        v.click(kPerProduct);
        EXPECT_TRUE(v.isEnabled(kGross));
        v.click(kGross);
        v.click(ListingOptionsForm::kSave);
    });
    EXPECT_TRUE(s.taxPerProduct);
    EXPECT_TRUE(s.pricesIncludeTax);
    run([&](HeadlessView& v) {
        EXPECT_TRUE(v.checked(kGross));
        v.click(kPerProduct);
        EXPECT_FALSE(v.isEnabled(kGross));
        v.click(ListingOptionsForm::kSave);
    });
    EXPECT_FALSE(s.taxPerProduct);
    EXPECT_FALSE(s.pricesIncludeTax);
}

TEST_F(ListingOptions, OneAddressServesForBoth) {
    run([](HeadlessView& v) {
        v.type(463, "");
        v.type(464, "ask@shop.test");
        v.click(ListingOptionsForm::kSave);
    });
    EXPECT_EQ(s.orderEmail, "ask@shop.test");
    EXPECT_EQ(s.enquiryEmail, "ask@shop.test");
}

TEST_F(ListingOptions, BothAddressesEmptyKeepsWhatWasStoredBeforeTheCheck) {
    bool stayedOpen = false;
    views.answerMessage(IDOK);
    views.answerMessage(IDYES);  // lose the input typed
    run([&](HeadlessView& v) {
        v.type(463, "");
        v.check(313);
        v.type(461, "\xA3");
        v.type(455, "Cash\r\n");
        v.click(ListingOptionsForm::kSave);
        stayedOpen = v.isOpen();
        v.click(ListingOptionsForm::kCancel);  // Cancel afterwards stores nothing more
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(views.messages().size(), 2u);
    EXPECT_EQ(views.messages()[1].caption, "Unsaved changes");
    EXPECT_EQ(views.messages()[0].text,
              "Both the order and enquiry E_mail addresses are missing. You must provide at "
              "least one address.");
    EXPECT_EQ(views.messages()[0].caption, "E_Mail address(es) missing");
    EXPECT_EQ(views.messages()[0].code, 17);
    EXPECT_TRUE(s.chargeTax);
    EXPECT_EQ(s.currencySymbol, "\xA3");
    EXPECT_EQ(s.paymentList, Settings{}.paymentList) << "lists are not stored";

    views.answerMessage(IDCANCEL);
    EXPECT_EQ(run([](HeadlessView& v) {
                  v.type(463, "");
                  v.type(464, "");
                  v.click(ListingOptionsForm::kSave);
              }),
              0)
        << "Cancel in the message closes the form";
}

TEST_F(ListingOptions, FewerChargesThanMethodsKeepsTheOldChargeAfterOk) {
    s.deliveryList = "Post|3|Courier|9|Van|25|\n";
    views.answerMessage(IDOK);
    run([](HeadlessView& v) {
        v.type(451, "Post\r\nCourier\r\nPigeon");
        v.type(452, "4\r\n10");
        v.click(ListingOptionsForm::kSave);
    });
    ASSERT_EQ(views.messages().size(), 1u);
    EXPECT_EQ(views.messages()[0].caption, "Error in delivery methods");
    EXPECT_EQ(views.messages()[0].code, 65);
    EXPECT_EQ(views.messages()[0].text,
              "Disparity in numbers of lines in delivery methods versus charges. Potential "
              "trouble ahead. \n\n Continue ?");
    EXPECT_EQ(s.deliveryList, "Post|4|Courier|10|Pigeon|25|\n");
}

TEST_F(ListingOptions, CancelInATaxDisparityStoresNoLaterList) {
    views.answerMessage(IDCANCEL);
    bool stayedOpen = false;
    run([&](HeadlessView& v) {
        v.type(453, "North\r\nSouth");
        v.type(454, "5");
        v.type(456, "");
        v.click(ListingOptionsForm::kSave);
        stayedOpen = v.isOpen();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(views.messages().at(0).caption, "Error in Tax methods");
    EXPECT_EQ(s.taxList, Settings{}.taxList);
    EXPECT_EQ(s.cardTypeList, Settings{}.cardTypeList);
    EXPECT_TRUE(offersCards(s));
}

TEST_F(ListingOptions, EntriesAreCutAndTrimmedAndAnEmptyCardBoxTurnsCardsOff) {
    run([](HeadlessView& v) {
        v.type(451, std::string(40, 'm') + "\r\nShop \xA3  ");
        v.type(452, "1234567890\r\n0");
        v.type(462, "Tea & Co\r\n\r\n1 High St\r\n");
        v.type(456, "");
        v.click(ListingOptionsForm::kSave);
    });
    const PairEntries delivery = pairListEntries(s.deliveryList);
    EXPECT_EQ(delivery.names[0], std::string(31, 'm'));
    EXPECT_EQ(delivery.names[1], "Shop \xA3");
    EXPECT_EQ(delivery.charges[0], "1234567");
    EXPECT_EQ(s.shopNameAndAddress, "Tea & Co|1 High St|");
    EXPECT_EQ(s.cardTypeList, "|\n");
    EXPECT_FALSE(offersCards(s));
}

// A decimal comma is taken as the point; anything else that is not a plain number is refused.
TEST_F(ListingOptions, ChargesAndRatesMustBePlainDecimalNumbers) {
    struct Case {
        int namesBox, chargesBox;
        std::string firstCharge;
        std::string refusal;    // empty when Save takes the lists
        std::string kept = {};  // when it is not the charge as typed
    };
    const std::string notPlain =
        "is not a plain decimal number. Write digits with at most one "
        "decimal point (as in 9.90), or -1 for an amount calculated later.";
    const Case cases[] = {
        {451, 452, "4.90", ""},
        {451, 452, "0", ""},
        {451, 452, "-1", ""},
        {453, 454, "19", ""},
        {451, 452, "9,90", "", "9.90"},
        {453, 454, "7,5", "", "7.5"},
        {451, 452, "1.2,50", "Line 1 of the delivery charges, \"1.2,50\", " + notPlain},
        {451, 452, "9,9,0", "Line 1 of the delivery charges, \"9,9,0\", " + notPlain},
        {453, 454, ",5", "Line 1 of the tax rates, \",5\", " + notPlain},
        {451, 452, "4.9.0", "Line 1 of the delivery charges, \"4.9.0\", " + notPlain},
        {451, 452,
         "\x80"
         "5",
         "Line 1 of the delivery charges, \"\x80"
         "5\", " +
             notPlain},
        {451, 452, "", "Line 1 of the delivery charges, \"\", " + notPlain},
    };
    for (const Case& c : cases) {
        s = Settings{};
        s.orderEmail = "orders@shop.test";
        const std::size_t shown = views.messages().size();
        bool stayedOpen = false;
        run([&](HeadlessView& v) {
            v.type(c.namesBox, "Standard\r\nExpress");
            v.type(c.chargesBox, c.firstCharge + "\r\n9.90");
            v.click(ListingOptionsForm::kSave);
            stayedOpen = v.isOpen();
        });
        const std::string& list = c.namesBox == 451 ? s.deliveryList : s.taxList;
        if (c.refusal.empty()) {
            EXPECT_FALSE(stayedOpen) << c.firstCharge;
            EXPECT_EQ(views.messages().size(), shown) << c.firstCharge;
            EXPECT_EQ(list,
                      "Standard|" + (c.kept.empty() ? c.firstCharge : c.kept) + "|Express|9.90|\n");
            continue;
        }
        EXPECT_TRUE(stayedOpen) << c.firstCharge;
        ASSERT_EQ(views.messages().size(), shown + 1) << c.firstCharge;
        EXPECT_EQ(views.messages().back().text, c.refusal);
        EXPECT_EQ(views.messages().back().code, 16);
        EXPECT_EQ(list, c.namesBox == 451 ? Settings{}.deliveryList : Settings{}.taxList);
    }
}

TEST_F(ListingOptions, CancelAndCloseBoxStoreNothing) {
    run([](HeadlessView& v) {
        v.check(313);
        v.click(ListingOptionsForm::kCancel);
    });
    run([](HeadlessView& v) { v.check(312); });
    EXPECT_FALSE(s.chargeTax);
    EXPECT_FALSE(s.showDelivery);
}

// After a refused Save the cursor stands where the owner has to mend the input.
TEST_F(ListingOptions, ARefusedSavePutsTheCursorOnTheRefusedField) {
    struct Case {
        const char* what;
        std::function<void(HeadlessView&)> input;
        int answer;  // to the refusing message
        std::pair<int, std::size_t> cursor;
    };
    const Case cases[] = {
        {"no address", [](HeadlessView& v) { v.type(463, ""); }, IDOK, {463, 0}},
        {"second charge not plain",
         [](HeadlessView& v) {
             v.type(451, "Post\r\nCourier");
             v.type(452, "3\r\n9.5.0");
         },
         IDOK,
         {452, 1}},
        {"a tax rate missing, Cancel",
         [](HeadlessView& v) {
             v.type(453, "North\r\nSouth\r\nEast");
             v.type(454, "5");
         },
         IDCANCEL,
         {454, 1}},
        {"a tax name missing, Cancel",
         [](HeadlessView& v) {
             v.type(453, "North");
             v.type(454, "5\r\n7");
         },
         IDCANCEL,
         {453, 1}},
    };
    for (const Case& c : cases) {
        s = Settings{};
        s.orderEmail = "orders@shop.test";
        views.answerMessage(c.answer);
        std::optional<std::pair<int, std::size_t>> cursor;
        run([&](HeadlessView& v) {
            c.input(v);
            v.click(ListingOptionsForm::kSave);
            ASSERT_TRUE(v.isOpen()) << c.what;
            cursor = v.focused();
        });
        EXPECT_EQ(cursor, std::optional(c.cursor)) << c.what;
    }
}

// A refused Save leaves the boxes showing what was kept of them: the decimal comma as a point.
TEST_F(ListingOptions, ARefusedSaveShowsTheChargesAsKept) {
    std::string charges, rates;
    run([&](HeadlessView& v) {
        v.type(451, "Post\r\nCourier");
        v.type(452, "4,90\r\n12,50");
        v.type(453, "Standard\r\nReduced");
        v.type(454, "19\r\n7,x");
        v.click(ListingOptionsForm::kSave);
        ASSERT_TRUE(v.isOpen());
        charges = v.text(452);
        rates = v.text(454);
    });
    EXPECT_EQ(charges, "4.90\r\n12.50");
    EXPECT_EQ(rates, "19\r\n7,x");
    ASSERT_EQ(views.messages().size(), 1u);
    EXPECT_EQ(views.messages()[0].text.rfind("Line 2 of the tax rates, \"7,x\", is not", 0), 0u);
}

// The organisation's name typed as the first line here is the one the script forms show, until
// a name of its own is typed there.
TEST_F(ListingOptions, TheOrganisationTypedHereIsTheOneTheScriptFormsShow) {
    struct Case {
        const char* what;
        std::string name, address;  // as stored before
        std::string typed;          // into the name and address box
        std::string kept;           // the organisation's name afterwards
    };
    const Case cases[] = {
        {"none yet", "", "", "Linden Pottery\r\n1 Mill Lane", "Linden Pottery"},
        {"in step", "Linden", "Linden|1 Mill Lane|", "Linden Pottery\r\n1 Mill Lane",
         "Linden Pottery"},
        {"a name of its own", "Linden GmbH", "Linden|1 Mill Lane|", "Linden Pottery\r\n1 Mill Lane",
         "Linden GmbH"},
        {"box emptied", "Linden", "Linden|1 Mill Lane|", "", "Linden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s = Settings{};
        s.orderEmail = "orders@shop.test";
        s.shopName = c.name;
        s.shopNameAndAddress = c.address;
        run([&](HeadlessView& v) {
            v.type(462, c.typed);
            v.click(ListingOptionsForm::kSave);
        });
        EXPECT_EQ(s.shopName, c.kept);
        std::string cartShows, adminShows;
        runForm<CartScriptForm>(801, [&](HeadlessView& v) { cartShows = v.text(453); });
        runForm<AdminForm>(1000, [&](HeadlessView& v) { adminShows = v.text(453); });
        EXPECT_EQ(cartShows, c.kept);
        EXPECT_EQ(adminShows, c.kept);
    }
}

// A settings file written before the name followed the address: the forms show its first line.
TEST_F(ListingOptions, AnEmptyOrganisationNameShowsTheAddressFirstLine) {
    s.shopNameAndAddress = "Linden Pottery|1 Mill Lane|";
    std::string cartShows;
    runForm<CartScriptForm>(801, [&](HeadlessView& v) { cartShows = v.text(453); });
    EXPECT_EQ(cartShows, "Linden Pottery");
}

}  // namespace
