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

// The link between a combo box and its list table.
class TListTableComboLink {
public:
    explicit TListTableComboLink(TComponent* Combo, std::function<void()> UpdateList);
    TOrvTable* ListTable() const;
    // Raises EOrvInternalError for a table that does not serve IListTable.
    void SetListTable(TOrvTable* Value);

private:
    TOrvTableLink* FLink; // owned by the combo box
};

class TListTableComboBox : public TOrvComboBoxQV {
public:
    explicit TListTableComboBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvTable* ListTable() const { return FLink.ListTable(); }
    void SetListTable(TOrvTable* Value) { FLink.SetListTable(Value); }
    virtual void UpdateList();

private:
    TListTableComboLink FLink;
};

class TListTableDBComboBox : public TOrvDBComboBoxQV {
public:
    explicit TListTableDBComboBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvTable* ListTable() const { return FLink.ListTable(); }
    void SetListTable(TOrvTable* Value) { FLink.SetListTable(Value); }
    virtual void UpdateList();

private:
    TListTableComboLink FLink;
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
