/*
 * Implements a rich edit control with wide text on top of window messages. Positions exist in two
 * forms: the window counts a paragraph break as one character when the break style is tlbsCR,
 * while callers count it as two, as in the CRLF text they receive. EmulatedCharPos converts from
 * window to caller and RawWin32CharPos back, and the selection and search methods pass through
 * them. Loading, saving and setting text choose between RTF, which goes through the control's
 * Document, and plain text, which goes through the memo strings or the window.
 */
#include "OrvRichEdit.h"

#include "ClassRegistry.h"
#include "CodePages.h"
#include "OrvSystem.h"
#include "WinUser.h"

#include <algorithm>

namespace {
LRESULT SendToEdit(TWinControl* Control, Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0)
{
    return SendMessageW(Control->Handle(), Msg, WParam, LParam);
}

// Switches the window's change notifications off while it lives.
class TQuietChanges {
public:
    // Remembers the whole event mask and clears just the ENM_CHANGE bit, so other notifications go
    // on. Restoring the saved mask, not setting the bit, lets these objects nest.
    explicit TQuietChanges(TWinControl* Control)
        : FControl(Control), FMask(SendToEdit(Control, EM_GETEVENTMASK))
    {
        SendToEdit(FControl, EM_SETEVENTMASK, 0, FMask & ~ENM_CHANGE);
    }
    ~TQuietChanges() { SendToEdit(FControl, EM_SETEVENTMASK, 0, FMask); }
    // A copy would restore the mask a second time, and possibly too early.
    TQuietChanges(const TQuietChanges&) = delete;
    TQuietChanges& operator=(const TQuietChanges&) = delete;

private:
    TWinControl* FControl;
    LRESULT FMask;
};
} // namespace

// ---- TOrvRichEditStrings ------------------------------------------------------------------

TOrvRichEditStrings::TOrvRichEditStrings(TOrvCustomRichEdit* RichEdit)
    : TOrvMemoStrings(RichEdit, true), FRichEdit(RichEdit)
{
    SetLineBreakStyle(RichEdit->LineBreakStyle());
}

void TOrvRichEditStrings::Insert(int Index, const WideString& S)
{
    // Lines added one by one are no selection the user made.
    TNotifyEvent Saved = std::exchange(FRichEdit->OnSelectionChange, nullptr);
    // The handler has been moved out of the control, so it must be put back on both paths;
    // otherwise a failed insert would lose it for good.
    try {
        TOrvMemoStrings::Insert(Index, S);
    } catch (...) {
        FRichEdit->OnSelectionChange = std::move(Saved);
        throw;
    }
    FRichEdit->OnSelectionChange = std::move(Saved);
}

void TOrvRichEditStrings::SetTextStr(const WideString& Value)
{
    // The window must exist before TQuietChanges reads its mask, so that the mask saved belongs to
    // the window that receives the text.
    FRichEdit->HandleNeeded();
    TQuietChanges Quiet(FRichEdit);
    TOrvMemoStrings::SetTextStr(Value);
}

// The content decides: RTF replaces the whole document, unless the control is in plain text mode,
// where the RTF source is loaded as literal text.
void TOrvRichEditStrings::LoadFromStream(TStream* Stream, bool DetectMark)
{
    const WideString Text = ReadWideTextFromStream(Stream, DetectMark);
    if (!FRichEdit->PlainText() && IsRTF(Text)) {
        FRichEdit->SetDocument(ReadRichDocument(Text));
        return;
    }
    TUpdateGuard Update(this);
    SetTextStr(Text);
}

// WriteMark matters for plain text alone; RTF is written as bytes without a mark.
void TOrvRichEditStrings::SaveToStream(TStream* Stream, bool WriteMark)
{
    if (FRichEdit->PlainText()) {
        TOrvMemoStrings::SaveToStream(Stream, WriteMark);
        return;
    }
    // The document is written for the conversion code page first, and the resulting text is then
    // turned into system bytes for the stream.
    const AnsiString Rtf = WideToSystemBytes(WriteRichDocument(FRichEdit->Document(), ConversionCodePage()));
    Stream->WriteBuffer(Rtf.data(), static_cast<int>(Rtf.size()));
}

