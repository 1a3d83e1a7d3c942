/*
 * Gives the standard controls wide text by sending wide window messages and by handling characters
 * and mnemonics themselves. The list classes hold no items: each call becomes a message to the
 * combo box, list box or memo, so the window is the only store. When such a window is re-created,
 * DestroyWnd copies a list's items aside and CreateWnd puts them back. Typed characters in a combo
 * box pass through WMChar to the search or completion helpers, and CM_DIALOGCHAR is answered by
 * comparing the character with the wide caption's mnemonic. Registration at the end makes the
 * final classes known by name.
 */
#include "OrvStdCtrls.h"

#include "ClassRegistry.h"
#include "ClassesErrors.h"
#include "Clock.h"
#include "OrvMenus.h"
#include "OrvSystem.h"
#include "RichEdit.h"
#include "WinUser.h"

#include <algorithm>

namespace {
LRESULT Send(TWinControl* Control, Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0)
{
    return SendMessageW(Control->Handle(), Msg, WParam, LParam);
}

// The pointer refers to the string's own buffer and is good only while that string lives. That is
// enough here because SendMessageW returns after the message has been handled. The receiver reads
// up to the first U+0000.
LPARAM TextParam(const WideString& Text)
{
    return reinterpret_cast<LPARAM>(Text.c_str());
}

// The text before its first U+0000.
WideString UpToNul(const WideString& Text)
{
    // With no U+0000, find gives npos and substr returns the whole text.
    return Text.substr(0, Text.find(u'\0'));
}

// An item added or inserted: a negative answer is a window that refused it.
int CheckInserted(LRESULT Index)
{
    // The window reports errors as negative numbers, LB_ERR (-1) and LB_ERRSPACE (-2) for
    // instance; anything from 0 up is the new item's index.
    if (Index < 0)
        throw EOutOfResources(u"Unable to insert a line");
    return static_cast<int>(Index);
}

// A mnemonic's message is passed on to the children until one answers it.
void PassToChildren(TWinControl* Control, TMessage& Message)
{
    // The loop ends at the first nonzero Result, so one key press triggers at most one control. A
    // child that holds children may pass the message further down in the same way.
    for (int I = 0; I < Control->ControlCount() && Message.Result == 0; ++I)
        Message.Result = Control->Controls(I)->Perform(Message.Msg, Message.WParam, Message.LParam);
}

Word CharCode(const TMessage& Message)
{
    return Message.WParamLo();
}

// The focus control of a label or static text takes the focus on its mnemonic.
void FocusOnMnemonic(TControl* Control, TWinControl* FocusControl, bool ShowAccelChar, TMessage& Message)
{
    // The message is left unanswered unless all conditions hold, so that other controls may still
    // claim the character.
    if (FocusControl != nullptr && Control->Enabled() && ShowAccelChar &&
        IsWideCharAccel(CharCode(Message), OrvControl_GetText(Control)) && FocusControl->CanFocus()) {
        FocusControl->SetFocus();
        Message.Result = 1;
    }
}

// The first child that takes the focus, in tab order.
TWinControl* FirstTabChild(TWinControl* Parent)
{
    TWinControl* First = nullptr;
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        auto* Child = dynamic_cast<TWinControl*>(Parent->Controls(I));
        if (Child == nullptr || !Child->TabStop() || !Child->CanFocus())
            continue;
        // A tab order of 0 or more beats a negative one, and among those the lowest wins; on a tie
        // the earlier child stays. With orders -1, 3 and 1 the child with 1 is chosen.
        if (First == nullptr || (Child->TabOrder() >= 0 && (First->TabOrder() < 0 || Child->TabOrder() < First->TabOrder())))
            First = Child;
    }
    return First;
}
} // namespace

// Compares in upper case, so "f" and "F" both match "&File". A caption without a mnemonic matches
// nothing.
bool IsWideCharAccel(Word CharCode, const WideString& Caption)
{
    const WideString HotKey = WideGetHotkey(Caption);
    return !HotKey.empty() && Orv_WideUpperCase(WideString(1, KeyUnicode(CharCode))) == Orv_WideUpperCase(HotKey);
}

// Lets callers fill a list without knowing its kind: one with the wide interface gets the item
// through that, any other through the library's own AddItem.
void WideListControl_AddItem(TCustomListControl* ListControl, const WideString& Item, TObject* AObject)
{
    if (auto* Wide = dynamic_cast<IWideListControl*>(ListControl))
        Wide->AddItem(Item, AObject);
    else
        ListControl->AddItem(Item, AObject);
}

// ---- TOrvComboBoxStrings ---------------------------------------------------------------------

WideString TOrvComboBoxStrings::Get(int Index)
{
    return FComboBox->ItemText(Index);
}

int TOrvComboBoxStrings::GetCount()
{
    return FComboBox->ItemCount();
}

TObject* TOrvComboBoxStrings::GetObject(int Index)
{
    const LRESULT Data = Send(FComboBox, CB_GETITEMDATA, static_cast<WPARAM>(Index));
    // CB_ERR is the window's answer for an index outside the list, reported here as a list index
    // error.
    if (Data == CB_ERR)
        RaiseStringListError(SListIndexError, Index);
    return reinterpret_cast<TObject*>(Data);
}

void TOrvComboBoxStrings::PutObject(int Index, TObject* AObject)
{
    Send(FComboBox, CB_SETITEMDATA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject));
}

