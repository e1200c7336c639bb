/*
 * Turns one text of product details into a page per product, plus an index page when ticked.
 * SetupWindow fills the box from the shop's product table or from a file the owner picks. Save
 * hands the box's text to runProductPages, whose hooks call back with questions and progress while
 * it works; reportedFailure then sees the result before the price list's outcome and the success
 * report. settings().ownTemplate carries the choice of template between the radio buttons, the
 * template window and Save. m_detailsFile and m_shownText let CanClose tell whether the box holds
 * changes to write back.
 */
#include "forms/product_pages_form.h"

#include <filesystem>

#include "catalogue/product_page_job.h"
#include "catalogue/product_pages_job.h"
#include "catalogue/product_table_views.h"
#include "core/atomic_file.h"
#include "core/encoding.h"
#include "core/products.h"
#include "core/text_lines.h"
#include "forms/own_template_form.h"
#include "forms/price_list_note.h"
#include "forms/product_page_form.h"

namespace trolvane {

namespace fs = std::filesystem;

namespace {

enum : int {
    kDetails = 451,
    kCgi = 452,
    kBaseName = 453,
    kEmail = 454,
    kIndex = 301,
    kOwnFile = 302,
    kAuto = 303,
};

constexpr const char* kTemplateCaption = "Multiple catalogs using your own template";

// The closing lines of the report, naming the button images the run wrote.
std::string imagesLine(const std::vector<std::string>& images, const char* lead) {
    // A run that wrote no button images gets no line at all, so the numbered list ends at 2
    // instead of showing an empty third entry.
    if (images.empty())
        return {};
    return std::string(lead) + "Button images:    " + catalogue::imageNames(images) + "\n";
}

// Product pages are numbered from 0, so with the base "products" and a lastProduct of 11 the text
// reads products_0.html to products_11.html. With an index the files form a numbered list; without
// one there is just the pages' line, which is why the lead handed to imagesLine differs.
std::string report(const std::string& base, bool index, const catalogue::PagesResult& result) {
    const std::string last = std::to_string(result.lastProduct);
    const std::string pages = "Separate pages for each product:    " + base + "_0.html to " + base +
                              "_" + last + ".html \n";
    const std::string text =
        index ? "The following files have been created.\n\n   1. Main index of all products:    " +
                    base + ".html\n   2. " + pages + imagesLine(result.imagesWritten, "   3. ")
              : "The following files have been created successfully.\n\n   " + pages +
                    imagesLine(result.imagesWritten, "   ");
    return text +
           "\n   You must create a CGI by clicking 'Create your CGI' in the main window.\tThen,\n"
           "   1. Transfer all HTML and CGI file(s) in ASCII mode.\n"
           "   2. Transfer all image files in BINARY mode.\n"
           "   3. If UNIX webserver set the protections on the CGI file(s) by the command, "
           "'chmod 755 *.cgi'";
}

// `number` counts from 0 and is shown from 1, so 0 becomes "item 1". The closing line about NO
// depends on the answers in askingHooks, where No means going on without further warnings; text
// and mapping have to change together.
std::string missingItemsText(int number, const std::vector<catalogue::ProductKey>& missing) {
    std::string text = "The following details are missing in item " + std::to_string(number + 1) +
                       " in the input file. The catalogs will be created even if you ignore "
                       "these omissions. However, the pages may look "
                       "incomplete/unprofessional.\n\nElements missing:\n\n";
    for (catalogue::ProductKey key : missing) {
        const catalogue::ProductKeyInfo& info = catalogue::keyInfo(key);
        text.append("   ").append(info.name).append(": ").append(info.meaning).append("\n");
    }
    return text + "\nPress NO if you do not wish to have this warning again.";
}

// The box's text as a file holds it: its lines, each ended by a line end.
std::string boxFileText(std::string_view box) {
    // Two lines a and b come out as a, line end, b, line end, so the last line is ended as well.
    // The text first shown and the text found later both pass through here, which lets CanClose
    // compare them as plain strings and write the very string it compared.
    std::string text;
    for (std::string_view line : fileLines(box)) text.append(line).append("\n");
    return text;
}

}  // namespace

ProductPagesForm::ProductPagesForm(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 1240) {
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kSave, [this] { onSave(); });
    onCommand(kClose, [this] { onClose(); });
    onCommand(kOwnFile, [this] { onOwnFile(); });
    onCommand(kAuto, [this] { onAuto(); });
}

