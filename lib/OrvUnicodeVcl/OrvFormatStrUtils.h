// Format strings of the formatter ("%d", "%1:s", "%-*.*f"): their canonical
// form, their argument types, the check that a translated message takes the
// same arguments as its original, and the pre-formatting of floating-point
// specifiers for the wide formatter.
//
// Grammar: "%" [index ":"] ["-"] [width] ["." precision] type, index, width
// and precision being decimal numbers of at most 6 digits or "*" (index: only
// digits); type one of d u x (integer), e f g m n (floating point), p
// (pointer), s (string), in either case. "%%" and "% " are no specifiers, nor
// is a "%" at the very end.
//
// Canonical form: every specifier carries its argument index ("%s is %d"
// becomes "%0:s is %1:d"); a "*" takes an argument of its own, so "%*.*f"
// becomes "%0:*.*f" and the next implicit argument is 3.
#pragma once

#include "Format.h"
#include "OrvClasses.h"

#include <vector>

// Argument type codes.
enum TFormatArgType { fatInteger = 0, fatFloat = 1, fatPointer = 2, fatString = 3 };

// One parse of a format text.
class TFormatStrParser : public TObject {
public:
    explicit TFormatStrParser(const WideString& Format);

    // Copies the text up to the next "%" into the parsed text; false when no
    // "%" is left (the rest of the text is then copied and the cursor stands
    // at the end).
    bool CopyToNextPercent();
    // Parses at the "%" under the cursor, appending what it consumes (with the
    // index it implies) to the parsed text; false for "%%", "% " or a final
    // "%". A malformed specifier raises EOrvGeneralError
    // "Invalid Format Specifier: %s".
    bool ParseFormatSpecifier();

    WideString ParsedText() const { return FParsed.Value(); }
    void ClearParsedText() { FParsed.Clear(); }
    int LastIndex() const { return FLastIndex; }
    int ExplicitCount() const { return FExplicitCount; }
    int ImplicitCount() const { return FImplicitCount; }

private:
    WideChar Current() const { return FFormat[FCursor]; } // U+0000 at the end
    void Consume();
    // Consumes at most 6 digits; a seventh is a malformed specifier.
    bool ConsumeDigits();
    void TakeImplicitArgument();
    [[noreturn]] void Invalid() const;

    WideString FFormat;
    std::size_t FCursor = 0;
    TBufferedWideString FParsed;
    int FLastIndex = -1;
    int FExplicitCount = 0;
    int FImplicitCount = 0;
};

// One entry of a type list: the canonical specifier that takes the argument
// (empty when none does) and its type code (0 when none does).
struct TFormatArgEntry {
    WideString Text;
    int TypeCode = 0;
};

WideString GetCanonicalFormatStr(const WideString& Format);
// Clears List and adds the canonical text of every specifier, in order.
void GetFormatArgs(const WideString& Format, TOrvStrings* List);
// By the specifier's last character; anything else raises EOrvInternalError
// "Internal Error: Unexpected format type (%s)".
int GetFormatSpecifierType(const WideString& Specifier);
// Returns when both formats take the same argument types at the same indexes;
// otherwise raises EOrvGeneralError "Number of format specifiers do not
// match." or "Argument types for index %d do not match. (%s <> %s)".
void CompareFormatStrings(const WideString& Format1, const WideString& Format2);
// Formats every floating-point specifier on its own and puts its text in its
// place; the other specifiers stay, carrying their indexes. Settings null
// means the global FormatSettings.
WideString ReplaceFloatingArgumentsInFormatString(const WideString& Format, TVarRecs Args,
                                                  const TFormatSettings* Settings);

// The number between "%" and ":", -1 when there is no ":".
int GetExplicitIndex(const WideString& Specifier);
// The highest index the specifiers use, each taking its explicit index or
// the previous one + 1 (-1 before the first).
int GetMaxIndex(TOrvStrings* Specifiers);
// Types gets one entry per index up to GetMaxIndex; two specifiers of the
// same index with different type codes raise EOrvGeneralError
// "Argument types for index %d do not match. (%s <> %s)".
void UpdateTypeList(TOrvStrings* Specifiers, std::vector<TFormatArgEntry>& Types);
