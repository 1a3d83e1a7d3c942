/*
 * Holds the shipped country list as a CSV table and brings a database's country table up to such a
 * list. UpdateCountryTable refreshes or adds each listed country, marks stored ones the list lacks
 * as obsolete and then has the affected contacts recomputed. Six values of a country carry a
 * custom mark, and a marked value is not overwritten by the list. TCountryInfoExHelper hooks the
 * country table's edit, insert and post events; its checks derive those marks and reset
 * FormatApplied when a value changes. A country with FormatApplied false is pending until
 * ApplyPendingFormatChanges has dealt with its contacts.
 */
#include "OrvKivCountryUpdate.h"

#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvKivCountryList.h"
#include "OrvKivDatabase.h"
#include "OrvKivFormatLang.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"
#include "TypInfo.h"

#include <algorithm>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvKivCountryUpdate, SUnableToAddCountry, "Unable to add country: %d");
} // namespace

namespace {

// The code page the shipped list is written in.
constexpr Cardinal ShippedListCodePage = 1252;

// Walks every row of a data set in its order, leaving it at its end.
template <class TVisit>
void ForEachRow(TDataSet* DataSet, TVisit Visit)
{
    // Next goes on from whichever row Visit leaves current, so a visit may move other data sets
    // but must leave this one where it was. Callers that need to edit the walked table collect the
    // IDs first and locate them afterwards.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        Visit();
}

} // namespace

// ---- TKivCountryUpdateTable -------------------------------------------------------------

TKivCountryUpdateTable::TKivCountryUpdateTable(TComponent* AOwner) : TOrvCSVTable(AOwner)
{
}

TKivCountryUpdateTable::~TKivCountryUpdateTable()
{
    // Closing here, and not in the base destructor, lets the virtual InternalClose of this class
    // still run.
    Close();
    // The name stays set after a successful load, when the file is already deleted; the file is
    // only still there when OpenFromResource failed midway.
    if (!FTempFileName.empty())
        ForceDeleteFileIfExists(FTempFileName);
}

const TClassInfo& TKivCountryUpdateTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TKivCountryUpdateTable>(u"TKivCountryUpdateTable", &TOrvCSVTable::StaticClassInfo()).Build();
    return Info;
}

// The list is handed to the CSV reader as UTF-8 with its mark, so that it
// reads the same whatever the system code page is.
void TKivCountryUpdateTable::OpenFromResource()
{
    const std::optional<std::string_view> bytes = FindShippedCountryList();
    if (!bytes)
        throw EOrvGeneralError(u"Developer must include OrvKivCountryUpdateTable.rc in project.");
    // The name is stored before anything is written, so the destructor can remove the file if
    // writing or loading raises.
    FTempFileName = GetGarbageCollectedTempFile(u".csv");
    {
        // The first three bytes are the UTF-8 mark. A byte E9 of the list, é in code page 1252,
        // becomes C3 A9 in the file.
        const UTF8String text = "\xEF\xBB\xBF" + WideStringToUTF8(StringToWideStringEx(*bytes, ShippedListCodePage));
        // The enclosing block closes the stream, so the file is completely written before
        // LoadFromFile opens it.
        TOrvFileStream file(FTempFileName, fmCreate);
        file.WriteBuffer(text.data(), static_cast<int>(text.size()));
    }
    LoadFromFile(FTempFileName);
    ForceDeleteFile(FTempFileName);
}

void TKivCountryUpdateTable::InternalInitFieldDefs()
{
    // The base class sets up the definitions first; the two numeric columns are then retyped. A
    // column the file lacks is skipped here.
    TOrvCSVTable::InternalInitFieldDefs();
    for (WideStringView name : {WideStringView(u"CountryID"), WideStringView(u"PhoneCountryCode")}) {
        const int index = FieldDefs().IndexOf(name);
        if (index >= 0) {
            FieldDefs().Items(index)->SetDataType(ftInteger);
            FieldDefs().Items(index)->SetSize(0);
        }
    }
}