const FormLayout& ProductPagesForm::layout() const {
    using K = ControlKind;
    static const FormLayout l{
        .id = 1240,
        .viewName = "MultiCatalog",
        .caption = "",
        .controls = {
            {.id = 901, .kind = K::Heading, .label = "Multiple Catalogues"},
            {.id = kCgi,
             .kind = K::Text,
             .label = "CGI :",
             .capacity = 80,
             .hint = "Give the full URL of the CGI. e.g. "
                     "http://www.yourshop.example/cgi-bin/trolvane.cgi"},
            {.id = kEmail,
             .kind = K::Text,
             .label = "E_mail:",
             .capacity = 80,
             .hint = "Address to receive the order"},
            {.id = kBaseName,
             .kind = K::Text,
             .label = "Base Filename:",
             .capacity = 80,
             .hint = "Filename to be used as base for separate pages."},
            {.id = 751,
             .kind = K::Label,
             .label = "Make changes, if any, in the text. Then give a base filename and press "
                      "'Save' to create a page for each product.",
             .group = "Products"},
            {.id = kDetails,
             .kind = K::MultiLine,
             .label = "",
             .capacity = 32767,
             .group = "Products"},
            {.id = 752,
             .kind = K::Label,
             .label = "Check the Index button to make a page with all products listed "
                      "together.",
             .group = "Pages"},
            {.id = kIndex, .kind = K::CheckBox, .label = "Index", .group = "Pages"},
            {.id = kOwnFile, .kind = K::Radio, .label = "Own File", .group = "Template"},
            {.id = kAuto, .kind = K::Radio, .label = "Auto", .group = "Template"},
            button(kHelp, "Help", "Help on building the catalog", Icon::Help),
            button(kSave, "Save", "Write a page for each product in the list", Icon::Save),
            button(kClose, "Close", "Close the window", Icon::Close),
        }};
    return l;
}

void ProductPagesForm::SetupWindow() {
    PVDialog::SetupWindow();
    Settings& s = settings();
    View& v = view();
    v.setText(kCgi, "trolvane.cgi");
    v.setText(kBaseName, "products");
    // An empty result covers several cases alike: no usable table, a No from the owner, or a
    // details file that could not be written. Each leads on to the file dialog.
    auto file = detailsOfTable();
    if (!file)
        file = chooseFile({.save = false,
                           .filter = "Product Details Files|*.inp*|All Files|*.*||",
                           .defaultExtension = "inp",
                           .initialName = "",
                           .confirmOverwrite = false});
    if (!file) {
        CloseWindow(0);
        return;
    }
    const catalogue::ProductDetailsFile details =
        catalogue::readProductDetails(*file, catalogue::kDetailsBoxLimit);
    if (!details.opened) {
        messageBox(
            "Unable to open the data file for reading. Please ensure that an input text "
            "file containing the page contents (see help for details) is available and "
            "is not in use by another program.",
            "File Read Error.", MB_OK_STOP);
        CloseWindow(0);
        return;
    }
    v.setLimit(kDetails, static_cast<int>(catalogue::kDetailsBoxCapacity));
    // OK carries on with the part that was read. m_detailsFile then stays empty, because writing
    // the box back would cut off the rest of the file.
    if (details.limitReached &&
        messageBox("File too big (> 32KB) to be read completely.Proceeding with generating the "
                   "catalogs may or may not cause an error, but not all product catalogs will "
                   "be generated. Try splitting the input file and use them successively.",
                   "File Read Error.", MB_OKCANCEL_STOP) == IDCANCEL)
        return;
    v.setText(kDetails, details.text);
    // Only a file shown whole may be written back from the box.
    if (!details.limitReached)
        m_detailsFile = *file;
    m_shownText = boxFileText(details.text);
    v.setText(kCgi, s.cartScriptAddress);
    v.setText(kBaseName, s.baseFileName);
    v.setText(kEmail, s.orderEmail);
    // A choice left from an earlier window would contradict the Auto button ticked below, so each
    // filled window starts with the built-in layout; onOwnFile is the way to the other one.
    s.ownTemplate = false;
    v.setChecked(kAuto, true);
    v.setChecked(kIndex, s.summaryPage);
}

