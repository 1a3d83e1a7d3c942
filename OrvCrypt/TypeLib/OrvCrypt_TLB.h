// The signing tool's automation interface as its clients and its server see
// it: the library "OrvCrypt", the dual interface IOrvCryptApp with its
// dispatch identifiers, the creatable class OrvCryptApp, and the client's
// proxy. Creating the object starts a new OrvCrypt process for this client
// alone; letting it go ends that process.
#pragma once

#include "AutomationClient.h"
#include "LocalServerRegistration.h"

#include <memory>

// {3C78F15E-91A2-46BA-A2F4-0633D1101589}
inline constexpr TGUID LIBID_OrvCrypt{0x3C78F15E, 0x91A2, 0x46BA, {0xA2, 0xF4, 0x06, 0x33, 0xD1, 0x10, 0x15, 0x89}};
// {7D9C254E-7F0E-4C7B-8BD3-71B2B4868FF3}
inline constexpr TGUID IID_IOrvCryptApp{0x7D9C254E, 0x7F0E, 0x4C7B, {0x8B, 0xD3, 0x71, 0xB2, 0xB4, 0x86, 0x8F, 0xF3}};
// {615F1DEC-24AA-496C-BB29-6F1B4287D7DE}
inline constexpr CLSID CLASS_OrvCryptApp{0x615F1DEC, 0x24AA, 0x496C, {0xBB, 0x29, 0x6F, 0x1B, 0x42, 0x87, 0xD7, 0xDE}};

inline constexpr DISPID DISPID_EncryptFileAndSendEmail = 201;
inline constexpr DISPID DISPID_ExtractFileFromOrvCryptFile = 202;
inline constexpr DISPID DISPID_HasTrustedDigitalID = 203;
inline constexpr DISPID DISPID_EncryptFileForRecip = 204;

// What "/RegServer" writes for the program file Program.
TLocalServerRegistration OrvCryptAppRegistration(const WideString& Program);

// The client's view of one OrvCryptApp object. Every method raises
// EOleSysError with the server's description when the call fails.
class IOrvCryptApp {
public:
    explicit IOrvCryptApp(std::unique_ptr<TAutomationObject> Object) : FObject(std::move(Object)) {}

    void EncryptFileAndSendEmail(const WideString& Filename, const WideString& EmailAddress,
                                 const WideString& EmailSubject = {}, const WideString& EmailBody = {});
    void ExtractFileFromOrvCryptFile(const WideString& OrvCryptFile, const WideString& FileSignaturePrompt = {},
                                     bool ExpectEncryption = true);
    bool HasTrustedDigitalID(const WideString& EmailAddress);
    void EncryptFileForRecip(const WideString& Filename, const WideString& EmailAddress);

    TAutomationObject& Object() { return *FObject; }

private:
    std::unique_ptr<TAutomationObject> FObject;
};

class CoOrvCryptApp {
public:
    // A new server process for this caller; EOleSysError when the class is
    // not registered or its program cannot start.
    static std::unique_ptr<IOrvCryptApp> Create();
};
