#include "cgi/cart_script_options.h"

namespace trolvane {

namespace {

std::vector<std::string> entries(const EntryArray& names) {
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (name.empty())
            break;
        out.push_back(name);
    }
    return out;
}

std::vector<ChargeOption> chargeOptions(const EntryArray& names, const EntryArray& charges) {
    std::vector<ChargeOption> out;
    for (int k = 0; k < kListEntries && !names[k].empty(); ++k)
        out.push_back({names[k], charges[k]});
    return out;
}

NtMailer ntMailer(const std::string& program) {
    if (program.empty() || program == "postmail")
        return NtMailer::Postmail;
    if (program == "blat")
        return NtMailer::Blat;
    return NtMailer::Other;
}

std::optional<std::string> when(bool on, const std::string& value) {
    return on ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

CartScriptOptions cartScriptOptions(const Settings& s) {
    return {
        .server = s.webServer,
        .language = s.language,
        .perlProgram = s.PerlProgram,
        .unixMailProgram = s.UnixMailProgram,
        .ntMailer = ntMailer(s.NTMailProgram),
        .ntMailProgram = s.NTMailProgram,
        .smtpServer = s.SMTPMail_Server,
        .cgiFileName = s.cgiFileName,
        .currencySymbol = s.currencySymbol,
        .ownerName = s.Owner_name,
        .orderEmail = s.OrderEmail,
        .enquiryEmail = s.QueryEmail,
        .subjectToOwner = s.Form_subject_owner,
        .subjectToCustomer = s.Form_subject_user,
        .ordersDir = s.ordersDir,
        .recordOrders = s.recordOrders,
        .checkPrices = s.checkPrices,
        .showCatalogueNumbers = !s.hideCatNoDisplay,
        .calcTax = s.calcTax,
        .showDelivery = s.showDelivery,
        .taxOptions = chargeOptions(s.taxCategories, s.taxCharges),
        .deliveryOptions = chargeOptions(s.deliveryMethods, s.deliveryCharges),
        .paymentMethods = entries(s.paymentMethods),
        .offerCards = s.creditCards,
        .cardTypes = entries(s.cardTypes),
        .showCartEachTime = s.display_table_each_time,
        .acknowledgement = when(s.displayAckScreen, s.Acknowledgement),
        .showMailContents = s.displayMailContents,
        .thankYouNoteFile = when(s.mailThankYouNote, s.ackMsgFileName),
        .collectedOrdersFile = when(s.cumulText, s.cumulTextFile),
        .refreshUrl = when(s.pageRefresh, s.refreshHTML),
    };
}

}  // namespace trolvane
