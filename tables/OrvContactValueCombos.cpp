// The value lists the contact table offers for its columns in combo boxes.
#include "OrvContactTable.h"

#include "AdoRecordset.h"
#include "DBFields.h"
#include "IntegerText.h"
#include "OrvComboBoxQV.h"
#include "OrvQVDBUtils.h"
#include "OrvStringContainer.h"
#include "OrvSysUtils.h"
#include "OrvWideFormat.h"
#include "ZelConnection.h"

#include <array>

namespace {
// Both sides are upper-cased before the comparison, so a column matches whatever letter case its
// field name comes in.
bool IsNamed(TField* Field, WideStringView Name)
{
    return Orv_WideUpperCase(Field->FieldName()) == Orv_WideUpperCase(WideString(Name));
}
} // namespace

// Tries groups of column names in turn and returns at the first match, so a column takes its
// values from one source at most. Plain suggestions go into Items and leave Style as the caller
// set it, while key columns fill ColumnItems and force a pick from the list. Only a name that
// matches no group reaches the inherited method.
void TOrvContactTable::InitializeLookupComboItems(TField* Field, TOrvStrings* Items, TComboBoxStyle& Style,
                                                  TOrvComboQVItems* ColumnItems)
{
    TOrvZelConnection* Zel = GetConnection();
    if (IsNamed(Field, u"ChurchName") || IsNamed(Field, u"UserStatus")) {
        TOrvStringContainer* Container = IsNamed(Field, u"ChurchName") ? Zel->ChurchList() : Zel->UserStatusList();
        if (Container != nullptr)
            Items->AddStrings(Container->Strings());
        return;
    }
    // Building this table calls all six list getters, whichever column was asked for.
    const std::array<std::pair<WideStringView, TOrvStringList*>, 6> ValueLists{{
        {u"Title", Zel->TitleList()},
        {u"SpouseTitle", Zel->SpouseTitleList()},
        {u"LastName", Zel->LastNameList()},
        {u"Suffix", Zel->SuffixList()},
        {u"MailingCity", Zel->MailingCityList()},
        {u"MailingState", Zel->MailingStateList()},
    }};
    for (const auto& [Name, List] : ValueLists)
        if (IsNamed(Field, Name)) {
            Items->AddStrings(List);
            return;
        }
    // Columns that hold the key of a row of a small table show its description.
    const std::array<std::pair<WideStringView, WideStringView>, 5> KeyedLists{{
        {u"FamilyLevel", u"FamilyLevel"},
        {u"FamilySide", u"FamilySide"},
        {u"PledgeFrequency", u"TimeFrame"},
        {u"ZelPhaseID", u"ZelPhase"},
        {u"LikelyToGive", u"LikelyToGive"},
    }};
    for (const auto& [Name, Table] : KeyedLists)
        if (IsNamed(Field, Name)) {
            Style = csDropDownList;
            // Hides the loop's Name: from here on it is the table, not the column. For
            // PledgeFrequency it is TimeFrame, so the query is SELECT * FROM TimeFrame ORDER BY
            // TimeFrameID, and TimeFrameID is the key read from each row.
            const WideString Name(Table);
            TAdoRecordset Rows;
            Rows.LockType = ltReadOnly;
            Rows.Open(Zel->CheckEngine(), WideFormat(u"SELECT * FROM %s ORDER BY %sID", {Name, Name}), cmdText);
            for (; !Rows.Eof(); Rows.MoveNext())
                ColumnItems->Add(IntToStr(Rows.Value(Name + u"ID").AsInteger()),
                                 {Rows.Value(u"Description").AsWideString()});
            return;
        }
    // The main address type is stored as SelectedMailingAddress in a partner database.
    if (IsNamed(Field, u"MainAddressType") || IsNamed(Field, u"SelectedMailingAddress")) {
        Style = csDropDownList;
        ColumnItems->Add(u"1", {u"Home"});
        ColumnItems->Add(u"2", {u"Business"});
        ColumnItems->Add(u"3", {u"Other"});
        return;
    }
    // Notes gets no values, and returning here also keeps the inherited method from running for
    // it.
    if (IsNamed(Field, u"Notes"))
        return;
    TOrvCoreContactTable::InitializeLookupComboItems(Field, Items, Style, ColumnItems);
}
