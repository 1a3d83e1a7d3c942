/*
 * Keeps a combo box and a collection of multi-column items in step. Row N belongs to item N: the
 * window stores the item's pointer as item data, and the caption lives in the window alone.
 * Changes start on either side: items insert and delete their rows, and Dispatch creates and
 * deletes items for rows added or removed by message. Two counters stop one from setting off the
 * other: the echo guard silences the items, the get-or-set bracket lets raw item pointers through
 * Dispatch. Widths are measured later, on a posted message, before painting or on dropping down.
 */
#include "OrvComboBoxQV.h"

#include "ClassRegistry.h"
#include "Clock.h"
#include "Forms.h"
#include "OrvCanvasText.h"
#include "OrvMenus.h"
#include "OrvSysUtils.h"
#include "OrvUtils.h"
#include "WinUser.h"

#include <algorithm>
#include <cstdint>

namespace {
// Raises the collection's echo guard for one scope.
class TEchoGuard {
public:
    // While the guard is up, item constructors and destructors leave the rows alone and Update
    // posts nothing. Dispatch uses it because the window is already making the change itself.
    explicit TEchoGuard(TOrvComboQVItems* Items) : FItems(Items) { FItems->RaiseEchoGuard(); }
    ~TEchoGuard() { FItems->LowerEchoGuard(); }
    TEchoGuard(const TEchoGuard&) = delete;
    TEchoGuard& operator=(const TEchoGuard&) = delete;

private:
    TOrvComboQVItems* FItems;
};

// The box reads or writes raw items for one scope.
class TGetOrSetBracket {
public:
    // Inside the bracket CB_GETITEMDATA yields the item itself; outside it Dispatch swaps in the
    // item's Data. Added and deleted rows are not mirrored in the collection either.
    explicit TGetOrSetBracket(IOrvComboBoxQv* Box) : FBox(Box) { FBox->BeginGetOrSetQvObject(); }
    ~TGetOrSetBracket() { FBox->EndGetOrSetQvObject(); }
    TGetOrSetBracket(const TGetOrSetBracket&) = delete;
    TGetOrSetBracket& operator=(const TGetOrSetBracket&) = delete;

private:
    IOrvComboBoxQv* FBox;
};

TOrvComboQVItem* UnCastQvObject(LPARAM Data)
{
    // Rejects the two values that cannot be an item: 0 for no data and -1, which is what CB_ERR
    // looks like as a pointer.
    if (Data == 0 || Data == -1)
        throw EOrvInternalError(u"ORV Internal Error: UnCastQvObject returned nil.");
    return reinterpret_cast<TOrvComboQVItem*>(Data);
}

// The item behind a row, or null if the row does not exist or has no item yet. The bracket is
// needed, or Dispatch would return the item's Data in its place.
TOrvComboQVItem* RawItem(IOrvComboBoxQv* Box, int Index)
{
    TGetOrSetBracket Bracket(Box);
    const LRESULT Data = SendMessageW(Box->ComboControl()->Handle(), CB_GETITEMDATA, static_cast<WPARAM>(Index), 0);
    return Data == CB_ERR || Data == 0 ? nullptr : reinterpret_cast<TOrvComboQVItem*>(Data);
}

// The one data-entry-case flag of the program: set by Delete or Backspace,
// kept only while the keys follow each other in the same box within 7.5 s.
struct TDataEntryCase {
    bool Set = false;
    TObject* LastBox = nullptr;
    std::uint64_t LastTick = 0;
};
TDataEntryCase& DataEntryCase()
{
    // Created on first use and shared by the boxes of the program, which is why the last box is
    // remembered with it.
    static TDataEntryCase State;
    return State;
}

// Whether a request to measure the columns waits in the queue for Window.
bool CalcTabWidthsWaiting(HWND Window, Cardinal RemoveMsg)
{
    TMsg Msg{};
    // The same number as lower and upper bound limits the peek to this one message and leaves the
    // rest of the queue alone.
    const Cardinal Id = CalcTabWidthsMessage();
    return PeekMessageW(Msg, Window, Id, Id, RemoveMsg);
}
} // namespace

Cardinal CalcTabWidthsMessage()
{
    // A registered number is unique to its name in the session, so it cannot collide with a
    // message of the combo box or its base classes. It is fetched once and kept.
    static const Cardinal Id = RegisterWindowMessageW(u"Orv.ComboBoxQV.CalcTabWidths");
    return Id;
}

