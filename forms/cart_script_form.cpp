/*
 * Shows the cart script's options from the shop's settings and, on Save, writes the script to a
 * file the owner picks. SetupWindow fills the view; onSave copies the boxes back, asks for the
 * file, calls writeCartScriptFile and turns its several outcomes into messages. Most options enter
 * the settings before the file is picked, but the payment and card lists travel in a separate copy
 * and are adopted once the script's file could be created. The closing message is put together
 * from the settings and the write's result, so it must come after that adoption.
 */
#include "forms/cart_script_form.h"

#include "cgi/cart_script_job.h"
#include "core/encoding.h"
#include "core/price_list_file.h"

namespace trolvane {

namespace {

// clang-format off
enum : int {
    // These ids are local to this form and the numbers overlap with those of the Admin form under
    // other meanings: 303 is UNIX here and Windows NT there, 456 the Perl path here and the CGI
    // file there. Don't move ids between the two forms by number.
    kAckCheck = 306, kAckText = 454, kMailContents = 302, kThanksCheck = 304, kThanksFile = 458,
    kCgiName = 466, kSubjectUser = 462, kSubjectOwner = 463, kOrganisation = 453,
    kQueryEmail = 460, kRefreshCheck = 307, kRefreshUrl = 457, kUnix = 303, kNT = 309,
    kPerl = 456, kUnixMail = 451, kNTMail = 401, kNTMailServer = 452, kPayments = 464,
    kCards = 465, kLanguage = 402, kCollectCheck = 305, kCollectFile = 459, kOrdersDir = 461,
    kOrderEmail = 455, kRecordOrders = 308, kCheckPrices = 310, kOrdersFolder = 311,
    kOrdersGroup = 312, kOrderMailKey = 467, kStockList = 313,
};
// clang-format on

std::vector<std::string> languageItems() {
    // The names keep the order of kLanguages. SetupWindow selects an entry by the numeric value of
    // the Language enum, so the table and the enum must stay in the same order.
    std::vector<std::string> names;
    for (const auto& entry : kLanguages) names.emplace_back(entry.name);
    return names;
}

// What kept the price list from being made again from the pages, when something did.
std::string priceListTrouble(const catalogue::PriceListOutcome& list) {
    // Each text starts with a blank line because onSave appends it to a longer message. Any
    // outcome other than these two gives an empty string, which adds nothing.
    if (list.write == catalogue::PriceListWrite::NotWritten)
        return "\n\nThe price list " + pathText(list.file) +
               " could not be written: please check the disk and save again.";
    if (list.write == catalogue::PriceListWrite::Conflict)
        return "\n\nThe price list " + pathText(list.file) +
               " has been kept as it was: " + catalogue::priceConflictsText(list.conflicts) +
               ". The CGI takes a product at one price only: please give it the same price on "
               "every page and save the page again.";
    return {};
}

}  // namespace

// The 801 here and the first value in layout() are the same form id and must agree.
CartScriptForm::CartScriptForm(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 801) {
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kCancel, [this] { onCancel(); });
}

