/*
 * Fills the Admin Options boxes from the shop's settings, takes them back on Save and has
 * writeAdminFiles produce the administration page and its script. Data moves in a loop:
 * SetupWindow copies settings into the view, copyFieldsToSettings copies the view into settings,
 * and onSave does the latter before it writes anything, because the writer works from the
 * settings. The password stays outside that loop and goes straight from its box to the writer. A
 * failed or abandoned write leaves the form open with the boxes as typed; a completed one closes
 * it.
 */
#include "forms/admin_form.h"

#include <filesystem>

#include "admin/admin_job.h"

namespace trolvane {

namespace {

// Each id ties a control in layout() to the calls that fill and read it. The values must differ
// from one another and from the button ids 201 to 203 and the heading's 901, which share the same
// form.
enum : int {
    kUnix = 302,
    kNT = 303,
    kCgiFile = 456,
    kOrganisation = 453,
    kEmail = 451,
    kPassword = 452,
    kSupplyFile = 454,
    kStatusMessageFile = 458,
    kArchiveFile = 455,
    kOrdersFolder = 459,
    kOrdersGroup = 460,
    kBindSession = 461,
};

// Controls are grouped by these captions, so the two server radios must name the same one.
constexpr const char* kServer = "Web Server";
constexpr const char* kFiles = "Files on the server";

}  // namespace

// The 1000 passed to the base is the id that layout() gives as well; change both together. The
// handlers capture this, so they belong to this one form object.
AdminForm::AdminForm(FormContext& context, PVDialog* parent) : PVDialog(context, parent, 1000) {
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kClose, [this] { onClose(); });
}

const FormLayout& AdminForm::layout() const {
    using K = ControlKind;
    // Built once, on the first call, and returned by reference from then on. Nothing in it may
    // therefore depend on the settings or on a single form; such values are filled in by
    // SetupWindow.
    static const FormLayout l{
        .id = 1000,
        .viewName = "Admin",
        .caption = "Choose the optional parameters",
        .controls = {
            {.id = 901, .kind = K::Heading, .label = "Admin Options"},
            {.id = kUnix, .kind = K::Radio, .label = "UNIX", .capacity = 0, .group = kServer},
            {.id = kNT, .kind = K::Radio, .label = "Windows NT", .capacity = 0, .group = kServer},
            {.id = kCgiFile, .kind = K::Text, .label = "CGI file"},
            {.id = kOrganisation, .kind = K::Text, .label = "Organization"},
            {.id = kEmail, .kind = K::Text, .label = "E_Mail address"},
            {.id = kPassword,
             .kind = K::Password,
             .label = "Authorization Password",
             .hint = "This password is required to access the orders database"},
            {.id = kSupplyFile,
             .kind = K::Text,
             .label = "Stock Situation File:",
             .enabled = false,
             .group = kFiles},
            {.id = kStatusMessageFile,
             .kind = K::Text,
             .label = "Status Change Notify Msg:",
             .enabled = false,
             .group = kFiles},
            {.id = kArchiveFile,
             .kind = K::Text,
             .label = "Archived Orders:",
             .enabled = false,
             .group = kFiles},
            {.id = kOrdersFolder,
             .kind = K::Text,
             .label = "Orders folder:",
             .hint = "Where both scripts keep the orders, outside the web server's document "
                     "root: a path beginning with / as it stands, any other relative to the "
                     "document root",
             .group = kFiles},
            {.id = kOrdersGroup,
             .kind = K::Text,
             .label = "Group that may read orders:",
             .hint = "Leave empty so that only the web server's user may read the orders",
             .group = kFiles},
            {.id = kBindSession,
             .kind = K::CheckBox,
             .label = "Sign-in holds at one address only",
             .hint = "A session of the owner's ends when a request comes from another address "
                     "(for IPv6, another /64 network); clear it if your address changes while "
                     "you work"},
            button(kHelp, "Help", "Help on creating sales admin files", Icon::Help),
            button(kSave, "Save", "Write out the sales administration files.", Icon::Save),
            button(kClose, "Close", "Close the dialog", Icon::Close),
        }};
    return l;
}

