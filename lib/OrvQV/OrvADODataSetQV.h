// TOrvADODataSetQV: the suite's ADO data set. It reads memo columns as wide
// strings, fills new records with the columns' defaults from the schema,
// leaves a field alone when the written value equals the stored one, locates
// and looks up through a read-only clone of its recordset, builds its index
// definitions from the provider's INDEXES rowset and knows the base table
// and column behind every field. TOrvADOSchemaCache keeps the COLUMNS rowsets
// of one connection, read once per connection and dropped when it closes.
//
// Defaults are evaluated only in the forms a Jet database holds: quoted
// texts, numbers, True/False/Yes/No, Now() and Date(). Any other expression
// is never run as SQL; its field starts empty.
#pragma once

#include "ADODataSet.h"

class TOrvADOSchemaCache : public TComponent, public TADOConnectionClient {
public:
    explicit TOrvADOSchemaCache(TADOConnection* Connection);
    // A cache of its own, for a data set without a connection component.
    explicit TOrvADOSchemaCache(std::shared_ptr<TJetEngine> Engine);
    ~TOrvADOSchemaCache() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The COLUMNS rowset of the table (read once), or nullptr when the table
    // is not known.
    TAdoRecordset* Columns(const WideString& Catalog, const WideString& Schema, const WideString& Table);
    int Count() const { return static_cast<int>(FKeys.size()); }
    void ConnectionClosing() override;

private:
    TADOConnection* FConnection = nullptr;
    std::shared_ptr<TJetEngine> FEngine;
    std::vector<WideString> FKeys;
    std::vector<std::unique_ptr<TAdoRecordset>> FRowsets;
};

// The connection's cache, made (owned by the connection) on first use.
TOrvADOSchemaCache* GetSchemaCache(TADOConnection* Connection);

// One index of the data set's table, as UpdateIndexDefs reads it.
struct TOrvIndexDef {
    WideString Name;
    WideString Fields; // separated by ";"
    bool Primary = false;
    bool Unique = false;
    bool NonMaintained = false;
};

class TOrvADODataSetQV : public TADODataSet {
public:
    explicit TOrvADODataSetQV(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool Value) { FParamCheck = Value; }
    bool IsSqlServer() const { return FIsSqlServer; }
    bool IsJet() const { return FIsJet; }

    // The default value a new record gives the field (Null for none).
    Variant GetFieldDefaultValue(const TField* Field) const;
    const WideString& DefaultExpression(const TField* Field) const;

    void GetFieldBaseInfo(const TField* Field, WideString& Table, WideString& Column) const;
    void GetFieldBaseInfoEx(const TField* Field, Variant& Catalog, Variant& Schema, WideString& Table, WideString& Column) const;

    void UpdateIndexDefs();
    const std::vector<TOrvIndexDef>& IndexDefs() const { return FIndexDefs; }

    bool Locate(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
    Variant Lookup(const WideString& KeyFields, const Variant& KeyValues, const WideString& ResultFields) override;
    void Requery() override;

    bool GetFieldData(const TField* Field, void* Buffer) const override;
    void SetFieldData(TField* Field, const void* Buffer) override;
    Variant GetStateFieldValue(TDataSetState State, const TField* Field) const override;
    void DataEvent(TDataEvent Event, std::intptr_t Info) override;
    const TClassInfo* GetFieldClass(TFieldType FieldType) const override;

    // The criterion of one field and value: "(Name = 'x')", a partial key on
    // a text field with " like " and "*", "#" around a text holding "'".
    static WideString FieldCriterion(const TField* Field, const Variant& Value, bool PartialKey);

protected:
    void InternalInitFieldDefs() override;
    void OpenCursor() override;
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;
    void DoAfterInsert() override;

private:
    struct TStoredDefault {
        WideString Expression;
        WideString Constant;
        bool IsConstant = false;
    };
    void RetrieveDefaultExpressions();
    void UpdateFromSchemaRow(TField* Field, TAdoRecordset& Row);
    // Finds the record on the lookup cursor, which stays on it; with
    // SyncCursor the data set's cursor moves there too.
    bool LocateRecord(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options, bool SyncCursor);
    bool IndexMatches(const TOrvIndexDef& Index, const WideString& KeyFields) const;

    bool FParamCheck = false;
    bool FIsSqlServer = false;
    bool FIsJet = false;
    std::vector<TStoredDefault> FDefaults; // one per field, in field order
    std::vector<TOrvIndexDef> FIndexDefs;
    std::unique_ptr<TAdoRecordset> FLookupCursor;
};