// ---- TOrvCustomRichEdit -------------------------------------------------------------------

TOrvCustomRichEdit::TOrvCustomRichEdit(TComponent* AOwner)
    : TOrvWideTextControl(AOwner), FLines(std::make_unique<TOrvRichEditStrings>(this))
{
}

// Each Stored call applies to the property named just before it. Text can be read and set through
// the class info but is not streamed, as it would repeat Lines.
const TClassInfo& TOrvCustomRichEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomRichEdit>(u"TOrvCustomRichEdit", &TCustomRichEdit::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomRichEdit::Hint, &TOrvCustomRichEdit::SetHint)
            .Stored(&TOrvCustomRichEdit::IsHintStored)
            .Property(u"Lines", ClassTypeInfo<TPersistent>(), &TOrvCustomRichEdit::Lines,
                      &TOrvCustomRichEdit::SetLines)
            // The lines store the text.
            .Property(u"Text", TypeInfoWideString(), &TOrvCustomRichEdit::Text, &TOrvCustomRichEdit::SetText)
            .Stored(false)
            .Build();
    return Info;
}

const TClassInfo& TOrvRichEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvRichEdit>(u"TOrvRichEdit", &TOrvCustomRichEdit::StaticClassInfo()).Build();
    return Info;
}

void TOrvCustomRichEdit::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeRichEdit);
}

WideString TOrvCustomRichEdit::Text()
{
    // Callers get CRLF breaks whatever the window uses, which is the form that the emulated
    // positions count in.
    return OrvAdjustLineBreaks(OrvControl_GetText(this), tlbsCRLF);
}

void TOrvCustomRichEdit::SetText(const WideString& Value)
{
    // RTF is recognised here without regard to PlainText, unlike in LoadFromStream.
    if (IsRTF(Value)) {
        SetDocument(ReadRichDocument(Value));
        return;
    }
    const WideString Text = OrvAdjustLineBreaks(Value, LineBreakStyle());
    // Compared in the window's own break style; an equal text is not sent again.
    if (Text != OrvControl_GetText(this))
        OrvControl_SetText(this, Text);
}

WideString TOrvCustomRichEdit::SelText()
{
    const CHARRANGE Range = WindowSelection();
    // One unit more than the selection, for the terminating null that the window writes: a range
    // of 3 to 8 needs 6.
    WideString Buffer(static_cast<std::size_t>(std::max(0, Range.cpMax - Range.cpMin)) + 1, u'\0');
    const LRESULT Copied = SendToEdit(this, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(Buffer.data()));
    // Drops the null and bounds the reported count to what the buffer can hold; a negative result
    // gives an empty string.
    Buffer.resize(static_cast<std::size_t>(std::clamp<LRESULT>(Copied, 0, static_cast<LRESULT>(Buffer.size() - 1))));
    return OrvAdjustLineBreaks(Buffer, tlbsCRLF);
}

void TOrvCustomRichEdit::SetSelText(const WideString& Value)
{
    const WideString Text = OrvAdjustLineBreaks(Value, LineBreakStyle());
    // A WParam of 0 means that the replacement cannot be undone.
    SendToEdit(this, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Text.c_str()));
}

CHARRANGE TOrvCustomRichEdit::WindowSelection()
{
    CHARRANGE Range;
    SendToEdit(this, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&Range));
    return Range;
}

void TOrvCustomRichEdit::SelectWindowRange(int Start, int End)
{
    CHARRANGE Range{Start, End};
    SendToEdit(this, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&Range));
}

int TOrvCustomRichEdit::GetSelStart()
{
    return EmulatedCharPos(WindowSelection().cpMin);
}

// Collapses the selection to a caret, so a caller must set the start before the length.
void TOrvCustomRichEdit::SetSelStart(int Value)
{
    const int Raw = RawWin32CharPos(Value);
    SelectWindowRange(Raw, Raw);
}

int TOrvCustomRichEdit::GetSelLength()
{
    const CHARRANGE Range = WindowSelection();
    // Both ends are converted before subtracting, so a break inside counts as two. In "ab", break,
    // "cd" the window range 1 to 4 becomes 1 to 5, a length of 4.
    return EmulatedCharPos(Range.cpMax) - EmulatedCharPos(Range.cpMin);
}