// ---- TOrvComboQVItem ---------------------------------------------------------------------

TOrvComboQVItem::TOrvComboQVItem(TCollection* Collection)
    : TCollectionItem(Collection), FDisplayValues(std::make_unique<TOrvStringList>())
{
    // Any change to the display values counts as a change of the item, and so leads to a new
    // measurement.
    FDisplayValues->OnChange = [this](TObject*) { Changed(false); };
    // An item made while the echo guard is up gets no row here: Dispatch is creating it for a row
    // the window already has.
    auto* Items = dynamic_cast<TOrvComboQVItems*>(Collection);
    IOrvComboBoxQv* Owner = Box();
    if (Items == nullptr || Owner == nullptr || Items->EchoGuard() > 0 || Owner->BoxDestroying())
        return;
    // The bracket keeps Dispatch from answering the inserted row with a second item. The row
    // starts with an empty caption, and its item data is this item.
    TGetOrSetBracket Bracket(Owner);
    Owner->Items()->InsertObject(Index(), WideString(), this);
}

TOrvComboQVItem::~TOrvComboQVItem()
{
    // Set before the row is deleted. That deletion comes back through Dispatch, which looks up
    // this very item and must see that it is already on its way out, or it would delete it a
    // second time.
    FDestroying = true;
    auto* Items = dynamic_cast<TOrvComboQVItems*>(Collection());
    IOrvComboBoxQv* Owner = Box();
    if (Items != nullptr && Owner != nullptr && Items->EchoGuard() == 0 && !Owner->BoxDestroying()
        && Index() < Owner->Items()->Count())
        Owner->Items()->Delete(Index());
}

const TClassInfo& TOrvComboQVItem::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvComboQVItem>(u"TOrvComboQVItem", &TCollectionItem::StaticClassInfo())
            .Property(u"Caption", TypeInfoWideString(), &TOrvComboQVItem::Caption, &TOrvComboQVItem::SetCaption)
            .Property(u"LineAbove", TypeInfoBoolean(), &TOrvComboQVItem::LineAbove, &TOrvComboQVItem::SetLineAbove)
            .Default(false)
            .Property(u"LineBelow", TypeInfoBoolean(), &TOrvComboQVItem::LineBelow, &TOrvComboQVItem::SetLineBelow)
            .Default(false)
            .Property(u"IsActionItem", TypeInfoBoolean(), &TOrvComboQVItem::IsActionItem,
                      &TOrvComboQVItem::SetIsActionItem)
            .Default(false)
            .Property(u"ActionCaption", TypeInfoWideString(), &TOrvComboQVItem::ActionCaption,
                      &TOrvComboQVItem::SetActionCaption)
            .Build();
    return Info;
}

// Copies through the setters, so that the caption lands in this item's own row and the box is told
// of the changes. Data is copied as a pointer: both items then refer to the same object. A source
// of another class is left to the base class.
void TOrvComboQVItem::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TOrvComboQVItem*>(Source);
    if (Other == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(Other->Caption());
    FDisplayValues->Assign(Other->DisplayValues());
    SetLineAbove(Other->LineAbove());
    SetLineBelow(Other->LineBelow());
    SetIsActionItem(Other->IsActionItem());
    SetActionCaption(Other->ActionCaption());
    SetActionShortCut(Other->ActionShortCut());
    FData = Other->Data();
}

IOrvComboBoxQv* TOrvComboQVItem::Box() const
{
    auto* Items = dynamic_cast<TOrvComboQVItems*>(Collection());
    return Items == nullptr ? nullptr : Items->Owner();
}

// Read from the row with the item's own index, so it is right only while rows and items stand in
// the same order. Without a box, or while the box is being destroyed, it is empty.
WideString TOrvComboQVItem::Caption()
{
    IOrvComboBoxQv* Owner = Box();
    if (Owner == nullptr || Owner->BoxDestroying())
        return WideString();
    return Owner->Items()->Get(Index());
}

