#include "OrvListTableCombos.h"

#include "ClassRegistry.h"
#include "OrvListTable.h"
#include "OrvQVUtils.h"
#include "OrvStringContainer.h"
#include "OrvTable.h"

void UpdateCustomComboBox(TComponentState, TOrvStrings* Items, TOrvTable* Table)
{
    if (Table != nullptr && Table->Active())
        ForceGetInterface<IListTable>(Table, u"Table", u"IListTable")->GetDescStrings(Items, true);
    else
        Items->Clear();
}

// ---- TListTableComboLink -----------------------------------------------------------------

TListTableComboLink::TListTableComboLink(TComponent* Combo, std::function<void()> UpdateList)
    : FLink(new TOrvTableLink(Combo))
{
    const auto Update = [UpdateList](TObject*) { UpdateList(); };
    FLink->OnDataChange = Update;
    FLink->OnActiveChange = Update;
}

TOrvTable* TListTableComboLink::ListTable() const
{
    return dynamic_cast<TOrvTable*>(FLink->OrvTable());
}

void TListTableComboLink::SetListTable(TOrvTable* Value)
{
    if (Value != nullptr)
        ForceGetInterface<IListTable>(Value, u"ListTable", u"IListTable");
    FLink->SetOrvTable(Value);
}

// ---- the combo boxes ---------------------------------------------------------------------

TListTableComboBox::TListTableComboBox(TComponent* AOwner)
    : TOrvComboBoxQV(AOwner), FLink(this, [this] { UpdateList(); })
{
}

void TListTableComboBox::UpdateList()
{
    if ((ComponentState() & csDestroying) == 0)
        UpdateCustomComboBox(ComponentState(), Items(), ListTable());
}

const TClassInfo& TListTableComboBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TListTableComboBox>(u"TListTableComboBox", &TOrvComboBoxQV::StaticClassInfo())
            .Property(u"ListTable", ClassTypeInfo<TOrvTable>(), &TListTableComboBox::ListTable,
                      &TListTableComboBox::SetListTable)
            .Build();
    return Info;
}

TListTableDBComboBox::TListTableDBComboBox(TComponent* AOwner)
    : TOrvDBComboBoxQV(AOwner), FLink(this, [this] { UpdateList(); })
{
}

void TListTableDBComboBox::UpdateList()
{
    if ((ComponentState() & csDestroying) != 0)
        return;
    UpdateCustomComboBox(ComponentState(), Items(), ListTable());
    // The refilled list shows the field's value again.
    DataChange(this);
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
