// A contact's nineteen phones as field-by-index views, the country of a phone
// by its calling code, the full number to dial, and the rules that keep the
// phones canonical and choose the main phone before a contact is posted.
//
// Each phone has a text, an operational mark and a country. Where the marks
// and countries live depends on the naming style of the contact columns:
//   fnsGeneric           a boolean column "<Phone>IsOperational" and an
//                        integer column "<Phone>CountryID" (null reads as 0,
//                        writing 0 stores null);
//   fnsPartnerDatabase   one integer PhoneIsOperationalMask whose bit n is
//                        the mark of phone type n, and one text
//                        PhoneCountryIDs of lines "<type>=<CountryID>" (a
//                        phone without a line has country 0).
// The main phone type is the column MainPhoneType (0 to 18).
//
// The views are made over an open contact table that serves IContactTable
// and are owned by it; their writes require the table to be editing or
// inserting, except for the before-post rules, which put it into edit state
// themselves.
#pragma once

#include "Components.h"
#include "OrvKivPhoneNumber.h"

#include <array>
#include <vector>

class TDataSet;
class TField;
class IContactTable;
class IKivDatabase;

// The calling code of the country; 0 when the data set has no such country.
Integer GetPhoneCode(TDataSet* CountryTable, Integer CountryID);

// The country for a calling code: the first of Candidates (0 entries are
// skipped) whose code it is, with Count 1; else the first country in the
// data set's order with that code, Count being the number of countries that
// share it; 0 and Count 0 when no country has it. Moves the data set.
Integer GetCountryIDForPhoneCode(TDataSet* CountryTable, const std::vector<Integer>& Candidates, Integer PhoneCode,
                                 int& Count);
Integer GetCountryIDForPhoneCode(TDataSet* CountryTable, const std::vector<Integer>& Candidates, Integer PhoneCode);

// The canonical number with its country code always shown, a number without
// "+" taken as one of the mailing-from country: the number to dial.
WideString GetFullPhone(const WideString& Text, IKivDatabase* Database);

class TSinglePhoneInfo : public TComponent {
public:
    // Binds the phone's columns of ContactTable, which owns the view.
    // EOrvInternalError "Internal Error: Unexpected Phone Type." for a type
    // outside 0 to 18, "Internal Error: Unexpected style." for another style.
    TSinglePhoneInfo(TDataSet* ContactTable, int PhoneType, Integer FieldNameStyle);

    TPhoneType PhoneType() const { return FPhoneType; }

    WideString GetQText() const;
    // Writes only a different text; a non-empty text marks the phone
    // operational first.
    void SetQText(const WideString& Value);
    bool GetQIsOperational() const;
    void SetQIsOperational(bool Value);
    Integer GetQCountryID() const;
    // 0 removes the phone's country.
    void SetQCountryID(Integer Value);

    TField* TextField() const { return FText; }

private:
    TDataSet* FTable;
    TPhoneType FPhoneType;
    Integer FStyle;
    TField* FText;
    TField* FIsOperational; // the boolean column, or the mask
    TField* FCountryID;     // the integer column, or the lines
};

class TPhoneInfo : public TComponent {
public:
    // Over a contact table that serves IContactTable (EOrvInternalError
    // otherwise); the table owns the view and its nineteen phone views.
    explicit TPhoneInfo(TDataSet* ContactTable);

    // EOrvInternalError when the stored type lies outside 0 to 18.
    TPhoneType GetQMainPhoneType() const;
    void SetQMainPhoneType(TPhoneType Value);
    TSinglePhoneInfo* GetPhone(int PhoneType) const;

protected:
    TDataSet* Table() const { return FTable; }
    IContactTable* ContactTable() const { return FContactTable; }
    TField* MainPhoneTypeField() const { return FMainPhoneType; }

private:
    TDataSet* FTable;
    IContactTable* FContactTable;
    TField* FMainPhoneType;
    std::array<TSinglePhoneInfo*, PhoneTypeCount> FPhones{};
};

// The phone view with the rules the contact table runs before every post.
class TPhoneInfoHelper : public TPhoneInfo {
public:
    using TPhoneInfo::TPhoneInfo;

    // Every phone's text made canonical and its country settled (a phone
    // without text loses mark and country), then the main phone chosen: the
    // current one when operational, else the first operational one in
    // priority order, else the first with text.
    void CheckBeforePost();

private:
    void CheckPhone(TSinglePhoneInfo* Phone, IKivDatabase* Database);
    TPhoneType ChooseMainPhoneType(TPhoneType Current) const;
};