int TOrvComboBoxStrings::Add(const WideString& S)
{
    return CheckInserted(Send(FComboBox, CB_ADDSTRING, 0, TextParam(S)));
}

void TOrvComboBoxStrings::Insert(int Index, const WideString& S)
{
    CheckInserted(Send(FComboBox, CB_INSERTSTRING, static_cast<WPARAM>(Index), TextParam(S)));
}

void TOrvComboBoxStrings::Delete(int Index)
{
    Send(FComboBox, CB_DELETESTRING, static_cast<WPARAM>(Index));
}

void TOrvComboBoxStrings::Clear()
{
    // CB_RESETCONTENT empties the edit field along with the list, so the typed text is saved first
    // and written back afterwards.
    const WideString Text = OrvControl_GetText(FComboBox);
    Send(FComboBox, CB_RESETCONTENT);
    OrvControl_SetText(FComboBox, Text);
    FComboBox->Invalidate();
}

int TOrvComboBoxStrings::IndexOf(const WideString& S)
{
    // A start of -1 searches the whole list from its first item. CB_ERR is -1, which is also the
    // "not found" result expected of IndexOf.
    return static_cast<int>(Send(FComboBox, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), TextParam(S)));
}

// ---- TOrvListBoxStrings ----------------------------------------------------------------------

WideString TOrvListBoxStrings::Get(int Index)
{
    // The length is asked for only to check the index: LB_GETTEXTLEN fails on one outside the
    // list, and the error is raised before the text is read.
    if (Send(FListBox, LB_GETTEXTLEN, static_cast<WPARAM>(Index)) == LB_ERR)
        RaiseStringListError(SListIndexError, Index);
    return FListBox->ItemText(Index);
}

int TOrvListBoxStrings::GetCount()
{
    return FListBox->Count();
}

TObject* TOrvListBoxStrings::GetObject(int Index)
{
    const LRESULT Data = Send(FListBox, LB_GETITEMDATA, static_cast<WPARAM>(Index));
    if (Data == LB_ERR)
        RaiseStringListError(SListIndexError, Index);
    return reinterpret_cast<TObject*>(Data);
}

void TOrvListBoxStrings::PutObject(int Index, TObject* AObject)
{
    Send(FListBox, LB_SETITEMDATA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject));
}

int TOrvListBoxStrings::Add(const WideString& S)
{
    return CheckInserted(Send(FListBox, LB_ADDSTRING, 0, TextParam(S)));
}

void TOrvListBoxStrings::Insert(int Index, const WideString& S)
{
    CheckInserted(Send(FListBox, LB_INSERTSTRING, static_cast<WPARAM>(Index), TextParam(S)));
}

void TOrvListBoxStrings::Delete(int Index)
{
    FListBox->DeleteString(Index);
}

void TOrvListBoxStrings::Clear()
{
    FListBox->ResetContent();
}

int TOrvListBoxStrings::IndexOf(const WideString& S)
{
    return static_cast<int>(Send(FListBox, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), TextParam(S)));
}

void TOrvListBoxStrings::Put(int Index, const WideString& S)
{
    // A list box has no message for changing an item's text, so the item is deleted and inserted
    // again at the same index. Its object and the list's selected index are saved here because the
    // deletion loses them.
    const int ItemIndex = FListBox->ItemIndex();
    TObject* const Data = GetObject(Index);
    // Whoever frees objects on deletion must not free this one.
    PutObject(Index, nullptr);
    Delete(Index);
    // LB_INSERTSTRING puts the item exactly at Index, even in a sorted list, so the object set
    // next belongs to the right item.
    InsertObject(Index, S, nullptr);
    PutObject(Index, Data);
    FListBox->SetItemIndex(ItemIndex);
}

void TOrvListBoxStrings::Exchange(int Index1, int Index2)
{
    // The guard lasts until the method returns and so spans all the deletions and insertions of
    // the two Put calls.
    TUpdateGuard<TOrvStrings> Update(this);
    // Both texts and objects are read before the first Put, which overwrites one of them.
    const WideString Text1 = Get(Index1);
    const WideString Text2 = Get(Index2);
    TObject* const Data1 = GetObject(Index1);
    TObject* const Data2 = GetObject(Index2);
    Put(Index1, Text2);
    // Put keeps the object that was at the index, so the other item's object has to be set after
    // it.
    PutObject(Index1, Data2);
    Put(Index2, Text1);
    PutObject(Index2, Data1);
    // Put restores the selection by position, not by item. To let the selection follow the item it
    // is moved here: with item 1 selected, Exchange(1, 4) leaves 4 selected.
    if (const int ItemIndex = FListBox->ItemIndex(); ItemIndex == Index1)
        FListBox->SetItemIndex(Index2);
    else if (ItemIndex == Index2)
        FListBox->SetItemIndex(Index1);
}

void TOrvListBoxStrings::Move(int CurIndex, int NewIndex)
{
    TUpdateGuard<TOrvStrings> Update(this);
    if (CurIndex == NewIndex)
        return;
    const WideString Text = Get(CurIndex);
    TObject* const Data = GetObject(CurIndex);
    // The object is detached before the deletion, as in Put, so that it is still usable when the
    // item is inserted again.
    PutObject(CurIndex, nullptr);
    Delete(CurIndex);
    // NewIndex counts in the list without the moved item: moving 0 to 2 in A, B, C first leaves B,
    // C and then gives B, C, A.
    InsertObject(NewIndex, Text, Data);
}

