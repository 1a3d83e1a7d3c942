/*
 * Adds wide sub-items, item streaming and wide display text to the class library's list view,
 * which keeps byte-string sub-items of its own. Each item holds a wide list beside the inherited
 * byte list. A change to the wide list is written on to the byte list, and a change made directly
 * to the byte list is taken back through ItemTextChanged. Two guards keep these paths from feeding
 * each other: a counter in the view while the wide list is writing, and a flag in the wide list
 * while it is being refilled.
 */
#include "OrvListViews.h"

#include "ClassRegistry.h"
#include "OrvFormStreaming.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "Reader.h"
#include "Writer.h"

#include <vector>

namespace {
// The conversion can lose characters that the code page lacks, which is why the wide text is kept
// separately and not derived from the bytes.
AnsiString ToAnsi(const WideString& S)
{
    return WideStringToStringEx(S, ConversionCodePage());
}

WideString FromAnsi(const AnsiString& S)
{
    return StringToWideStringEx(S, ConversionCodePage());
}

// The view's changing bracket around one change of wide sub-items.
class TChangingWideItem {
public:
    // An item may have no view; the bracket then does nothing.
    explicit TChangingWideItem(TOrvListItem* Item) : FView(Item->ListView())
    {
        if (FView != nullptr)
            FView->BeginChangingWideItem();
    }
    // Closing in the destructor also ends the bracket when a change throws; a count left above
    // zero would stop the view from taking later byte changes.
    ~TChangingWideItem()
    {
        if (FView != nullptr)
            FView->EndChangingWideItem();
    }
    TChangingWideItem(const TChangingWideItem&) = delete;
    TChangingWideItem& operator=(const TChangingWideItem&) = delete;

private:
    TOrvCustomListView* FView;
};
} // namespace

void CreateUnicodeHandle_ComCtl(TWinControl* Control, const TCreateParams& Params, WideStringView SubClassName)
{
    // A common control has to be built on an existing window class, so an empty name is a caller's
    // mistake and raises.
    if (SubClassName.empty())
        throw EOrvInternalError(u"ORV Internal Error: Only call CreateUnicodeHandle_ComCtl for Common Controls.");
    CreateUnicodeHandle(Control, Params, SubClassName);
}

// ---- columns -------------------------------------------------------------------------

const TClassInfo& TOrvListColumn::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvListColumn>(u"TOrvListColumn", &TListColumn::StaticClassInfo()).Build();
    return Info;
}

void TOrvListColumn::DefineProperties(TFiler* Filer)
{
    TListColumn::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

// The class info passed up makes the collection's columns TOrvListColumn.
TOrvListColumns::TOrvListColumns(TOrvCustomListView* Owner) : TListColumns(Owner, TOrvListColumn::StaticClassInfo())
{
}

const TClassInfo& TOrvListColumns::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvListColumns>(u"TOrvListColumns", &TListColumns::StaticClassInfo()).Build();
    return Info;
}

// ---- wide sub-items ------------------------------------------------------------------

TStrings* TWideSubItems::Ansi() const
{
    return FOwner->AnsiSubItems();
}

void TWideSubItems::Put(int Index, const WideString& S)
{
    // Writing the byte list can bring the view back into ItemTextChanged; the open bracket keeps
    // that call from rereading a list that is only half changed.
    TChangingWideItem Changing(FOwner);
    // The wide text goes first, so a view that asks for display text while the byte list changes
    // already gets the new one.
    TOrvStringList::Put(Index, S);
    if (!FNoEcho)
        Ansi()->Put(Index, ToAnsi(S));
}

TObject* TWideSubItems::GetObject(int Index)
{
    // Objects live only in the byte list, so there is no second copy to keep in step.
    return Ansi()->GetObject(Index);
}

void TWideSubItems::PutObject(int Index, TObject* AObject)
{
    Ansi()->PutObject(Index, AObject);
}

void TWideSubItems::InsertItem(int Index, const WideString& S, TObject* AObject)
{
    TChangingWideItem Changing(FOwner);
    // The wide slot gets no object; AObject goes in beside the byte string below. While FNoEcho is
    // set it is not used at all.
    TOrvStringList::InsertItem(Index, S, nullptr);
    if (!FNoEcho)
        Ansi()->InsertObject(Index, ToAnsi(S), AObject);
}

