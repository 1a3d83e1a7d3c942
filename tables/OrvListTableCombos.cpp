/*
 * Fills combo boxes from a list table or a string container, each watched through a link object
 * owned by the box. A change reported by the link rebuilds the whole item list instead of patching
 * it. A data-aware box then runs DataChange, so that its field's value is matched against the new
 * items. Both refill paths stop once the box is being destroyed.
 */
#include "OrvListTableCombos.h"

#include "ClassRegistry.h"
#include "OrvListTable.h"
#include "OrvQVUtils.h"
#include "OrvStringContainer.h"
#include "OrvTable.h"

#include <type_traits>

void UpdateCustomComboBox(TComponentState, TOrvStrings* Items, TOrvTable* Table)
{
    // The interface is asked for only when the table is open, so a closed table without IListTable
    // just clears the items and raises nothing.
    if (Table != nullptr && Table->Active())
        ForceGetInterface<IListTable>(Table, u"Table", u"IListTable")->GetDescStrings(Items, true);
    else
        Items->Clear();
}

// ---- TListTableComboBoxImpl --------------------------------------------------------------

template <class TBase>
TListTableComboBoxImpl<TBase>::TListTableComboBoxImpl(TComponent* AOwner)
    : TBase(AOwner), FLink(new TOrvTableLink(this))
{
    // Opening, closing and data changes share one handler, because UpdateList decides from the
    // table's state whether to fill or to clear.
    const auto Update = [this](TObject*) { UpdateList(); };
    FLink->OnDataChange = Update;
    FLink->OnActiveChange = Update;
}

template <class TBase>
TOrvTable* TListTableComboBoxImpl<TBase>::ListTable() const
{
    return dynamic_cast<TOrvTable*>(FLink->OrvTable());
}

template <class TBase>
void TListTableComboBoxImpl<TBase>::SetListTable(TOrvTable* Value)
{
    // Checking comes before linking, so a refused table leaves the earlier link in place. Null
    // skips the check and goes straight to the link.
    if (Value != nullptr)
        ForceGetInterface<IListTable>(Value, u"ListTable", u"IListTable");
    FLink->SetOrvTable(Value);
}

template <class TBase>
void TListTableComboBoxImpl<TBase>::UpdateList()
{
    if ((this->ComponentState() & csDestroying) != 0)
        return;
    UpdateCustomComboBox(this->ComponentState(), this->Items(), ListTable());
    // A data-aware box shows its field's value among the new items.
    if constexpr (std::is_base_of_v<TOrvDBComboBoxQV, TListTableComboBoxImpl<TBase>>)
        this->DataChange(this);
}

// The member functions are defined in this file, so a further base class needs its own
// instantiation here or it will not link.
template class TListTableComboBoxImpl<TOrvComboBoxQV>;
template class TListTableComboBoxImpl<TOrvDBComboBoxQV>;

const TClassInfo& TListTableComboBox::StaticClassInfo()
{
    // Built on the first call, which also builds the parent's info, so no order of static
    // initialisation between files matters.
    static const TClassInfo Info =
        TClassInfoBuilder<TListTableComboBox>(u"TListTableComboBox", &TOrvComboBoxQV::StaticClassInfo())
            .Property(u"ListTable", ClassTypeInfo<TOrvTable>(), &TListTableComboBox::ListTable,
                      &TListTableComboBox::SetListTable)
            .Build();
    return Info;
}

const TClassInfo& TListTableDBComboBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TListTableDBComboBox>(u"TListTableDBComboBox", &TOrvDBComboBoxQV::StaticClassInfo())
            .Property(u"ListTable", ClassTypeInfo<TOrvTable>(), &TListTableDBComboBox::ListTable,
                      &TListTableDBComboBox::SetListTable)
            .Build();
    return Info;
}

TOrvStringContainerDBComboBox::TOrvStringContainerDBComboBox(TComponent* AOwner)
    : TOrvDBComboBoxQV(AOwner), FLink(new TOrvStringContainerLink(this))
{
    FLink->OnChange = [this](TObject*) {
        if ((ComponentState() & csDestroying) != 0)
            return;
        // Clearing comes before the test for a container, so a box without one ends up empty, and
        // AddStrings, which appends, does not double the strings.
        Items()->Clear();
        if (TOrvStringContainer* Container = StringContainer())
            Items()->AddStrings(Container->Strings());
        DataChange(this);
    };
}

TOrvStringContainer* TOrvStringContainerDBComboBox::StringContainer() const
{
    return FLink->StringContainer();
}

void TOrvStringContainerDBComboBox::SetStringContainer(TOrvStringContainer* Value)
{
    FLink->SetStringContainer(Value);
}

const TClassInfo& TOrvStringContainerDBComboBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvStringContainerDBComboBox>(u"TOrvStringContainerDBComboBox",
                                                         &TOrvDBComboBoxQV::StaticClassInfo())
            .Property(u"StringContainer", ClassTypeInfo<TOrvStringContainer>(),
                      &TOrvStringContainerDBComboBox::StringContainer,
                      &TOrvStringContainerDBComboBox::SetStringContainer)
            .Build();
    return Info;
}
