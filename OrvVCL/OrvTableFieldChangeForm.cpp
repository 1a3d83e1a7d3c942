/*
 * Changes one field on every row of a group. PromptForGroupFieldChange runs the dialog, asks for
 * confirmation and passes the field and the value text to SetGroupField, which does the writing.
 * SetGroupTable must run before ChosenField or ValueText, as both use FGroupTable without testing
 * it for null. SetGroupField wraps the loop in update locks and a transaction, and releases the
 * locks only once the commit or rollback is done.
 */
#include "OrvTableFieldChangeForm.h"

#include "OrvADOConnection.h"
#include "OrvDB.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTable.h"
#include "WinUser.h"

#include <memory>

namespace {
ORV_RESOURCESTRING(OrvTableFieldChangeForm, SConfirmGroupFieldChange,
                   "Are you sure you want to edit the %s field on all %d records in this group?");
ORV_RESOURCESTRING(OrvTableFieldChangeForm, SSettingFieldTo, "Setting %s to \"%s\"");
} // namespace

TOrvTableFieldChangeForm::TOrvTableFieldChangeForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The classes this form's resource holds.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvComboBoxQVClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvTableFieldChangeForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTableFieldChangeForm>(u"TOrvTableFieldChangeForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"FieldNameLabel", &TOrvTableFieldChangeForm::FieldNameLabel)
            .Field(u"FieldNameBox", &TOrvTableFieldChangeForm::FieldNameBox)
            .Field(u"ValueLabel", &TOrvTableFieldChangeForm::ValueLabel)
            .Field(u"ValueBox", &TOrvTableFieldChangeForm::ValueBox)
            .Field(u"OKBtn", &TOrvTableFieldChangeForm::OKBtn)
            .Field(u"CancelBtn", &TOrvTableFieldChangeForm::CancelBtn)
            .Method(u"FieldNameBoxChange", &TOrvTableFieldChangeForm::FieldNameBoxChange)
            .Build();
    return Info;
}

// Leaves ValueBox empty and disabled until FieldNameBoxChange sees a name that matches a field.
void TOrvTableFieldChangeForm::SetGroupTable(TOrvTable* Table)
{
    FGroupTable = Table;
    // Without this reset, choosing the same field again would count as already listed, and
    // InitValuesComboBox would leave the list cleared below empty.
    FValueBoxField = nullptr;
    TOrvStringList names;
    // The removal that follows works on this copy, not on the table's own names.
    names.Assign(Table->DisplayNames());
    Table->RemoveNoImportFieldNames(&names, false);
    FieldNameBox->Items()->Assign(&names);
    ValueBox->Items()->Clear();
    ValueBox->SetEnabled(false);
}

TField* TOrvTableFieldChangeForm::ChosenField() const { return FGroupTable->FieldByDisplayName(FieldNameBox->Text()); }

WideString TOrvTableFieldChangeForm::ValueText() const
{
    TField* field = ChosenField();
    const WideString text = FGroupTable->GetValuesComboBoxSQL(field, ValueBox);
    // For a boolean field "0" becomes "False" and "-1", the other key offered by the list, becomes
    // "True".
    if (field->DataType() == ftBoolean)
        return text == u"0" ? u"False" : u"True";
    return text;
}

void TOrvTableFieldChangeForm::FieldNameBoxChange(TObject*)
{
    // FindDisplayField gives null for a half-typed name where ChosenField would raise, and the
    // null just disables ValueBox.
    if (FGroupTable != nullptr)
        FGroupTable->InitValuesComboBox(FGroupTable->FindDisplayField(FieldNameBox->Text()), ValueBox, FValueBoxField);
}

void PromptForGroupFieldChange(TOrvTable* GroupTable)
{
    TOrvTableFieldChangeForm form(nullptr);
    form.SetGroupTable(GroupTable);
    if (form.ShowModal() != mrOk)
        return;
    TField* field = form.ChosenField();
    const WideString question = Format(WideLoadResString(&SConfirmGroupFieldChange),
                                       {field->DisplayName(), GroupTable->RecordCount()});
    // Both No and Cancel end here, before anything is locked or written.
    if (MessageBoxW(nullptr, question, Application()->Title(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    const WideString caption =
        Format(WideLoadResString(&SSettingFieldTo), {field->DisplayName(), form.ValueBox->Text()});
    // ValueText is evaluated before SetGroupField is entered, so text that fails to convert raises
    // while no lock or transaction is open.
    SetGroupField(GroupTable, field, form.ValueText(), caption);
}

void SetGroupField(TOrvTable* GroupTable, TField* Field, const WideString& ValueText, const WideString& Caption)
{
    // The cast gives null for a connection of another class, and the check comes before the first
    // lock is taken.
    auto* connection = dynamic_cast<TOrvLinkedAdoConnection*>(GroupTable->Connection());
    ForceAssigned(connection, u"Connection");
    // The rows' own rules may write other tables too. Their listeners hear
    // of it only after the outcome, so none of them keeps showing rows
    // that a rollback took back.
    const TChannelRange own = GroupTable->DataChangeType();
    for (TChannelRange channel = 1; channel <= MaxChannel; ++channel)
        if (channel != own)
            connection->LockUpdate(channel);
    // Shared by the success and failure paths; releases the channels in the reverse of the order
    // they were locked, again passing over the table's own.
    const auto unlockOthers = [&] {
        for (TChannelRange channel = MaxChannel; channel >= 1; --channel)
            if (channel != own)
                connection->UnlockUpdate(channel, nullptr);
    };
    GroupTable->LockUpdate();
    connection->BeginTrans();
    try {
        GroupTable->ForEachRecord(
            Field, Caption, true,
            [&ValueText](void*, TOrvTable* Table, TField* F) {
                Table->Edit();
                SetAsWideString(F, ValueText);
                Table->SafePost();
            },
            nullptr);
        connection->CommitTrans();
    } catch (...) {
        // SafePost cancels its own failed edit, but an error from SetAsWideString comes earlier
        // and leaves the row in edit mode. That edit has to go before the rollback and requery.
        if (GroupTable->InEditMode())
            GroupTable->Cancel();
        connection->RollbackTrans();
        // Reads the stored rows back before the unlocks, so listeners that respond to them don't
        // meet rolled-back values.
        GroupTable->RequeryPreservePosition();
        GroupTable->UnlockUpdate();
        unlockOthers();
        throw;
    }
    GroupTable->UnlockUpdate();
    unlockOthers();
}