// Binds the adapter behind Info and converts the two numeric columns of the loaded records from
// text to integers, to match the types set in InternalInitFieldDefs. The text "49" becomes the
// number 49, and an empty cell becomes Null instead of 0.
void TKivCountryUpdateTable::BindQuickFields()
{
    FInfo = std::make_unique<TCountryInfoAdapter>(nullptr, this);
    for (WideStringView name : {WideStringView(u"CountryID"), WideStringView(u"PhoneCountryCode")}) {
        const int column = FieldByName(name)->Index();
        Variant cell;
        for (TCsvRecord* record : Records()) {
            GetFieldValue(record, column, cell);
            const WideString text = cell.AsWideString();
            SetFieldValue(record, column, text.empty() ? Null() : Variant(StrToInt(text)));
        }
    }
}

void TKivCountryUpdateTable::InternalClose()
{
    // The adapter is bound to the open table, so it goes before the base class closes; from then
    // on Info raises.
    FInfo.reset();
    TOrvCSVTable::InternalClose();
}

// The one way from the accessors below to the adapter. It turns use of a closed table into an
// exception instead of a null dereference.
ICountryInfo& TKivCountryUpdateTable::Info()
{
    if (!FInfo)
        throw EOrvInternalError(u"Internal Error: CountryTable not active.");
    return *FInfo;
}

// These accessors read and write the current row, so the caller must have positioned the table
// first.
Integer TKivCountryUpdateTable::GetCountryID() { return Info().GetCountryID(); }
void TKivCountryUpdateTable::SetCountryID(Integer Value) { Info().SetCountryID(Value); }
WideString TKivCountryUpdateTable::GetCode() { return Info().GetCode(); }
void TKivCountryUpdateTable::SetCode(const WideString& Value) { Info().SetCode(Value); }
WideString TKivCountryUpdateTable::GetISO3166Alpha2Code() { return Info().GetISO3166Alpha2Code(); }
void TKivCountryUpdateTable::SetISO3166Alpha2Code(const WideString& Value) { Info().SetISO3166Alpha2Code(Value); }
WideString TKivCountryUpdateTable::GetAOA() { return Info().GetAOA(); }
void TKivCountryUpdateTable::SetAOA(const WideString& Value) { Info().SetAOA(Value); }
WideString TKivCountryUpdateTable::GetAltName() { return Info().GetAltName(); }
void TKivCountryUpdateTable::SetAltName(const WideString& Value) { Info().SetAltName(Value); }
WideString TKivCountryUpdateTable::GetDescription() { return Info().GetDescription(); }
void TKivCountryUpdateTable::SetDescription(const WideString& Value) { Info().SetDescription(Value); }
Integer TKivCountryUpdateTable::GetPhoneCountryCode() { return Info().GetPhoneCountryCode(); }
void TKivCountryUpdateTable::SetPhoneCountryCode(Integer Value) { Info().SetPhoneCountryCode(Value); }
WideString TKivCountryUpdateTable::GetAndWord() { return Info().GetAndWord(); }
void TKivCountryUpdateTable::SetAndWord(const WideString& Value) { Info().SetAndWord(Value); }
WideString TKivCountryUpdateTable::GetGreetingFormat() { return Info().GetGreetingFormat(); }
void TKivCountryUpdateTable::SetGreetingFormat(const WideString& Value) { Info().SetGreetingFormat(Value); }
WideString TKivCountryUpdateTable::GetFullNameFormat() { return Info().GetFullNameFormat(); }
void TKivCountryUpdateTable::SetFullNameFormat(const WideString& Value) { Info().SetFullNameFormat(Value); }
WideString TKivCountryUpdateTable::GetAddressFormat() { return Info().GetAddressFormat(); }
void TKivCountryUpdateTable::SetAddressFormat(const WideString& Value) { Info().SetAddressFormat(Value); }

// ---- comparing a country with the list --------------------------------------------------

namespace {

// The six values that carry an IsCustom mark, in one place so that every
// rule walks them in the same order.
struct TMarkedValues {
    // The index is the link between values and marks: 0 is the description, 1 the phone code, and
    // so on to 5, the address format. GetMarks and SetMarks use the same numbering, so a change of
    // order must be made in all three.
    std::array<WideString, 6> Values;

