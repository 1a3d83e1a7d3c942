// The class library's rich edit over the widget set's native rich edit: a
// memo whose text carries fonts, sizes, styles, colours, alignment, bullets,
// indents and links (RichText.h), and which reads and writes rich text.
//
// The native rich edit counts a paragraph break as one character, as the
// platform's version 2.0 rich edit does: its texts (WM_GETTEXT, EM_GETLINE,
// EM_GETSELTEXT) show a paragraph break as CR and a line break inside a
// paragraph as U+000B, and every position it answers counts in those
// texts. Its lines are its paragraphs. Whoever needs CR LF positions
// converts (the Unicode layer does).
//
// Invariant: the formatted content survives RecreateWnd (kept as a document
// between the destruction of the window and the making of the next).
#pragma once

#include "CommCtrl.h"
#include "RichText.h"
#include "StdCtrls.h"

#include <optional>

inline constexpr WideStringView NativeRichEdit = u"RichEdit20W";

// A range of characters; cpMax -1 is the end of the text.
struct CHARRANGE {
    int cpMin = 0;
    int cpMax = 0;
};

struct FINDTEXTEXW {
    CHARRANGE chrg;                     // where to search
    const WideChar* lpstrText = nullptr; // what
    CHARRANGE chrgText;                 // where it was found
};

// Rich-edit messages, with the platform's numbers. EM_EXGETSEL and
// EM_EXSETSEL: LParam a CHARRANGE*. EM_EXLINEFROMCHAR: LParam a position.
// EM_GETSELTEXT: LParam a buffer of the selection's length + 1; answers the
// length. EM_SETEVENTMASK: LParam the mask, answers the old one.
// EM_STREAMIN and EM_STREAMOUT with SF_RTF: LParam a TRichDocument* to show
// (replacing the content, or only the selection with SFF_SELECTION) or to
// fill. EM_FINDTEXTEXW: WParam the FR_ flags, LParam a FINDTEXTEXW*; answers
// the position found or -1.
inline constexpr Cardinal EM_EXGETSEL = WM_USER + 52;
inline constexpr Cardinal EM_EXLINEFROMCHAR = WM_USER + 54;
inline constexpr Cardinal EM_EXSETSEL = WM_USER + 55;
inline constexpr Cardinal EM_GETEVENTMASK = WM_USER + 59;
inline constexpr Cardinal EM_GETSELTEXT = WM_USER + 62;
// WParam: hide (1) or show (0) the selection now; LParam 1: also while the
// window has not the focus from now on (the ES_NOHIDESEL style).
inline constexpr Cardinal EM_HIDESELECTION = WM_USER + 63;
inline constexpr Cardinal EM_SETEVENTMASK = WM_USER + 69;
inline constexpr Cardinal EM_STREAMIN = WM_USER + 73;
inline constexpr Cardinal EM_STREAMOUT = WM_USER + 74;
// WParam: SB_HORZ or SB_VERT; LParam: show the bar always (1) or never (0).
inline constexpr Cardinal EM_SHOWSCROLLBAR = WM_USER + 96;
inline constexpr Cardinal EM_FINDTEXTEXW = WM_USER + 124;

inline constexpr WPARAM SF_RTF = 0x0002;
inline constexpr WPARAM SFF_SELECTION = 0x8000;

// Event mask: which notifications the window sends (EN_CHANGE as
// CN_COMMAND, EN_SELCHANGE as CN_NOTIFY).
inline constexpr LPARAM ENM_CHANGE = 0x00000001;
inline constexpr LPARAM ENM_SELCHANGE = 0x00080000;
inline constexpr int EN_SELCHANGE = 0x0702;

// Search options of EM_FINDTEXTEXW.
inline constexpr WPARAM FR_DOWN = 0x00000001;
inline constexpr WPARAM FR_WHOLEWORD = 0x00000002;
inline constexpr WPARAM FR_MATCHCASE = 0x00000004;

enum TSearchType { stWholeWord = 0x1, stMatchCase = 0x2 };
using TSearchTypes = unsigned;

class TCustomRichEdit : public TCustomMemo {
public:
    explicit TCustomRichEdit(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Loading and saving as plain text rather than rich text.
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool Value) { FPlainText = Value; }
    // The selection is hidden while the control has not the focus; setting
    // it hides or shows the selection at once.
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);

    // The content with its formatting; setting it replaces the content.
    TRichDocument Document();
    void SetDocument(const TRichDocument& Value);
    // Replaces the selection with Value's content.
    void SetSelDocument(const TRichDocument& Value);

    // The first place of SearchStr in the StartPos, Length window range of
    // the text (Length -1: to the end); -1 when it is not there.
    int FindText(const WideString& SearchStr, int StartPos, int Length, TSearchTypes Options);

    TNotifyEvent OnSelectionChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    virtual void SelectionChange();

private:
    bool FPlainText = false;
    bool FHideSelection = true;
    std::optional<TRichDocument> FSavedDocument;
};

class TRichEdit : public TCustomRichEdit {
public:
    using TCustomRichEdit::TCustomRichEdit;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};