// The rows are filled by position, unlike the named fields of the Admin form, so a value left out
// or a member inserted in the middle shifts the ones after it. The table is built on the first
// call and shared afterwards; values that depend on the settings belong in SetupWindow.
const FormLayout& CartScriptForm::layout() const {
    using K = ControlKind;
    // clang-format off
    static const FormLayout l{
        801, "Options", "Create a CGI for your shopping cart system",
        {
            {903, K::Heading, "Create CGI"},
            {kAckCheck, K::CheckBox, "Display an acknowledgement:", 0, "The text below will be displayed in a new window", true, true, "After an order"},
            {kAckText, K::Text, "", 80, {}, true, true, "After an order"},
            {kMailContents, K::CheckBox, "Display mail contents to user", 0, {}, true, true, "After an order"},
            {kThanksCheck, K::CheckBox, "Mail this thank you note :", 0, {}, true, true, "After an order"},
            {kThanksFile, K::Text, "", 80, {}, true, true, "After an order"},
            {kRefreshCheck, K::CheckBox, "Page Refresh to this URL :", 0, {}, true, true, "After an order"},
            {kRefreshUrl, K::Text, "", 80, {}, true, true, "After an order"},
            {kCollectCheck, K::CheckBox, "Collect form input in file:", 0, {}, false, true, "After an order"},
            {kCollectFile, K::Text, "", 80, {}, false, true, "After an order"},
            {kCgiName, K::Text, "CGI:", 80, {}, true, true, "Shop"},
            {kSubjectUser, K::Text, "Mail subject to user", 80, {}, true, true, "Shop"},
            {kSubjectOwner, K::Text, "Mail subject to owner", 80, {}, true, true, "Shop"},
            {kOrganisation, K::Text, "Your Organization", 80, {}, true, true, "Shop"},
            {kQueryEmail, K::Text, "E_mail ", 80, {}, true, true, "Shop"},
            {kRecordOrders, K::CheckBox, "Record orders for the sales administration", 0, "Keep each order on the server for the sales administration script", true, true, "Shop"},
            {kCheckPrices, K::CheckBox, "Check prices against the catalogue", 0, "Take orders only at the prices of the catalogue pages, listed in catalog-prices.txt beside the CGI", true, true, "Shop"},
            {kStockList, K::CheckBox, "Refuse items out of stock", 0, "Refuse to add an item that the stock list of the sales administration marks out of stock", true, true, "Shop"},
            {kOrderMailKey, K::Text, "Encrypt order mails to public key file", 80, "The shop owner's exported OpenPGP public key; the CGI then never mails card details in clear. Empty: order mails in clear", true, true, "Shop"},
            {kOrdersDir, K::Text, "Directory for orders' records", 80, {}, false, true, "Shop"},
            {kOrdersFolder, K::Text, "Orders folder:", 80, "Where both scripts keep the orders, outside the web server's document root: a path beginning with / as it stands, any other relative to the document root", true, true, "Shop"},
            {kOrdersGroup, K::Text, "Group that may read orders:", 80, "Leave empty so that only the web server's user may read the orders", true, true, "Shop"},
            {kOrderEmail, K::Text, "E_mail the order to", 80, {}, false, true, "Shop"},
            {kUnix, K::Radio, "UNIX", 0, {}, true, true, "Web Server:"},
            {kNT, K::Radio, "Windows NT", 0, {}, true, true, "Web Server:"},
            {kPerl, K::Text, "UNIX Perl ", 80, {}, true, true, "Web Server:"},
            {kUnixMail, K::Text, "UNIX Mail ", 80, {}, true, true, "Web Server:"},
            {kNTMail, K::Combo, "NT Mail ", 80, {}, true, true, "Web Server:"},
            {kNTMailServer, K::Text, "NT MailServer", 80, {}, true, true, "Web Server:"},
            {kPayments, K::MultiLine, "Payment Methods", 80, {}, true, true, "Payment"},
            {kCards, K::MultiLine, "Credit Cards", 80, {}, true, true, "Payment"},
            {kLanguage, K::DropList, "Language:", 80, {}, true, true, "Language"},
            button(kHelp, "Help", "Help on creating your own CGI", Icon::Help),
            button(kSave, "Save", "Write the CGI file", Icon::Save),
            button(kCancel, "Cancel", "Discard input and close window", Icon::Cancel),
        }};
    return l;
}

