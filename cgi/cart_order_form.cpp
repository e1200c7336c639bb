// The payment desk of the cart script: the order form with the customer's and
// the billing details, and the action that shows it.
#include <string>

#include "cgi/cart_pay_online.h"
#include "cgi/cart_writer.h"

namespace trolvane::cart {

namespace {

// One radio button per payment method or card type, fixed at writing time.
std::string radioLines(const ScriptWriter& w, const std::vector<std::string>& values,
                       std::string_view name) {
    // The buttons land in a Perl here-document that interpolates, so each value goes through
    // perlString first. Both callers set the result inside a PRE block, where the newline after a
    // button puts the next one on its own line. An empty list gives an empty string.
    std::string lines;
    for (const std::string& value : values)
        lines +=
            filled(
                R"({{label}}<INPUT TYPE=radio NAME={{name}} VALUE="{{value}}">{{value}}{{labelEnd}})",
                {{"name", name},
                 {"value", perlString(value)},
                 {"label", w.style.label},
                 {"labelEnd", w.style.labelEnd}}) +
            "\n";
    return lines;
}

// The payment methods of the settings, and paying online where it is offered.
std::vector<std::string> paymentMethods(const ScriptWriter& w) {
    std::vector<std::string> methods = w.options.paymentMethods;
    // The same condition decides whether the PayOnline routine and its call are written, so the
    // button appears just when there is something behind it. The label must stay the text that
    // writePayOnlineCall compares with PayMethod; under another wording the order would pass that
    // test by.
    if (w.options.payOnline.active())
        methods.emplace_back(payOnlineLabel(w.options.language));
    return methods;
}

// The card fields of the order form, when cards are offered; empty otherwise.
std::string cardDetails(const ScriptWriter& w) {
    if (!w.options.offerCards)
        return "";
    const CartTexts& t = w.texts;
    // The wide number field has room for a number typed with gaps: sixteen digits in groups of
    // four make 19 characters, which fit in 30. The narrow one stops at 16, so the same digits fit
    // only without spaces.
    const std::string fields = filled(
        w.behaviour.wideCardFields
            ? R"({{label}}{{number}}<INPUT TYPE=text  NAME=CardNo SIZE=30 MAXLENGTH=30>{{labelEnd}}
{{label}}{{holder}}<INPUT TYPE=text  NAME=Cardholder SIZE=30>{{labelEnd}})"
            : R"({{label}}{{number}}<INPUT TYPE=text  NAME=CardNo SIZE=16 MAXLENGTH=16>{{labelEnd}}
{{label}}{{holder}}<INPUT TYPE=text  NAME=Cardholder   SIZE=40>{{labelEnd}})",
        {{"number", t.cardNumberLabel},
         {"holder", t.cardholderLabel},
         {"label", w.style.label},
         {"labelEnd", w.style.labelEnd}});
    // The field names CardType, CardNo, Cardholder and CardExpiry must keep their common
    // beginning: PayOnline leaves out the fields whose names start with Card before it saves an
    // order. A card field named otherwise would be stored in the pending record.
    return filled(R"PL(
<FONT SIZE=4><B>{{creditCardDetails}}</B></FONT>
<BR>
<FONT SIZE=2>{{forCardOnly}}</FONT>
<BR>
<PRE>
<B>{{cardType}}<B><BR>
{{cardTypes}}{{fields}}
{{label}}{{expiry}}<INPUT TYPE=text  NAME=CardExpiry SIZE=5>{{labelEnd}}
</PRE>
)PL",
                  {{"creditCardDetails", t.creditCardDetails},
                   {"forCardOnly", t.forCardOnly},
                   {"cardType", t.cardType},
                   {"cardTypes", radioLines(w, w.options.cardTypes, "CardType")},
                   {"fields", fields},
                   {"expiry", t.expiryLabel},
                   {"label", w.style.label},
                   {"labelEnd", w.style.labelEnd}});
}