std::optional<fs::path> ProductPagesForm::detailsOfTable() {
    const fs::path tableFile = context().shop.productsFile();
    const ProductsFileRead table = readProductsFile(tableFile);
    // A table that cannot be opened, is malformed somewhere or holds no products is passed over
    // without a message, so one that was read only in part is not offered.
    if (!table.opened || table.malformedAt || table.products.empty())
        return std::nullopt;
    if (messageBox("The shop's product table holds " + std::to_string(table.products.size()) +
                       " products. Make the pages from them?\n\nPress No to open a product "
                       "details file instead.",
                   "Product table", MB_YESNO_INFO) != IDYES)
        return std::nullopt;
    std::error_code ec;
    const fs::path folder = fs::absolute(tableFile, ec).parent_path();
    // products.inp is made anew from the table at each Yes, so edits that CanClose wrote back into
    // it last only until then.
    const fs::path details = folder / "products.inp";
    const std::string text = catalogue::detailsFromTable(table.products);
    // The writer returns the stream's state, so failed output is reported as such. The working
    // folder is moved only after success; a failure leaves it where it was and sends the owner on
    // to the file dialog.
    if (writeFileAtomically(details, [&](std::ostream& out) {
            out << text;
            return static_cast<bool>(out);
        }) != FileWrite::Written) {
        messageBox("Unable to write the file " + pathText(details) + ".", "File Write Error",
                   MB_OK_STOP);
        return std::nullopt;
    }
    // As a file chosen in the dialog: its folder is where the pages go.
    moveWorkingFolder(folder);
    return details;
}

// True lets the window go. An empty m_detailsFile, no window, unchanged text or a No from the
// owner all give true; a Yes whose write fails gives false, and the edits are still in the box for
// another try.
bool ProductPagesForm::CanClose() {
    if (m_detailsFile.empty() || !hasWindow())
        return true;
    const std::string text = boxFileText(view().text(kDetails));
    if (text == m_shownText)
        return true;
    if (messageBox("The product details have been changed in the box. Write the changes back "
                   "to the file " +
                       pathText(m_detailsFile.filename()) + "?",
                   "Product details changed", MB_YESNO_INFO) != IDYES)
        return true;
    if (writeFileAtomically(m_detailsFile, [&](std::ostream& out) {
            out << text;
            return static_cast<bool>(out);
        }) != FileWrite::Written) {
        messageBox("Unable to write the file " + pathText(m_detailsFile) + ". It is as it was.",
                   "File Write Error", MB_OK_STOP);
        return false;
    }
    // The text just written becomes the new mark, so a further call with the same text, such as
    // through mayDiscardInput, does not ask again.
    m_shownText = text;
    return true;
}

void ProductPagesForm::onHelp() {
    help(1706);
}

void ProductPagesForm::onClose() {
    CloseWindow(0);
}

void ProductPagesForm::onOwnFile() {
    // Cleared before the template window opens, so that finding it true afterwards means a
    // template was prepared this time. Leaving that window without one keeps the built-in layout
    // in force.
    settings().ownTemplate = false;
    messageBox(
        "You have chosen to use your own pre-designed page as the template to create "
        "multiple catalogs. A file for each item in the products list, as well as an index "
        "file containing all items, will be created with your template. When prompted for "
        "the filename please read in a valid HTML file, place the cursor where the "
        "products and submit buttons must be inserted and press 'Save' to prepare the "
        "template.",
        kTemplateCaption, MB_OK_INFO);
    {
        OwnTemplateForm ownTemplate(context(), this);
        ownTemplate.Execute();
    }
    if (settings().ownTemplate)
        messageBox(
            "The template has been prepared. Please ensure that a valid base filename is "
            "typed into its box and, then, press 'Save' to create your catalogs.",
            kTemplateCaption, MB_OK_INFO);
}

