// Test support for the contact table: the real table on a fresh partner
// database with the shipped countries (840 the country of new contacts and
// of the letters' sender), and Ann and Bob Smith, the contact the tests of
// the table and of its dialogs start from.
#pragma once

#include "OrvContactTable.h"
#include "OrvDB.h"
#include "ZelTestConnection.h"

#include <initializer_list>
#include <memory>
#include <utility>

class ContactTableFixture : public ZelDatabaseTest {
protected:
    ContactTableFixture()
    {
        AddContactListRows();
        TTestZelConnection& connection = OpenWithShippedCountries();
        FContacts = std::make_unique<TOrvContactTable>(nullptr);
        FContacts->SetConnection(&connection);
        FContacts->Open();
    }
    ~ContactTableFixture() override { FContacts.reset(); }

    TField* Field(const char16_t* Name) { return FContacts->FieldByName(Name); }
    WideString Text(const char16_t* Name) { return GetAsWideString(Field(Name)); }
    void SetText(const char16_t* Name, const WideString& Value) { SetAsWideString(Field(Name), Value); }

    // Ann and Bob Smith at home at Street in Springfield, IL 62701, with the
    // More values; posted in one append. Their key.
    Integer AppendSmiths(const WideString& Street,
                         std::initializer_list<std::pair<const char16_t*, WideString>> More = {})
    {
        FContacts->Append();
        SetText(u"FirstName", u"Ann");
        SetText(u"Spouse", u"Bob");
        SetText(u"LastName", u"Smith");
        SetText(u"HomeAddress", Street);
        SetText(u"HomeCity", u"Springfield");
        SetText(u"HomeState", u"IL");
        SetText(u"HomeZip", u"62701");
        for (const auto& [Name, Value] : More)
            SetText(Name, Value);
        FContacts->Post();
        return FContacts->GetQID();
    }

    std::unique_ptr<TOrvContactTable> FContacts;
};
