// Combo boxes that offer the descriptions of a list table (kept up to date
// through a table link) or the strings of a shared string container.
#pragma once

#include "OrvComboBoxQV.h"

class TOrvTable;
class TOrvTableLink;
class TOrvStringContainer;
class TOrvStringContainerLink;

// Items becomes Table's descriptions with their keys as objects while the
// table is open; otherwise it is cleared.
void UpdateCustomComboBox(TComponentState State, TOrvStrings* Items, TOrvTable* Table);

// A combo box (plain or data-aware) whose items are a list table's
// descriptions; its table link refills them whenever the table changes.
template <class TBase>
class TListTableComboBoxImpl : public TBase {
public:
    explicit TListTableComboBoxImpl(TComponent* AOwner);

    TOrvTable* ListTable() const;
    // Raises EOrvInternalError for a table that does not serve IListTable.
    void SetListTable(TOrvTable* Value);
    virtual void UpdateList();

private:
    TOrvTableLink* FLink; // owned by the combo box
};

class TListTableComboBox : public TListTableComboBoxImpl<TOrvComboBoxQV> {
public:
    using TListTableComboBoxImpl::TListTableComboBoxImpl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TListTableDBComboBox : public TListTableComboBoxImpl<TOrvDBComboBoxQV> {
public:
    using TListTableComboBoxImpl::TListTableComboBoxImpl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// Its items are the container's strings, refilled whenever they change.
class TOrvStringContainerDBComboBox : public TOrvDBComboBoxQV {
public:
    explicit TOrvStringContainerDBComboBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvStringContainer* StringContainer() const;
    void SetStringContainer(TOrvStringContainer* Value);

private:
    TOrvStringContainerLink* FLink; // owned by the combo box
};
