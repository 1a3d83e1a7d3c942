/*
 * Turns stretches of a rich edit's text into clickable links and, in a derived control, rewrites
 * text and links from a table's current row. AddHotSpot scans the text with a pattern and appends
 * to FLinks, whose positions belong to the text as it stood then; so text is set first, patterns
 * run next and painting comes last. Mouse moves choose FActiveLink, and a press follows it. Table
 * events lead to UpdateInfo, which runs that sequence around InternalUpdateInfo. One edit button,
 * held in file-level pointers, passes between the table controls.
 */
#include "OrvKivWebLinkRichEdit.h"

#include "ClassRegistry.h"
#include "ControlInSight.h"
#include "Grids.h"
#include "IntegerText.h"
#include "Forms.h"
#include "OrvButtons.h"
#include "OrvLinkedTable.h"
#include "OrvMiscUtils.h"
#include "OrvSysUtils.h"
#include "RichEditPositions.h"
#include "UnicodeText.h"
#include "WidgetSet.h"

#include <cstdlib>
#include <string>

namespace {
// White space is whatever lies below 33, so tab, CR and LF delimit a link just as a space does. A
// "*" stands here for a single non-blank character; AddHotSpot covers the rest of the run by
// jumping ahead.
bool MatchesLoosely(WideChar TextChar, WideChar PatternChar)
{
    if (PatternChar == u' ')
        return TextChar < 33;
    if (PatternChar == u'#')
        return TextChar >= u'0' && TextChar <= u'9';
    if (PatternChar == u'*')
        return TextChar >= 33;
    return TextChar == PatternChar
           || Orv_WideLowerCase(WideString(1, TextChar)) == Orv_WideLowerCase(WideString(1, PatternChar));
}

// "Open %S" with "Edit phones" gives "Open Edit phones". The inserted text is not scanned again,
// and a "%" at the very end is kept.
WideString ReplaceEveryPercentS(const WideString& Hint, const WideString& By)
{
    WideString Result;
    for (std::size_t I = 0; I < Hint.size(); ++I) {
        if (Hint[I] == u'%' && I + 1 < Hint.size() && (Hint[I + 1] == u's' || Hint[I + 1] == u'S')) {
            Result += By;
            ++I;
        } else {
            Result += Hint[I];
        }
    }
    return Result;
}

TRichCharFormat FormatOf(TColor Color, TFontStyles Style)
{
    TRichCharFormat Format;
    Format.Color = Color;
    Format.Bold = (Style & FontStyle(fsBold)) != 0;
    Format.Italic = (Style & FontStyle(fsItalic)) != 0;
    Format.Underline = (Style & FontStyle(fsUnderline)) != 0;
    Format.StrikeOut = (Style & FontStyle(fsStrikeOut)) != 0;
    return Format;
}

// Pointer positions farther than this from the character the window names
// are off the text (past a line's end or below the last line).
constexpr int CharacterReach = 12;
} // namespace

TCustomWebLinkRichEdit::TCustomWebLinkRichEdit(TComponent* AOwner) : TOrvCustomRichEditQV(AOwner)
{
    // The links are the owner's patterns, not whatever looks like an address.
    SetAutoUrlDetect(false);
}

// The defaults must equal the fields' initial values in the header: a property at its default is
// left out when the component is written as text, so a mismatch would change it on reading.
const TClassInfo& TCustomWebLinkRichEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomWebLinkRichEdit>(u"TCustomWebLinkRichEdit", &TOrvCustomRichEditQV::StaticClassInfo())
            .Property(u"HyperLinkColor", TypeInfoColor(), &TCustomWebLinkRichEdit::HyperLinkColor,
                      &TCustomWebLinkRichEdit::SetHyperLinkColor)
            .Default(clNavy)
            .Property(u"HyperLinkStyle", TypeInfoFontStyles(), &TCustomWebLinkRichEdit::HyperLinkStyle,
                      &TCustomWebLinkRichEdit::SetHyperLinkStyle)
            .Default(0)
            .Property(u"ActiveLinkColor", TypeInfoColor(), &TCustomWebLinkRichEdit::ActiveLinkColor,
                      &TCustomWebLinkRichEdit::SetActiveLinkColor)
            .Default(clBlue)
            .Property(u"ActiveLinkStyle", TypeInfoFontStyles(), &TCustomWebLinkRichEdit::ActiveLinkStyle,
                      &TCustomWebLinkRichEdit::SetActiveLinkStyle)
            .Default(FontStyle(fsUnderline))
            .Build();
    return Info;
}

