// The value lists with which a table fills a combo box for one of its
// fields (the filter and group dialogs offer a field's values this way).
#include "OrvTable.h"

#include "DBFields.h"
#include "OrvComboBoxQV.h"
#include "OrvDateCurrency.h"
#include "OrvQVDBUtils.h"
#include "OrvSysUtils.h"

// A boolean field fills ColumnItems and sets Style; other types fill Items and leave Style as the
// caller set it.
void TOrvTable::InitializeLookupComboItems(TField* Field, TOrvStrings* Items, TComboBoxStyle& Style,
                                           TOrvComboQVItems* ColumnItems)
{
    if (Field->DataType() == ftBoolean) {
        Style = csDropDownList;
        ColumnItems->Add(u"-1", {u"True"});
        ColumnItems->Add(u"0", {u"False"});
        return;
    }
    WideString Table;
    WideString Column;
    GetFieldBaseInfo(Field, Table, Column);
    InitValueList(Connection()->CheckEngine(), Column, Table, LookupListLimit(), Items);
}

// Both argument checks come before the first change, so a wrong field leaves the combo as it was.
void TOrvTable::InitValuesComboBox(TField* Field, TOrvComboBoxQV* Combo)
{
    if (Field == nullptr)
        throw EOrvInternalError(u"Internal Error: Field must be assigned.");
    if (Field->DataSet() != this)
        throw EOrvInternalError(u"Internal Error: Field must be a member of this dataset.");
    Combo->ItemsQV()->Clear();
    TComboBoxStyle Style = csSimple;
    InitializeLookupComboItems(Field, Combo->Items(), Style, Combo->ItemsQV());
    if (Style == csSimple && Combo->ItemsQV()->Count() > 0)
        Style = csDropDown;
    // Relies on the order of the enumeration, in which the owner-drawn styles follow
    // csDropDownList.
    if (Style > csDropDownList)
        throw EOrvInternalError(u"Internal Error: Unexpected combo box style.");
    Combo->SetStyle(Style);
}

// RememberedField belongs to the caller and names the field last listed. The same field again
// keeps the list and the user's entry; a null field disables the combo and is remembered too, so
// returning to the earlier field fills the list afresh.
void TOrvTable::InitValuesComboBox(TField* Field, TOrvComboBoxQV* Combo, TField*& RememberedField)
{
    Combo->SetEnabled(Field != nullptr);
    if (Field != nullptr && Field != RememberedField) {
        InitValuesComboBox(Field, Combo);
        if (Combo->Style() == csDropDownList && Combo->Items()->Count() > 0)
            Combo->SetItemIndex(0);
    }
    RememberedField = Field;
}

WideString TOrvTable::GetValuesComboBoxSQL(TField* Field, TOrvComboBoxQV* Combo)
{
    const WideString Text = Combo->Text();
    // Empty text goes back unchanged for every type, so the date and time parsers below don't get
    // it.
    if (Text.empty())
        return Text;
    switch (Field->DataType()) {
    case ftDate: return DateToUSDateStr(OrvStrToDate(Text));
    case ftTime: return TimeToUSTimeStr(OrvStrToTime(Text));
    case ftDateTime: return DateTimeToUSDateTimeStr(OrvStrToDateTime(Text));
    default: return Text;
    }
}