// The base class sets up first, then the boxes are filled. The password box is left alone here, so
// the owner types the password for each opening of the form.
void AdminForm::SetupWindow() {
    PVDialog::SetupWindow();
    View& v = view();
    const Settings& s = settings();
    v.setText(kEmail, s.enquiryEmail);
    v.setText(kOrganisation, organisationName(s));
    v.setText(kCgiFile, s.adminScriptAddress);
    // These three boxes are disabled in the layout and show fixed names. copyFieldsToSettings does
    // not read them, so changing a name here changes the display and no setting.
    v.setText(kSupplyFile, "supply.txt");
    v.setText(kStatusMessageFile, "status.msg");
    v.setText(kArchiveFile, "orders.txt");
    v.setText(kOrdersFolder, s.ordersFolder);
    v.setText(kOrdersGroup, s.ordersGroup);
    // Both radios are derived from the one webServer value, so at most one of them is checked.
    v.setChecked(kUnix, s.webServer == ServerKind::Unix);
    v.setChecked(kNT, s.webServer == ServerKind::WindowsNT);
    v.setChecked(kBindSession, s.adminSessionBoundToAddress);
}

void AdminForm::onHelp() {
    help(1707);
}

void AdminForm::onClose() {
    closeDiscardingInput();
}

namespace {

// Gives the message for a refused password. None has no message and yields an empty string; with
// no default in the switch, a compiler that warns about missing cases can point out a newly added
// fault.
std::string passwordFaultText(AdminPasswordFault fault) {
    switch (fault) {
        case AdminPasswordFault::Empty:
            return "Please type an authorization password. Without one anybody could read "
                   "and change the orders.";
        case AdminPasswordFault::HoldsAmpersand:
            return "The authorization password may not hold the character '&': the "
                   "script could never match it. Please choose another.";
        case AdminPasswordFault::TooLong:
            return "The authorization password may be " + std::to_string(kMaxAdminPassword) +
                   " characters long at the most. Please choose a shorter one.";
        case AdminPasswordFault::None:
            break;
    }
    return {};
}

}  // namespace

// The password is kept only in its box: it never reaches the settings.
void AdminForm::copyFieldsToSettings() {
    View& v = view();
    Settings& s = settings();
    storeText(s, &Settings::enquiryEmail, v.text(kEmail));
    storeText(s, &Settings::shopName, v.text(kOrganisation));
    storeText(s, &Settings::adminScriptAddress, v.text(kCgiFile));
    // Folder and group are handed over together, as one change.
    setOrdersFolder(s, v.text(kOrdersFolder), v.text(kOrdersGroup));
    // With neither radio checked, the server kind already in the settings stays.
    if (v.checked(kUnix))
        s.webServer = ServerKind::Unix;
    else if (v.checked(kNT))
        s.webServer = ServerKind::WindowsNT;
    s.adminSessionBoundToAddress = v.checked(kBindSession);
}

// The fields are copied first, since both the writer and the file name proposed below read the
// settings. That copy is not undone here when the write fails or no file is chosen.
void AdminForm::onSave() {
    copyFieldsToSettings();
    // The writer gets the file picker as a callback and asks for the script's path itself. An
    // empty optional tells it that no file was picked. The proposed name comes from the script
    // address just copied, so an address ending in orders.cgi should propose that name.
    const AdminFilesResult result = writeAdminFiles(
        settings(), view().text(kPassword), workingFolder(),
        [this]() -> std::optional<std::filesystem::path> {
            const auto file = chooseFile({.save = true,
                                          .filter = "CGI Files|*.cgi|All Files|*.*||",
                                          .defaultExtension = "cgi",
                                          .initialName = fileNameIn(settings().adminScriptAddress),
                                          .confirmOverwrite = true});
            if (!file)
                return std::nullopt;
            return *file;
        });
    // Each failure returns from here and keeps the form open for another try; None alone goes on
    // to the closing message.
    switch (result.error) {
        case AdminFilesError::None:
            break;
        case AdminFilesError::PasswordRefused:
            messageBox(passwordFaultText(result.passwordFault), "Authorization Password",
                       MB_OK_STOP);
            // The cursor goes back to the password, the one field that this error concerns.
            view().focus(kPassword);
            return;
        case AdminFilesError::PageNotWritten:
            messageBox("Unable to open the file, salesadm.html, for writing.", "File Write Error.",
                       MB_OK_STOP);
            return;
        // Choosing no file is the owner's own decision, so no message follows.
        case AdminFilesError::NoScriptChosen:
            return;
        case AdminFilesError::DigestFailed:
            messageBox(
                "The password could not be made into a digest that the script can "
                "check (the Perl on this computer did not confirm it), so the script "
                "was not written.",
                "File Write Error.", MB_OK_STOP);
            return;
        case AdminFilesError::ScriptNotWritten:
            messageBox("Unable to open the file for writing.", "File Write Error.", MB_OK_STOP);
            return;
    }
    messageBox(
        "The sales admin HTML file, salesadm.html, and its CGI have been created. Please "
        "transfer them, in ASCII mode, to your webserver and set the protections by the "
        "'chmod 755 *.cgi' command.",
        "Files created", MB_OK_INFO);
    CloseWindow(0);
}

}  // namespace trolvane