int TCustomWebLinkRichEdit::LinkIndexAt(int Position) const
{
    for (std::size_t K = 0; K < FLinks.size(); ++K)
        if (FLinks[K].Start <= Position && Position < FLinks[K].Start + FLinks[K].Length - 1)
            return static_cast<int>(K);
    return -1;
}

void TCustomWebLinkRichEdit::AddHotSpot(bool Exact, const WideString& Pattern, TFontStyles Style, TColor Color,
                                        const WideString& Hint, const WideString& LinkText, const WideString& Prefix)
{
    if (Pattern.empty())
        return;
    WideString P = Pattern;
    if (!Exact && P.back() == u'*')
        P += u' ';
    if (!Exact && P.front() == u'*')
        P.insert(P.begin(), u' ');
    // Padding the text lets a link at its very start or end meet its delimiters.
    const WideString T = u" " + Text() + u" ";
    const auto Matches = [&](WideChar TextChar, WideChar PatternChar) {
        return Exact ? TextChar == PatternChar : MatchesLoosely(TextChar, PatternChar);
    };
    // The blank that closes one match may open the next, as between two addresses one space apart,
    // so X then stays on it. Without the size test a pattern of one blank would match the same
    // character forever.
    const bool ChainsOnBlanks = !Exact && P.size() > 1 && P.front() == u' ' && P.back() == u' ';
    // 0-based cursors: T[x] is the control's character x - 1.
    std::size_t X = 0;
    std::size_t Pos = 0;
    std::size_t Candidate = 0;
    while (X < T.size()) {
        // After a failed partial match X stays put, so the character that broke the match is tried
        // as the pattern's first. X moves on once it fails there too.
        if (LinkIndexAt(static_cast<int>(X) - 1) >= 0 || !Matches(T[X], P[Pos])) {
            if (Pos > 0)
                Pos = 0;
            else
                ++X;
            continue;
        }
        if (Pos == 0)
            Candidate = X;
        if (Pos == P.size() - 1) {
            TLinkPos Link;
            std::size_t First = Candidate;
            std::size_t Last = X; // inclusive
            if (!Exact && Last > First) {
                ++First;
                --Last;
            }
            const WideString Covered = T.substr(First, Last - First + 1);
            Link.Start = static_cast<int>(First) - 1;
            Link.Length = static_cast<int>(Covered.size());
            Link.Link = LinkText.empty() ? Prefix + Covered : LinkText;
            Link.Hint = Hint.empty() ? Link.Link : ReplaceEveryPercentS(Hint, Covered);
            Link.Color = Color;
            Link.Style = Style;
            // A pattern such as "<>" has nothing between its delimiters and gives no link.
            if (Link.Length > 0)
                FLinks.push_back(std::move(Link));
            Pos = 0;
            if (!ChainsOnBlanks)
                ++X;
            continue;
        }
        ++Pos;
        // The run ends at the first match of the character after "*". In "my.shop.com" the run of
        // " *.com " ends at the first dot, then "s" fails against "c" and nothing is linked.
        if (!Exact && P[Pos] == u'*' && Pos + 1 < P.size()) {
            // Jump to just before the character that ends the run.
            const WideChar Next = P[Pos + 1];
            const bool StopAtWhite = P[Pos - 1] == u' ';
            std::size_t Y = X + 1;
            bool Found = false;
            for (; Y < T.size(); ++Y) {
                if (Matches(T[Y], Next)) {
                    Found = true;
                    break;
                }
                if (StopAtWhite && T[Y] < 33)
                    break;
            }
            // X lands on the run's last character, which "*" itself then matches. An empty run
            // moves X by one, so a lone "@" between blanks is used up by the "*", the "@" after it
            // is missing and no link results.
            X = Found && Y > X + 1 ? Y - 1 : X + 1;
        } else {
            ++X;
        }
    }
}

