// The settings store of a partner database.
//
// Settings that belong to one database are rows of its table Property, one
// row per setting named after an enumeration value without its prefix, the
// value always as text (Booleans "0" and "1", numbers in decimal). A row that
// holds DefaultPropertyMarker stands for "the default": readers get the
// caller's current default instead, so a later change of a default reaches
// every database that never chose its own value. A missing row reads as the
// default too, and a value equal to its default is never inserted.
//
// TDbPropLink reads and writes these rows, typed by an enumeration, with a
// short read cache (period in milliseconds of the injectable clock's tick
// count) and one change broadcast per write on its channel. It works either
// through its own TPropertyTable or, without one, through SQL statements.
#pragma once

#include "OrvDataChangeNotifier.h"
#include "OrvTable.h"

#include <cstdint>
#include <vector>

class TStream;
class TOrvLinkedAdoConnection;

// The settings of a partner database (row name: the value's name without "sk").
enum TPropertyKind {
    skVersion,
    skCountryUpdateVersion,
    skLastCompactDate,
    skWelcomeScreen,
    skDefaultExportFields,
    skNewManualGiftsAvailOnWeb,
    skMonthlySupportGoal,
    skFirstDayOfZelWeek,
    skRegionZipPortion,
    skAppealsCountTowardPledge,
    skGiftAutomation,
    skThankRecontinue,
    skThankRecontinueMonths,
    skThankExtraGift,
    skThankLongTermPledge,
    skThankLongTermPledgeMonths,
    skThankSpecialGift,
    skThankFirstGift,
    skFirstGiftCheckReceived,
    skDefaultCountryID,
    skMailingFromCountryID,
    skLastLoginProfileID,
    skOrgAbbrev,
    skOrgName,
    skOrvZel_Pro,
    skMailMergeLocalizedFieldNames,
};

inline constexpr int PropertyKindCount = skMailMergeLocalizedFieldNames + 1;

const TTypeInfo& TypeInfoPropertyKind();
// The default of every TPropertyKind, in enumeration order, as stored text.
const std::vector<WideString>& PropertyKindDefaults();

// The value of a row that holds its setting's default.
inline constexpr WideStringView DefaultPropertyMarker = u"DEFAULT__{8D2385FE-5B3A-4770-A399-1AF1A6436A00}";

// The row name of the database identifier, a setting outside the enumeration.
inline constexpr WideStringView DBIDPropName = u"DbPropLink.DBID";

// The table Property: PropertyID, PropName (index PropName), PropValue,
// LastEdit and, when the database has it, PropBlob.
class TPropertyTable : public TOrvSyncableTable {
public:
    explicit TPropertyTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // True at once when the current row is Name's, else a locate on PropName.
    bool GotoProperty(const WideString& Name);
    // The row's PropValue; Default when the row is missing, or holds the
    // default marker and UseDefault is set.
    void GetProperty(const WideString& Name, const WideString& Default, WideString& Value, bool UseDefault);
    // Edits Name's row (appending it when missing) and sets PropValue to the
    // default marker when UseDefault is set and Value equals Default, else to
    // Value. Does not post.
    void StartAssertProperty(const WideString& Name, const WideString& Value, bool UseDefault,
                             const WideString& Default);
    // Writes and posts only when the value read (defaults resolved) differs.
    void SetProperty(const WideString& Name, const WideString& Value, bool UseDefault, const WideString& Default);
    // Writes the row's PropBlob into Stream when the row exists.
    void GetStreamProp(const WideString& Name, TStream* Stream);

    WideString GetQPropName() const;
    void SetQPropName(const WideString& Value);
    WideString GetQPropValue() const;
    void SetQPropValue(const WideString& Value);

protected:
    void BindQuickFields() override;

private:
    TField* FPropName = nullptr;
    TField* FPropValue = nullptr;
    TField* FPropBlob = nullptr;
};

class TDbPropLink : public TComponent {
public:
    explicit TDbPropLink(TComponent* AOwner);
    ~TDbPropLink() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Attaches the link to Connection on Channel with one entry per default
    // (enumeration order; TypeInfo names the values, PrefixLength characters
    // of each name are dropped for the row name). With UseTable the link keeps
    // its own TPropertyTable on Connection and Channel; else it uses SQL.
    void StartPropLink(TOrvLinkedAdoConnection* Connection, TChannelRange Channel, bool UseTable,
                       const std::vector<WideString>& Defaults, const TTypeInfo& TypeInfo, int PrefixLength);

    TOrvLinkedAdoConnection* GetConnection() const;
    TChannelRange Channel() const;
    TPropertyTable* PropertyTable() const { return FTable; }
    int CachePeriod() const { return FCachePeriod; }

    // The row name of an enumeration value.
    WideString GetPropName(int Kind) const;
    // "NOW()" for a Jet provider, else "GETDATE()".
    WideString SqlDateFunction() const;

    // By row name, uncached. The connection must be set and open.
    void GetStrPropByName(const WideString& Name, const WideString& Default, WideString& Value, bool UseDefault);
    void SetStrPropByName(const WideString& Name, const WideString& Value, bool UseDefault, const WideString& Default);

    // By enumeration value, with its default and the cache. A write locks the
    // channel around itself, so it is heard once, at the unlock.
    WideString GetStrProp(int Kind);
    void SetStrProp(int Kind, const WideString& Value, bool UseDefault);
    // A stored text that is not a number raises EConvertError.
    Integer GetIntProp(int Kind);
    void SetIntProp(int Kind, Integer Value);
    Int64 GetInt64Prop(int Kind);
    void SetInt64Prop(int Kind, Int64 Value);
    bool GetBoolProp(int Kind);
    void SetBoolProp(int Kind, bool Value);

    // The database's identifier: created once (a positive random number) on
    // first use and kept in the row DBIDPropName.
    Integer GetDBID();
    void SetDBID(Integer Value);

    // Forgets every cached value; a Period other than KeepCachePeriod becomes
    // the new cache period.
    static constexpr int KeepCachePeriod = -16;
    void ResetCachedValues(int Period);
    void ClosePropertyTable();

private:
    struct TEntry {
        WideString Default;
        bool Cacheable = true;
        bool Read = false;         // Value holds what was read or written
        std::uint32_t ReadTick = 0; // tick count of that read or write
        WideString Value;
    };

    TEntry& Entry(int Kind);
    void CheckConnection(const WideString& Operation) const;
    void OpenTableIfClosed();
    void ReadBySql(const WideString& Name, const WideString& Default, WideString& Value, bool UseDefault);

    TOrvDataChangeNotifier* FNotifier;
    TPropertyTable* FTable = nullptr;
    int FCachePeriod = 1000;
    int FPrefixLength = 0;
    const TTypeInfo* FTypeInfo = nullptr;
    std::vector<TEntry> FEntries;
};
