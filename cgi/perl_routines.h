// Perl routines that the cart script and the administration script both carry,
// written from one place so that both decode, escape and mail alike. Each write…
// function writes one routine (or a run of them) followed by an empty line.
#pragma once

#include <string>
#include <string_view>

#include "core/emitter.h"

namespace trolvane::perl {

// The largest request body a script reads; no form of a shop comes near it.
inline constexpr long kMaxRequestBody = 1048576;
// What RequestRefused's page says, in every language of the scripts.
inline constexpr std::string_view kPostOnly =
    "This address answers the forms of the shop's pages only. Please use the shop's catalogue "
    "pages.";
inline constexpr std::string_view kBadLength = "The length of the request is not a number.";
inline constexpr std::string_view kTooLarge =
    "The request is larger than any form of this shop sends. None of it has been read.";
inline constexpr std::string_view kUnknownAction =
    "The request names no action of this shop's cart.";
inline constexpr std::string_view kUnknownAdminAction =
    "The request names no action of this shop's administration.";

// What RequestRefused's page says, in the script's language.
struct RefusalTexts {
    std::string_view heading;
    std::string_view postOnly;
    std::string_view badLength;
    std::string_view tooLarge;
};
inline constexpr RefusalTexts kEnglishRefusals{
    .heading = "Error in processing the data.",
    .postOnly = kPostOnly,
    .badLength = kBadLength,
    .tooLarge = kTooLarge,
};

// The opening lines of a script's do_main, not a routine of their own: read the request body
// into $in, decoded by reformat, or answer with RequestRefused's page when the request is
// not a POST or its length is not sound.
void writeReadBody(Emitter& out, const RefusalTexts& texts = kEnglishRefusals);
// RequestRefused: the page, with its HTTP status, for a request a script does not carry out.
void writeRequestRefused(Emitter& out, const RefusalTexts& texts = kEnglishRefusals);
// reformat: decodes the request body ("+", "%" and two hex digits; "&" becomes "and").
void writeReformat(Emitter& out);
// Field: a field's value, taken from the decoded body in $in.
void writeField(Emitter& out);
// BetweenEquals: the text between the first and second "=" of a field or cookie piece.
void writeBetweenEquals(Emitter& out);
// CheckAddress: refuses, through the script's ErrorExit, an address the mail program
// could misread.
void writeCheckAddress(Emitter& out);
// HtmlEscape: every value from a request or a file that a page shows goes through it.
void writeHtmlEscape(Emitter& out);
// RunMailProgram: hands $buffer to a program started without a command interpreter.
void writeRunMailProgram(Emitter& out);
// ProgramOutput, find_whereis, LocatedProgram and try_othermailers: the search for
// another mail program after a failed mail (UNIX scripts). `pageStart` is what
// try_othermailers prints before its message: the header and the page's first lines
// when it may be the first output of the request, nothing when the page has begun.
void writeMailerSearch(Emitter& out, std::string_view pageStart);
// OneLine, HeaderWords, MailDate, MessageId and PlainTextBody: what the mails' header
// lines and bodies are made of. `senderAddress` is the Perl expression of the address whose
// domain the message identifiers take.
void writeMailParts(Emitter& out, std::string_view senderAddress);
// PutHeadersInMailFile: starts $buffer with a mail's header lines, names encoded.
void writePutHeadersInMailFile(Emitter& out);
// The archive of handled orders that the administration script keeps in the orders directory.
inline constexpr std::string_view kOrdersArchiveFile = "orders.txt";

// IsOrderName: whether a name can be an order's file in the orders directory; the
// administration script's own files there never are, nor the collected orders, which the
// cart keeps there under the name of `collectedOrdersFile` (default "forminp.txt").
void writeIsOrderName(Emitter& out, std::string_view collectedOrdersFile);
// CreateOrdersDir: makes the orders directory, closed to other users where it can
// be and to web browsers on Apache servers.
void writeCreateOrdersDir(Emitter& out);
// Served, OrdersGroupId and OpenPrivate: whether a directory lies where the web server
// serves files, and opening a file there readable by the owner only, never through a link.
void writeOrdersDirRoutines(Emitter& out);

// The value of the scripts' $ordersDir, as it stands between the double quotes of its line:
// a folder that begins with "/" (or a drive) as it is, any other relative to $docRoot.
std::string ordersDirValue(std::string_view folder);

}  // namespace trolvane::perl