// Order matters: an address written with "mailto:" is linked first, so the plain "*@*" patterns,
// which add that prefix, skip it instead of making "mailto:mailto:".
void TCustomWebLinkRichEdit::AddEmailHotSpots()
{
    const auto Add = [&](const WideString& Pattern, const WideString& Prefix) {
        AddHotSpot(false, Pattern, FHyperLinkStyle, FHyperLinkColor, WideString(), WideString(), Prefix);
    };
    Add(u" mailto:* ", u"");
    Add(u"<mailto:*>", u"");
    Add(u"<*@*>", u"mailto:");
    Add(u" *@* ", u"mailto:");
}

// ftp: and file: addresses stay text: nothing but web and mail addresses
// is handed to the desktop.
void TCustomWebLinkRichEdit::AddHttpHotSpots()
{
    const auto Add = [&](const WideString& Pattern, const WideString& Prefix) {
        AddHotSpot(false, Pattern, FHyperLinkStyle, FHyperLinkColor, WideString(), WideString(), Prefix);
    };
    for (const WideString Scheme : {u"http:", u"https:"}) {
        Add(u" " + Scheme + u"* ", u"");
        Add(u"<" + Scheme + u"*>", u"");
    }
    Add(u" www.* ", u"http://");
    Add(u"<www.*>", u"http://");
    for (const WideString Domain : {u"com", u"net", u"org", u"gov", u"edu", u"mil", u"cc"}) {
        Add(u" *." + Domain + u" ", u"http://");
        Add(u"<*." + Domain + u">", u"http://");
    }
}

// The shown number is a loose pattern, so "#" and "*" in it act as wildcards. Text "555 1234" with
// dial number "5551234" gives the link "phone:5551234".
void TCustomWebLinkRichEdit::AddPhoneHotSpot(const WideString& ShownNumber, const WideString& DialNumber,
                                             TFontStyles Style, TColor Color)
{
    if (DialNumber.empty())
        AddHotSpot(false, u" " + ShownNumber + u" ", Style, Color, u"Dial %s", WideString(), u"phone:");
    else
        AddHotSpot(false, u" " + ShownNumber + u" ", Style, Color, u"Dial " + DialNumber, u"phone:" + DialNumber,
                   WideString());
}

// Needed whenever the text is replaced, because the stored positions belong to the old text. It
// does not repaint.
void TCustomWebLinkRichEdit::DeleteLinks()
{
    FLinks.clear();
    FActiveLink = -1;
}

void TCustomWebLinkRichEdit::ApplyStyleToAllLinks()
{
    FActiveLink = -1;
    PaintLinks();
}

void TCustomWebLinkRichEdit::SelectLink(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(FLinks.size()))
        throw EOrvInternalError(u"Internal Error: Link Index out of bounds (" + IntToStr(Index) + u")");
    SetSelStart(FLinks[static_cast<std::size_t>(Index)].Start);
    SetSelLength(FLinks[static_cast<std::size_t>(Index)].Length);
}

// Rebuilds the whole document from the text, character by character, each taking the format of the
// first link that covers it, or the control's font when none does.
void TCustomWebLinkRichEdit::PaintLinks()
{
    const WideString Content = Text();
    const TRichCharFormat Plain = FormatOf(Font()->Color(), Font()->Style());
    TRichDocument Document;
    Document.Paragraphs.emplace_back();
    std::size_t I = 0;
    while (I < Content.size()) {
        if (Content.compare(I, 2, u"\r\n") == 0) {
            Document.Paragraphs.emplace_back();
            I += 2;
            continue;
        }
        TRichCharFormat Format = Plain;
        for (std::size_t K = 0; K < FLinks.size(); ++K) {
            const TLinkPos& L = FLinks[K];
            if (L.Start <= static_cast<int>(I) && static_cast<int>(I) < L.Start + L.Length) {
                Format = static_cast<int>(K) == FActiveLink ? FormatOf(FActiveLinkColor, FActiveLinkStyle)
                                                            : FormatOf(L.Color, L.Style);
                break;
            }
        }
        Document.Paragraphs.back().Append(WideStringView(Content).substr(I, 1), Format);
        ++I;
    }
    // The user's selection survives restyling, hidden meanwhile.
    const int SavedStart = SelStart();
    const int SavedLength = SelLength();
    const bool SavedHideSelection = HideSelection();
    SetHideSelection(true);
    SetDocument(Document);
    SetSelStart(SavedStart);
    SetSelLength(SavedLength);
    SetHideSelection(SavedHideSelection);
}

