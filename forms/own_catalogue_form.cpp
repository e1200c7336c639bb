/*
 * Reads the owner's own page into an editor, puts cart buttons in at the cursor and writes the
 * page out again. The path runs from readPage, through any number of onInsertCart calls, to
 * onSave. Two members carry what the text alone does not tell: m_crlf, the line ending found when
 * the page was read, and m_inserted, the kinds of button put in so far. Both go to the catalogue
 * code at Save, together with the editor's text.
 */
#include "forms/own_catalogue_form.h"

#include "catalogue/own_page.h"
#include "catalogue/own_page_job.h"
#include "catalogue/product_page_job.h"
#include "catalogue/product_pages.h"
#include "core/atomic_file.h"
#include "core/encoding.h"
#include "forms/insert_cart_form.h"
#include "forms/price_list_note.h"

namespace trolvane {

namespace {

enum : int { kEditor = 451 };

// One limit for the editor box, for a page read in and for a page with buttons added. The two
// messages that name 32,767 characters spell it out, so they must change with it.
constexpr std::size_t kEditorCapacity = 32767;
constexpr const char* kHtmlFiles = "HTML Files|*.htm*|All Files|*.*||";

}  // namespace

OwnCatalogueForm::OwnCatalogueForm(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 1260) {
    onCommand(kReadPage, [this] { readPage(); });
    onCommand(kInsertCart, [this] { onInsertCart(); });
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kClose, [this] { onClose(); });
}

const FormLayout& OwnCatalogueForm::layout() const {
    using K = ControlKind;
    static const FormLayout l{
        .id = 1260,
        .viewName = "OwnCatalogue",
        .caption = "",
        .controls = {
            {.id = 901, .kind = K::Heading, .label = "Own Catalogue"},
            {.id = kEditor,
             .kind = K::MultiLine,
             .label = "Your page:",
             .capacity = static_cast<int>(kEditorCapacity)},
            button(kReadPage, "Open", "Open an existing product page", Icon::Open),
            button(kInsertCart, "Insert Cart",
                   "Insert the shopping cart CGI at the cursor position", Icon::OwnPage),
            button(kHelp, "Help", "Help on building the catalog", Icon::Help),
            button(kSave, "Save", "Write out the page", Icon::Save),
            button(kClose, "Close", "Close the window", Icon::Close),
        }};
    return l;
}

void OwnCatalogueForm::SetupWindow() {
    PVDialog::SetupWindow();
    view().setLimit(kEditor, static_cast<int>(kEditorCapacity));
    // Opening the form asks for a page at once. If the owner cancels, the form stays open with
    // nothing read in, and Open asks again.
    readPage();
}

// The page comes into the editor whole: every line as long as it is, empty lines and
// trailing blanks kept.
void OwnCatalogueForm::readPage() {
    const auto file = chooseFile(
        {.save = false, .filter = kHtmlFiles, .defaultExtension = "html", .initialName = ""});
    if (!file)
        return;
    const std::optional<std::string> page = readWholeFile(*file);
    if (!page) {
        messageBox("Unable to open the file for reading.", "File Read Error.", MB_OK_STOP);
        return;
    }
    // Checked before anything is changed, so a refused page leaves the editor and m_crlf as they
    // were. A page of exactly 32,767 bytes is taken, one of 32,768 is not.
    if (page->size() > kEditorCapacity) {
        messageBox(
            "The page is too big for the editor, which holds 32,767 characters. Only "
            "a smaller page can be opened here; the command line's insert-cart "
            "takes a page of any size.",
            "File Read Error.", MB_OK_STOP);
        return;
    }
    // Set only for a page that is accepted, so it describes the page in the editor. onSave needs
    // it to turn the editor's text back into a page.
    m_crlf = catalogue::usesCrLf(*page);
    view().setText(kEditor, *page);
    inputKept();  // read from its file: closing loses nothing
}