    static TMarkedValues Of(ICountryInfo& Country)
    {
        // The phone codes are compared as decimal texts.
        return {{Country.GetDescription(), IntToStr(Country.GetPhoneCountryCode()), Country.GetAndWord(),
                 Country.GetGreetingFormat(), Country.GetFullNameFormat(), Country.GetAddressFormat()}};
    }
};

std::array<bool, 6> GetMarks(ICountryInfoEx& Country)
{
    return {Country.GetDescriptionIsCustom(), Country.GetPhoneCountryCodeIsCustom(), Country.GetAndWordIsCustom(),
            Country.GetGreetingFormatIsCustom(), Country.GetFullNameFormatIsCustom(),
            Country.GetAddressFormatIsCustom()};
}

// Writes to the current row, so the callers put the data set into edit state first and post
// afterwards.
void SetMarks(ICountryInfoEx& Country, const std::array<bool, 6>& Marks)
{
    Country.SetDescriptionIsCustom(Marks[0]);
    Country.SetPhoneCountryCodeIsCustom(Marks[1]);
    Country.SetAndWordIsCustom(Marks[2]);
    Country.SetGreetingFormatIsCustom(Marks[3]);
    Country.SetFullNameFormatIsCustom(Marks[4]);
    Country.SetAddressFormatIsCustom(Marks[5]);
}

// For each marked value: whether the country's value differs from the list's.
std::array<bool, 6> DifferingValues(ICountryInfo& Country, ICountryInfo& Shipped)
{
    const TMarkedValues mine = TMarkedValues::Of(Country);
    const TMarkedValues theirs = TMarkedValues::Of(Shipped);
    // For a country where only the greeting format was changed, the result is true at index 3 and
    // false elsewhere.
    std::array<bool, 6> differing{};
    for (std::size_t i = 0; i < differing.size(); ++i)
        differing[i] = mine.Values[i] != theirs.Values[i];
    return differing;
}

// Compares the values that have no custom mark. The list always wins for these, so one difference
// is enough reason to copy.
bool UnmarkedIdentityDiffers(ICountryInfo& Country, ICountryInfo& Shipped)
{
    return Country.GetCode() != Shipped.GetCode() || Country.GetISO3166Alpha2Code() != Shipped.GetISO3166Alpha2Code() ||
           Country.GetAOA() != Shipped.GetAOA() || Country.GetAltName() != Shipped.GetAltName();
}

} // namespace

// ---- TCountryInfoExHelper ---------------------------------------------------------------

TCountryInfoExHelper::TCountryInfoExHelper(TComponent* AOwner, TDataSet* Reference)
    : TComponent(AOwner), FReference(Reference)
{
    // Without a Reference the helper opens and owns a shipped list. A Reference passed in stays
    // the caller's and has to live as long as the helper uses it; CheckBeforePost moves its
    // current row.
    if (!FReference) {
        FShippedList = std::make_unique<TKivCountryUpdateTable>(nullptr);
        FShippedList->OpenFromResource();
        FReference = FShippedList.get();
    }
}

TCountryInfoExHelper::~TCountryInfoExHelper()
{
    // The installed handlers capture this helper, so they must be off the table before it goes.
    Uninstall();
}

void TCountryInfoExHelper::Install(TDataSet* CountryTable)
{
    // Also covers a second Install on the same table: without it, the helper's own handlers would
    // be saved as the former ones.
    Uninstall();
    FInstalledOn = CountryTable;
    FFormerAfterEdit = CountryTable->AfterEdit;
    FFormerAfterInsert = CountryTable->AfterInsert;
    FFormerBeforePost = CountryTable->BeforePost;
    // From here until Uninstall, both the table and the helper must stay alive.
    CountryTable->AfterEdit = [this](TDataSet* DataSet) { AfterEditInsert(DataSet); };
    CountryTable->AfterInsert = [this](TDataSet* DataSet) { AfterEditInsert(DataSet); };
    CountryTable->BeforePost = [this](TDataSet* DataSet) { BeforePost(DataSet); };
}

