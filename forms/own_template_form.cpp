/*
 * Turns a page designed by the owner into the template for product pages. readPage brings the page
 * into the editor, and onSave marks the place of the products at the cursor, writes the template
 * file into the working folder and records it in the settings and the context. These two records
 * are how the choice outlives the form, so they are made only after the file is written. Save asks
 * for no file name, unlike Open.
 */
#include "forms/own_template_form.h"

#include <filesystem>

#include "catalogue/product_pages.h"
#include "catalogue/product_pages_job.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

enum : int { kEditor = 451 };

}  // namespace

OwnTemplateForm::OwnTemplateForm(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 1290) {
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kReadPage, [this] { readPage(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kClose, [this] { onClose(); });
}

const FormLayout& OwnTemplateForm::layout() const {
    using K = ControlKind;
    static const FormLayout l{
        .id = 1290,
        .viewName = "OwnTemplate",
        .caption = "",
        .controls = {
            {.id = 901, .kind = K::Heading, .label = "Own Template"},
            {.id = 751,
             .kind = K::Label,
             .label = "Read in a pre-designed page, position the cursor where the products "
                      "should be inserted and press 'Save'",
             .group = "Page"},
            {.id = kEditor,
             .kind = K::MultiLine,
             .label = "Contents of input file:",
             .capacity = 32767,
             .group = "Page"},
            button(kHelp, "Help", "Help on building the catalog", Icon::Help),
            button(kReadPage, "Open", "Open your own page as template", Icon::Open),
            button(kSave, "Save", "Write a page for each product in the list", Icon::Save),
            button(kClose, "Close", "Close the window", Icon::Close),
        }};
    return l;
}

void OwnTemplateForm::SetupWindow() {
    PVDialog::SetupWindow();
    // The limit in force comes from kTemplateCapacity and is set before readPage can put a page
    // into the editor.
    view().setLimit(kEditor, static_cast<int>(catalogue::kTemplateCapacity));
    readPage();
}

void OwnTemplateForm::readPage() {
    const auto file = chooseFile({.save = false,
                                  .filter = "HTML Files|*.htm*|All Files|*.*||",
                                  .defaultExtension = "html",
                                  .initialName = "",
                                  .confirmOverwrite = false});
    if (!file)
        return;
    const catalogue::ExistingPage page = catalogue::readTemplatePage(*file);
    // Both problems return before the editor is touched, so an earlier page stays in it and the
    // owner can choose another file.
    switch (page.problem) {
        case catalogue::PageProblem::CannotRead:
            messageBox("Unable to open the file for reading.", "File Read Error.", MB_OK_STOP);
            return;
        case catalogue::PageProblem::TooBig:
            messageBox(
                "The page is too big for the template editor, which holds 32,767 "
                "characters. Please use a smaller page as the template.",
                "File Read Error.", MB_OK_STOP);
            return;
        case catalogue::PageProblem::None:
            view().setText(kEditor, page.text);
            inputKept();  // read from its file: closing loses nothing
            return;
    }
}

void OwnTemplateForm::onHelp() {
    help(1706);
}

void OwnTemplateForm::onClose() {
    closeDiscardingInput();
}

void OwnTemplateForm::onSave() {
    // Asked before the cursor position is read, because that position decides where the products
    // go. Cancel leaves text and settings unchanged.
    if (messageBox("   The products(s) will be inserted at the current cursor position within the "
                   "HTML window.\n\n    If you haven't selected a position, please press 'Cancel' "
                   "now.",
                   "Inserting the products' list", MB_OKCANCEL_INFO) == IDCANCEL)
        return;
    View& v = view();
    const std::string text = v.text(kEditor);
    // The offsets belong to the text read just above; both are taken before the editor is given
    // new text.
    const auto [start, end] = v.selection(kEditor);
    // Only the start of the selection is tested. A cursor in the first line may simply never have
    // been moved, so the owner confirms it; on a later line no question is asked.
    if (catalogue::inFirstLine(text, start) &&
        messageBox("    It appears that you have not placed the cursor where the text should be "
                   "inserted. If you click YES it will be inserted at the top of the edit window, "
                   "which may not be what you have intended.\n\nContinue?",
                   "Wrong Insert point?", MB_YESNO_STOP) == IDNO)
        return;
    // The marked text goes back into the editor, and the file below is written from what the
    // editor then holds.
    v.setText(kEditor, catalogue::insertTemplateMarkers(text, start, end));

    // Kept in a variable so that the folder written to and the folder recorded in the context are
    // the same.
    const fs::path folder = workingFolder();
    if (!catalogue::writeOwnTemplateFile(folder, v.text(kEditor))) {
        messageBox("Unable to open the file, owntmplt.tmp, for writing.", "File Write Error.",
                   MB_OK_STOP);
        return;
    }
    // A failed write has returned by now, so ownTemplate and ownTemplateFolder change together and
    // only when there is a file to go with them.
    settings().ownTemplate = true;
    context().ownTemplateFolder = folder;
    CloseWindow(0);
}

}  // namespace trolvane
