// The Spanish texts, written here in UTF-8; the registry holds them in Windows-1252.
// Words the Spanish script keeps in English stand in English here too.
#include "cgi/cart_text_tables.h"

namespace trolvane {

// The table is built afresh on each call and returned by value, one designated initializer per
// text. C++ takes such initializers only in the order in which CartTexts declares its members, so
// a new text goes at its member's place, not at the end. A member left out still compiles and
// takes its default, so a forgotten text shows up only in the generated pages or mails. Where a
// text is split over several literals, the space at the end of a piece is the only one between two
// words: "numero " and "para" would otherwise join as "numeropara".
CartTexts spanishCartTexts() {
    // To C++, $currency, $product_html or $limit are plain characters; they leave here unchanged
    // and are Perl variables in the script, so a translation must keep their spelling and case.
    // Trailing spaces are padding: mailTotalPrice, mailTax, mailDelivery and mailTotalPayable are
    // each 15 characters wide, and the card number, cardholder and expiry labels 12. Count
    // characters, not UTF-8 bytes, since "ú" is two bytes here but one in Windows-1252; a letter
    // that Windows-1252 lacks cannot be used. The 1 to 99999 in quantityRefused is fixed wording,
    // unlike $limit, and does not follow a changed limit.
    return {
        .cartTitle = "Contenido de su shopping cart",
        .contents = "Contenido",
        .cartQty = "Qty",
        .cartUnitPrice = "Unit Price",
        .cartUnitPriceNoCatNo = "Unit Price",
        .cartTotal = "Total($currency)",
        .cartCatalogNo = "Catalog No.",
        .cartProducts = "Products",
        .grandTotal = "Grand Total",
        .chargesExtra = "(Note: Tax and delivery charges extra.)",
        .deliveryExtra = "(Nota: gastos de envío aparte.)",
        .changeQuantity =
            "Cambie la cantidad a cero (0) para <b>eliminar</b> un item o cualquier numero "
            "para cambiarlo. Luego pulse el botón <b>'Update'</b> .",
        .updateButton = "Actualizar el Display",
        .cartEmpty = "Su shopping cart está vacio",
        .returnToCatalogEmpty = "Retornar al catálogo",
        .summary = "Summary",
        .totalPriceCell = "Precio Total  ",
        .salesTax = "Imp.Ventas",
        .taxIncluded = "Impuesto incluido",
        .taxOnNet = "sobre neto",
        .deliveryCell = "Despacho ",
        .totalPayable = "Total pagable",
        .taxAndDelivery = "Tax and delivery",
        .taxCategories = "Tax categories",
        .taxAsPreviouslySelected = "Seleccionado previamente",
        .deliveryMethod = "Delivery method",
        .deliveryAsPreviouslySelected = "Seleccionado previamente",
        .changeTaxAndDelivery =
            "Puede cambiar metodo de impuesto y flete. Cuando esté listo para enviar la "
            "orden, pulse <b>'Prepare Orden'</b>, which will ask for payment and delivery "
            "details.",
        .prepareButton = "Prepare la orden",
        .emptyCartButton = "Vaciar el shopping cart",
        .returnToCatalog = "Return to Catalog",

        .mailThanks =
            "   Gracias por su orden reciente a $Owner_name. \n"
            "\n"
            "   Para su control esta reproducida a continuación. Ud. puede \n"
            "imprimirla y mantenerla como documento oficial, a menos que \n"
            "solicite una factura aparte.",
        .mailOrderNumber = "Orden Número   =   ",
        .mailProductsOrdered = "Productos ordenados:",
        .mailColumns = "Ctn   Precio   Valor   Cat. No.   Producto",
        .mailTotalPrice = "Total          ",
        .mailTax = "I.S.V          ",
        .mailDelivery = "Cargo de Flete ",
        .mailTotalPayable = "Total Pagable  ",

        .acknowledgement = "Confirmación",
        .dear = "Estimado",
        .mailSent = "Su orden fué enviada.",
        .noteOrderNumber = "Favor anotar este Número de Orden:",
        .needOrderNumber = "Necesitará el Número de Orden para hacer preguntas.",
        .dataSent = "Se enviaron los siguientes detalles:",
        .pageProductsOrdered = "Productos Ordenados:",
        .pageColumns = "Ctn   Precio   Valor   Cat.No.   Producto",
        .pageTotalPrice = "Total Price   ",
        .pageTax = "Tax on purchase",
        .pageDelivery = "Delivery Charge",
        .pageTotalPayable = "Total Pagable  ",
        .continueShopping = "Continuar Compras",

        .cartEmptyAfterOrder = "Su shopping cart está vacío !",
        .orderAlreadySent = "Su Orden ya fué enviada.",
        .cardMissing = "Falta información de Tarjeta de Crédito !",
        .cardMissingText = "Suministre los detalle de su tarjeta para proceder.",
        .payMissing = "Falta el Método de Pago !",
        .payMissingText = "Seleccione un Método de Pago para proceder.",
        .inputError = "Error en la forma de ingreso !",
        .emailMandatory = "Su E_mail es obligatoria. Por favor indicarla para proceder.",
        .priceRefused = "Pedido no aceptado",
        .itemNotListed =
            "<b>$product_html</b> no figura en nuestro catálogo a este precio y no se puede "
            "pedir así. Por favor, pídalo desde la página del catálogo, o vacíe el carro de "
            "compras y empiece de nuevo.",
        .quantityRefused =
            "<b>$product_html</b> no se puede pedir en la cantidad <b>$qty_html</b>: una "
            "cantidad es un número entero de 1 a 99999. Por favor, vuelva atrás y cámbiela, "
            "o vacíe el carro de compras y empiece de nuevo.",
        .chargesNotListed =
            "El impuesto o el flete enviado no es uno de los que nuestro catálogo ofrece para "
            "los productos de su carro. Por favor, elija el impuesto y el flete en la página "
            "del carro y prepare el pedido de nuevo.",
        .priceListMissing =
            "La lista de precios de esta tienda no se puede leer, así que por ahora no se "
            "puede añadir ni pedir ningún producto. Por favor, inténtelo más tarde.",

        .orderFormTitle = "Forma de Pedido",
        .itemsOrderedNote =
            "Los siguientes items serán ordenados cuando pulse <b>'Send the "
            "order'.<br></b>",
        .cannotAlterNote =
            "<b>Nota:</b> Ud no puede alterar la orden en esta página. Por favor retroceda la "
            "página para hacerlo.",
        .itemsToBeOrdered = "Items a ser ordenados",
        .formQty = "Qty",
        .formUnitPrice = "Unit Price($currency)",
        .formTotal = "Total($currency)",
        .formCatalogNo = "Catalog No.",
        .formProducts = "Products",
        .orderFormEmpty = "Su shopping cart está vacío.",
        .formSummary = "Resumen",
        .formTotalPrice = "Total price",
        .formTotalPayable = "Total a pagar",
        .fillDetails =
            "Recuerde llenar los datos de cliente y facturación más abajo. Los Items marcados "
            "con  asterisco (*) son obligatorios.",
        .customerDetails = "Datos del Cliente",
        .nameLabel = "Nombre           ",
        .emailLabel = "Dirección Email ",
        .organisationLabel = "Organización     ",
        .homepageLabel = "Homepage         ",
        .addressLabel = "Dirección Postal ",
        .billingDetails = "Datos de Factura",
        .paymentMethod = "Método de Pago",
        .creditCardDetails = "Tarjeta de Crédito",
        .forCardOnly = "Solamente para pagar con T.C.",
        .cardType = "Tipo de Tarjeta",
        .cardNumberLabel = "Número T.C. ",
        .cardholderLabel = "Nombre      ",
        .expiryLabel = "Fecha Exp.  ",
        .feedback = "Feedback",
        .comments = "Comentarios",
        .existingCustomer = "¿Es Ud. cliente actualmente?",
        .yes = "Si",
        .no = "No",
        .findUs = "¿Cómo supo de nosotros?",
        .mandatoryItems = "Items Obligatorios",
        .sendButton = "Send the order",
        .resetButton = "Reset",
        .returnToCatalogForm = "Continuar Shopping",

        .recordWarning =
            "<H1>Advertencia: Error al registrar la orden.</H1>\n"
            "Error al escribir en $dbsfilename.<br>\n"
            "El directorio no existe o faltan privilegios.<br>\n"
            "Si Ud. es el dueño, cree el directorio y fije su protección \n"
            " de modo que solo el usuario del servidor web pueda escribir en él, p.ej. "
            "<em>chmod 700 $ordersDir</em> como ese usuario<p>\n"
            "\n"
            "Si Ud. no es el dueño de esta forma de pedido, por favor escriba \n"
            "a <A Href=mailto:$Owner_email>$Owner_email</A> para notificar el error. <p>\n"
            "<b>Nota:</b> Este error no es fatal. La orden será enviada igualmente al dueño. "
            "<p>",
        .orderNotTraced =
            "<Center><h1>Error al buscar la orden !</h1></Center>\n"
            "<Font Color=Red><h2>La orden [$orderNo_html] no pudo ser "
            "encontrada.</Font></h2>\n"
            "Razones posibles:\n"
            "<Ul>\n"
            "<Li>La orden ya fué procesada y despachada.\n"
            "<Li>Orden cancelada.\n"
            "<Li>Número de Orden incorrecto.\n"
            "</Ul>\n"
            "Por favor escriba a <A Href=mailto:$Enquiry_email>$Enquiry_email</A> indicando su "
            "Número de Orden.<p>",
        .orderMismatch =
            "<Center><h1>Error al validar los detalles de la orden</h1></Center>\n"
            "El Número de Orden y la dirección E_mail no coinciden. Por favor intente de nuevo "
            "o escriba a <A href=mailto:$Owner_email>$Owner_email</a> indicando su Número de "
            "Orden.<p>",
        .statusReportFor = "Estado de la orden",
        .statusDate = "Fecha",
        .statusStatus = "Estado",
        .statusProducts = "Productos",
        .statusAnotherOrder =
            "Número de Orden <INPUT SIZE=30 NAME=orderNo> E_mail <INPUT SIZE=30 "
            "NAME=User_email>\n"
            "<Input Type=Submit Value=\"Consultar otra orden\">",
        .statusNotOnline =
            "<Center><h1>Estado de la orden</h1></Center>\n"
            "El estado de una orden no puede consultarse en línea en esta tienda.<p>\n"
            "Por favor consulte a la tienda indicando su número de orden: $contact<p>",
        .contactEmail = "E_mail",
        .contactPhone = "Teléfono",
        .contactFax = "Fax",
        .ordersDirMissing =
            "<Center><H1>No se puede crear el directorio de ordenes ! </h1></Center>\n"
            "El directorio para los registros de ordenes, <b>$ordersDir</b>, no existe y este "
            "script no puede crearlo.<p>\n"
            "<Ol>\n"
            "<LI> Entre a su servidor web y cambie al directorio raíz de su sitio web\n"
            "<LI> Cree el directorio (p.ej. 'mkdir Zqv')\n"
            "<LI> Permita que solo el usuario del servidor web escriba en él (p.ej. 'chmod 700 "
            "Zqv' como ese usuario)\n"
            "<LI> Averigüe su ruta completa (p.ej. 'cd Zqv; pwd')\n"
            "<LI> Vuelva a crear el CGI, indicando esa ruta completa en 'Directory for orders "
            "records'\n"
            "</Ol>",
        .tmpDirMissing =
            "<Center><H1>El directorio temporal no existe y no se puede crear ! "
            "</h1></Center>\n"
            "El directorio <b>$tmpDir</b>, que guarda los carros de los navegadores sin "
            "cookies, no existe y este script no puede crearlo.<p>\n"
            "<Ol>\n"
            "<LI> Entre a su servidor web y cambie al directorio superior (p.ej. 'cd /; cd "
            "www/Zqv' )\n"
            "<LI> Créelo y permita que solo el usuario del servidor web escriba en él (p.ej. "
            "'mkdir tmp; chmod 700 tmp' como ese usuario)\n"
            "</Ol>",

        .requestRefusedHeading = "Error al procesar los datos.",
        .postOnly =
            "Esta dirección sólo responde a los formularios de las páginas de la tienda. Por "
            "favor, utilice las páginas del catálogo de la tienda.",
        .badLength = "La longitud de la petición no es un número.",
        .tooLarge =
            "La petición es mayor que cualquier formulario de esta tienda. No se ha leído nada de "
            "ella.",
        .unknownAction = "La petición no nombra ninguna acción del carrito de esta tienda.",
        .notAVendor = "E_mail de vendedor no válido. No es un vendedor de esta tienda.",
        .userAddressNotSingle = "E_mail de usuario no válido. Sólo se admite una dirección simple.",
        .fieldTooLong =
            "El campo $field_html contiene más de $limit caracteres. Por favor, acórtelo y envíe "
            "el pedido de nuevo; no se ha enviado nada.",
        .acknowledgementHeld =
            "La tienda ha recibido muchos pedidos en esta hora: el correo con su copia del pedido "
            "llegará más tarde.",
        .ordersFolderServed =
            "<H1>Aviso: El pedido no se ha registrado.</H1>\n"
            "La carpeta de los registros de pedidos está dentro de la raíz de documentos del "
            "servidor web, que los entregaría a cualquiera que los pida. Si usted es el "
            "propietario, cree de nuevo el CGI con una carpeta de pedidos fuera de la raíz de "
            "documentos.<p>\n"
            "<b>Nota:</b> El pedido se enviará de todos modos al propietario. <p>",
        .outOfStock = "Lo sentimos, $product_html está agotado y no se puede añadir al carrito.",
    };
}

}  // namespace trolvane
