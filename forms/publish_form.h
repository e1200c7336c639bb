// The Publish window: sends the shop's folder to the web server through the publishing job,
// asks about a new server key, deletes and shop faults, shows each file as it goes, and
// checks the live shop afterwards.
#pragma once

#include "forms/pvdialog.h"
#include "publish/publishing.h"

namespace trolvane {

class PublishForm : public PVDialog {
  public:
    // The buttons, by their control ids.
    enum Command : int { kHelp = 201, kDryRun = 202, kPublish = 203, kClose = 204 };
    // The boxes.
    enum Field : int {
        kFolder = 301,
        kPagesTo = 302,
        kScriptsTo = 303,
        kShopAddress = 304,
        kPassword = 305,
        kKeepPassword = 306,
        kDelete = 307,
        kScriptsPassword = 308,
        kStatus = 902,
    };

    // `runOnly` keeps passwords for this run of the program where no keyring runs; none: the
    // view manager's own.
    PublishForm(FormContext& context, PVDialog* parent, const publish::Publishing& publishing,
                publish::SecretStore& secrets, publish::SecretStore* runOnly = nullptr);

  protected:
    const FormLayout& layout() const override;
    void SetupWindow() override;

  private:
    void run(bool dryRun);
    // Runs a step of the publish away from the window; the step is handed the progress to
    // report each file to and the person's Stop.
    void inBackground(const std::string& what,
                      const std::function<void(const publish::PublishProgress&)>& step);
    // The shop checked and the server listed; a shop with faults is published only when the
    // person says so. Nothing when the person declined.
    std::unique_ptr<publish::Publication> plan(publish::PublishRequest& request,
                                               publish::PublishResult& result);
    // Asks about the plan's deletes: false when the person cancelled.
    bool askAboutDeletes(publish::Publication& publication, const publish::PublishResult& planned);
    // The addresses last used for the folder in the box, unless the person typed others.
    void offerRememberedPlaces();
    void status(const std::string& text);
    // The password for `target` (typed as `address`): typed in `box`, else the one kept for
    // its account.
    std::string passwordFor(const publish::Target& target, const std::string& address, int box);
    void keepPassword(const publish::Target& target, int box);
    // Ticked where no keyring runs: says so and offers to keep the password for this run only.
    void keepPasswordTicked();
    // Where a kept password goes: the keyring, or this run's store once the person chose it.
    publish::SecretStore* passwordStore();
    // The Perl that ran the probe beside the scripts, offered as the scripts' Perl where they
    // name another.
    void offerWorkingPerl(const publish::PublishResult& result);

    const publish::Publishing& m_publishing;
    publish::SecretStore& m_secrets;
    publish::SecretStore& m_runOnly;
    bool m_keepForRun = false;         // no keyring: the person chose to keep it for this run
    std::string m_offeredFor;          // the folder whose addresses were offered
    publish::PublishPlaces m_offered;  // what was put in the boxes for it
};

}  // namespace trolvane
