// The rich text of the rich edit: RTF read into a document of paragraphs
// and formatted runs, the document written back as RTF, and the plain text
// a rich edit shows for an RTF document.
//
// What shows: the characters of the document's body; \par, \sect, \page and
// \row end a paragraph and \line is a line break inside one (U+000B in a
// run, CR LF in the plain text); \tab and \cell as a tab; \uN (negative N
// counts from 65536), after which the \ucN replacement characters are
// skipped (a brace ends the skipping); \'hh decoded through the code page of
// the current font's character set, else through the document's (\ansicpg,
// or \ansi, \mac, \pc, \pca; 1252 when none is named; UTF-8 for a "{\urtf"
// document), consecutive bytes together so that double-byte characters read
// whole; the escaped \\ \{ \}; \~ (no-break space), \- (soft hyphen), \_
// (no-break hyphen) and the named punctuation (\emdash, \lquote, \bullet and
// their kin). Literal characters beyond ASCII are taken as they stand: the
// text is already UTF-16. A field's result shows; a HYPERLINK field makes
// its result a link to the field's address.
//
// What is kept of the formatting: per run the font (by name), size, bold,
// italic, underline, strike-out, colour and link; per paragraph the
// alignment, a bullet (\pnlvlblt) and the left, right and first-line
// indents. Everything else (styles, tables, pictures, headers, document
// information, bullet texts, groups marked ignorable with \* whose
// destination is unknown, \binN data, unknown control words, the document's
// own CR, LF and other control characters) is read past.
//
// The last paragraph break of the document is its end mark, not a
// paragraph, so "Hello\par}" is one paragraph; a document always has at
// least one paragraph.
//
// Invariants: reading never fails and never recurses (open groups are a stack
// on the heap, at most kRichTextMaxDepth deep; deeper groups share the state
// of the deepest); braces that do not balance and an input that ends early
// give what was read so far; text after the group that closes the document
// is ignored; the font and colour tables, font names and field instructions
// are bounded, so memory grows with the text only. Runs are normalised:
// none is empty and no two neighbours of a paragraph have the same format.
// Writing is exact: reading what WriteRichDocument wrote gives the same
// document, for every document the reader can give.
#pragma once

#include "SysTypes.h"

#include <cstdint>
#include <vector>

inline constexpr std::size_t kRichTextMaxDepth = 256;

enum class TRichAlignment { Left, Center, Right, Justify };

struct TRichCharFormat {
    WideString FontName;    // empty: the control's font
    int SizeHalfPoints = 0; // 0: the control's size
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    std::int32_t Color = -1; // 0x00BBGGRR; -1: the control's colour
    WideString Link;         // the address a link leads to; empty: no link
    friend bool operator==(const TRichCharFormat&, const TRichCharFormat&) = default;
};

struct TRichRun {
    WideString Text;
    TRichCharFormat Format;
    friend bool operator==(const TRichRun&, const TRichRun&) = default;
};

struct TRichParaFormat {
    TRichAlignment Alignment = TRichAlignment::Left;
    bool Bullet = false;
    int LeftIndent = 0; // twips
    int RightIndent = 0;
    int FirstIndent = 0; // relative to the left indent
    friend bool operator==(const TRichParaFormat&, const TRichParaFormat&) = default;
};

struct TRichParagraph {
    TRichParaFormat Format;
    std::vector<TRichRun> Runs;
    // Appends Text in Format, merging it into the last run when that has the
    // same format.
    void Append(WideStringView Text, const TRichCharFormat& Format);
    friend bool operator==(const TRichParagraph&, const TRichParagraph&) = default;
};

struct TRichDocument {
    std::vector<TRichParagraph> Paragraphs;
    // The text as a rich edit's Text shows it: paragraphs and line breaks as
    // CR LF.
    WideString PlainText() const;
    friend bool operator==(const TRichDocument&, const TRichDocument&) = default;
};

TRichDocument ReadRichDocument(WideStringView Rtf);
// ReadRichDocument(Rtf).PlainText().
WideString ReadRichText(WideStringView Rtf);

// The document as RTF (ASCII only): characters of CodePage as \'hh, every
// other character as \uN.
WideString WriteRichDocument(const TRichDocument& Document, Cardinal CodePage = 1252);
