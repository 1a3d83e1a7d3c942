// Formatting the selection of a rich edit: the character attributes of the
// selection (font name, size, bold, italic, underline) and the attributes of
// its paragraphs (alignment, bullet), read and set through the native rich
// edit's format messages.
//
// Reading answers the format of the selection's first character (of the
// typing position without a selection); a name or size the text does not
// set is the control's font's. Setting applies the members the mask names to
// the whole selection, or to what is typed next when nothing is selected.
#pragma once

#include "DBCommon.h"
#include "Graphics.h"
#include "RichEdit.h"

// The format messages, with the platform's numbers. WParam SCF_SELECTION;
// LParam a TRichSelCharFormat* or TRichSelParaFormat*.
inline constexpr Cardinal EM_GETCHARFORMAT = WM_USER + 58;
inline constexpr Cardinal EM_GETPARAFORMAT = WM_USER + 61;
inline constexpr Cardinal EM_SETCHARFORMAT = WM_USER + 68;
inline constexpr Cardinal EM_SETPARAFORMAT = WM_USER + 71;
inline constexpr WPARAM SCF_SELECTION = 0x0001;

// Which members a format message sets.
inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD PFM_ALIGNMENT = 0x00000008;
inline constexpr DWORD PFM_NUMBERING = 0x00000020;

struct TRichSelCharFormat {
    DWORD Mask = 0;
    TRichCharFormat Format;
};

struct TRichSelParaFormat {
    DWORD Mask = 0;
    TRichParaFormat Format;
};

// The selection's character attributes.
class TTextAttributes {
public:
    explicit TTextAttributes(TCustomRichEdit* Editor) : FEditor(Editor) {}

    WideString Name() const;
    void SetName(const WideString& Value);
    // Points.
    int Size() const;
    void SetSize(int Value);
    // Bold, italic and underline; strike-out is not kept by selections.
    TFontStyles Style() const;
    void SetStyle(TFontStyles Value);
    // Name, size and style of Font.
    void Assign(const TFont& Font);

private:
    TRichCharFormat Read() const;
    void Write(DWORD Mask, const TRichCharFormat& Format);

    TCustomRichEdit* FEditor;
};

enum TNumberingStyle { nsNone, nsBullet };

// The attributes of the paragraphs the selection touches.
class TParaAttributes {
public:
    explicit TParaAttributes(TCustomRichEdit* Editor) : FEditor(Editor) {}

    TAlignment Alignment() const;
    void SetAlignment(TAlignment Value);
    TNumberingStyle Numbering() const;
    void SetNumbering(TNumberingStyle Value);

private:
    TRichParaFormat Read() const;
    void Write(DWORD Mask, const TRichParaFormat& Format);

    TCustomRichEdit* FEditor;
};