void TWideSubItems::Clear()
{
    TChangingWideItem Changing(FOwner);
    TOrvStringList::Clear();
    if (!FNoEcho)
        Ansi()->Clear();
}

void TWideSubItems::Delete(int Index)
{
    TChangingWideItem Changing(FOwner);
    TOrvStringList::Delete(Index);
    if (!FNoEcho)
        Ansi()->Delete(Index);
}

void TWideSubItems::Exchange(int Index1, int Index2)
{
    TChangingWideItem Changing(FOwner);
    TOrvStringList::Exchange(Index1, Index2);
    if (FNoEcho)
        return;
    TStrings* Bytes = Ansi();
    // One update bracket spans the four writes, during which both places briefly hold the same
    // entry.
    TUpdateGuard<TStrings> Update(Bytes);
    // Text and object are copied out first because the next two calls overwrite them at Index1.
    const AnsiString Text = Bytes->Strings(Index1);
    TObject* const Object = Bytes->Objects(Index1);
    Bytes->Put(Index1, Bytes->Strings(Index2));
    Bytes->PutObject(Index1, Bytes->Objects(Index2));
    Bytes->Put(Index2, Text);
    Bytes->PutObject(Index2, Object);
}

void TWideSubItems::SetUpdateState(bool Updating)
{
    TChangingWideItem Changing(FOwner);
    TOrvStringList::SetUpdateState(Updating);
    if (Updating)
        Ansi()->BeginUpdate();
    else
        Ansi()->EndUpdate();
}

void TWideSubItems::TakeFromAnsi()
{
    // Brings the wide list into line with the byte list, place by place, keeping each wide text
    // that still matches its bytes.
    TStrings* Bytes = Ansi();
    std::vector<WideString> Texts;
    // The count has to be compared too: with three wide texts and two byte strings the loop could
    // find both valid and miss that the third is gone.
    bool Same = Bytes->Count() == Count();
    for (int I = 0; I < Bytes->Count(); ++I) {
        const AnsiString Text = Bytes->Strings(I);
        // A wide text stays if converting it gives the stored bytes. Say 中 was stored as "?":
        // while the byte string is still "?" the wide 中 is kept, but once it becomes "x" the wide
        // text becomes "x".
        const bool Valid = I < Count() && ToAnsi(Strings(I)) == Text;
        Texts.push_back(Valid ? Strings(I) : FromAnsi(Text));
        Same = Same && Valid;
    }
    if (Same)
        return;
    const bool Saved = FNoEcho;
    // Clear and InsertItem would otherwise pass on to the byte list and wipe the very source being
    // copied. The texts were gathered beforehand because Clear also drops the wide ones.
    FNoEcho = true;
    try {
        Clear();
        for (std::size_t I = 0; I < Texts.size(); ++I)
            InsertItem(static_cast<int>(I), Texts[I], nullptr);
    } catch (...) {
        // Restored on failure as well; a flag left set would cut later wide changes off from the
        // byte list.
        FNoEcho = Saved;
        throw;
    }
    FNoEcho = Saved;
}

// ---- items ---------------------------------------------------------------------------

TOrvListItem::TOrvListItem(TListItems* Owner) : TListItem(Owner), FSubItems(new TWideSubItems(this))
{
}

TOrvListItem::~TOrvListItem()
{
    delete FSubItems;
}

const TClassInfo& TOrvListItem::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvListItem>(u"TOrvListItem", &TListItem::StaticClassInfo()).Build();
    return Info;
}

void TOrvListItem::Assign(TPersistent* Source)
{
    // Only another wide item can give wide sub-items; any other source takes the inherited path.
    auto* Other = dynamic_cast<TOrvListItem*>(Source);
    if (Other == nullptr) {
        TListItem::Assign(Source);
        return;
    }
    SetCaption(Other->Caption());
    SetData(Other->Data());
    SetImageIndex(Other->ImageIndex());
    SetIndent(Other->Indent());
    SetOverlayIndex(Other->OverlayIndex());
    SetStateIndex(Other->StateIndex());
    FSubItems->Assign(Other->SubItems());
    SetChecked(Other->Checked());
}

