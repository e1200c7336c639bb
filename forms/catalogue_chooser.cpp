/*
 * Offers the routes for building catalogue pages and the product table, with nothing to type in
 * the form itself. The constructor ties the button ids to handlers, and the page routes each
 * create a child form on the stack, with this form as parent, and run it before returning. The
 * one-page route chains two forms, the second depending on the outcome of the first. The product
 * table goes through the view manager instead.
 */
#include "forms/catalogue_chooser.h"

#include "core/products.h"

#include "forms/one_page_form.h"
#include "forms/own_catalogue_form.h"
#include "forms/product_list_form.h"
#include "forms/product_page_form.h"

namespace trolvane {

CatalogueChooser::CatalogueChooser(FormContext& context, PVDialog* parent)
    : PVDialog(context, parent, 1250) {
    onCommand(kOnePageCatalogue, [this] { onOnePageCatalogue(); });
    onCommand(kProductPages, [this] { onProductPages(); });
    onCommand(kOwnPage, [this] { onOwnPage(); });
    onCommand(kProducts, [this] { onProducts(); });
    onCommand(kHelp, [this] { onHelp(); });
    onCommand(kClose, [this] { onClose(); });
}

const FormLayout& CatalogueChooser::layout() const {
    using K = ControlKind;
    // Built on the first call and shared by all instances, so the returned reference stays valid
    // while views use it; the headless view keeps pointers into these controls. The rows follow
    // the member order of ControlSpec, so a member added in its middle would shift their values.
    static const FormLayout l{
        1250,
        "ChooseBuildCat",
        "",
        {
            {901, K::Heading, "Build Catalogues"},
            {754, K::Label, "Choose how to build your catalogues. See Help for details."},
            {kOnePageCatalogue, K::Button, "One page", 0,
             "Create a page with the products in a list or table format", true, true, "Single page",
             Icon::Page},
            {751,
             K::Label,
             "Create a new page with your products in table or list format. Includes JavaScript "
             "code to calculate totals.",
             0,
             {},
             true,
             true,
             "Single page"},
            {kProductPages, K::Button, "Multiple pages", 0,
             "Generate a separate page for each product", true, true, "Multiple pages",
             Icon::Pages},
            {752,
             K::Label,
             "Create separate pages in a uniform format for each of your products. ",
             0,
             {},
             true,
             true,
             "Multiple pages"},
            {755,
             K::Label,
             "Use Velquist's set format or your own template for the pages.",
             0,
             {},
             true,
             true,
             "Multiple pages"},
            {kOwnPage, K::Button, "Own page", 0,
             "Insert the shopping cart CGI into your own page(s)", true, true, "Your own page",
             Icon::OwnPage},
            {753,
             K::Label,
             "Insert the shopping cart buttons into your own, existing page.",
             0,
             {},
             true,
             true,
             "Your own page"},
            {kProducts, K::Button, "Products", 0,
             "Keep your products in a table: add, edit, import and export them", true, true,
             "Your products", Icon::Open},
            {756,
             K::Label,
             "Keep your products in one table that every kind of page can take them from.",
             0,
             {},
             true,
             true,
             "Your products"},
            button(kHelp, "Help", "Help on building the catalog", Icon::Help),
            button(kClose, "Close", "Close this window", Icon::Close),
        }};
    return l;
}

void CatalogueChooser::SetupWindow() {
    PVDialog::SetupWindow();
}

void CatalogueChooser::onOnePageCatalogue() {
    ProductListForm list(context(), this);
    list.Execute();
    // Leaving the list form without a saved list returns to the chooser and opens no page form.
    // The list form stays alive until the page form has ended.
    if (list.listSaved()) {
        OnePageForm page(context(), this);
        page.Execute();
    }
}
void CatalogueChooser::onProductPages() {
    ProductPageForm catalogs(context(), this);
    catalogs.Execute();
}
void CatalogueChooser::onOwnPage() {
    OwnCatalogueForm ownCatalogue(context(), this);
    ownCatalogue.Execute();
}
void CatalogueChooser::onProducts() {
    // The form's own view becomes the owner of the editor, so this needs a form whose view exists,
    // as it does while a button is handled.
    context().views.editProducts(&view(), context().shop.productsFile());
}
void CatalogueChooser::onHelp() {
    help(1706);
}
void CatalogueChooser::onClose() {
    // Closes without a question about unsaved input, since the layout has no box that takes any.
    CloseWindow(0);
}

}  // namespace trolvane