void TCountryInfoExHelper::Uninstall()
{
    if (!FInstalledOn)
        return;
    FInstalledOn->AfterEdit = std::move(FFormerAfterEdit);
    FInstalledOn->AfterInsert = std::move(FFormerAfterInsert);
    FInstalledOn->BeforePost = std::move(FFormerBeforePost);
    // Makes a further Uninstall, such as the destructor's, do nothing.
    FInstalledOn = nullptr;
}

// Takes the snapshot that CheckBeforePost compares with, so it has to run when the edit or insert
// begins, before values change. An inserted row starts as custom; for rows taken from a list,
// UpdateCountry clears that again.
void TCountryInfoExHelper::CheckAfterEditOrInsert(TDataSet* DataSet)
{
    TCountryInfoExAccess country(DataSet);
    FKept = {country->GetDescription(), country->GetPhoneCountryCode(), country->GetAndWord(),
             country->GetGreetingFormat(), country->GetFullNameFormat(), country->GetAddressFormat()};
    if (DataSet->State() == dsInsert)
        country->SetCustom(true);
}

// Works in three steps: test the changed formats, work out FormatApplied and the six marks, and
// write them only if they differ from what the row holds. The comparison needs the snapshot from
// CheckAfterEditOrInsert.
void TCountryInfoExHelper::CheckBeforePost(TDataSet* DataSet)
{
    TCountryInfoExAccess access(DataSet);
    ICountryInfoEx& country = *access;

    const bool greetingChanged = country.GetGreetingFormat() != FKept.GreetingFormat;
    const bool fullNameChanged = country.GetFullNameFormat() != FKept.FullNameFormat;
    const bool addressChanged = country.GetAddressFormat() != FKept.AddressFormat;
    // Only a changed format is tested, so an old one that was left alone does not stand in the way
    // of posting other changes.
    if (greetingChanged)
        TestFormat(false, country.GetGreetingFormat(), u"Greeting");
    if (fullNameChanged)
        TestFormat(false, country.GetFullNameFormat(), u"Full Name");
    if (addressChanged)
        TestFormat(true, country.GetAddressFormat(), u"Address");

    // Without a change the old state stays, so a pending country remains pending. A change to any
    // of the six values makes an edited row pending (false), while an inserted row counts as
    // applied.
    bool formatApplied = country.GetFormatApplied();
    if (greetingChanged || fullNameChanged || addressChanged || country.GetDescription() != FKept.Description ||
        country.GetPhoneCountryCode() != FKept.PhoneCountryCode || country.GetAndWord() != FKept.AndWord)
        formatApplied = DataSet->State() == dsInsert;

    // A country the reference lacks has nothing to differ from, so all its marks stay false.
    std::array<bool, 6> marks{};
    // In UpdateCountryTable the reference is the very table being walked. Locating the posted
    // country must therefore land on the walk's current row, which relies on both having the same
    // CountryID.
    if (FReference->Locate(u"CountryID", Variant(country.GetCountryID()), 0)) {
        TCountryInfoAccess shipped(FReference);
        marks = DifferingValues(country, *shipped);
    }

    if (formatApplied != country.GetFormatApplied() || marks != GetMarks(country)) {
        // Edit can fire the AfterEdit hook and renew the snapshot. That does no harm here, because
        // every comparison with it is already done.
        if (DataSet->State() != dsEdit && DataSet->State() != dsInsert)
            DataSet->Edit();
        country.SetFormatApplied(formatApplied);
        SetMarks(country, marks);
    }
}

// ---- seeding and updating ---------------------------------------------------------------

void UpdateNewCountryTableWithDefaults(TDataSet* DataSet)
{
    TKivCountryUpdateTable shipped(nullptr);
    shipped.OpenFromResource();
    // Bound once to the data set, not to a row, so it writes to whichever row Append has just made
    // current.
    TCountryInfoAccess target(DataSet);
    ForEachRow(&shipped, [&] {
        // Rows are appended without looking for existing ones, so the table is expected to be
        // empty.
        DataSet->Append();
        target->SetCountryID(shipped.GetCountryID());
        target->SetCode(shipped.GetCode());
        target->SetISO3166Alpha2Code(shipped.GetISO3166Alpha2Code());
        target->SetAOA(shipped.GetAOA());
        target->SetAltName(shipped.GetAltName());
        target->SetDescription(shipped.GetDescription());
        target->SetPhoneCountryCode(shipped.GetPhoneCountryCode());
        target->SetAndWord(shipped.GetAndWord());
        target->SetGreetingFormat(shipped.GetGreetingFormat());
        target->SetFullNameFormat(shipped.GetFullNameFormat());
        target->SetAddressFormat(shipped.GetAddressFormat());
        SafePost(DataSet);
    });
}

