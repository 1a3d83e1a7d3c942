/*
 * Carries a check list box's contents across the replacement of its window. DestroyWnd copies
 * strings, objects, selection index and per-item states before the inherited call, and CreateWnd
 * puts them back after the inherited call has made the new window. FSavedItems links the two: a
 * non-null pointer means there is something to restore.
 */
#include "OrvCheckLst.h"

#include "ClassRegistry.h"

#include <algorithm>

TOrvCheckListBox::TOrvCheckListBox(TComponent* AOwner)
    : TOrvWideTextControl(AOwner), FItems(std::make_unique<TOrvListBoxStrings>(this))
{
}

TOrvCheckListBox::~TOrvCheckListBox() = default;

const TClassInfo& TOrvCheckListBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCheckListBox>(u"TOrvCheckListBox", &TCheckListBox::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCheckListBox::Hint, &TOrvCheckListBox::SetHint)
            .Stored(&TOrvCheckListBox::IsHintStored)
            .Property(u"Items", ClassTypeInfo<TPersistent>(),
                      [](const TOrvCheckListBox& L) -> TPersistent* { return L.Items(); },
                      [](TOrvCheckListBox& L, TPersistent* V) { L.SetItems(dynamic_cast<TOrvStrings*>(V)); })
            .Build();
    return Info;
}

void TOrvCheckListBox::AddItem(const WideString& Item, TObject* AObject)
{
    // The text ends at its first U+0000; without one, find gives npos and substr takes the whole
    // string.
    FItems->AddObject(Item.substr(0, Item.find(u'\0')), AObject);
}

void TOrvCheckListBox::CopySelection(TCustomListControl* Destination)
{
    for (int I = 0; I < FItems->Count(); ++I)
        if (Selected(I))
            WideListControl_AddItem(Destination, FItems->Get(I), FItems->GetObject(I));
}

void TOrvCheckListBox::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeListBox);
}

void TOrvCheckListBox::DestroyWnd()
{
    // An empty list or a component under destruction is not copied; with FSavedItems still null,
    // CreateWnd restores nothing.
    if ((ComponentState() & csDestroying) == 0 && FItems->Count() > 0) {
        FSavedItems = std::make_unique<TOrvStringList>();
        FSavedItems->Assign(FItems.get());
        FSavedItemIndex = ItemIndex();
        const int Count = FItems->Count();
        FSaveEnabled.resize(static_cast<std::size_t>(Count));
        FSaveStates.resize(static_cast<std::size_t>(Count));
        FSaveHeaders.resize(static_cast<std::size_t>(Count));
        for (int I = 0; I < Count; ++I) {
            const auto At = static_cast<std::size_t>(I);
            FSaveEnabled[At] = ItemEnabled(I);
            FSaveStates[At] = State(I);
            FSaveHeaders[At] = Header(I);
        }
    }
    TOrvWideTextControl::DestroyWnd();
}

void TOrvCheckListBox::CreateWnd()
{
    TOrvWideTextControl::CreateWnd();
    if (!FSavedItems)
        return;
    // Moving the pointer out leaves FSavedItems null, so the copy is restored once and freed when
    // this method ends.
    const std::unique_ptr<TOrvStringList> Saved = std::move(FSavedItems);
    FItems->Assign(Saved.get());
    // The index refers to the restored items, so it follows Assign.
    SetItemIndex(FSavedItemIndex);
    // The smaller size bounds the loop, so neither the list nor the saved vectors are indexed past
    // their end.
    const int Count = std::min(FItems->Count(), static_cast<int>(FSaveStates.size()));
    for (int I = 0; I < Count; ++I) {
        const auto At = static_cast<std::size_t>(I);
        SetState(I, FSaveStates[At]);
        SetItemEnabled(I, FSaveEnabled[At]);
        SetHeader(I, FSaveHeaders[At]);
    }
    FSaveEnabled.clear();
    FSaveStates.clear();
    FSaveHeaders.clear();
}

void RegisterOrvCheckListClasses()
{
    RegisterClasses({&TOrvCheckListBox::StaticClassInfo()});
}
