/*
 * Turns the outcome of writing a price list into the sentences shown to the owner, each naming the
 * list's file.
 */
#include "forms/price_list_note.h"

#include "core/encoding.h"

namespace trolvane {

std::string priceListNote(const catalogue::PriceListOutcome& list) {
    // Other outcomes, a conflict or a failed write included, give an empty string; those two have
    // messages of their own below.
    if (list.write != catalogue::PriceListWrite::Written)
        return {};
    return "Price list, " + pathText(list.file) +
           ": transfer it in ASCII mode into the folder of the CGI file, which takes orders "
           "only at the prices it lists.";
}

std::string priceListNotWrittenText(const catalogue::PriceListOutcome& list) {
    return "The page has been written, but its price list, " + pathText(list.file) +
           ", could not be written. The CGI refuses the page's products until it finds them "
           "there: please check the disk and save again.";
}

std::string priceListConflictText(const catalogue::PriceListOutcome& list) {
    // The conflicts are set into the middle of the sentence after a colon, so this text suits an
    // outcome whose conflicts are filled in.
    return "The page has been written, but its price list, " + pathText(list.file) +
           ", has been kept as it was: " + catalogue::priceConflictsText(list.conflicts) +
           ". The CGI takes a product at one price only and would refuse the orders of the "
           "other page: please give it the same price on every page and save again.";
}

}  // namespace trolvane
