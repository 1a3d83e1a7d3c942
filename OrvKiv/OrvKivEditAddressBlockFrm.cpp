/*
 * Lets the user edit the text of one address block and compares it with the derived one as he
 * types. Prepare takes the address view from the contact table, fills the default memo and then
 * the editable one; each change of the text works out the notes and the state of the buttons
 * again. Nothing reaches the address until WriteTo, which EditContactAddressBlock passes to the
 * shared dialog routine as the saving step. Prepare must come before everything else, since the
 * other methods use the address pointer or the default text it sets.
 */
#include "OrvKivEditAddressBlockFrm.h"

#include "OrvKivAddress.h"
#include "OrvKivContactDialog.h"
#include "OrvKivDatabase.h"
#include "OrvKivNameInfo.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"

ORV_RESOURCESTRING(OrvKivEditAddressBlockFrm, SStreetMissing, "Street address is missing:");
ORV_RESOURCESTRING(OrvKivEditAddressBlockFrm, SCityMissing, "City is missing:");
ORV_RESOURCESTRING(OrvKivEditAddressBlockFrm, SStateMissing, "State/province is missing:");
ORV_RESOURCESTRING(OrvKivEditAddressBlockFrm, SPostalCodeMissing, "Postal code is missing:");
ORV_RESOURCESTRING(OrvKivEditAddressBlockFrm, SBlockComplete, "Address block is complete.");
ORV_RESOURCESTRING(OrvKivEditAddressBlockFrm, SBlockIsDefault, "Address block is set to default.");

namespace {

// The marker the post rules put at the start of a custom block that no
// longer fits its address.
constexpr WideStringView InspectionMark = u"*****";

// Drops the whole first line when the block starts with the mark, and returns any other block as
// it is. "*****\r\nThe Smiths" becomes "The Smiths"; a marked block without a line break becomes
// empty.
WideString WithoutInspectionLine(const WideString& Block)
{
    if (Block.compare(0, InspectionMark.size(), InspectionMark) != 0)
        return Block;
    const std::size_t lineEnd = Block.find_first_of(u"\r\n");
    if (lineEnd == WideString::npos)
        return {};
    std::size_t next = lineEnd + 1;
    // CR and LF together count as one break, so a blank line after the marked one would be kept.
    if (Block[lineEnd] == u'\r' && next < Block.size() && Block[next] == u'\n')
        ++next;
    return Block.substr(next);
}

// The block without leading and trailing blanks and line breaks.
WideString TrimBlock(const WideString& Block)
{
    const std::size_t first = Block.find_first_not_of(u" \t\r\n");
    if (first == WideString::npos)
        return {};
    // A last character is sure to be found here because a first one was. For "  AB " first is 2
    // and the last is 3, which gives length 2.
    return Block.substr(first, Block.find_last_not_of(u" \t\r\n") - first + 1);
}

} // namespace

TOrvEditContactAddressBlockForm::TOrvEditContactAddressBlockForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static initialiser registers the control classes on the first construction only, ahead
    // of the call that builds the form.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvEditContactAddressBlockForm::StaticClassInfo()
{
    using T = TOrvEditContactAddressBlockForm;
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"TOrvEditContactAddressBlockForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"BlockMemo", &T::BlockMemo)
            .Field(u"DefaultLbl", &T::DefaultLbl)
            .Field(u"DefaultMemo", &T::DefaultMemo)
            .Field(u"NotesLbl", &T::NotesLbl)
            .Field(u"NotesMemo", &T::NotesMemo)
            .Field(u"DefaultBtn", &T::DefaultBtn)
            .Field(u"OKBtn", &T::OKBtn)
            .Field(u"CancelBtn", &T::CancelBtn)
            .Method(u"BlockMemoChange", &T::BlockMemoChange)
            .Method(u"DefaultBtnClick", &T::DefaultBtnClick)
            .Build();
    return Info;
}

void TOrvEditContactAddressBlockForm::Prepare(IContactTable* ContactTable, int AddressType)
{
    // The view belongs to the table, so the form keeps only a pointer, which WriteTo uses later.
    FAddress = ContactTable->GetAddressInfo()->GetAddress(AddressType);
    SetCaption(ContactDialogCaption(ContactTable));
    TAddressRec addressRec;
    GetAddressRec(ContactTable->GetNameInfo()->GetWideStringValue(niFullName), FAddress, addressRec);
    IKivDatabase* database = ContactTable->GetKivDatabase();
    // Filled before BlockMemo, because the change handler compares the two texts.
    DefaultMemo->SetText(
        GetAddressBlock(addressRec, database->GetCountryTable(), database->GetMailingFromCountryID()));
    BlockMemo->SetText(WithoutInspectionLine(FAddress->GetWideStringValue(afAddressBlock)));
    // Called directly so that notes and buttons are right even if setting the text raised no
    // change event; the sender is not used.
    BlockMemoChange(nullptr);
}

void TOrvEditContactAddressBlockForm::WriteTo()
{
    FAddress->SetWideStringValue(afAddressBlock, TrimBlock(BlockMemo->Text()));
}

void TOrvEditContactAddressBlockForm::BlockMemoChange(TObject*)
{
    OKBtn->SetEnabled(true);
    const WideString block = BlockMemo->Text();
    // An exact comparison: one added blank already makes the block differ from the default and
    // enables the button.
    const bool isDefault = block == DefaultMemo->Text();
    DefaultBtn->SetEnabled(!isDefault);
    WideString notes;
    if (FAddress->SuspiciousCustomAddressBlock(block)) {
        // Block and parts are both compared without spaces, so "12OakLane" still counts as "12 Oak
        // Lane".
        const WideString stripped = StripSpaces(block);
        const struct {
            TAddressField Field;
            PResStringRec Missing;
        } parts[] = {{afStreetAddress, &SStreetMissing},
                     {afCity, &SCityMissing},
                     {afStateProvince, &SStateMissing},
                     {afPostalCode, &SPostalCodeMissing}};
        for (const auto& part : parts) {
            const WideString value = FAddress->GetWideStringValue(part.Field);
            // A part the address itself leaves empty is not reported. With postal code 62701 and a
            // block ending in "Springfield IL", the count is 0 and the notes get the heading and
            // 62701 on two lines.
            if (!value.empty() && CountWord(StripSpaces(value), stripped) == 0)
                notes += WideLoadResString(part.Missing) + u"\r\n" + value + u"\r\n";
        }
    } else {
        notes = WideLoadResString(isDefault ? &SBlockIsDefault : &SBlockComplete);
    }
    NotesMemo->SetText(notes);
}

void TOrvEditContactAddressBlockForm::DefaultBtnClick(TObject*)
{
    BlockMemo->SetText(DefaultMemo->Text());
}

void EditContactAddressBlock(IContactTable* ContactTable, int AddressType)
{
    TOrvEditContactAddressBlockForm form(nullptr);
    form.Prepare(ContactTable, AddressType);
    // The lambda refers to the local form, so it must run before this function returns.
    ShowContactDialog(form, ContactTable, [&] { form.WriteTo(); });
}