void TOrvComboQVItem::SetCaption(const WideString& Value)
{
    IOrvComboBoxQv* Owner = Box();
    if (Owner == nullptr || Owner->BoxDestroying())
        return;
    // If Put replaces the row by deleting and inserting it, the bracket keeps Dispatch from taking
    // that for an item leaving and another arriving.
    TGetOrSetBracket Bracket(Owner);
    Owner->Items()->Put(Index(), Value);
    Changed(false);
}

// The plain setters share one body. Setting the value a field already has returns early and so
// asks for no measurement.
#define ORV_QV_SETTER(Name, Type, Field)                                                                    \
    void TOrvComboQVItem::Set##Name(Type Value)                                                                \
    {                                                                                                         \
        if (Field == Value)                                                                                   \
            return;                                                                                           \
        Field = Value;                                                                                        \
        Changed(false);                                                                                       \
    }
ORV_QV_SETTER(LineAbove, bool, FLineAbove)
ORV_QV_SETTER(LineBelow, bool, FLineBelow)
ORV_QV_SETTER(IsActionItem, bool, FIsActionItem)
ORV_QV_SETTER(ActionCaption, const WideString&, FActionCaption)
ORV_QV_SETTER(ActionShortCut, Word, FActionShortCut)
#undef ORV_QV_SETTER

std::vector<WideString> TOrvComboQVItem::ListValues()
{
    // An action item shows a single column, whatever display values it has. With a caption "Print"
    // and the shortcut Ctrl+P that column reads "Print (Ctrl+P)"; a shortcut of 0 means none.
    if (FIsActionItem) {
        if (FActionShortCut == 0)
            return {FActionCaption};
        return {FActionCaption + u" (" + WideShortCutToText(FActionShortCut) + u")"};
    }
    // An ordinary item without display values falls back to its caption, so the result has at
    // least one column.
    if (FDisplayValues->Count() == 0)
        return {Caption()};
    std::vector<WideString> Values;
    for (int I = 0; I < FDisplayValues->Count(); ++I)
        Values.push_back(FDisplayValues->Get(I));
    return Values;
}

// ---- TOrvComboQVItems --------------------------------------------------------------------

TOrvComboQVItems::TOrvComboQVItems(IOrvComboBoxQv* Owner)
    : TCollection(TOrvComboQVItem::StaticClassInfo()), FOwner(Owner)
{
}

const TClassInfo& TOrvComboQVItems::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvComboQVItems>(u"TOrvComboQVItems", &TCollection::StaticClassInfo()).Build();
    return Info;
}

TOrvComboQVItem* TOrvComboQVItems::Add()
{
    // The cast holds because the collection was constructed with TOrvComboQVItem as its item
    // class.
    return static_cast<TOrvComboQVItem*>(TCollection::Add());
}

TOrvComboQVItem* TOrvComboQVItems::Add(const WideString& Caption)
{
    TOrvComboQVItem* Item = Add();
    Item->SetCaption(Caption);
    return Item;
}

TOrvComboQVItem* TOrvComboQVItems::Add(const WideString& Caption, const std::vector<WideString>& DisplayValues)
{
    TOrvComboQVItem* Item = Add(Caption);
    // The update bracket gathers the changes to the list, so that the box is not notified for each
    // value.
    Item->DisplayValues()->BeginUpdate();
    Item->DisplayValues()->Clear();
    for (const WideString& Value : DisplayValues)
        Item->DisplayValues()->Add(Value);
    Item->DisplayValues()->EndUpdate();
    return Item;
}

TOrvComboQVItem* TOrvComboQVItems::Items(int Index) const
{
    auto* Item = dynamic_cast<TOrvComboQVItem*>(TCollection::Items(Index));
    if (Item == nullptr)
        throw EOrvInternalError(u"Internal Error: Item is not a TOrvComboQVItem.");
    return Item;
}

void TOrvComboQVItems::Update(TCollectionItem*)
{
    if (FOwner == nullptr || FEchoGuard > 0 || FOwner->BoxDestroying())
        return;
    TCustomComboBox* Combo = FOwner->ComboControl();
    if (!Combo->HandleAllocated())
        return;
    // One waiting request is enough: adding a hundred items posts a single message, and the
    // columns are measured once when it arrives. Without a window there is nothing to post to;
    // CreateWnd makes up for that.
    if (!CalcTabWidthsWaiting(Combo->Handle(), PM_NOREMOVE))
        PostMessageW(Combo->Handle(), CalcTabWidthsMessage(), 0, 0);
}

