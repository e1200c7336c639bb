/*
 * Checks how a one-page catalogue is produced from settings, a page text and a product list, and
 * how an earlier page is read back. The helpers supply the stages: settings, template and list
 * fragment go either through an in-memory writer or through a full save into a directory. Between
 * saves the state lives in that directory: a waiting list file is removed once it is placed on a
 * page and stays otherwise. Several tests feed a saved page into the next save. The final ones
 * extract the page's script and run it through node, and are skipped when node is not installed.
 */
#include "catalogue/one_page.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "catalogue/one_page_job.h"
#include "catalogue/product_list.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"

using namespace trolvane;
using namespace trolvane::catalogue;
using trolvane::test::ProgramRun;
using trolvane::test::readFile;
using trolvane::test::runProgram;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

Settings shop(bool tax, bool delivery) {
    Settings s;
    s.catalogTitle = "Acme mugs";
    s.shopName = "Acme Ltd";
    // Bars separate the address lines. The empty one between "1 High St" and "Town" leaves no
    // blank line on the page.
    s.shopNameAndAddress = "Acme Ltd|1 High St||Town|";
    s.orderEmail = "orders@acme.test";
    s.enquiryEmail = "help@acme.test";
    s.enquiryPhone = "555 1234";
    s.enquiryFax = "555 9876";
    s.cartScriptAddress = "/cgi-bin/shop.cgi";
    s.chargeTax = tax;
    s.showDelivery = delivery;
    // Names and rates alternate between bars. A rate of -1 means no charge: its option shows the
    // name without a percentage, and the page's script turns the negative number into 0.
    s.taxList = "Standard|8|Exempt|-1|\n";
    s.deliveryList = "Post|5|Courier|10|Collect|-1|\n";
    return s;
}

// The format number is cast straight to ListingFormat, so it must be one of that type's values.
// The base goes into the names on the page: format 2 with base 1000 gives DDL1000, and format 1
// gives a field T1001. A fixed base keeps these names the same in each run, which the golden files
// need.
std::string listFragment(int format, long long base, const ProductColumns& columns) {
    ListingOptions options = listingOptions(Settings{});
    options.format = static_cast<ListingFormat>(format);
    std::ostringstream out;
    writeProductListFragment(out, productRows(columns), options, base);
    return out.str();
}

std::string freshPage(const Settings& s) {
    return onePageTemplate(onePageOptions(s));
}

// Each string is one column with a line per product, and rows are matched by position: the second
// product is B-7, 3, Tom's tea pot. The apostrophe would break a single-quoted JavaScript string
// it landed in unescaped, which the syntax test below would notice.
const ProductColumns kMugs{"A-100\nB-7\n", "12.50\n3\n", "Blue mug\nTom's tea pot\n"};

// Works purely in memory, so tests about the page text need no directory and no list file.
std::string written(std::string_view page, const Settings& s, std::string_view list = {}) {
    std::ostringstream out;
    writeOnePageCatalogue(out, page, onePageOptions(s), list);
    return out.str();
}

// The search resumes one character after the start of the last hit, so overlapping hits count too:
// "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The one-page form's Save of `page` into `dir`/page.html with the fields from `s` and the
// list waiting in `dir`.
OnePageResult save(Settings& s, std::string_view page, const TempDir& dir) {
    // The three form fields are taken from the settings themselves, so the save, which copies them
    // back on success, leaves their values as they were. Tests about changed fields call
    // buildOnePage directly.
    return buildOnePage(s, {s.cartScriptAddress, s.catalogTitle, s.orderEmail}, page,
                        dir / "page.html", dir.path());
}

bool saved(const OnePageResult& r) {
    return r.error == OnePageError::None;
}

TEST(OnePageTemplate, IsTheFreshPage) {
    trolvane::test::expectGolden(std::filesystem::path("tests/unit/golden") / "page/template.html",
                                 freshPage(shop(false, false)));
}

