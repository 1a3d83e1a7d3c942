// In-memory stand-ins for the tests of the contact-format engine: a country
// table with the partner database's columns and defaults, seeded from the
// shipped list; a database that answers from it and records what it is
// asked; and a contact table with the name and address columns of the
// partner database that serves IContactTable and remembers the values a row
// had before it was edited.
#pragma once

#include "OrvDataSet.h"
#include "OrvKivAddress.h"
#include "OrvKivCountryUpdate.h"
#include "OrvKivDatabase.h"
#include "OrvKivNameInfo.h"

#include <vector>

// Country table held in memory: the columns are defined when it opens, and OpenSeeded then fills
// in the rows. Tests can append countries of their own, which start with the defaults set in the
// constructor.
class TMemCountryTable : public TOrvVarArrayDataSet {
public:
    TMemCountryTable() : TOrvVarArrayDataSet(nullptr)
    {
        // The defaults of the partner database's Country table.
        OnNewRecord = [](TDataSet* DataSet) {
            // Gives each boolean column a value, so no flag of a new row is left null:
            // FormatApplied is true, the others, such as Obsolete and Custom, are false. Text and
            // number columns are not touched.
            for (int i = 0; i < DataSet->FieldCount(); ++i)
                if (DataSet->Fields()[i]->DataType() == ftBoolean)
                    DataSet->Fields()[i]->SetAsBoolean(DataSet->Fields()[i]->FieldName() == u"FormatApplied");
        };
    }
    ~TMemCountryTable() override { Close(); }

    // Opens the table with every shipped country.
    void OpenSeeded()
    {
        // The table has to be open before the update can add its rows.
        Open();
        UpdateNewCountryTableWithDefaults(this);
    }

protected:
    void InternalInitFieldDefs() override
    {
        // Emptied first, so that opening the table again does not define the columns twice.
        FieldDefs().Clear();
        FieldDefs().Add(u"CountryID", ftInteger);
        for (const char16_t* name : {u"Description", u"AltName", u"Code", u"ISO3166Alpha2Code", u"AOA"})
            FieldDefs().Add(name, ftWideString, 50);
        FieldDefs().Add(u"PhoneCountryCode", ftInteger);
        for (const char16_t* name : {u"AndWord", u"GreetingFormat", u"FullNameFormat", u"AddressFormat"})
            FieldDefs().Add(name, ftWideString, 1000);
        for (const char16_t* name : {u"DescriptionIsCustom", u"PhoneCountryCodeIsCustom", u"AndWordIsCustom",
                                     u"GreetingFormatIsCustom", u"FullNameFormatIsCustom", u"AddressFormatIsCustom",
                                     u"FormatApplied", u"Obsolete", u"Custom"})
            FieldDefs().Add(name, ftBoolean);
    }
};

// Stands in for the database behind the engine. Its answers are public fields that a test sets
// beforehand, and its records are vectors that the test reads afterwards; the setters write the
// same fields the getters return.
class TRecordingKivDatabase : public IKivDatabase {
public:
    explicit TRecordingKivDatabase(TDataSet* CountryTable) : FCountryTable(CountryTable) {}

    // Default and mailing-from country start out equal; a test that must tell them apart changes
    // one of them.
    Integer DefaultCountryID = 840;
    Integer MailingFromCountryID = 840;
    Integer FieldNameStyle = fnsPartnerDatabase;
    // The contacts of each country, as GetContactIDsForCountryIDs reports them.
    std::vector<std::pair<Integer, Integer>> ContactCountries; // (ContactID, CountryID)
    // What UpdateCalculatedFields was asked, call by call.
    std::vector<std::vector<Integer>> Recalculated;
    // DuplicateExists answers this key when it is not 0; every question is kept.
    Integer DuplicateID = 0;
    // Both vectors grow by one in each DuplicateExists call, so the same index in each belongs to
    // the same question.
    std::vector<TNameRec> DuplicateQuestions;
    std::vector<TAddressRec> DuplicateAddresses;

    Integer GetDefaultCountryID() override { return DefaultCountryID; }
    void SetDefaultCountryID(Integer Value) override { DefaultCountryID = Value; }
    Integer GetMailingFromCountryID() override { return MailingFromCountryID; }
    void SetMailingFromCountryID(Integer Value) override { MailingFromCountryID = Value; }
    TDataSet* GetCountryTable() override { return FCountryTable; }
    std::vector<Integer> GetContactIDsForCountryIDs(const std::vector<Integer>& CountryIDs) override
    {
        // Keeps the order of ContactCountries and does not merge repeats: with the pairs (7, 840)
        // and (7, 276), asking for 840 and 276 gives 7 twice. An empty CountryIDs gives an empty
        // result.
        std::vector<Integer> contacts;
        for (const auto& [contact, country] : ContactCountries)
            for (Integer wanted : CountryIDs)
                if (country == wanted)
                    contacts.push_back(contact);
        return contacts;
    }
    void UpdateCalculatedFields(const std::vector<Integer>& ContactIDs) override { Recalculated.push_back(ContactIDs); }
    bool DuplicateExists(const TNameRec& NameRec, const TAddressRec& AddressRec, Integer& ContactID) override
    {
        DuplicateQuestions.push_back(NameRec);
        DuplicateAddresses.push_back(AddressRec);
        // Written on a miss too, when the caller gets 0 along with false.
        ContactID = DuplicateID;
        return DuplicateID != 0;
    }
    // The list getters add nothing and clear nothing, so a list keeps what it held before the
    // call.
    void GetTitles(TOrvStrings*) override {}
    void GetSpouseTitles(TOrvStrings*) override {}
    void GetFamilyNames(TOrvStrings*) override {}
    void GetSuffixes(TOrvStrings*) override {}
    void GetMailingCities(TOrvStrings*) override {}
    void GetMailingStates(TOrvStrings*) override {}
    // Name and address parts keep their plain order from 1 to 5, so a test that needs another
    // order has to override these.
    std::vector<Integer> GetNameOrder() override { return {1, 2, 3, 4, 5}; }
    std::vector<Integer> GetAddressOrder() override { return {1, 2, 3, 4, 5}; }
    Integer GetFieldNameStyle() override { return FieldNameStyle; }

private:
    // Borrowed and not deleted here, so the table must outlive this object.
    TDataSet* FCountryTable;
};

