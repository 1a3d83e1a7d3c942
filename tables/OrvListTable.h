// The small tables of a partner database that are lists of a key and a
// description (time frames, phases, task types, regions, appeals, countries
// and the like), and the one interface through which controls and editors
// use any of them.
//
// IListTable finds rows by description, fills string lists with the
// descriptions (the keys riding along as the items' objects), lets the user
// pick from or edit the list in the pick dialog (OrvPickForm.h) and writes
// an edited list back. The ListTable_ routines implement it once, for any
// TOrvTable that serves it; TOrvListTable answers the interface with them.
//
// IListTable does not repeat the moves and edits of IOrvTable: a list table
// reaches those through its own TOrvTable base, so that it stays one
// IOrvTable to dynamic_cast.
#pragma once

#include "ZelTable.h"

class TMenuItem;
class TOrvStrings;

// {344A641E-57FD-4014-A41C-03E7976B2A30}
inline constexpr TGUID IID_IListTable = {0x344A641E, 0x57FD, 0x4014, {0xA4, 0x1C, 0x03, 0xE7, 0x97, 0x6B, 0x2A, 0x30}};

class IListTable {
public:
    virtual ~IListTable() = default;
    // The current row's Description.
    virtual WideString GetQDesc() const = 0;
    virtual void SetQDesc(const WideString& Value) = 0;
    // Whether lists of the descriptions are sorted by text (else key order).
    virtual bool GetStringsAsSorted() const = 0;
    // The name the list is shown under: the table's name.
    virtual WideString GetListTableName() const = 0;
    virtual bool GotoDesc(const WideString& Text) = 0;
    virtual void ForceDesc(const WideString& Text) = 0;
    virtual Integer IDFromDesc(const WideString& Text) = 0;
    virtual WideString DescFromID(Integer ID) = 0;
    virtual void GetDescStrings(TOrvStrings* Strings, bool WithIDs) = 0;
    virtual void CheckStrings(TOrvStrings* List) = 0;
    virtual void PickFrom(const WideString& Text, WideString& Chosen) = 0;
    virtual bool PromptToEditList() = 0;
    virtual void PopulateMenu(TMenuItem* MenuItem, int Keep, bool Append, const TNotifyEvent& OnClick) = 0;
    virtual void AddItem(Integer ID, const WideString& Text) = 0;
    virtual void CheckItem(Integer ID, const WideString& Text) = 0;
};

// ---- the list-table routines ----
// Each takes any TOrvTable that serves IListTable; one that does not raises
// EOrvInternalError "Internal Error: Table must support IListTable.".

// False when the table has no rows; true at once when the current row has
// the description; otherwise a locate on Description.
bool ListTable_GotoDesc(TOrvTable* Table, const WideString& Text);
// GotoDesc, else EOrvInternalError "Description (<Text>) not found.".
void ListTable_ForceDesc(TOrvTable* Table, const WideString& Text);
// The key of the row with the description (ForceDesc).
Integer ListTable_IDFromDesc(TOrvTable* Table, const WideString& Text);
// The description of the row with the key (ForceID).
WideString ListTable_DescFromID(TOrvTable* Table, Integer ID);
// The descriptions, sorted when the table says so, with the keys as objects
// when WithIDs is set.
void ListTable_GetDescStrings(TOrvTable* Table, TOrvStrings* Strings, bool WithIDs);
// Makes the table equal to List, whose objects are the keys: deletes, from
// the last row back, every row whose key is not in List; then, in List
// order, renames the rows whose description differs and appends the entries
// without a row, with their key, or a new random key when the object is 0
// (an entry the user added). Since 0 is also a key, an entry with object 0
// stands for the row keyed 0 only when it carries that row's description;
// every other entry with object 0 is a new row, so an added entry is never
// swallowed by the row keyed 0.
void ListTable_CheckStrings(TOrvTable* Table, TOrvStrings* List);
// The pick dialog over the descriptions with Text preselected (PickFrom);
// the list is written back with CheckStrings whether the user chose or
// cancelled, so the edits made in the dialog count either way.
void ListTable_PickFrom(TOrvTable* Table, const WideString& Text, WideString& Chosen);
// Re-reads the table keeping its position and shows the descriptions in the
// pick dialog captioned "Edit <table name> List"; on OK writes the list back
// with CheckStrings and answers true, on Cancel changes nothing.
bool ListTable_PromptToEditList(TOrvTable* Table);
// Fills MenuItem with the descriptions, their keys as the items' tags
// (AddStringsToMenu with Keep and Append); a closed table gives none.
void ListTable_PopulateMenu(TOrvTable* Table, TMenuItem* MenuItem, int Keep, bool Append, const TNotifyEvent& OnClick);
// Appends a row with the key and description and posts it.
void ListTable_AddItem(TOrvTable* Table, Integer ID, const WideString& Text);
// Renames the row with the key when its description differs (a failed post
// cancels the edit); appends it when there is no such row. Other rows stay.
void ListTable_CheckItem(TOrvTable* Table, Integer ID, const WideString& Text);

// A table of a key, a LastEdit stamp and a Description, named after its
// channel.
class TOrvListTable : public TOrvZelTable, public IListTable {
public:
    explicit TOrvListTable(TComponent* AOwner, TZelChannel Channel = scInactive);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Bound while open; nullptr while closed.
    TField* DescriptionField() const { return FDescription; }

    // ---- IListTable ----
    WideString GetQDesc() const override;
    void SetQDesc(const WideString& Value) override;
    bool GetStringsAsSorted() const override { return true; }
    WideString GetListTableName() const override { return GetCommandText(); }
    bool GotoDesc(const WideString& Text) override { return ListTable_GotoDesc(this, Text); }
    void ForceDesc(const WideString& Text) override { ListTable_ForceDesc(this, Text); }
    Integer IDFromDesc(const WideString& Text) override { return ListTable_IDFromDesc(this, Text); }
    WideString DescFromID(Integer ID) override { return ListTable_DescFromID(this, ID); }
    void GetDescStrings(TOrvStrings* Strings, bool WithIDs) override
    {
        ListTable_GetDescStrings(this, Strings, WithIDs);
    }
    void CheckStrings(TOrvStrings* List) override { ListTable_CheckStrings(this, List); }
    void PickFrom(const WideString& Text, WideString& Chosen) override { ListTable_PickFrom(this, Text, Chosen); }
    bool PromptToEditList() override { return ListTable_PromptToEditList(this); }
    void PopulateMenu(TMenuItem* MenuItem, int Keep, bool Append, const TNotifyEvent& OnClick) override
    {
        ListTable_PopulateMenu(this, MenuItem, Keep, Append, OnClick);
    }
    void AddItem(Integer ID, const WideString& Text) override { ListTable_AddItem(this, ID, Text); }
    void CheckItem(Integer ID, const WideString& Text) override { ListTable_CheckItem(this, ID, Text); }

    // The description names the row to the synchroniser.
    WideString SyncItemDescription() override { return GetQDesc(); }

protected:
    void BindQuickFields() override;
    void InternalClose() override;

private:
    TField* FDescription = nullptr;
};

// A list table whose description lists follow a settable order, for reading
// any list table in key order.
class TNonSortedListTable : public TOrvListTable {
public:
    explicit TNonSortedListTable(TComponent* AOwner, TZelChannel Channel = scInactive);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool GetStringsAsSorted() const override { return FStringsAsSorted; }
    void SetStringsAsSorted(bool Value) { FStringsAsSorted = Value; }

private:
    bool FStringsAsSorted = false;
};
