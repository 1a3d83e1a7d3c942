// The table framework every table of a partner database is built on.
//
// TOrvTable gives each row an integer key (the data set's first field) that is
// drawn at random when a new row has none, navigation by key, display names
// for the fields, lookup lists, filters on key lists, SQL literals for the
// table's connection and a cancellable loop over rows. TOrvSyncableTable adds
// the LastEdit stamp and the fields that identify a row when two databases
// are merged. IOrvTable is what controls and the contact-format engine use to
// move through and edit a table without knowing its class.
//
// Invariants:
//  - While open, the key field is the first field of the data set.
//  - A row inserted without a key gets one that is neither 0 nor -1 and that
//    no other row of the table holds.
//  - The display-name list holds every field once, under its display name,
//    and is rebuilt at every open; an open with a field without a name or two
//    fields of one display name fails.
//  - The change-only setters put the table into edit mode only when the value
//    really changes, so an unchanged value never stamps LastEdit.
//  - The position a table saves around requeries and loops is the row's key,
//    not its row number.
//  - A LastEdit value reads back exactly as it was written.
#pragma once

#include "Guid.h"
#include "OrvLinkedTable.h"
#include "StdCtrls.h"

#include <functional>
#include <memory>
#include <vector>

class TBCDField;
class TOrvStringList;
class TOrvStrings;
class TOrvTable;
class TOrvComboBoxQV;
class TOrvComboQVItems;

// {6847B445-98F7-4796-B816-FE083BBD77EF}
inline constexpr TGUID IID_IOrvTable = {0x6847B445, 0x98F7, 0x4796, {0xB8, 0x16, 0xFE, 0x08, 0x3B, 0xBD, 0x77, 0xEF}};

// A table seen by its key and its moves, whatever its class.
class IOrvTable {
public:
    virtual ~IOrvTable() = default;
    virtual Integer GetQID() const = 0;
    virtual void SetQID(Integer Value) = 0;
    virtual bool GetBof() const = 0;
    virtual bool GetEof() const = 0;
    virtual bool GetActive() const = 0;
    virtual void Edit() = 0;
    virtual void Post() = 0;
    virtual void Cancel() = 0;
    virtual void Append() = 0;
    virtual void ForceID(Integer ID) = 0;
    virtual void Prior() = 0;
    virtual void Next() = 0;
};

// What ForEachID calls for every row: the caller's Data, the table standing on
// the row, and the field the caller named.
using TOrvTableCallback = std::function<void(void* Data, TOrvTable* Table, TField* Field)>;

class TOrvTable : public TOrvLinkedTable, public IOrvTable {
public:
    explicit TOrvTable(TComponent* AOwner);
    ~TOrvTable() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- IOrvTable ----
    // The current row's key.
    Integer GetQID() const override;
    void SetQID(Integer Value) override;
    bool GetBof() const override { return Bof(); }
    bool GetEof() const override { return Eof(); }
    bool GetActive() const override { return Active(); }
    void Edit() override { TOrvLinkedTable::Edit(); }
    void Post() override { TOrvLinkedTable::Post(); }
    void Cancel() override { TOrvLinkedTable::Cancel(); }
    void Append() override { TOrvLinkedTable::Append(); }
    // GotoID, raising EOrvInternalError "<key field> (<ID>) not found." when
    // the row does not exist.
    void ForceID(Integer ID) override;
    void Prior() override { TOrvLinkedTable::Prior(); }
    void Next() override { TOrvLinkedTable::Next(); }

    // ---- keys and positions ----
    // The key field (the first field), bound at open; nullptr while closed.
    TField* IDField() const { return FIDField; }
    // False when the table has no rows; true at once when the current row
    // has the key; otherwise a seek in the key's index, or a locate on the
    // key field when the table is not ordered by it.
    bool GotoID(Integer ID);
    // The current row's key; -1 when closed, empty or the key cannot be read.
    int GetCurrentPositionNumber() override;
    // GotoID(N) unless N is -1.
    void SetPositionNumber(int N) override;
    // The keys of all rows in table order; the table is locked and its
    // position kept around the walk.
    std::vector<Integer> GetIDs();

    // ---- loops over rows ----
    // GetIDs, then ForEachID with no key excluded.
    void ForEachRecord(TField* Field, const WideString& Caption, bool ShowCancel, const TOrvTableCallback& Callback,
                       void* Data);
    // Moves to every key of IDs but ExcludeID and calls Callback there, under
    // a progress window whose bar steps once per key. The cancel button shows
    // when ShowCancel is set and the first twentieth of the keys took more
    // than half a second; Cancel ends the loop with the silent abort. The
    // table is locked throughout (one broadcast at the end) and stands on its
    // former row afterwards, whatever happened.
    void ForEachID(const std::vector<Integer>& IDs, TField* Field, Integer ExcludeID, bool ShowCancel,
                   const WideString& Caption, const TOrvTableCallback& Callback, void* Data);

    // ---- lookup lists and filters ----
    // Strings gets one line per row: the values of the fields (names
    // separated by ";") joined by a blank and a tab, with the row's key as
    // object when WithIDs is set, sorted when Sorted is set. Rows are read
    // from the recordset itself, so no control hears of them.
    void GetLookupStrings(const WideString& FieldNames, TOrvStrings* Strings, bool Sorted, bool WithIDs);
    // Shows only the rows of the keys, each once; keys without a row are
    // skipped. An empty list changes nothing.
    void FilterOnIDs(const std::vector<Integer>& IDs);

    // ---- editing ----
    // Post; when the post fails, the edit is cancelled and the error passes on.
    void SafePost();
    // The state is edit, insert or set-key.
    bool InEditMode() const;
    void PostRecord();
    void SafePostRecord();