// Whole pages as Save writes them, reviewed as golden files.
TEST(OnePageSave, FreshTemplateWithAndWithoutAList) {
    struct Case {
        const char* golden;
        bool tax, delivery;
        int listFormat;  // -1: no list waiting
    };
    const Case cases[] = {
        {"page/fresh-no-list.html", false, false, -1},
        {"page/fresh-table-list.html", true, true, 1},
        {"page/fresh-dropdown-list.html", true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        TempDir dir;
        Settings s = shop(c.tax, c.delivery);
        if (c.listFormat >= 0)
            writeFile(dir / kProductListFile, listFragment(c.listFormat, 1000, kMugs));
        const OnePageResult result = save(s, freshPage(s), dir);
        ASSERT_TRUE(saved(result));
        EXPECT_EQ(result.page, fs::absolute(dir / "page.html"));
        EXPECT_EQ(result.listPlaced, c.listFormat >= 0);
        EXPECT_FALSE(result.listLeft);
        EXPECT_FALSE(fs::exists(dir / kProductListFile)) << "the list is consumed";
        trolvane::test::expectGolden(std::filesystem::path("tests/unit/golden") / c.golden,
                                     readFile(dir / "page.html"));
        // All cases share one golden file, so the order status page must not depend on tax,
        // delivery or the list.
        trolvane::test::expectGolden(
            std::filesystem::path("tests/unit/golden") / "page/ordrstat.html",
            readFile(dir / kOrderStatusFile));
    }
}

TEST(OnePageSave, SavingTwiceInsertsTheListOnce) {
    TempDir dir;
    Settings s = shop(true, true);
    writeFile(dir / kProductListFile, listFragment(2, 1000, kMugs));
    ASSERT_TRUE(saved(save(s, freshPage(s), dir)));
    const std::string first = readFile(dir / "page.html");

    // The saved page saved again without a new list: the blocks come out the same and the
    // list stays once; only the trailing blank that Save trims differs.
    ASSERT_TRUE(saved(save(s, first, dir)));
    const std::string second = readFile(dir / "page.html");
    // The expected text is derived from the first save by cutting blanks before line ends, so any
    // other difference between the two saves fails.
    EXPECT_EQ(second, std::regex_replace(first, std::regex(" +\n"), "\n"));
    // The saved page now carries the list in its own text while the list file is gone. The three
    // counts cover the select box, the function made for this list and the function shared by the
    // whole page.
    EXPECT_EQ(occurrences(second, "<SELECT NAME=DDL1000 "), 1u);
    EXPECT_EQ(occurrences(second, "function D_S_List1000("), 1u);
    EXPECT_EQ(occurrences(second, "function Monify("), 1u);

    // Read back as the existing-page flow does: the empty lines go, nothing else changes.
    const ExistingPage earlier = readExistingPage(dir / "page.html");
    ASSERT_EQ(earlier.problem, PageProblem::None);
    EXPECT_EQ(earlier.text, std::regex_replace(second, std::regex("\n\n+"), "\n"));

    // A new list goes below the earlier one, just above the display table.
    writeFile(dir / kProductListFile, listFragment(3, 2000, kMugs));
    ASSERT_TRUE(saved(save(s, earlier.text, dir)));
    const std::string third = readFile(dir / "page.html");
    const auto earlierList = third.find("<SELECT NAME=DDL1000 ");
    const auto newList = third.find("<SELECT NAME=DSL2000 ");
    const auto displayTable = third.find(std::string(marker::kDisplayTableBegin));
    EXPECT_LT(earlierList, newList);
    EXPECT_LT(newList, displayTable);
    // Searches for the closing tags and the marker as one piece, then adds the 19 characters of
    // the tags. Tags at position 500 would put the marker at 519; a line between them would make
    // the search fail.
    EXPECT_EQ(third.find("</TABLE>\n</CENTER>\n" + std::string(marker::kDisplayTableBegin)) +
                  std::string("</TABLE>\n</CENTER>\n").size(),
              displayTable)
        << "the list ends right above the display table";
}

TEST(OnePageSave, MarkersAreWholeLinesInTheirOwnCase) {
    const std::string begin(marker::kFormDeclarationBegin), end(marker::kFormDeclarationEnd);
    struct Case {
        const char* what;
        std::string beginLine;
        bool regenerated;
    };
    // Blanks, tabs and a carriage return after the marker are ignored, but a blank before it or a
    // different letter case makes the line ordinary text.
    const Case cases[] = {
        {"exact", begin, true},
        {"trailing blanks and a tab", begin + "   \t", true},
        {"CR LF line end", begin + "\r", true},
        {"leading blank", " " + begin, false},
        {"other case", "<!-- ZQV Form Declaration - Begin; DO NOT ALTER -->", false},
    };
    const Settings s = shop(false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out =
            written("before\n" + c.beginLine + "\nOLD FORM\n" + end + "\nafter\n", s);
        // A recognised block is generated anew between its markers, and the begin line is written
        // back without its trailing blanks. With an unrecognised begin line, the old form stays
        // and the end marker on its own has no effect.
        if (c.regenerated)
            EXPECT_EQ(out, "before\n" + begin + R"~(
<!-- ZQV Code - Begin; DO NOT ALTER -->
<FORM METHOD=POST ACTION=/cgi-bin/shop.cgi>
<INPUT TYPE=hidden NAME=sc_action VALUE=add_to_sc>
<INPUT TYPE=hidden NAME=turn VALUE=0>
<INPUT TYPE=hidden NAME=Owner_email VALUE=orders@acme.test>
<!-- ZQV Code - End; DO NOT ALTER -->
<!-- ZQV Form declaration - End; DO NOT ALTER -->
after
)~");
        else
            EXPECT_EQ(out, "before\n" + c.beginLine + "\nOLD FORM\n" + end + "\nafter\n");
    }
}

TEST(OnePageSave, ABeginMarkerWithoutEndDropsTheRestOfThePage) {
    const Settings s = shop(false, false);
    // After a begin marker the old lines are skipped until the end marker appears. Here it never
    // does, so "old" and the closing tags are lost with the rest. The generated block still brings
    // its own end marker, which becomes the last line.
    const std::string out =
        written("top\n" + std::string(marker::kOwnerDetailsBegin) + "\nold\n</BODY>\n</HTML>\n", s,
                "LIST\n");
    EXPECT_TRUE(
        out.starts_with("top\n" + std::string(marker::kOwnerDetailsBegin) + "\n<Center>\n"));
    EXPECT_TRUE(out.ends_with(std::string(marker::kOwnerDetailsEnd) + "\n"));
    EXPECT_EQ(out.find("old"), std::string::npos);
    EXPECT_EQ(out.find("</HTML>"), std::string::npos);
    EXPECT_EQ(out.find("LIST"), std::string::npos) << "no display table, so no list";
}

TEST(OnePageSave, LinesLoseTrailingBlanksAndKeepTheirBytes) {
    // The carriage return goes with the trailing blanks, so "a", two blanks, a tab and CR become
    // "a". Leading blanks and the empty line stay, whereas reading an existing page drops empty
    // lines. Bytes above 127 pass through without conversion.
    EXPECT_EQ(written("a  \t\r\n  b\n\nCaf\xE9 \xA3\n", shop(false, false)),
              "a\n  b\n\nCaf\xE9 \xA3\n");
    // Double braces are the page's own text, in the page and in a list alike.
    const std::string page = "<P>{{price}} and {{ open\n" +
                             std::string(marker::kDisplayTableBegin) + "\n" +
                             std::string(marker::kDisplayTableEnd) + "\n";
    EXPECT_TRUE(written(page, shop(false, false), "<P>{{list}}\n")
                    .starts_with("<P>{{price}} and {{ open\n<P>{{list}}\n"));
}

// The tax and delivery switches, each giving its script lines, heading and choice cells.
TEST(OnePageSave, TaxAndDeliveryChoices) {
    const std::string taxArray = "taxCharges = new Array (\"8\",\"-1\",\"\");\n";
    const std::string deliveryArray = "deliveryCharges = new Array (\"5\",\"10\",\"-1\",\"\");\n";
    // The arrays hold the charges in the order of the options, so the selected index finds the
    // right one: index 0 gives 8, and index 1, Exempt, gives -1, which becomes 0 before the sum is
    // made.
    const std::string taxScript =
        "   var tax = parseFloat (taxCharges[form.taxRate.selectedIndex]);\n"
        "   if (tax < 0) { tax = 0; }\n";
    const std::string deliveryScript =
        "   var delivery = parseFloat (deliveryCharges[form.delivery.selectedIndex]);\n"
        "\n"
        "   if (delivery < 0) { delivery = 0; }\n";
    const std::string taxHeading =
        "<Th Align=Center bgColor=\"#008080\"><FONT Color=Cyan>Tax rate(%)</FONT>\n";
    const std::string deliveryHeading =
        "<Th Align=Center bgColor=\"#008080\"><FONT Color=Cyan>Delivery method</FONT>\n";
    const std::string taxChoice = R"~(<Td Align=Center bgColor="#A6CAF0">
   <SELECT NAME=taxRate onChange="PrepareProductsList(this.form)">
      <OPTION VALUE=8>Standard (8%)
      <OPTION VALUE=-1>Exempt
   </SELECT>
)~";
    const std::string deliveryChoice = R"~(<Td Align=Center bgColor="#A6CAF0">
   <SELECT NAME=delivery onChange="PrepareProductsList(this.form)">
      <OPTION VALUE=5>Post ($5)
      <OPTION VALUE=10>Courier ($10)
      <OPTION VALUE=-1>Collect
   </SELECT>
)~";
    // A choice that is switched off still gets an empty cell in both the heading row and the
    // choice row, so the columns after it stay lined up.
    const std::string emptyHeading = "<Th Align=Center bgColor=\"#008080\"><Pre> </Pre>\n";
    const std::string emptyChoice = "<TD bgColor=\"#A6CAF0\"><Pre> </Pre>\n";

    for (bool tax : {false, true})
        for (bool delivery : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tax " << tax << ", delivery " << delivery);
            const std::string page = written(freshPage(shop(tax, delivery)), shop(tax, delivery));
            // The expected pieces are joined to their neighbouring lines, so a block in the wrong
            // place fails as well as a missing one. In the script delivery comes before tax.
            const std::string arrays = "theCatNo      = new Array ();\n" +
                                       (delivery ? deliveryArray : "") + (tax ? taxArray : "") +
                                       "\ntotalItemsInArray = 0;\n";
            EXPECT_NE(page.find(arrays), std::string::npos);
            const std::string script = "// Do not add the tax or delivery if the sub total is 0\n" +
                                       (delivery ? deliveryScript : "   delivery = 0;\n") +
                                       (tax ? taxScript : "   tax = 0;\n") + "   if (sub > 0)";
            EXPECT_NE(page.find(script), std::string::npos);
            // In the table the order is the other way round: the tax cell comes before the
            // delivery cell, in the headings and in the choices alike.
            const std::string headings =
                "(" + std::string("$") + ")</FONT>\n" + (tax ? taxHeading : emptyHeading) +
                (delivery ? deliveryHeading : emptyHeading) +
                "<Th Align=Center bgColor=\"#008080\"><FONT Color=Cyan>Sub total";
            EXPECT_NE(page.find(headings), std::string::npos);
            const std::string choices =
                "NAME=\"total\" VALUE=\"0\" SIZE=10>\n" + (tax ? taxChoice : emptyChoice) +
                (delivery ? deliveryChoice : emptyChoice) +
                "<Td Align=Center bgColor=\"#A6CAF0\"> <INPUT TYPE=\"text\" NAME=\"subTotal\"";
            EXPECT_NE(page.find(choices), std::string::npos) << page;
        }
}

