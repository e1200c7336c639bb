/*
 * Defines the docked bars as fixed control tables plus handlers for their buttons, along with the
 * About and Hints windows. Constructors tie control ids to lambdas, and layout() supplies the
 * controls that carry those ids, so the two must be changed together. A button press mostly leads
 * through runModal, which holds the handler until the opened form closes. The settings reached
 * through the shared FormContext link the steps: the cart script form runs, then recordOrders
 * decides whether Admin is offered. Preview and Publish first check that they can start and show a
 * message instead of a form when they cannot.
 */
#include "app/main_window_bars.h"

#include "core/version.h"
#include "forms/admin_form.h"
#include "forms/cart_script_form.h"
#include "forms/catalogue_chooser.h"
#include "forms/listing_options.h"
#include "forms/preview_form.h"
#include "forms/publish_form.h"

namespace trolvane {

namespace {

// Opens a modal form with `parent` as its owner and waits until it closes.
template <class Form, class... Args>
void runModal(FormContext& context, PVDialog* parent, Args&&... args) {
    // The form lives on this stack frame and is destroyed on return. Forwarding keeps an lvalue
    // argument an lvalue, so a form whose constructor takes a reference gets the caller's own
    // object, not a copy made here.
    Form form(context, parent, std::forward<Args>(args)...);
    // Blocks until the form closes, so code after a runModal call can rely on the user being done
    // with the form. The return value is dropped; a caller that needs an outcome has to read it
    // from shared state such as the settings.
    form.Execute();
}

}  // namespace

// The 100 passed to the base is the same number that opens the table in layout(); the other views
// here pair their numbers the same way (200, 400, 500, 300, 1400). The handlers capture this, so
// they are valid only while this object exists at its address.
TopToolbar::TopToolbar(FormContext& context, std::function<void()> exitProgram)
    : PVDialog(context, nullptr, 100), m_exitProgram(std::move(exitProgram)) {
    onCommand(kExit, [this] { onExit(); });
    onCommand(kAbout, [this] { onAbout(); });
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kHints, [this] { onHints(); });
}

const FormLayout& TopToolbar::layout() const {
    // Built on the first call and then shared by later calls and by further instances, so the
    // returned reference stays good after the function ends. Nothing that changes during a run
    // belongs in the table; such state has to be set on the view afterwards, as
    // offerAdminWhenRecording does.
    static const FormLayout l{
        100,
        "TopToolbar",
        "",
        {
            {kExit, ControlKind::Button, "Exit", 0, "Exit the program", true, true, {}, Icon::Exit},
            {kAbout,
             ControlKind::Button,
             "About",
             0,
             "About Trolvane",
             true,
             true,
             {},
             Icon::About},
            {kHelp,
             ControlKind::Button,
             "Help",
             0,
             "Main help contents",
             true,
             true,
             {},
             Icon::Help},
            {kHints,
             ControlKind::Button,
             "Hints",
             0,
             "Quick help on initial use",
             true,
             true,
             {},
             Icon::Hints},
        }};
    return l;
}

void TopToolbar::onExit() {
    writeSettingsFile(settings());
    // Must hold a callable: invoking an empty std::function throws std::bad_function_call. It
    // comes last because it ends the message loop.
    m_exitProgram();
}

void TopToolbar::onAbout() {
    runModal<AboutWindow>(context(), this);
}
// Opens no form of its own, unlike its neighbours; it hands a help number to help(), as the
// catalogue picture in HintsWindow does with 1706.
void TopToolbar::onHelp() {
    help(1701);
}
void TopToolbar::onHints() {
    runModal<HintsWindow>(context(), this);
}

// The first field's id, 701, must stay equal to kHintField in the header, which names the field
// that shows the hints. This view registers no commands, so its fields are display only.
const FormLayout& StatusLine::layout() const {
    static const FormLayout l{200,
                              "",
                              "",
                              {
                                  {701, ControlKind::StatusField, "", 420},
                                  {702, ControlKind::StatusField, "", 80},
                                  {703, ControlKind::StatusField, "", 80},
                                  {704, ControlKind::StatusField, "", 80},
                              }};
    return l;
}

// Ids need to be distinct only within one view: 221 is Options here but Help in TopToolbar, and
// 222 is the cart script here but Hints there. Handlers are therefore registered per view and not
// in one common table.
LeftToolbar::LeftToolbar(FormContext& context) : PVDialog(context, nullptr, 400) {
    onCommand(kCatalogues, [this] { onCatalogues(); });
    onCommand(kListingOptions, [this] { onListingOptions(); });
    onCommand(kCartScript, [this] { onCartScript(); });
    onCommand(kPreview, [this] { onPreview(); });
    onCommand(kPublish, [this] { onPublish(); });
    onCommand(kAdmin, [this] { onAdmin(); });
}

