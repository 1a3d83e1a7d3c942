/*
 * Gives index-based access to the e-mail and web columns of a contact data set. The constructors
 * look the columns up by name, set their display labels and keep the field pointers, which the
 * getters and setters then use directly. Indexes are checked before an array is read, and a bad
 * one raises EOrvInternalError. Before a post, CheckBeforePost first corrects the operational
 * marks and then lets ChooseMainEmailType decide from them, so the two steps must keep this order.
 */
#include "OrvKivEmailWeb.h"

#include "DB.h"
#include "Format.h"
#include "IntegerText.h"
#include "OrvDB.h"
#include "OrvKivViewUtils.h"
#include "OrvSysUtils.h"

namespace {

struct TWebColumn {
    WideStringView Name;
    WideStringView Label;
};

// The position is the public web index, so a new order would change what callers read: index 3 is
// FTPSite.
constexpr std::array<TWebColumn, WebFieldCount> WebColumns = {{
    {u"PersonalHomePage", u"Personal Home Page"},
    {u"BusinessHomePage", u"Business Home Page"},
    {u"ComputerNetworkName", u"Computer Network Name"},
    {u"FTPSite", u"FTP Site"},
    {u"InternetFreeBusyAddress", u"Internet Free/Busy Address"},
    {u"NetMeetingAlias", u"Net Meeting Alias"},
    {u"NetMeetingServer", u"Net Meeting Server"},
    {u"UserCertificate", u"User Certificate"},
}};

void CheckEmailIndex(int EmailIndex)
{
    if (EmailIndex < 1 || EmailIndex > EmailCount)
        throw EOrvInternalError(u"Internal Error: Unexpected Email Type.");
}

void CheckWebIndex(int Index)
{
    if (Index < 0 || Index >= WebFieldCount)
        throw EOrvInternalError(u"Internal Error: Unexpected Web Field.");
}

const TWebColumn& WebColumn(int Index)
{
    CheckWebIndex(Index);
    return WebColumns[static_cast<std::size_t>(Index)];
}

} // namespace

// ---- TSingleEmailInfo -----------------------------------------------------------------

TSingleEmailInfo::TSingleEmailInfo(TDataSet* ContactTable, int EmailIndex)
    : TComponent(ContactTable), FEmailIndex(EmailIndex)
{
    // Runs before the names are built, so index 4 raises the internal error instead of a lookup of
    // "Email4".
    CheckEmailIndex(EmailIndex);
    const WideString name = u"Email" + IntToStr(EmailIndex);
    const WideString label = u"Email " + IntToStr(EmailIndex);
    FText = ContactTable->FieldByName(name);
    FText->SetDisplayLabel(label);
    FIsOperational = ContactTable->FieldByName(name + u"IsOperational");
    FIsOperational->SetDisplayLabel(label + u" Is Operational");
}

WideString TSingleEmailInfo::GetQText() const
{
    return GetAsWideString(FText);
}

void TSingleEmailInfo::SetQText(const WideString& Value)
{
    // An equal text returns before the mark is touched, so writing the same address again does not
    // bring back a mark that was cleared.
    if (Value == GetQText())
        return;
    // Emptying the text leaves the mark as it is; CheckBeforePost clears it later.
    if (!Value.empty())
        SetQIsOperational(true);
    SetAsWideString(FText, Value);
}

bool TSingleEmailInfo::GetQIsOperational() const
{
    // A null mark counts as not operational.
    return !FIsOperational->IsNull() && FIsOperational->AsBoolean();
}

void TSingleEmailInfo::SetQIsOperational(bool Value)
{
    // A null is replaced even when Value is false, although the getter reads both alike, so the
    // column then holds an explicit value.
    if (FIsOperational->IsNull() || FIsOperational->AsBoolean() != Value)
        FIsOperational->SetAsBoolean(Value);
}

// ---- TEmailInfo ------------------------------------------------------------------------

TEmailInfo::TEmailInfo(TDataSet* ContactTable) : TComponent(ContactTable), FTable(ContactTable)
{
    // E-mail numbers start at 1 and array slots at 0, so e-mail 3 lies in slot 2.
    for (int index = 1; index <= EmailCount; ++index)
        FEmails[static_cast<std::size_t>(index - 1)] = new TSingleEmailInfo(ContactTable, index);
    FMainEmailType = FTable->FieldByName(u"MainEmailType");
    FMainEmailType->SetDisplayLabel(u"Main Email Type");
}

int TEmailInfo::GetQMainEmailType() const
{
    const Integer value = FMainEmailType->AsInteger();
    if (value < 1 || value > EmailCount)
        throw EOrvInternalError(Format(u"Internal Error: MainEmailType out of bounds (%d).", {value}));
    return value;
}

void TEmailInfo::SetQMainEmailType(int Value)
{
    CheckEmailIndex(Value);
    FMainEmailType->SetAsInteger(Value);
}

TSingleEmailInfo* TEmailInfo::GetEmail(int EmailIndex) const
{
    CheckEmailIndex(EmailIndex);
    return FEmails[static_cast<std::size_t>(EmailIndex - 1)];
}

// ---- TEmailInfoHelper -----------------------------------------------------------------

void TEmailInfoHelper::CheckBeforePost()
{
    // EnsureEditing is called just where something must change, so a consistent record is not put
    // into edit state here.
    for (int index = 1; index <= EmailCount; ++index) {
        TSingleEmailInfo* email = GetEmail(index);
        if (email->GetQText().empty() && email->GetQIsOperational()) {
            EnsureEditing(Table());
            email->SetQIsOperational(false);
        }
    }
    // A stored value outside 1 to 3 raises here, and the exception leaves CheckBeforePost. The
    // range also makes the GetEmail(Current) call below valid.
    const int current = GetQMainEmailType();
    const int chosen = ChooseMainEmailType(current);
    if (chosen != current) {
        EnsureEditing(Table());
        SetQMainEmailType(chosen);
    }
}

int TEmailInfoHelper::ChooseMainEmailType(int Current) const
{
    if (GetEmail(Current)->GetQIsOperational())
        return Current;
    for (int index = 1; index <= EmailCount; ++index)
        if (GetEmail(index)->GetQIsOperational())
            return index;
    // Trimming makes an address of spaces count as no text; if none has text, Current stays.
    for (int index = 1; index <= EmailCount; ++index)
        if (!Trim(GetEmail(index)->GetQText()).empty())
            return index;
    return Current;
}

// ---- TWebInfo ---------------------------------------------------------------------------

TWebInfo::TWebInfo(TDataSet* ContactTable) : TComponent(ContactTable)
{
    for (int index = 0; index < WebFieldCount; ++index) {
        TField* field = ContactTable->FieldByName(WebColumn(index).Name);
        field->SetDisplayLabel(WideString(WebColumn(index).Label));
        FFields[static_cast<std::size_t>(index)] = field;
    }
}

WideString TWebInfo::FieldName(int Index)
{
    return WideString(WebColumn(Index).Name);
}

TField* TWebInfo::Field(int Index) const
{
    CheckWebIndex(Index);
    return FFields[static_cast<std::size_t>(Index)];
}

WideString TWebInfo::GetWideStringValue(int Index) const
{
    return GetAsWideString(Field(Index));
}

void TWebInfo::SetWideStringValue(int Index, const WideString& Value)
{
    TField* field = Field(Index);
    // An equal text is not written, so it needs no edit state.
    if (GetAsWideString(field) != Value)
        SetAsWideString(field, Value);
}
