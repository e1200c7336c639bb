/*
 * Writes two small mails into a temporary folder, runs the inbox form over it on a headless view
 * manager, and compares the list and the mail shown with what was written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "forms/headless/headless.h"
#include "forms/preview_form.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace trolvane;
using trolvane::test::TempDir;

namespace {

// The inbox lists the mails oldest first, shows the newest, and shows the one chosen.
TEST(PreviewInbox, ListsAndShowsTheMails) {
    const TempDir inbox;
    std::ofstream(inbox / "1700000000-000001-001.eml")
        << "From: a@x\nTo: shop@x\nSubject: Order\n\none\n";
    std::ofstream(inbox / "1700000000-000001-002.eml")
        << "From: shop@x\nTo: a@x\nSubject: Copy\n\ntwo\n";
    HeadlessViewManager views;
    Shop shop;
    FormContext context{views, shop};
    std::vector<std::string> listed;
    std::string newest, chosen;
    // The steps mostly record what they see and the checks follow Execute, so steps that never ran
    // show up as an empty list.
    views.whenOpened(1810, [&](HeadlessView& v) {
        listed = v.items(401);
        newest = v.text(451);
        // Row 0 is the mail whose file name sorts first, so the text has to change from the second
        // mail to the first.
        v.choose(401, 0);
        v.click(InboxForm::kShow);
        chosen = v.text(451);
        v.click(InboxForm::kClose);
    });
    InboxForm form(context, nullptr, inbox);
    form.Execute();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0].starts_with("1  ")) << listed[0];
    EXPECT_TRUE(listed[0].ends_with("  From: a@x  To: shop@x  Subject: Order")) << listed[0];
    EXPECT_EQ(newest, "From: shop@x\nTo: a@x\nSubject: Copy\n\ntwo\n");
    EXPECT_EQ(chosen, "From: a@x\nTo: shop@x\nSubject: Order\n\none\n");
}

}  // namespace
