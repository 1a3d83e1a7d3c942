#include "RichEditFormats.h"

#include "WinUser.h"

TRichCharFormat TTextAttributes::Read() const
{
    TRichSelCharFormat Selection;
    SendMessageW(FEditor->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&Selection));
    return Selection.Format;
}

void TTextAttributes::Write(DWORD Mask, const TRichCharFormat& Format)
{
    TRichSelCharFormat Selection{Mask, Format};
    SendMessageW(FEditor->Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&Selection));
}

WideString TTextAttributes::Name() const
{
    const TRichCharFormat Format = Read();
    return Format.FontName.empty() ? FEditor->Font()->Name() : Format.FontName;
}

void TTextAttributes::SetName(const WideString& Value)
{
    TRichCharFormat Format;
    Format.FontName = Value;
    Write(CFM_FACE, Format);
}

int TTextAttributes::Size() const
{
    const TRichCharFormat Format = Read();
    return Format.SizeHalfPoints > 0 ? Format.SizeHalfPoints / 2 : FEditor->Font()->Size();
}

void TTextAttributes::SetSize(int Value)
{
    TRichCharFormat Format;
    Format.SizeHalfPoints = Value * 2;
    Write(CFM_SIZE, Format);
}

TFontStyles TTextAttributes::Style() const
{
    const TRichCharFormat Format = Read();
    TFontStyles Style = 0;
    if (Format.Bold)
        Style |= FontStyle(fsBold);
    if (Format.Italic)
        Style |= FontStyle(fsItalic);
    if (Format.Underline)
        Style |= FontStyle(fsUnderline);
    return Style;
}

void TTextAttributes::SetStyle(TFontStyles Value)
{
    TRichCharFormat Format;
    Format.Bold = (Value & FontStyle(fsBold)) != 0;
    Format.Italic = (Value & FontStyle(fsItalic)) != 0;
    Format.Underline = (Value & FontStyle(fsUnderline)) != 0;
    Write(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE, Format);
}

void TTextAttributes::Assign(const TFont& Font)
{
    TRichCharFormat Format;
    Format.FontName = Font.Name();
    Format.SizeHalfPoints = Font.Size() * 2;
    Format.Bold = (Font.Style() & FontStyle(fsBold)) != 0;
    Format.Italic = (Font.Style() & FontStyle(fsItalic)) != 0;
    Format.Underline = (Font.Style() & FontStyle(fsUnderline)) != 0;
    Write(CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE, Format);
}

TRichParaFormat TParaAttributes::Read() const
{
    TRichSelParaFormat Selection;
    SendMessageW(FEditor->Handle(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&Selection));
    return Selection.Format;
}

void TParaAttributes::Write(DWORD Mask, const TRichParaFormat& Format)
{
    TRichSelParaFormat Selection{Mask, Format};
    SendMessageW(FEditor->Handle(), EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&Selection));
}

TAlignment TParaAttributes::Alignment() const
{
    switch (Read().Alignment) {
    case TRichAlignment::Center: return taCenter;
    case TRichAlignment::Right: return taRightJustify;
    default: return taLeftJustify;
    }
}

void TParaAttributes::SetAlignment(TAlignment Value)
{
    TRichParaFormat Format;
    Format.Alignment = Value == taCenter         ? TRichAlignment::Center
                       : Value == taRightJustify ? TRichAlignment::Right
                                                 : TRichAlignment::Left;
    Write(PFM_ALIGNMENT, Format);
}

TNumberingStyle TParaAttributes::Numbering() const { return Read().Bullet ? nsBullet : nsNone; }

void TParaAttributes::SetNumbering(TNumberingStyle Value)
{
    TRichParaFormat Format;
    Format.Bullet = Value == nsBullet;
    Write(PFM_NUMBERING, Format);
}
