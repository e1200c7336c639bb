// The shop preview's windows: the running preview with its address, and its inbox.
#pragma once

#include "forms/pvdialog.h"
#include "preview/inbox.h"
#include "preview/preview_job.h"

namespace trolvane {

// The running preview: its address, Open (in the browser), Inbox, and Stop, which ends it.
// It opens the shop in the browser as it opens.
class PreviewForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kOpen = 202, kInbox = 203, kStop = 204 };

    PreviewForm(FormContext& context, PVDialog* parent, preview::PreviewSession& session);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onHelp();
    void onOpen();
    void onInbox();
    void onStop();

    preview::PreviewSession& m_session;
};

// The mails the previewed shop has sent, newest chosen.
class InboxForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kShow = 202, kRefresh = 203, kClose = 206 };

    InboxForm(FormContext& context, PVDialog* parent, std::filesystem::path inbox);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void onShow();
    void onRefresh();

    std::filesystem::path m_inbox;
    std::vector<preview::InboxMail> m_mails;
};

}  // namespace trolvane