// ---- TOrvMemoStrings -------------------------------------------------------------------------

int TOrvMemoStrings::LineStart(int Line)
{
    // EM_LINEINDEX gives the position of the line's first character, or -1 for a line past the
    // last. The methods below take a negative start to mean that there is no such line.
    return static_cast<int>(Send(FMemo, EM_LINEINDEX, static_cast<WPARAM>(Line)));
}

int TOrvMemoStrings::LineLength(int Start)
{
    // EM_LINELENGTH expects a character position, not a line number, and gives -1 a special
    // meaning of its own; a missing line is therefore answered with 0 here and not sent.
    return Start < 0 ? 0 : static_cast<int>(Send(FMemo, EM_LINELENGTH, static_cast<WPARAM>(Start)));
}

WideString TOrvMemoStrings::Get(int Index)
{
    const int Length = LineLength(LineStart(Index));
    // EM_GETLINE takes the buffer size from the buffer's first 16-bit word, so a longer line could
    // not be asked for.
    if (Length > 0xFFFF)
        throw EOutOfResources(u"Line too long");
    if (Length <= 0)
        return {};
    WideString Line(static_cast<std::size_t>(Length), u'\0');
    // Tells the window how many characters fit; the line's text then overwrites this word. The
    // buffer has at least one character, because an empty line has already returned.
    Line[0] = static_cast<WideChar>(Length);
    const LRESULT Copied = Send(FMemo, EM_GETLINE, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Line.data()));
    // The window copies no terminator and returns the number of characters copied, so the string
    // is cut to that count, kept between 0 and Length.
    Line.resize(static_cast<std::size_t>(std::clamp<LRESULT>(Copied, 0, Length)));
    return Line;
}

int TOrvMemoStrings::GetCount()
{
    // The empty line after a final break is not counted: "a", a break and nothing more are two
    // lines in the window but a Count of 1. An empty memo counts 0.
    int Count = static_cast<int>(Send(FMemo, EM_GETLINECOUNT));
    if (Count > 0 && LineLength(LineStart(Count - 1)) == 0)
        --Count;
    return Count;
}

void TOrvMemoStrings::Put(int Index, const WideString& S)
{
    const int Start = LineStart(Index);
    if (Start < 0)
        return;
    // Selects the line's text without its break, so the replacement leaves the lines around it
    // alone.
    Send(FMemo, EM_SETSEL, static_cast<WPARAM>(Start), Start + LineLength(Start));
    Send(FMemo, EM_REPLACESEL, 0, TextParam(S));
}

void TOrvMemoStrings::Insert(int Index, const WideString& S)
{
    // EM_LINEINDEX would take -1 as the line with the caret, so negative indexes stop here.
    if (Index < 0)
        return;
    // An existing line is pushed down by inserting S and a break at its start. An index just past
    // the last line has no start; S is then appended to the line before it, with the break in
    // front. If that line is missing or empty, nothing is inserted.
    int At = LineStart(Index);
    WideString Line;
    if (At >= 0) {
        Line = S + u"\r\n";
    } else {
        At = LineStart(Index - 1);
        const int Length = LineLength(At);
        if (At < 0 || Length == 0)
            return;
        At += Length;
        Line = u"\r\n" + S;
    }
    // Counted apart from Line because the text sent and the characters the window stores can
    // differ. For S empty and style CR, Line is "\r", counted as 1, but it is sent as "\r\n".
    int Inserted = 0; // in the window's characters
    if (FRichEditMode && FLineBreakStyle != tlbsCRLF) {
        Line = OrvAdjustLineBreaks(Line, FLineBreakStyle);
        Inserted = static_cast<int>(Line.size());
        if (Line == u"\r")
            Line = u"\r\n"; // the window takes it as its one break
    } else
        Inserted = static_cast<int>(Line.size());
    // An empty selection at At makes the replacement a pure insertion.
    Send(FMemo, EM_SETSEL, static_cast<WPARAM>(At), At);
    Send(FMemo, EM_REPLACESEL, 0, TextParam(Line));
    if (FRichEditMode) {
        CHARRANGE Selection;
        Send(FMemo, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&Selection));
        // After a successful insertion the caret stands behind the new text. Appending "more" to
        // "kept" inserts "\rmore" at 4, so 9 is expected; a window that took nothing, or only part
        // of it, leaves a smaller position.
        if (Selection.cpMin != At + Inserted)
            throw EOutOfResources(u"RichEdit line insertion error");
    }
}

void TOrvMemoStrings::Delete(int Index)
{
    const int Start = LineStart(Index);
    if (Start < 0)
        return;
    // Up to the next line's start, so the line's break goes with it. The last line has no next one
    // and only its text is removed; the break before it stays, and GetCount does not count the
    // empty line that remains.
    int End = LineStart(Index + 1);
    if (End < 0)
        End = Start + LineLength(Start);
    Send(FMemo, EM_SETSEL, static_cast<WPARAM>(Start), End);
    Send(FMemo, EM_REPLACESEL, 0, TextParam(WideString()));
}

void TOrvMemoStrings::Clear()
{
    OrvControl_SetText(FMemo, WideString());
}

