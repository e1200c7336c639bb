#include <gtest/gtest.h>

#include "forms/headless/headless.h"
#include "forms/pvdialog.h"

using namespace trolvane;

namespace {

// A small form: a name box, Save (asks before saving an empty name), Close.
class PVprobeDlg : public PVDialog {
  public:
    PVprobeDlg(FormContext& context, bool allowClose = true)
        : PVDialog(context, nullptr, 4242), m_allowClose(allowClose) {
        onCommand(202, [this] { Cmidc_bitmap2(); });
        onCommand(203, [this] { CloseWindow(0); });
        onCommand(204, [this] { closeDiscardingInput(); });
        onCommand(205, [this] { settings().currencySymbol = view().text(401); });
        onCommand(206, [this] { inputKept(); });
    }
    bool CanClose() override { return m_allowClose; }
    std::string saved;

  protected:
    const FormLayout& layout() const override {
        static const FormLayout l{4242,
                                  "Probe",
                                  "Probe form",
                                  {{401, ControlKind::Text, "Name", 10},
                                   {302, ControlKind::CheckBox, "Gift"},
                                   {202, ControlKind::Button, "Save"},
                                   {203, ControlKind::Button, "Close"},
                                   {204, ControlKind::Button, "Cancel"},
                                   {205, ControlKind::Button, "Store"},
                                   {206, ControlKind::Button, "Keep"}}};
        return l;
    }