// The base class runs first, then every box is given its opening value. Lists get their items
// before a selection or text is set on them.
void CartScriptForm::SetupWindow() {
    PVDialog::SetupWindow();
    View& v = view();
    Settings& s = settings();

    // The items must be in place before the selection below, which is made by index.
    v.setItems(kLanguage, languageItems());
    // The language chosen last time; English is what no choice writes, so the list then opens
    // without one.
    if (s.language != Language::English)
        v.setSelectedIndex(kLanguage, static_cast<int>(s.language));
    // Both boxes hold whole lists of entries, so they get a larger limit than the 80 in their
    // layout rows.
    v.setLimit(kPayments, 512);
    v.setLimit(kCards, 512);

    // A check box and the text under it: the setting's text when the box opens
    // checked, else a fixed default.
    auto checkWithText = [&](int check, bool flag, int box, const std::string& value,
                             const char* fallback) {
        // With the flag off, the box shows the default and not the stored text. If the stored note
        // file is note.txt and the flag is off, the box shows thanks.msg; saving with the check
        // box still clear leaves note.txt in the settings, while ticking it first sends the
        // displayed text to them.
        v.setChecked(check, flag);
        v.setText(box, flag ? value : fallback);
    };
    // clang-format on
    checkWithText(kAckCheck, s.showAcknowledgement, kAckText, s.acknowledgementHtml,
                  "<h2>Thank you for your order.</h2><h3>We will contact you ASAP.</h3>");
    v.setChecked(kMailContents, s.showMailedOrder);
    checkWithText(kThanksCheck, s.mailThankYouNote, kThanksFile, s.thankYouNoteFile, "thanks.msg");
    checkWithText(kCollectCheck, s.collectOrders, kCollectFile, s.collectedOrdersFile,
                  "forminp.txt");
    checkWithText(kRefreshCheck, s.pageRefresh, kRefreshUrl, s.refreshAddress, "/");

    // The drop-down offers alternatives to the text shown. A stored "blat" gives the items
    // postmail and blat with blat shown; an empty setting or "postmail" gives the single item blat
    // with postmail shown. Another program name is shown as text although it is not among the
    // items.
    if (!s.ntMailProgram.empty() && s.ntMailProgram != "postmail") {
        v.setItems(kNTMail, {"postmail", "blat"});
        v.setText(kNTMail, s.ntMailProgram);
    } else {
        v.setItems(kNTMail, {"blat"});
        v.setText(kNTMail, "postmail");
    }

    v.setText(kUnixMail, s.unixMailProgram);
    v.setText(kPerl, s.perlPath);
    v.setText(kNTMailServer, s.ntMailServer);
    // Filled from organisationName but written back to shopName, so the name displayed here is
    // what a save hands to that setting.
    v.setText(kOrganisation, organisationName(s));
    v.setText(kOrderEmail, s.orderEmail);
    v.setText(kQueryEmail, s.enquiryEmail);
    v.setText(kOrdersDir, s.ordersDir);
    v.setChecked(kRecordOrders, s.recordOrders);
    v.setText(kOrdersFolder, s.ordersFolder);
    v.setText(kOrdersGroup, s.ordersGroup);
    v.setChecked(kCheckPrices, s.checkPrices);
    v.setChecked(kStockList, s.stockList);
    v.setText(kOrderMailKey, s.orderMailKey);
    v.setText(kSubjectUser, s.shopperMailSubject);
    v.setText(kSubjectOwner, s.ownerMailSubject);
    v.setText(kCgiName, s.cartScriptAddress);

    // The stored list is split into entries and then laid out for the box. onSave goes the
    // opposite way with listBoxEntries and listLine, so a change to either format has to keep both
    // directions in step.
    v.setText(kPayments, entriesBoxText(listEntries(s.paymentList)));
    v.setText(kCards, entriesBoxText(listEntries(s.cardTypeList)));

    // Both radios come from the one webServer value, which keeps them from being checked together.
    v.setChecked(kUnix, s.webServer == ServerKind::Unix);
    v.setChecked(kNT, s.webServer == ServerKind::WindowsNT);
}

void CartScriptForm::onHelp() {
    help(1705);
}

void CartScriptForm::onCancel() {
    closeDiscardingInput(kClosedByCancel);
}