// ---- free routines -----------------------------------------------------------------------

void UpdateTabWidthArray(TTabWidths& TabWidths, TWinControl* Control, const std::vector<WideString>& Columns)
{
    TControlCanvas Canvas(Control);
    if (Control != nullptr)
        Canvas.Font()->Assign(Control->Font());
    // There is at least one width afterwards, even for a row without columns; new entries start at
    // 0.
    if (TabWidths.size() < std::max<std::size_t>(1, Columns.size()))
        TabWidths.resize(std::max<std::size_t>(1, Columns.size()), 0);
    bool Changed = false;
    for (std::size_t I = 0; I < Columns.size(); ++I) {
        // Widths grow and do not shrink here. A column at 40 given a text 50 wide becomes 56; a
        // later text 20 wide gives 26 and leaves it at 56. The floor is 30. To let columns narrow,
        // the caller must clear the array first.
        const int Width = std::max({30, TabWidths[I], WideCanvasTextWidth(&Canvas, Columns[I]) + 6});
        Changed = Changed || Width != TabWidths[I];
        TabWidths[I] = Width;
    }
    if (Changed && Control != nullptr)
        Control->Invalidate();
}

void UpdateDroppedWidth(TCustomComboBox* Combo, const TTabWidths& TabWidths)
{
    // The window adds its scroll bar's width when the list scrolls.
    int Total = 0;
    for (const int Width : TabWidths)
        Total += Width;
    // The list may reach to the right edge of the form or of the screen, whichever comes first,
    // but is no narrower than the box. With columns of 400 in total, the box starting at 100 and
    // the form ending at 450, the width is 350.
    int Limit = Combo->ClientWidth();
    if (TCustomForm* Form = GetParentForm(Combo)) {
        const TPoint Left = Combo->ClientToScreen(Point(0, 0));
        const TPoint FormRight = Form->ClientToScreen(Point(Form->ClientWidth(), 0));
        Limit = std::min(FormRight.X, Screen()->Width()) - Left.X;
    }
    const int Width = std::max(std::min(Total, Limit), Combo->ClientWidth());
    // Sent on a real change alone, so an unchanged list is not repainted.
    if (SendMessageW(Combo->Handle(), CB_GETDROPPEDWIDTH, 0, 0) != Width) {
        SendMessageW(Combo->Handle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(Width), 0);
        Combo->Invalidate();
    }
}

bool ComboDrawLookupItem(TCanvas* Canvas, const TTabWidths& TabWidths, int Index,
                         const std::vector<WideString>& Columns, TOwnerDrawState State, const TRect& Rect,
                         const TDrawItemEvent& OnDrawItem)
{
    // False hands the drawing back to the caller: the box has its own handler, there is no row, or
    // nothing has been measured yet.
    if (OnDrawItem || Index < 0 || TabWidths.empty())
        return false;
    Canvas->FillRect(Rect);
    if ((State & odDisabled) != 0)
        Canvas->Font()->SetColor(clGrayText);
    // Each column needs a width to place the next one, so a row with more columns than widths is
    // refused.
    if (TabWidths.size() < Columns.size())
        throw EOrvInternalError(u"ORV Internal Error: TabWidths not updated.");
    int Left = Rect.Left + 2;
    const TColor PenColor = Canvas->Pen()->Color();
    for (std::size_t I = 0; I < Columns.size(); ++I) {
        if (I > 0) {
            Canvas->Pen()->SetColor(clGray);
            // The line falls into the 6 pixels that measuring adds to a text. With a text 50 wide
            // the width is 56: the text runs from 2 to 52, the line stands at 55 and the next
            // column starts at 58.
            Canvas->MoveTo(Left - 3, Rect.Top);
            Canvas->LineTo(Left - 3, Rect.Bottom);
            Canvas->Pen()->SetColor(PenColor);
        }
        WideCanvasTextOut(Canvas, Left, Rect.Top + 1, Columns[I]);
        Left += TabWidths[I];
    }
    return true;
}

