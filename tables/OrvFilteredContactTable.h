// The current group of contacts: the contact table (with all its rules) that
// shows everyone, or the contacts a lookup, a one-field filter, a custom
// condition or a list of keys chose, possibly combined with the group shown
// before. The group keeps its SQL condition, its sort order and its name;
// row numbers stay meaningful for grids; links hear when the group changes
// and when the shown contact's FileAs changes.
//
// Invariants:
//  - After every open the group is everyone and the current contact is the
//    user's own (key 1).
//  - Everyone in FileAs order is shown through the FileAs index without a
//    filter; the position map then numbers every contact. Any other group is
//    shown filtered on its key list, and its row numbers follow the list.
//  - A group never becomes empty: a condition that selects nobody is refused
//    (ENoContacts) and the rows shown stay as they were; a group whose last
//    contact is deleted falls back to everyone.
//  - Group changes made while the table is locked reach the listeners once,
//    at the last unlock.
#pragma once

#include "OrvContactTable.h"

#include <unordered_map>
#include <vector>

class TField;
class TOrvADODataSetQV;

// How a new condition combines with the current group.
enum TFilterOp { foReplace = 0, foWithin = 1, foAddTo = 2, foTakeAway = 3 };

// The compare operations of a one-field filter, by the number the filter
// frame's list gives them.
enum TFilterCompareOp {
    fcBeginsWith = 0,
    fcContains = 1,
    fcIsExactly = 2,
    fcIsNot = 3,
    fcIsLessThan = 4,
    fcIsGreaterThan = 5,
    fcIsAtLeast = 6,
    fcIsAtMost = 7,
};

// A group that would hold no contact.
class ENoContacts : public Exception {
public:
    using Exception::Exception;
};

// "SELECT <Select> FROM CONTACT", then a WHERE and an ORDER BY line for the
// parts given.
WideString GetSQLForContact(const WideString& Select, const WideString& Where, const WideString& OrderBy);
// The keys of the contacts that meet Where, in OrderBy's order, read on a
// forward-only, read-only cursor; returns their number.
int CountContactsIDs(TADOConnection* Connection, const WideString& Where, const WideString& OrderBy,
                     std::vector<Integer>& IDs);
// The condition of a one-field filter on Field of the open Table: the value
// the user typed is compared as a number, date, time, Boolean or text after
// the field's type, and always reaches the SQL as a literal (texts quoted,
// LIKE patterns with every wildcard escaped). A number that is not one is
// refused with a conversion error. An empty result means "no condition".
void GetFilterSQL(TOrvADODataSetQV* Table, TField* Field, int CompareOp, WideString& SQL, const WideString& Value);
// Where combined with the current condition by Op. A taken-away group
// removes exactly the rows for which the new condition is true: a row whose
// compared column is Null stays, unless the new condition itself asks for
// Nulls. An empty Where combined with a group leaves the group's condition.
WideString CombineGroupCondition(const WideString& Current, const WideString& Where, TFilterOp Op);

class TOrvFilteredContactLink;

class TOrvFilteredContactTable : public TOrvContactTable {
public:
    explicit TOrvFilteredContactTable(TComponent* AOwner);
    ~TOrvFilteredContactTable() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- the group ----
    // "TRUE" for everyone.
    const WideString& GroupSQL() const { return FGroupSQL; }
    const WideString& GroupOrderBy() const { return FGroupOrderBy; }
    const WideString& GroupDescription() const { return FGroupDescription; }
    // In the group's order; empty for everyone in FileAs order.
    const std::vector<Integer>& GroupIDs() const { return FGroupIDs; }
    // The number of contacts in the database.
    int Total() const { return FTotal; }

    void UnFilterContact();
    void FilterContactsWith(const WideString& Description, const WideString& FieldName, TFilterOp FilterOp,
                            int CompareOp, const WideString& Value);
    void CustomFilterContacts(const WideString& Description, const WideString& Where, const WideString& OrderBy,
                              TFilterOp FilterOp);
    // Keeps the order of IDs when it replaces the group.
    void FilterTheseContactIDs(const WideString& Description, const std::vector<Integer>& IDs, TFilterOp FilterOp);

    // Row numbers follow the group's order (the filtered rows themselves keep
    // the key order).
    int GetRecNo() const override;
    void SetRecNo(int Value) override;

    void RequeryPreservePosition() override;
    void LockUpdate() override;
    void UnlockUpdate() override;

    TNotifyEvent OnGroupChange;

protected:
    void DoAfterOpen() override;
    void DoBeforePost() override;
    void DoAfterEdit() override;
    void DoAfterPost() override;
    void DoAfterDelete() override;

private:
    void InternalFilterTheseContacts(const WideString& Description, const WideString& Where, TFilterOp FilterOp,
                                     const std::vector<Integer>& IDs, const WideString& OrderBy);
    void NumberPositions(const std::vector<Integer>& IDs);
    // The keys of every contact in the order the table shows them unfiltered.
    std::vector<Integer> IDsInShownOrder() const;
    void GroupChanged();
    // The event of every attached group link, the last attached first.
    void SendGroupLinkEvent(TNotifyEvent TOrvFilteredContactLink::*Event);

    WideString FGroupSQL = u"TRUE";
    WideString FGroupOrderBy;
    WideString FGroupDescription;
    std::vector<Integer> FGroupIDs;
    std::unordered_map<Integer, int> FPositions;
    int FTotal = 0;
    TDataSetState FStateAtPost = dsInactive;
    WideString FFileAsAtEdit;
    bool FGroupChangeSuspended = false;
    bool FGroupChangePending = false;
};

// Lets a window follow the current group.
class TOrvFilteredContactLink : public TOrvTableLink {
public:
    using TOrvTableLink::TOrvTableLink;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TNotifyEvent OnGroupChange;
    TNotifyEvent OnContactFileAsChange;
};