TEST(OnePageSave, OwnerDetailsWithNothingToShow) {
    Settings s = shop(false, false);
    s.shopNameAndAddress.clear();
    s.enquiryPhone.clear();
    s.enquiryFax = "\t";  // begins with a control character: counts as empty
    s.enquiryEmail.clear();
    const std::string begin(marker::kOwnerDetailsBegin);
    // With no address and no contacts, both labels disappear together with their lines. The two
    // cells remain, so the table keeps its shape, and the title is still written.
    EXPECT_EQ(written(begin + "\n" + std::string(marker::kOwnerDetailsEnd) + "\n", s), begin + R"~(
<Center>
<H1>Acme mugs</H1>
</Center>
<!-- ZQV Code - Begin; DO NOT ALTER -->
<HR Size=4>
<Table Width=100%>
<TD Align=Left Valign=Top>
<TD Align=Right Valign=Top>
<TR>
</Table>
<HR Size=4>
<!-- ZQV Code - End; DO NOT ALTER -->
<!-- ZQV Owner details - End; DO NOT ALTER -->
)~");
}

TEST(OnePageSave, OwnerDetailsWithSomeContacts) {
    Settings s = shop(false, false);
    // Only the phone line should go. The label stays because fax and e-mail still follow it.
    s.enquiryPhone.clear();
    const std::string page = written(freshPage(s), s);
    EXPECT_NE(page.find(R"~(<TD Align=Left Valign=Top>
<Font Color=Green><B>Our address:</B></Font><BR>
<Small>
Acme Ltd<BR>
1 High St<BR>
Town<BR>
</Small>
<TD Align=Right Valign=Top>
<Font Color=Green><B>Contact details:</B></Font><BR>
<Small>
<B>Fax:</B>555 9876<BR>
<B>E_mail:</B><A Href=mailto:help@acme.test>help@acme.test</A>
</Small>
<TR>
)~"),
              std::string::npos);
}

