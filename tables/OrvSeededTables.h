// The list tables of a partner database that have a class of their own: time
// frames, partner phases, task types and reasons, family levels and sides,
// likelihood to give, history types and results, appeals, and the saved
// mail-merge and lookup favourites.
//
// Eight of them hold rows with fixed keys that the rest of the system relies
// on: a contact's pledge frequency is a time-frame key counting months, task
// type 1 is the appointment and 3 the default of a new task, a task type's
// history type decides which last-contact date a history entry moves, and a
// history result of 3 (attempted) never counts as contact made.
// InitLookupTable puts those rows back on a new database and at every
// opening, so they always read in the program's current language.
//
// Invariants:
//  - After InitLookupTable every seed key of the table holds its seed values;
//    rows with other keys (the user's own) are not touched.
//  - Task types refer to history types, so HistoryType is seeded before
//    TaskType.
//  - The lists whose order means something (time frames, phases, family
//    levels and sides, likelihood to give) list their descriptions in key
//    order; the others sorted by text.
#pragma once

#include "OrvListTable.h"

// The key counts months; a contact's PledgeFrequency holds it.
class TOrvTimeFrameTable : public TOrvListTable {
public:
    explicit TOrvTimeFrameTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool GetStringsAsSorted() const override { return false; }
    void InitLookupTable();
};

class TOrvZelPhaseTable : public TOrvListTable {
public:
    explicit TOrvZelPhaseTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool GetStringsAsSorted() const override { return false; }
    void InitLookupTable();
};

class TOrvTaskTypeTable : public TOrvListTable {
public:
    explicit TOrvTaskTypeTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The key of the task type's history type.
    Integer GetQHistoryTypeID() const;
    void SetQHistoryTypeID(Integer Value);

    // Appends a row with exactly these values and posts it; a failed post
    // drops the new row and passes the error on.
    void AddTaskTypeItem(Integer ID, const WideString& Description, Integer HistoryTypeID);
    // Rewrites the row with the key when its description or history type
    // differs (a failed post cancels the edit and passes the error on);
    // appends it when there is no such row.
    void CheckTaskTypeItem(Integer ID, const WideString& Description, Integer HistoryTypeID);
    void InitLookupTable();

protected:
    void BindQuickFields() override;
    void InternalClose() override;

private:
    TField* FHistoryTypeID = nullptr;
};

class TOrvTaskReasonTable : public TOrvListTable {
public:
    explicit TOrvTaskReasonTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvFamilyLevelTable : public TOrvListTable {
public:
    explicit TOrvFamilyLevelTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool GetStringsAsSorted() const override { return false; }
    void InitLookupTable();
};

class TOrvFamilySideTable : public TOrvListTable {
public:
    explicit TOrvFamilySideTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool GetStringsAsSorted() const override { return false; }
    void InitLookupTable();
};

class TOrvLikelyToGiveTable : public TOrvListTable {
public:
    explicit TOrvLikelyToGiveTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool GetStringsAsSorted() const override { return false; }
    void InitLookupTable();
};

// The descriptions of the fixed history types are not translated.
class TOrvHistoryTypeTable : public TOrvListTable {
public:
    explicit TOrvHistoryTypeTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void InitLookupTable();
};

class TOrvHistoryResultTable : public TOrvListTable {
public:
    explicit TOrvHistoryResultTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void InitLookupTable();
};

class TOrvAppealTable : public TOrvListTable {
public:
    explicit TOrvAppealTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// Saved mail merges: a name and the path of the merge document.
class TOrvMergeFavoriteTable : public TOrvListTable {
public:
    explicit TOrvMergeFavoriteTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString GetQMergeDocName() const;
    void SetQMergeDocName(const WideString& Value);
    // The document's path with every "[Zel]", in any letter case, replaced by
    // the connection's documents folder, so a saved merge follows that folder.
    WideString GetTranslatedDocName() const;

protected:
    void BindQuickFields() override;
    void InternalClose() override;

private:
    TField* FMergeDocName = nullptr;
};

// Saved contact lookups: a name, the lookup and its sort order.
class TOrvLookupFavoriteTable : public TOrvListTable {
public:
    explicit TOrvLookupFavoriteTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString GetQLookupFilter() const;
    void SetQLookupFilter(const WideString& Value);
    WideString GetQLookupOrder() const;
    void SetQLookupOrder(const WideString& Value);

protected:
    void BindQuickFields() override;
    void InternalClose() override;

private:
    TField* FLookupFilter = nullptr;
    TField* FLookupOrder = nullptr;
};
