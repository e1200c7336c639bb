/*
 * Writes the HTML and script through which a shopper picks products and quantities, either as one
 * selection list or as a quantity field per product. The listing options choose between a classic
 * and a current layout; both build their values with the same helpers and use the same field and
 * function names. Those names are numbered from a row base, which must be unused in the page that
 * receives the fragment, and a scan of the page text finds such a number. The handlers call
 * CheckTheProduct, PrepareProductsList and D_M_Table, which the fragment does not define, so the
 * page has to supply them.
 */
#include "catalogue/product_list.h"

#include <cctype>

#include "core/atomic_file.h"
#include "core/emitter.h"

namespace trolvane::catalogue {

namespace fs = std::filesystem;

namespace {

// A product's value as its hidden field and list entry hold it: "price,name,number", with tax
// per product its rate after them.
std::string productValue(const ProductRow& row, const ListingOptions& options) {
    // The list script takes this text apart again at its commas, so the order of the parts here
    // and the parsing in writeListScript must change together.
    std::string value = row.price + "," + row.name + "," + row.catalogNumber;
    return options.taxPerProduct ? value + "," + row.rate : value;
}

// The rate as the last argument of the quantity field's call, with tax per product.
std::string rateArgument(const ProductRow& row, const ListingOptions& options) {
    // Brings its own leading comma and quotes, because the templates put {{rate}} straight after
    // the catalogue number's closing quote. A rate of 7.5 gives ", '7.5'"; without tax per product
    // the call simply ends one argument earlier.
    return options.taxPerProduct ? ", '" + row.rate + "'" : "";
}

// Writes the function that a selection list and its quantity field both call on a change. The
// number in its name keeps several lists in one page from redefining each other's function.
void writeListScript(Emitter& e, const std::vector<ProductRow>& rows, const ListingOptions& options,
                     const std::string& base) {
    e.block(R"~(
<SCRIPT LANGUAGE="JavaScript">
<!--
function D_S_List{{D}}(form, form_productItem, form_productItemQty)
{
   var productDetails = new Array 
   (
)~",
            {{"D", base}});
    // Empty rows are skipped here just as they are when the options are written. The script uses
    // the list's selectedIndex as the index into this array, so both must hold the same rows in
    // the same order.
    for (const ProductRow& row : rows) {
        if (row.empty())
            continue;
        e.block(R"~(
       "{{value}}",
)~",
                {{"value", productValue(row, options)}});
    }
    // The closing "" takes up the comma left after the last product and matches no option. The
    // script then cuts the value from the front: for "12.50,Red mug,A1" the first comma is at 5,
    // which gives the price 12.5 and leaves "Red mug,A1", whose comma at 7 ends the name. `len` is
    // still the length of the whole value, which does no harm as substring stops at the end of the
    // text.
    e.block(R"~(
       ""
   );

   var qty = Math.abs(form_productItemQty.value);
   var productName = productDetails[form_productItem.selectedIndex];
   var len = productName.length;

   //Get the price
   var m = 0;
   var n = productName.indexOf (",");
   var price = parseFloat (productName.substring (m,n));

   //Get the name
   productName = productName.substring (n+1,len);
   m = 0;
   n = productName.indexOf (",");
   var name = productName.substring (m,n);

)~");
    // With a rate there is one more comma to find: "Red mug,A1,7.5" is first cut to "A1,7.5", and
    // the comma at 2 then parts the number from the rate. Without one, everything after the name
    // is the catalogue number.
    if (options.taxPerProduct)
        e.block(R"~(
   //Get the catNo and the tax rate
   productName = productName.substring (n+1,len);
   n = productName.indexOf (",");
   var catNo = productName.substring (0,n);
   var rate = productName.substring (n+1,productName.length);
   CheckTheProduct (qty, price, name, catNo, rate);
)~");
    else
        e.block(R"~(
   //Get the catNo
   var catNo = productName.substring (n+1,len);
   CheckTheProduct (qty, price, name, catNo);
)~");
    // Runs after CheckTheProduct in both variants, so it is written once here, together with the
    // end of the function.
    e.block(R"~(
   PrepareProductsList (form);
}
//-->
</SCRIPT>
)~");
}