TEST(OnePageSave, FailuresAreReportedWhereTheyHappen) {
    const std::string page = freshPage(shop(false, false));
    const std::string list = listFragment(1, 1000, kMugs);
    {
        SCOPED_TRACE("page not created: nothing written, settings untouched");
        TempDir dir;
        writeFile(dir / kProductListFile, list);
        Settings s = shop(false, false);
        // The fields differ from those in the settings, so an early takeover would show. The
        // directory "no" does not exist, which stops the build before it touches the settings or
        // the list.
        const OnePageResult r = buildOnePage(s, {"new.cgi", "New", "new@x"}, page,
                                             dir / "no" / "page.html", dir.path());
        EXPECT_EQ(r.error, OnePageError::PageNotCreated);
        EXPECT_EQ(s.cartScriptAddress, "/cgi-bin/shop.cgi");
        EXPECT_TRUE(fs::exists(dir / kProductListFile));
    }
    if (fs::exists("/dev/full")) {
        SCOPED_TRACE("page not written: the list waits for the next save");
        TempDir dir;
        writeFile(dir / kProductListFile, list);
        Settings s = shop(false, false);
        // The device opens but takes no data, so the build fails after the page was opened. The
        // list must survive unchanged, and the order status page is not started.
        const OnePageResult r = buildOnePage(s, {"a", "b", "c"}, page, "/dev/full", dir.path());
        EXPECT_EQ(r.error, OnePageError::PageNotWritten);
        EXPECT_FALSE(r.listPlaced);
        EXPECT_EQ(readFile(dir / kProductListFile), list);
        EXPECT_FALSE(fs::exists(dir / kOrderStatusFile));
    }
    {
        SCOPED_TRACE("ordrstat.html not created: the page is written and the list consumed");
        TempDir dir;
        writeFile(dir / kProductListFile, list);
        // A directory that already has the status page's name makes that file impossible to
        // create, while the page itself can still be written.
        fs::create_directory(dir / kOrderStatusFile);
        Settings s = shop(false, false);
        const OnePageResult r = save(s, page, dir);
        // This error comes with a finished page: the list is already placed and its file removed.
        // Saving again therefore has to start from the written page, or the list is lost.
        EXPECT_EQ(r.error, OnePageError::StatusPageNotWritten);
        EXPECT_NE(readFile(dir / "page.html").find("NAME=T1001 "), std::string::npos);
        EXPECT_TRUE(r.listPlaced);
        EXPECT_FALSE(fs::exists(dir / kProductListFile));
    }
}