void UpdateCountryInfoFromResource(TDataSet* CountryTable, IKivDatabase* Database)
{
    TKivCountryUpdateTable shipped(nullptr);
    shipped.OpenFromResource();
    UpdateCountryTable(CountryTable, &shipped, Database);
}

void UpdateCountryInfoFromFile(const WideString& FileName, TDataSet* CountryTable, IKivDatabase* Database)
{
    TKivCountryUpdateTable list(nullptr);
    // The file is read by the same class as the shipped list, so its numeric columns are converted
    // in the same way.
    list.LoadFromFile(FileName);
    UpdateCountryTable(CountryTable, &list, Database);
}

// Copies Source into the current row of Target, which must be in edit or insert state. CountryID
// is not copied; the caller sets or matches it. With only the phone code marked as custom, the
// user's phone code stays and everything else is taken from Source.
void UpdateCountry(ICountryInfoEx& Target, ICountryInfo& Source)
{
    Target.SetCode(Source.GetCode());
    Target.SetISO3166Alpha2Code(Source.GetISO3166Alpha2Code());
    Target.SetAOA(Source.GetAOA());
    Target.SetAltName(Source.GetAltName());
    if (!Target.GetDescriptionIsCustom())
        Target.SetDescription(Source.GetDescription());
    if (!Target.GetPhoneCountryCodeIsCustom())
        Target.SetPhoneCountryCode(Source.GetPhoneCountryCode());
    if (!Target.GetAndWordIsCustom())
        Target.SetAndWord(Source.GetAndWord());
    if (!Target.GetGreetingFormatIsCustom())
        Target.SetGreetingFormat(Source.GetGreetingFormat());
    if (!Target.GetFullNameFormatIsCustom())
        Target.SetFullNameFormat(Source.GetFullNameFormat());
    if (!Target.GetAddressFormatIsCustom())
        Target.SetAddressFormat(Source.GetAddressFormat());
    // A country copied from a list is neither the user's own nor obsolete, whatever the row said
    // before.
    Target.SetCustom(false);
    Target.SetObsolete(false);
}

namespace {

void AddShippedCountry(TDataSet* CountryTable, ICountryInfoEx& Target, ICountryInfo& Shipped)
{
    // Read before the try block, so the error message can name the country wherever the failure
    // happens.
    const Integer countryID = Shipped.GetCountryID();
    try {
        CountryTable->Append();
        Target.SetCountryID(countryID);
        UpdateCountry(Target, Shipped);
        SafePost(CountryTable);
    } catch (Exception& E) {
        // The exception is caught by reference and changed in place, so the plain throw passes on
        // the same object with its own type. For country 276 the message starts "Unable to add
        // country: 276", then a blank line and the original text.
        E.SetMessage(Format(WideLoadResString(&SUnableToAddCountry), {countryID}) + u"\r\n\r\n" + E.Message());
        throw;
    }
}

// Brings a stored shipped country up to the list, then clears the marks of
// values the user has made equal to the list's again.
void RefreshShippedCountry(TDataSet* CountryTable, ICountryInfoEx& Target, ICountryInfo& Shipped)
{
    const std::array<bool, 6> differing = DifferingValues(Target, Shipped);
    const std::array<bool, 6> marks = GetMarks(Target);
    bool copy = UnmarkedIdentityDiffers(Target, Shipped);
    // A difference in a marked value is the user's choice and no reason to copy. If that is all
    // that differs, the row is not edited here.
    for (std::size_t i = 0; i < marks.size(); ++i)
        copy = copy || (!marks[i] && differing[i]);
    if (copy) {
        CountryTable->Edit();
        UpdateCountry(Target, Shipped);
        SafePost(CountryTable);
    }

    // Read again, because the copy changed the values and the post hook may have changed the
    // marks.
    const std::array<bool, 6> differingNow = DifferingValues(Target, Shipped);
    const std::array<bool, 6> marksNow = GetMarks(Target);
    bool stale = false;
    // A mark is stale when its value equals the list's again, for instance a custom greeting that
    // a newer list now has too.
    for (std::size_t i = 0; i < marksNow.size(); ++i)
        stale = stale || (marksNow[i] && !differingNow[i]);
    if (stale) {
        CountryTable->Edit();
        // This only clears marks. Unmarked values equal the list's by now, so whatever still
        // differs was marked already.
        SetMarks(Target, differingNow);
        SafePost(CountryTable);
    }
}

} // namespace