// Leaves out the server kind, the language and the payment and card lists: onSave takes those
// itself, the two lists at a later point than the rest.
void CartScriptForm::copyFieldsToSettings() {
    View& v = view();
    Settings& s = settings();
    auto text = [&](int box, std::string Settings::*member) { storeText(s, member, v.text(box)); };
    // A text under a check box is taken only while the box is checked.
    auto checkWithText = [&](int check, bool& setting, int box, std::string Settings::*member) {
        // The flag is stored either way. When it is off, the earlier text stays in the settings
        // and the box's content, perhaps just the default from SetupWindow, is ignored.
        setting = v.checked(check);
        if (v.checked(check))
            text(box, member);
    };

    checkWithText(kAckCheck, s.showAcknowledgement, kAckText, &Settings::acknowledgementHtml);
    s.showMailedOrder = v.checked(kMailContents);
    checkWithText(kThanksCheck, s.mailThankYouNote, kThanksFile, &Settings::thankYouNoteFile);
    checkWithText(kCollectCheck, s.collectOrders, kCollectFile, &Settings::collectedOrdersFile);
    text(kPerl, &Settings::perlPath);
    text(kUnixMail, &Settings::unixMailProgram);
    text(kNTMailServer, &Settings::ntMailServer);
    text(kOrganisation, &Settings::shopName);
    text(kOrderEmail, &Settings::orderEmail);
    text(kQueryEmail, &Settings::enquiryEmail);
    text(kOrdersDir, &Settings::ordersDir);
    s.recordOrders = v.checked(kRecordOrders);
    // The folder and the group that may read it are set in one call, as on the Admin form.
    setOrdersFolder(s, v.text(kOrdersFolder), v.text(kOrdersGroup));
    s.checkPrices = v.checked(kCheckPrices);
    s.stockList = v.checked(kStockList);
    // Assigned just as typed, so an emptied box empties the setting, which means order mails in
    // clear.
    s.orderMailKey = v.text(kOrderMailKey);
    text(kSubjectUser, &Settings::shopperMailSubject);
    text(kSubjectOwner, &Settings::ownerMailSubject);
    text(kCgiName, &Settings::cartScriptAddress);
    checkWithText(kRefreshCheck, s.pageRefresh, kRefreshUrl, &Settings::refreshAddress);
    // Read as text and not by index, because the box can show a program that is not in its list.
    text(kNTMail, &Settings::ntMailProgram);
}

// The language chosen in the list; English while none is.
Language CartScriptForm::chosenLanguage() {
    // The lookup goes by the displayed name, so the names put in by languageItems must be ones
    // that languageNamed recognises. An empty selection finds no language and falls back to
    // English.
    return languageNamed(view().text(kLanguage)).value_or(Language::English);
}

