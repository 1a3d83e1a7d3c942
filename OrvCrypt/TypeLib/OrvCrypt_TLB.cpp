/*
 * Forwards the proxy's methods to the automation object by dispatch identifier. The arguments go
 * by position, so their order in the braces has to stay that of the interface's method.
 * Registration and creation use the same class identifier, which is how a client finds the
 * registered program.
 */
#include "OrvCrypt_TLB.h"

TLocalServerRegistration OrvCryptAppRegistration(const WideString& Program)
{
    return {CLASS_OrvCryptApp, u"OrvCrypt.OrvCryptApp", u"OrvCryptApp Object", LIBID_OrvCrypt, u"1.0",
            u"OrvCrypt Library", Program};
}

void IOrvCryptApp::EncryptFileAndSendEmail(const WideString& Filename, const WideString& EmailAddress,
                                           const WideString& EmailSubject, const WideString& EmailBody)
{
    FObject->Call(DISPID_EncryptFileAndSendEmail, {Filename, EmailAddress, EmailSubject, EmailBody});
}

void IOrvCryptApp::ExtractFileFromOrvCryptFile(const WideString& OrvCryptFile, const WideString& FileSignaturePrompt,
                                               bool ExpectEncryption)
{
    FObject->Call(DISPID_ExtractFileFromOrvCryptFile, {OrvCryptFile, FileSignaturePrompt, Variant(ExpectEncryption)});
}

bool IOrvCryptApp::HasTrustedDigitalID(const WideString& EmailAddress)
{
    return FObject->Call(DISPID_HasTrustedDigitalID, {EmailAddress}).AsBoolean();
}

void IOrvCryptApp::EncryptFileForRecip(const WideString& Filename, const WideString& EmailAddress)
{
    FObject->Call(DISPID_EncryptFileForRecip, {Filename, EmailAddress});
}

std::unique_ptr<IOrvCryptApp> CoOrvCryptApp::Create()
{
    // The proxy becomes the sole owner of the automation object, so destroying the proxy releases
    // it too.
    return std::make_unique<IOrvCryptApp>(TAutomationObject::Create(CLASS_OrvCryptApp));
}
