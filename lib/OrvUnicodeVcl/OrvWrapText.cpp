/*
 * Wraps UTF-16 text in a single pass that remembers the last place where a row may end. When a row
 * outgrows the limit, or a break already in the text is met, the row up to that place is copied
 * out and the next one starts right behind it. Characters are copied, not dropped, so break
 * characters stay at the end of their row.
 */
#include "OrvWrapText.h"

#include "OrvSysUtils.h"

TWideCharSet8 MakeCharSet8(std::string_view Characters)
{
    TWideCharSet8 Set;
    // Unsigned, so that codes from 128 up do not turn into negative indexes.
    for (unsigned char C : Characters)
        Set.set(C);
    return Set;
}

bool WideCharIn(WideChar C, const TWideCharSet8& Set)
{
    // The range check comes first because test throws for an index outside the set.
    return C <= 255 && Set.test(C);
}

WideString WideWrapText(const WideString& Line, const WideString& BreakStr, const TWideCharSet8& BreakChars,
                        int MaxCol)
{
    static const WideString LineBreak = u"\r\n";
    const auto IsQuote = [](WideChar C) { return C == u'\'' || C == u'"'; };
    // 1-based positions, as the algorithm is usually stated.
    const std::size_t LineLen = Line.size();
    const std::size_t BreakLen = BreakStr.size();
    const auto At = [&](std::size_t Pos) { return Line[Pos - 1]; };
    const auto Copy = [&](std::size_t From, std::size_t Count) {
        // substr throws for a start beyond the end, hence the check.
        return From > LineLen ? WideString() : Line.substr(From - 1, Count);
    };
    // LinePos is the start of the current row, BreakPos the last character it may end with. A
    // space in QuoteChar means outside quotes.
    std::size_t Col = 1, Pos = 1, LinePos = 1, BreakPos = 0;
    WideChar QuoteChar = u' ';
    bool ExistingBreak = false;
    WideString Result;
    while (Pos <= LineLen) {
        const WideChar C = At(Pos);
        if (BreakLen > 0 && C == BreakStr[0]) {
            if (QuoteChar == u' ') {
                ExistingBreak = Orv_WideUpperCase(Copy(Pos, BreakLen)) == Orv_WideUpperCase(BreakStr);
                if (ExistingBreak) {
                    // Moves to the last character of the break, so the row takes the whole break
                    // along and the step below passes it.
                    Pos += BreakLen - 1;
                    BreakPos = Pos;
                }
            }
        } else if (WideCharIn(C, BreakChars)) {
            if (QuoteChar == u' ')
                BreakPos = Pos;
        } else if (IsQuote(C)) {
            if (C == QuoteChar)
                QuoteChar = u' ';
            else if (QuoteChar == u' ')
                QuoteChar = C;
        }
        ++Pos;
        ++Col;
        // BreakPos must lie beyond LinePos, so a word longer than MaxCol stays whole until a break
        // character follows it.
        if (!IsQuote(QuoteChar) && (ExistingBreak || (Col > std::size_t(MaxCol) && BreakPos > LinePos))) {
            Col = Pos - BreakPos;
            Result += Copy(LinePos, BreakPos - LinePos + 1);
            // Only the scan skips these characters; LinePos still starts right after BreakPos, so
            // they are copied with the next row.
            if (!IsQuote(C))
                while (Pos <= LineLen) {
                    if (WideCharIn(At(Pos), BreakChars))
                        ++Pos;
                    else if (Copy(Pos, LineBreak.size()) == LineBreak)
                        Pos += LineBreak.size();
                    else
                        break;
                }
            // With limit 9, "four five" ending the text makes Col 10 after its last letter; the
            // row is split there, but no break is inserted, so it stays on one line.
            if (!ExistingBreak && Pos < LineLen)
                Result += BreakStr;
            ++BreakPos;
            LinePos = BreakPos;
            ExistingBreak = false;
        }
    }
    if (LinePos <= LineLen)
        Result += Line.substr(LinePos - 1);
    return Result;
}

WideString WideWrapText(const WideString& Line, int MaxCol)
{
    static const TWideCharSet8 BreakChars = MakeCharSet8("\t -");
    return WideWrapText(Line, u"\r\n", BreakChars, MaxCol);
}
