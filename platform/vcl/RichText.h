// The rich-text reader of the rich edit: the text a rich edit holds once an
// RTF document is loaded into it.
//
// What shows: the characters of the document's body; \par, \sect, \page and
// \row as paragraph breaks and \line as a line break (both CR LF); \tab and
// \cell as a tab; \uN (negative N counts from 65536), after which the \ucN
// replacement characters are skipped (a brace ends the skipping); \'hh
// decoded through the code page of the current font's character set, else
// through the document's (\ansicpg, or \ansi, \mac, \pc, \pca; 1252 when none
// is named; UTF-8 for a "{\urtf" document), consecutive bytes together so
// that double-byte characters read whole; the escaped \\ \{ \}; \~ (no-break
// space), \- (soft hyphen), \_ (no-break hyphen) and the named punctuation
// (\emdash, \lquote, \bullet and their kin). Literal characters beyond ASCII
// are taken as they stand: the text is already UTF-16.
//
// What does not show: groups marked ignorable with \*, the font table (read
// only for its character sets), the colour table, style sheet, document
// information, pictures, headers and footers, field instructions, bookmarks,
// bullet texts and similar destinations; the data of \binN; control words the
// reader does not know; the document's own CR, LF and other control
// characters (a tab stays). The last paragraph break of the document is its
// end mark, not text, so "Hello\par}" reads as "Hello".
//
// Invariants: reading never fails and never recurses (open groups are a stack
// on the heap); braces that do not balance and an input that ends early give
// the text read so far; text after the group that closes the document is
// ignored.
#pragma once

#include "SysTypes.h"

WideString ReadRichText(WideStringView Rtf);