void ProductPagesForm::onAuto() {
    messageBox(
        "You have chosen to use Velquist's pre-designed template to create multiple "
        "catalogs. A file for each item in the products list, as well as an index file "
        "containing all items, will be created with this template. Please ensure that a "
        "valid base filename is typed into its box and, then, press 'Save' to create "
        "your catalogs.",
        kTemplateCaption, MB_OK_INFO);
    settings().ownTemplate = false;
}

// Stores the typed values, builds one request and runs it, a second time if the owner accepts a
// price under a cent. A failure returns early with the window still open, so the text can be
// corrected and Save pressed again.
void ProductPagesForm::onSave() {
    using namespace catalogue;
    Settings& s = settings();
    View& v = view();
    storeText(s, &Settings::cartScriptAddress, v.text(kCgi));
    // The width is one more than the limit, so a name too long is still too long after the cut and
    // is refused as BaseNameTooLong instead of quietly becoming a different, valid name.
    s.baseFileName = fitWidth(v.text(kBaseName), kBaseNameLimit + 1);
    storeText(s, &Settings::orderEmail, v.text(kEmail));

    const fs::path folder = workingFolder();
    const std::string details = v.text(kDetails);
    // The box's text goes in as `text` and `file` stays empty: edits count at once, whether or not
    // they have been written back to the details file.
    PagesRequest request{.details = {.text = details, .file = {}},
                         .folder = folder,
                         .baseName = s.baseFileName,
                         .index = v.checked(kIndex),
                         .ownTemplate = {}};
    // The template is looked for in ownTemplateFolder when the context has one, and otherwise in
    // the folder the pages go to. Without an own template the path stays empty.
    if (s.ownTemplate)
        request.ownTemplate = context().ownTemplateFolder.value_or(folder) / kOwnTemplateFile;

    bool progressShown = false;
    PagesResult result = runProductPages(s, request, askingHooks(folder, progressShown));
    // The question names one price, but allowSubCent holds for the whole second run. `product`
    // counts from 0, so 2 is asked about as item 3. On a No the result keeps PriceSubCent, and
    // reportedFailure ends the Save without a further message.
    if (result.error == PagesError::PriceSubCent &&
        messageBox(subCentQuestionText(" of item " + std::to_string(result.product + 1),
                                       result.subCentPrice),
                   kSubCentTitle, MB_YESNO_INFO) == IDYES) {
        request.allowSubCent = true;
        result = runProductPages(s, request, askingHooks(folder, progressShown));
    }
    if (progressShown)
        endProgress();

    if (reportedFailure(result, folder))
        return;
    // By now the run itself has reported no error, and what is left is the price list. Both
    // returns keep the window open and leave ownTemplate as it is, so another Save uses the same
    // template.
    if (result.priceList.write == PriceListWrite::NotWritten) {
        messageBox(priceListNotWrittenText(result.priceList), "File Write Error", MB_OK_STOP);
        return;
    }
    if (result.priceList.write == PriceListWrite::Conflict) {
        messageBox(priceListConflictText(result.priceList), kPriceConflictCaption, MB_OK_STOP);
        return;
    }
    const std::string note = priceListNote(result.priceList);
    messageBox(report(s.baseFileName, request.index, result) + (note.empty() ? "" : "\n\n" + note),
               "Catalogs Created Successfully", MB_OK_INFO);
    // Only a Save that got through all the checks above comes here. The choice of an own template
    // ends with it, so it does not carry over to later pages.
    s.ownTemplate = false;
    CloseWindow(0);
}

// The hooks hold references to `folder` and `progressShown`, so both must outlive the run; in
// onSave they are locals declared before it.
catalogue::PagesHooks ProductPagesForm::askingHooks(const fs::path& folder, bool& progressShown) {
    using namespace catalogue;
    return {.replaceExisting =
                [this, &folder](std::size_t count, const fs::path& first) {
                    return messageBox(
                               std::to_string(count) + " of the files to be written, among them " +
                                   pathText(first.filename()) + ", exist already in " +
                                   pathText(folder) +
                                   ". Replace them?\n\nPress No to keep them; nothing is then "
                                   "written.",
                               "Replace existing pages?", MB_YESNO_INFO) == IDYES;
                },
            .missing =
                [this](int number, const std::vector<ProductKey>& missing) {
                    // Yes goes on and may warn again, No goes on without warnings, and whatever
                    // else comes back counts as Cancel.
                    switch (messageBox(missingItemsText(number, missing), "Missing Items Warning",
                                       MB_YESNOCANCEL_INFO)) {
                        case IDYES:
                            return MissingAnswer::GoOn;
                        case IDNO:
                            return MissingAnswer::GoOnWithoutWarnings;
                        default:
                            return MissingAnswer::Cancel;
                    }
                },
            .progress =
                [this, &progressShown](std::size_t written, std::size_t total) {
                    // A run of exactly 200 pages stays silent and one of 201 shows its progress.
                    // The true returned here lets the run go on; above the limit the answer comes
                    // from progress, which is how the owner can stop it.
                    if (total <= kProgressFrom)
                        return true;
                    progressShown = true;
                    return progress("Writing the product pages: " + std::to_string(written) +
                                        " of " + std::to_string(total),
                                    written, total);
                }};
}

