// The program-wide settings, their defaults and the settings file trolvane.ini.
//
// Every value is a byte string in the single-byte Windows-1252 code page; widths
// count bytes and include the terminator of the original fixed buffers, so the
// longest value of a setting of width W is W - 1 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/language.h"

namespace trolvane {

inline constexpr int kListEntries = 10;
inline constexpr std::size_t kNameWidth = 32;    // entry of a name array
inline constexpr std::size_t kChargeWidth = 8;   // entry of a charge or rate array
inline constexpr std::size_t kListWidth = 512;   // a list line, newline included
inline constexpr std::size_t kKeyLineMax = 238;  // longest key line read at once

using EntryArray = std::array<std::string, kListEntries>;

// The web server a script is written for.
enum class ServerKind { Unix, WindowsNT };

// How the one-page catalogue lists its products.
enum class ListingFormat { Items, ItemsInTable, Dropdown, SimpleList };

// The look of the pages the program writes: the plain pages as they always were, or the
// current style (a stylesheet of our own, labelled fields, fit for a phone). Both post the
// same fields, so one cart script serves either.
enum class PageStyle { Classic, Current };

// The listing the Listing Options store for their choices: separate items are in a
// table only while the table box is checked.
constexpr ListingFormat listingFormatChosen(bool dropdown, bool simpleList, bool inTable) {
    if (simpleList)
        return ListingFormat::SimpleList;
    if (dropdown)
        return ListingFormat::Dropdown;
    return inTable ? ListingFormat::ItemsInTable : ListingFormat::Items;
}

// The values a product details file gives once, in its first product, and every later
// product (and every later run) keeps until the file gives them again.
struct ProductHeading {
    std::string mainTitle = {};    // MAINTTL
    std::string mainImage = {};    // MAINIMG
    std::string mainText = {};     // MAINTXT
    std::string titleImage = {};   // TTLIMG
    std::string titleString = {};  // TTLSTR
};

// The orders folder unless the owner names another: beside the document root.
inline constexpr std::string_view kDefaultOrdersFolder = "../trolvane-orders";
inline constexpr std::size_t kOrdersFolderWidth = 256;  // the folder and the group as kept,
inline constexpr std::size_t kOrdersGroupWidth = 64;    // terminators counted

struct Settings {
    // Persisted, in the order of their lines in the settings file. A flag is the
    // one-character text "1" or "0" in the file.
    std::string unixMailProgram = "/usr/lib/sendmail";
    std::string ntMailProgram;
    std::string perlPath = "/usr/local/bin/perl";
    bool pageRefresh = true;
    std::string refreshAddress = "/";
    bool displayAcknowledgement = true;
    std::string acknowledgementHtml =
        "<H2>Thank you for your order.</H2><H3>We will contact you shortly.</H3>";
    bool showMailedOrder = true;
    bool mailThankYouNote = true;
    std::string thankYouNoteFile = "thanks.msg";
    bool collectOrders = true;
    std::string collectedOrdersFile = "forminp.txt";  // a plain name lies in the orders folder
    bool showAcknowledgement = true;
    std::string shopName;
    std::string ntMailServer;
    std::string shopNameAndAddress;
    std::string orderEmail;
    std::string enquiryEmail;
    std::string enquiryPhone;
    std::string enquiryFax;
    std::string currencySymbol = "$";
    std::string cartScriptAddress = "trolvane.cgi";
    std::string catalogTitle = "Product Catalog";
    std::string ordersDir = "/Zqv";
    std::string adminScriptAddress = "salesadm.cgi";
    bool chargeTax = false;
    bool showDelivery = false;
    std::string deliveryList = "Free Delivery|0|Charge to be calculated later|-1|\n";
    std::string taxList = "Tax Exempt|0|Tax to be calculated later|-1|\n";
    std::string paymentList =
        "Credit card via E_mail|Credit card via FAX|Check via mail|Invoice me|\n";
    std::string cardTypeList = "Amex|VISA|Master Card|\n";

    // Shared by several forms while the program runs, never persisted.
    ServerKind webServer = ServerKind::Unix;
    Language language = Language::English;
    std::string ownerMailSubject = "Order from the web";
    std::string shopperMailSubject = "Copy of order via Internet";
    bool showCartAfterEachAdd = true;
    ListingFormat listingFormat = ListingFormat::ItemsInTable;
    bool listInTable = true;
    bool hideCatalogueNumbers = false;

