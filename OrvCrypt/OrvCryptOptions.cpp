/*
 * Remembers which own digital ID the user has chosen, checks that the choice still holds, and
 * turns e-mail addresses into cache folders and back. The settings go through one registry object
 * that stays at the key it was last sent to, so each access first returns to the program's key.
 * The dialog that obtains or chooses an ID is reached through an installed function, so nothing
 * here depends on its form.
 */
#include "OrvCryptOptions.h"

#include "KnownFolders.h"
#include "OrvCryptDigitalID.h"
#include "OrvCryptPassphraseForm.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "UnicodeText.h"

#include <memory>
#include <sys/stat.h>

namespace {

constexpr WideStringView OrvCryptKey = u"\\Software\\Orv\\OrvCrypt";

TChooseMyCertificateDialog& InstalledChooser()
{
    static TChooseMyCertificateDialog Dialog;
    return Dialog;
}

// Expects lower case: an upper-case letter returns false and would be written as an escape. A
// leading dot is refused too, so neither "." nor ".." can come out as a name.
bool KeepsInFolderName(WideChar C, bool First)
{
    return (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9') || C == u'@' || C == u'_' || C == u'+' ||
           C == u'-' || (C == u'.' && !First);
}

// Creates every missing folder of Path, private to the user.
void ForcePrivateDirectories(const WideString& Path)
{
    const WideString Folder = MakeDir(Path);
    if (Folder.empty() || WideDirectoryExists(Folder))
        return;
    // Parents come first because mkdir makes one level; the recursion ends at a folder that
    // exists.
    ForcePrivateDirectories(WideExtractFilePath(Folder));
    // A failed mkdir is no error when the folder is there afterwards, for instance because another
    // process made it just then.
    if (::mkdir(Utf16ToUtf8(Folder).c_str(), 0700) != 0 && !WideDirectoryExists(Folder))
        throw EOrvGeneralError(u"Could not create " + Folder);
}

} // namespace

WideString CacheFolderNameOfEmail(const WideString& Email)
{
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    WideString Name;
    const WideString Lower = Orv_WideLowerCase(Email);
    for (std::size_t Index = 0; Index < Lower.size(); ++Index) {
        // Lower and Email are read at the same index. Where the lower-case form is not ASCII, the
        // character of Email is used, so a capital E with an acute accent gives %C3%89, not
        // %C3%A9.
        const WideChar C = Lower[Index] < 0x80 ? Lower[Index] : Email[Index];
        if (KeepsInFolderName(C, Index == 0)) {
            Name.push_back(C);
            continue;
        }
        std::size_t Length = 1;
        // A surrogate pair is converted as one character: U+1F600 becomes %F0%9F%98%80.
        if (C >= 0xD800 && C <= 0xDBFF && Index + 1 < Email.size())
            Length = 2;
        for (unsigned char Octet : Utf16ToUtf8(WideStringView(Email).substr(Index, Length))) {
            Name.push_back(u'%');
            Name.push_back(Hex[Octet >> 4]);
            Name.push_back(Hex[Octet & 15]);
        }
        Index += Length - 1;
    }
    return Name;
}

WideString EmailOfCacheFolderName(const WideString& FolderName)
{
    // Bytes are gathered first and decoded at the end, since one character may span several
    // escapes: %C3%A9 is two bytes but one letter.
    std::string Bytes;
    for (std::size_t Index = 0; Index < FolderName.size(); ++Index) {
        const auto HexValue = [](WideChar C) {
            return C >= u'0' && C <= u'9' ? int(C - u'0') : C >= u'A' && C <= u'F' ? int(C - u'A' + 10) : -1;
        };
        // An incomplete or malformed escape, such as %4 or %zz, is kept as it stands.
        if (FolderName[Index] == u'%' && Index + 2 < FolderName.size() && HexValue(FolderName[Index + 1]) >= 0 &&
            HexValue(FolderName[Index + 2]) >= 0) {
            Bytes.push_back(char(HexValue(FolderName[Index + 1]) * 16 + HexValue(FolderName[Index + 2])));
            Index += 2;
        } else {
            Bytes += Utf16ToUtf8(WideStringView(FolderName).substr(Index, 1));
        }
    }
    return Utf8ToUtf16(Bytes);
}

TOrvCryptOptions::TOrvCryptOptions(TComponent* AOwner) : TComponent(AOwner), FRegistry(new TOrvRegistryQV())
{
    GotoOrvCryptKey();
    // The program's keys are unlocked by asking the user.
    InstallPassphraseQuestion();
}

TOrvCryptOptions::~TOrvCryptOptions()
{
    delete FRegistry;
}

void TOrvCryptOptions::GotoOrvCryptKey(const WideString& SubkeyName)
{
    FRegistry->GotoKey(WideString(OrvCryptKey), true);
    if (!SubkeyName.empty())
        FRegistry->Descend(SubkeyName, true);
}

WideString TOrvCryptOptions::CachedPath(const WideString& Email)
{
    WideString AppData = GetSpecialDir(CSIDL_APPDATA);
    if (AppData.empty())
        AppData = MakePath(GetWindowsDir()) + u"Application Data";
    WideString Folder = MakePath(AppData) + u"Orv/OrvCrypt/Cached/";
    if (!Email.empty())
        Folder += CacheFolderNameOfEmail(Email) + u"/";
    ForcePrivateDirectories(Folder);
    return Folder;
}

WideString TOrvCryptOptions::GetMyCertificateThumbprint()
{
    GotoOrvCryptKey();
    return FRegistry->ReadStringDef(u"MyCertificateThumbprint", u"");
}

void TOrvCryptOptions::SetMyCertificateThumbprint(const WideString& Thumbprint)
{
    GotoOrvCryptKey();
    FRegistry->WriteString(u"MyCertificateThumbprint", Thumbprint);
}

void TOrvCryptOptions::LoadForm(const WideString& SubkeyName, TCustomForm* Form)
{
    GotoOrvCryptKey(SubkeyName);
    FRegistry->LoadForm(Form);
}

void TOrvCryptOptions::SaveForm(const WideString& SubkeyName, TCustomForm* Form)
{
    GotoOrvCryptKey(SubkeyName);
    FRegistry->SaveForm(Form);
}

void TOrvCryptOptions::ValidateMyCertificateThumbprint()
{
    if (NumberOfTrusted_My_Certificates() == 0) {
        PromptToChooseMyCertificate(u"", u"");
        if (NumberOfTrusted_My_Certificates() == 0)
            Abort();
    }
    // Built after the first prompt, so an ID obtained there is counted.
    TDigitalIDList List;
    List.BuildList(WideString(StoreMy), true, ciSubjectEmailName);
    // Fills only an empty choice. A stored thumbprint that no longer matches is not replaced, even
    // when a single ID is left; the user is asked instead.
    if (GetMyCertificateThumbprint().empty() && List.Count() == 1)
        SetMyCertificateThumbprint(List.GetItem(0)->Thumbprint);
    if (!List.FindDigitalID(GetMyCertificateThumbprint()))
        PromptToChooseMyCertificate(u"", u"");
    if (GetMyCertificateThumbprint().empty() || !List.FindDigitalID(GetMyCertificateThumbprint()))
        Abort();
}

TOrvCryptOptions* Options()
{
    static std::unique_ptr<TOrvCryptOptions> TheOptions(new TOrvCryptOptions(nullptr));
    return TheOptions.get();
}

TChooseMyCertificateDialog SetChooseMyCertificateDialog(TChooseMyCertificateDialog Dialog)
{
    TChooseMyCertificateDialog Previous = std::move(InstalledChooser());
    InstalledChooser() = std::move(Dialog);
    return Previous;
}

void PromptToChooseMyCertificate(const WideString& InvitedEmail, const WideString& SignerEmail)
{
    // Without a dialog, ValidateMyCertificateThumbprint aborts at the point where it would have
    // asked.
    if (InstalledChooser())
        InstalledChooser()(InvitedEmail, SignerEmail);
}