  private:
    void Cmidc_bitmap2() {
        if (view().text(401).empty() &&
            messageBox("The name is empty. Save anyway?", "Check", MB_YESNO_INFO) == IDNO)
            return;  // stay open
        saved = view().text(401);
        CloseWindow(0);
    }
    bool m_allowClose;
};

class Framework : public testing::Test {
  protected:
    HeadlessViewManager views;
    Shop shop;
    Settings& settings = shop.settings;
    FormContext context{views, shop};
};

TEST_F(Framework, ClosePathsGiveTheirResults) {
    struct Case {
        const char* name;
        bool allowClose;
        std::function<void(HeadlessView&)> step;
        int result;
    };
    const Case cases[] = {
        {"own Close button", true, [](HeadlessView& v) { v.click(203); }, 0},
        {"title-bar close box", true, [](HeadlessView& v) { v.closeBox(); }, 2},
        {"close box skips CanClose", false, [](HeadlessView& v) { v.closeBox(); }, 2},
        {"OK", true, [](HeadlessView& v) { v.form().CmOk(); }, 1},
        {"Cancel", true, [](HeadlessView& v) { v.form().CmCancel(); }, 2},
        {"Destroy without a result", true, [](HeadlessView& v) { v.form().Destroy(); }, 2},
        {"Destroy skips CanClose", false, [](HeadlessView& v) { v.form().Destroy(0); }, 0},
    };
    for (const auto& c : cases) {
        PVprobeDlg form(context, c.allowClose);
        views.whenOpened(4242, c.step);
        EXPECT_EQ(form.Execute(), c.result) << c.name;
        EXPECT_FALSE(form.hasWindow()) << c.name;
    }
}

TEST_F(Framework, CloseWindowAsksCanCloseAndStaysOpenWhenRefused) {
    PVprobeDlg form(context, false);
    bool stillOpen = false;
    views.whenOpened(4242, [&](HeadlessView& v) {
        v.click(203);
        stillOpen = v.isOpen();
    });
    EXPECT_EQ(form.Execute(), 2) << "closed by the close box after the steps";
    EXPECT_TRUE(stillOpen);
}

TEST_F(Framework, SaveCheckAnsweredStayKeepsTheFormAndItsInput) {
    PVprobeDlg form(context);
    views.answerMessage(IDNO);
    views.whenOpened(4242, [](HeadlessView& v) {
        v.click(202);
        EXPECT_TRUE(v.isOpen());
        v.type(401, "Tea");
        v.click(202);
    });
    EXPECT_EQ(form.Execute(), 0);
    EXPECT_EQ(form.saved, "Tea");
    ASSERT_EQ(views.messages().size(), 1u);
    EXPECT_EQ(views.messages()[0].caption, "Check");
    EXPECT_EQ(views.messages()[0].code, MB_YESNO_INFO);
}

// Cancel, Escape and the close box ask before input typed since the form was filled is lost;
// No leaves the form open with the input, and input kept by a Save is not asked about.
TEST_F(Framework, ClosingAsksBeforeLosingTypedInput) {
    struct Case {
        const char* name;
        std::function<void(HeadlessView&)> change;
        std::function<void(HeadlessView&)> close;
        bool asked;
    };
    const auto cancel = [](HeadlessView& v) { v.click(204); };
    const auto closeBox = [](HeadlessView& v) { v.closeBox(); };
    const auto typed = [](HeadlessView& v) { v.type(401, "Tea"); };
    const Case cases[] = {
        {"nothing changed", [](HeadlessView&) {}, cancel, false},
        {"typed, Cancel", typed, cancel, true},
        {"typed, close box", typed, closeBox, true},
        {"ticked, close box", [](HeadlessView& v) { v.click(302); }, closeBox, true},
        {"typed back as it was", [](HeadlessView& v) { v.type(401, ""); }, cancel, false},
        {"typed then kept",
         [&](HeadlessView& v) {
             typed(v);
             v.click(206);
         },
         cancel, false},
    };
    for (const auto& c : cases) {
        for (int answer : {IDNO, IDYES}) {
            HeadlessViewManager manager;
            FormContext ctx{manager, shop};
            PVprobeDlg form(ctx);
            bool openAfterNo = false;
            manager.answerMessage(answer);
            manager.whenOpened(4242, [&](HeadlessView& v) {
                c.change(v);
                c.close(v);
                openAfterNo = v.isOpen();
            });
            form.Execute();
            EXPECT_EQ(manager.messages().size(), c.asked ? 1u : 0u) << c.name;
            EXPECT_EQ(openAfterNo, c.asked && answer == IDNO) << c.name;
            if (c.asked)
                EXPECT_EQ(manager.messages()[0].caption, "Unsaved changes") << c.name;
        }
    }
}

// Whatever button stores settings has them written at once, when the program asks for it.
TEST_F(Framework, AButtonThatStoresSettingsHasThemWritten) {
    int written = 0;
    context.settingsStored = [&] { ++written; };
    PVprobeDlg form(context);
    const std::string symbol = settings.currencySymbol;
    views.whenOpened(4242, [&](HeadlessView& v) {
        v.type(401, symbol);
        v.click(205);  // the settings stay as they were
        v.type(401, "CHF");
        v.click(205);
        v.click(203);
    });
    form.Execute();
    EXPECT_EQ(written, 1);
    EXPECT_EQ(settings.currencySymbol, "CHF");
}

TEST_F(Framework, MissingHelpIsReportedAndTheFormGoesOn) {
    class PVhelpDlg : public PVprobeDlg {
      public:
        using PVprobeDlg::PVprobeDlg;
        void showHelp() { help(1706); }
    };
    views.helpAvailable = false;
    PVhelpDlg form(context);
    views.whenOpened(4242, [&](HeadlessView& v) {
        form.showHelp();
        EXPECT_TRUE(v.isOpen());
        v.click(203);
    });
    EXPECT_EQ(form.Execute(), 0);
    EXPECT_EQ(views.helpTopics(), std::vector<int>{1706});
    ASSERT_EQ(views.messages().size(), 1u);
    EXPECT_EQ(views.messages()[0].caption, "Help");
}

TEST_F(Framework, TypingStopsAtTheBoxLimit) {
    PVprobeDlg form(context);
    views.whenOpened(4242, [](HeadlessView& v) {
        v.type(401, "Darjeeling first flush");
        EXPECT_EQ(v.text(401), "Darjeeling");
        v.click(202);
    });
    form.Execute();
}

TEST_F(Framework, SetCaptionIgnoresResourceIds) {
    PVprobeDlg form(context);
    std::vector<std::string> titles;
    views.whenOpened(4242, [&](HeadlessView& v) {
        titles.push_back(v.title());
        v.form().SetCaption(MakeIntResource(1220));
        titles.push_back(v.title());
        v.form().SetCaption(MakeIntResource(~std::uintptr_t{0}));
        titles.push_back(v.title());
        v.form().SetCaption("Renamed");
        titles.push_back(v.title());
        v.click(203);
    });
    form.Execute();
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Probe form", "Probe form", "Probe form", "Renamed"}));
}

TEST_F(Framework, WindowThatCannotBeBuiltRaisesTheWindowException) {
    PVprobeDlg modal(context);
    views.failNextView(4242);
    try {
        modal.Execute();
        FAIL() << "no exception";
    } catch (const WindowException& e) {
        EXPECT_STREQ(e.what(), "Execute fail for window Probe form");
    }
    PVprobeDlg modeless(context);
    views.failNextView(4242);
    EXPECT_THROW(
        {
            try {
                modeless.Create();
            } catch (const WindowException& e) {
                EXPECT_STREQ(e.what(), "Create fail for window Probe form");
                throw;
            }
        },
        WindowException);
}

}  // namespace