// The fragment of the current style: the same fields and scripts as the classic one, every
// field labelled (a quantity by its product), the products of a table as one card each on a
// narrow screen.
void writeCurrentFragment(Emitter& e, const std::vector<ProductRow>& rows,
                          const ListingOptions& options, long long rowBase) {
    using enum ListingFormat;
    const ListingFormat format = options.format;
    const std::string base = std::to_string(rowBase);
    // Both list formats share one template and differ only in the field prefix, the Size attribute
    // and the preselected entry. They are complete at the return below, so the rest of the
    // function deals with quantity fields per product only.
    if (format == Dropdown || format == SimpleList) {
        writeListScript(e, rows, options, base);
        // With base 1000 a dropdown is DDL1000 with quantity DDQ1000, and a simple list DSL1000
        // with DSQ1000. The classic layout uses the same names.
        const std::string list = (format == Dropdown ? "DDL" : "DSL") + base;
        const std::string quantity = (format == Dropdown ? "DDQ" : "DSQ") + base;
        const std::initializer_list<Placeholder> names = {
            {"D", base},
            {"list", list},
            {"qty", quantity},
            {"size", format == SimpleList ? " Size=5" : ""}};
        e.block(R"~(
<DIV class="trolvane-list">
<P><LABEL for="{{list}}">Product</LABEL><BR>
    <SELECT id="{{list}}" NAME={{list}}{{size}} onChange="D_S_List{{D}}(this.form, this.form.{{list}}, this.form.{{qty}})">
)~",
                names);
        // Follows the first row written, not row 0, so empty rows at the top do not cost a simple
        // list its preselected entry.
        bool first = true;
        for (const ProductRow& row : rows) {
            if (row.empty())
                continue;
            const std::string value = productValue(row, options);
            const std::initializer_list<Placeholder> fields = {
                {"value", value},
                {"name", row.name},
                {"selected", format == SimpleList && first ? " SELECTED" : ""}};
            e.block("       <OPTION VALUE=\"{{value}}\"{{selected}}>{{name}}\n", fields);
            first = false;
        }
        e.block(R"~(
   </SELECT>
<P><LABEL for="{{qty}}">Quantity</LABEL><BR>
   <INPUT TYPE=Text id="{{qty}}" NAME={{qty}} SIZE=5 MAXLENGTH=10 VALUE=1 inputmode="numeric" onChange="D_S_List{{D}}(this.form, this.form.{{list}}, this.form.{{qty}})">
</DIV>
)~",
                names);
        return;
    }
    const bool table = format == ItemsInTable;
    const bool showCatNo = options.showCatalogNumbers;
    if (table) {
        e.block(R"~(
<TABLE class="trolvane-products">
<THEAD>
<TR>
   <TH scope="col">Product
   <TH scope="col">Quantity
   <TH scope="col">Price
)~");
        // The same option decides on the heading here and on the cell in each row below; the two
        // have to agree or the columns shift.
        if (showCatNo)
            e.line(R"(   <TH scope="col">Cat. No.)");
        e.block(R"~(
</TR>
</THEAD>
<TBODY>
)~");
    }
    // Each product written takes two numbers, one for its quantity field and the next for its
    // hidden details. With base 1000 the first product has T1001 and T1002, the second T1003 and
    // T1004. Empty rows are passed over before `n` moves, so they leave no gap.
    long long n = rowBase;
    for (const ProductRow& row : rows) {
        if (row.empty())
            continue;
        const std::string quantityField = std::to_string(n + 1);
        const std::string detailsField = std::to_string(n + 2);
        n += 2;
        const std::string value = productValue(row, options), rate = rateArgument(row, options);
        const std::initializer_list<Placeholder> fields = {{"qty", quantityField},
                                                           {"details", detailsField},
                                                           {"price", row.price},
                                                           {"name", row.name},
                                                           {"catNo", row.catalogNumber},
                                                           {"currency", options.currency},
                                                           {"value", value},
                                                           {"rate", rate}};
        if (table) {
            e.block(R"~(
<TR>
   <TD data-label="Product">{{name}}
   <TD data-label="Quantity"><LABEL for="T{{qty}}" class="trolvane-hidden">Quantity of {{name}}</LABEL><INPUT TYPE=text id="T{{qty}}" NAME=T{{qty}} VALUE=0 SIZE=5 MAXLENGTH=10 inputmode="numeric" onChange="D_M_Table(this.form, this.form.T{{qty}}, '{{price}}', '{{name}}', '{{catNo}}'{{rate}})">
   <TD data-label="Price">{{currency}}{{price}}
)~",
                    fields);
            if (showCatNo)
                e.block("   <TD data-label=\"Cat. No.\">{{catNo}}\n", fields);
            // The cells have no end tags, so the hidden field falls inside the last cell opened,
            // whether that is the price or the catalogue number.
            e.block(R"~(
      <Input Type=Hidden Name=T{{details}} Value="{{value}}">
</TR>

)~",
                    fields);
        } else {
            e.block(R"~(
<P><LABEL for="T{{qty}}">{{name}} {{currency}}{{price}}</LABEL>
   <INPUT TYPE=text id="T{{qty}}" NAME=T{{qty}} VALUE=0 SIZE=5 MAXLENGTH=10 inputmode="numeric"
      onChange="D_M_Table(this.form, this.form.T{{qty}}, '{{price}}', '{{name}}', '{{catNo}}'{{rate}})">
   <Input Type=Hidden Name=T{{details}} Value="{{value}}">

)~",
                    fields);
        }
    }
    if (table)
        e.block(R"~(
</TBODY>
</TABLE>
)~");
}

}  // namespace

