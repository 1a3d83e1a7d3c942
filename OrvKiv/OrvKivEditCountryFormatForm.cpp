/*
 * Edits a country's name or address format and tries it out on sample values while the user types.
 * The format memo and the sample editors all lead to Evaluate, which gathers the samples as name
 * and value pairs, runs the format through TestKivFormat and shows a report and a result. The kind
 * held in FKind decides which editors supply samples and which control shows the result, so it
 * must be set before either is used. EditKivFormat wraps this in a modal call and hands the text
 * back on OK.
 */
#include "OrvKivEditCountryFormatForm.h"

#include "ClassRegistry.h"
#include "OrvClasses.h"
#include "OrvKivFormatLang.h"

// Runs the check and the calculation in separate try blocks, so that a failure in one still leaves
// the other's outcome. An Exception's message takes the place of the text that could not be
// produced, which lets half-typed formats be shown as messages rather than interrupt the typing.
// Exceptions of other types pass through to the caller.
TKivFormatTest TestKivFormat(TOrvStrings& Fields, const WideString& Format, const WideString& AndWord)
{
    TKivFormatTest Test;
    try {
        Test.Report = TestFormatDef(Fields, Format, AndWord);
    } catch (const Exception& E) {
        Test.Report = E.Message();
    }
    try {
        Test.Result = CalculateValue(Fields, Format, AndWord);
    } catch (const Exception& E) {
        Test.Result = E.Message();
    }
    return Test;
}

TOrvKivEditCountryFormatForm::TOrvKivEditCountryFormatForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    const TNotifyEvent Changed = [this](TObject*) { Evaluate(); };
    FormatMemo->OnChange = Changed;
    // TestFields answers for the current FKind only. The name editors are fetched first, which
    // relies on FKind starting out as a name kind; then the kind is switched to fetch the address
    // editors and set back to kfkName. Without the switch, typing in the address samples would not
    // update the result.
    std::vector<TTestField> Fields = TestFields();
    FKind = kfkAddress;
    const std::vector<TTestField> AddressFields = TestFields();
    FKind = kfkName;
    Fields.insert(Fields.end(), AddressFields.begin(), AddressFields.end());
    for (const TTestField& Field : Fields) {
        // Edits and memos are cast separately to reach their OnChange; an editor of another class
        // would get no handler and would not trigger a new evaluation.
        if (auto* Edit = dynamic_cast<TOrvEdit*>(Field.Editor))
            Edit->OnChange = Changed;
        else if (auto* Memo = dynamic_cast<TOrvMemo*>(Field.Editor))
            Memo->OnChange = Changed;
    }
}