TEST(OnePageSave, TakesTheFieldsIntoTheSettings) {
    TempDir dir;
    Settings s = shop(false, false);
    // Here the fields differ from the settings, and the template is made before they are taken
    // over. The checks below follow the new values into the form, the heading, the cart script and
    // the order status page.
    ASSERT_TRUE(saved(buildOnePage(s, {"/cgi/new.cgi", "New title", "new@acme.test"}, freshPage(s),
                                   dir / "page.html", dir.path())));
    EXPECT_EQ(s.cartScriptAddress, "/cgi/new.cgi");
    EXPECT_EQ(s.catalogTitle, "New title");
    EXPECT_EQ(s.orderEmail, "new@acme.test");
    const std::string written = readFile(dir / "page.html");
    EXPECT_NE(written.find("<FORM METHOD=POST ACTION=/cgi/new.cgi>\n"), std::string::npos);
    EXPECT_NE(written.find("<H1>New title</H1>"), std::string::npos);
    EXPECT_NE(written.find("\"|new@acme.test,\"+theQty[i]"), std::string::npos);
    EXPECT_NE(readFile(dir / kOrderStatusFile).find("Action=\"/cgi/new.cgi\">"), std::string::npos);
}

TEST(OnePageSave, APageWithoutDisplayTableLeavesTheListWaiting) {
    TempDir dir;
    Settings s = shop(false, false);
    writeFile(dir / kProductListFile, "LIST\n");
    const OnePageResult r = save(s, "<HTML>\n</HTML>\n", dir);
    // The save itself succeeds; listLeft is how the caller learns that the list found no place.
    // The command line reports the same situation as a failure.
    ASSERT_TRUE(saved(r));
    EXPECT_FALSE(r.listPlaced);
    EXPECT_TRUE(r.listLeft);
    EXPECT_EQ(readFile(dir / "page.html"), "<HTML>\n</HTML>\n");
    EXPECT_TRUE(fs::exists(dir / kProductListFile));
}