void UpdateCountryTable(TDataSet* CountryTable, TDataSet* UpdateTable, IKivDatabase* Database)
{
    // Being a local object, the helper puts the former event handlers back on every way out, also
    // when an exception leaves the function.
    TCountryInfoExHelper helper(nullptr, UpdateTable);
    helper.Install(CountryTable);

    TCountryInfoExAccess target(CountryTable);
    TCountryInfoAccess shipped(UpdateTable);

    // Starts as all stored countries and loses each one the list has, so what remains is missing
    // from the list. It is collected up front because the walk below moves CountryTable.
    std::vector<Integer> leftOver;
    ForEachRow(CountryTable, [&] { leftOver.push_back(target->GetCountryID()); });

    ForEachRow(UpdateTable, [&] {
        const Integer countryID = shipped->GetCountryID();
        leftOver.erase(std::remove(leftOver.begin(), leftOver.end(), countryID), leftOver.end());
        if (CountryTable->Locate(u"CountryID", Variant(countryID), 0))
            RefreshShippedCountry(CountryTable, *target, *shipped);
        else
            AddShippedCountry(CountryTable, *target, *shipped);
    });

    for (Integer countryID : leftOver) {
        LocateCountryInfo(CountryTable, countryID);
        // A country the user added is expected to be missing from the list, and one already
        // obsolete needs no further post.
        if (target->GetCustom() || target->GetObsolete())
            continue;
        CountryTable->Edit();
        // The row is kept and only marked, not deleted.
        target->SetObsolete(true);
        SafePost(CountryTable);
    }

    // Comes last, so one recomputation covers the changes to all countries.
    ApplyPendingFormatChanges(Database);
}

// ---- pending countries ------------------------------------------------------------------

std::vector<Integer> GetPendingCountryIDs(TDataSet* CountryTable)
{
    TCountryInfoExAccess country(CountryTable);
    std::vector<Integer> pending;
    ForEachRow(CountryTable, [&] {
        if (!country->GetFormatApplied())
            pending.push_back(country->GetCountryID());
    });
    return pending;
}

void ClearPendingCountryIDs(TDataSet* CountryTable)
{
    TCountryInfoExAccess country(CountryTable);
    // The IDs are complete before the loop starts, so locating and posting cannot disturb the
    // search for pending rows.
    for (Integer countryID : GetPendingCountryIDs(CountryTable)) {
        LocateCountryInfo(CountryTable, countryID);
        CountryTable->Edit();
        // None of the six compared values changes in this edit, so CheckBeforePost leaves the true
        // in place.
        country->SetFormatApplied(true);
        SafePost(CountryTable);
    }
}

// A pending country that no contact uses needs no recomputation: the
// database's recomputation of "no contacts" would redo every contact.
void ApplyPendingFormatChanges(IKivDatabase* Database)
{
    ForceAssigned(Database, u"KivDatabase");
    TDataSet* countries = Database->GetCountryTable();
    const std::vector<Integer> pending = GetPendingCountryIDs(countries);
    if (pending.empty())
        return;
    const std::vector<Integer> contacts = Database->GetContactIDsForCountryIDs(pending);
    if (!contacts.empty())
        Database->UpdateCalculatedFields(contacts);
    // Cleared only after the recomputation has succeeded. If that raises, the countries are still
    // pending and the next call takes them up again.
    ClearPendingCountryIDs(countries);
}