// The classic layout is written in three steps: what opens the list or table, one entry per row,
// and what closes it with the quantity field of a list. Tags opened before the loop stay open
// across it, so a change to one step usually needs its counterpart changed too.
void writeProductListFragment(std::ostream& out, const std::vector<ProductRow>& rows,
                              const ListingOptions& options, long long rowBase) {
    Emitter e(out);
    if (options.style == PageStyle::Current) {
        writeCurrentFragment(e, rows, options, rowBase);
        return;
    }
    using enum ListingFormat;
    const ListingFormat format = options.format;
    const bool isList = format == Dropdown || format == SimpleList;
    const bool inTable = options.inTable;
    const bool showCatNo = options.showCatalogNumbers;
    const std::string base = std::to_string(rowBase);
    long long n = rowBase;

    if (isList)
        writeListScript(e, rows, options, base);

    // The frame for the formats that have no table of their own. Its last cell is left open, so
    // the list or the items that follow land under the Product heading.
    if (format != ItemsInTable && inTable)
        e.block(R"~(
<CENTER>
<TABLE Border WIDTH="70%" CELLSPACING=2 CELLPADDING=2>
<TH Colspan=3 bgColor=#800000><FONT SIZE=+2 Color=White><B>Product</B></FONT>
<TH bgColor=#800000><FONT SIZE=+2 Color=White><B>Quantity</B></FONT><TR>
<Td Colspan=3 Align=Center bgColor=#C0DCC0>
)~");
    if (format == SimpleList)
        e.block(R"~(
    <SELECT NAME=DSL{{D}} Size=5 onChange="D_S_List{{D}}(this.form, this.form.DSL{{D}}, this.form.DSQ{{D}})">
)~",
                {{"D", base}});
    if (format == Dropdown)
        e.block(R"~(
    <SELECT NAME=DDL{{D}} onChange="D_S_List{{D}}(this.form, this.form.DDL{{D}}, this.form.DDQ{{D}})">
)~",
                {{"D", base}});
    if (format == ItemsInTable) {
        e.block(R"~(
<CENTER>
<TABLE Border WIDTH="70%" CELLSPACING=2 CELLPADDING=2>
   <TH bgColor=#800000><FONT SIZE=+2 Color=White><B>Product</B></FONT>
   <TH bgColor=#800000><FONT SIZE=+2 Color=White><B>Quantity</B></FONT>
   <TH bgColor=#800000><FONT SIZE=+2 Color=White><B>Price</B></FONT>
)~");
        if (showCatNo)
            e.line("   <TH bgColor=#800000><FONT SIZE=+2 Color=White><B>Cat. No.</B></FONT>");
        e.block(R"~(
   <TR>

)~");
    }

    // The SELECT or table opened above receives one entry per row that is not empty.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ProductRow& row = rows[i];
        if (row.empty())
            continue;
        const std::string quantityField = std::to_string(n + 1);
        const std::string detailsField = std::to_string(n + 2);
        const std::string value = productValue(row, options), rate = rateArgument(row, options);
        const std::initializer_list<Placeholder> fields = {{"qty", quantityField},
                                                           {"details", detailsField},
                                                           {"price", row.price},
                                                           {"name", row.name},
                                                           {"catNo", row.catalogNumber},
                                                           {"currency", options.currency},
                                                           {"value", value},
                                                           {"rate", rate}};
        switch (format) {
            case ItemsInTable:
                // Only the two formats with fields per product use up numbers; the list formats
                // name their fields by the base alone and leave `n` as it is.
                n += 2;
                e.block(R"~(
   <TD bgColor=#C0DCC0>{{name}}
   <TD bgColor=#C0DCC0 Align=Center><INPUT TYPE=text NAME=T{{qty}} VALUE=0 SIZE=5 MAXLENGTH=10 onChange="D_M_Table(this.form, this.form.T{{qty}}, '{{price}}', '{{name}}', '{{catNo}}'{{rate}})">
   <TD bgColor=#C0DCC0 Align=Right>{{currency}}{{price}}
)~",
                        fields);
                if (showCatNo)
                    e.block("   <TD bgColor=#C0DCC0 Align=Right>{{catNo}}\n", fields);
                e.block(R"~(
      <Input Type=Hidden Name=T{{details}} Value="{{value}}">
<TR>

)~",
                        fields);
                break;
            case Items:
                n += 2;
                e.block(R"~(
   <INPUT TYPE=text NAME=T{{qty}} VALUE=0 SIZE=5 MAXLENGTH=10
      onChange="D_M_Table(this.form, this.form.T{{qty}}, '{{price}}', '{{name}}', '{{catNo}}'{{rate}})">
   {{name}} {{currency}}{{price}}<BR>
   <Input Type=Hidden Name=T{{details}} Value="{{value}}">

)~",
                        fields);
                break;
            case Dropdown:
            case SimpleList:
                if (format == SimpleList && i == 0)
                    e.block("       <OPTION VALUE=\"{{value}}\" SELECTED>{{name}}\n", fields);
                else
                    e.block("       <OPTION VALUE=\"{{value}}\">{{name}}\n", fields);
                break;
        }
    }

    // Closes the SELECT opened before the loop. In a frame a new cell is then begun, so that the
    // quantity field written next stands under the Quantity heading.
    if (isList) {
        e.line("   </SELECT>");
        if (inTable)
            e.line("<Td Align=Center bgColor=#C0DCC0>");
    }
    // Starts at 1, unlike the 0 of the fields per product, and calls the same function as the
    // list, so a change to either the product or the quantity passes on both.
    if (format == Dropdown)
        e.block(R"~(
   <INPUT TYPE=Text NAME=DDQ{{D}} SIZE=5 MAXLENGTH=10 VALUE=1 onChange="D_S_List{{D}}(this.form, this.form.DDL{{D}}, this.form.DDQ{{D}})">
)~",
                {{"D", base}});
    if (format == SimpleList)
        e.block(R"~(
   <INPUT TYPE=Text NAME=DSQ{{D}} SIZE=5 MAXLENGTH=10 VALUE=1 onChange="D_S_List{{D}}(this.form, this.form.DSL{{D}}, this.form.DSQ{{D}})">
)~",
                {{"D", base}});
    if (isList && inTable)
        e.line("<TR>");
    if (inTable)
        e.block(R"~(
</TABLE>
</CENTER>
)~");
}