void TOrvCustomRichEdit::SetSelLength(int Value)
{
    const int Start = GetSelStart();
    // The end is converted from Start + Value, not the length alone, because the breaks in between
    // decide how far the window's end moves.
    SelectWindowRange(RawWin32CharPos(Start), RawWin32CharPos(Start + Value));
}

int TOrvCustomRichEdit::FindText(const WideString& SearchStr, int StartPos, int Length, TSearchTypes Options)
{
    const int RawStart = RawWin32CharPos(StartPos);
    // A negative length is handed on as -1. Otherwise the end is converted and the start taken
    // off: all 6 characters of "ab", CRLF, "cd" are 5 in the window.
    const int RawLength = Length < 0 ? -1 : RawWin32CharPos(StartPos + Length) - RawStart;
    const int Found = TCustomRichEdit::FindText(SearchStr, RawStart, RawLength, Options);
    // A negative result means not found and must not be treated as a position.
    return Found < 0 ? Found : EmulatedCharPos(Found);
}

int TOrvCustomRichEdit::WindowLine(int Position)
{
    return static_cast<int>(SendToEdit(this, EM_EXLINEFROMCHAR, 0, Position));
}

int TOrvCustomRichEdit::WindowLineStart(int Line)
{
    return static_cast<int>(SendToEdit(this, EM_LINEINDEX, static_cast<WPARAM>(Line)));
}

// EM_LINELENGTH expects a character position in the line, not a line number, so callers pass the
// result of WindowLineStart. The break is not counted.
int TOrvCustomRichEdit::WindowLineLength(int Start)
{
    return static_cast<int>(SendToEdit(this, EM_LINELENGTH, static_cast<WPARAM>(Start)));
}

int TOrvCustomRichEdit::EmulatedCharPos(int Position)
{
    // With other break styles, and at or before the start of the text, both counts agree.
    if (LineBreakStyle() != tlbsCR || Position <= 0)
        return Position;
    const int Line = WindowLine(Position);
    // Without wrapping, each earlier line ends in exactly one break, so the line number is the
    // number of breaks to add.
    if (!WordWrap())
        return Position + Line;
    // Wrapped lines are not paragraphs: count the breaks as what the line
    // starts hold beyond the lengths of the lines before.
    int Lengths = 0;
    for (int I = 0; I < Line; ++I)
        Lengths += WindowLineLength(WindowLineStart(I));
    // Take "abcd", break, "ef" wrapped after "ab": the line starts are 0, 2 and 5. For f at 6 the
    // line start is 5 and the earlier lengths sum to 4, so one break is added and the answer is 7.
    return Position + WindowLineStart(Line) - Lengths;
}

int TOrvCustomRichEdit::RawWin32CharPos(int Position)
{
    if (LineBreakStyle() != tlbsCR || Position <= 0)
        return Position;
    // Goes one line past Count; a line that does not exist answers a negative start, which ends
    // the walk.
    const int Lines = FLines->Count() + 1;
    int Sum = 0;
    int Breaks = 0;
    for (int Line = 0; Line < Lines; ++Line) {
        const int Start = WindowLineStart(Line);
        if (Start < 0)
            break;
        // Sum is where this line would start if no break came before it. A greater start shows a
        // real break; a wrapped line starts exactly at Sum.
        if (Start > Sum) {
            ++Breaks;
            ++Sum;
        }
        // Position lies inside the CRLF pair just counted. In "ab", CRLF, "cd" position 3 ends
        // here with one break and gives 2, the place before the break.
        if (Start + Breaks > Position)
            break;
        const int Length = WindowLineLength(Start);
        if (Position <= Start + Breaks + Length)
            break;
        Sum += Length;
    }
    // For position 5 in the same text the second line starts at 3, one break has been counted, and
    // 5 lies within 4 to 6, so the answer is 4.
    return Position - Breaks;
}

void RegisterOrvRichEditClasses()
{
    // The concrete class alone is registered; TOrvCustomRichEdit serves as its base.
    RegisterClasses({&TOrvRichEdit::StaticClassInfo()});
}
