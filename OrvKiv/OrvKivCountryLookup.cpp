/*
 * Turns texts, codes and Windows locales into country IDs, and asks the user when a text matches
 * nothing. LookupCountryID tries the description, then the code, then the answers given earlier in
 * this run, and only then opens the pick dialog through PickACountry. The dialog's list holds
 * names with the country ID stored in each item's object pointer, and FindClosestIndex picks the
 * item to start on. Zero means "not found" between these functions, and the lookups move the data
 * set they are given.
 */
#include "OrvKivCountryLookup.h"

#include "Locales.h"
#include "OrvClasses.h"
#include "OrvKivCountryInfo.h"
#include "OrvKivCountryPickForm.h"
#include "OrvKivCountryUpdate.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "WinNls.h"

#include <cstdint>

namespace {

constexpr Integer UnitedStatesCountryID = 840;

// The country whose column equals Text ignoring letter case, or 0.
Integer FindCountryIDBy(TDataSet* DataSet, const WideString& ColumnName, const WideString& Text)
{
    // A hit leaves the data set on the found row, from which the ID is then read.
    if (!DataSet->Locate(ColumnName, Variant(Text), loCaseInsensitive))
        return 0;
    TCountryInfoAccess country(DataSet);
    return country->GetCountryID();
}

} // namespace

WideString GetCountryName(TDataSet* DataSet, Integer CountryID)
{
    TCountryInfoAccess country(DataSet);
    return country.Locate(CountryID).GetDescription();
}

Integer LookupCountryIDByCode(TDataSet* DataSet, const WideString& Code)
{
    return FindCountryIDBy(DataSet, u"Code", Code);
}

Integer GetCountryIDFromWindowsLocale(TDataSet* UpdateTable, LCID LocaleID)
{
    WideChar buffer[16];
    const int length = GetLocaleInfoW(LocaleID, LOCALE_SISO3166CTRYNAME, buffer, 16);
    // The returned length counts the terminating null, so "DE" gives 3 and two characters are
    // kept. A length of 0 (failure) or 1 (empty text) falls back to US.
    const WideString isoName = length > 1 ? WideString(buffer, static_cast<std::size_t>(length - 1)) : u"US";
    const Integer countryID = FindCountryIDBy(UpdateTable, u"ISO3166Alpha2Code", isoName);
    return countryID != 0 ? countryID : UnitedStatesCountryID;
}

Integer GetApplicationCountryID(const WideString& RegistryKey)
{
    {
        // The inner block closes the registry object before the shipped list is loaded. A missing
        // key, a missing value and a stored 0 all lead on to the locale.
        TOrvRegistryQV registry(KEY_READ);
        if (registry.OpenKeyReadOnly(RegistryKey)) {
            const Integer countryID = registry.ReadIntegerDef(u"CountryID", 0);
            if (countryID != 0)
                return countryID;
        }
    }
    TKivCountryUpdateTable shipped(nullptr);
    shipped.OpenFromResource();
    return GetCountryIDFromWindowsLocale(&shipped, GetUserDefaultLCID());
}

void PopulateCountryStrings(TDataSet* DataSet, TOrvStrings* Strings)
{
    // One access serves the whole loop because it reads the current row. Afterwards the data set
    // stands past its last row.
    TCountryInfoAccess country(DataSet);
    Strings->BeginUpdate();
    try {
        Strings->Clear();
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            // The pointer is just the ID in disguise; no object exists to be freed.
            TObject* id = reinterpret_cast<TObject*>(static_cast<std::intptr_t>(country->GetCountryID()));
            Strings->AddObject(country->GetDescription(), id);
            const WideString altName = country->GetAltName();
            // A country with an alternative name gets two items with the same ID, so either choice
            // gives the same country.
            if (!altName.empty())
                Strings->AddObject(altName, id);
        }
    } catch (...) {
        // BeginUpdate must be matched on the error path too, or the list would stay in its
        // updating state.
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

Integer CountryIDOfItem(TOrvStrings* Strings, int Index)
{
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(Strings->GetObject(Index)));
}

// The original scan could answer one past the last item (when every item
// sorts before Text); a list box has no such item, so the answer stops at the
// last one.
int FindClosestIndex(TOrvStrings* Strings, const WideString& Text)
{
    const int count = Strings->GetCount();
    // Scans from the end, and the first item that passes one of the three tests wins.
    for (int index = count - 1; index >= 0; --index) {
        const WideString item = Strings->Get(index);
        if (WideTextPos(Text, item) == 1)
            return index;
        const WideString upperText = Orv_WideUpperCase(Text);
        // Looks for the item inside the text from the second character on, so "West Germany" finds
        // "Germany".
        if (upperText.size() > 1 && upperText.find(Orv_WideUpperCase(item), 1) != WideString::npos)
            return index;
        // The item sorts at or before the text, so the next one is the closest. With Austria,
        // Belgium and Chad, "Bhutan" stops at Belgium and gives 2.
        if (DbCompareString(item, Text, dcoCaseInsensitive) <= 0)
            return std::min(index + 1, count - 1);
    }
    // Reached when the list is empty or each item sorts after the text.
    return 0;
}

// ---- asking the user ------------------------------------------------------------------------

namespace {

TCountryPickDialog& InstalledPickDialog()
{
    static TCountryPickDialog dialog = ShowCountryPickForm;
    return dialog;
}

// The texts the user resolved by hand in this run, each with its CountryID.
TOrvStringList& ResolvedTexts()
{
    static TOrvStringList texts;
    // Find searches by sort order, so the list must be sorted before its first use.
    texts.SetSorted(true);
    return texts;
}

} // namespace

TCountryPickDialog SetCountryPickDialog(TCountryPickDialog Dialog)
{
    TCountryPickDialog previous = std::move(InstalledPickDialog());
    // An empty Dialog puts the standard form back, so the installed dialog can always be called.
    InstalledPickDialog() = Dialog ? std::move(Dialog) : TCountryPickDialog(ShowCountryPickForm);
    return previous;
}

Integer PickACountry(TDataSet* DataSet, const WideString& Text)
{
    const TCountryPickDialog& dialog = InstalledPickDialog();
    TOrvStringList items;
    PopulateCountryStrings(DataSet, &items);
    // Sorting comes before FindClosestIndex, which relies on the order, and before the dialog,
    // whose answer is an index into this same list.
    items.SetSorted(true);
    const int chosen = dialog(Format(u"Find %s", {Text}), Format(u"Find %s in the list.", {Text}), &items,
                              FindClosestIndex(&items, Text));
    if (chosen < 0 || chosen >= items.GetCount())
        Abort();
    return CountryIDOfItem(&items, chosen);
}

Integer LookupCountryID(TDataSet* DataSet, const WideString& Text, Integer Default)
{
    if (Text.empty())
        return Default;
    Integer countryID = FindCountryIDBy(DataSet, u"Description", Text);
    if (countryID == 0)
        countryID = FindCountryIDBy(DataSet, u"Code", Text);
    if (countryID == 0) {
        TOrvStringList& resolved = ResolvedTexts();
        int index = 0;
        if (resolved.Find(Text, index)) {
            countryID = CountryIDOfItem(&resolved, index);
        } else {
            countryID = PickACountry(DataSet, Text);
            // The same text is not asked about again in this run. Answers are kept by text alone,
            // whichever data set is passed.
            resolved.AddObject(Text, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(countryID)));
        }
    }
    return countryID != 0 ? countryID : Default;
}