// Runs in a fixed order: settings from the boxes, the file picker, the write, then the checks on
// its result. Leaving early at the picker or at an error keeps the form open, and the fields
// copied up to then stay in the settings.
void CartScriptForm::onSave() {
    Settings& s = settings();
    // If neither radio is checked, the server kind keeps its earlier value.
    if (view().checked(kUnix))
        s.webServer = ServerKind::Unix;
    else if (view().checked(kNT))
        s.webServer = ServerKind::WindowsNT;
    s.language = chosenLanguage();
    // Has to come before the picker, which proposes a file name taken from the cart script address
    // copied here.
    copyFieldsToSettings();

    const auto file = chooseFile({.save = true,
                                  .filter = "CGI Files|*.cgi|All Files|*.*||",
                                  .defaultExtension = "cgi",
                                  .initialName = fileNameIn(s.cartScriptAddress),
                                  .confirmOverwrite = true});
    if (!file)
        return;
    // The lists are taken once the script's file could be created.
    Settings withLists = s;
    // The new lists go into a copy, so the script is written with them while the shop's settings
    // still hold the old ones. For a file that cannot be created, the old lists therefore remain.
    withLists.paymentList = listLine(listBoxEntries(view().text(kPayments)));
    withLists.cardTypeList = listLine(listBoxEntries(view().text(kCards)));
    const CartScriptWrite written = writeCartScriptFile(withLists, *file);
    // This is checked before the key and the script: a folder inside the document root ends the
    // save here, with the lists not taken over and the cursor on the field to correct.
    if (written.ordersFolderServed) {
        messageBox(
            "The orders folder lies inside the web server's document root, which would hand "
            "the orders to anyone. Please give a folder beginning with ../ or a full path "
            "outside the document root.",
            "Orders Folder Error.", MB_OK_STOP);
        view().focus(kOrdersFolder);
        return;
    }
    // The three key errors return before the new lists are adopted. None, where no key was placed,
    // and Placed both go on to the script's own result.
    switch (written.key) {
        case OrderMailKey::Unreadable:
            messageBox("Unable to read the public key file.", "Public Key Error.", MB_OK_STOP);
            return;
        case OrderMailKey::NotAPublicKey:
            messageBox(
                "The public key file holds no OpenPGP public key. Please export the key with "
                "'gpg --export --armor'. A secret key is never written beside the CGI.",
                "Public Key Error.", MB_OK_STOP);
            return;
        case OrderMailKey::NotWritten:
            messageBox("Unable to write the public key beside the CGI file.", "File Write Error.",
                       MB_OK_STOP);
            return;
        case OrderMailKey::None:
        case OrderMailKey::Placed:
            break;
    }
    // Must stand before the switch, because NotWritten returns from there and yet keeps the new
    // lists: its file was created, even though the writing did not finish. The copy is moved from
    // and must not be read after this.
    if (written.script != FileWrite::NotCreated)
        s = std::move(withLists);

    // Only Written gets past this switch; the other two outcomes leave the form open for another
    // try.
    switch (written.script) {
        case FileWrite::NotCreated:
            messageBox("Unable to open the file for Writing.", "File Write Error.", MB_OK_STOP);
            return;
        case FileWrite::NotWritten:
            messageBox(
                "The CGI file could not be written completely. Please check the disk and "
                "try again.",
                "File Write Error.", MB_OK_STOP);
            return;
        case FileWrite::Written:
            break;
    }
    // The message grows by one paragraph for each condition below that holds. Each added part
    // brings its own leading blank line, so any combination reads properly.
    std::string done =
        "The CGI file has been written. Please transfer it to your webserver in ASCII mode "
        "and, if UNIX webserver, set its protection by the command, 'chmod 755 *.cgi'.";
    // The key's name is derived from the script's chosen path and shown without its folder, since
    // the owner has to transfer that file next to the script.
    if (written.key == OrderMailKey::Placed)
        done +=
            "\n\nThe order mails to you are encrypted with your public key, written beside "
            "the CGI file as " +
            orderMailKeyPath(*file).filename().string() +
            ": transfer that file into the same folder as the CGI file. The web server "
            "needs gpg.";
    // Looks at the settings after the new lists were adopted, so it judges the payment methods
    // just typed and not the former ones. An empty result means there is no method to warn about.
    if (const std::string method = cardDetailsMailedInClear(s); !method.empty())
        done += "\n\nWarning: the payment method \"" + method +
                "\" mails the card numbers of your customers to you in clear. Please give "
                "your OpenPGP public key file under 'Encrypt order mails to public key file', "
                "or offer no card payment by mail.";
    // Trouble with the price list is added to this message and does not stop the save, because the
    // script itself is already written. An empty text from priceListTrouble leaves the paragraph
    // as it is.
    if (s.checkPrices)
        done += std::string("\n\nIt takes orders only at the prices of the catalogue pages, ") +
                "listed in the file " + kPriceListFile +
                " beside it, which has been made from the pages in its folder and is made again "
                "whenever a page is saved, before each preview and before publishing: transfer "
                "that file in ASCII mode into the same folder as the CGI file, and again after "
                "every change of a page. Without it the CGI refuses every order." +
                priceListTrouble(written.priceList);
    messageBox(done, "CGI file created", MB_OK_INFO);
    // Passes the same close value as onCancel, so that value alone does not tell whether a script
    // was written.
    CloseWindow(kClosedByCancel);
}

}  // namespace trolvane