WideString TOrvMemoStrings::GetTextStr()
{
    // In rich-edit mode the text is put together from the lines by the base class; a plain memo's
    // window text is used as it is.
    if (FRichEditMode)
        return TOrvStrings::GetTextStr();
    return OrvControl_GetText(FMemo);
}

void TOrvMemoStrings::SetTextStr(const WideString& Value)
{
    const WideString Text = OrvAdjustLineBreaks(Value, FLineBreakStyle);
    // Compared after the breaks are adjusted, so a text that differs only in its kind of break is
    // not written again.
    if (Text == GetTextStr())
        return;
    FMemo->HandleNeeded();
    OrvControl_SetText(FMemo, Text);
}

// ---- edits -----------------------------------------------------------------------------------

const TClassInfo& TOrvCustomEdit::StaticClassInfo()
{
    // Built once, on the first call, with the parent's description as its base. In the chain,
    // Stored refers to the Property just before it, so the order of these calls matters.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomEdit>(u"TOrvCustomEdit", &TCustomEdit::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomEdit::Hint, &TOrvCustomEdit::SetHint)
            .Stored(&TOrvCustomEdit::IsHintStored)
            .Property(u"Text", TypeInfoWideString(), &TOrvCustomEdit::Text, &TOrvCustomEdit::SetText)
            .Stored(&TOrvCustomEdit::IsCaptionStored)
            .Build();
    return Info;
}

void TOrvCustomEdit::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeEdit);
}

const TClassInfo& TOrvEdit::StaticClassInfo()
{
    // Adds no properties; it gives the final class its own name under the custom class's
    // description. The other final classes with a custom parent do the same.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvEdit>(u"TOrvEdit", &TOrvCustomEdit::StaticClassInfo()).Build();
    return Info;
}

TOrvCustomMemo::TOrvCustomMemo(TComponent* AOwner)
    : TOrvWideTextControl(AOwner), FLines(std::make_unique<TOrvMemoStrings>(this))
{
}

const TClassInfo& TOrvCustomMemo::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomMemo>(u"TOrvCustomMemo", &TCustomMemo::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomMemo::Hint, &TOrvCustomMemo::SetHint)
            .Stored(&TOrvCustomMemo::IsHintStored)
            .Property(u"Lines", ClassTypeInfo<TPersistent>(), &TOrvCustomMemo::Lines, &TOrvCustomMemo::SetLines)
            // The lines store the text.
            .Property(u"Text", TypeInfoWideString(), &TOrvCustomMemo::Text, &TOrvCustomMemo::SetText)
            .Stored(false)
            .Build();
    return Info;
}

void TOrvCustomMemo::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeEdit);
}

const TClassInfo& TOrvMemo::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvMemo>(u"TOrvMemo", &TOrvCustomMemo::StaticClassInfo()).Build();
    return Info;
}

// ---- combo boxes ------------------------------------------------------------------------------

WideString OrvCombo_GetSelText(TCustomComboBox* Combo)
{
    if (!Combo->HasEdit())
        return {};
    const WideString Text = OrvControl_GetText(Combo);
    // The start is kept inside the text because substr throws when it lies beyond the end; a
    // length that is too long is simply cut off by substr.
    const auto Start = std::min(static_cast<std::size_t>(std::max(0, Combo->SelStart())), Text.size());
    return Text.substr(Start, static_cast<std::size_t>(std::max(0, Combo->SelLength())));
}

int OrvCombo_FindString(TCustomComboBox* Combo, int StartIndex, const WideString& Text)
{
    // CB_FINDSTRING matches beginnings without regard to case, starts with the item after
    // StartIndex and wraps round at the end of the list.
    return static_cast<int>(Send(Combo, CB_FINDSTRING, static_cast<WPARAM>(StartIndex), TextParam(Text)));
}

int OrvCombo_FindUniqueString(TCustomComboBox* Combo, int StartIndex, const WideString& Text)
{
    const int First = OrvCombo_FindString(Combo, StartIndex, Text);
    // Searching on from the first match comes back to that same item only if no other begins with
    // Text. With "Rome" and "Rotterdam", "ro" finds a second item and gives -1, while "rom" gives
    // the index of "Rome".
    if (First == -1 || OrvCombo_FindString(Combo, First, Text) != First)
        return -1;
    return First;
}

bool OrvCombo_AutoSelect(TCustomComboBox* Combo, TOrvStrings* Items, const WideString& Text,
                         bool PreserveDataEntryCase, bool UniqueMatchOnly)
{
    // Both searches start from -1, so the whole list is looked through from its first item.
    // Without a match nothing in the combo box is changed.
    const int Index = UniqueMatchOnly ? OrvCombo_FindUniqueString(Combo, -1, Text) : OrvCombo_FindString(Combo, -1, Text);
    if (Index == -1)
        return false;
    // Read before anything is selected, so that the end of the function can tell whether the item
    // really changed.
    const int OldIndex = Combo->ItemIndex();
    // The list closes by itself only when the text is a complete item, not just the beginning of
    // one.
    if (Combo->AutoCloseUp() && Items->IndexOf(Text) != -1)
        Combo->SetDroppedDown(false);
    Combo->SetItemIndex(Index);
    if (Combo->HasEdit()) {
        if (PreserveDataEntryCase) {
            // Keeps the user's letters and takes only the rest from the item: "ne" with the item
            // "New York" becomes "new York". The min keeps substr within an item shorter than the
            // text.
            const WideString Item = Items->Get(Index);
            OrvControl_SetText(Combo, Text + Item.substr(std::min(Text.size(), Item.size())));
        }
        // Selects the completed part, so the next key replaces it. For "new York" after typing
        // "ne" that is 6 characters from position 2.
        const int Start = static_cast<int>(Text.size());
        Combo->SetSelStart(Start);
        Combo->SetSelLength(static_cast<int>(OrvControl_GetText(Combo).size()) - Start);
    }
    // The handlers run only for a different item, so typing further letters of the same item does
    // not fire them again.
    if (Index != OldIndex) {
        Combo->Click();
        Combo->Select();
    }
    return true;
}