const TClassInfo& TOrvKivEditCountryFormatForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvKivEditCountryFormatForm>(u"TOrvKivEditCountryFormatForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"NameTitleLabel", &TOrvKivEditCountryFormatForm::NameTitleLabel)
            .Field(u"NameTitleEdit", &TOrvKivEditCountryFormatForm::NameTitleEdit)
            .Field(u"NameGivenNameLabel", &TOrvKivEditCountryFormatForm::NameGivenNameLabel)
            .Field(u"NameGivenNameEdit", &TOrvKivEditCountryFormatForm::NameGivenNameEdit)
            .Field(u"NameMiddleNameLabel", &TOrvKivEditCountryFormatForm::NameMiddleNameLabel)
            .Field(u"NameMiddleNameEdit", &TOrvKivEditCountryFormatForm::NameMiddleNameEdit)
            .Field(u"NameFamilyNameLabel", &TOrvKivEditCountryFormatForm::NameFamilyNameLabel)
            .Field(u"NameFamilyNameEdit", &TOrvKivEditCountryFormatForm::NameFamilyNameEdit)
            .Field(u"NameSuffixLabel", &TOrvKivEditCountryFormatForm::NameSuffixLabel)
            .Field(u"NameSuffixEdit", &TOrvKivEditCountryFormatForm::NameSuffixEdit)
            .Field(u"NameSpouseTitleLabel", &TOrvKivEditCountryFormatForm::NameSpouseTitleLabel)
            .Field(u"NameSpouseTitleEdit", &TOrvKivEditCountryFormatForm::NameSpouseTitleEdit)
            .Field(u"NameSpouseGivenNameLabel", &TOrvKivEditCountryFormatForm::NameSpouseGivenNameLabel)
            .Field(u"NameSpouseGivenNameEdit", &TOrvKivEditCountryFormatForm::NameSpouseGivenNameEdit)
            .Field(u"NameSpouseMiddleNameLabel", &TOrvKivEditCountryFormatForm::NameSpouseMiddleNameLabel)
            .Field(u"NameSpouseMiddleNameEdit", &TOrvKivEditCountryFormatForm::NameSpouseMiddleNameEdit)
            .Field(u"NameSpouseFamilyNameLabel", &TOrvKivEditCountryFormatForm::NameSpouseFamilyNameLabel)
            .Field(u"NameSpouseFamilyNameEdit", &TOrvKivEditCountryFormatForm::NameSpouseFamilyNameEdit)
            .Field(u"AddressFullNameLabel", &TOrvKivEditCountryFormatForm::AddressFullNameLabel)
            .Field(u"AddressFullNameEdit", &TOrvKivEditCountryFormatForm::AddressFullNameEdit)
            .Field(u"AddressStreetAddressLabel", &TOrvKivEditCountryFormatForm::AddressStreetAddressLabel)
            .Field(u"AddressStreetAddressEdit", &TOrvKivEditCountryFormatForm::AddressStreetAddressEdit)
            .Field(u"AddressCityLabel", &TOrvKivEditCountryFormatForm::AddressCityLabel)
            .Field(u"AddressCityEdit", &TOrvKivEditCountryFormatForm::AddressCityEdit)
            .Field(u"AddressStateProvinceLabel", &TOrvKivEditCountryFormatForm::AddressStateProvinceLabel)
            .Field(u"AddressStateProvinceEdit", &TOrvKivEditCountryFormatForm::AddressStateProvinceEdit)
            .Field(u"AddressPostalCodeLabel", &TOrvKivEditCountryFormatForm::AddressPostalCodeLabel)
            .Field(u"AddressPostalCodeEdit", &TOrvKivEditCountryFormatForm::AddressPostalCodeEdit)
            .Field(u"AddressCountryLabel", &TOrvKivEditCountryFormatForm::AddressCountryLabel)
            .Field(u"AddressCountryEdit", &TOrvKivEditCountryFormatForm::AddressCountryEdit)
            .Field(u"ResultLabel", &TOrvKivEditCountryFormatForm::ResultLabel)
            .Field(u"ResultEdit", &TOrvKivEditCountryFormatForm::ResultEdit)
            .Field(u"ResultMemo", &TOrvKivEditCountryFormatForm::ResultMemo)
            .Field(u"FormatLabel", &TOrvKivEditCountryFormatForm::FormatLabel)
            .Field(u"FormatMemo", &TOrvKivEditCountryFormatForm::FormatMemo)
            .Field(u"ReportLabel", &TOrvKivEditCountryFormatForm::ReportLabel)
            .Field(u"ReportMemo", &TOrvKivEditCountryFormatForm::ReportMemo)
            .Field(u"OkButton", &TOrvKivEditCountryFormatForm::OkButton)
            .Field(u"CancelButton", &TOrvKivEditCountryFormatForm::CancelButton)
            .Build();
    return Info;
}

// Pairs each field name with the editor that holds its sample value, for the kind in FKind. The
// names become the keys handed to the format functions, so they are part of the format language's
// input and not display text. Any kind other than kfkAddress gets the name fields.
std::vector<TOrvKivEditCountryFormatForm::TTestField> TOrvKivEditCountryFormatForm::TestFields()
{
    if (FKind == kfkAddress)
        return {
            {u"FullName", AddressFullNameEdit},
            {u"StreetAddress", AddressStreetAddressEdit},
            {u"City", AddressCityEdit},
            {u"StateProvince", AddressStateProvinceEdit},
            {u"PostalCode", AddressPostalCodeEdit},
            {u"Country", AddressCountryEdit}};
    return {
            {u"Title", NameTitleEdit},
            {u"GivenName", NameGivenNameEdit},
            {u"MiddleName", NameMiddleNameEdit},
            {u"FamilyName", NameFamilyNameEdit},
            {u"Suffix", NameSuffixEdit},
            {u"SpouseTitle", NameSpouseTitleEdit},
            {u"SpouseGivenName", NameSpouseGivenNameEdit},
            {u"SpouseMiddleName", NameSpouseMiddleNameEdit},
            {u"SpouseFamilyName", NameSpouseFamilyNameEdit}};
}