// The delivery row of the order form's summary.
void writeOrderFormDelivery(const ScriptWriter& w) {
    // Both branches set $delivery, because the form copies it into a hidden field even when no row
    // is shown. With the row, the amount is formatted, printed and then added to $gtot, so that
    // the payable total written afterwards includes it.
    if (w.options.showDelivery)
        w.out.block(R"PL(
    $delivery = &Monify($delivery);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left>{{delivery}}<Td bgColor=#C0DCC0 Align=right>$currency$delivery<Tr>
EOT
    $gtot += $delivery;
)PL",
                    {{"delivery", w.texts.deliveryCell}});
    else
        w.out.line("    $delivery = 0;");
}

// Display_OrderForm: the items, their summary with tax and delivery, and the form
// that sends the order.
void writeDisplayOrderForm(const ScriptWriter& w) {
    // The Perl routine is written in four consecutive pieces: the items with the head of the
    // summary table, the tax row, the delivery row, and the payable total with the form. The table
    // stays open between them, and $gtot and $referer_html carry over, so the pieces can't be
    // reordered or moved into separate subs.
    const CartTexts& t = w.texts;
    const CartBehaviour& b = w.behaviour;
    const bool catNo = w.options.showCatalogueNumbers;
    // Heading and item row are chosen by the same flag so that their columns agree: five with
    // catalogue numbers, four without.
    const std::string headingRow = filled(
        catNo
            ? R"(<Th bgColor=#008080><Font Color=White>{{qty}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{unitPrice}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{total}}</Font> <Th bgColor=#008080 Align=center><Font Color=White>{{catNo}} <Th bgColor=#008080 Align=center><Font Color=White>{{products}}</Font><Tr>)"
            : R"(<Th bgColor=#008080><Font Color=White>{{qty}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{unitPrice}}</Font><Th bgColor=#008080 Align=center><Font Color=White>{{total}}</Font> <Th bgColor=#008080 Align=center><Font Color=White>{{products}}</Font><Tr>)",
        {{"qty", t.formQty},
         {"unitPrice", t.formUnitPrice},
         {"total", t.formTotal},
         {"catNo", t.formCatalogNo},
         {"products", t.formProducts}});
    // The names with a dollar sign are Perl variables, filled for each item when the script runs,
    // so they must match those the loop below sets before it prints the row.
    const std::string_view itemRow =
        catNo
            ? R"(<Td bgColor=#C0DCC0 Align=Center>$qty_html <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Td bgColor=#C0DCC0 Align=Center> $catNo_html <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>)"
            : R"(<Td bgColor=#C0DCC0 Align=Center>$qty_html <Td bgColor=#C0DCC0 Align=Right> $price <Td bgColor=#C0DCC0 Align=Right> $tot <Td bgColor=#C0DCC0 Align=Left> $product_html <Tr>)";
    // The cart is a list of items parted by bars, each with fields parted by commas; a piece
    // without a comma is skipped. The limit -1 keeps empty fields at the end, and the five empty
    // strings after the split stand in for missing ones: an item of four fields gets an empty
    // $catNo instead of an undefined one. If no item was counted, the routine prints its notice
    // and returns, so the tax, delivery and form written after this block are not reached for an
    // empty cart.
    w.out.block(
        R"PL(
sub Display_OrderForm {
    ($i, $gtot) = (0, 0);
{{goodsPerRate}}    my $referer_html = &HtmlEscape($referer);
    print <<"EOT";
<Html{{lang}}>{{head}}
<Body bgColor=#FFFFFF>
<Center>
<h1>{{title}} </h1>
</Center>
<Hr>
<Center>
{{itemsOrderedNote}}
{{cannotAlterLine}}
<Table Border Width=70% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=5><Font Size=+2 Color=White><b>{{itemsToBeOrdered}}</b></Font><Tr>
{{headingRow}}
EOT
    foreach my $item (split(/\|/, $cookie)) {
        next unless $item =~ /,/;
        $i++;
        ($dest_email, $qty, $price, $product, $catNo) = (split(/,/, $item, -1), ("") x 5);
{{itemRate}}        $tot = &Charge($qty) * &Charge($price);
        $gtot += $tot;
{{addToRate}}        $tot = &Monify($tot);
        $price = &Monify($price);
        my ($qty_html, $product_html, $catNo_html) = map { &HtmlEscape($_) } ($qty, $product, $catNo);
        print <<"EOT";
{{itemRow}}
EOT
    }
    print "</Table><p>\n";
    if ($i == 0) {
        print <<"EOT";
<h2><{{blink}}><Font Color=Red>{{empty}}</Font></{{blink}}></H2>
</Center>
</Body>
</Html>
EOT
        return;
    }
{{goodsTotal}}    print <<"EOT";
<Table Border Width=35% CELLSPACING=0 CELLPADDING=0>
<Th bgColor=#800000 colspan=2><Font Size=+2 Color=White><b>{{summary}}</b></Font><Tr>
<Td bgColor=#C0DCC0 Align=left>{{totalPrice}} <Td bgColor=#C0DCC0 Align=right>$currency$gtot<Tr>
EOT
)PL",
        {{"title", t.orderFormTitle},
         {"goodsPerRate", goodsPerRate(w)},
         {"itemRate", itemRate(w)},
         {"addToRate", addToRate(w)},
         {"goodsTotal", w.options.taxPerProduct ? goodsTotal(w) : "    $gtot = &Monify($gtot);\n"},
         {"itemsOrderedNote", t.itemsOrderedNote},
         {"cannotAlterLine", filled(b.noteEndsParagraph ? "{{note}} <p>" : "{{note}} ",
                                    {{"note", t.cannotAlterNote}})},
         {"itemsToBeOrdered", t.itemsToBeOrdered},
         {"headingRow", headingRow},
         {"itemRow", itemRow},
         {"empty", t.orderFormEmpty},
         {"summary", t.formSummary},
         {"totalPrice", t.formTotalPrice}});
    // "$currency" is passed as Perl text, to be resolved when the script runs; the row goes into
    // the summary table left open above.
    writeSalesTaxRow(w, "$currency");
    // Adding the delivery turns $gtot into a plain Perl number: 29.50 and 5.00 make 34.5. That is
    // why the next piece formats it with &Monify once more before printing it. The same piece
    // hands the tax rate and $delivery on as hidden fields, beside the action send_order.
    writeOrderFormDelivery(w);
    // The card section, when offered, stands before the empty line that follows
    // the payment methods.
    w.out.block(
        R"PL(
    $gtot = &Monify($gtot);
    print <<"EOT";
<Td bgColor=#C0DCC0 Align=left><b><Font Color=Red>{{totalPayable}}</Font></b><Td bgColor=#C0DCC0 Align=right><b><Font Color=Red>{{payableAmount}}</Font></b><Tr>
</Table><p>
<Font Size=+1 Color=Red>{{fillDetails}}</Font><p>
</Center>
<Hr>
<Form Method=Post Action="{{cgi}}">
<INPUT TYPE=hidden NAME=sc_action VALUE=send_order>
<Input Type=Hidden Name=referer Value="$referer_html">
<INPUT TYPE=hidden NAME=taxRate VALUE=$taxRatePercent>
<INPUT TYPE=hidden NAME=delivery VALUE=$delivery>
<FONT SIZE=5 Color=#800000><B>{{customerDetails}}</B></FONT>
<P>
<B>
<{{indent}}>
<PRE>
{{label}}{{nameLabel}}<INPUT SIZE=40 NAME=User_name>{{labelEnd}}
{{label}}<Font Color=Red><b>*</b></Font>{{emailLabel}}<INPUT SIZE=40 NAME=User_email>{{labelEnd}}
{{label}}{{organisationLabel}}<INPUT SIZE=40 NAME=Organisation>{{labelEnd}}
{{label}}{{homepageLabel}}<INPUT SIZE=40 NAME=Homepage>{{labelEnd}}
{{label}}{{addressLabel}}
{{addressIndent}}<TEXTAREA NAME=Address ROWS=5 COLS=40></TEXTAREA>{{labelEnd}}
</PRE>
</{{indent}}>
</B>
<P>
<HR>
<P>

<FONT SIZE=5 Color=#800000><B>{{billingDetails}}</FONT></B>
<P>
<FONT SIZE=4><B><Font Color=Red><b>*</b></Font>{{paymentMethod}}</B></FONT>
<B>
<{{indent}}>
<PRE>
{{paymentMethods}}</PRE>
</{{indent}}>
</B>
<P>
{{cardDetails}}
<P>
<HR>
<P>

<FONT SIZE=5 Color=#800000><B>{{feedback}}</FONT></B>
<P>
<B>
<{{indent}}>
<PRE>
{{label}}{{comments}}
            <TEXTAREA NAME=Comments COLS=40 ROWS=5></TEXTAREA>{{labelEnd}}<BR>
{{existingCustomer}}
            {{label}}<INPUT TYPE=radio NAME=Prev_Customer VALUE=yes>{{yes}}{{labelEnd}}  {{label}}<INPUT TYPE=radio NAME=Prev_Customer VALUE=no>{{no}}{{labelEnd}}<BR>
{{label}}{{findUs}}
            <INPUT TYPE=text NAME=Referer SIZE=40>{{labelEnd}}
</PRE>
</{{indent}}>
</B>
<P>
<HR>
<Small><Font Color=Red><b>*</b></Font> {{mandatoryItems}}</Font></Small><p>
<Input Type=Submit Value="{{sendButton}}">
<Input Type=Reset Value="{{resetButton}}">
</Form>
<A Href="$referer_html">{{returnToCatalog}}</A>
</Body>
</Html>
EOT
}

)PL",
        {{"totalPayable", t.formTotalPayable},
         // The fields are indented as a list that has no items: plainly in the current style.
         {"indent", w.options.style == PageStyle::Current ? "Div" : "UL"},
         {"payableAmount", b.spacedPayableAmount ? "$currency $gtot" : "$currency$gtot"},
         {"fillDetails", t.fillDetails},
         {"cgi", w.formAction},
         {"customerDetails", t.customerDetails},
         {"nameLabel", t.nameLabel},
         {"emailLabel", t.emailLabel},
         {"organisationLabel", t.organisationLabel},
         {"homepageLabel", t.homepageLabel},
         {"addressLabel", t.addressLabel},
         {"addressIndent", std::string(b.customerLabelWidth, ' ')},
         {"billingDetails", t.billingDetails},
         {"paymentMethod", t.paymentMethod},
         {"paymentMethods", radioLines(w, paymentMethods(w), "PayMethod")},
         {"cardDetails", cardDetails(w)},
         {"feedback", t.feedback},
         {"comments", t.comments},
         {"existingCustomer", t.existingCustomer},
         {"yes", t.yes},
         {"no", t.no},
         {"findUs", t.findUs},
         {"mandatoryItems", t.mandatoryItems},
         {"sendButton", t.sendButton},
         {"resetButton", t.resetButton},
         {"returnToCatalog", t.returnToCatalogForm}});
}

// Prep_order gathers what the page needs before it prints: $referer is taken from the browser only
// when it is still empty, and the cookie is read first because Display_OrderForm builds its rows
// from $cookie.
void writePrepOrder(const ScriptWriter& w) {
    w.out.block(R"PL(
# The payment desk remembers the page it was reached from, so that its
# "Return to Catalog" leads back there.
sub Prep_order {
    $referer = &SafeUrl($ENV{'HTTP_REFERER'}) if $referer eq "";
    &Get_CookieValue;
)PL");
    // The check is written between reading the cookie and printing the content type, so it runs
    // while the HTTP header is still open.
    writeCartCheck(w, CartCheck::OrderCharges);
    // Display_OrderForm prints the page without a header, so each caller sends the content type
    // and the blank line itself; PayReturn does the same before it shows the form again.
    w.out.block(R"PL(
    print "{{contentType}}\n\n";
    &Display_OrderForm;
}

)PL");
}

}  // namespace

// Display_OrderForm is needed beyond Prep_order: the online payment's return page calls it after a
// cancelled or failed payment.
void writeOrderForm(const ScriptWriter& w) {
    writeDisplayOrderForm(w);
    writePrepOrder(w);
}

}  // namespace trolvane::cart
