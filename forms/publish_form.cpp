/*
 * Publishes the shop's folder to a web server. Both the Changes and the Publish button go through
 * run, which turns the fields into a PublishRequest and lets a Publication plan the work; a dry
 * run ends by listing that plan, a real one asks about deletes, sends, sweeps and then checks the
 * live shop. The slow steps run as jobs through inBackground. Passwords come from the boxes, from
 * a store that lasts for the program's run or from the system keyring, and typed ones are kept
 * only once no problem was reported.
 */
#include "forms/publish_form.h"

#include <algorithm>
#include <filesystem>

namespace trolvane {

namespace fs = std::filesystem;
using namespace trolvane::publish;

namespace {

constexpr const char* kCaption = "Publish";

std::string faultList(const Publishing& publishing, const std::vector<ShopFault>& faults) {
    std::string text;
    // Ten faults at most are spelled out, to keep the question readable: 13 faults give ten lines
    // and "and 3 more".
    for (std::size_t i = 0; i < faults.size() && i < 10; ++i)
        text += publishing.faultText(faults[i]) + "\n";
    if (faults.size() > 10)
        text += "and " + std::to_string(faults.size() - 10) + " more\n";
    return text;
}

}  // namespace

publish::SecretStore& ViewManager::secretStore() {
    // One store for the whole program, made at the first call, so a password kept in it outlasts
    // the window that put it there.
    static RunSecretStore store;
    return store;
}

// Without a `runOnly` the store comes from ViewManager::secretStore by its qualified name, which
// calls that very function even if context.views is of a class that overrides it.
PublishForm::PublishForm(FormContext& context, PVDialog* parent, const Publishing& publishing,
                         SecretStore& secrets, SecretStore* runOnly)
    : PVDialog(context, parent, 1900),
      m_publishing(publishing),
      m_secrets(secrets),
      m_runOnly(runOnly ? *runOnly : context.views.ViewManager::secretStore()) {
    onCommand(kHelp, [this] { help(1712); });
    onCommand(kKeepPassword, [this] { keepPasswordTicked(); });
    onCommand(kDryRun, [this] { run(true); });
    onCommand(kPublish, [this] { run(false); });
    onCommand(kClose, [this] { CloseWindow(0); });
}

const FormLayout& PublishForm::layout() const {
    using K = ControlKind;
    static const FormLayout l{
        1900,
        "Publish",
        "",
        {
            {901, K::Heading, "Publish"},
            {kFolder, K::Text, "Shop folder:", 260, "The folder with the shop's pages and scripts"},
            {kPagesTo, K::Text, "Pages to:", 260,
             "sftp://user@host/folder, ftps://user@host/folder or ftp://user@host/folder"},
            {kScriptsTo, K::Text, "Scripts to:", 260,
             "The server's folder for the scripts; empty for the pages' folder"},
            {kShopAddress, K::Text, "Shop address:", 260,
             "Where shoppers find the pages (https://\x85), to try the scripts' folder before a "
             "script is sent and check the shop once published"},
            {kPassword, K::Password, "Password:", 120,
             "The password, or the key's passphrase; empty to use the one kept or the SSH agent"},
            {kScriptsPassword, K::Password, "Scripts' password:", 120,
             "The password for the scripts' folder when it is on another server or under "
             "another login; the pages' password is never sent there"},
            {kKeepPassword, K::CheckBox, "Keep the password in the system keyring", 0},
            {kDelete, K::CheckBox, "Delete on the server the files gone from the folder", 0},
            {kStatus, K::Label, ""},
            button(kHelp, "Help", "Help on publishing", Icon::Help),
            button(kDryRun, "Changes", "List what publishing would send and delete", Icon::Hints),
            button(kPublish, "Publish", "Send the shop to the web server", Icon::Save),
            button(kClose, "Close", "Close this window", Icon::Close),
        }};
    return l;
}

void PublishForm::SetupWindow() {
    PVDialog::SetupWindow();
    view().setText(kFolder, context().shop.folder.string());
    // The keyring is asked about only once the tick is used: asking waits for it.
    view().setChecked(kKeepPassword, true);
    offerRememberedPlaces();
}

// Runs on a click of the tick box and again from keepPassword. It asks only when the box is
// ticked, no Yes was given before and no keyring is available. A No takes the tick out again, so
// the box shows what will happen.
void PublishForm::keepPasswordTicked() {
    if (!view().checked(kKeepPassword) || m_keepForRun || m_secrets.available())
        return;
    m_keepForRun = messageBox(
                       "No system keyring runs on this computer, so the password cannot "
                       "be kept in it between runs. Keep it until Trolvane ends?",
                       kCaption, MB_YESNO_INFO) == IDYES;
    view().setChecked(kKeepPassword, m_keepForRun);
}

// The keyring comes first, even after a Yes to keeping the password for the run. Null means there
// is nowhere to keep one, and the caller must test for it.
SecretStore* PublishForm::passwordStore() {
    if (m_secrets.available())
        return &m_secrets;
    return m_keepForRun ? &m_runOnly : nullptr;
}

// Fills the three address boxes with what is remembered for the folder in the folder box. If the
// window opened with folder A and B is typed later, run calls this again and B's places replace
// A's, or the boxes are emptied if B has none.
void PublishForm::offerRememberedPlaces() {
    const std::string folder = view().text(kFolder);
    if (folder == m_offeredFor)
        return;
    m_offeredFor = folder;
    const PublishPlaces shown{.pagesTo = view().text(kPagesTo),
                              .scriptsTo = view().text(kScriptsTo),
                              .shopAddress = view().text(kShopAddress)};
    // The boxes are compared with the last offer, and a single one that differs keeps all three as
    // they stand. m_offeredFor is set by then, so the same folder is not considered again on the
    // next run.
    if (shown != m_offered)
        return;  // typed by the person: theirs to keep
    m_offered = m_publishing.rememberedPlaces(folder).value_or(PublishPlaces{});
    view().setText(kPagesTo, m_offered.pagesTo);
    view().setText(kScriptsTo, m_offered.scriptsTo);
    view().setText(kShopAddress, m_offered.shopAddress);
}

void PublishForm::status(const std::string& text) {
    view().setText(kStatus, text);
}

// A typed password wins, then one kept for the run, then the keyring's; an empty string says that
// none was found. The run's store is tried before the keyring is asked whether it is available,
// because that question can mean waiting.
std::string PublishForm::passwordFor(const Target& target, const std::string& address, int box) {
    if (const std::string typed = view().text(box); !typed.empty())
        return typed;
    const std::string account = m_publishing.accountOf(target);
    if (const std::optional<std::string> kept = m_runOnly.read(account))
        return *kept;
    if (!m_secrets.available())
        return "";
    // Kept under the whole address by earlier versions: the same server and login.
    return m_secrets.read(account).value_or(m_secrets.read(address).value_or(""));
}

// Only a typed password is written. With an empty box the one used, if any, came out of a store
// already.
void PublishForm::keepPassword(const Target& target, int box) {
    if (!view().checked(kKeepPassword) || view().text(box).empty())
        return;
    keepPasswordTicked();  // ticked from the start
    SecretStore* store = passwordStore();
    if (!store)
        return;
    if (!store->write(m_publishing.accountOf(target), view().text(box)))
        messageBox(
            "The system keyring did not keep the password: it is asked for again next "
            "time.",
            kCaption, MB_OK_INFO);
}

// Offers nothing without a probe, without a Perl found by it, or when the scripts name that Perl
// already. If they name /usr/bin/perl and the server runs /usr/local/bin/perl, a Yes changes just
// the setting; the scripts on the server stay as they are.
void PublishForm::offerWorkingPerl(const PublishResult& result) {
    if (!result.probe || result.probe->perl.empty() ||
        result.probe->perl == result.probe->scriptsPerl)
        return;
    const std::string perl = result.probe->perl;
    if (perl == settings().perlPath)
        return;  // set already: the scripts are to be written again
    if (messageBox("The server runs scripts with " + perl + ", but the scripts name " +
                       result.probe->scriptsPerl + ". Set the Perl path to " + perl +
                       "? The cart and administration scripts take it when they are written "
                       "again.",
                   kCaption, MB_YESNO_INFO) == IDYES)
        settings().perlPath = perl;
}

// Callers use what the step filled in as soon as this returns, so it relies on runJob coming back
// only once the step has ended. The callback and the cancel flag belong to `job` and must not be
// kept beyond the step.
void PublishForm::inBackground(const std::string& what,
                               const std::function<void(const PublishProgress&)>& step) {
    runJob([&](JobProgress& job) {
        job.report(what, 0, 0);
        step({.onAction =
                  [&job](std::size_t number, std::size_t count, const Action& action) {
                      // `number` counts from 1 and its file is still under way, so the progress
                      // gets number - 1: file 1 of 5 shows 0 of 5 done.
                      job.report("Publishing " + action.file.path + " (" + std::to_string(number) +
                                     " of " + std::to_string(count) + ")",
                                 number - 1, count);
                  },
              .cancel = &job.stop()});
    });
}

// Null means the owner declined to publish with faults; otherwise the caller still has to look at
// result.problem. `request` is taken by reference because a Yes sets ignoreFaults in it, and a
// second Publication is then started from the changed request.
std::unique_ptr<Publication> PublishForm::plan(PublishRequest& request, PublishResult& result) {
    std::unique_ptr<Publication> publication;
    auto look = [&] {
        publication = m_publishing.startPublish(request);
        inBackground("Looking at the shop and the server", [&](const PublishProgress& progress) {
            result = publication->plan(progress);
        });
    };
    look();
    if (result.problem == PublishProblem::ShopFaults) {
        if (messageBox("The shop has faults that a shopper would meet:\n" +
                           faultList(m_publishing, result.faults) + "Publish anyway?",
                       kCaption, MB_YESNO_STOP) != IDYES) {
            status("Nothing was sent: the shop has faults.");
            return nullptr;
        }
        request.ignoreFaults = true;
        look();  // nothing was asked of the server yet
    }
    return publication;
}

// False means stop, and only Cancel gives it. A No still publishes, after keepGoneFiles has told
// the publication to leave those files; with no deletes planned there is no question.
bool PublishForm::askAboutDeletes(Publication& publication, const PublishResult& planned) {
    const std::vector<Action>& actions = planned.plan.actions;
    const auto deletes = std::count_if(actions.begin(), actions.end(), [](const Action& a) {
        return a.kind == ActionKind::Delete;
    });
    if (deletes == 0)
        return true;
    const int answer =
        messageBox("Publishing deletes " + std::to_string(deletes) +
                       " files on the server that are gone from the folder. Delete them?",
                   kCaption, MB_YESNOCANCEL_INFO);
    if (answer == IDNO)
        publication.keepGoneFiles();
    return answer != IDCANCEL;
}

void PublishForm::run(bool dryRun) {
    offerRememberedPlaces();  // for a folder typed since the window opened
    PublishRequest request;
    request.folder = view().text(kFolder);
    request.pagesTo = view().text(kPagesTo);
    request.scriptsTo = view().text(kScriptsTo);
    request.dryRun = dryRun;
    // Deletes are asked about with their number, once the plan is known.
    request.deleteGone = view().checked(kDelete);
    request.force = request.deleteGone;
    request.ordersFolder = settings().ordersFolder;
    request.shopAddress = view().text(kShopAddress);
    // An address that does not parse leaves its target empty, and no password is looked up or kept
    // for it. The plan is still made, and a problem with the address is then told from its result.
    const std::optional<Target> target = m_publishing.parseTarget(request.pagesTo);
    const std::optional<Target> scriptsTarget = m_publishing.parseTarget(request.scriptsTo);
    if (target)
        request.login.password = passwordFor(*target, request.pagesTo, kPassword);
    if (scriptsTarget)
        request.scriptsPassword = passwordFor(*scriptsTarget, request.scriptsTo, kScriptsPassword);
    request.login.trustNewHost = [this](const std::string& host, const std::string& fingerprint) {
        return messageBox("The server " + host + " is not known yet. Its key's fingerprint is\n" +
                              fingerprint +
                              "\nCompare it with the one your hosting company gives. Trust "
                              "this server and publish?",
                          kCaption, MB_YESNO_INFO) == IDYES;
    };
    // Each unencrypted target gets its own question, and one refusal ends the run before the
    // places are remembered or a plan is started.
    for (const std::string& plain : m_publishing.plainFtpTargets(request))
        if (messageBox("FTP sends the password and the files unencrypted to " + plain +
                           ". Publish anyway?\n(Use sftp:// or ftps:// where the server offers "
                           "it.)",
                       kCaption, MB_YESNO_STOP) != IDYES)
            return;

    // What was typed is what the window offers next time, whatever the server says.
    if (target)
        m_publishing.rememberPlaces(request.folder, {.pagesTo = request.pagesTo,
                                                     .scriptsTo = request.scriptsTo,
                                                     .shopAddress = request.shopAddress});

    PublishResult result;
    const std::unique_ptr<Publication> publication = plan(request, result);
    if (!publication)
        return;
    if (!dryRun && result.problem == PublishProblem::None) {
        if (!askAboutDeletes(*publication, result))
            return;
        // Sending and sweeping share one job and so one cancel flag. From here on `result` is what
        // sweep returned, and the problem check and the counts below read that one.
        inBackground("Publishing", [&](const PublishProgress& progress) {
            publication->send(progress);
            result = publication->sweep(progress);
        });
    }
    if (result.problem != PublishProblem::None) {
        const std::string text = m_publishing.problemText(result, request);
        status(text);
        messageBox(text, kCaption, MB_OK_STOP);
        return;
    }
    // Reached only without a problem, so a password from a failed attempt is not kept. A
    // successful dry run gets here as well.
    if (target)
        keepPassword(*target, kPassword);
    if (scriptsTarget)
        keepPassword(*scriptsTarget, kScriptsPassword);
    std::string said;
    for (const Action& a : result.plan.actions)
        said += m_publishing.actionWord(a.kind) + " " + a.file.path + "\n";
    for (const LeftOut& left : result.leftOut)
        said += "leave out " + left.path +
                (left.reason == LeftOutReason::LinkLeavesFolder
                     ? ": a link leading out of the shop's folder\n"
                     : ": its name holds a control character\n");
    if (dryRun) {
        status(std::to_string(result.plan.actions.size()) + " changes to send; " +
               std::to_string(result.plan.unchanged) + " files unchanged.");
        messageBox(said.empty() ? "The server holds the shop as it is." : said, kCaption,
                   MB_OK_INFO);
        return;
    }
    const std::string probeText = m_publishing.scriptsProbeText(result);
    status("Published: " + std::to_string(result.done) + " changes sent, " +
           std::to_string(result.plan.unchanged) + " files unchanged." +
           (probeText.empty() ? "" : " " + probeText));
    if (!result.scriptsHeldBack.empty()) {
        messageBox("The pages were published. " + probeText, kCaption, MB_OK_STOP);
        return;
    }
    offerWorkingPerl(result);
    if (!view().text(kShopAddress).empty()) {
        const std::string shopAddress = view().text(kShopAddress);
        std::vector<LiveFault> faults;
        inBackground("Checking the published shop", [&](const PublishProgress& progress) {
            // The placer is made inside the job to take that job's cancel flag. checkLiveShop gets
            // the bare pointer, so the owner here has to live until that call returns.
            const std::unique_ptr<ProbePlacer> probes = publication->probes(progress.cancel);
            faults =
                m_publishing.checkLiveShop({.folder = request.folder,
                                            .shopAddress = shopAddress,
                                            .ordersFolder = settings().ordersFolder,
                                            .collectedOrdersFile = settings().collectedOrdersFile,
                                            .probes = probes.get(),
                                            .cancel = progress.cancel});
        });
        std::string text;
        // Without faults no message appears, and the status line set above stands as the outcome.
        for (const LiveFault& f : faults) text += m_publishing.liveFaultText(f) + "\n";
        if (!text.empty())
            messageBox("The shop is published, but shoppers would meet faults:\n" + text, kCaption,
                       MB_OK_STOP);
    }
}

}  // namespace trolvane