// Moves cursor, hint and active style to another link; -1 means none. The early return matters
// because every mouse move comes here and PaintLinks replaces the document.
void TCustomWebLinkRichEdit::SetActiveLinkIndex(int Index)
{
    if (Index == FActiveLink)
        return;
    if (FActiveLink >= 0)
        Application()->CancelHint();
    FActiveLink = Index;
    if (Index < 0) {
        SetCursor(crDefault);
        SetHint(WideString());
    } else {
        SetCursor(crHandPoint);
        SetHint(FLinks[static_cast<std::size_t>(Index)].Hint);
    }
    PaintLinks();
}

// The window names the nearest character even for a point beyond the text, so its drawn position
// is fetched and compared with the pointer. Only a close one is converted to the text's own
// counting and looked up among the links.
int TCustomWebLinkRichEdit::LinkIndexAtPoint(int X, int Y)
{
    if (!HandleAllocated())
        return -1;
    // The masks keep the sign bits of a negative X out of Y; the casts to short below restore the
    // sign of a character scrolled out of view.
    const LPARAM Point = (X & 0xFFFF) | ((Y & 0xFFFF) << 16);
    const int WindowPos = static_cast<int>(SendMessageW(Handle(), EM_CHARFROMPOS, 0, Point));
    const LRESULT Corner = SendMessageW(Handle(), EM_POSFROMCHAR, static_cast<WPARAM>(WindowPos), 0);
    const int Left = static_cast<short>(Corner & 0xFFFF);
    const int Top = static_cast<short>((Corner >> 16) & 0xFFFF);
    if (std::abs(X - (Left + 2)) > CharacterReach
        || std::abs(Y - (Top + std::abs(Font()->Height()) / 2)) > CharacterReach)
        return -1;
    return LinkIndexAt(EmulatedCharPos(WindowPos) - 1);
}

void TCustomWebLinkRichEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    TOrvCustomRichEditQV::MouseMove(Shift, X, Y);
    // Ctrl or a held button means the user selects text rather than follows links.
    if ((Shift & (ssCtrl | ssLeft | ssRight | ssMiddle)) != 0)
        SetActiveLinkIndex(-1);
    else
        SetActiveLinkIndex(LinkIndexAtPoint(X, Y));
}

// Once the pointer is outside no mouse move arrives to release the link.
void TCustomWebLinkRichEdit::CMMouseLeave(TMessage& Message)
{
    TOrvCustomRichEditQV::CMMouseLeave(Message);
    SetActiveLinkIndex(-1);
}

// Follows the link that MouseMove made active, so a press after a move with Ctrl held stays an
// ordinary click. The link is split at its first colon: "edit:phone" gives "edit" and "phone", and
// without a colon the prefix is empty.
void TCustomWebLinkRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TOrvCustomRichEditQV::MouseDown(Button, Shift, X, Y);
    if (FActiveLink < 0)
        return;
    // A copy, because a handler may rewrite the text and empty FLinks while the link is still in
    // use.
    const WideString Link = FLinks[static_cast<std::size_t>(FActiveLink)].Link;
    const std::size_t Colon = Link.find(u':');
    const WideString Prefix = Colon == WideString::npos ? WideString() : Link.substr(0, Colon);
    const WideString Object = Colon == WideString::npos ? Link : Link.substr(Colon + 1);
    if (Prefix == u"phone") {
        DoPhoneLinkClick(Object);
        return;
    }
    bool Handled = false;
    DoLinkClick(Link, Prefix, Object, Handled);
    if (!Handled)
        OpenLinkText(Link);
}

