/*
 * Fills three parallel columns from the shop's product table or a text file, and on Save turns
 * them into a product list and writes changed rows back to the table. m_table holds the rows as
 * last loaded or saved, and comparing the typed rows with it tells whether there is anything to
 * write or to lose. Save may have to run the list job again after the owner accepts a doubtful
 * input, each time with a flag that records the answer. The outcome is passed on through the
 * context's productListFolder and productListRenamed.
 */
#include "forms/product_list_form.h"

#include <ctime>
#include <filesystem>

#include "catalogue/one_page.h"
#include "catalogue/product_list_job.h"
#include "catalogue/product_table_views.h"
#include "forms/listing_options.h"
#include "forms/one_page_form.h"
#include "forms/product_page_form.h"

namespace trolvane {

namespace {

enum : int { kCatalogNumbers = 452, kPrices = 453, kNames = 451, kTitle = 454, kEmail = 455 };

}  // namespace

ProductListForm::ProductListForm(FormContext& context, PVDialog* parent, std::string pageText)
    : PVDialog(context, parent, 1410), m_pageText(std::move(pageText)) {
    onCommand(kExistingPage, [this] { onExistingPage(); });
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kCancel, [this] { onCancel(); });
    onCommand(kOpenFile, [this] { onOpenFile(); });
    onCommand(kListingOptions, [this] { onListingOptions(); });
}

const FormLayout& ProductListForm::layout() const {
    using K = ControlKind;
    static const FormLayout l{
        1410,
        "Products",
        "",
        {
            {901, K::Heading, "Product List"},
            {kCatalogNumbers, K::MultiLine, "Catalog No.", 4096, {}, true, true, "Products"},
            {kPrices, K::MultiLine, "Unit Price", 2048, {}, true, true, "Products"},
            {kNames, K::MultiLine, "Product Name", 16384, {}, true, true, "Products"},
            {751,
             K::Label,
             "Note: Type in details above if the list is small. For long catalogues, read in a "
             "text file by clicking 'Open File'",
             0,
             {},
             true,
             true,
             "Products"},
            {752,
             K::Label,
             "          Format of the records in file: Cat.No <space> Unit Price <space> Name "
             "<Line feed>",
             0,
             {},
             true,
             true,
             "Products"},
            {kTitle, K::Text, "Title:", 80},
            {kEmail, K::Text, "E_mail :", 80, "Address to receive the order"},
            button(kExistingPage, "Existing page", "Insert a new list into an existing page",
                   Icon::Page),
            button(kHelp, "Help", "Help on building product catalogue", Icon::Help),
            button(kSave, "Save", "Save and insert the product list in the HTML page", Icon::Save),
            button(kCancel, "Cancel", "Discard input and close this window", Icon::Cancel),
            button(kOpenFile, "Open File", "Open a text input file of products", Icon::Open),
            button(kListingOptions, "Listing Options",
                   "Format of products' list and other options.", Icon::Options),
        }};
    return l;
}

void ProductListForm::SetupWindow() {
    PVDialog::SetupWindow();
    view().setText(kTitle, settings().catalogTitle);
    view().setText(kEmail, settings().orderEmail);

    ProductsFileRead table = readProductsFile(context().shop.productsFile());
    // A malformed line rules out the whole file, because a later save would otherwise replace the
    // table with the part that could be read. The columns then stay unfilled and m_table stays
    // empty.
    if (!table.opened || table.malformedAt) {
        m_tableLeftAlone = true;
        messageBox(
            "The product table, products.csv, could not be read. The list below is not "
            "saved in it.",
            "Product table", MB_OK_INFO);
        return;
    }
    const catalogue::ProductColumns columns = catalogue::columnsFromTable(table.products);
    // One column over its capacity is enough to refuse the table. Rows cut off to fit would be
    // missing from the table after the next save.
    if (columns.catalogNumbers.size() > catalogue::kCatalogNumberCapacity ||
        columns.prices.size() > catalogue::kPriceCapacity ||
        columns.names.size() > catalogue::kNameCapacity) {
        m_tableLeftAlone = true;
        messageBox(
            "The product table holds more products than the columns can take. Choose "
            "the products for this page in the Products window; the list below is not "
            "saved in the table.",
            "Product table", MB_OK_INFO);
        return;
    }
    // The move empties table.products, so it has to follow columnsFromTable. It also comes after
    // both refusals, so m_table holds rows only when the columns show them.
    m_table = std::move(table.products);
    view().setText(kCatalogNumbers, columns.catalogNumbers);
    view().setText(kPrices, columns.prices);
    view().setText(kNames, columns.names);
}