    // Change-only setters: the table enters edit mode only when the value
    // differs. A Day of 0 clears the date; a Null currency reads as 0.
    void SetDateFieldTo(TField* Field, TDateTime Day);
    void SetCurrencyFieldTo(TField* Field, Currency Amount);
    void SetIntegerFieldTo(TField* Field, Integer N);
    void SetStringFieldTo(TField* Field, const WideString& Text);
    void SetBooleanFieldTo(TField* Field, bool B);

    // Shows the field as currency, left-aligned.
    static void HandleCurrencyField(TBCDField* Field);

    // ---- SQL literals for this table's connection ----
    WideString DateToSQL(TDateTime Day) const;
    WideString TimeToSQL(TDateTime Time) const;
    WideString DateTimeToSQL(TDateTime DateTime) const;

    // ---- display names ----
    void AddDisplayFieldMap(const WideString& FieldName, const WideString& DisplayName);
    // Applies the map's labels and rebuilds the display-name list.
    void UpdateDisplayFieldList();
    // The field whose display name is Name, else the field named Name, else nullptr.
    TField* FindDisplayField(const WideString& Name) const;
    // The same, raising the database error "Field '%s' not found" for none.
    TField* FieldByDisplayName(const WideString& Name) const;
    // Sorted display names, each with its field as object.
    TOrvStringList* DisplayNames() const { return FDisplayNames.get(); }

    // ---- imports and exports ----
    // The names of the fields that imports and exports leave out (sorted).
    TOrvStringList* NoImportFieldNames() const { return FNoImportFieldNames.get(); }
    // Removes from List the display names of the no-import fields and, unless
    // KeepIDField, of the key field.
    virtual void RemoveNoImportFieldNames(TOrvStrings* List, bool KeepIDField);

    // ---- value lists of a field in a combo box ----
    // The values a field may be given: a Boolean field two column items
    // (-1 "True", 0 "False") in a drop-down list; any other field the
    // distinct values of its base column in Items (at most LookupListLimit).
    virtual void InitializeLookupComboItems(TField* Field, TOrvStrings* Items, TComboBoxStyle& Style,
                                            TOrvComboQVItems* ColumnItems);
    // Fills Combo with Field's values (InitializeLookupComboItems) and sets
    // its style. Field must be one of this table's.
    void InitValuesComboBox(TField* Field, TOrvComboBoxQV* Combo);
    // Enables Combo exactly when Field is given; refills it only when Field
    // is not RememberedField (a drop-down list then selects its first
    // item); RememberedField becomes Field.
    void InitValuesComboBox(TField* Field, TOrvComboBoxQV* Combo, TField*& RememberedField);
    // Combo's text as SQL wants it for Field: a date, time or date-time in
    // the US form; any other text unchanged.
    WideString GetValuesComboBoxSQL(TField* Field, TOrvComboBoxQV* Combo);

    // ---- settings ----
    const WideString& GetCommandText() const { return CommandText(); }
    // A trimmed text that does not begin with "[" but holds a blank is an SQL
    // statement: a table command becomes a text command.
    void SetCommandText(const WideString& Text);
    // Every text field is trimmed before a post.
    bool TrimTextFields() const { return FTrimTextFields; }
    void SetTrimTextFields(bool Value) { FTrimTextFields = Value; }
    // How many distinct values a value list of a field may hold.
    int LookupListLimit() const { return FLookupListLimit; }
    void SetLookupListLimit(int Value) { FLookupListLimit = Value; }

protected:
    // Binds the fields the class reads by name or position (the key field
    // here); runs before the open with persistent fields, after the fields
    // are made otherwise.
    virtual void BindQuickFields();

    void InternalOpen() override;
    void CreateFields() override;
    void InternalClose() override;
    void DoAfterOpen() override;
    void DoAfterInsert() override;
    void DoBeforePost() override;

private:
    // The recordset stands on the key's row (the found flag) by seek on the
    // key index when it can, else by a find from the first row.
    bool RecordsetGotoID(TAdoRecordset& Recordset, Integer ID) const;
    // A random key that is not 0, not -1 and not yet in the table.
    Integer NewRandomID();
    void TrimTextFieldValues();

    TField* FIDField = nullptr;
    std::unique_ptr<TOrvStringList> FDisplayFieldMap;
    std::unique_ptr<TOrvStringList> FDisplayNames;
    std::unique_ptr<TOrvStringList> FNoImportFieldNames;
    bool FTrimTextFields = false;
    int FLookupListLimit = 0x7FFFFFFF;
};

class TOrvSyncableTable : public TOrvTable {
public:
    explicit TOrvSyncableTable(TComponent* AOwner);
    ~TOrvSyncableTable() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The class name, without its first letter when StripPrefix is set and the
    // name is longer than one character.
    virtual WideString GetTableTypeStr(bool StripPrefix) const;
    // A text naming the current row for the synchroniser: its key here.
    virtual WideString SyncItemDescription();
    // The fields that identify a row when two databases are merged.
    TOrvStringList* GetMergeFields() const { return FMergeFields.get(); }

    TField* LastEditField() const { return FLastEditField; }
    TDateTime GetQLastEdit() const;
    void SetQLastEdit(TDateTime Value);

protected:
    void BindQuickFields() override;
    void InternalClose() override;
    void DoAfterInsert() override;
    void DoAfterEdit() override;

private:
    void StampLastEdit();

    TField* FLastEditField = nullptr;
    std::unique_ptr<TOrvStringList> FMergeFields;
};