int ComboQV_FindString(TOrvComboQVItems* Items, const WideString& Value, int StartIndex)
{
    const int Count = Items->Count();
    if (Count == 0 || Value.empty())
        return -1;
    // The search begins after StartIndex and wraps round, trying StartIndex itself last. With 5
    // items and a start of 2 the order is 3, 4, 0, 1, 2; a start of -1 goes through the list from
    // the top.
    StartIndex = std::clamp(StartIndex, -1, Count - 1);
    const WideString Wanted = Orv_WideUpperCase(Value);
    const auto Matches = [&](int Index) {
        TOrvComboQVItem* Item = Items->Items(Index);
        // Compares what the first column shows, without regard to case, and takes a match at the
        // beginning of the text.
        const WideString First =
            Item->DisplayValues()->Count() > 0 ? Item->DisplayValues()->Get(0) : Item->Caption();
        return Orv_WideUpperCase(First).starts_with(Wanted);
    };
    for (int I = StartIndex + 1; I < Count; ++I)
        if (Matches(I))
            return I;
    for (int I = 0; I <= StartIndex; ++I)
        if (Matches(I))
            return I;
    return -1;
}

bool ComboQV_DataEntryCase()
{
    return DataEntryCase().Set;
}

// Delete and Backspace set the flag in any case. Another key keeps it as it is if it comes from
// the same box less than 7500 ms after the key before, and clears it otherwise.
void ComboQV_NoteKey(TObject* Box, Word Key)
{
    TDataEntryCase& State = DataEntryCase();
    const std::uint64_t Now = GetTickCount64();
    if (Key == VK_DELETE || Key == VK_BACK)
        State.Set = true;
    else if (State.LastBox != Box || Now - State.LastTick >= 7500)
        State.Set = false;
    // Noted for each key, so the time runs from the last key and not from the one that set the
    // flag.
    State.LastBox = Box;
    State.LastTick = Now;
}

void ComboQV_ClearDataEntryCase()
{
    DataEntryCase().Set = false;
}

// ---- TOrvComboBoxQVImpl ------------------------------------------------------------------

template <class TBase>
TOrvComboBoxQVImpl<TBase>::TOrvComboBoxQVImpl(TComponent* AOwner)
    : TBase(AOwner), FItemsQV(std::make_unique<TOrvComboQVItems>(this))
{
}