void OrvCombo_DropDown_PreserveSelection(TCustomComboBox* Combo)
{
    // Opening the list can change the edit's text and selection, so both are saved and put back.
    // The text goes first because setting it would undo the selection.
    const WideString Text = OrvControl_GetText(Combo);
    const int Start = Combo->SelStart();
    const int Length = Combo->SelLength();
    Combo->SetDroppedDown(true);
    OrvControl_SetText(Combo, Text);
    Combo->SetSelStart(Start);
    Combo->SetSelLength(Length);
}

// Selects items in a combo box without an edit field as the user types. SearchText and
// LastSearchTick belong to the caller and carry the search from key to key. A matching character
// is replaced by 0 in Message, which tells the caller that it has been used up.
void OrvCombo_AutoSearchKeyPress(TCustomComboBox* Combo, TOrvStrings* Items, TMessage& Message,
                                 WideString& SearchText, std::uint32_t& LastSearchTick)
{
    WideChar Ch = GetWideCharFromWMCharMsg(Message);
    switch (Ch) {
    case 8:
        // Backspace shortens the search text but does not search again; the character stays in the
        // message.
        if (!SearchText.empty())
            SearchText.pop_back();
        break;
    case 9:
        if (Combo->AutoDropDown() && Combo->DroppedDown())
            Combo->SetDroppedDown(false);
        break;
    case 27: break;
    default: {
        if (Combo->AutoDropDown() && !Combo->DroppedDown())
            Combo->SetDroppedDown(true);
        const std::uint32_t Now = GetTickCount();
        // A pause of 1250 ms or more starts a new search. The unsigned difference stays right when
        // the tick count wraps: from 0xFFFFFF00 to 0x00000100 is 512. Keys pressed 900 ms apart,
        // "b" and then "e", search for "be".
        if (Now - LastSearchTick >= 1250)
            SearchText.clear();
        LastSearchTick = Now;
        if (OrvCombo_AutoSelect(Combo, Items, SearchText + Ch, true, false)) {
            // The character joins the search text only after a match, so a wrong key does not
            // spoil what was typed before it.
            SearchText += Ch;
            Ch = 0;
        }
    }
    }
    SetWideCharForWMCharMsg(Message, Ch);
}

// Completes the text in the edit field while the user types. On a match the character in Message
// becomes 0, because AutoSelect has already put it in the text; otherwise the character is left
// for the normal handling.
void OrvCombo_AutoCompleteKeyPress(TCustomComboBox* Combo, TOrvStrings* Items, TMessage& Message,
                                   bool PreserveDataEntryCase, bool UniqueMatchOnly)
{
    if (!Combo->HasEdit())
        throw EOrvInternalError(
            u"Internal Error: OrvCombo_AutoCompleteKeyPress is only for csSimple and csDropDown style combo boxes.");
    if (!Combo->AutoComplete())
        return;
    WideChar Ch = GetWideCharFromWMCharMsg(Message);
    switch (Ch) {
    case 8:
    case 27: break;
    case 9:
        if (Combo->AutoDropDown() && Combo->DroppedDown())
            Combo->SetDroppedDown(false);
        break;
    default: {
        // The list is opened before the text and selection are read, through the variant that
        // preserves both, because the prefix below is built from them.
        if (Combo->AutoDropDown() && !Combo->DroppedDown())
            OrvCombo_DropDown_PreserveSelection(Combo);
        const WideString Text = OrvControl_GetText(Combo);
        const int Start = Combo->SelStart();
        // Completes only when the selection, or the caret, reaches the end of the text; typing in
        // the middle is left alone.
        if (Start + Combo->SelLength() != static_cast<int>(Text.size()))
            break;
        // The character replaces the selected completion: with "new York" selected from 1 on, "e"
        // gives the prefix "ne".
        const WideString Prefix = Text.substr(0, static_cast<std::size_t>(Start)) + Ch;
        if (OrvCombo_AutoSelect(Combo, Items, Prefix, PreserveDataEntryCase, UniqueMatchOnly))
            Ch = 0;
    }
    }
    SetWideCharForWMCharMsg(Message, Ch);
}

TOrvCustomComboBox::TOrvCustomComboBox(TComponent* AOwner)
    : TOrvWideTextControl(AOwner), FItems(std::make_unique<TOrvComboBoxStrings>(this))
{
}