void OwnCatalogueForm::onInsertCart() {
    if (messageBox("   The button(s) will be inserted at the current cursor position within the "
                   "HTML window.\n\n    If you haven't selected a position, please press "
                   "'Cancel' now.",
                   "Inserting the shopping cart", MB_OKCANCEL_INFO) == IDCANCEL)
        return;
    View& v = view();
    const std::string text = v.text(kEditor);
    // Both are offsets into the text just read. Text and selection are taken together, before the
    // insert form opens, and the splice below relies on them matching.
    const auto [start, end] = v.selection(kEditor);
    if (catalogue::inFirstLine(text, start) &&
        messageBox("    It appears that you have not placed the cursor where the text should be "
                   "inserted. If you click YES it will be inserted at the top of the edit window, "
                   "which may not be what you have intended.\n\nContinue?",
                   "Wrong Insert point?", MB_YESNO_STOP) == IDNO)
        return;
    InsertCartForm insertCart(context(), this);
    insertCart.Execute();
    // Refers to the optional inside insertCart, so that form object must outlive its use. No
    // snippet means nothing is inserted.
    const std::optional<std::string>& snippet = insertCart.snippet();
    if (!snippet)
        return;
    // The editor holds the page's own bytes: the buttons go in in the page's encoding.
    std::string withCart =
        text.substr(0, start) + inPageEncoding(*snippet, pageIsUtf8(text)) + text.substr(end);
    // Selected text is replaced, so it does not count: a page of 32,700 bytes with 100 selected
    // and a snippet of 150 comes to 32,750 and fits. With nothing selected it would be 32,850 and
    // is refused, the editor untouched.
    if (withCart.size() > kEditorCapacity) {
        messageBox(
            "The page with the cart buttons would be more than the 32,767 characters "
            "the editor holds, so they were not inserted. The command line's "
            "insert-cart takes a page of any size.",
            "Inserting the shopping cart", MB_OK_STOP);
        return;
    }
    v.setText(kEditor, withCart);
    // The flags only ever go from false to true here, so they add up over several insertions: an
    // add button first and a contents button later leave both set. A cancelled or refused
    // insertion returns earlier and does not count.
    m_inserted.add = m_inserted.add || settings().addToCart;
    m_inserted.display = m_inserted.display || settings().showContents;
}

void OwnCatalogueForm::onHelp() {
    help(1706);
}

void OwnCatalogueForm::onSave() {
    const auto file = chooseFile({.save = true,
                                  .filter = kHtmlFiles,
                                  .defaultExtension = "html",
                                  .initialName = "",
                                  .confirmOverwrite = true});
    if (!file)
        return;
    const catalogue::OwnPageResult result = catalogue::writeOwnPage(
        *file, catalogue::pageFromEditor(view().text(kEditor), m_crlf), m_inserted,
        settings().checkPrices, settings().pageStyle, settings().language);
    if (!result.written) {
        messageBox("Unable to open the file for writing.", "File Write Error.", MB_OK_STOP);
        return;
    }
    // Told before the price list is looked at, so the owner hears of the pictures even when a
    // price list problem ends the save below.
    if (!result.imagesWritten.empty()) {
        messageBox("The pictures of the cart buttons, " +
                       catalogue::imageNames(result.imagesWritten) +
                       ", have been put beside the page. Transfer them to your webserver with "
                       "the page, in BINARY mode.",
                   "Own Catalogue", MB_OK_INFO);
    }
    // The page itself is already written at this point. The return keeps the form open, so the
    // owner can save again.
    if (result.priceList.write == catalogue::PriceListWrite::NotWritten) {
        messageBox(priceListNotWrittenText(result.priceList), "File Write Error.", MB_OK_STOP);
        return;
    }
    if (result.priceList.write == catalogue::PriceListWrite::Conflict) {
        messageBox(priceListConflictText(result.priceList), kPriceConflictCaption, MB_OK_STOP);
        return;
    }
    // Other outcomes that are not failures get no message, and the form simply closes.
    if (result.priceList.write == catalogue::PriceListWrite::Written)
        messageBox(priceListNote(result.priceList), "Own Catalogue", MB_OK_INFO);
    CloseWindow(0);
}

void OwnCatalogueForm::onClose() {
    closeDiscardingInput();
}

}  // namespace trolvane
