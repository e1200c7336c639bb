#include "forms/one_page_form.h"

#include <filesystem>

#include "catalogue/one_page.h"
#include "forms/product_list_form.h"

namespace trolvane {

namespace {

enum : int { kCgi = 452, kTitle = 453, kEmail = 454, kEditor = 451 };

}  // namespace

OnePageForm::OnePageForm(FormContext& context, PVDialog* parent) : PVDialog(context, parent, 800) {
    onCommand(201, [this] { onHelp(); });
    onCommand(221, [this] { onNewList(); });
    onCommand(205, [this] { onSave(); });
    onCommand(206, [this] { onClose(); });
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

void OnePageForm::SetupWindow() {
    attachDataIfNone<OnePageFormData>();
    PVDialog::SetupWindow();
    Settings& s = settings();
    View& v = view();
    v.setText(kCgi, s.cgiFileName);
    v.setText(kTitle, s.catalogTitle);
    v.setText(kEmail, s.OrderEmail);
    v.setLimit(kEditor, static_cast<int>(catalogue::kPageCapacity));
    if (s.preExisitingPage == 0)
        s.temp = catalogue::onePageTemplate(s);
    v.setText(kEditor, s.temp);
}

void OnePageForm::onHelp() {
    help(1706);
}

void OnePageForm::onNewList() {
    settings().productsList = 0;
    ProductListForm list(context(), this);
    list.Execute();
}

void OnePageForm::onSave() {
    const auto file = chooseFile({.save = true,
                                  .filter = "HTML Files|*.htm*|All Files|*.*||",
                                  .defaultExtension = "html",
                                  .confirmOverwrite = true});
    if (!file)
        return;
    View& v = view();
    const catalogue::OnePageFields fields{
        fitWidth(v.text(kCgi), 128), fitWidth(v.text(kTitle), 128), fitWidth(v.text(kEmail), 120)};
    const catalogue::CatalogueSave result = catalogue::saveOnePageCatalogue(
        settings(), fields, v.text(kEditor), *file, std::filesystem::current_path());
    messageBox(result.message);
    if (result.saved)
        CloseWindow(0);
}

void OnePageForm::onClose() {
    CloseWindow(0);
}

}  // namespace trolvane
