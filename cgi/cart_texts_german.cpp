// The German texts, written here in UTF-8; the registry holds them in Windows-1252.
// Words the German script keeps in English stand in English here too.
#include "cgi/cart_text_tables.h"

namespace trolvane {

// Returns the table in UTF-8, so it has to be converted before it serves as the Windows-1252 text
// that CartTexts describes. Without that step the "ü" of "Zurück" would go out as two bytes, and a
// browser reading the page as Windows-1252 would show two wrong characters for it. The compiler
// must take this source as UTF-8 and keep its narrow strings in UTF-8, or the conversion starts
// from the wrong bytes. A new text may use only characters that Windows-1252 has, such as "ä",
// "ö", "ü" and "ß", because others have no byte to become.
CartTexts germanCartTexts() {
    // Pad labels by letters, not by the bytes of this source: "Gültig bis" is 10 letters plus 4
    // spaces, which makes 15 bytes here but 14 in Windows-1252, level with "Kartennummer" and its
    // 2 spaces. Names after a dollar sign, and the input names orderNo and User_email in
    // statusAnotherOrder, are identifiers and not words, so they stay the same as in the English
    // table. The range 1 to 99999 in quantityRefused is written out as plain text, unlike $limit
    // in fieldTooLong, so a new range has to be entered by hand in both tables.
    return {
        .cartTitle = "Der Inhalt Ihres Einkaufswagens",
        .contents = "Inhalt",
        .cartQty = "Anzahl",
        .cartUnitPrice = "Einzelpreis($currency)",
        .cartUnitPriceNoCatNo = "Einzelpreis($currency)",
        .cartTotal = "Total($currency)",
        .cartCatalogNo = "Katalognr.!",
        .cartProducts = "Produkte",
        .grandTotal = "Gesamtpreis",
        .chargesExtra = "(Note: Tax and delivery charges extra.)",
        .deliveryExtra = "(Hinweis: zuzüglich Versandkosten.)",
        .changeQuantity =
            "Hier können Sie die Anzahl der bestellten Artikel verändern <b>delete</b> oder "
            "auf (0) setzen. <b>'Aktualisieren'</b> button.",
        .updateButton = "Aktualisieren",
        .cartEmpty = "Ihr Einkaufswagen ist leer!",
        .returnToCatalogEmpty = "Zurück zum Katalog",
        .summary = "Zusammenfassung",
        .totalPriceCell = "Gesamtpreis ",
        .salesTax = "Steuer",
        .taxIncluded = "Enthaltene Steuer",
        .taxOnNet = "auf netto",
        .deliveryCell = "Fracht",
        .totalPayable = "Gesamtpreis",
        .taxAndDelivery = "Steuer und Fracht",
        .taxCategories = "Tax categories",
        .taxAsPreviouslySelected = "Steuersätze",
        .deliveryMethod = "Steuer",
        .deliveryAsPreviouslySelected = "Steuersätze",
        .changeTaxAndDelivery =
            "Sie können die Steuer und Lieferart ändern. Wenn Ihre Bestellung fertig "
            "ist,klicken <b>'Bestellen '</b>, Sie werden nach der Zahlungsart und weiteren "
            "Lieferdetails gefragt.",
        .prepareButton = "Bestellen",
        .emptyCartButton = "Einkaufswagen leeren",
        .returnToCatalog = "Weiter Einkaufen",

        .mailThanks =
            "   Danke für Ihre Bestellung. Alle Artikel sind hier nochmal aufgelistet. \n"
            "\n"
            "   Sie hören von uns.\n"
            "\n"
            "eine Offizielle Rechnung drucken ,oder\n"
            "eine seperate Rechnung angefordern.",
        .mailOrderNumber = "Bestellnummer   =   ",
        .mailProductsOrdered = "Bestellte Produkte:",
        .mailColumns = "Anzahl   Preis   Total   Kat.Nr.   Produkt",
        .mailTotalPrice = "Summe ",
        .mailTax = "Steuer",
        .mailDelivery = "Fracht",
        .mailTotalPayable = "Gesamtsumme  ",

        .acknowledgement = "Auftragsbestätigung",
        .dear = "Liebe/r",
        .mailSent = "Ihre Bestellung wurde gesendet.",
        .noteOrderNumber = "Bitte notieren Sie sich die Bestellnummer:",
        .needOrderNumber = "Sie benötigen die Bestellnummer für Anfragen.",
        .dataSent = "Folgende Bestellung haben Sie aufgegeben:",
        .pageProductsOrdered = "Bestellung:",
        .pageColumns = "Anzahl   Preis   Total   Kat.Nr.   Produkt",
        .pageTotalPrice = "Summe   ",
        .pageTax = "Steuer",
        .pageDelivery = "Fracht",
        .pageTotalPayable = "Gesamtpreis  ",
        .continueShopping = "Zurück zum Katalog",

        .cartEmptyAfterOrder = "Ihr Einkaufswagen ist leer!",
        .orderAlreadySent = "Ihre Bestellung ist gesendet worden!",
        .cardMissing = "Kreditkartenangaben vergessen !",
        .cardMissingText = "Bitte füllen Sie die Felder aus.",
        .payMissing = "Zahlungsart vergessen !",
        .payMissingText = "Bitte wählen Sie eine Zahlungsart.",
        .inputError = "Fehler bei der Eingabe",
        .emailMandatory = "Ihre E_mail Adresse ist unbedingt erforderlich.",
        .priceRefused = "Bestellung nicht angenommen",
        .itemNotListed =
            "<b>$product_html</b> ist zu diesem Preis nicht in unserem Katalog und kann so "
            "nicht bestellt werden. Bitte bestellen Sie den Artikel über die Katalogseite, "
            "oder leeren Sie den Einkaufswagen und beginnen Sie neu.",
        .quantityRefused =
            "<b>$product_html</b> kann nicht in der Menge <b>$qty_html</b> bestellt werden: "
            "eine Menge ist eine ganze Zahl von 1 bis 99999. Bitte gehen Sie zurück und ändern "
            "Sie sie, oder leeren Sie den Einkaufswagen und beginnen Sie neu.",
        .chargesNotListed =
            "Der gesendete Steuersatz oder die Frachtkosten gehören nicht zu den Artikeln in "
            "Ihrem Einkaufswagen. Bitte wählen Sie Steuer und Fracht im Einkaufswagen und "
            "bestellen Sie erneut.",
        .priceListMissing =
            "Die Preisliste dieses Geschäfts kann nicht gelesen werden. Zur Zeit kann nichts "
            "in den Einkaufswagen gelegt oder bestellt werden. Bitte versuchen Sie es später "
            "noch einmal.",

        .orderFormTitle = "Bestellformular",
        .itemsOrderedNote = "Folgend Artikel werden Sie bestellen. <b>'Bestellen'.<br></b>",
        .cannotAlterNote =
            "<b>Note:</b> Auf dieser Seite können Sie die Bestellung nicht ändern. Gehen Sie "
            "eine Seite zurück.",
        .itemsToBeOrdered = "Folgende Artikel haben Sie bestellt",
        .formQty = "Anzahl",
        .formUnitPrice = "Preis($currency)",
        .formTotal = "Total($currency)",
        .formCatalogNo = "Katalognr.",
        .formProducts = "Produkte",
        .orderFormEmpty = "Ihr Einkaufswagen ist leer! ",
        .formSummary = "Summe",
        .formTotalPrice = "Gesamtpreis",
        .formTotalPayable = "Gesamtpreis",
        .fillDetails =
            "Bitte füllen Sie alle Felder aus. Die mit dem Stern (*) müssen ausgefüllt werden.",
        .customerDetails = "Kunden Angaben",
        .nameLabel = "Name           ",
        .emailLabel = "Email Addresse",
        .organisationLabel = "Firma          ",
        .homepageLabel = "Homepage       ",
        .addressLabel = "Post Adresse",
        .billingDetails = "Rechnungsdetails",
        .paymentMethod = "Zahlungsart",
        .creditCardDetails = "Kreditkarten Details",
        .forCardOnly = "Nur falls Sie mit Kreditkarte bezahlen",
        .cardType = "Kartentyp",
        .cardNumberLabel = "Kartennummer  ",
        .cardholderLabel = "Karteninhaber ",
        .expiryLabel = "Gültig bis    ",
        .feedback = "Antwort",
        .comments = "Kommentar",
        .existingCustomer = "Sind Sie schon Kunde?",
        .yes = "Yes",
        .no = "No",
        .findUs = "Wie haben Sie uns gefunden?",
        .mandatoryItems = "Unbedingt ausfüllen!",
        .sendButton = "Bestellung senden",
        .resetButton = "Reset",
        .returnToCatalogForm = "Zurück zum Katalog",

        .recordWarning =
            "<H1>Warnung: Fehler beim Aufzeichnen der Bestellung.</H1>\n"
            "Fehler beim Schreiben in $dbsfilename.<br>\n"
            "Das Verzeichnis fehlt oder die Rechte reichen nicht aus.<br>\n"
            "Wenn Sie der Besitzer sind, legen Sie bitte das Verzeichnis an und setzen Sie "
            "seinen Schutz \n"
            " so, dass nur der Benutzer des Web-Servers darin schreiben kann, z.B. <em>chmod 700 "
            "$ordersDir</em> als dieser Benutzer<p>\n"
            "\n"
            "Wenn Sie nicht der Besitzer dieses Bestellformulars sind, schreiben Sie bitte \n"
            "an <A Href=mailto:$Owner_email>$Owner_email</A>, um den Fehler zu melden. <p>\n"
            "<b>Bitte beachten:</b> Dieser Fehler ist nicht schwerwiegend. Die Bestellung wird "
            "trotzdem an den Besitzer gesendet. <p>",
        .orderNotTraced =
            "<Center><h1>Die Bestellung wurde nicht gefunden !</h1></Center>\n"
            "<Font Color=Red><h2>Die Bestellung [$orderNo_html] konnte nicht gefunden "
            "werden.</Font></h2>\n"
            "Mögliche Gründe:\n"
            "<Ul>\n"
            "<Li>Die Bestellung wurde bereits bearbeitet und geliefert.\n"
            "<Li>Die Bestellung wurde storniert.\n"
            "<Li>Die Bestellnummer ist falsch.\n"
            "</Ul>\n"
            "Bitte schreiben Sie an <A Href=mailto:$Enquiry_email>$Enquiry_email</A> und nennen "
            "Sie Ihre Bestellnummer.<p>",
        .orderMismatch =
            "<Center><h1>Fehler bei der Prüfung der Bestelldaten</h1></Center>\n"
            "Bestellnummer und E_mail Adresse passen nicht zusammen. Bitte versuchen Sie es "
            "noch einmal oder schreiben Sie an <A href=mailto:$Owner_email>$Owner_email</a> "
            "mit Ihrer Bestellnummer.<p>",
        .statusReportFor = "Stand der Bestellung",
        .statusDate = "Datum",
        .statusStatus = "Stand",
        .statusProducts = "Produkte",
        .statusAnotherOrder =
            "Bestellnummer <INPUT SIZE=30 NAME=orderNo> E_mail <INPUT SIZE=30 NAME=User_email>\n"
            "<Input Type=Submit Value=\"Andere Bestellung prüfen\">",
        .statusNotOnline =
            "<Center><h1>Bestellstatus</h1></Center>\n"
            "Der Status einer Bestellung kann in diesem Shop nicht online abgefragt werden.<p>\n"
            "Bitte fragen Sie den Shop unter Angabe Ihrer Bestellnummer: $contact<p>",
        .contactEmail = "E-Mail",
        .contactPhone = "Telefon",
        .contactFax = "Fax",
        .ordersDirMissing =
            "<Center><H1>Das Bestellverzeichnis kann nicht angelegt werden ! </h1></Center>\n"
            "Das Verzeichnis für die Bestellungen, <b>$ordersDir</b>, fehlt, und dieses Skript "
            "kann es nicht anlegen.<p>\n"
            "<Ol>\n"
            "<LI> Melden Sie sich am Web-Server an und wechseln Sie in das Hauptverzeichnis "
            "Ihrer Web-Site\n"
            "<LI> Legen Sie das Verzeichnis an (z.B. 'mkdir Zqv')\n"
            "<LI> Erlauben Sie nur dem Benutzer des Web-Servers, darin zu schreiben (z.B. "
            "'chmod 700 Zqv' als dieser Benutzer)\n"
            "<LI> Ermitteln Sie seinen vollen Pfad (z.B. 'cd Zqv; pwd')\n"
            "<LI> Erstellen Sie das CGI neu und geben Sie diesen Pfad unter 'Directory for "
            "orders records' an\n"
            "</Ol>",
        .tmpDirMissing =
            "<Center><H1>Das temporäre Verzeichnis fehlt und kann nicht angelegt werden ! "
            "</h1></Center>\n"
            "Das Verzeichnis <b>$tmpDir</b>, das die Einkaufswagen von Browsern ohne Cookies "
            "aufnimmt, fehlt, und dieses Skript kann es nicht anlegen.<p>\n"
            "<Ol>\n"
            "<LI> Melden Sie sich am Web-Server an und wechseln Sie in das Verzeichnis darüber "
            "(z.B. 'cd /; cd www/Zqv' )\n"
            "<LI> Legen Sie es an und erlauben Sie nur dem Benutzer des Web-Servers, darin zu "
            "schreiben (z.B. 'mkdir tmp; chmod 700 tmp' als dieser Benutzer)\n"
            "</Ol>",

        .requestRefusedHeading = "Fehler bei der Verarbeitung der Daten.",
        .postOnly =
            "Diese Adresse beantwortet nur die Formulare der Seiten des Shops. Bitte benutzen Sie "
            "die Katalogseiten des Shops.",
        .badLength = "Die Länge der Anfrage ist keine Zahl.",
        .tooLarge =
            "Die Anfrage ist größer als jedes Formular dieses Shops. Nichts davon wurde gelesen.",
        .unknownAction = "Die Anfrage nennt keine Aktion des Warenkorbs dieses Shops.",
        .notAVendor = "Ungültige E-Mail-Adresse des Verkäufers. Kein Verkäufer dieses Shops.",
        .userAddressNotSingle = "Ungültige E-Mail-Adresse. Nur eine einfache Adresse ist erlaubt.",
        .fieldTooLong =
            "Das Feld $field_html enthält mehr als $limit Zeichen. Bitte kürzen Sie es und senden "
            "Sie die Bestellung erneut; es wurde nichts versandt.",
        .acknowledgementHeld =
            "In dieser Stunde haben den Shop viele Bestellungen erreicht: Die E-Mail mit Ihrer "
            "Kopie der Bestellung folgt später.",
        .ordersFolderServed =
            "<H1>Warnung: Die Bestellung wurde nicht gespeichert.</H1>\n"
            "Der Ordner der Bestellungen liegt im Dokumentverzeichnis des Webservers, der sie "
            "jedem ausliefern würde, der danach fragt. Wenn Sie der Inhaber sind, erstellen Sie "
            "das CGI bitte neu mit einem Bestellordner außerhalb des Dokumentverzeichnisses.<p>\n"
            "<b>Bitte beachten Sie:</b> Die Bestellung wird trotzdem an den Inhaber gesandt. <p>",
        .outOfStock =
            "Leider ist $product_html nicht vorrätig und kann nicht in den Warenkorb gelegt "
            "werden.",
    };
}

}  // namespace trolvane