// Finds the highest number already in use and goes one past it. With `now` 1000 and a page holding
// NAME=T1003 and Name=T1004 the result is 1005; numbers below `now` change nothing.
long long unusedRowBase(std::string_view pageText, long long now) {
    long long base = now;
    // The spellings match what the fragment writes: the script function of a list, NAME=T for
    // quantity fields and Name=T for hidden details. The search is case-sensitive, so a template
    // that changes its spelling needs a change here too.
    for (std::string_view name : {"D_S_List", "NAME=T", "Name=T"}) {
        for (auto at = pageText.find(name); at != std::string_view::npos;
             at = pageText.find(name, at + 1)) {
            const std::size_t start = at + name.size();
            std::size_t end = start;
            // The cast is needed because isdigit is undefined for negative values, which a plain
            // char above 127 can have.
            while (end < pageText.size() && std::isdigit(static_cast<unsigned char>(pageText[end])))
                ++end;
            // A run of more than 12 digits is no time in seconds (and would overflow).
            if (end == start || end - start > 12)
                continue;
            long long number = 0;
            for (std::size_t i = start; i < end; ++i) number = number * 10 + (pageText[i] - '0');
            // An equal number counts as taken as well, hence >= and not >.
            if (number >= base)
                base = number + 1;
        }
    }
    return base;
}

bool writeProductListFile(const std::vector<ProductRow>& rows, const ListingOptions& options,
                          long long rowBase, const fs::path& folder) {
    // Any outcome other than Written is reported to the caller as false, without telling the
    // causes apart.
    return writeFileAtomically(folder / kProductListFile, [&](std::ostream& out) {
               writeProductListFragment(out, rows, options, rowBase);
               return true;
           }) == FileWrite::Written;
}

}  // namespace trolvane::catalogue