TEST(ExistingPage, ReadingAnEarlierPage) {
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        bool tooBig;
    };
    const std::string line(99, 'x');  // 100 bytes with its line end
    std::string big, bigKept;
    for (int i = 0; i < 400; ++i) {  // 39,600 characters counted
        big += line + "\r\n";
        if (i < 323)
            bigKept += line + "\n";  // 323 lines count 31,977; the 324th passes 31,999
    }
    std::string exact;  // 31,999 counted characters: not too big
    for (int i = 0; i < 319; ++i) exact += line + "\n";
    // The 319 lines count 31,581 characters without their line ends, so this line gets 418 to
    // reach 31,999 exactly.
    exact += std::string(31999 - 319 * 99, 'y') + "\n";
    // Reading turns CR LF into LF, drops empty lines and adds a missing final line end, but keeps
    // blanks at the end of a line, which only a save removes.
    const Case cases[] = {
        {"CR LF and empty lines", "<HTML>\r\n\r\n  <BODY>  \r\n\n</HTML>",
         "<HTML>\n  <BODY>  \n</HTML>\n", false},
        {"bytes kept as they are", "Caf\xC3\xA9 \xA3\n", "Caf\xC3\xA9 \xA3\n", false},
        {"a page of 40,000 characters", big, bigKept, true},
        {"a page of exactly 31,999", exact, exact, false},
        {"a long line is not broken", std::string(1200, 'z') + "\n", std::string(1200, 'z') + "\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.file);
        const ExistingPage page = readExistingPage(in);
        // The text is compared for the page that is too big as well: it holds the whole lines that
        // fit, and no line is cut in the middle.
        EXPECT_EQ(page.text, c.text);
        EXPECT_EQ(page.problem, c.tooBig ? PageProblem::TooBig : PageProblem::None);
    }
}

TEST(ExistingPage, AFileThatCannotBeRead) {
    TempDir dir;
    // The directory is there but is no readable file, so checking only that the path exists would
    // not be enough.
    for (const fs::path& path : {dir / "nosuch.html", dir.path()}) {
        EXPECT_EQ(readExistingPage(path).problem, PageProblem::CannotRead);
    }
}