    // The cart buttons and link bar of every product page (the Catalogs form's common
    // controls). `checkOut` is carried along for the hidden Payment desk box; no page uses it.
    bool addToCart = true;
    bool showContents = true;
    bool showBorders = true;
    bool checkOut = true;
    std::vector<std::string> bottomLinkBar;  // the bar's lines of HTML
    // The multiple product pages.
    bool summaryPage = true;     // write the index page
    bool noMoreWarning = false;  // the missing-items warning is switched off until the end
    bool ownTemplate = false;    // the next run uses the prepared template
    std::string baseFileName;    // the pages are base.html and base_N.html
    ProductHeading productHeading;

    // Persisted in a small file of their own beside the settings file (choicesFile),
    // so that the settings file keeps its byte layout.
    bool recordOrders = false;  // the cart script records orders for the administration
    bool checkPrices = false;   // the cart script takes only the prices of the catalogue
    // Where both scripts keep the orders on the server: a folder that begins with "/" (or a
    // drive) as it stands, any other relative to the web server's document root. It must lie
    // outside the document root, where the server hands no file out.
    std::string ordersFolder = std::string(kDefaultOrdersFolder);
    std::string ordersGroup;   // a group that may read the orders too (files 0640, not 0600)
    std::string orderMailKey;  // the owner's exported OpenPGP public key; empty: mails in clear
    int acknowledgementsPerHour = 20;       // the cart script's mails to one client address
    int acknowledgementsShopPerHour = 200;  // its mails to shoppers from the whole shop
    bool stockList = false;  // the cart script refuses items the stock list has run out of
    PageStyle pageStyle = PageStyle::Classic;  // of the catalogue and product pages
    // Each product carries its own tax rate (its TAX, else the first rate of the tax list);
    // the cart taxes every item at its rate and shows one tax line per rate.
    bool taxPerProduct = false;
    bool pricesIncludeTax = false;  // with taxPerProduct: listed prices are gross
    // The administration script holds a session only at the client address it began at; off
    // for owners whose address changes while they work.
    bool adminSessionBoundToAddress = true;
    // Paying on a payment provider's page ("stripe"; empty: not offered), in its test or live
    // mode, in an ISO 4217 currency, returning to the cart script's https address.
    std::string payOnline;
    bool payLive = false;
    std::string payCurrency;
    std::string payScriptUrl;