template <class TBase>
TOrvComboBoxQVImpl<TBase>::~TOrvComboBoxQVImpl()
{
    // The items are destroyed after this body and before the base class. Detached from the box,
    // they do not try to delete their rows from it on the way.
    FGone = true;
    FItemsQV->DetachOwner();
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::BeginGetOrSetQvObject()
{
    // A count and not a flag, so that the end of an inner bracket leaves an outer one in force.
    ++FGetOrSetCount;
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::RefreshTabWidths()
{
    // Starts from nothing, because UpdateTabWidthArray only widens: a column whose longest text is
    // gone could not shrink otherwise.
    FTabWidths.clear();
    for (int I = 0; I < FItemsQV->Count(); ++I) {
        std::vector<WideString> Columns = FItemsQV->Items(I)->ListValues();
        if (Columns.size() < FTabWidths.size())
            Columns.resize(FTabWidths.size());
        UpdateTabWidthArray(FTabWidths, this, Columns);
    }
}

template <class TBase>
int TOrvComboBoxQVImpl<TBase>::FindString(const WideString& Value, int StartIndex)
{
    return ComboQV_FindString(FItemsQV.get(), Value, StartIndex);
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::CreateParams(TCreateParams& Params)
{
    TBase::CreateParams(Params);
    // DrawItem paints the columns, so the window must be owner-drawn; a style with variable
    // heights already is.
    if ((Params.Style & CBS_OWNERDRAWVARIABLE) == 0)
        Params.Style |= CBS_OWNERDRAWFIXED;
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::CreateWnd()
{
    {
        // Rows put in while the base class builds the window carry their existing items as data.
        // Outside the bracket Dispatch would create new items for them.
        TGetOrSetBracket Bracket(this);
        TBase::CreateWnd();
    }
    // The window is new: its columns are measured once it is shown.
    FItemsQV->BeginUpdate();
    // Ending the update notifies the collection, whose Update posts the request to measure.
    FItemsQV->EndUpdate();
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::DestroyWnd()
{
    // Rows cleared or deleted while the window goes down must not take their items with them; the
    // items outlive the window.
    TGetOrSetBracket Bracket(this);
    TBase::DestroyWnd();
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::Dispatch(TMessage& Message)
{
    // Read once at the start, since the code below opens brackets of its own.
    const bool Inside = GettingOrSettingQvObject();
    const Cardinal Msg = Message.Msg;
    if (Msg == CalcTabWidthsMessage()) {
        RefreshTabWidths();
        return;
    }
    if (Msg == CB_FINDSTRING) {
        // Replaces the window's own search, which knows the captions but not the first column
        // shown. WParam is made signed so that a start of -1 stays -1, and the -1 for no match
        // equals CB_ERR.
        Message.Result = FindString(reinterpret_cast<const WideChar*>(Message.LParam),
                                    static_cast<int>(static_cast<std::intptr_t>(Message.WParam)));
        return;
    }
    if (Msg == WM_PAINT || Msg == CN_DRAWITEM) {
        // Paints with current widths even if the request is still queued. Taking it out of the
        // queue saves measuring a second time.
        if (this->HandleAllocated() && CalcTabWidthsWaiting(this->Handle(), PM_REMOVE))
            RefreshTabWidths();
    }
    // The items concerned are collected before the message reaches the window, because afterwards
    // the rows that lead to them are gone.
    TOrvComboQVItem* Deleted = nullptr;
    std::vector<TOrvComboQVItem*> Cleared;
    {
        TEchoGuard Guard(FItemsQV.get());
        // From outside, the value is the caller's own object: it goes into the item's Data, and
        // the message travels on with the item's pointer, so the link between row and item is
        // kept.
        if (Msg == CB_SETITEMDATA && !Inside) {
            TOrvComboQVItem* Item = RawItem(this, static_cast<int>(Message.WParam));
            if (Item == nullptr) {
                Message.Result = CB_ERR;
                return;
            }
            Item->SetData(reinterpret_cast<TObject*>(Message.LParam));
            Message.LParam = reinterpret_cast<LPARAM>(Item);
        } else if (Msg == CB_SETITEMDATA) {
            // From inside, the value is the item itself, and the item moves to the position of the
            // row it is being stored in.
            UnCastQvObject(Message.LParam)->SetIndex(static_cast<int>(Message.WParam));
        } else if (Msg == CB_DELETESTRING && !Inside) {
            Deleted = RawItem(this, static_cast<int>(Message.WParam));
        } else if (Msg == CB_RESETCONTENT && !Inside) {
            for (int I = 0; I < FItemsQV->Count(); ++I)
                Cleared.push_back(FItemsQV->Items(I));
        }
    }
    TBase::Dispatch(Message);
    // Stays up until the end, so that the items deleted below do not ask the window to delete rows
    // it has already dropped.
    TEchoGuard Guard(FItemsQV.get());
    if ((Msg == CB_ADDSTRING || Msg == CB_INSERTSTRING) && Message.Result != CB_ERR && !Inside) {
        TGetOrSetBracket Bracket(this);
        TOrvComboQVItem* Item = FItemsQV->Add();
        // Add puts the item last, but the row may be elsewhere, as in a sorted box. If a fourth
        // string lands in row 0, the item moves from index 3 to 0.
        Item->SetIndex(static_cast<int>(Message.Result));
        SendMessageW(this->Handle(), CB_SETITEMDATA, static_cast<WPARAM>(Message.Result),
                     reinterpret_cast<LPARAM>(Item));
    } else if (Msg == CB_GETITEMDATA && !Inside && Message.Result != CB_ERR && Message.Result != 0) {
        // Callers outside get back the object they stored, not the item that carries it.
        Message.Result = reinterpret_cast<LRESULT>(reinterpret_cast<TOrvComboQVItem*>(Message.Result)->Data());
    } else if (Deleted != nullptr && !Deleted->Destroying()) {
        // Skipped when the item's own destructor sent the deletion and is still running.
        delete Deleted;
    } else {
        for (TOrvComboQVItem* Item : Cleared)
            if (!Item->Destroying())
                delete Item;
    }
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    TCanvas* Canvas = this->Canvas();
    const int Count = FItemsQV->Count();
    bool Drawn = false;
    if (Index >= 0 && Index < Count) {
        std::vector<WideString> Columns = FItemsQV->Items(Index)->ListValues();
        // A row with fewer columns is filled up with empty ones, so that the separating lines run
        // through the whole list.
        if (Columns.size() < FTabWidths.size())
            Columns.resize(FTabWidths.size());
        Drawn = ComboDrawLookupItem(Canvas, FTabWidths, Index, Columns, State, Rect, this->OnDrawItem);
    }
    if (!Drawn)
        TBase::DrawItem(Index, Rect, State);
    // The line belongs between two rows: there is none in the edit part and none below the last
    // row.
    if ((State & odComboBoxEdit) != 0 || Index < 0 || Index + 1 >= Count)
        return;
    // Either neighbour can ask for the line. It is drawn on the bottom edge of the upper row, so
    // both asking still gives one line.
    if (FItemsQV->Items(Index)->LineBelow() || FItemsQV->Items(Index + 1)->LineAbove()) {
        Canvas->MoveTo(Rect.Left, Rect.Bottom - 1);
        Canvas->LineTo(Rect.Right, Rect.Bottom - 1);
    }
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::DropDown()
{
    // Measured at once and not by message, since the list's width is set from the result before it
    // opens.
    RefreshTabWidths();
    UpdateDroppedWidth(this, FTabWidths);
    TBase::DropDown();
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::KeyDown(Word& Key, TShiftState Shift)
{
    // Noted before the base class handles the key, so that code it calls already finds the flag up
    // to date.
    ComboQV_NoteKey(this, Key);
    TBase::KeyDown(Key, Shift);
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::DoEditCharMsg(TMessage& Message)
{
    const WideChar Ch = GetWideCharFromWMCharMsg(Message);
    // In the simple style the list stays open and Escape has nothing to close, so the key is
    // passed on to the parent as a press and a release.
    if (Ch == 0x1B && this->Style() == csSimple && this->Parent() != nullptr) {
        PostMessageW(this->Parent()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(this->Parent()->Handle(), WM_KEYUP, VK_ESCAPE, 0);
    }
    if (this->AutoComplete() && (Ch == u'-' || Ch == u'.' || Ch == u':')) {
        const int Start = this->SelStart();
        const WideString Selected = this->SelText();
        // Narrows the selection to start at the typed character, so that the text before it is
        // kept. With "Sm" typed and "ith-Jones" selected, a "-" is found at 3; the selection then
        // starts at 5 and covers "-Jones", and typing over it leaves "Smith-".
        if (const std::size_t At = Selected.find(Ch); At != WideString::npos) {
            const int From = Start + static_cast<int>(At);
            this->SetSelStart(From);
            this->SetSelLength(this->GetTextLen() - From);
        }
    }
    TBase::DoEditCharMsg(Message);
}

template <class TBase>
void TOrvComboBoxQVImpl<TBase>::DoEnter()
{
    // A deletion made in another box, or on an earlier visit, must not count here.
    ComboQV_ClearDataEntryCase();
    TBase::DoEnter();
}

// The member bodies stand in this file alone, so both variants are instantiated here for the units
// that use them.
template class TOrvComboBoxQVImpl<TOrvComboBox>;
template class TOrvComboBoxQVImpl<TOrvDBComboBox>;

const TClassInfo& TOrvComboBoxQV::StaticClassInfo()
{
    // Built on the first call and kept; the property adds to those of the base class.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvComboBoxQV>(u"TOrvComboBoxQV", &TOrvComboBox::StaticClassInfo())
            .Property(u"AutoCompleteUniqueOnly", TypeInfoBoolean(), &TOrvComboBoxQV::AutoCompleteUniqueOnly,
                      &TOrvComboBoxQV::SetAutoCompleteUniqueOnly)
            .Default(false)
            .Build();
    return Info;
}

const TClassInfo& TOrvDBComboBoxQV::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBComboBoxQV>(u"TOrvDBComboBoxQV", &TOrvDBComboBox::StaticClassInfo())
            .Property(u"AutoCompleteUniqueOnly", TypeInfoBoolean(), &TOrvDBComboBoxQV::AutoCompleteUniqueOnly,
                      &TOrvDBComboBoxQV::SetAutoCompleteUniqueOnly)
            .Default(false)
            .Build();
    return Info;
}

void RegisterOrvComboBoxQVClasses()
{
    // Makes both classes available by name, so it has to run before either is looked up that way.
    RegisterClasses({&TOrvComboBoxQV::StaticClassInfo(), &TOrvDBComboBoxQV::StaticClassInfo()});
}