void TCustomWebLinkRichEdit::DoLinkClick(const WideString& Link, const WideString& Prefix, const WideString& Object,
                                         bool& Handled)
{
    if (OnLinkClick)
        OnLinkClick(this, Link, Prefix, Object, Handled);
}

void TCustomWebLinkRichEdit::DoPhoneLinkClick(const WideString& Number)
{
    if (OnPhoneLinkClick)
        OnPhoneLinkClick(this, Number);
    else
        MakePhoneCall(Number, WideString(), WideString());
}

namespace {
TOrvSpeedButton* SharedEditButton = nullptr;
TOrvTableRichEditControl* EditButtonHolder = nullptr;

// A parent frees its child controls, so the form of the control that took
// the button last frees it too; the next control entered makes a new one.
class TSharedEditButton : public TOrvSpeedButton {
public:
    using TOrvSpeedButton::TOrvSpeedButton;
    // Both pointers are cleared whoever frees the button, so a set EditButtonHolder implies that
    // SharedEditButton exists. The methods below rely on this when they test only the holder.
    ~TSharedEditButton() override
    {
        SharedEditButton = nullptr;
        EditButtonHolder = nullptr;
    }
};

// Called by the constructor and again on entry, since the button may have been freed with a form
// in between. It has no parent until DoEnter gives it one.
void MakeSharedEditButton()
{
    if (SharedEditButton != nullptr)
        return;
    // The application frees it when the program ends.
    SharedEditButton = new TSharedEditButton(Application());
    SharedEditButton->SetCaption(u"Edit...");
    SharedEditButton->Font()->SetSize(7);
    SharedEditButton->SetVisible(false);
}
} // namespace

TOrvTableRichEditControl::TOrvTableRichEditControl(TComponent* AOwner)
    : TCustomWebLinkRichEdit(AOwner), FLink(std::make_unique<TOrvTableLink>(nullptr))
{
    const TNotifyEvent Update = [this](TObject*) { TableChanged(); };
    FLink->OnDataChange = Update;
    FLink->OnScroll = Update;
    FLink->OnActiveChange = Update;
    SetReadOnly(true);
    MakeSharedEditButton();
}

// The button's click handler captures this control, so a dying holder clears it and unparents the
// button for the next one. The link's events go before the link, since an event now could reach
// the pure InternalUpdateInfo with the derived part already gone.
TOrvTableRichEditControl::~TOrvTableRichEditControl()
{
    if (EditButtonHolder == this) {
        EditButtonHolder = nullptr;
        SharedEditButton->OnClick = nullptr;
        SharedEditButton->SetParent(nullptr);
    }
    FLink->OnDataChange = nullptr;
    FLink->OnScroll = nullptr;
    FLink->OnActiveChange = nullptr;
    FLink.reset();
}

const TClassInfo& TOrvTableRichEditControl::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTableRichEditControl>(u"TOrvTableRichEditControl",
                                                    &TCustomWebLinkRichEdit::StaticClassInfo())
            .Property(u"UseEditButton", TypeInfoBoolean(), &TOrvTableRichEditControl::UseEditButton,
                      &TOrvTableRichEditControl::SetUseEditButton)
            .Default(true)
            .Property(u"MinScrollBarLines", TypeInfoInteger(), &TOrvTableRichEditControl::MinScrollBarLines,
                      &TOrvTableRichEditControl::SetMinScrollBarLines)
            .Default(0)
            .Build();
    return Info;
}

TOrvSpeedButton* TOrvTableRichEditControl::EditButton()
{
    return SharedEditButton;
}

TOrvLinkedTable* TOrvTableRichEditControl::OrvTable() const
{
    return FLink->OrvTable();
}

