// The texts are written here in UTF-8; adminTexts hands them out in Windows-1252.
#include "admin/admin_texts.h"

#include "core/encoding.h"

namespace trolvane {

namespace {

// Builds the administration script's messages in three languages and hands out the table for the
// one asked for. A function for each language fills an AdminTexts, inWindows1252 converts it once,
// and adminTexts keeps the three results for the rest of the run and picks one by language. A new
// text takes four steps: a member in AdminTexts, an entry in each language function in the order
// of the members, as designated initializers demand, and its address in the list in inWindows1252.
// An entry left out here still compiles and gives an empty string. The number of a placeholder
// means the same value in the three tables.
AdminTexts english() {
    return {
        .title = "Sales administration",
        .requestRefused = "Request refused",
        .nothingChanged = "Nothing has been changed.",
        .noOrdersDirTitle = "The orders directory is missing",
        .noOrdersDir =
            "The directory for the records of orders does not exist. No order\n"
            "has been recorded there yet, or the script was written for another "
            "directory.",
        .noOrdersDirAt =
            "The directory for the records of orders, <b>%1</b>, does not exist. No "
            "order\nhas been recorded there yet, or the script was written for "
            "another directory.",
        .postOnly =
            "This address answers the forms of the sales administration page only. "
            "Please use that page.",
        .badLength = "The length of the request is not a number.",
        .tooLarge =
            "The request is larger than any form of this shop sends. None of it has "
            "been read.",
        .ordersDirServed =
            "The folder of the order records lies inside the web server's document root, where "
            "the server would hand the records to anyone who asks for them. The orders are not "
            "recorded there. Please write the CGI files again with an orders folder outside the "
            "document root (the default is a folder beside it), and move any records to it.",
        .unknownAction = "The request names no action of this shop's administration.",
        .foreignOrigin =
            "This request came from a page of another site. Only the pages of this "
            "script may change the orders and the stock list.",
        .noMessageSent = "No message was sent to the customer.",
        .noAddress = "No message was sent to the customer: the order holds no address.",
        .mailNotTaken = "No message was sent to %1: the mail program did not take it.",
        .cannotMail = "No message was sent to the customer: this script cannot send mail.",
        .deleteFailedTitle = "Error in deleting",
        .deleteFailed =
            "The order %1 has been added to the archive, but its file, %2, could not "
            "be deleted. Delete it before archiving the order again.",
        .statusRefused = "A status may not hold a vertical bar (|) or a carriage return.",
        .catalogNumberRefused = "A catalog number may not hold a vertical bar (|) or a line break.",
        .stockStateRefused =
            "A stock state must be In Stock, Out of Stock, Shipment Waiting or "
            "Special Order Item.",
        .sessionEndedTitle = "Your session has ended",
        .sessionEnded =
            "This page was left unused for more than %1 minutes, its session began "
            "more than %2 hours ago or at another address, or it did not come from "
            "this script.\nPlease give the password again on the administration page.",
        .lockedOutTitle = "Too many wrong passwords",
        .lockedOut =
            "%1 wrong passwords have come from your address within %2 minutes, so no "
            "password from\nit is checked for %3 minutes. Please try again later.",
        .noGuardDir =
            "The sign-in records cannot be kept: the orders directory is missing or the "
            "script may not write in it.",
        .noGuardWrite =
            "The sign-in records cannot be kept: the script may not write in the orders directory.",
        .noRandom = "No session could be started: the script found no source of random numbers.",
        .signOut = "Sign out",
        .signedOutTitle = "You have signed out",
        .signedOut = "The session has ended: the pages it showed change nothing any more.",
        .backToSignIn = "Back to the sign-in page",
    };
}

// The numbered placeholders leave the word order free: mailNotTaken opens with %1 here, while the
// English sentence names the address after "sent to". What a number stands for must still match
// english(), because the script fills in the same values whatever the language. In lockedOut,
// values of 5, 10 and 30 give "5 falsche Passwörter", "innerhalb von 10 Minuten" and "30 Minuten
// lang". The four stock states stay in English inside stockStateRefused, since the message lists
// the values that are accepted and a translated name would not be one of them.
AdminTexts german() {
    return {
        .title = "Verkaufsverwaltung",
        .requestRefused = "Anfrage abgelehnt",
        .nothingChanged = "Es wurde nichts geändert.",
        .noOrdersDirTitle = "Der Ordner der Bestellungen fehlt",
        .noOrdersDir =
            "Der Ordner für die Aufzeichnungen der Bestellungen ist nicht vorhanden. "
            "Dort wurde\nnoch keine Bestellung aufgezeichnet, oder das Skript wurde "
            "für einen anderen Ordner geschrieben.",
        .noOrdersDirAt =
            "Der Ordner für die Aufzeichnungen der Bestellungen, <b>%1</b>, ist "
            "nicht vorhanden. Dort wurde\nnoch keine Bestellung aufgezeichnet, oder "
            "das Skript wurde für einen anderen Ordner geschrieben.",
        .postOnly =
            "Diese Adresse beantwortet nur die Formulare der Verkaufsverwaltungsseite. "
            "Bitte benutzen Sie diese Seite.",
        .badLength = "Die Länge der Anfrage ist keine Zahl.",
        .tooLarge =
            "Die Anfrage ist größer, als ein Formular dieses Shops sie je sendet. Nichts "
            "davon wurde gelesen.",
        .ordersDirServed =
            "Der Ordner der Bestellaufzeichnungen liegt im Dokumentenverzeichnis des Webservers, "
            "wo der Server die Aufzeichnungen jedem aushändigen würde, der danach fragt. Die "
            "Bestellungen werden dort nicht aufgezeichnet. Bitte schreiben Sie die CGI-Dateien "
            "mit einem Bestellordner außerhalb des Dokumentenverzeichnisses neu (vorgegeben ist "
            "ein Ordner daneben) und verschieben Sie vorhandene Aufzeichnungen dorthin.",
        .unknownAction = "Die Anfrage nennt keine Aktion der Verwaltung dieses Shops.",
        .foreignOrigin =
            "Diese Anfrage kam von einer Seite einer anderen Website. Nur die Seiten "
            "dieses Skripts dürfen die Bestellungen und die Lagerliste ändern.",
        .noMessageSent = "Dem Kunden wurde keine Nachricht geschickt.",
        .noAddress =
            "Dem Kunden wurde keine Nachricht geschickt: die Bestellung enthält keine Adresse.",
        .mailNotTaken =
            "An %1 wurde keine Nachricht geschickt: das Mailprogramm hat sie nicht angenommen.",
        .cannotMail =
            "Dem Kunden wurde keine Nachricht geschickt: dieses Skript kann keine Mails senden.",
        .deleteFailedTitle = "Fehler beim Löschen",
        .deleteFailed =
            "Die Bestellung %1 wurde ins Archiv aufgenommen, aber ihre Datei, %2, "
            "konnte nicht gelöscht werden. Löschen Sie sie, bevor Sie die Bestellung "
            "erneut archivieren.",
        .statusRefused =
            "Ein Status darf keinen senkrechten Strich (|) und keinen Wagenrücklauf enthalten.",
        .catalogNumberRefused =
            "Eine Katalognummer darf keinen senkrechten Strich (|) und keinen Zeilenumbruch "
            "enthalten.",
        .stockStateRefused =
            "Ein Lagerstand muss In Stock, Out of Stock, Shipment Waiting oder "
            "Special Order Item sein.",
        .sessionEndedTitle = "Ihre Sitzung ist beendet",
        .sessionEnded =
            "Diese Seite blieb länger als %1 Minuten unbenutzt, ihre Sitzung begann "
            "vor mehr als %2 Stunden oder an einer anderen Adresse, oder sie kam "
            "nicht von diesem Skript.\nBitte geben Sie das Passwort auf der "
            "Verwaltungsseite erneut ein.",
        .lockedOutTitle = "Zu viele falsche Passwörter",
        .lockedOut =
            "%1 falsche Passwörter kamen innerhalb von %2 Minuten von Ihrer Adresse, "
            "daher wird\n%3 Minuten lang kein Passwort von dort geprüft. Bitte versuchen "
            "Sie es später noch einmal.",
        .noGuardDir =
            "Die Anmeldungen können nicht aufgezeichnet werden: der Ordner der "
            "Bestellungen fehlt, oder das Skript darf nicht darin schreiben.",
        .noGuardWrite =
            "Die Anmeldungen können nicht aufgezeichnet werden: das Skript darf "
            "nicht im Ordner der Bestellungen schreiben.",
        .noRandom =
            "Es konnte keine Sitzung begonnen werden: das Skript fand keine Quelle für "
            "Zufallszahlen.",
        .signOut = "Abmelden",
        .signedOutTitle = "Sie sind abgemeldet",
        .signedOut = "Die Sitzung ist beendet: die Seiten, die sie zeigte, ändern nichts mehr.",
        .backToSignIn = "Zurück zur Anmeldeseite",
    };
}

// Adjacent literals are joined with nothing between them, so each piece ends in its own space or
// the join falls beside a "\n"; a space dropped when a line is wrapped again runs two words
// together. The "\n" belongs to the text and may stand at another word than in the other
// languages. In noOrdersDirAt the tags around %1 are markup for the page and have to survive a
// translation. In deleteFailed "archivo" is the archive and "fichero" the order's own file, so
// using one word for both would blur which of them is to be deleted.
AdminTexts spanish() {
    return {
        .title = "Administración de ventas",
        .requestRefused = "Solicitud rechazada",
        .nothingChanged = "No se ha cambiado nada.",
        .noOrdersDirTitle = "Falta la carpeta de los pedidos",
        .noOrdersDir =
            "La carpeta de los registros de pedidos no existe. Todavía no se ha "
            "registrado\nningún pedido en ella, o el script se escribió para otra "
            "carpeta.",
        .noOrdersDirAt =
            "La carpeta de los registros de pedidos, <b>%1</b>, no existe. Todavía "
            "no se ha registrado\nningún pedido en ella, o el script se escribió "
            "para otra carpeta.",
        .postOnly =
            "Esta dirección solo responde a los formularios de la página de "
            "administración de ventas. Utilice esa página.",
        .badLength = "La longitud de la solicitud no es un número.",
        .tooLarge =
            "La solicitud es más grande de lo que envía cualquier formulario de esta "
            "tienda. No se ha leído nada de ella.",
        .ordersDirServed =
            "La carpeta de los registros de pedidos está dentro de la raíz de documentos del "
            "servidor web, donde el servidor entregaría los registros a quien los pidiera. Los "
            "pedidos no se registran allí. Escriba de nuevo los archivos CGI con una carpeta de "
            "pedidos fuera de la raíz de documentos (la predeterminada es una carpeta a su lado) "
            "y mueva a ella los registros que haya.",
        .unknownAction =
            "La solicitud no nombra ninguna acción de la administración de esta "
            "tienda.",
        .foreignOrigin =
            "Esta solicitud vino de una página de otro sitio. Solo las páginas de "
            "este script pueden cambiar los pedidos y la lista de existencias.",
        .noMessageSent = "No se envió ningún mensaje al cliente.",
        .noAddress =
            "No se envió ningún mensaje al cliente: el pedido no contiene ninguna dirección.",
        .mailNotTaken = "No se envió ningún mensaje a %1: el programa de correo no lo aceptó.",
        .cannotMail = "No se envió ningún mensaje al cliente: este script no puede enviar correo.",
        .deleteFailedTitle = "Error al borrar",
        .deleteFailed =
            "El pedido %1 se ha añadido al archivo, pero su fichero, %2, no se pudo "
            "borrar. Bórrelo antes de volver a archivar el pedido.",
        .statusRefused =
            "Un estado no puede contener una barra vertical (|) ni un retorno de carro.",
        .catalogNumberRefused =
            "Un número de catálogo no puede contener una barra vertical (|) ni un salto de línea.",
        .stockStateRefused =
            "Un estado de existencias debe ser In Stock, Out of Stock, Shipment "
            "Waiting o Special Order Item.",
        .sessionEndedTitle = "Su sesión ha terminado",
        .sessionEnded =
            "Esta página estuvo sin usarse más de %1 minutos, su sesión comenzó hace "
            "más de %2 horas o en otra dirección, o no vino de este script.\nVuelva a "
            "dar la contraseña en la página de administración.",
        .lockedOutTitle = "Demasiadas contraseñas incorrectas",
        .lockedOut =
            "Han llegado %1 contraseñas incorrectas desde su dirección en %2 minutos, "
            "así que no se\ncomprueba ninguna contraseña de ella durante %3 minutos. "
            "Inténtelo más tarde.",
        .noGuardDir =
            "No se pueden guardar los registros de acceso: falta la carpeta de los "
            "pedidos o el script no puede escribir en ella.",
        .noGuardWrite =
            "No se pueden guardar los registros de acceso: el script no puede "
            "escribir en la carpeta de los pedidos.",
        .noRandom =
            "No se pudo iniciar ninguna sesión: el script no encontró ninguna fuente de "
            "números aleatorios.",
        .signOut = "Cerrar la sesión",
        .signedOutTitle = "Ha cerrado la sesión",
        .signedOut = "La sesión ha terminado: las páginas que mostró ya no cambian nada.",
        .backToSignIn = "Volver a la página de acceso",
    };
}

// Works on its own copy, taken by value, and overwrites each text in place. The "ä" of "geändert"
// goes in as the two bytes C3 A4 and comes out as the single byte E4, so a converted text can be
// shorter than its source. ASCII has the same bytes in both encodings, which leaves the English
// table, the placeholders and the tags as they were. Convert a table once only: after the first
// pass a lone E4 is no longer UTF-8, and a second pass would misread it.
AdminTexts inWindows1252(AdminTexts texts) {
    // The members are listed by hand because C++ offers no loop over the fields of a struct. A
    // text missing from this list still compiles and stays in UTF-8: a German "ü" would then reach
    // a Windows-1252 page as the two characters "Ã¼". The English table would not show the
    // omission, as it holds ASCII only, so check a new text in German or Spanish. The pointers
    // lead into the local copy and are used only inside the loop.
    for (std::string* text : {&texts.title,
                              &texts.requestRefused,
                              &texts.nothingChanged,
                              &texts.noOrdersDirTitle,
                              &texts.noOrdersDir,
                              &texts.noOrdersDirAt,
                              &texts.postOnly,
                              &texts.badLength,
                              &texts.tooLarge,
                              &texts.ordersDirServed,
                              &texts.unknownAction,
                              &texts.foreignOrigin,
                              &texts.noMessageSent,
                              &texts.noAddress,
                              &texts.mailNotTaken,
                              &texts.cannotMail,
                              &texts.deleteFailedTitle,
                              &texts.deleteFailed,
                              &texts.statusRefused,
                              &texts.catalogNumberRefused,
                              &texts.stockStateRefused,
                              &texts.sessionEndedTitle,
                              &texts.sessionEnded,
                              &texts.lockedOutTitle,
                              &texts.lockedOut,
                              &texts.noGuardDir,
                              &texts.noGuardWrite,
                              &texts.noRandom,
                              &texts.signOut,
                              &texts.signedOutTitle,
                              &texts.signedOut,
                              &texts.backToSignIn})
        *text = utf8ToCp1252(*text);
    // Returning a by-value parameter moves it, so the converted strings are handed over without
    // another copy. The pointers of the loop above are no longer in use by then.
    return texts;
}

}  // namespace

// Returns a reference to a table that lives until the program ends, so a caller may keep it:
// ScriptWriter holds its texts as such a reference. The first call builds and converts all three
// tables, whichever language it asks for; later calls only pick one. The language is an argument
// of each call and is not remembered, so two calls with different languages give two tables that
// stay valid side by side.
const AdminTexts& adminTexts(Language language) {
    // The places in this array are fixed by the switch below: 0 is English, 1 German and 2
    // Spanish. Add a further language at the end, or the numbers in the switch have to move with
    // it. Being static, the array is initialized once, and the language guarantees this even when
    // two threads make the first call together. As a plain local it would be gone on return and
    // leave the caller with a dangling reference.
    static const AdminTexts tables[] = {inWindows1252(english()), inWindows1252(german()),
                                        inWindows1252(spanish())};
    // There is no default label, so a compiler that checks switches over enumerations can point
    // here when Language gains a value. A default would hide that, and the new language would
    // quietly be served in English.
    switch (language) {
        case Language::German:
            return tables[1];
        case Language::Spanish:
            return tables[2];
        // English leaves the switch and shares the return below it, instead of having a return of
        // its own.
        case Language::English:
            break;
    }
    // Reached for English and for a value that matches no case, so the function returns a table on
    // every path and English is the fallback.
    return tables[0];
}

}  // namespace trolvane
