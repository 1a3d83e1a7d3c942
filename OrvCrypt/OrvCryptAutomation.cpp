/*
 * Serves the automation calls of OrvCryptApp by passing them on to the container functions.
 * DispatchOrvCryptApp picks the method by dispatch identifier, checks the number of arguments,
 * converts them and returns a value only for the query about a digital ID. No state is kept here
 * between calls, and errors leave as exceptions.
 */
#include "OrvCryptAutomation.h"

#include "AutomationServer.h"
#include "OrvCryptContainer.h"
#include "OrvCryptDigitalID.h"
#include "OrvCrypt_TLB.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The argument at Index, or Default when the client left it out.
Variant Argument(const TAutomationCall& Call, std::size_t Index, const Variant& Default = Variant())
{
    return Index < Call.Arguments.size() ? Call.Arguments[Index] : Default;
}

void CheckArgumentCount(const TAutomationCall& Call, std::size_t Required, std::size_t Most)
{
    if (Call.Arguments.size() < Required || Call.Arguments.size() > Most)
        throw EOleSysError(u"Invalid number of parameters.", DISP_E_BADPARAMCOUNT);
}

} // namespace

void CheckFileToSend(const WideString& FileName)
{
    struct stat Info {};
    const std::string Path = Utf16ToUtf8(FileName);
    // lstat looks at the name itself and does not follow a link, so a symbolic link fails S_ISREG
    // even when it points to a regular file. A missing file already fails at lstat, before Info is
    // read.
    if (::lstat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode) || ::access(Path.c_str(), R_OK) != 0)
        throw EOrvUserError(u"The file \"" + FileName + u"\" cannot be sent: only a file that you can read, not a "
                            u"folder, a device or a link, can be encrypted and sent.");
}

Variant DispatchOrvCryptApp(const TAutomationCall& Call)
{
    switch (Call.DispId) {
    case DISPID_EncryptFileAndSendEmail: {
        CheckArgumentCount(Call, 2, 4);
        const WideString FileName = Argument(Call, 0).AsWideString();
        // Comes before the send call, which may write to the cache and to a temporary folder. An
        // empty subject or body gets a default text in that call.
        CheckFileToSend(FileName);
        EncryptFileAndSendToEmailRecipient(FileName, Argument(Call, 1).AsWideString(), true, true, u"",
                                           Argument(Call, 2).AsWideString(), Argument(Call, 3).AsWideString());
        return Variant();
    }
    case DISPID_ExtractFileFromOrvCryptFile:
        CheckArgumentCount(Call, 1, 3);
        // A left-out third argument counts as true, so a container that was only signed brings up
        // the privacy question.
        ExtractFileBesideOrvCryptFile(Argument(Call, 0).AsWideString(), Argument(Call, 1).AsWideString(),
                                      Argument(Call, 2, Variant(true)).AsBoolean());
        return Variant();
    case DISPID_HasTrustedDigitalID:
        CheckArgumentCount(Call, 1, 1);
        // This is the lookup that encrypting for a recipient uses, so the answer tells whether
        // that call would find an ID. The ID object itself is released at once.
        return Variant(GetPreferredDigitalIDByEmailAddress(Argument(Call, 0).AsWideString(),
                                                           WideString(StoreAddressBook)) != nullptr);
    case DISPID_EncryptFileForRecip:
        CheckArgumentCount(Call, 2, 2);
        Create_EncryptedFileForRecipient(Argument(Call, 0).AsWideString(), Argument(Call, 1).AsWideString());
        return Variant();
    default:
        throw EOleSysError(u"Member not found.", DISP_E_MEMBERNOTFOUND);
    }
}

void RegisterOrvCryptServer(const WideString& Program)
{
    RegisterLocalServer(OrvCryptAppRegistration(Program));
}

void UnregisterOrvCryptServer(const WideString& Program)
{
    UnregisterLocalServer(OrvCryptAppRegistration(Program));
}
