// Conversion between binary form streams and the text form syntax:
//
//   object ContactsForm: TContactsForm
//     Caption = 'Contacts'
//     Font.Name = 'Tahoma'
//     OnShow = FormShow
//     object OKBtn: TOrvButton
//       Caption = 'OK'#13#10'Go'
//     end
//   end
//
// A component is "object", "inherited" or "inline", its name and class (the
// name and colon may be missing), an optional child position "[n]", its
// properties and its children, then "end". Values: integers (decimal or
// "$" hexadecimal), floats (a suffix s, c or d marks single, currency in
// ten-thousandths and date), strings of quoted pieces (a doubled quote inside)
// and "#n" character codes joined by "+" across lines, identifiers (dotted
// for references), sets "[a, b]", lists "( ... )", binary data "{ hex }" and
// collections "< item ... end ... >".
//
// The text written is ASCII only: every character outside 32..127 and the
// quote itself are written as "#n". Two spaces indent each level; lines end
// with CR LF; a string longer than 64 characters starts on a new line and is
// split every 64 characters with " +". Text is read as UTF-8. A text produced
// by ObjectBinaryToText converts back to the very same bytes, and so does any
// stream TWriter writes.
#pragma once

#include "Streams.h"

class EParserError : public Exception {
public:
    using Exception::Exception;
};

// Reads one form stream from Input's position and writes its text to Output.
// A malformed stream raises EReadError.
void ObjectBinaryToText(TStream* Input, TStream* Output);
// Reads one form text from Input's position to its end and writes the binary
// form stream to Output. A malformed text raises EParserError naming the line.
void ObjectTextToBinary(TStream* Input, TStream* Output);