// After the base setup, the Admin button is matched to the settings at once. Without this step it
// would keep the layout's two false flags until the cart script form had been opened and closed,
// even for a shop that already records orders.
void LeftToolbar::SetupWindow() {
    PVDialog::SetupWindow();
    offerAdminWhenRecording();
}

const FormLayout& LeftToolbar::layout() const {
    // The Admin row differs from the others in having both flags false. The table is static and
    // shared, so it cannot follow recordOrders itself; false is just the starting state.
    static const FormLayout l{400,
                              "LeftToolbar",
                              "",
                              {
                                  {kCatalogues,
                                   ControlKind::Button,
                                   "Catalogs",
                                   0,
                                   "Build your product catalogues",
                                   true,
                                   true,
                                   {},
                                   Icon::Catalogue},
                                  {kListingOptions,
                                   ControlKind::Button,
                                   "Options",
                                   0,
                                   "Set the optional parameters for building catalogs",
                                   true,
                                   true,
                                   {},
                                   Icon::Options},
                                  {kCartScript,
                                   ControlKind::Button,
                                   "CGI",
                                   0,
                                   "Create the shopping cart CGI",
                                   true,
                                   true,
                                   {},
                                   Icon::Script},
                                  {kPreview,
                                   ControlKind::Button,
                                   "Preview",
                                   0,
                                   "Try the shop on this computer before you upload it",
                                   true,
                                   true,
                                   {},
                                   Icon::Preview},
                                  {kPublish,
                                   ControlKind::Button,
                                   "Publish",
                                   0,
                                   "Put the shop on your web server, only what changed",
                                   true,
                                   true,
                                   {},
                                   Icon::Save},
                                  // Shown while the cart script records orders.
                                  {kAdmin,
                                   ControlKind::Button,
                                   "Admin",
                                   0,
                                   "Create sales management tools",
                                   false,
                                   false,
                                   {},
                                   Icon::Admin},
                              }};
    return l;
}

void LeftToolbar::onCatalogues() {
    runModal<CatalogueChooser>(context(), this);
}
void LeftToolbar::onListingOptions() {
    runModal<ListingOptionsForm>(context(), this);
}
void LeftToolbar::onCartScript() {
    runModal<CartScriptForm>(context(), this);
    // Has to follow the modal call, since the form may have changed recordOrders while it was
    // open. Run before it, the button would reflect the old setting.
    offerAdminWhenRecording();
}
void LeftToolbar::onAdmin() {
    runModal<AdminForm>(context(), this);
}
// Works in both directions: recordOrders true shows and enables the button, false hides and
// disables it. Nothing here watches the setting, so code that changes or replaces the settings by
// another route must call this again.
void LeftToolbar::offerAdminWhenRecording() {
    view().setVisible(kAdmin, settings().recordOrders);
    view().setEnabled(kAdmin, settings().recordOrders);
}
// Asks for the catalogue page to try, starts the preview of its folder and shows the
// Preview window, which opens the page in the browser, until Stop.
void LeftToolbar::onPreview() {
    const auto page =
        chooseFile({.filter = "HTML Files|*.htm*|All Files|*.*||", .defaultExtension = "html"});
    // No file was chosen, so nothing is started and no message appears.
    if (!page)
        return;
    const std::filesystem::path file(*page);
    previewShop(file.parent_path(), file.filename());
}

// Also callable without the file dialog, for a caller that already knows the folder. It returns
// only after the Preview window has closed or the problem message has been dismissed.
void LeftToolbar::previewShop(const std::filesystem::path& folder,
                              const std::filesystem::path& page) {
    // The session is a local that outlives the window, because runModal below returns before this
    // function does. PreviewForm is handed this very object, so it must not keep a reference to it
    // beyond its own life.
    preview::PreviewSession session = preview::startPreview(folder, 0, settings(), page);
    // A session with a problem never reaches PreviewForm. The message is built from the same
    // folder and the same 0 that were given to startPreview, so keep the two calls in step.
    if (session.problem != preview::PreviewProblem::None) {
        messageBox(preview::problemText(session.problem, folder, 0), "Shop Preview", MB_OK_STOP);
        return;
    }
    runModal<PreviewForm>(context(), this, session);
}

void LeftToolbar::onPublish() {
    // A null pointer means the publishing module is not available; publishingProblem() then
    // supplies the reason put in brackets in the message. The early return is what makes the
    // dereference in the runModal call below valid.
    const publish::Publishing* publishing = context().views.publishing();
    if (!publishing) {
        messageBox("Publishing cannot be started: its module could not be loaded (" +
                       context().views.publishingProblem() + "). Reinstall the program.",
                   "Publish", MB_OK_STOP);
        return;
    }
    runModal<PublishForm>(context(), this, *publishing, context().views.secretStore());
}