const TClassInfo& TOrvCustomComboBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomComboBox>(u"TOrvCustomComboBox", &TCustomComboBox::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomComboBox::Hint, &TOrvCustomComboBox::SetHint)
            .Stored(&TOrvCustomComboBox::IsHintStored)
            .Property(u"Items", ClassTypeInfo<TPersistent>(), &TOrvCustomComboBox::Items, &TOrvCustomComboBox::SetItems)
            .Property(u"Text", TypeInfoWideString(), &TOrvCustomComboBox::Text, &TOrvCustomComboBox::SetText)
            .Stored(&TOrvCustomComboBox::IsCaptionStored)
            .Build();
    return Info;
}

void TOrvCustomComboBox::AddItem(const WideString& Item, TObject* AObject)
{
    // Goes through the item list, so the text and its object are stored by the same messages as
    // any other item.
    FItems->AddObject(Item, AObject);
}

void TOrvCustomComboBox::CopySelection(TCustomListControl* Destination)
{
    // With nothing selected the destination is left as it is.
    if (const int Index = ItemIndex(); Index != -1)
        WideListControl_AddItem(Destination, FItems->Get(Index), FItems->GetObject(Index));
}

void TOrvCustomComboBox::DoEditCharMsg(TMessage& Message)
{
    // Works on the message it is given and may set its character to 0; WMChar therefore passes a
    // copy.
    OrvCombo_AutoCompleteKeyPress(this, FItems.get(), Message, GetAutoComplete_PreserveDataEntryCase(),
                                  GetAutoComplete_UniqueMatchOnly());
}

void TOrvCustomComboBox::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeComboBox);
}

void TOrvCustomComboBox::CreateWnd()
{
    TOrvWideTextControl::CreateWnd();
    // Nothing is saved on the first creation, or when the list was empty as the old window went;
    // there is nothing to restore then.
    if (!FSavedItems)
        return;
    // Moving the list out leaves FSavedItems empty, so the same items cannot be restored a second
    // time.
    const std::unique_ptr<TOrvStringList> Saved = std::move(FSavedItems);
    FItems->Assign(Saved.get());
    // The index is limited to the last item in case fewer items came back than were saved.
    if (FSavedItemIndex != -1)
        Send(this, CB_SETCURSEL, static_cast<WPARAM>(std::min(FSavedItemIndex, FItems->Count() - 1)));
    // Set last because selecting an item writes that item's text into the edit field and would
    // replace what the user had typed.
    OrvControl_SetText(this, OrvControl_GetStoredText(this, FText));
}

void TOrvCustomComboBox::DestroyWnd()
{
    // The items live in the window, so they must be copied before the base class destroys it. A
    // control that is itself being destroyed gets no new window and skips the copy.
    if ((ComponentState() & csDestroying) == 0 && FItems->Count() > 0) {
        FSavedItems = std::make_unique<TOrvStringList>();
        FSavedItems->Assign(FItems.get());
        FSavedItemIndex = ItemIndex();
    }
    TOrvWideTextControl::DestroyWnd();
}

void TOrvCustomComboBox::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_CHAR) {
        WMChar(Message);
        return;
    }
    TOrvWideTextControl::Dispatch(Message);
}

void TOrvCustomComboBox::WMChar(TMessage& Message)
{
    // Without an edit field the search sees the character first; what it did not use, or every
    // character when AutoComplete is off, goes on to the base class.
    if (!HasEdit()) {
        // The drop-down lists search their items as the user types.
        if (AutoComplete()) {
            OrvCombo_AutoSearchKeyPress(this, FItems.get(), Message, FSearchText, FLastSearchTick);
            RestoreWMCharMsg(Message);
        }
        if (GetWideCharFromWMCharMsg(Message) != 0)
            TOrvWideTextControl::Dispatch(Message);
        return;
    }
    try {
        // The key-press handler comes first; when it reports the key as handled, neither
        // completion nor the edit sees it.
        if (DoKeyPress(Message))
            return;
        // Completion changes the character in its message, so it gets a copy; if it did not use
        // the key, Message still holds the character as typed.
        TMessage Copy = Message;
        DoEditCharMsg(Copy);
        if (GetWideCharFromWMCharMsg(Copy) == 0)
            return;
        const WideChar Ch = GetWideCharFromWMCharMsg(Message);
        // With the list open, Enter and Escape only close it and do not reach the edit field.
        if ((Ch == 13 || Ch == 27) && DroppedDown())
            SetDroppedDown(false);
        else
            DefaultHandler(Message);
    } catch (...) {
        // Without an application handler the exception goes on to the caller.
        if (!ApplicationHandleException)
            throw;
        ApplicationHandleException(this);
    }
}

void TOrvCustomComboBox::CNCommand(TMessage& Message)
{
    if (Message.WParamHi() != CBN_SELCHANGE) {
        TOrvWideTextControl::CNCommand(Message);
        return;
    }
    // The new item's text is written before Click and Select run, so their handlers already read
    // the new text.
    if (const int Index = ItemIndex(); Index >= 0)
        OrvControl_SetText(this, FItems->Get(Index));
    Click();
    Select();
}

const TClassInfo& TOrvComboBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvComboBox>(u"TOrvComboBox", &TOrvCustomComboBox::StaticClassInfo()).Build();
    return Info;
}

// ---- list boxes ------------------------------------------------------------------------------

TOrvCustomListBox::TOrvCustomListBox(TComponent* AOwner)
    : TOrvWideTextControl(AOwner), FItems(std::make_unique<TOrvListBoxStrings>(this))
{
}

