/*
 * Turns Base64 text typed or pasted into a memo back into a container and opens it by way of a
 * temporary file. PromptForBase64Text runs the form modally; OKBtnClick hands the memo's text to
 * ContainerFromMarkedBase64, writes the bytes out and passes the file to OpenOrvCryptFile. An
 * error on that path leaves as an exception before the modal result is set, which is what keeps
 * the form open.
 */
#include "OrvCryptEnterBase64TextForm.h"

#include "Base64.h"
#include "Clipbrd.h"
#include "OrvClipboard.h"
#include "OrvCryptContainer.h"
#include "OrvCryptDigitalID.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"

TOrvCryptEnterBase64TextForm::TOrvCryptEnterBase64TextForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    // The static local makes the registration run once per process; it comes before
    // ConstructBaseClassForm, which has to set Base64Memo for the line after it.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvActionClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
    Base64Memo->SetText(u"Enter your Base64 text here...");
}

const TClassInfo& TOrvCryptEnterBase64TextForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCryptEnterBase64TextForm>(u"TOrvCryptEnterBase64TextForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"PasteBtn", &TOrvCryptEnterBase64TextForm::PasteBtn)
            .Field(u"Base64Memo", &TOrvCryptEnterBase64TextForm::Base64Memo)
            .Field(u"OKBtn", &TOrvCryptEnterBase64TextForm::OKBtn)
            .Field(u"CancelBtn", &TOrvCryptEnterBase64TextForm::CancelBtn)
            .Field(u"PasteAction", &TOrvCryptEnterBase64TextForm::PasteAction)
            .Method(u"PasteActionExecute", &TOrvCryptEnterBase64TextForm::PasteActionExecute)
            .Method(u"PasteActionUpdate", &TOrvCryptEnterBase64TextForm::PasteActionUpdate)
            .Method(u"OKBtnClick", &TOrvCryptEnterBase64TextForm::OKBtnClick)
            .Build();
    return Info;
}

void TOrvCryptEnterBase64TextForm::PasteActionExecute(TObject*)
{
    Base64Memo->SetText(OrvClipboard()->GetAsWideText());
}

void TOrvCryptEnterBase64TextForm::PasteActionUpdate(TObject*)
{
    PasteAction->SetEnabled(Clipboard()->HasFormat(CF_UNICODETEXT) || Clipboard()->HasFormat(CF_TEXT));
}

TByteArray ContainerFromMarkedBase64(const WideString& Text)
{
    const std::size_t Begin = Text.find(OrvCryptBase64Begin);
    const std::size_t End = Text.find(OrvCryptBase64End);
    if (Begin == WideString::npos)
        throw EOrvGeneralError(Format(u"Didn't find beginning marker: %s", {WideString(OrvCryptBase64Begin)}));
    if (End == WideString::npos)
        throw EOrvGeneralError(Format(u"Didn't find ending marker: %s", {WideString(OrvCryptBase64End)}));
    if (End < Begin)
        throw EOrvGeneralError(Format(u"Ending marker \"%s\" came before \"%s\".",
                                      {WideString(OrvCryptBase64End), WideString(OrvCryptBase64Begin)}));
    // Both markers stay in the text passed on: with Begin at 20 and End at 120 that is 100
    // characters plus the length of the ending marker.
    return Base64TextToContainer(Text.substr(Begin, End + OrvCryptBase64End.size() - Begin));
}

void TOrvCryptEnterBase64TextForm::OKBtnClick(TObject*)
{
    const TByteArray Container = ContainerFromMarkedBase64(Base64Memo->Text());
    const WideString TempFile = GetGarbageCollectedTempFile(WideString(OrvCryptExtension));
    try {
        // Writing is inside the try as well, so a half-written file is deleted too. On success the
        // file has to stay until OpenOrvCryptFile returns.
        ByteArrayToFile(Container, TempFile);
        OpenOrvCryptFile(TempFile);
    } catch (...) {
        WideDeleteFile(TempFile);
        throw;
    }
    WideDeleteFile(TempFile);
    SetModalResult(mrOk);
}

void PromptForBase64Text()
{
    TOrvCryptEnterBase64TextForm Form(nullptr);
    Form.ShowModal();
}
