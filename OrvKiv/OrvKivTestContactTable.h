// Test fixtures of the address, phone and e-mail views: an in-memory contact
// table with every column of the views in either naming style, which serves
// IContactTable, keeps the values a row had when it was read (OldValue), and
// runs the view rules around edits and posts in the order the contact table
// runs them.
#pragma once

#include "DBTestDataSet.h"
#include "OrvKivAddress.h"
#include "OrvKivDatabase.h"
#include "OrvKivEmailWeb.h"
#include "OrvKivNameInfo.h"
#include "OrvKivPhone.h"
#include "OrvKivTestSupport.h"

// The shipped countries in a country table, and a database over them whose
// contact columns follow FieldNameStyle.
struct TTestKivEnvironment {
    explicit TTestKivEnvironment(Integer FieldNameStyle = fnsPartnerDatabase)
    {
        Countries.OpenSeeded();
        Database.FieldNameStyle = FieldNameStyle;
    }
    TMemCountryTable Countries;
    TRecordingKivDatabase Database{&Countries};
};

// A contact table with every column of the views, in either naming style.
class TTestContactTable : public TTestDataSet, public IContactTable {
public:
    // Opens the table with the columns of the database's naming style and
    // makes the views over it.
    explicit TTestContactTable(IKivDatabase& Database) : FDatabase(Database)
    {
        const Integer style = Database.GetFieldNameStyle();
        for (int index = 0; index < NameFieldCount; ++index)
            AddColumn(NameFieldName(index, style), index < niIsOrganization ? ftWideString : ftBoolean);
        const bool generic = style == fnsGeneric;
        for (WideString prefix : {u"Home", u"Business", u"Other"}) {
            for (WideString name : {generic ? u"StreetAddress" : u"Address", u"City",
                     generic ? u"StateProvince" : u"State", generic ? u"PostalCode" : u"Zip", u"Country",
                     u"AddressBlock"})
                AddColumn(prefix + name, ftWideString);
            AddColumn(prefix + u"CountryID", ftInteger);
            AddColumn(prefix + u"AddressIsDeliverable", ftBoolean);
            AddColumn(prefix + u"AddressBlockIsCustom", ftBoolean);
        }
        AddColumn(generic ? u"MainAddressType" : u"SelectedMailingAddress", ftInteger);
        for (int type = 0; type < PhoneTypeCount; ++type) {
            AddColumn(GetPhoneFieldName(type), ftWideString);
            if (generic) {
                AddColumn(GetPhoneOperationalFieldName(type), ftBoolean);
                AddColumn(GetPhoneCountryIDFieldName(type), ftInteger);
            }
        }
        if (!generic) {
            AddColumn(u"PhoneIsOperationalMask", ftInteger);
            AddColumn(u"PhoneCountryIDs", ftWideString);
        }
        AddColumn(u"MainPhoneType", ftInteger);
        for (WideString email : {u"Email1", u"Email2", u"Email3"}) {
            AddColumn(email, ftWideString);
            AddColumn(email + u"IsOperational", ftBoolean);
        }
        AddColumn(u"MainEmailType", ftInteger);
        for (int index = 0; index < WebFieldCount; ++index)
            AddColumn(TWebInfo::FieldName(index), ftWideString);

        Open();
        FNameInfo = new TNameInfo(this);
        FAddressInfo = new TAddressInfoHelper(this);
        FPhoneInfo = new TPhoneInfoHelper(this);
        FEmailInfo = new TEmailInfoHelper(this);
        FWebInfo = new TWebInfoHelper(this);
    }

    // A new row with the column defaults of the partner database: every
    // phone, e-mail and address marked usable until the rules look.
    void AppendContact()
    {
        Append();
        FieldByName(MainAddressTypeName())->SetAsInteger(atHome);
        FieldByName(u"MainPhoneType")->SetAsInteger(ptHome);
        FieldByName(u"MainEmailType")->SetAsInteger(1);
        for (int type = 0; type < PhoneTypeCount; ++type)
            FPhoneInfo->GetPhone(type)->SetQIsOperational(true);
        for (int index = 1; index <= EmailCount; ++index)
            FEmailInfo->GetEmail(index)->SetQIsOperational(true);
        for (int type = atHome; type <= atOther; ++type) {
            Address(type)->SetBooleanValue(afAddressIsDeliverable, true);
            Address(type)->SetBooleanValue(afAddressBlockIsCustom, false);
        }
        FAddressInfo->CheckAfterEditOrInsert();
    }
    void EditContact()
    {
        Edit();
        FAddressInfo->CheckAfterEditOrInsert();
    }
    // The address, phone and e-mail rules, then the post.
    void PostContact()
    {
        FAddressInfo->CheckCountryIDsBeforePost();
        FAddressInfo->CheckBeforePost();
        FPhoneInfo->CheckBeforePost();
        FEmailInfo->CheckBeforePost();
        Post();
    }

    void SetFullName(const WideString& Value) { FNameInfo->SetWideStringValue(niFullName, Value); }
    TSingleAddressInfo* Address(int Type) { return FAddressInfo->GetAddress(Type); }
    TSinglePhoneInfo* Phone(int Type) { return FPhoneInfo->GetPhone(Type); }
    WideString MainAddressTypeName() const
    {
        return FDatabase.GetFieldNameStyle() == fnsGeneric ? u"MainAddressType" : u"SelectedMailingAddress";
    }

    Integer GetContactCountryID() override
    {
        const Integer type = FieldByName(MainAddressTypeName())->AsInteger();
        return Address(type >= atHome && type <= atOther ? type : atHome)->GetQCountryID();
    }
    TNameInfo* GetNameInfo() override { return FNameInfo; }
    TAddressInfo* GetAddressInfo() override { return FAddressInfo; }
    TPhoneInfo* GetPhoneInfo() override { return FPhoneInfo; }
    TEmailInfo* GetEmailInfo() override { return FEmailInfo; }
    TWebInfo* GetWebInfo() override { return FWebInfo; }
    IKivDatabase* GetKivDatabase() override { return &FDatabase; }
    bool GetCheckForDuplicates() override { return false; }
    void SetCheckForDuplicates(bool) override {}

    TAddressInfoHelper* AddressInfo() { return FAddressInfo; }
    TPhoneInfoHelper* PhoneInfo() { return FPhoneInfo; }
    TEmailInfoHelper* EmailInfo() { return FEmailInfo; }

    // The stored row's value while editing; nothing while inserting.
    bool GetFieldData(const TField* Field, void* Buffer) const override
    {
        if (State() != dsOldValue)
            return TTestDataSet::GetFieldData(Field, Buffer);
        const TBuf& buf = Buf(ActiveBuffer());
        if (buf.Flag != bfCurrent || buf.Row < 0 || Field->FieldNo() <= 0)
            return false;
        const Variant& value =
            Rows[static_cast<std::size_t>(buf.Row)][static_cast<std::size_t>(Field->FieldNo() - 1)];
        if (value.IsNull() || value.IsEmpty())
            return false;
        if (Buffer)
            VariantToFieldBuffer(Field->DataType(), value, Buffer);
        return true;
    }

private:
    void AddColumn(const WideString& Name, TFieldType Type) { Columns.push_back({Name, Type, 0, false}); }

    IKivDatabase& FDatabase;
    TNameInfo* FNameInfo = nullptr;
    TAddressInfoHelper* FAddressInfo = nullptr;
    TPhoneInfoHelper* FPhoneInfo = nullptr;
    TEmailInfoHelper* FEmailInfo = nullptr;
    TWebInfo* FWebInfo = nullptr;
};
