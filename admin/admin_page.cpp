/*
 * Writes the static HTML page from which the owner starts: three forms that post to the
 * administration script, for one order, all orders or the stock. Each form names its action in the
 * hidden field sc_action and carries its own password box. A small script in the page keeps the
 * three boxes alike by form position, so adding, removing or reordering forms means changing
 * InsertPassword too. The page is built only from the script's address and the page style and
 * holds no password.
 */
#include "admin/admin_page.h"

#include <string>

#include "core/emitter.h"
#include "core/encoding.h"

namespace trolvane {

// Both styles share one template. For any style but Current, the language, style sheet and label
// values are empty strings, so the forms and their field names stay the same.
bool writeAdminPage(std::ostream& out, std::string_view adminCgiFile, PageStyle style) {
    // Escaped because the address is placed inside the quoted Action attribute of each form.
    const std::string action = htmlAttribute(adminCgiFile);
    const bool current = style == PageStyle::Current;
    // Typing the password into any of the three forms copies it into all of them.
    Emitter(out).block(R"HTML(
<Html{{lang}}>
<HEAD>
{{styleHead}}<SCRIPT LANGUAGE="JavaScript">

<!--
function InsertPassword (passw)
{
	document.forms[0].owner_password.value=passw;
	document.forms[1].owner_password.value=passw;
	document.forms[2].owner_password.value=passw;
}
//-->
</SCRIPT>
</HEAD>

<Body bgColor=#FFFFC0>
<Center><h1>Velquist Shopping Cart - Database Management</h1></Center>
<Center><h3>You must be the owner, and provide the correct <Font Color=Red>password</Font> below, to be able to view/change an order status</h3></Center>
<Hr>

This form is for the use of the administrative staff of the business selling its
products through the Internet. It lets you to display, alter or delete an
order record that has been placed through the Velquist Shopping Cart. <p>

<Hr>
<CENTER>
<TABLE BORDER=1>
<TH VALIGN=TOP>
<Font Color=#000080 Size=+2>Display one order</FONT> <BR>

<Form Method=Post Action="{{cgi}}">
   <INPUT TYPE="hidden" NAME="sc_action" VALUE="ordr_status">
   <Input Type=Hidden Name=vendor Value=vendor>
 	{{label}}<Font Color=Red><b>Password</b></Font><BR>
   <Input Type=password Name=owner_password onChange="InsertPassword (this.form.owner_password.value)">{{labelEnd}}<BR>
   {{label}}Order Number<BR>
   <Input Type=text Name=orderNo Value="">{{labelEnd}}<BR>
   <Input Type=Submit Value=Display>
</Form>

<TH VALIGN=TOP>
<Font Color=#008000 Size=+2>Display all orders</FONT><BR>
<Form Method=Post Action="{{cgi}}">
   <INPUT TYPE="hidden" NAME="sc_action" VALUE="pending_orders">
 	{{label}}<Font Color=Red><b>Password</b></Font><BR>
   <Input Type=password Name=owner_password onChange="InsertPassword (this.form.owner_password.value)">{{labelEnd}}<BR>
   <Input Type=Submit Value=Display>
</Form>

<TH VALIGN=TOP>
<Font Color=#800000 Size=+2>Stock situation</FONT><BR>
<Form Method=Post Action="{{cgi}}">
   <INPUT TYPE="hidden" NAME="sc_action" VALUE="stock_take">
 	{{label}}<Font Color=Red><b>Password</b></Font><BR>
   <Input Type=password Name=owner_password onChange="InsertPassword (this.form.owner_password.value)">{{labelEnd}}<BR>
   <Input Type=Submit Value=Display>
</Form>
<TR>
</TABLE>
</CENTER>
<Hr>

</Body>
</Html>
)HTML",
                       {{"cgi", action},
                        {"lang", current ? R"( lang="en")" : ""},
                        {"styleHead", current ? R"(<TITLE>Sales administration</TITLE>
<META name="viewport" content="width=device-width, initial-scale=1">
<LINK rel="stylesheet" href="trolvane-shop.css">
)"
                                              : ""},
                        {"label", current ? "<LABEL>" : ""},
                        {"labelEnd", current ? "</LABEL>" : ""}});
    // Flushing first brings out write errors still hidden in the buffer, so the result covers the
    // whole page; writeAdminFiles hands it on to writeFileAtomically.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace trolvane