// VerifyOrvTable raises before the link changes, so a refused table leaves the former one
// attached. Null detaches unchecked.
void TOrvTableRichEditControl::SetOrvTable(TOrvLinkedTable* Value)
{
    if (Value != nullptr)
        VerifyOrvTable(Value);
    FLink->SetOrvTable(Value);
}

void TOrvTableRichEditControl::VerifyOrvTable(TOrvLinkedTable*)
{
}

void TOrvTableRichEditControl::DoEditBtnClick()
{
}

bool TOrvTableRichEditControl::TableIsOpen() const
{
    return OrvTable() != nullptr && OrvTable()->Active();
}

bool TOrvTableRichEditControl::TableHasRows() const
{
    return TableIsOpen() && !OrvTable()->IsEmpty();
}

// However many changes happen out of sight, they cost one rewrite later.
void TOrvTableRichEditControl::TableChanged()
{
    if (FUpdateOnlyInSight && !VisibleWithinForm(this))
        FStale = true;
    else
        UpdateInfo();
}

void TOrvTableRichEditControl::UpdateInfoIfStale()
{
    if (FStale)
        UpdateInfo();
}

// Old text and links go first, so a closed or empty table leaves the control blank and
// InternalUpdateInfo starts with no links. Painting waits until the links are known, and the caret
// ends at the top.
void TOrvTableRichEditControl::UpdateInfo()
{
    FStale = false;
    if (EditButtonHolder == this)
        SharedEditButton->SetEnabled(TableIsOpen());
    if (ComponentState() & csDestroying)
        return;
    const bool SavedHideSelection = HideSelection();
    SetHideSelection(true);
    SetText(WideString());
    DeleteLinks();
    if (TableHasRows())
        InternalUpdateInfo();
    ApplyStyleToAllLinks();
    SetSelStart(0);
    SetSelLength(0);
    // The count must exceed the minimum: two lines show the bar with a minimum of 1 and hide it
    // with 2.
    if (FMinScrollBarLines > 0)
        Perform(EM_SHOWSCROLLBAR, SB_VERT, Perform(EM_GETLINECOUNT, 0, 0) > FMinScrollBarLines ? 1 : 0);
    SetHideSelection(SavedHideSelection);
}

// Takes the button over from its former holder by replacing parent, place and click handler. A
// control without rows or a parent, or with UseEditButton off, leaves the button as it is.
void TOrvTableRichEditControl::DoEnter()
{
    TCustomWebLinkRichEdit::DoEnter();
    if (!FUseEditButton || !TableHasRows() || Parent() == nullptr)
        return;
    MakeSharedEditButton();
    EditButtonHolder = this;
    SharedEditButton->SetParent(Parent());
    PlaceEditButton();
    SharedEditButton->OnClick = [this](TObject*) { DoEditBtnClick(); };
    SharedEditButton->SetEnabled(TableIsOpen());
    SharedEditButton->SetVisible(true);
    SharedEditButton->BringToFront();
}

void TOrvTableRichEditControl::PlaceEditButton()
{
    // Just beyond the right edge: a speed button paints on the parent, under the edit.
    SharedEditButton->SetBounds(Left() + Width(), Top(), 30, 18);
}

void TOrvTableRichEditControl::Resize()
{
    TCustomWebLinkRichEdit::Resize();
    if (EditButtonHolder == this)
        PlaceEditButton();
}

// The control stays the holder when the focus goes; the button is only hidden, and UpdateInfo
// keeps its enabled state current.
void TOrvTableRichEditControl::DoExit()
{
    TCustomWebLinkRichEdit::DoExit();
    // A press on the button gives the focus to the panel it is painted on:
    // the button stays for its click.
    const bool ToButtonsPanel = Parent() != nullptr && Parent()->HandleAllocated() &&
                                WidgetSet().GetFocus() == Parent()->Handle();
    if (EditButtonHolder == this && !ToButtonsPanel)
        SharedEditButton->SetVisible(false);
}

// The base goes first, so a press on a link is followed before a double-click opens the editor.
void TOrvTableRichEditControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomWebLinkRichEdit::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && (Shift & ssDouble) != 0 && TableHasRows())
        DoEditBtnClick();
}