// Gives false for a run without an error, and true when the Save has to end there, whether or not
// a message was shown.
bool ProductPagesForm::reportedFailure(const catalogue::PagesResult& result,
                                       const fs::path& folder) {
    using namespace catalogue;
    const std::string fileName = pathText(result.file.filename());
    switch (result.error) {
        case PagesError::None:
            return false;
        case PagesError::BaseNameMissing:
            messageBox(
                "You must provide a base filename for the multiple pages. Each product "
                "will then have a separate description page as 'basefile_nn.html'. If "
                "you have checked the summary button the file, basefile.html, will "
                "contain a short list of all products with links to their corresponding "
                "description pages.",
                "Mandatory input missing", MB_OK_STOP);
            return true;
        case PagesError::BaseNameTooLong:
            messageBox("The base filename may have at most " + std::to_string(kBaseNameLimit) +
                           " characters.",
                       "Mandatory input missing", MB_OK_STOP);
            return true;
        case PagesError::BaseNameInvalid:
            messageBox(
                "The base filename must be a plain file name, without a folder: the "
                "pages are written into the current folder, " +
                    pathText(folder) + ".",
                "Mandatory input missing", MB_OK_STOP);
            return true;
        case PagesError::TemplateNotRead:
            messageBox("Unable to open the file, owntmplt.tmp, for reading.", "File Read Error.",
                       MB_OK_STOP);
            return true;
        case PagesError::DetailsNotRead:
        case PagesError::NoProducts:
            messageBox(
                "No product in the text ends with a line beginning with '}', so there is "
                "no page to write. End each product's lines with such a line.",
                "No products", MB_OK_STOP);
            return true;
        case PagesError::ValueTooLong:
            messageBox(valueTooLongText(result.refused, result.product), "Product details too long",
                       MB_OK_STOP);
            return true;
        case PagesError::PriceNotPlain:
            messageBox("The price of item " + std::to_string(result.product + 1) +
                           " in the input file is not a number. Please write it as digits with "
                           "at most one decimal point, such as 12.50, and press 'Save' again.",
                       "Price not valid", MB_OK_STOP);
            return true;
        case PagesError::PriceSubCent:  // the owner said no
        case PagesError::ReplaceRefused:
        case PagesError::Cancelled:
        case PagesError::MandatoryMissing:  // the owner is asked about it instead
            return true;
        case PagesError::Stopped:
            messageBox("Writing the pages was stopped. No page has been written or changed.",
                       "Catalogs not created", MB_OK_INFO);
            return true;
        case PagesError::IndexNotCreated:
            messageBox("Unable to create the file, " + fileName +
                           ". Please ensure that it is not currently being used by another "
                           "program.",
                       "File Write Error", MB_OK_STOP);
            return true;
        case PagesError::PageNotCreated:
            messageBox(
                "Unable to create the file. Please ensure that none of the catalog files "
                "you are attempting to create is currently being used by another "
                "program.",
                "File Write Error", MB_OK_STOP);
            return true;
        case PagesError::NotWritten:
            messageBox("Unable to write the file " + fileName +
                           ". The pages of this base filename are as they were.",
                       "File Write Error", MB_OK_STOP);
            return true;
    }
    // With no default label, a compiler that checks enum switches can point out a new PagesError
    // left out above. Without a case of its own such a value would end here and pass for success.
    return false;
}

}  // namespace trolvane