const TClassInfo& TOrvCustomListBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomListBox>(u"TOrvCustomListBox", &TCustomListBox::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomListBox::Hint, &TOrvCustomListBox::SetHint)
            .Stored(&TOrvCustomListBox::IsHintStored)
            .Property(u"Items", ClassTypeInfo<TPersistent>(), &TOrvCustomListBox::Items, &TOrvCustomListBox::SetItems)
            .Build();
    return Info;
}

void TOrvCustomListBox::AddItem(const WideString& Item, TObject* AObject)
{
    // The text is cut at its first U+0000, so "a", U+0000, "b" is added as "a".
    FItems->AddObject(UpToNul(Item), AObject);
}

void TOrvCustomListBox::CopySelection(TCustomListControl* Destination)
{
    if (MultiSelect()) {
        // The count is read once, before the loop, so items added on the way do not lengthen it.
        for (int I = 0, N = FItems->Count(); I < N; ++I)
            if (Selected(I))
                WideListControl_AddItem(Destination, FItems->Get(I), FItems->GetObject(I));
    } else if (const int Index = ItemIndex(); Index != -1) {
        WideListControl_AddItem(Destination, FItems->Get(Index), FItems->GetObject(Index));
    }
}

void TOrvCustomListBox::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeListBox);
}

void TOrvCustomListBox::CreateWnd()
{
    TOrvWideTextControl::CreateWnd();
    if (!FSavedItems)
        return;
    // The items go back first, since the two indexes below refer to them. Moving the saved list
    // out keeps a later creation from restoring it again.
    const std::unique_ptr<TOrvStringList> Saved = std::move(FSavedItems);
    FItems->Assign(Saved.get());
    SetTopIndex(FSavedTopIndex);
    SetItemIndex(FSavedItemIndex);
}

void TOrvCustomListBox::DestroyWnd()
{
    // A virtual list keeps no items in its window, so there is nothing to copy, and on re-creation
    // CreateWnd leaves its indexes alone too.
    if ((ComponentState() & csDestroying) == 0 && !IsVirtual() && FItems->Count() > 0) {
        FSavedItems = std::make_unique<TOrvStringList>();
        FSavedItems->Assign(FItems.get());
        FSavedTopIndex = TopIndex();
        FSavedItemIndex = ItemIndex();
    }
    TOrvWideTextControl::DestroyWnd();
}

const TClassInfo& TOrvListBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvListBox>(u"TOrvListBox", &TOrvCustomListBox::StaticClassInfo()).Build();
    return Info;
}

// ---- texts ---------------------------------------------------------------------------------

const TClassInfo& TOrvCustomLabel::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomLabel>(u"TOrvCustomLabel", &TCustomLabel::StaticClassInfo())
            .Property(u"Caption", TypeInfoWideString(), &TOrvCustomLabel::Caption, &TOrvCustomLabel::SetCaption)
            .Stored(&TOrvCustomLabel::IsCaptionStored)
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomLabel::Hint, &TOrvCustomLabel::SetHint)
            .Stored(&TOrvCustomLabel::IsHintStored)
            .Build();
    return Info;
}

void TOrvCustomLabel::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // Answered here completely: the message does not reach the base class, which would otherwise
    // check the caption a second time.
    case CM_DIALOGCHAR: FocusOnMnemonic(this, FocusControl(), ShowAccelChar(), Message); return;
    case CM_HINTSHOW:
        // A label has no window, so no trap prepares its wide hint.
        ProcessCMHintShowMsg(Message);
        // Leaves the switch without returning, so the base class still handles the hint message
        // after it has been prepared.
        break;
    default: break;
    }
    TOrvWideTextControl::Dispatch(Message);
}

const TClassInfo& TOrvLabel::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvLabel>(u"TOrvLabel", &TOrvCustomLabel::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& TOrvCustomStaticText::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomStaticText>(u"TOrvCustomStaticText", &TCustomStaticText::StaticClassInfo())
            .Property(u"Caption", TypeInfoWideString(), &TOrvCustomStaticText::Caption,
                      &TOrvCustomStaticText::SetCaption)
            .Stored(&TOrvCustomStaticText::IsCaptionStored)
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomStaticText::Hint, &TOrvCustomStaticText::SetHint)
            .Stored(&TOrvCustomStaticText::IsHintStored)
            .Build();
    return Info;
}

void TOrvCustomStaticText::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeStatic);
}

void TOrvCustomStaticText::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_DIALOGCHAR) {
        // A static text passes its mnemonic to its focus control, as a label does. Unlike a label
        // it has a window and needs no hint handling here.
        FocusOnMnemonic(this, FocusControl(), ShowAccelChar(), Message);
        return;
    }
    TOrvWideTextControl::Dispatch(Message);
}

const TClassInfo& TOrvStaticText::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvStaticText>(u"TOrvStaticText", &TOrvCustomStaticText::StaticClassInfo()).Build();
    return Info;
}

// ---- buttons -------------------------------------------------------------------------------

const TClassInfo& TOrvButton::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvButton>(u"TOrvButton", &TButton::StaticClassInfo())
        .Property(u"Caption", TypeInfoWideString(), &TOrvButton::Caption, &TOrvButton::SetCaption)
        .Stored(&TOrvButton::IsCaptionStored)
        .Property(u"Hint", TypeInfoWideString(), &TOrvButton::Hint, &TOrvButton::SetHint)
        .Stored(&TOrvButton::IsHintStored)
        .Build();
    return Info;
}