TOrvListItems* TOrvListItem::Owner() const
{
    return static_cast<TOrvListItems*>(TListItem::Owner());
}

TOrvCustomListView* TOrvListItem::ListView() const
{
    return static_cast<TOrvCustomListView*>(TListItem::ListView());
}

void TOrvListItem::SetSubItems(TOrvStrings* Value)
{
    // The item keeps its own list object and copies the strings into it; null leaves the sub-items
    // as they are.
    if (Value != nullptr)
        FSubItems->Assign(Value);
}

TOrvListItems::TOrvListItems(TOrvCustomListView* Owner) : TListItems(Owner)
{
}

const TClassInfo& TOrvListItems::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvListItems>(u"TOrvListItems", &TListItems::StaticClassInfo()).Build();
    return Info;
}

TOrvCustomListView* TOrvListItems::Owner() const
{
    return static_cast<TOrvCustomListView*>(TListItems::Owner());
}

bool TOrvListItems::SameItems(TOrvListItems* Other)
{
    // Checked first, so the loop never asks Other for an item it does not have. Data is not
    // compared, just as WriteItems does not write it.
    if (Other->Count() != Count())
        return false;
    for (int I = 0; I < Count(); ++I) {
        TOrvListItem* A = Item(I);
        TOrvListItem* B = Other->Item(I);
        if (A->Caption() != B->Caption() || A->ImageIndex() != B->ImageIndex() || A->StateIndex() != B->StateIndex() ||
            A->OverlayIndex() != B->OverlayIndex() || A->Indent() != B->Indent() || A->Checked() != B->Checked() ||
            !A->SubItems()->Equals(B->SubItems()))
            return false;
    }
    return true;
}

void TOrvListItems::DefineProperties(TFiler* Filer)
{
    TListItems::DefineProperties(Filer);
    auto* Ancestor = dynamic_cast<TOrvListItems*>(Filer->Ancestor());
    // Without an ancestor any item is worth writing. With one, only a difference is: if the
    // ancestor has two items and this list none, an empty list is written, and reading it clears
    // the inherited two.
    const bool HasData = Ancestor != nullptr ? !SameItems(Ancestor) : Count() > 0;
    Filer->DefineProperty(
        u"ItemData", [this](TReader* Reader) { ReadItems(Reader); }, [this](TWriter* Writer) { WriteItems(Writer); },
        HasData);
}

void TOrvListItems::WriteItems(TWriter* Writer)
{
    // The layout is an outer list with one list per item: caption, image, state, overlay, indent,
    // checked, then a nested list of sub-items. ReadItems takes the values by position, so both
    // methods must change together.
    Writer->WriteListBegin();
    for (int I = 0; I < Count(); ++I) {
        TOrvListItem* Source = Item(I);
        Writer->WriteListBegin();
        Writer->WriteWideString(Source->Caption());
        Writer->WriteInteger(Source->ImageIndex());
        Writer->WriteInteger(Source->StateIndex());
        Writer->WriteInteger(Source->OverlayIndex());
        Writer->WriteInteger(Source->Indent());
        Writer->WriteIdent(Source->Checked() ? u"True" : u"False");
        Writer->WriteListBegin();
        for (int S = 0; S < Source->SubItems()->Count(); ++S)
            Writer->WriteWideString(Source->SubItems()->Strings(S));
        Writer->WriteListEnd();
        Writer->WriteListEnd();
    }
    Writer->WriteListEnd();
}