std::vector<Product> ProductListForm::typedRows() {
    // The columns carry three fields of a product; m_table is passed along so that the remaining
    // fields of known rows are not lost.
    return catalogue::tableFromColumns(
        {view().text(kCatalogNumbers), view().text(kPrices), view().text(kNames)}, m_table);
}

bool ProductListForm::CanClose() {
    // Whole rows are compared, so a value changed and then typed back as it was raises no
    // question. A table left alone is not compared at all, since m_table does not reflect it.
    if (m_tableLeftAlone || typedRows() == m_table)
        return true;
    return messageBox(
               "The product list holds changes that are not saved in the product table. "
               "Close the window and lose them?",
               "Unsaved products", MB_YESNO_INFO) == IDYES;
}

bool ProductListForm::saveTable() {
    // Leaving the table alone on purpose counts as success, as does having nothing changed below.
    if (m_tableLeftAlone)
        return true;
    std::vector<Product> rows = typedRows();
    if (rows == m_table)
        return true;
    // On failure m_table keeps the old rows, so the typed ones still count as unsaved.
    if (writeProductsFile(context().shop.productsFile(), rows) != FileWrite::Written) {
        messageBox("Unable to write the product table, products.csv.", "File Write Error",
                   MB_OK_STOP);
        return false;
    }
    // The written rows become the new basis for comparison, so CanClose finds no difference until
    // something is typed again.
    m_table = std::move(rows);
    return true;
}

void ProductListForm::onHelp() {
    help(1703);
}

void ProductListForm::onSave() {
    using namespace catalogue;
    Settings& s = settings();
    View& v = view();
    // The address must be in the settings before the save, which receives the settings and can
    // answer that the address is missing.
    takeOrderEmail(s, v.text(kEmail));
    const ProductColumns columns{v.text(kCatalogNumbers), amountsIn(kPrices), v.text(kNames)};

    const std::filesystem::path folder = workingFolder();
    // Time, folder and columns are fixed once, so a repeated save works on the same input the
    // owner was asked about.
    const auto now = static_cast<long long>(std::time(nullptr));
    // The false says that a differing number of catalogue numbers, prices and names has not been
    // accepted yet.
    ProductListSave save = saveProductList(s, columns, false, m_pageText, folder, now);
    if (save.step == ListSaveStep::EmailMissing) {
        // Cancel closes the window, while OK goes back to the form so that the address can be
        // typed.
        if (messageBox("An E_mail address for receiving the order is missing. Please type it in "
                       "and press 'Save' again.",
                       "E_Mail address missing", MB_OKCANCEL_STOP) == IDCANCEL)
            CloseWindow(0);
        return;
    }
    storeText(s, &Settings::catalogTitle, v.text(kTitle));
    if (save.step == ListSaveStep::CountMismatch) {
        if (messageBox("Discrepancy in the number of product names, catalog numbers and "
                       "price.Potential for trouble.\n\n Continue ?",
                       "Products, price and cat.no. mismatch", MB_YESNO_INFO) != IDYES)
            return;
        // The true records the owner's consent to the mismatch. The new result replaces the old
        // one, so the price checks below look at the repeated save.
        save = saveProductList(s, columns, true, m_pageText, folder, now);
    }
    if (save.unpriced) {
        // Rows count from 0 in the result and from 1 in the message: row 0 is reported as row 1,
        // while focus takes the 0-based number.
        messageBox(priceNotNumberText(" of row " + std::to_string(save.unpriced->row + 1),
                                      save.unpriced->typed),
                   "Price not valid", MB_OK_STOP);
        view().focus(kPrices, save.unpriced->row);
        return;
    }
    if (save.subCent) {
        if (messageBox(subCentQuestionText(" of row " + std::to_string(save.subCent->row + 1),
                                           save.subCent->typed),
                       kSubCentTitle, MB_YESNO_INFO) != IDYES)
            return;
        // The last argument allows prices with more than two decimals. The mismatch flag can be
        // true here even if no question was asked, since at this point the counts either agreed or
        // were accepted.
        save = saveProductList(s, columns, true, m_pageText, folder, now, true);
    }
    // Both fields are cleared before the outcome is looked at, so that a failed write, or a save
    // with no list to write, does not leave an earlier list's folder and names behind.
    context().productListFolder.reset();
    context().productListRenamed.clear();
    if (save.step == ListSaveStep::WriteList) {
        if (!save.written) {
            messageBox("Unable to write the temp file, zqv1.tmp", "File Write Error", MB_OK_INFO);
            return;
        }
        context().productListFolder = folder;
        context().productListRenamed = std::move(save.renamed);
    }
    // From here the list counts as saved whatever happens to the table; saveTable tells the owner
    // itself if its write fails.
    m_listSaved = true;
    saveTable();
    CloseWindow(0);
}

