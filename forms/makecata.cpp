/*
 * Shows a catalogue page as editable text beside its CGI, title and e-mail boxes, and saves it to
 * a file the owner picks. SetupWindow loads the form from the shared settings, building a template
 * first unless a page is already marked as existing. Save hands the boxes and the editor's text to
 * saveOnePageCatalogue, whose result decides whether the form closes. New List opens the product
 * form on top, with the same context.
 */
#include "makecata.h"

#include <filesystem>

#include "one_page.h"
#include "product.h"

namespace trolvane {

namespace {

enum : int { kCgi = 452, kTitle = 453, kEmail = 454, kEditor = 451 };

}  // namespace

PVmakecatalogDlg::PVmakecatalogDlg(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 800) {
    onCommand(201, [this] { Cmidc_bitmap1(); });
    onCommand(221, [this] { Cmidc_pvbitmap1(); });
    onCommand(205, [this] { Cmidc_bitmap5(); });
    onCommand(206, [this] { Cmidc_bitmap6(); });
}

const FormLayout& PVmakecatalogDlg::layout() const {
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
            {201, K::Button, "Help", 0, "Help on building the catalog", true, true, {}, Icon::Help},
            {221,
             K::Button,
             "New List",
             0,
             "Save the HTML file and create a CGI for it.",
             true,
             true,
             {},
             Icon::New},
            {205,
             K::Button,
             "Save",
             0,
             "Save the HTML file and create a CGI for it.",
             true,
             true,
             {},
             Icon::Save},
            {206,
             K::Button,
             "Close",
             0,
             "Save settings and exit this window",
             true,
             true,
             {},
             Icon::Close},
        }};
    return l;
}

void PVmakecatalogDlg::SetupWindow() {
    attachDataIfNone<PVmakecatalogData>();
    PVDialog::SetupWindow();
    Settings& s = settings();
    View& v = view();
    v.setText(kCgi, s.cgiFileName);
    v.setText(kTitle, s.catalogTitle);
    v.setText(kEmail, s.OrderEmail);
    v.setLimit(kEditor, static_cast<int>(catalogue::kPageCapacity));
    // With the flag at 0 a new template overwrites temp whenever the form is set up. With another
    // value temp is shown as it stands, so the page must be in it before the form opens.
    if (s.preExisitingPage == 0)
        s.temp = catalogue::onePageTemplate(s);
    v.setText(kEditor, s.temp);
}

void PVmakecatalogDlg::Cmidc_bitmap1() {
    help(1706);
}

void PVmakecatalogDlg::Cmidc_pvbitmap1() {
    // Set before the list form is constructed, so even its constructor finds 0 here.
    settings().productsList = 0;
    PVproductsDlg list(context(), this);
    list.Execute();
}

void PVmakecatalogDlg::Cmidc_bitmap5() {
    const auto file = chooseFile({.save = true,
                                  .filter = "HTML Files|*.htm*|All Files|*.*||",
                                  .defaultExtension = "html",
                                  .confirmOverwrite = true});
    if (!file)
        return;
    View& v = view();
    // The widths 128, 128 and 120 are larger than the 80 the layout gives these boxes.
    const catalogue::OnePageFields fields{
        fitWidth(v.text(kCgi), 128), fitWidth(v.text(kTitle), 128), fitWidth(v.text(kEmail), 120)};
    const catalogue::CatalogueSave result = catalogue::saveOnePageCatalogue(
        settings(), fields, v.text(kEditor), *file, std::filesystem::current_path());
    // Success and failure both report through this message. After a failure the form stays open
    // with the text still in the editor.
    messageBox(result.message);
    if (result.saved)
        CloseWindow(0);
}

void PVmakecatalogDlg::Cmidc_bitmap6() {
    CloseWindow(0);
}

}  // namespace trolvane
