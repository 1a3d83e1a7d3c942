// A read-mostly rich edit whose owner marks parts of the text as links (hot
// spots) by small wildcard patterns after writing the text: e-mail and web
// addresses, phone numbers, and literal lines standing for commands such as
// "edit:phone". The link under the pointer shows its hint, a hand cursor and
// the active style; a click dials a "phone:" link and hands any other to
// OnLinkClick, opening it itself when nobody handled it.
//
// Invariants:
//  - Links never overlap: a pattern skips characters already in a link, so
//    the order of AddHotSpot calls decides which pattern wins.
//  - Only http, https and mailto addresses are opened and phone numbers
//    dialled; ftp: and file: addresses are not made links, and a link of
//    another scheme that nobody handles is not opened.
#pragma once

#include "Graphics.h"
#include "OrvRichEditQV.h"

#include <functional>
#include <memory>
#include <vector>

class TOrvLinkedTable;
class TOrvTableLink;
class TOrvSpeedButton;

struct TLinkPos {
    int Start = 0;  // position in the control's text (CR LF counted as two)
    int Length = 0;
    WideString Link;
    WideString Hint;
    TColor Color = clNavy;
    TFontStyles Style = 0;
};

using TLinkClickEvent = std::function<void(TObject* Sender, const WideString& Link, const WideString& LinkPrefix,
                                           const WideString& LinkObject, bool& Handled)>;
using TPhoneClickEvent = std::function<void(TObject* Sender, const WideString& PhoneNumber)>;

class TCustomWebLinkRichEdit : public TOrvCustomRichEditQV {
public:
    explicit TCustomWebLinkRichEdit(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TColor HyperLinkColor() const { return FHyperLinkColor; }
    void SetHyperLinkColor(TColor Value) { FHyperLinkColor = Value; }
    TFontStyles HyperLinkStyle() const { return FHyperLinkStyle; }
    void SetHyperLinkStyle(TFontStyles Value) { FHyperLinkStyle = Value; }
    TColor ActiveLinkColor() const { return FActiveLinkColor; }
    void SetActiveLinkColor(TColor Value) { FActiveLinkColor = Value; }
    TFontStyles ActiveLinkStyle() const { return FActiveLinkStyle; }
    void SetActiveLinkStyle(TFontStyles Value) { FActiveLinkStyle = Value; }

    // Hides the plain-text link event of the base: these links carry a prefix.
    TLinkClickEvent OnLinkClick;
    TPhoneClickEvent OnPhoneLinkClick;

    // Adds a link for every occurrence of Pattern in the text. Outside exact
    // mode a blank matches any white space or control character, "#" a digit
    // and "*" a run of non-blank characters, letters match in either case,
    // and the pattern's first and last characters are delimiters left out of
    // the link. The link text is LinkText, else Prefix + the covered text;
    // every "%s" of Hint becomes the covered text.
    void AddHotSpot(bool Exact, const WideString& Pattern, TFontStyles Style, TColor Color, const WideString& Hint,
                    const WideString& LinkText, const WideString& Prefix);
    void AddEmailHotSpots();
    void AddHttpHotSpots();
    // An empty DialNumber dials the shown number.
    void AddPhoneHotSpot(const WideString& ShownNumber, const WideString& DialNumber, TFontStyles Style,
                         TColor Color);
    void DeleteLinks();
    // Paints the text in the control's font and every link in its own
    // colour and style; no link is active afterwards.
    void ApplyStyleToAllLinks();
    void SelectLink(int Index);

    const std::vector<TLinkPos>& Links() const { return FLinks; }
    int ActiveLink() const { return FActiveLink; }
    // The first link holding text position Position; -1 when none.
    int LinkIndexAt(int Position) const;

protected:
    using TOrvCustomRichEditQV::DoLinkClick;
    virtual void DoLinkClick(const WideString& Link, const WideString& Prefix, const WideString& Object,
                             bool& Handled);
    virtual void DoPhoneLinkClick(const WideString& Number);
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseLeave(TMessage& Message) override;

private:
    void SetActiveLinkIndex(int Index);
    void PaintLinks();
    int LinkIndexAtPoint(int X, int Y);

    TColor FHyperLinkColor = clNavy;
    TFontStyles FHyperLinkStyle = 0;
    TColor FActiveLinkColor = clBlue;
    TFontStyles FActiveLinkStyle = FontStyle(fsUnderline);
    std::vector<TLinkPos> FLinks;
    int FActiveLink = -1;
};

// A web-link rich edit that rewrites its text and links from the current row
// of a table whenever the row, the data or the table's state changes.
// Invariant: one "Edit..." button serves every such control of the program;
// it sits beside the control that was entered last and runs that control's
// DoEditBtnClick.
class TOrvTableRichEditControl : public TCustomWebLinkRichEdit {
public:
    explicit TOrvTableRichEditControl(TComponent* AOwner);
    ~TOrvTableRichEditControl() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLinkedTable* OrvTable() const;
    void SetOrvTable(TOrvLinkedTable* Value);
    bool UseEditButton() const { return FUseEditButton; }
    void SetUseEditButton(bool Value) { FUseEditButton = Value; }
    // Above 0: a vertical scroll bar is shown exactly when the text has more
    // lines; 0 leaves the scroll bars to the control.
    int MinScrollBarLines() const { return FMinScrollBarLines; }
    void SetMinScrollBarLines(int Value) { FMinScrollBarLines = Value; }

    void UpdateInfo();
    // Set, the text is written only while the control is in sight within its
    // window (a display on a page behind another is not): a change out of
    // sight only marks the text out of date, and UpdateInfoIfStale writes it
    // from the row as it is then. The owner calls it when the control comes
    // into sight, and before reading the text of one that may be out of date.
    void SetUpdateOnlyInSight(bool Value) { FUpdateOnlyInSight = Value; }
    void UpdateInfoIfStale();
    // The shared button; nullptr before the first control is made, and from
    // the freeing of the form it sat on until the next control is entered.
    static TOrvSpeedButton* EditButton();

protected:
    // Writes the text of the current row and adds its hot spots.
    virtual void InternalUpdateInfo() = 0;
    // Refuses a table the control cannot show by raising.
    virtual void VerifyOrvTable(TOrvLinkedTable* Table);
    virtual void DoEditBtnClick();
    void DoEnter() override;
    void DoExit() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // The button follows the control it sits beside.
    void Resize() override;

private:
    void PlaceEditButton();
    bool TableIsOpen() const;
    bool TableHasRows() const;
    void TableChanged();

    std::unique_ptr<TOrvTableLink> FLink;
    bool FUseEditButton = true;
    bool FUpdateOnlyInSight = false;
    bool FStale = false;
    int FMinScrollBarLines = 0;
};
