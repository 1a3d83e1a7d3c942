#include "OrvKivInternetEdit.h"

#include "ClassRegistry.h"
#include "OrvKivDatabase.h"
#include "OrvKivEditInternetFrm.h"
#include "OrvKivEmailWeb.h"
#include "SysUtils.h"

namespace {
// The web fields in the order shown, with the label put in front.
struct TShownWebField {
    int Index;
    const char16_t* Label;
};
constexpr TShownWebField ShownWebFields[] = {
    {0, nullptr},             // PersonalHomePage
    {1, nullptr},             // BusinessHomePage
    {2, u"Network"},          // ComputerNetworkName
    {3, nullptr},             // FTPSite
    {4, u"Free/Busy"},        // InternetFreeBusyAddress
    {6, u"Net Mtg Server"},   // NetMeetingServer
    {5, u"Net Mtg Alias"},    // NetMeetingAlias
    {7, u"User Cert."},       // UserCertificate
};
} // namespace

const TClassInfo& TOrvInternetEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvInternetEdit>(u"TOrvInternetEdit", &TOrvKivContactDisplay::StaticClassInfo()).Build();
    return Info;
}

void TOrvInternetEdit::InternalUpdateInfo()
{
    TEmailInfo* Emails = ContactTable()->GetEmailInfo();
    for (int Index = 1; Index <= EmailCount; ++Index) {
        TSingleEmailInfo* Email = Emails->GetEmail(Index);
        // Struck through by its trimmed text, which is what the line shows:
        // the stored blanks would keep the pattern from matching and leave a
        // mail link on an address known not to work.
        const WideString Address = Trim(Email->GetQText());
        if (Address.empty())
            continue;
        AddLine(Address);
        if (!Email->GetQIsOperational())
            AddLineLink(Address, HyperLinkStyle() | FontStyle(fsStrikeOut), HyperLinkColor(), u"Edit email...",
                        u"edit:email");
    }
    AddEmailHotSpots();
    if (TWebInfo* Web = ContactTable()->GetWebInfo()) {
        for (const TShownWebField& Field : ShownWebFields) {
            const WideString Value = Trim(Web->GetWideStringValue(Field.Index));
            if (!Value.empty())
                AddLine(Field.Label == nullptr ? Value : WideString(Field.Label) + u": " + Value);
        }
    }
    AddHttpHotSpots();
}

void TOrvInternetEdit::DoEditBtnClick()
{
    EditContactInternetForm(ContactTable());
}