void TOrvButton::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeButton);
}

void TOrvButton::Dispatch(TMessage& Message)
{
    if (Message.Msg != CM_DIALOGCHAR) {
        TOrvWideTextControl::Dispatch(Message);
        return;
    }
    // The mnemonic clicks the button without moving the focus to it, but a button that cannot take
    // the focus does not react.
    if (IsWideCharAccel(CharCode(Message), OrvControl_GetText(this)) && CanFocus()) {
        Click();
        Message.Result = 1;
    } else {
        // The character was not for this button, so its children are asked; the base class does
        // not see the message.
        PassToChildren(this, Message);
    }
}

const TClassInfo& TOrvCustomCheckBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomCheckBox>(u"TOrvCustomCheckBox", &TCustomCheckBox::StaticClassInfo())
            .Property(u"Caption", TypeInfoWideString(), &TOrvCustomCheckBox::Caption, &TOrvCustomCheckBox::SetCaption)
            .Stored(&TOrvCustomCheckBox::IsCaptionStored)
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomCheckBox::Hint, &TOrvCustomCheckBox::SetHint)
            .Stored(&TOrvCustomCheckBox::IsHintStored)
            .Build();
    return Info;
}

void TOrvCustomCheckBox::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeButton);
}

void TOrvCustomCheckBox::Dispatch(TMessage& Message)
{
    if (Message.Msg != CM_DIALOGCHAR) {
        TOrvWideTextControl::Dispatch(Message);
        return;
    }
    if (IsWideCharAccel(CharCode(Message), OrvControl_GetText(this)) && CanFocus()) {
        // The focus is requested first and the box toggles only if it really arrived; if another
        // control keeps it, the state stays as it was. The message counts as answered either way.
        SetFocus();
        if (Focused())
            Toggle();
        Message.Result = 1;
    } else {
        PassToChildren(this, Message);
    }
}

const TClassInfo& TOrvCheckBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCheckBox>(u"TOrvCheckBox", &TOrvCustomCheckBox::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& TOrvRadioButton::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvRadioButton>(u"TOrvRadioButton", &TRadioButton::StaticClassInfo())
            .Property(u"Caption", TypeInfoWideString(), &TOrvRadioButton::Caption, &TOrvRadioButton::SetCaption)
            .Stored(&TOrvRadioButton::IsCaptionStored)
            .Property(u"Hint", TypeInfoWideString(), &TOrvRadioButton::Hint, &TOrvRadioButton::SetHint)
            .Stored(&TOrvRadioButton::IsHintStored)
            .Build();
    return Info;
}

void TOrvRadioButton::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeButton);
}

void TOrvRadioButton::Dispatch(TMessage& Message)
{
    if (Message.Msg != CM_DIALOGCHAR) {
        TOrvWideTextControl::Dispatch(Message);
        return;
    }
    if (IsWideCharAccel(CharCode(Message), OrvControl_GetText(this)) && CanFocus()) {
        // Only moves the focus; unlike the check box, no state is changed in this method.
        SetFocus();
        Message.Result = 1;
    } else {
        PassToChildren(this, Message);
    }
}

const TClassInfo& TOrvCustomGroupBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomGroupBox>(u"TOrvCustomGroupBox", &TCustomGroupBox::StaticClassInfo())
            .Property(u"Caption", TypeInfoWideString(), &TOrvCustomGroupBox::Caption, &TOrvCustomGroupBox::SetCaption)
            .Stored(&TOrvCustomGroupBox::IsCaptionStored)
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomGroupBox::Hint, &TOrvCustomGroupBox::SetHint)
            .Stored(&TOrvCustomGroupBox::IsHintStored)
            .Build();
    return Info;
}

void TOrvCustomGroupBox::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeButton);
}

void TOrvCustomGroupBox::Dispatch(TMessage& Message)
{
    if (Message.Msg != CM_DIALOGCHAR) {
        TOrvWideTextControl::Dispatch(Message);
        return;
    }
    if (IsWideCharAccel(CharCode(Message), OrvControl_GetText(this)) && CanFocus()) {
        // The group box hands the focus to its first child in tab order. With no child that can
        // take it nothing moves, but the mnemonic is still answered, so no other control reacts to
        // it.
        if (TWinControl* First = FirstTabChild(this))
            First->SetFocus();
        Message.Result = 1;
    } else {
        PassToChildren(this, Message);
    }
}

const TClassInfo& TOrvGroupBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvGroupBox>(u"TOrvGroupBox", &TOrvCustomGroupBox::StaticClassInfo()).Build();
    return Info;
}

void RegisterOrvStdControlClasses()
{
    // Lists the final classes, not their custom parents, which stay reachable as the parents in
    // these descriptions. The addresses stay valid because the descriptions are function-local
    // statics.
    RegisterClasses({&TOrvEdit::StaticClassInfo(), &TOrvMemo::StaticClassInfo(), &TOrvComboBox::StaticClassInfo(),
                     &TOrvListBox::StaticClassInfo(), &TOrvLabel::StaticClassInfo(),
                     &TOrvStaticText::StaticClassInfo(), &TOrvButton::StaticClassInfo(),
                     &TOrvCheckBox::StaticClassInfo(), &TOrvRadioButton::StaticClassInfo(),
                     &TOrvGroupBox::StaticClassInfo()});
}