void ProductListForm::onCancel() {
    CloseWindow(0);
}

void ProductListForm::onOpenFile() {
    const auto file =
        chooseFile({.filter = "Text Files|*.txt|All Files|*.*||", .defaultExtension = "txt"});
    if (!file)
        return;
    const catalogue::ProductFile products = catalogue::readProductFile(*file);
    // The file's products replace what the columns held, but m_table stays as it is, so they count
    // as unsaved rows where they differ from the table.
    view().setText(kCatalogNumbers, products.columns.catalogNumbers);
    view().setText(kPrices, products.columns.prices);
    view().setText(kNames, products.columns.names);
    if (products.truncated)
        messageBox(
            "The file holds more products than the columns can take. Only the products "
            "shown were read; please split the file into smaller lists.",
            "Open File", MB_OK_INFO);
    if (products.commaPrice) {
        std::string text = catalogue::commaPriceText(
            products.commaPrice->line, std::filesystem::path(*file).filename().string(),
            products.commaPrice->price);
        // The text opens a sentence here, so its first character is overwritten with a capital.
        // This depends on commaPriceText returning a text that starts with a word in that letter.
        text[0] = 'L';
        messageBox(text + ". Only the products before that line were read.", "Open File",
                   MB_OK_STOP);
    }
}

void ProductListForm::onExistingPage() {
    if (messageBox("You can only insert a list into a page that has been created by the 'Single "
                   "page' option of Velquist Shopping Cart.If you press OK a dialog box will ask "
                   "for such a filename. Open it, place the cursor where you want the list to be "
                   "inserted and then press 'New List' to insert a list.\n\nIf you do not have a "
                   "pre-created page, then press 'Cancel' now and press 'Save' to create an empty "
                   "template. The file so created can be used later to insert lists of products.",
                   "Insert a list into pre-existing page", MB_OKCANCEL_INFO) == IDCANCEL)
        return;
    const auto file =
        chooseFile({.filter = "HTML Files|*.htm*|All Files|*.*||", .defaultExtension = "html"});
    if (!file)
        return;
    const catalogue::ExistingPage page = catalogue::readExistingPage(*file);
    if (page.problem == catalogue::PageProblem::CannotRead) {
        messageBox("Unable to open the file for reading.", "File Read Error.", MB_OK_STOP);
        return;
    }
    // The size question is asked for a page that is too big and for no other; after OK the
    // insertion goes on with the text in page.text.
    if (page.problem == catalogue::PageProblem::TooBig &&
        messageBox("File too big (> 32KB) to be read completely.Proceeding with inserting a new "
                   "list may create an error.Suggestion: Start with a file containing a smaller "
                   "list of products and add to it instead of trying to add to a file containing "
                   "a larger list.",
                   "File Read Error.", MB_OKCANCEL_STOP) == IDCANCEL)
        return;
    {
        // The inner block destroys the page form, whose parent is this window, before this window
        // is closed.
        OnePageForm catalogueForm(context(), this, page.text);
        catalogueForm.Execute();
    }
    CloseWindow(0);
}

void ProductListForm::onListingOptions() {
    // The address typed so far goes into the settings first, so it is already there when the
    // options window opens on the same context.
    catalogue::takeOrderEmail(settings(), view().text(kEmail));
    ListingOptionsForm options(context(), this);
    options.Execute();
}

}  // namespace trolvane