void TOrvKivEditCountryFormatForm::Prepare(const WideString& Caption, TKivFormatKind Kind, const WideString& AndWord,
                                           const WideString& Format)
{
    SetCaption(Caption);
    // Kind and joining word are stored first, because TestFields and Evaluate below depend on
    // them.
    FKind = Kind;
    FAndWord = AndWord;
    const bool IsAddress = Kind == kfkAddress;
    // Name and address controls are shown in turn, never together. A control added to the form for
    // one kind must be added to the matching list as well, or it stays visible for both.
    for (TControl* Control : std::initializer_list<TControl*>{NameTitleLabel, NameTitleEdit, NameGivenNameLabel, NameGivenNameEdit, NameMiddleNameLabel, NameMiddleNameEdit, NameFamilyNameLabel, NameFamilyNameEdit, NameSuffixLabel, NameSuffixEdit, NameSpouseTitleLabel, NameSpouseTitleEdit, NameSpouseGivenNameLabel, NameSpouseGivenNameEdit, NameSpouseMiddleNameLabel, NameSpouseMiddleNameEdit, NameSpouseFamilyNameLabel, NameSpouseFamilyNameEdit})
        Control->SetVisible(!IsAddress);
    for (TControl* Control : std::initializer_list<TControl*>{AddressFullNameLabel, AddressFullNameEdit, AddressStreetAddressLabel, AddressStreetAddressEdit, AddressCityLabel, AddressCityEdit, AddressStateProvinceLabel, AddressStateProvinceEdit, AddressPostalCodeLabel, AddressPostalCodeEdit, AddressCountryLabel, AddressCountryEdit})
        Control->SetVisible(IsAddress);
    // An address result can run over several lines and goes to the memo; a name result goes to the
    // single-line edit.
    ResultEdit->SetVisible(!IsAddress);
    ResultMemo->SetVisible(IsAddress);
    // For an address the label stands at 230, which is 16 above the memo placed at 246; for a name
    // it stands at 250.
    ResultLabel->SetTop(IsAddress ? 230 : 250);
    ResultMemo->SetTop(246);
    // Each sample starts as its own field name, so City holds "City" and the result shows at once
    // where the format puts each field. Samples typed before another call of Prepare are
    // overwritten.
    for (const TTestField& Field : TestFields())
        OrvControl_SetText(Field.Editor, Field.Name);
    FormatMemo->Lines()->SetText(Format);
    // The setters above may already have evaluated a half-filled form through the change handlers;
    // this last call works on the complete state, and also covers the case where no handler ran.
    Evaluate();
}

WideString TOrvKivEditCountryFormatForm::FormatText()
{
    return OrvControl_GetText(FormatMemo);
}

// Fills the list with one entry per field of the current kind, in the form "GivenName=Ann". An
// editor left blank still gives an entry, such as "Suffix=", so the field is present with no
// value. The list is cleared first, so what the caller had in it is lost.
void TOrvKivEditCountryFormatForm::GetTestFields(TOrvStrings& Fields)
{
    Fields.Clear();
    for (const TTestField& Field : TestFields())
        Fields.Add(Field.Name + u"=" + OrvControl_GetText(Field.Editor));
}

// Reads everything afresh from the controls on each call, so it keeps no state between changes and
// can be called at any time after Prepare. It writes only to the report and result controls, to
// which the constructor attaches no handler, so its own output does not start another evaluation.
void TOrvKivEditCountryFormatForm::Evaluate()
{
    TOrvStringList Fields;
    GetTestFields(Fields);
    const TKivFormatTest Test = TestKivFormat(Fields, FormatText(), FAndWord);
    ReportMemo->Lines()->SetText(Test.Report);
    if (FKind == kfkAddress)
        ResultMemo->Lines()->SetText(Test.Result);
    else
        ResultEdit->SetText(Test.Result);
}

// Format goes in as the starting text and is replaced only when the dialog ends with mrOk; on any
// other result it keeps its value and the function returns false. True means the user pressed on
// with OK, not that the text differs from before.
bool EditKivFormat(const WideString& Caption, TKivFormatKind Kind, const WideString& AndWord, WideString& Format)
{
    TOrvKivEditCountryFormatForm Form(nullptr);
    Form.Prepare(Caption, Kind, AndWord, Format);
    if (Form.ShowModal() != mrOk)
        return false;
    // Read while the local form still exists, since the text lives in its memo.
    Format = Form.FormatText();
    return true;
}
