// Perl routines that the cart script and the administration script both carry,
// written from one place so that both decode, escape and mail alike. Each write…
// function writes one routine (or a run of them) followed by an empty line.
#pragma once

#include <string_view>

#include "core/emitter.h"

namespace trolvane::perl {

// The opening lines of a script's do_main, not a routine of their own: read the request body
// into $in, decoded by reformat, or end the request when the body's length is not sound.
void writeReadBody(Emitter& out);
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
// The archive of handled orders that the administration script keeps in the orders directory.
inline constexpr std::string_view kOrdersArchiveFile = "orders.txt";

// IsOrderName: whether a name can be an order's file in the orders directory; the
// administration script's own files there never are.
void writeIsOrderName(Emitter& out);
// CreateOrdersDir: makes the orders directory, closed to other users where it can
// be and to web browsers on Apache servers.
void writeCreateOrdersDir(Emitter& out);

}  // namespace trolvane::perl