void TOrvListItems::ReadItems(TReader* Reader)
{
    TUpdateGuard<TListItems> Update(this);
    // The stream replaces the items and does not add to them, so items already there, such as
    // those from an ancestor, are dropped.
    Clear();
    Reader->ReadListBegin();
    while (!Reader->EndOfList()) {
        TOrvListItem* Target = Add();
        Reader->ReadListBegin();
        Target->SetCaption(Reader->ReadWideString());
        Target->SetImageIndex(Reader->ReadInteger());
        Target->SetStateIndex(Reader->ReadInteger());
        Target->SetOverlayIndex(Reader->ReadInteger());
        Target->SetIndent(Reader->ReadInteger());
        // Any identifier other than True reads as unchecked.
        Target->SetChecked(Reader->ReadIdent() == u"True");
        Reader->ReadListBegin();
        while (!Reader->EndOfList())
            Target->SubItems()->Add(Reader->ReadWideString());
        // The first end closes the sub-items, the second the item.
        Reader->ReadListEnd();
        Reader->ReadListEnd();
    }
    Reader->ReadListEnd();
}

// ---- the view ------------------------------------------------------------------------

TOrvCustomListView::TOrvCustomListView(TComponent* AOwner) : TOrvWideTextControl<TCustomListView>(AOwner)
{
    // Both collections are replaced before any item exists, which is what lets the owner and item
    // casts elsewhere assume the wide classes.
    ReplaceColumns(new TOrvListColumns(this));
    ReplaceItems(new TOrvListItems(this));
}

const TClassInfo& TOrvCustomListView::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomListView>(u"TOrvCustomListView", &TCustomListView::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomListView::Hint, &TOrvCustomListView::SetHint)
            .Stored(&TOrvCustomListView::IsHintStored)
            .Build();
    return Info;
}

void TOrvCustomListView::EndChangingWideItem()
{
    // An end without a begin leaves the count at zero; a negative count would block
    // ItemTextChanged.
    if (FChangingWideItem > 0)
        --FChangingWideItem;
}

void TOrvCustomListView::AddItem(const WideString& Item, TObject* AObject)
{
    TOrvListItem* Added = Items()->Add();
    Added->SetCaption(Item);
    Added->SetData(AObject);
}

void TOrvCustomListView::CopySelection(TCustomListControl* Destination)
{
    // Data is passed on as a TObject, as AddItem stores it, so selected items must hold an object
    // pointer or null there.
    for (int I = 0; I < Items()->Count(); ++I)
        if (TOrvListItem* Item = Items()->Item(I); Item->Selected())
            WideListControl_AddItem(Destination, Item->Caption(), static_cast<TObject*>(Item->Data()));
}

void TOrvCustomListView::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle_ComCtl(this, Params, NativeListView);
}

TListItem* TOrvCustomListView::CreateListItem()
{
    const TListItemClass* Class = ChooseItemClass(ListItemClassOf<TOrvListItem>());
    // The chosen class may differ from the default, and the view casts its items to TOrvListItem
    // unchecked, so an unrelated class has to be refused here.
    if (Class == nullptr || !Class->Info().InheritsFrom(TOrvListItem::StaticClassInfo()))
        throw EOrvInternalError(u"Internal Error: OnCreateItemClass.ItemClass must inherit from TOrvListItem.");
    return Class->Create(Items());
}

WideString TOrvCustomListView::ItemDisplayText(TListItem* Item, int Column)
{
    if (Column == 0)
        return Item->Caption();
    TWideSubItems* SubItems = static_cast<TOrvListItem*>(Item)->SubItems();
    // Column 1 is sub-item 0. An item with two sub-items asked for column 3 tests 2 < 2 and gives
    // an empty text.
    return Column - 1 < SubItems->Count() ? SubItems->Strings(Column - 1) : WideString();
}

void TOrvCustomListView::ItemTextChanged(TListItem* Item, int Column)
{
    // Column 0 is the caption, which has no second list to refresh. A count above zero means the
    // change came from the wide list itself, so there is nothing to take back.
    if (Column != 0 && FChangingWideItem == 0)
        static_cast<TOrvListItem*>(Item)->SubItems()->TakeFromAnsi();
    TCustomListView::ItemTextChanged(Item, Column);
}

const TClassInfo& TOrvListView::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvListView>(u"TOrvListView", &TOrvCustomListView::StaticClassInfo()).Build();
    return Info;
}

void RegisterOrvListViewClasses()
{
    // Only the final class is registered; columns and items are made by their view.
    RegisterClasses({&TOrvListView::StaticClassInfo()});
}