    // Paths.
    std::string startDirectory;
    std::string iniFile;
    std::string helpFile;
};

// One persisted key line: its key, the member it fills and the member's width.
// A flag is held as a bool; the file's text of any key line goes through
// keyValue and setKeyValue.
struct KeySetting {
    const char* key;
    std::variant<std::string Settings::*, bool Settings::*> member;
    std::size_t width;
};
const std::vector<KeySetting>& keySettings();
// A key line's value as the file holds it.
std::string keyValue(const Settings& s, const KeySetting& key);
// Sets a key line's setting from the file's text: cut to its width; a flag is on
// when the text is "1".
void setKeyValue(Settings& s, const KeySetting& key, std::string_view text);

// The four list lines, in file order.
struct ListSetting {
    const char* key;
    std::string Settings::*member;
};
const std::vector<ListSetting>& listSettings();

// Cuts `value` so that it fits a setting of `width` bytes (width - 1 characters).
std::string fitWidth(std::string_view value, std::size_t width);
// The width of a text setting: a key line's from keySettings(), else that of a setting the
// forms share while the program runs (the mail subjects).
std::size_t textWidth(std::string Settings::*member);
// `value` cut to the width of the text setting `member`.
std::string fitSetting(std::string Settings::*member, std::string_view value);
// Stores `value` in the text setting `member`, cut to its width.
void storeText(Settings& s, std::string Settings::*member, std::string_view value);

// The organisation's name as a form shows it: its own setting, else the first line of the
// organisation's name and address.
std::string organisationName(const Settings& s);
// Stores the organisation's name and address lines (each followed by a vertical bar). The
// organisation's name follows a first line while it is empty or was the first line before, so
// that every form shows the name typed last.
void storeNameAndAddress(Settings& s, std::string_view lines);

// Splits a list line into entries: cut at the first newline, split at vertical bars,
// empty fields skipped. At most kListEntries entries (pairs count as one) are kept; the
// entries after the last are empty, so a consumer walks up to the first empty one.
std::vector<std::string> splitListFields(std::string_view line);
EntryArray listEntries(std::string_view line);
struct PairEntries {
    EntryArray names, charges;  // a name and its charge or rate share an index
};
// A lone trailing name without its charge is dropped.
PairEntries pairListEntries(std::string_view line);

// The list line of `entries`: each one, an empty one included, followed by a bar, at most
// kListEntries of them, then the newline.
std::string listLine(const std::vector<std::string>& entries);
// The pair list line of `names` with their charges: a name beyond the last charge takes the
// charge `earlier` held at its place (the charge box may be shorter than the names').
std::string pairListLine(const std::vector<std::string>& names,
                         const std::vector<std::string>& charges, std::string_view earlier);

// Digits with at most one decimal point, at least one digit: a price, charge or rate.
bool isPlainDecimal(std::string_view text);
// A price, charge or rate as a window takes it: a decimal comma between digits ("4,90": one
// comma, no point) becomes the point that is kept ("4.90"); blanks around it stay. Any other
// text comes back as it is, for the checks to judge. Files and the command line take no comma.
std::string windowAmount(std::string_view typed);
// A charge or rate as the lists take it: digits with at most one decimal point, or the "-1"
// of an entry whose charge is calculated later.
bool isPlainCharge(std::string_view charge);
// The first pair of a pair list line whose charge is not plain, by its place in the line (0 for
// the first pair) with the charge's text. The line is split with its empty fields kept, so an
// empty charge is one; a pair with neither name nor charge ends the list and is not checked.
struct UnplainCharge {
    std::size_t index;
    std::string text;
};
std::optional<UnplainCharge> firstUnplainCharge(std::string_view pairLine);
// What the owner is told about it: `line` names the place ("Line 2 of the delivery charges").
std::string unplainChargeText(std::string_view line, std::string_view text);

// The shop's general tax rate and delivery charge: the first charge of each list.
std::string generalTaxRate(const Settings& s);
// Whether each product is taxed at its own rate: the choice, where tax is charged at all.
bool taxesPerProduct(const Settings& s);
// Whether the prices typed include the tax: the choice, where each product is taxed at its rate.
bool pricesIncludeTax(const Settings& s);
std::string generalDeliveryCharge(const Settings& s);

// Card payments are offered while the card list's first entry is not empty.
bool offersCards(const Settings& s);

// The settings file in `folder` when one is there, else the one in the per-user
// configuration directory.
std::filesystem::path configDirectory();
std::filesystem::path locateIniFile(const std::filesystem::path& folder,
                                    const std::filesystem::path& configDir = configDirectory());

// Reads settings from a stream exactly as the settings file is read.
void readSettings(std::istream& in, Settings& s);
// Writes the settings file's text.
void writeSettings(std::ostream& out, const Settings& s);

// The file of the choices kept beside the settings file `iniFile`.
std::filesystem::path choicesFile(const std::filesystem::path& iniFile);
// Reads and writes that file's text: one "Name=1" or "Name=0" line per choice.
void readChoices(std::istream& in, Settings& s);
void writeChoices(std::ostream& out, const Settings& s);
// Takes the orders folder and group as the owner typed them, each up to its first line
// break and cut to its width; an empty folder is the default one. True when the settings changed.
bool setOrdersFolder(Settings& s, std::string_view folder, std::string_view group);

// Locates the settings and help files from the working directory the program started in
// (filling startDirectory, helpFile, iniFile unless iniFile is already set) and reads the
// settings. A missing file leaves every setting at its default.
void readSettingsFile(Settings& s);
// Writes iniFile (located as reading does when empty) and its choices file atomically, creating
// their directory. Returns false when it
// could not be written; the caller decides whether that matters.
bool writeSettingsFile(const Settings& s);

// The bytes writeSettingsFile would write for `s` into the settings file.
std::string settingsText(const Settings& s);
// Everything writeSettingsFile would write for `s`, the choices file's text included: what tells
// whether there is anything to save.
std::string persistedText(const Settings& s);

}  // namespace trolvane
