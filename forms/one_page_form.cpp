/*
 * Lets the owner edit a one-page catalogue as text and build the finished page from it.
 * SetupWindow fills the editor from the page given to the constructor or from a template made out
 * of the settings. New List opens the product form with the current text, and a product list
 * waiting in the context's productListFolder is passed to buildOnePage at the next Save. Save then
 * turns the result into messages, and closes the form only when neither the page nor the price
 * list reports a failure.
 */
#include "forms/one_page_form.h"

#include <filesystem>

#include "catalogue/one_page.h"
#include "catalogue/one_page_job.h"
#include "core/encoding.h"
#include "core/shop.h"
#include "forms/price_list_note.h"
#include "forms/product_list_form.h"

namespace trolvane {

namespace {

enum : int { kCgi = 452, kTitle = 453, kEmail = 454, kEditor = 451 };

}  // namespace

// The page is moved into the form here and waits in m_existingPage until SetupWindow shows it.
OnePageForm::OnePageForm(FormContext& context, PVDialog* parent,
                         std::optional<std::string> existingPage)
    : PVDialog(context, parent, 800), m_existingPage(std::move(existingPage)) {
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kNewList, [this] { onNewList(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kClose, [this] { onClose(); });
}

const FormLayout& OnePageForm::layout() const {
    using K = ControlKind;
    static const FormLayout l{
        800,
        "MakeCatalog",
        "",
        {
            {901, K::Heading, "One-page Catalog"},
            {kCgi, K::Text, "CGI :", 80},
            {kTitle, K::Text, "Page Title :", 80, {}, true, false},
            {kEmail, K::Text, "E_mail:", 80},
            {751,
             K::Label,
             "Make changes in text, if any, and press 'Save' to create catalog.      DO NOT ALTER "
             "THE TEXT UNLESS YOU ARE VERY SURE.",
             0,
             {},
             true,
             true,
             "Page"},
            {kEditor, K::MultiLine, "", 32767, {}, true, true, "Page"},
            button(kHelp, "Help", "Help on building the catalog", Icon::Help),
            button(kNewList, "New List", "Save the HTML file and create a CGI for it.", Icon::New),
            button(kSave, "Save", "Save the HTML file and create a CGI for it.", Icon::Save),
            button(kClose, "Close", "Save settings and exit this window", Icon::Close),
        }};
    return l;
}

void OnePageForm::SetupWindow() {
    PVDialog::SetupWindow();
    Settings& s = settings();
    View& v = view();
    v.setText(kCgi, s.cartScriptAddress);
    v.setText(kTitle, s.catalogTitle);
    v.setText(kEmail, s.orderEmail);
    v.setLimit(kEditor, static_cast<int>(catalogue::kPageCapacity));
    // The test is whether a page was given, not whether it has text: an empty existing page shows
    // an empty editor, and no template replaces it.
    v.setText(kEditor, m_existingPage ? *m_existingPage
                                      : catalogue::onePageTemplate(catalogue::onePageOptions(s)));
}

void OnePageForm::onHelp() {
    help(1706);
}

void OnePageForm::onNewList() {
    // The list form gets the text as it stands in the editor, edits not yet saved included.
    ProductListForm list(context(), this, view().text(kEditor));
    list.Execute();
}

void OnePageForm::onSave() {
    // The page a web server shows for the shop's folder is offered: the shop's front page.
    const auto file = chooseFile({.save = true,
                                  .filter = "HTML Files|*.htm*|All Files|*.*||",
                                  .defaultExtension = "html",
                                  .initialName = kNewShopCataloguePage,
                                  .confirmOverwrite = true});
    if (!file)
        return;
    View& v = view();
    // Each box is fitted by the setting it belongs to, so no widths are repeated here.
    const catalogue::OnePageFields fields{fitSetting(&Settings::cartScriptAddress, v.text(kCgi)),
                                          fitSetting(&Settings::catalogTitle, v.text(kTitle)),
                                          fitSetting(&Settings::orderEmail, v.text(kEmail))};
    const catalogue::OnePageResult result = catalogue::buildOnePage(
        settings(), fields, v.text(kEditor), *file, context().productListFolder);
    // Done before the errors are looked at: once the list is placed its folder is forgotten, even
    // if a later step such as the status page fails and the form stays open.
    if (result.listPlaced)
        context().productListFolder.reset();
    const std::string page = pathText(result.page);
    // Each failure returns with the form open and the text still in the editor. None leaves the
    // switch and goes on to the price list.
    switch (result.error) {
        case catalogue::OnePageError::PageNotCreated:
            messageBox("Unable to open the file for writing.", "File Write Error.", MB_OK_STOP);
            return;
        case catalogue::OnePageError::PageNotWritten:
            messageBox("Unable to write the file " + page + ".", "File Write Error.", MB_OK_STOP);
            return;
        case catalogue::OnePageError::StatusPageNotWritten:
            messageBox("Unable to open the file, ordrstat.html, for writing.", "File Write Error.",
                       MB_OK_STOP);
            return;
        case catalogue::OnePageError::None:
            break;
    }
    // Reached only when the page step reported no error, so this message concerns the price list
    // alone. The form stays open here too.
    if (result.priceList.write == catalogue::PriceListWrite::NotWritten) {
        messageBox(priceListNotWrittenText(result.priceList), "File Write Error.", MB_OK_STOP);
        return;
    }
    if (result.priceList.write == catalogue::PriceListWrite::Conflict) {
        messageBox(priceListConflictText(result.priceList), kPriceConflictCaption, MB_OK_STOP);
        return;
    }
    const std::string note = priceListNote(result.priceList);
    // The reset above cleared only productListFolder, so productListRenamed can still be read.
    // Without a placed list the note stays empty.
    const std::string renamed =
        result.listPlaced ? catalogue::renamedNote(context().productListRenamed) : std::string();
    // Empty notes add no blank lines. With both empty the text ends at "already done so."; a price
    // list note follows on the next line, and a renaming note after an empty line.
    messageBox(
        "The following file has been created. Transfer it in ASCII mode to your "
        "webserver.\n\n   Catalog file, " +
            page + ".\n   You must generate a CGI if not already done so." +
            (note.empty() ? "" : "\n   " + note) + (renamed.empty() ? "" : "\n\n" + renamed),
        "Catalog created", MB_OK_INFO);
    CloseWindow(0);
}

void OnePageForm::onClose() {
    closeDiscardingInput();
}

}  // namespace trolvane
