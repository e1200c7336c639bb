/*
 * Runs the main window around one open shop: it docks the tool bars, shows the start page and
 * opens, creates or switches shops. The ways to a shop lead through openShop, which settles
 * unsaved settings, enters the folder, loads it and rebuilds the start page. Three things must
 * change together there: the shop in m_context, its folder in m_shop and m_savedSettings, the
 * settings text as last read or written. Comparing that text with the present one is how unsaved
 * changes are found. The memory of recent shops is optional; main supplies it after construction
 * and then calls openStartingShop.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/encoding.h"
#include "core/price_list_file.h"
#include "core/products.h"
#include "core/shop.h"
#include "example/example_shop.h"
#include "forms/qt/qt_view.h"

namespace trolvane {

namespace {

std::filesystem::path toPath(const QString& folder) {
    return std::filesystem::path(folder.toStdString());
}

// Why the cart script step is not done, in the terms shopProgress checks.
QString scriptStepMissing(const ShopProgress& progress, const Settings& settings) {
    // Checked first because its remedy differs: the script has to be saved again, whereas the
    // cases below concern the script itself.
    if (progress.priceListMissing)
        return QStringLiteral(
                   "the price list %1 is missing beside the cart script: save the cart script "
                   "again, which makes the list from the pages")
            .arg(QString::fromLatin1(kPriceListFile));
    const std::string script = cartScriptFileName(settings);
    // Without this check the last message would have a gap where the script's name belongs.
    if (script.empty())
        return QStringLiteral("the settings name no cart script");
    return QStringLiteral("the cart script %1 is not in the shop folder")
        .arg(QString::fromStdString(cp1252ToUtf8(script)));
}

}  // namespace

// The settings as passed in become the saved text, so a window that has just opened has nothing to
// save. A null memory is allowed: nothing is then recalled or recorded between runs.
MainWindow::MainWindow(Shop& shop, QtViewManager& views, QSettings* memory)
    : m_context{views, shop},
      m_views(views),
      m_memory(memory),
      m_savedSettings(persistedText(shop.settings)) {
    // What a form's Save stores is written at once: a crash or a No when the program closes
    // loses nothing that was saved.
    m_context.settingsStored = [this] { writeChangedSettings(); };
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Trolvane"));

    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));
    // A plain child widget does not paint its background by itself; without this the colour set
    // below would not appear.
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(0, 64, 0));
    client->setPalette(palette);
    setCentralWidget(client);
    // The callbacks run only when something on the page is used, so they may reach members that
    // are created further down. The scroll area takes ownership of the page in setWidget, and
    // m_startPage is only a pointer to it.
    m_startPage = new StartPage(
        {.create = [this] { createShop(); },
         .open = [this] { chooseShop(); },
         .example = [this] { openExampleShop(); },
         .recent = [this](const QString& folder) { openShop(folder); },
         .help = [this] { m_views.showHelp(nullptr, m_context.shop.settings.helpFile, 1710); }});
    // The start page scrolls in the window's area instead of setting the window's smallest
    // size: filled once the window is up, it would otherwise resize a window the window
    // manager is still maximizing, and so undo the maximizing.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("StartPageArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page grow with the window; otherwise it would keep its own size inside the area.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(m_startPage);
    auto* area = new QVBoxLayout(client);
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(scroll);

    // This ends the event loop directly and sends no close event, so the question in closeEvent is
    // not asked on this path.
    m_topToolbar = std::make_unique<TopToolbar>(m_context, [] { QApplication::exit(0); });
    m_statusLine = std::make_unique<StatusLine>(m_context);
    m_leftToolbar = std::make_unique<LeftToolbar>(m_context);
    m_rightToolbar = std::make_unique<RightStrip>(m_context);

    // Create comes before dock for each bar, since dock works with the view that exists only
    // afterwards.
    m_topToolbar->Create();
    dock(*m_topToolbar, Qt::TopToolBarArea);
    // The status line sits in the window's status bar, not in a tool bar, so it does not pass
    // through dock and its orientation is set by hand. The stretch of 1 gives it the spare width.
    m_statusLine->Create();
    QtViewManager::setOrientation(m_statusLine->view(), Qt::Horizontal);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(QtViewManager::widget(m_statusLine->view()), 1);
    m_leftToolbar->Create();
    dock(*m_leftToolbar, Qt::LeftToolBarArea);
    m_rightToolbar->Create();
    dock(*m_rightToolbar, Qt::RightToolBarArea);
    // Comes after the docking, because it is given the window as a whole and the buttons must be
    // in it by then.
    giveUniqueAccessKeys(this);
    // F1 opens the help at its overview, as the Help button does.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [this] { m_topToolbar->command(TopToolbar::kHelp); });
}

MainWindow::~MainWindow() = default;

// Wraps a created view in a tool bar that can be neither moved nor floated. The view is laid out
// across for the top and bottom areas and downwards for the left and right ones.
void MainWindow::dock(PVDialog& view, Qt::ToolBarArea area) {
    auto* bar = new QToolBar;
    bar->setObjectName(QString::fromStdString(view.formLayout().viewName));
    bar->setMovable(false);
    bar->setFloatable(false);
    // The right strip is empty and would have no width of its own, so it gets 24 pixels; the other
    // bars are sized by their content.
    bar->setMinimumWidth(area == Qt::RightToolBarArea ? 24 : 0);
    const bool across = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    QtViewManager::setOrientation(view.view(), across ? Qt::Horizontal : Qt::Vertical);
    bar->addWidget(QtViewManager::widget(view.view()));
    addToolBar(area, bar);
}

// Tries the folder the program was started in, then the shop open last, then falls back to the
// start page. The second step needs the memory to be set beforehand and is skipped without it.
void MainWindow::openStartingShop() {
    if (isShopFolder(m_context.shop.folder)) {
        openShop(QString::fromStdString(m_context.shop.folder.string()));
        return;
    }
    if (m_memory) {
        const QString last = m_memory->value(QStringLiteral("shops/current")).toString();
        // The remembered folder may have been moved or deleted since the last run, so it is tested
        // again before use.
        if (!last.isEmpty() && isShopFolder(toPath(last))) {
            openShop(last);
            return;
        }
    }
    showStartPage();
}

// Returns false when the user cancels, a save fails or the folder cannot be entered; the shop open
// until then stays open. These checks therefore come before the first assignment to the shop.
bool MainWindow::openShop(const QString& folder) {
    const QString shop = QDir(folder).absolutePath();
    if (shop != m_shop && !settingsMayBeLeft())
        return false;
    // Relative file names resolve in the shop folder from here on.
    if (!QDir::setCurrent(shop)) {
        m_views.messageBox(
            nullptr, fromQt("The folder " + QDir::toNativeSeparators(shop) + " cannot be opened."),
            "Trolvane", MB_OK_STOP);
        return false;
    }
    // The namespace is spelled out because this member function hides the free function of the
    // same name.
    m_context.shop = trolvane::openShop(toPath(shop), {});
    // Without the new text the next comparison would be made against the previous shop's settings
    // and report changes nobody made.
    m_savedSettings = persistedText(m_context.shop.settings);
    m_context.productListFolder.reset();
    m_context.ownTemplateFolder.reset();
    m_shop = shop;
    m_views.setShopFolder(shop);
    setWindowTitle(QStringLiteral("Trolvane - %1").arg(QDir(shop).dirName()));
    if (m_memory) {
        QStringList recent = recentShops();
        // Removing before prepending keeps a shop from being listed twice: with A, B, C on file,
        // opening C gives C, A, B. The list is then cut to six, dropping the oldest.
        recent.removeAll(shop);
        recent.prepend(shop);
        while (recent.size() > 6) recent.removeLast();
        m_memory->setValue(QStringLiteral("shops/current"), shop);
        m_memory->setValue(QStringLiteral("shops/recent"), recent);
        // Written out now, so a later crash does not lose the list.
        m_memory->sync();
    }
    m_leftToolbar->offerAdminWhenRecording();
    // Has to follow the update of m_shop and of the recent list, as it reads both.
    showStartPage();
    return true;
}

QStringList MainWindow::recentShops() const {
    return m_memory ? m_memory->value(QStringLiteral("shops/recent")).toStringList()
                    : QStringList();
}

// Without an open shop the page offers only the choices and the recent shops; with one it shows
// the steps, and the open shop is left out of the list.
void MainWindow::showStartPage() {
    QStringList others = recentShops();
    others.removeAll(m_shop);
    if (m_shop.isEmpty()) {
        m_startPage->showChoices(others);
        return;
    }
    const auto left = [this](int command) {
        return [this, command] { m_leftToolbar->command(command); };
    };
    // Looks at the folder afresh on each call, so a mark that is refreshed later shows what the
    // forms have written in the meantime.
    const auto progress = [this] {
        return shopProgress(m_context.shop.folder, m_context.shop.settings);
    };
    // A step pairs its action with a check whether it is done and a text saying what is missing.
    // Preview and Publish leave the last two empty, as nothing in the folder is checked for them.
    std::vector<StartPage::Step> steps{
        {"DetailsStep", "Shop details",
         "Your shop's name and address, e-mail, currency, delivery, tax and payment: the Listing "
         "Options form (Options).",
         left(LeftToolbar::kListingOptions), [progress] { return progress().settingsFilled; },
         [] { return QStringLiteral("no e-mail address for orders or enquiries is saved"); }},
        {"ProductsStep", "Products",
         "Keep your products in one table: add, edit, import and export them (Products).",
         [this] { m_context.views.editProducts(nullptr, m_context.shop.productsFile()); },
         [this] { return std::filesystem::exists(m_context.shop.productsFile()); },
         [] { return QStringLiteral("the shop folder holds no product table"); }},
        {"CatalogueStep", "Catalogue pages",
         "Write the pages that show and sell your products (Catalogs).",
         left(LeftToolbar::kCatalogues), [progress] { return progress().pagesWritten; },
         [] { return QStringLiteral("the shop folder holds no catalogue page (.html)"); }},
        {"ScriptStep", "Cart script", "Write the shopping cart CGI that takes the orders (CGI).",
         left(LeftToolbar::kCartScript), [progress] { return progress().scriptWritten; },
         [this, progress] { return scriptStepMissing(progress(), m_context.shop.settings); }},
        {"PreviewStep",
         "Preview",
         "Try the shop on this computer: browse, order and read the mails it sends (Preview).",
         [this] { m_leftToolbar->previewShop(m_context.shop.folder, {}); },
         {},
         {}},
    };
    // Publishing joins the steps once the left tool bar has a button for it.
    for (const ControlSpec& c : m_leftToolbar->formLayout().controls)
        if (c.kind == ControlKind::Button && c.label == "Publish")
            steps.push_back({"PublishStep",
                             "Publish",
                             "Copy the shop to your web server (Publish).",
                             left(c.id),
                             {},
                             {}});
    m_startPage->showSteps(m_shop, std::move(steps), others);
}

// Returns an empty string when the user cancels, which callers must test. With forNew the dialog
// works as a save dialog, so a folder that does not exist yet can be named; creating it is left to
// the caller.
QString MainWindow::chooseFolder(const QString& title, bool forNew, const QString& suggested) {
    QFileDialog dialog(this, title);
    dialog.setObjectName(QStringLiteral("ShopFolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (forNew) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Create"));
    } else {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    }
    // Without a suggestion the dialog starts in the parent of the open shop, where its neighbours
    // are: for /shops/a that is /shops.
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    else if (!m_shop.isEmpty())
        dialog.setDirectory(QFileInfo(m_shop).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void MainWindow::createShop() {
    const QString folder = chooseFolder(QStringLiteral("Create a new shop"), true, {});
    if (folder.isEmpty())
        return;
    // The folder is made before the open shop is left. If the user then cancels the question in
    // openShop, the new folder stays on disk and the old shop stays open.
    if (createShopFolder(toPath(folder), newShopSettings()) != ShopFolderProblem::None) {
        m_views.messageBox(nullptr,
                           fromQt("The shop folder " + QDir::toNativeSeparators(folder) +
                                  " could not be made. Please choose another folder."),
                           "Create a new shop", MB_OK_STOP);
        return;
    }
    openShop(folder);
}

void MainWindow::chooseShop() {
    const QString folder = chooseFolder(QStringLiteral("Open a shop folder"), false, {});
    if (!folder.isEmpty())
        openShop(folder);
}

void MainWindow::openExampleShop() {
    const QString folder =
        chooseFolder(QStringLiteral("Folder for the example shop"), true,
                     QDir::home().filePath(QStringLiteral("Trolvane example shop")));
    if (folder.isEmpty())
        return;
    const ExampleShopResult result =
        writeExampleShop(toPath(folder), QDateTime::currentSecsSinceEpoch());
    switch (result.error) {
        case ExampleShopError::ShopThere:
            m_views.messageBox(nullptr,
                               fromQt("The folder " + QDir::toNativeSeparators(folder) +
                                      " holds a shop already. Please choose another folder."),
                               "Open the example shop", MB_OK_STOP);
            return;
        case ExampleShopError::FolderMissing:
        case ExampleShopError::NotWritten:
            m_views.messageBox(
                nullptr,
                fromQt("The example shop could not be written into " +
                       QDir::toNativeSeparators(folder) + ". Please check the disk and try again."),
                "Open the example shop", MB_OK_STOP);
            return;
        case ExampleShopError::None:
            break;
    }
    // Stops here when the switch was refused, because the preview below would otherwise start with
    // the shop that is still open.
    if (!openShop(folder))
        return;
    if (m_views.messageBox(nullptr,
                           "The example shop is ready: six products, a catalogue page, a page for "
                           "each product and the cart script. Start the preview of it now?",
                           "Open the example shop", MB_YESNO_INFO) == IDYES)
        m_leftToolbar->previewShop(m_context.shop.folder, result.cataloguePage);
    m_startPage->refreshMarks();
}

bool MainWindow::event(QEvent* e) {
    // The marks follow what the forms wrote, whichever way they were opened.
    if (e->type() == QEvent::WindowActivate && m_startPage)
        m_startPage->refreshMarks();
    // Hints of every control, from the tool bars and from modal forms, show in
    // the status line's wide field.
    if (e->type() == QEvent::StatusTip) {
        // Returning true keeps the tip from QMainWindow, which would show it as a temporary
        // message over the status line's own fields. An empty tip clears the field.
        m_statusLine->view().setText(kHintField, fromQt(static_cast<QStatusTipEvent*>(e)->tip()));
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    e->setAccepted(settingsMayBeLeft());
}

// True means the caller may go on: nothing had changed, the save worked or the user chose No.
// Cancel gives false, and so does Yes when the file cannot be written, so a failed save keeps the
// window and the shop open.
bool MainWindow::settingsMayBeLeft() {
    Settings& s = m_context.shop.settings;
    if (persistedText(s) == m_savedSettings)
        return true;
    switch (m_context.views.messageBox(nullptr, "Save the settings before closing?", "Trolvane",
                                       MB_YESNOCANCEL_INFO)) {
        case IDYES:
            return writeChangedSettings();
        case IDNO:
            return true;
        default:
            return false;
    }
}

// Serves both a form's Save and the question above. Unchanged settings count as success without
// touching the file.
bool MainWindow::writeChangedSettings() {
    const Settings& s = m_context.shop.settings;
    if (persistedText(s) == m_savedSettings)
        return true;
    if (!writeSettingsFile(s)) {
        m_context.views.messageBox(nullptr,
                                   "The settings file could not be written. Please check the disk "
                                   "and try again.",
                                   "File Write Error.", MB_OK_STOP);
        return false;
    }
    // Moved only after a successful write, so settings that failed to reach the disk still count
    // as unsaved and are asked about again.
    m_savedSettings = persistedText(s);
    return true;
}

}  // namespace trolvane
