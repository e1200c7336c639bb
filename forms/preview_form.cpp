/*
 * Runs two windows over one preview session: the first shows the shop's address and opens it in a
 * browser, the second shows the mails found in the session's inbox folder. The first builds the
 * second when asked and hands it the folder's path; the second reads that folder into a list of
 * its own and shows the mail chosen from it. The session is held by reference, so it must outlive
 * the first window.
 */
#include "forms/preview_form.h"

#include "preview/inbox.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

enum : int { kAddress = 902, kMails = 401, kMailText = 451 };

}  // namespace

PreviewForm::PreviewForm(FormContext& context, PVDialog* parent, preview::PreviewSession& session)
    : PVDialog(context, parent, 1800), m_session(session) {
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kOpen, [this] { onOpen(); });
    onCommand(kInbox, [this] { onInbox(); });
    onCommand(kStop, [this] { onStop(); });
}

const FormLayout& PreviewForm::layout() const {
    using K = ControlKind;
    static const FormLayout l{
        1800,
        "ShopPreview",
        "",
        {
            {901, K::Heading, "Shop Preview"},
            {kAddress, K::Label, ""},
            button(kHelp, "Help", "Help on the shop preview", Icon::Help),
            button(kOpen, "Open", "Open the shop in your browser", Icon::Open),
            button(kInbox, "Inbox", "The mails the shop has sent", Icon::Hints),
            button(kStop, "Stop", "Stop the preview and close this window", Icon::Close),
        }};
    return l;
}

void PreviewForm::SetupWindow() {
    PVDialog::SetupWindow();
    view().setText(kAddress, "The shop runs on this computer at " + m_session.server->address() +
                                 "\nIts catalogue: " + m_session.pageAddress +
                                 "\nIts mails go to the preview inbox; nothing in the shop's "
                                 "folder is changed.\nPress Stop when you are done.");
    // The address is already in the window at this point, so it can still be read there if no
    // browser starts.
    onOpen();
}

void PreviewForm::onHelp() {
    help(1709);
}

void PreviewForm::onOpen() {
    if (!context().views.openAddress(m_session.pageAddress))
        messageBox("No web browser could be started. Open this address in your browser:\n" +
                       m_session.pageAddress,
                   "Shop Preview", MB_OK_INFO);
}

void PreviewForm::onInbox() {
    // The inbox window is built anew on every press, so each opening reads the folder again.
    InboxForm inbox(context(), this, m_session.shop.place.inbox());
    inbox.Execute();
}

void PreviewForm::onStop() {
    m_session.server->stop();
    CloseWindow(0);
}

InboxForm::InboxForm(FormContext& context, PVDialog* parent, fs::path inbox)
    : PVDialog(context, parent, 1810), m_inbox(std::move(inbox)) {
    onCommand(kShow, [this] { onShow(); });
    onCommand(kRefresh, [this] { onRefresh(); });
    onCommand(kClose, [this] { CloseWindow(0); });
}

const FormLayout& InboxForm::layout() const {
    using K = ControlKind;
    static const FormLayout l{
        1810,
        "PreviewInbox",
        "",
        {
            {901, K::Heading, "Preview Inbox"},
            {kMails, K::DropList, "Mail:", 0},
            {kMailText, K::MultiLine, "Message", 65535, {}, true, true, "Mail"},
            button(kShow, "Show", "Show the chosen mail", Icon::Open),
            button(kRefresh, "Refresh", "List the mails sent since", Icon::New),
            button(kClose, "Close", "Close the inbox", Icon::Close),
        }};
    return l;
}

void InboxForm::SetupWindow() {
    PVDialog::SetupWindow();
    onRefresh();
}

void InboxForm::onRefresh() {
    m_mails = preview::readInbox(m_inbox);
    std::vector<std::string> lines;
    // Lines are numbered from 1 for the reader, so the mail at index 0 is passed as number 1.
    // Lines and m_mails keep the same order, which lets onShow use the selected index directly.
    for (std::size_t i = 0; i < m_mails.size(); ++i)
        lines.push_back(preview::inboxLine(i + 1, m_mails[i]));
    view().setItems(kMails, lines);
    // With three mails this selects index 2, the last. An empty list has no row to select and is
    // left to onShow.
    if (!m_mails.empty())
        view().setSelectedIndex(kMails, static_cast<int>(m_mails.size()) - 1);
    onShow();
}

void InboxForm::onShow() {
    const int chosen = view().selectedIndex(kMails);
    // An index below zero or past the end gives the fixed text, so an empty inbox does not index
    // into m_mails.
    view().setText(kMailText, chosen < 0 || static_cast<std::size_t>(chosen) >= m_mails.size()
                                  ? "No mail has been sent yet."
                                  : preview::mailText(m_mails[static_cast<std::size_t>(chosen)]));
}

}  // namespace trolvane