// The control list is empty on purpose: the strip only takes up its place in the frame, and it has
// no commands to register.
const FormLayout& RightStrip::layout() const {
    static const FormLayout l{500, "RightToolbar", "", {}};
    return l;
}

// Closing through CloseWindow ends the Execute call in runModal, after which the window object is
// destroyed.
AboutWindow::AboutWindow(FormContext& context, PVDialog* parent) : PVDialog(context, parent, 300) {
    onCommand(kClose, [this] { CloseWindow(0); });
    onCommand(kPicture, [] {});  // the picture does nothing
}

const FormLayout& AboutWindow::layout() const {
    // The version text is joined when this table is first built and then kept for the rest of the
    // run.
    static const FormLayout l{
        300,
        "AboutTrolvane",
        "",
        {
            {901, ControlKind::Heading, "About Trolvane"},
            {kPicture, ControlKind::Picture, "", 0, {}, true, true, {}, Icon::Program},
            {902, ControlKind::Label, std::string("Version ") + kVersion},
            {kClose, ControlKind::Button, "Close", 0, {}, true, true, {}, Icon::Close},
        }};
    return l;
}

// Only the catalogue picture leads anywhere, to a help page. The other pictures are button
// controls too, so they get empty handlers and a click on them has no effect.
HintsWindow::HintsWindow(FormContext& context, PVDialog* parent) : PVDialog(context, parent, 1400) {
    onCommand(kClose, [this] { CloseWindow(0); });
    onCommand(kCataloguesPicture, [this] { help(1706); });
    onCommand(kListingOptionsPicture, [] {});
    onCommand(kCartScriptPicture, [] {});
    onCommand(kPreviewPicture, [] {});
    onCommand(kAdminPicture, [] {});
}

const FormLayout& HintsWindow::layout() const {
    // A picture and the labels explaining it carry the same last text, for example "Preview" on
    // kPreviewPicture, 759 and 760. A new hint needs that shared text on its rows and label ids
    // not yet used in this window; 751 to 762 are taken.
    static const FormLayout l{
        1400,
        "Hints",
        "Hints on using Trolvane",
        {
            {901, ControlKind::Heading, "Hints"},
            {902, ControlKind::Label, "Brief descriptions of the buttons. "},
            {kCataloguesPicture, ControlKind::Button, "", 0, "Build the catalogs", true, true,
             "Catalogs", Icon::Catalogue},
            {751,
             ControlKind::Label,
             "Build the shopping catalogs.",
             0,
             {},
             true,
             true,
             "Catalogs"},
            {752,
             ControlKind::Label,
             "This opens a window where you choose the type of catalogs. ",
             0,
             {},
             true,
             true,
             "Catalogs"},
            {753,
             ControlKind::Label,
             "1. Single Page - All items on one page",
             0,
             {},
             true,
             true,
             "Catalogs"},
            {754,
             ControlKind::Label,
             "2. Multiple pages - A page each for every product",
             0,
             {},
             true,
             true,
             "Catalogs"},
            {755,
             ControlKind::Label,
             "3. Your own page - Insert the shopping cart CGI into your own page(s)",
             0,
             {},
             true,
             true,
             "Catalogs"},
            {kCartScriptPicture, ControlKind::Button, "", 0, "Configure the options for catalogs",
             true, true, "Options", Icon::Options},
            {756,
             ControlKind::Label,
             "Optional parameters for building the catalogs",
             0,
             {},
             true,
             true,
             "Options"},
            {kListingOptionsPicture, ControlKind::Button, "", 0, "Create the CGI for your catalogs",
             true, true, "CGI", Icon::Script},
            {757, ControlKind::Label, "Build the shopping cart CGI", 0, {}, true, true, "CGI"},
            {758,
             ControlKind::Label,
             "Specify the parameters for CGI and create it.",
             0,
             {},
             true,
             true,
             "CGI"},
            // The buttons of the left tool bar that came after the first three.
            {kPreviewPicture, ControlKind::Button, "", 0, "Try the shop on this computer", true,
             true, "Preview", Icon::Preview},
            {759,
             ControlKind::Label,
             "Try the shop on this computer",
             0,
             {},
             true,
             true,
             "Preview"},
            {760,
             ControlKind::Label,
             "Browse the pages, order, and read the mails the shop sends, before you upload it.",
             0,
             {},
             true,
             true,
             "Preview"},
            {kAdminPicture, ControlKind::Button, "", 0, "Create sales management tools", true, true,
             "Admin", Icon::Admin},
            {761, ControlKind::Label, "Create sales management tools", 0, {}, true, true, "Admin"},
            {762,
             ControlKind::Label,
             "Shown once the CGI records orders: the page and script with which you read them.",
             0,
             {},
             true,
             true,
             "Admin"},
            {kClose, ControlKind::Button, "Close", 0, {}, true, true, {}, Icon::Close},
        }};
    return l;
}

}  // namespace trolvane