// The page's scripts and event handlers must at least parse: every SCRIPT block, and every
// handler attribute as a function body, go through `node --check`.
TEST(OnePageScript, IsSyntacticallyValidJavaScript) {
    if (runProgram({"node", "--version"}).status != 0)
        GTEST_SKIP() << "node is not installed";
    TempDir dir;
    Settings s = shop(true, true);
    std::string page = freshPage(s);
    // Each save starts from the page of the previous one, so all four lists end up together on a
    // single page. The bases 1000 to 4000 keep their names apart; equal names would hide one
    // function behind another.
    for (int format : {0, 1, 2, 3}) {
        writeFile(dir / kProductListFile, listFragment(format, 1000 * (format + 1), kMugs));
        ASSERT_TRUE(saved(save(s, page, dir)));
        page = readFile(dir / "page.html");
    }
    std::string script;
    // A dot does not match line breaks in this regex syntax, hence [\s\S]. The lazy repeat stops
    // at the first closing tag; a greedy one would swallow everything up to the last script block.
    const std::regex block(R"(<SCRIPT LANGUAGE="JavaScript">([\s\S]*?)</SCRIPT>)");
    std::size_t blocks = 0;
    for (std::sregex_iterator it(page.begin(), page.end(), block), end; it != end; ++it, ++blocks)
        script += (*it)[1].str() + "\n";
    EXPECT_EQ(blocks, 3u) << "the page's script and the two list scripts";
    // The pattern contains a bracket followed by a quote, which would end a plain raw string, so
    // the literal needs the extra # in its delimiter.
    const std::regex handler(R"#(on(?:Change|Click|Submit)="([^"]*)")#");
    std::size_t handlers = 0;
    // A browser also runs such an attribute as a function body, so a return inside it is valid.
    // The running number gives each wrapper a name of its own.
    for (std::sregex_iterator it(page.begin(), page.end(), handler), end; it != end;
         ++it, ++handlers)
        script += "function handler" + std::to_string(handlers) + "() { " + (*it)[1].str() + " }\n";
    EXPECT_GT(handlers, 10u);
    writeFile(dir / "page.js", script);
    // With --check node parses the script without running it, so the form and document objects of
    // a browser are not needed.
    const ProgramRun check = runProgram({"node", "--check", (dir / "page.js").string()});
    EXPECT_EQ(check.status, 0) << check.err << script;
}

// The page's Monify, run under node, turns a price or a total into the money text that
// the display, the totals and the posted cart string carry.
TEST(OnePageScript, MonifyKeepsTwoDecimalsAndALeadingDigit) {
    if (runProgram({"node", "--version"}).status != 0)
        GTEST_SKIP() << "node is not installed";
    TempDir dir;
    Settings s = shop(true, true);
    ASSERT_TRUE(saved(save(s, freshPage(s), dir)));
    const std::string page = readFile(dir / "page.html");
    std::smatch monify;
    // The match ends at the first closing brace that starts a line, so indented braces inside the
    // function do not cut it short.
    ASSERT_TRUE(
        std::regex_search(page, monify, std::regex(R"(function Monify\(value\)\n\{[\s\S]*?\n\})")));

    // The first member is pasted into the call as JavaScript: 0.05 arrives as a number and '0.05'
    // as a string, and both must give the same text. 0.5 gains its second decimal, and 1234.567 is
    // rounded up to 1234.57.
    const std::pair<std::string, std::string> cases[] = {
        {"0", "0.00"},      {"0.004", "0.00"}, {"0.01", "0.01"},   {"0.05", "0.05"},
        {"'0.05'", "0.05"}, {"0.35", "0.35"},  {"0.5", "0.50"},    {"2", "2.00"},
        {"12.5", "12.50"},  {"1.05", "1.05"},  {"'3.99'", "3.99"}, {"1234.567", "1234.57"},
    };
    std::string script = monify.str() + "\n";
    std::string expected;
    for (const auto& [value, text] : cases) {
        // Each case prints one line, and the expected text grows in step, so a single node run
        // covers all cases and the comparison also fixes their order.
        script += "console.log(Monify(" + value + "));\n";
        expected += text + "\n";
    }
    writeFile(dir / "monify.js", script);
    const ProgramRun run = runProgram({"node", (dir / "monify.js").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected) << script;
}

// With a rate per product, the running total rounds as the cart script's Monify does: the
// amount written with six decimals, then half away from zero, where Math.round of the binary
// value would differ (1.005 is held as 1.00499...).
TEST(OnePageScript, CentsRoundAsTheCartScriptDoes) {
    if (runProgram({"node", "--version"}).status != 0)
        GTEST_SKIP() << "node is not installed";
    TempDir dir;
    Settings s = shop(true, true);
    // The rate now comes with each product, so the page offers no tax choice. Its script starts
    // instead from 8, the Standard rate in the test settings.
    s.taxPerProduct = true;
    ASSERT_TRUE(saved(save(s, freshPage(s), dir)));
    const std::string page = readFile(dir / "page.html");
    EXPECT_EQ(page.find("<SELECT NAME=taxRate"), std::string::npos) << "no rate to choose";
    EXPECT_NE(page.find(R"(itemTaxRate   = "8";)"), std::string::npos);
    std::smatch cents;
    ASSERT_TRUE(
        std::regex_search(page, cents, std::regex(R"(function Cents\(value\)\n\{[\s\S]*?\n\})")));
    // Results are whole cents. 1.005 * 100 is slightly under 100.5 in binary, so Math.round would
    // give 100, while the text "1.005000" rounds to 101. -0.015 is minus one and a half cents and
    // becomes -2, where Math.round(-1.5) gives -1. 28.57 * 19 / 119 is about 4.5616, hence 456.
    const std::pair<std::string, std::string> cases[] = {
        {"0", "0"},
        {"0.004", "0"},
        {"0.005", "1"},
        {"1.005", "101"},
        {"2.675", "268"},
        {"0.0114", "1"},
        {"28.57 * 19 / 119", "456"},
        {"-0.015", "-2"},
        {"1234.5", "123450"},
    };
    std::string script = cents.str() + "\n";
    std::string expected;
    for (const auto& [value, text] : cases) {
        script += "console.log(Cents(" + value + "));\n";
        expected += text + "\n";
    }
    writeFile(dir / "cents.js", script);
    const ProgramRun run = runProgram({"node", (dir / "cents.js").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected) << script;
}

}  // namespace
