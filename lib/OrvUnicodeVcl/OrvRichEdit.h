// The Unicode rich edit: wide lines, text and selection whose line breaks
// are CR LF, whatever its window counts, and plain or rich text loaded and
// saved.
//
// The window counts a paragraph break as one character (line-break style
// CR); every text and position the control reports counts it as the two of
// CR LF, so that "ab", a break and "cd" has "c" at 4. EmulatedCharPos and
// RawWin32CharPos convert between the two; positions at or below 0 pass
// unchanged.
//
// Invariant: a Text beginning with "{\rtf" (in any case) is rich text and
// shows formatted; any other Text is plain.
#pragma once

#include "OrvStdCtrls.h"
#include "RichEdit.h"

#include <memory>

class TOrvCustomRichEdit;

// A rich edit's lines: a memo's lines in rich-edit mode with the control's
// line-break style. Loading and saving use the wide text files with
// PlainText; otherwise a text that is RTF is loaded as rich text and the
// content is saved as RTF.
class TOrvRichEditStrings : public TOrvMemoStrings {
public:
    explicit TOrvRichEditStrings(TOrvCustomRichEdit* RichEdit);

    void Insert(int Index, const WideString& S) override;
    void SetTextStr(const WideString& Value) override;
    void LoadFromStream(TStream* Stream, bool DetectMark = true) override;
    void SaveToStream(TStream* Stream, bool WriteMark = true) override;

private:
    TOrvCustomRichEdit* FRichEdit;
};

class TOrvCustomRichEdit : public TOrvWideTextControl<TCustomRichEdit> {
public:
    explicit TOrvCustomRichEdit(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvRichEditStrings* Lines() const { return FLines.get(); }
    void SetLines(TOrvStrings* Value) { FLines->Assign(Value); }

    // CR LF breaks; a line break inside a paragraph is U+000B.
    WideString Text();
    // Rich text (IsRTF) shows formatted; other text is written when it
    // differs from the current text.
    void SetText(const WideString& Value);
    WideString SelText();
    void SetSelText(const WideString& Value);
    // The selection in text positions.
    int SelStart() { return GetSelStart(); }
    virtual void SetSelStart(int Value);
    int SelLength() { return GetSelLength(); }
    virtual void SetSelLength(int Value);
    // As the class library's, with CR LF positions.
    int FindText(const WideString& SearchStr, int StartPos, int Length, TSearchTypes Options);

    // The window's line-break style: CR, one character per paragraph break.
    TOrvTextLineBreakStyle LineBreakStyle() const { return tlbsCR; }
    // A window position as a text position, and back.
    int EmulatedCharPos(int Position);
    int RawWin32CharPos(int Position);

protected:
    virtual int GetSelStart();
    virtual int GetSelLength();

    void CreateWindowHandle(const TCreateParams& Params) override;

private:
    int WindowLine(int Position);
    int WindowLineStart(int Line);
    int WindowLineLength(int Start);
    CHARRANGE WindowSelection();
    void SelectWindowRange(int Start, int End);

    std::unique_ptr<TOrvRichEditStrings> FLines;
};

class TOrvRichEdit : public TOrvCustomRichEdit {
public:
    using TOrvCustomRichEdit::TOrvCustomRichEdit;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvRichEditClasses();