// A contact table with the partner database's name and address columns. Its
// views are made when it opens, as the contact table makes them.
class TMemContactTable : public TOrvVarArrayDataSet, public IContactTable {
public:
    explicit TMemContactTable(IKivDatabase* Database) : TOrvVarArrayDataSet(nullptr), FDatabase(Database) {}
    // Closed here, while InternalClose below can still be reached; from a base destructor the
    // virtual call would miss it and the views would not be deleted.
    ~TMemContactTable() override { Close(); }

    // Returned as it stands and not worked out from the address columns, so a test that changes
    // the selected address's country must set this as well.
    Integer ContactCountryID = 840;
    bool CheckForDuplicates = true;

    void OpenWithViews()
    {
        Open();
        // The views are made over the open table. A plain Open leaves both pointers null, so tests
        // that need the views come through OpenWithViews.
        FNameInfo = new TNameInfoHelper(this);
        FAddressInfo = new TAddressInfoHelper(this);
    }
    TNameInfoHelper* Names() const { return FNameInfo; }

    Integer GetContactCountryID() override { return ContactCountryID; }
    TNameInfo* GetNameInfo() override { return FNameInfo; }
    TAddressInfo* GetAddressInfo() override { return FAddressInfo; }
    // This table has no phone, e-mail or web columns, so code run over it gets null for these
    // three views and must not use them.
    TPhoneInfo* GetPhoneInfo() override { return nullptr; }
    TEmailInfo* GetEmailInfo() override { return nullptr; }
    TWebInfo* GetWebInfo() override { return nullptr; }
    IKivDatabase* GetKivDatabase() override { return FDatabase; }
    bool GetCheckForDuplicates() override { return CheckForDuplicates; }
    void SetCheckForDuplicates(bool Value) override { CheckForDuplicates = Value; }

    // Just the old-value state is answered from the snapshot; other states go to the base class.
    // The snapshot is read by field index, and before the first edit or insert it is empty, so the
    // old values are then Null.
    Variant GetStateFieldValue(TDataSetState State, const TField* Field) const override
    {
        if (State != dsOldValue)
            return TOrvVarArrayDataSet::GetStateFieldValue(State, Field);
        const std::size_t index = static_cast<std::size_t>(Field->Index());
        return index < FOldValues.size() ? FOldValues[index] : Null();
    }

protected:
    void InternalInitFieldDefs() override
    {
        FieldDefs().Clear();
        FieldDefs().Add(u"ContactID", ftInteger);
        // Relies on the order of the name constants: those from niOrganizationName to niFullName
        // become text columns, those from niIsOrganization to niFullNameIsCustom booleans.
        for (int index = niOrganizationName; index <= niFullName; ++index)
            FieldDefs().Add(NameFieldName(index, fnsPartnerDatabase), ftWideString, 255);
        for (int index = niIsOrganization; index <= niFullNameIsCustom; ++index)
            FieldDefs().Add(NameFieldName(index, fnsPartnerDatabase), ftBoolean);
        // Builds one set of columns for each address type, such as HomeCity and HomeCountryID.
        for (const char16_t* prefix : {u"Home", u"Business", u"Other"}) {
            const WideString type(prefix);
            for (const char16_t* name : {u"Address", u"City", u"State", u"Zip", u"Country", u"AddressBlock"})
                FieldDefs().Add(type + name, ftWideString, 255);
            FieldDefs().Add(type + u"CountryID", ftInteger);
            FieldDefs().Add(type + u"AddressIsDeliverable", ftBoolean);
            FieldDefs().Add(type + u"AddressBlockIsCustom", ftBoolean);
        }
        FieldDefs().Add(u"SelectedMailingAddress", ftInteger);
    }
    void InternalEdit() override
    {
        // Copies the row before the edit changes it, in field order, which is the order
        // GetStateFieldValue looks values up in.
        FOldValues.clear();
        for (int i = 0; i < FieldCount(); ++i)
            FOldValues.push_back(Fields()[i]->GetAsVariant());
    }
    // A new row has no earlier values, so the snapshot becomes one Null per field, which also
    // drops what an earlier edit left there.
    void InternalInsert() override { FOldValues.assign(static_cast<std::size_t>(FieldCount()), Null()); }
    void InternalClose() override
    {
        // The views go before the base class closes the table they were made over. With the
        // pointers null again, a second close deletes nothing.
        delete FNameInfo;
        delete FAddressInfo;
        FNameInfo = nullptr;
        FAddressInfo = nullptr;
        TOrvVarArrayDataSet::InternalClose();
    }

private:
    IKivDatabase* FDatabase;
    TNameInfoHelper* FNameInfo = nullptr;
    TAddressInfoHelper* FAddressInfo = nullptr;
    // One value per field from the latest edit or insert. Nothing here clears it on a post, so it
    // holds until the next edit or insert replaces it.
    std::vector<Variant> FOldValues;
};
