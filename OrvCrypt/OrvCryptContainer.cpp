/*
 * Builds, sends and opens the signing tool's containers and keeps the files that wait for a
 * recipient's digital ID. Writing takes a manifest and an optional file through CmsSign and, with
 * a recipient, CmsEnvelope; OpenContainer undoes this in reverse, asks the user and acts on the
 * manifest's action. A file for an address without an ID is encrypted for the sender and cached,
 * and an invitation is mailed instead; the answer that brings the ID leads back to the cache. The
 * two dialog hooks are the changeable state in memory; cache and log live on disk.
 */
#include "OrvCryptContainer.h"

#include "Base64.h"
#include "Clock.h"
#include "CertStores.h"
#include "Cms.h"
#include "CodePages.h"
#include "DateTimeText.h"
#include "Forms.h"
#include "MailHandOff.h"
#include "OrvCSV.h"
#include "OrvClasses.h"
#include "OrvCryptOptions.h"
#include "OrvCryptWarnings.h"
#include "OrvMsgDialogs.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVInet.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvQVWebSite.h"
#include "OrvSystem.h"
#include "OrvWrapText.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// These words are stored in the containers and compared with their case when one is opened, unlike
// the names of the manifest's lines. A changed spelling would make existing containers unreadable.
constexpr WideStringView ActionFile = u"File";
constexpr WideStringView ActionInvite = u"Invite";
constexpr WideStringView ActionUpdateCert = u"UpdateCert";
constexpr WideStringView LogFileName = u"logfile.csv";
const WideString Dashes(52, u'-');

// Holds the hook in a function-local static, built at first use. It stays empty until
// SetOpenOrSaveDialog fills it, so callers test it before the call.
TOpenOrSaveDialog& OpenOrSaveDialog()
{
    static TOpenOrSaveDialog Dialog;
    return Dialog;
}

TUnsentFilesDialog& UnsentFilesDialog()
{
    static TUnsentFilesDialog Dialog;
    return Dialog;
}

bool SameText(const WideString& A, const WideString& B)
{
    return Orv_WideUpperCase(A) == Orv_WideUpperCase(B);
}

// An ordinary function that throws in every build, unlike the standard assert macro. It also
// guards conditions that depend on a file's content, not just on the program's own state.
void Assert(bool Condition, const WideString& What)
{
    if (!Condition)
        throw EOrvInternalError(u"Internal Error: " + What);
}

// Yes, No and Cancel; anything but Yes is a refusal.
bool AskYes(const WideString& Question, TMsgDlgType Type = mtConfirmation)
{
    return WideMessageDlg(Question, Type, mbYesNoCancel, 0) == mrYes;
}

WideString ProductPage(const WideString& Page)
{
    WideString Site = OrvWebServerUrl();
    while (!Site.empty() && Site.back() == u'/')
        Site.pop_back();
    return Site + Page;
}

// Writes Bytes under a temporary name in the target's folder through one
// descriptor and gives it the target's name only when every byte is written:
// a failure (a full disk) leaves no partial file and, with Replace, the old
// file as it was. Without Replace an existing name (even a link) is never
// replaced.
void WriteFileWhole(const TByteArray& Bytes, const WideString& FileName, bool Replace)
{
    // The temporary file has to lie in the target's folder, because a rename cannot cross file
    // systems. For "/home/ann/a.txt" the folder part is "/home/ann/"; a name without a slash
    // leaves it empty, which means the current folder.
    const std::string Target = Utf16ToUtf8(FileName);
    const std::size_t Slash = Target.find_last_of('/');
    std::string Temporary = (Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1)) +
                            ".orvcrypt-partial-XXXXXX";
    // Replaces the X's in place, so Temporary holds the real name afterwards. The file is created
    // new and opened in one step, and O_CLOEXEC keeps the descriptor from programs started
    // meanwhile.
    const int Handle = ::mkostemp(Temporary.data(), O_CLOEXEC);
    if (Handle < 0)
        RaiseLastOSError(static_cast<int>(WinErrorFromErrno(errno)));
    int Error = 0;
    for (std::size_t Done = 0; Error == 0 && Done < Bytes.size();) {
        // write may take fewer bytes than offered, so Done moves on by what was taken and the loop
        // offers the rest. An interrupted call is repeated. A result of 0 is turned into ENOSPC,
        // since otherwise the loop would not end.
        const ssize_t Count = ::write(Handle, Bytes.data() + Done, Bytes.size() - Done);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            Error = Count < 0 ? errno : ENOSPC;
        else
            Done += std::size_t(Count);
    }
    // close can report a write error that was held back until then, so its result counts as well,
    // but it does not hide an earlier error.
    if (::close(Handle) != 0 && Error == 0)
        Error = errno;
    if (Error == 0) {
        if (Replace) {
            // The rename swaps the name in one step: another program sees either the old file or
            // the complete new one.
            if (::rename(Temporary.c_str(), Target.c_str()) != 0)
                Error = errno;
        } else if (::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) != 0) {
            // File systems without the flag: a hard link refuses an existing name too.
            Error = errno;
            // The link gives the finished file its second, final name, and the unlink below takes
            // the temporary one away. If the link fails too, its own error, such as an existing
            // name, replaces EINVAL.
            if (Error == EINVAL && ::link(Temporary.c_str(), Target.c_str()) == 0)
                Error = 0;
            else if (Error == EINVAL)
                Error = errno;
        }
    }
    ::unlink(Temporary.c_str());
    // Error was saved before the unlink, which may change errno. After a successful rename the
    // temporary name is already gone, so the result of that unlink does not matter.
    if (Error != 0)
        RaiseLastOSError(static_cast<int>(WinErrorFromErrno(Error)));
}

void ForceRename(const WideString& OldName, const WideString& NewName)
{
    if (!WideRenameFile(OldName, NewName))
        RaiseLastOSError(static_cast<int>(GetLastError()));
}

// ID must not be null. A digital ID whose certificate has left its store ends here with an
// internal error, so callers get a certificate they can use without a further test.
TCertificate CertificateOf(const TDigitalID* ID)
{
    std::optional<TCertificate> Certificate = ID->FindCertificate();
    Assert(Certificate.has_value(), u"Digital ID not found in store: " + ID->StoreName);
    return *Certificate;
}

// The manifest's lines as name and value; names compared without regard to case.
WideString ManifestValue(const WideString& Text, WideStringView Name)
{
    // The first matching line wins, and its value is everything after the first equals sign:
    // "FileName=a=b.txt" gives "a=b.txt". Lines without an equals sign are skipped. A missing line
    // and an empty value both come back as an empty string.
    const WideString Wanted = Orv_WideUpperCase(WideString(Name));
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find(u"\r\n", Start);
        if (End == WideString::npos)
            End = Text.size();
        const WideString Line = Text.substr(Start, End - Start);
        if (const std::size_t Equals = Line.find(u'='); Equals != WideString::npos &&
                                                        Orv_WideUpperCase(Line.substr(0, Equals)) == Wanted)
            return Line.substr(Equals + 1);
        // Steps over the line break. After a last line without one, Start lands beyond the text,
        // which ends the loop.
        Start = End + 2;
    }
    return {};
}

void SendMail(const WideString& Subject, const WideString& Body, const WideString& Attachment,
              const WideString& Email)
{
    CheckMailHandOff(HandMailToDesktop({Subject, Body, Email, {Attachment}}));
}

// Picks between two texts: with a recipient ID the reader is told how to open the attachment, and
// without one the reader is invited to install the program. MyEmail appears only in the
// invitation.
WideString SendFooter(const TDigitalID* Recipient, const WideString& MyEmail)
{
    WideString Footer;
    if (Recipient) {
        // Dates count in days, so the notice appears when the recipient's ID ends within 45 days:
        // with 30 days left it is added, with 60 it is not. An ID that has already ended also
        // meets the condition.
        if (Date() + 45 >= Recipient->ValidTo)
            Footer += Dashes + u"\r\n" + u"Your Digital ID will expire on " + DateToStr(Recipient->ValidTo) + u"." +
                      u"\r\n\r\n" + u"To learn more about how to acquire a new Digital ID, visit:" + u"\r\n" +
                      ProductPage(u"/orvcrypt/how_to_update_digital_id.htm") + u"\r\n" + Dashes + u"\r\n";
        Footer += Dashes + u"\r\n" + u"To open your attached file, you will need OrvCrypt." + u"\r\n\r\n" +
                  u"To learn more about OrvCrypt, visit:" + u"\r\n" + ProductPage(u"/orvcrypt/") + u"\r\n" + Dashes +
                  u"\r\n";
        return Footer;
    }
    Footer = Dashes + u"\r\n" + u"The sender at: " + MyEmail + u"\r\n";
    for (const WideString& Line : {WideString(u"is inviting you to use OrvCrypt to receive future email"),
                                   WideString(u"attachments.  OrvCrypt will help to ensure that these"),
                                   WideString(u"attached files are kept secure and private."), WideString(),
                                   WideString(u"To get started, you first need to install OrvCrypt."),
                                   WideString(u"OrvCrypt is included with OrvZel (1.6 r68 or newer)"),
                                   WideString(u"which is freely available at:"), ProductPage(u""), WideString(),
                                   WideString(u"Once OrvCrypt is installed, just open the attached"),
                                   WideString(u"invitation and follow the on screen instructions."), WideString(),
                                   WideString(u"To learn more about OrvCrypt, visit:"), ProductPage(u"/orvcrypt/")})
        Footer += Line + u"\r\n";
    return Footer + Dashes;
}

// Refuses a recipient key too short to protect anything.
void CheckRecipientKey(const TCertificate& Certificate)
{
    // The limit is inclusive: 512 bits are refused and 513 pass. CheckSignerKey applies the same
    // limit when a container is opened, so the two belong together.
    if (Certificate.PublicKeyBits() <= 512)
        throw EOrvUserError(Format(u"The Digital ID of %s has a key of only %d bits, which is too short to protect "
                                   u"the file.\r\n\r\nPlease ask for a new Digital ID with a longer key.",
                                   {CertSubjectEmailName(Certificate, true), Certificate.PublicKeyBits()}));
}

} // namespace

// ---- the content ----------------------------------------------------------------------

WideString BuildManifestBinaryString(const WideString& Action, const WideString& FileName,
                                     const WideString& InvitedEmail)
{
    WideString Manifest;
    // Empty values get no line at all. Containers without a file depend on this, since
    // OpenContainer insists that an invitation or a new digital ID carries no FileName.
    const auto AddLine = [&](WideStringView Name, const WideString& Value) {
        if (!Value.empty())
            Manifest += WideString(Name) + u"=" + Value + u"\r\n";
    };
    AddLine(u"MinVersion", u"1.0.0");
    AddLine(u"Action", Action);
    // Only the bare name goes into the container; the sender's folders stay out of it.
    AddLine(u"FileName", WideExtractFileName(FileName));
    AddLine(u"InvitedEmail", InvitedEmail);
    // The prefix counts bytes and not units, hence the doubling: 47 units of text are announced as
    // 94.
    return LengthTo_Orv_BinaryString(Int64(Manifest.size()) * 2) + Manifest;
}

TOrvCryptContent ParseSignedContent(const Byte* Data, std::size_t Size)
{
    TOrvCryptContent Content;
    std::size_t Offset = 0;
    // The manifest block starts at offset 0, so its text lies at byte 8, which the loop below
    // relies on. The call has also made sure that all announced bytes are present.
    const Integer ManifestBytes = ReadLengthPrefixedBytes(Data, Size, Offset);
    // Each unit takes two bytes, so an odd count cannot be UTF-16 text.
    Assert(ManifestBytes % 2 == 0, u"Malformed binary string.");
    WideString Text(std::size_t(ManifestBytes / 2), u'\0');
    for (std::size_t Unit = 0; Unit < Text.size(); ++Unit)
        Text[Unit] = WideChar(Data[8 + 2 * Unit] | Data[8 + 2 * Unit + 1] << 8);
    Content.Manifest = {ManifestValue(Text, u"MinVersion"), ManifestValue(Text, u"Action"),
                        ManifestValue(Text, u"FileName"), ManifestValue(Text, u"InvitedEmail")};
    // Bytes behind the manifest mean that a file block follows. An empty file still has its 8-byte
    // count, so it gives HasFile true with FileSize 0, which differs from having no file.
    if (Offset < Size) {
        const std::size_t Start = Offset;
        Content.FileSize = std::size_t(ReadLengthPrefixedBytes(Data, Size, Offset));
        // The file is described by its place in Data and not copied, so the caller has to keep
        // that buffer while it uses the offsets.
        Content.FileOffset = Start + 8;
        Content.HasFile = true;
    }
    return Content;
}

WideString ContainerToBase64Text(const TByteArray& Container)
{
    return WideString(OrvCryptBase64Begin) + u"\r\n" + Base64EncodeBytes(Container) + WideString(OrvCryptBase64End) +
           u"\r\n";
}

TByteArray Base64TextToContainer(const WideString& Text)
{
    // Text around the two markers is ignored, so a whole mail body can be passed in. The end
    // marker is searched only behind the begin marker; one that stands earlier does not count.
    const std::size_t Begin = Text.find(OrvCryptBase64Begin);
    const std::size_t End =
        Begin == WideString::npos ? WideString::npos : Text.find(OrvCryptBase64End, Begin + OrvCryptBase64Begin.size());
    if (End == WideString::npos)
        throw EOrvGeneralError(u"The text does not hold an OrvCrypt file in Base64 form.");
    // Damaged Base64 gets the same message as missing markers, because for the user both mean that
    // the text holds no container.
    try {
        const std::size_t From = Begin + OrvCryptBase64Begin.size();
        return Base64DecodeText(WideStringView(Text).substr(From, End - From));
    } catch (const ECryptError&) {
        throw EOrvGeneralError(u"The text does not hold an OrvCrypt file in Base64 form.");
    }
}

// ---- writing and sending ----------------------------------------------------------------

void SignAndEncryptFile(const WideString& SourceFile, const WideString& DestFile, const WideString& Manifest,
                        const TCertificate* SignerCertificate, const TDigitalID* Recipient)
{
    // Signs first and encrypts the signed message afterwards, so the signature lies inside the
    // envelope and OpenContainer has to decrypt before it can verify. Without a signer the default
    // signing certificate is used; without a recipient the result is only signed and can be read
    // without a key.
    TByteArray Content = BinaryStringToByteArray(Manifest);
    if (!SourceFile.empty()) {
        const TByteArray File = FileToByteArray(SourceFile);
        // Room for the 8-byte count, the file and one possible pad byte, so that appending does
        // not move the buffer again.
        Content.reserve(Content.size() + 9 + File.size());
        AppendLengthPrefixedBytes(Content, File.data(), File.size(), true);
    }
    TByteArray Message = CmsSign(Content, SignerCertificate ? *SignerCertificate : DefaultSigningCertificate());
    if (Recipient) {
        const TCertificate RecipientCertificate = CertificateOf(Recipient);
        CheckRecipientKey(RecipientCertificate);
        // The signed message has its own copy of the content by now. Giving this one back lowers
        // the memory needed while a large file is encrypted.
        Content.clear();
        Content.shrink_to_fit();
        Message = CmsEnvelope(Message, RecipientCertificate);
    }
    WriteFileWhole(Message, DestFile, true);
}

void EncryptFileForEmailRecipient(const WideString& FileName, const WideString& Email, const TDigitalID* MyID,
                                  const TDigitalID* Recipient, const WideString& Folder, WideString& ResultFile,
                                  const WideString& InvitedEmail)
{
    // Chooses one of three containers: without a file name a new digital ID that is only signed;
    // with a recipient the encrypted file; without a recipient an invitation, while the file
    // itself waits in the cache. ResultFile names the container to be sent, in Folder in each
    // case.
    Assert(!Email.empty(), u"Email not assigned.");
    ForceAssigned(MyID, u"MyID");
    ResultFile.clear();
    const TCertificate MyCertificate = CertificateOf(MyID);
    const WideString Target = MakePath(Folder);
    if (FileName.empty()) {
        ResultFile = Target + u"new_digital_id.orvcrypt";
        SignAndEncryptFile(u"", ResultFile, BuildManifestBinaryString(WideString(ActionUpdateCert), u"", InvitedEmail),
                           &MyCertificate, nullptr);
    } else if (Recipient) {
        ResultFile = Target + WideExtractFileName(FileName) + WideString(OrvCryptExtension);
        SignAndEncryptFile(FileName, ResultFile, BuildManifestBinaryString(WideString(ActionFile), FileName, u""),
                           &MyCertificate, Recipient);
    } else {
        // The cached name keeps the file's own extension in front of ".orvcrypt", because
        // OpenContainer compares it with the one in the manifest. A first "a.txt" is cached as
        // "a.txt.orvcrypt" and a second as "a (2).txt.orvcrypt"; both manifests say "a.txt".
        WideString CacheName = Options()->CachedPath(Email) + WideExtractFileName(FileName);
        MakeUniqueFileName(CacheName, WideString(OrvCryptExtension));
        // Encrypted for the sender's own ID, since the addressee has none yet. SendCachedFile can
        // therefore decrypt the file later and encrypt it again for the right person.
        SignAndEncryptFile(FileName, CacheName, BuildManifestBinaryString(WideString(ActionFile), FileName, u""),
                           &MyCertificate, MyID);
        AddEmailLog(Email, CacheName, u"Saved to cache", nullptr);
        ResultFile = Target + u"invitation_to.orvcrypt";
        SignAndEncryptFile(u"", ResultFile, BuildManifestBinaryString(WideString(ActionInvite), u"", Email),
                           &MyCertificate, nullptr);
    }
}

void EncryptFileAndSendToEmailRecipient(const WideString& FileName, const WideString& Email, bool SendImmediately,
                                        bool CheckUnsentFiles, const WideString& InvitedEmail, WideString Subject,
                                        WideString Body)
{
    // Validates before the stored thumbprint is read below, because that thumbprint selects the
    // signing ID.
    Options()->ValidateMyCertificateThumbprint();
    // The mail program reads the attachment after the hand-off, so its folder
    // stays until the program ends.
    const WideString Folder = CreateGarbageCollectedTempPath();
    // May be null, which is no error here: EncryptFileForEmailRecipient then caches the file and
    // produces an invitation, and SendFooter writes the matching text.
    std::unique_ptr<TDigitalID> Recipient = GetPreferredDigitalIDByEmailAddress(Email, WideString(StoreAddressBook));
    std::unique_ptr<TDigitalID> MyID =
        GetDigitalIDByThumbprint(Options()->GetMyCertificateThumbprint(), WideString(StoreMy), true);
    ForceAssigned(MyID.get(), u"MyID");
    WideString Attachment;
    EncryptFileForEmailRecipient(FileName, Email, MyID.get(), Recipient.get(), Folder, Attachment, InvitedEmail);
    if (Subject.empty())
        Subject = u"Encrypted file from: " + MyID->SubjectEmail;
    // Names the attachment and not the source file: for an invitation that is
    // "invitation_to.orvcrypt".
    if (Body.empty())
        Body = u"Attached is the file: " + WideExtractFileName(Attachment);
    Body += u"\r\n\r\n\r\n" + SendFooter(Recipient.get(), MyID->SubjectEmail);
    {
        std::unique_ptr<TOrvFlashForm> Flash(FlashMessage(u"Sending email to: " + Email));
        SendMail(Subject, Body, Attachment, Email);
    }
    // Logged only after the hand-off, so an exception from SendMail leaves no "Sent" row.
    AddEmailLog(Email, Attachment, u"Sent", Recipient.get());
    // Offers files still cached for an address that has an ID by now. SendCachedFile switches this
    // off, or sending one cached file would bring up the dialog for the others each time.
    if (CheckUnsentFiles && Recipient && NumberOfCachedFiles(Email) > 0 && UnsentFilesDialog())
        UnsentFilesDialog()(Email, SendImmediately);
}

namespace {

// The overwrite-or-create question; true when the user says Yes.
bool ConfirmTarget(const WideString& Target)
{
    return AskYes(Format(WideFileExists(Target) ? u"Do you want to overwrite the file:\r\n  %s"
                                                : u"Do you want to create the file:\r\n  %s",
                         {Target}));
}

} // namespace

// Makes a container that is signed but not encrypted, beside the source: the two null arguments
// stand for the default signing certificate and for no recipient. Any answer but Yes leaves the
// disk untouched.
void PromptTo_Create_SignedFile(const WideString& FileName)
{
    Assert(!FileName.empty(), u"FileName not assigned.");
    const WideString Target = FileName + WideString(OrvCryptExtension);
    if (!ConfirmTarget(Target))
        return;
    SignAndEncryptFile(FileName, Target, BuildManifestBinaryString(WideString(ActionFile), FileName, u""), nullptr,
                       nullptr);
}

namespace {

// Why the address book has no Digital ID to encrypt for: the address's IDs
// have expired, are distrusted, or there is none.
[[noreturn]] void RaiseNoRecipient(const WideString& Email)
{
    // Runs only after the lookup of a preferred ID has failed, to find the reason. Of several IDs
    // for the address it explains the one that ends last. Distrust is reported before expiry, so
    // an ID with both problems is described as distrusted.
    TDigitalIDList Known;
    Known.BuildList(WideString(StoreAddressBook), false);
    const TDigitalID* Latest = nullptr;
    for (int Index = 0; Index < Known.Count(); ++Index)
        if (SameText(Known.GetItem(Index)->SubjectEmail, Email) &&
            (!Latest || Known.GetItem(Index)->ValidTo > Latest->ValidTo))
            Latest = Known.GetItem(Index);
    if (!Latest)
        throw EOrvUserError(u"No valid DigitalID for: " + Email +
                            u"\r\n\r\nThe address book holds no Digital ID for this address.");
    if (Latest->GetTrustMode() == tmNeverTrust)
        throw EOrvUserError(u"No valid DigitalID for: " + Email + u"\r\n\r\nThe Digital ID of this address is set "
                            u"to \"Never trust\".");
    if (Latest->ValidTo < Now())
        throw EOrvUserError(Format(u"No valid DigitalID for: %s\r\n\r\nThe Digital ID of this address expired on "
                                   u"%s.  Ask its owner for a new one.",
                                   {Email, DateToStr(Latest->ValidTo)}));
    throw EOrvUserError(u"No valid DigitalID for: " + Email +
                        u"\r\n\r\nThe Digital ID of this address is not valid.");
}

} // namespace

void Internal_Create_EncryptedFileForRecipient(const WideString& FileName, const WideString& Email, bool Prompt)
{
    Assert(!FileName.empty(), u"FileName not assigned.");
    Assert(!Email.empty(), u"Email not assigned.");
    Options()->ValidateMyCertificateThumbprint();
    // Looked up before the question, so the user is not asked about a file that cannot be
    // encrypted in the end.
    std::unique_ptr<TDigitalID> Recipient = GetPreferredDigitalIDByEmailAddress(Email, WideString(StoreAddressBook));
    if (!Recipient)
        RaiseNoRecipient(Email);
    const WideString Target = FileName + WideString(OrvCryptExtension);
    if (Prompt && !ConfirmTarget(Target))
        return;
    std::unique_ptr<TDigitalID> MyID =
        GetDigitalIDByThumbprint(Options()->GetMyCertificateThumbprint(), WideString(StoreMy), true);
    ForceAssigned(MyID.get(), u"MyID");
    WideString ResultFile;
    // Passing the source's own folder makes the result land on the Target the user was asked
    // about: "/home/ann/a.txt" becomes "/home/ann/a.txt.orvcrypt" in both places. A change to one
    // of the names has to be made in the other too.
    EncryptFileForEmailRecipient(FileName, Email, MyID.get(), Recipient.get(), WideExtractFilePath(FileName),
                                 ResultFile, u"");
}

void PromptTo_Create_EncryptedFileForRecipient(const WideString& FileName, const WideString& Email)
{
    Internal_Create_EncryptedFileForRecipient(FileName, Email, true);
}

// Asks nothing about the target: an existing container of that name is replaced, since
// SignAndEncryptFile writes with Replace set.
void Create_EncryptedFileForRecipient(const WideString& FileName, const WideString& Email)
{
    Internal_Create_EncryptedFileForRecipient(FileName, Email, false);
}

WideString MakeCertUpdate_Base64String(const WideString& Email, const WideString& InvitedEmail)
{
    Options()->ValidateMyCertificateThumbprint();
    std::unique_ptr<TDigitalID> MyID =
        GetDigitalIDByThumbprint(Options()->GetMyCertificateThumbprint(), WideString(StoreMy), true);
    ForceAssigned(MyID.get(), u"MyID");
    const WideString Folder = CreateGarbageCollectedTempPath();
    // The destructor removes the folder on return as well as on an exception. The return value is
    // built before that, so the file is still there when it is read.
    struct TDropFolder {
        WideString Folder;
        ~TDropFolder() { DeleteGarbageCollectedFolder(Folder); }
    } Drop{Folder};
    WideString ResultFile;
    // The empty file name selects the container that carries a new digital ID. Email goes into
    // neither its name nor its manifest, but it must not be empty.
    EncryptFileForEmailRecipient(u"", Email, MyID.get(), nullptr, Folder, ResultFile, InvitedEmail);
    return Base64EncodeBytes(FileToByteArray(ResultFile));
}

// ---- opening -------------------------------------------------------------------------------

WideString PlainFileName(const WideString& Name)
{
    // Both kinds of slash count as separators, whichever system the sender used: "C:\docs\a.txt"
    // and "docs/a.txt" both give "a.txt". A name that ends in a slash gives an empty result, which
    // OpenContainer refuses.
    const std::size_t Slash = Name.find_last_of(u"/\\");
    WideString Plain;
    // Control characters, and the marks that reorder text, which can make a
    // name read as another one ("report\u202Efdp.exe").
    const auto Hidden = [](WideChar C) {
        return C < 0x20 || (C >= 0x7F && C <= 0x9F) || C == 0x061C || C == 0x200E || C == 0x200F ||
               (C >= 0x202A && C <= 0x202E) || (C >= 0x2066 && C <= 0x2069);
    };
    for (WideChar C : Slash == WideString::npos ? Name : Name.substr(Slash + 1))
        if (!Hidden(C))
            Plain.push_back(C);
    // Tested after the filter, because dropping a hidden character can leave just dots: a dot, a
    // U+200E mark and another dot become "..", which names the parent folder.
    if (Plain == u"." || Plain == u"..")
        Plain.clear();
    return Plain;
}

namespace {

// Where an extracted file goes: Folder + Name, or, when that exists and the
// user does not want it replaced, a free name beside it (when another name
// is allowed).
WideString ExtractionTarget(const WideString& Folder, const WideString& Name, bool AllowOtherName)
{
    WideString Target = Folder + Name;
    if (!WideFileExists(Target) && !WideDirectoryExists(Target))
        return Target;
    switch (WideMessageDlg(Format(u"The file:\r\n  %s\r\nalready exists.\r\n\r\nDo you want to replace it?  "
                                  u"Choose No to keep it and save the extracted file under a new name.",
                                  {Target}),
                           mtConfirmation, mbYesNoCancel, 0)) {
    case mrYes:
        // Yes covers replacing a file only; a folder of that name is not deleted.
        if (WideDirectoryExists(Target))
            Abort();
        // The old file is removed here because OpenContainer writes the new one without Replace.
        ForceDeleteFile(Target);
        return Target;
    case mrNo: {
        // Extraction beside the container is tied to one name, so keeping the old file means
        // giving up.
        if (!AllowOtherName)
            Abort();
        // Root and extension go separately so that the number lands between them: if "a.txt"
        // exists, the result is "a (2).txt".
        WideString Free = Folder + ExtractFileRoot(Name);
        MakeUniqueFileName(Free, WideExtractFileExt(Name));
        return Free;
    }
    default:
        Abort();
    }
}

} // namespace

namespace {

// Refuses a signer whose Digital ID cannot prove who signed: a key of 512
// bits or fewer can be forged.
void CheckSignerKey(const TCertificate& Certificate)
{
    if (Certificate.PublicKeyBits() <= 512)
        throw EOrvUserError(Format(u"The Digital ID that signed this file (%s) has a key of only %d bits, which is "
                                   u"too short to prove who signed it.  The file is not opened.",
                                   {CertSubjectEmailName(Certificate, true), Certificate.PublicKeyBits()}));
}

// For a program that extracts a file through automation, the signer must be
// valid and not explicitly distrusted: no question can let it through.
void CheckSignerForAutomation(const TOrvCryptSigner& Signer)
{
    // Both tests run before anything is raised, so the message lists all the issues found.
    WideString Issues;
    if (!IsCertificateValid(Signer.Certificate, Signer.Carried))
        ListAddItem(Issues, u"The sender's Digital ID is not valid.", u"\r\n\r\n");
    if (FindCertificate(WideString(StoreDisallowed), Signer.Certificate.Thumbprint()))
        ListAddItem(Issues, u"The sender's Digital ID is explicitly not trusted.", u"\r\n\r\n");
    if (!Issues.empty())
        throw EOrvUserError(Format(u"The file was not extracted: it is signed by %s.\r\n\r\n%s",
                                   {CertSubjectEmailName(Signer.Certificate, true), Issues}));
}

// The name a container must carry to be extracted beside itself: its own
// name without ".orvcrypt".
void CheckNameForBeside(const WideString& ContainerFile, const WideString& CarriedName)
{
    // "a.txt.orvcrypt" has to carry "a.txt", compared without regard to case. A carried name that
    // PlainFileName would alter, with a folder or a hidden character in it, is refused and not
    // cleaned up. A container without the extension has no expected name and is refused as well.
    const WideString Own = WideExtractFileName(ContainerFile);
    const bool Named = SameText(WideExtractFileExt(Own), WideString(OrvCryptExtension));
    const WideString Expected = Named ? WideChangeFileExt(Own, u"") : WideString();
    if (!Named || Expected.empty() || PlainFileName(CarriedName) != CarriedName || !SameText(CarriedName, Expected))
        throw EOrvGeneralError(Format(u"The file inside \"%s\" is named \"%s\", not \"%s\": it was not "
                                      u"extracted.\r\n\r\nThis is a security concern.",
                                      {Own, CarriedName, Expected}));
}

// The message the cryptographic provider calls bad data: the container is
// meant for the user but does not decrypt.
[[noreturn]] void ReportBadData(const WideString& PlatformMessage)
{
    // Does not return: Yes opens the page first, and then each answer ends in Abort. The switch in
    // OpenContainer needs no break after this call for that reason.
    const WideString Page = ProductPage(u"/orvcrypt/how_to_support_high_encryption.htm");
    if (WideMessageDlg(PlatformMessage + u"\r\n\r\n" +
                           u"This error is usually caused by having a version of Internet Explorer that doesn't "
                           u"support 128-bit encryption." +
                           u"\r\n\r\n" +
                           u"Would you like to learn how to upgrade Internet Explorer by visiting this link:" +
                           u"\r\n" + u"  " + Page,
                       mtError, mbYesNoCancel, 0) == mrYes)
        OpenUserURL(Page);
    Abort();
}

void OpenContainer(const WideString& FileName, bool Extract, WideString& ExtractedFile, bool ExpectEncryption,
                   const WideString& FileSignaturePrompt, bool AlwaysAskAboutSigner, WideString OutputFolder,
                   bool Beside)
{
    // Works in a fixed order: decrypt, verify the signature, check the key, read the manifest, ask
    // the user, and only then write a file or add a certificate. New checks belong before
    // ShowSignerWarning, so that refused containers cause no question and leave no trace on disk.
    ExtractedFile.clear();
    if (!FileSignaturePrompt.empty() && !Extract)
        throw EOrvInternalError(u"Internal Error: Custom prompts can only be used when extracting the file.");

    TByteArray Message = FileToByteArray(FileName);
    bool Enveloped = false;
    TByteArray Decrypted;
    WideString BadData;
    // Afterwards Message holds the signed message in either case: swapped in from the envelope, or
    // left as read when there was none. Enveloped remembers which it was, for the privacy question
    // further down.
    switch (CmsDecrypt(Message, Decrypted, &BadData)) {
    case TDecryptOutcome::Decrypted:
        Enveloped = true;
        Message.swap(Decrypted);
        Decrypted.clear();
        break;
    case TDecryptOutcome::NotEnveloped:
        break;
    case TDecryptOutcome::NoRecipientKey:
        throw EOrvUserError(u"You do not have the appropriate Digital ID to open this file installed on your computer.");
    case TDecryptOutcome::BadData:
        ReportBadData(BadData);
    }

    TSignedMessage Signed = CmsVerifySignatures(Message);
    // Signer below takes the front entry, which needs a list that is not empty. With exactly one
    // signature there is also no doubt whose name the question shows.
    if (Signed.SignerCount != 1 || Signed.Signers.size() != 1)
        throw EOrvGeneralError(Format(u"This file carries %d signatures, but an OrvCrypt file carries exactly one: "
                                      u"it is not opened.",
                                      {Signed.SignerCount}));
    const TOrvCryptSigner Signer{Signed.Signers.front(), Signed.Certificates};
    const WideString SignerEmail = Signer.Certificate.SubjectEmail();
    CheckSignerKey(Signer.Certificate);

    TOrvCryptContent Content;
    try {
        // The parser reports bad input as internal or range errors. Here the cause is the file and
        // not the program, so both become a message about the file.
        Content = ParseSignedContent(Signed.Content.data(), Signed.Content.size());
    } catch (const ERangeError&) {
        throw EOrvGeneralError(u"The signed content of this file is not an OrvCrypt manifest: the file was not made "
                               u"by OrvCrypt.");
    } catch (const EOrvInternalError&) {
        throw EOrvGeneralError(u"The signed content of this file is not an OrvCrypt manifest: the file was not made "
                               u"by OrvCrypt.");
    }
    const TOrvCryptManifest& Manifest = Content.Manifest;
    if (StrToFullVer(Manifest.MinVersion) > GetFullVer(GetExeFileName()))
        throw EOrvGeneralError(Format(u"A newer version of OrvCrypt (%s) is required to open this file.",
                                      {Manifest.MinVersion}));
    // Stops invitations and new digital IDs before they reach the code that adds certificates to
    // the address book; a caller that extracts expects a file.
    if (Extract && Manifest.Action != ActionFile)
        throw EOrvGeneralError(Format(u"This OrvCrypt file unexpectedly referred to special action \"%s\", not \"File\".",
                                      {Manifest.Action}));
    // These checks run before the first question, so an unsuitable container ends the call without
    // asking the user.
    if (Beside) {
        CheckNameForBeside(FileName, Manifest.FileName);
        CheckSignerForAutomation(Signer);
    }

    if (Manifest.Action == ActionFile) {
        Assert(!Manifest.FileName.empty(), u"FileName not assigned.");
        const WideString Name = PlainFileName(Manifest.FileName);
        if (Name.empty())
            throw EOrvGeneralError(u"The name of the file in this OrvCrypt file is not a valid file name.");
        // Finds the type the user sees: ".orvcrypt" is taken off and the extension before it is
        // compared with the one in the manifest. "my a.txt.orvcrypt" becomes "my.a.txt.orvcrypt",
        // then "my.a.txt", which gives ".txt". A container "a.pdf.orvcrypt" that carries "a.exe"
        // is refused.
        const WideString Apparent = WideExtractFileExt(
            WideChangeFileExt(WideExtractFileName(WideStringReplace(FileName, u" ", u".", rfReplaceAll)), u""));
        if (!SameText(Apparent, WideExtractFileExt(Name)))
            throw EOrvGeneralError(Format(u"The type of the file that was encrypted (%s) is different than what appears "
                                          u"(%s).\r\n\r\nThis is a security concern.",
                                          {WideExtractFileExt(Name), WideExtractFileName(FileName)}));
        WideString Prompt;
        if (Extract)
            Prompt = FileSignaturePrompt.empty() ? Format(u"Do you want to extract the file:\r\n  %s", {Name})
                                                 : FileSignaturePrompt;
        else
            Prompt = Format(u"Do you want to open or save the file:\r\n  %s", {Name});
        // Returns no result, so the code below goes on unless the call raises.
        ShowSignerWarning(Prompt, &Signer, u"", AlwaysAskAboutSigner);
        if (ExpectEncryption && !Enveloped &&
            !AskYes(WideWrapText(u"PRIVACY WARNING:  This file was not encrypted.  Others with OrvCrypt can easily "
                                 u"open the file and view it's contents.\r\n\r\nWould you like to continue?",
                                 70),
                    mtWarning))
            Abort();
        // FileOffset and FileSize mean something only when a file block was found, so this has to
        // hold before they are used.
        Assert(Content.HasFile, u"Malformed binary string.");
        if (OutputFolder.empty())
            OutputFolder = CreateGarbageCollectedTempPath();
        ExtractedFile = ExtractionTarget(MakePath(OutputFolder), Name, !Beside);
        const Byte* File = Signed.Content.data() + Content.FileOffset;
        // Written without Replace: ExtractionTarget has already settled the name, and a file that
        // appeared under it in the meantime raises an error and is kept.
        WriteFileWhole(TByteArray(File, File + Content.FileSize), ExtractedFile, false);
        if (!Extract && OpenOrSaveDialog())
            OpenOrSaveDialog()(ExtractedFile);
        return;
    }

    Assert(Manifest.FileName.empty(), u"File specified but action = " + Manifest.Action);
    if (Manifest.Action == ActionInvite) {
        ShowSignerWarning(u"Do you want to accept an invitation to use OrvCrypt?", &Signer, u"", true);
        // Reached only when the question above did not raise. From now on the inviter's ID is in
        // the address book, where files for that address look for a recipient.
        AddCertificateToStore(WideString(StoreAddressBook), &Signer.Certificate);
        Assert(!Manifest.InvitedEmail.empty(), u"InvitedEmail not assigned.");
        PromptToChooseMyCertificate(Manifest.InvitedEmail, SignerEmail);
    } else if (Manifest.Action == ActionUpdateCert) {
        const WideString& Invited = Manifest.InvitedEmail;
        // Looks for this exact certificate by thumbprint. If it is there, a message is enough;
        // otherwise the user has to accept it before it is added.
        if (FindCertificate(WideString(StoreAddressBook), Signer.Certificate.Thumbprint())) {
            const WideString Display = CertSubjectEmailName(Signer.Certificate, false);
            if (Invited.empty() || SameText(Invited, SignerEmail))
                WideShowMessageFmt(u"You already have the updated Digital ID for: %s", {Display});
            else
                WideShowMessageFmt(u"You already have the updated Digital ID for: %s\r\n\r\nNOTE:  This came in "
                                   u"response to an invitation sent to:\r\n  %s",
                                   {Display, Invited});
        } else {
            WideString Note;
            // An answer from the invited address gets a plain note. One from another address gets
            // a caution that names the invited one, because someone else may have answered.
            if (!Invited.empty())
                Note = SameText(Invited, SignerEmail)
                           ? WideString(u"NOTE:  This is in response to an invitation.")
                           : u"CAUTION:  This is in response to an invitation sent to:\r\n " + Invited;
            ShowSignerWarning(u"Do you want to accept a new Digital ID?", &Signer, Note, true);
            AddCertificateToStore(WideString(StoreAddressBook), &Signer.Certificate);
        }
        if (!Invited.empty() && !SameText(Invited, SignerEmail)) {
            WideShowMessageFmt(u"Please update your contact mangement records to indicate the change of email "
                               u"address from:\r\n  %s\r\n\r\nto:\r\n  %s",
                               {Invited, SignerEmail});
            // The cached files lie under the address they were meant for. They move to the
            // signer's address before the count below, so that the dialog offers them too.
            TransferCacheFiles(Invited, SignerEmail);
        }
        if (NumberOfCachedFiles(SignerEmail) > 0 && UnsentFilesDialog())
            UnsentFilesDialog()(SignerEmail, false);
    } else {
        throw EOrvGeneralError(Format(u"Internal Error: Unexpected manifest action: %s", {Manifest.Action}));
    }
}

} // namespace

void InternalOpenOrvCryptFile(const WideString& FileName, bool Extract, WideString& ExtractedFile,
                              bool ExpectEncryption, const WideString& FileSignaturePrompt, bool AlwaysAskAboutSigner,
                              WideString OutputFolder)
{
    OpenContainer(FileName, Extract, ExtractedFile, ExpectEncryption, FileSignaturePrompt, AlwaysAskAboutSigner,
                  OutputFolder, false);
}

// Extracts into the container's own folder and returns the full name written. Setting Beside ties
// the file to the container's name and adds the stricter signer checks; a file in the way can be
// replaced but not sidestepped with another name.
WideString ExtractFileBesideOrvCryptFile(const WideString& FileName, const WideString& FileSignaturePrompt,
                                         bool ExpectEncryption)
{
    WideString ExtractedFile;
    OpenContainer(FileName, true, ExtractedFile, ExpectEncryption, FileSignaturePrompt, false,
                  WideExtractFilePath(FileName), true);
    return ExtractedFile;
}

void OpenOrvCryptFile(const WideString& FileName)
{
    WideString ExtractedFile;
    InternalOpenOrvCryptFile(FileName, false, ExtractedFile, true, u"", false, u"");
}

WideString ExtractFileFromOrvCryptFile(const WideString& FileName, const WideString& FileSignaturePrompt,
                                       bool ExpectEncryption, const WideString& OutputFolder)
{
    WideString ExtractedFile;
    InternalOpenOrvCryptFile(FileName, true, ExtractedFile, ExpectEncryption, FileSignaturePrompt, false, OutputFolder);
    return ExtractedFile;
}

void TestFileSignature(const WideString& FileName)
{
    WideShowMessage(u"File signature test will begin now.");
    try {
        const WideString Folder = CreateGarbageCollectedTempPath();
        WideString ExtractedFile;
        // Extraction serves only to run all the checks, with the signer question forced.
        // Encryption is not expected, so a container that was only signed causes no privacy
        // question.
        InternalOpenOrvCryptFile(FileName, true, ExtractedFile, false,
                                 u"Do you accept the Digital ID for:\r\n  " + WideExtractFileName(FileName), true,
                                 Folder);
        DeleteGarbageCollectedFolder(Folder);
    } catch (const std::exception& E) {
        // A failed test is shown and not passed on, so the closing message appears after it too.
        Application()->ShowException(E);
    }
    WideShowMessage(u"File signature test complete.");
}

// ---- the cache -------------------------------------------------------------------------------

void SendCachedFile(const WideString& Email, WideString CachedFile, bool SendImmediately)
{
    if (!SameText(WideExtractFileExt(CachedFile), WideString(OrvCryptExtension)))
        throw EOrvGeneralError(Format(u"Error: File \"%s\" doesn't end with \".orvcrypt\".", {CachedFile}));
    const WideString Folder = Options()->CachedPath(Email);
    // A bare name is taken to lie in the address's cache folder. A name with a folder has to point
    // to that same folder, or the next check refuses it.
    if (WideExtractFilePath(CachedFile).empty())
        CachedFile = Folder + CachedFile;
    if (!SameText(WideExtractFilePath(CachedFile), Folder))
        throw EOrvGeneralError(
            Format(u"Error: For email \"%s\", the cached file \"%s\" had an unexpected path.", {Email, CachedFile}));
    ForceFileExists(CachedFile);
    const WideString TempFolder = CreateGarbageCollectedTempPath();
    WideString Extracted;
    try {
        InternalOpenOrvCryptFile(CachedFile, true, Extracted, true, u"", false, TempFolder);
        // Makes its attachment in a temporary folder of its own, so deleting TempFolder below does
        // not take the file away from the mail program.
        EncryptFileAndSendToEmailRecipient(Extracted, Email, SendImmediately, false, u"", u"", u"");
        // Deleted only after the send call has returned; if that raises, the cached file stays for
        // another try.
        ForceDeleteFile(CachedFile);
    } catch (...) {
        // TempFolder holds the decrypted file, so it is removed on failure too before the
        // exception goes on.
        DeleteGarbageCollectedFolder(TempFolder);
        throw;
    }
    DeleteGarbageCollectedFolder(TempFolder);
}

void GetCachedFileList(const WideString& Email, TOrvStrings* List)
{
    // Appends full paths to List without clearing it. The pattern asks for ".orvcrypt", so the log
    // in the same folder is not counted as a waiting file.
    const WideString Folder = Options()->CachedPath(Email);
    TSearchRecW Search;
    if (WideFindFirst(Folder + u"*" + WideString(OrvCryptExtension), faAnyFile & ~faDirectory, Search) == 0) {
        do
            List->Add(Folder + Search.Name);
        while (WideFindNext(Search) == 0);
        WideFindClose(Search);
    }
}

int NumberOfCachedFiles(const WideString& Email)
{
    TOrvStringList List;
    GetCachedFileList(Email, &List);
    return List.Count();
}

void MakeUniqueFileName(WideString& Name, const WideString& Extension)
{
    // Name comes in without Extension and leaves with it. The number goes before the name's own
    // extension: "a.txt" with ".orvcrypt" gives "a.txt.orvcrypt", then "a (2).txt.orvcrypt", then
    // "a (3).txt.orvcrypt". Folders count as taken names as well.
    const WideString Original = Name;
    Name = Original + Extension;
    const WideString Folder = WideExtractFilePath(Original);
    const WideString Root = ExtractFileRoot(Original);
    const WideString OwnExtension = WideExtractFileExt(Original);
    for (int Number = 2; WideFileExists(Name) || WideDirectoryExists(Name); ++Number)
        Name = Folder + Root + Format(u" (%d)", {Number}) + OwnExtension + Extension;
}

void RenameFileMakeUnique(const WideString& OldName, WideString& NewName)
{
    // Only the last extension is split off, so "a.txt.orvcrypt" can become "a (2).txt.orvcrypt".
    // NewName returns the name really used, which callers need for the log.
    const WideString Extension = WideExtractFileExt(NewName);
    NewName = WideChangeFileExt(NewName, u"");
    MakeUniqueFileName(NewName, Extension);
    ForceRename(OldName, NewName);
}

void AddEmailLog(const WideString& Email, const WideString& File, const WideString& Comment, const TDigitalID* ID)
{
    static const WideString Header = u"\"Date\",\"Time\",\"Email\",\"File\",\"Comments\",\"Thumbprint\"";
    const WideString LogFile = Options()->CachedPath(Email) + WideString(LogFileName);
    TByteArray Bytes;
    if (WideFileExists(LogFile))
        Bytes = FileToByteArray(LogFile);
    // Existing and FirstLine only point into Bytes, which must stay unchanged until Text has been
    // built. Without a line break the whole content counts as the first line.
    const std::string_view Existing(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    const std::string_view FirstLine = Existing.substr(0, Existing.find("\r\n"));
    std::string Text;
    // A new or empty log gets the header. A log with another first line gets the header put in
    // front and keeps its old content below it. In both branches a missing last line break is
    // added, or the new row would join the previous one.
    if (Bytes.empty() || !SameText(StringToWideStringEx(FirstLine, CP_ACP), Header)) {
        Text = WideStringToStringEx(Header, CP_ACP) + "\r\n";
        if (!Existing.empty())
            Text.append(Existing).append(Existing.ends_with("\r\n") ? "" : "\r\n");
    } else {
        Text = Existing;
        if (!Text.ends_with("\r\n"))
            Text += "\r\n";
    }
    WideString Row;
    // Taken once, so that date and time belong together even when midnight falls between the two
    // calls.
    const TDateTime Moment = Now();
    Csv_AddValue(Row, DateToStr(Moment));
    Csv_AddValue(Row, TimeToStr(Moment));
    Csv_AddValue(Row, Email);
    Csv_AddValue(Row, WideExtractFileName(File));
    Csv_AddValue(Row, Comment);
    Csv_AddValue(Row, ID ? ID->Thumbprint : WideString());
    Text += WideStringToStringEx(Row, CP_ACP) + "\r\n";
    ByteArrayToFile(TByteArray(Text.begin(), Text.end()), LogFile);
}

void TransferCacheFiles(const WideString& OldEmail, const WideString& NewEmail)
{
    const WideString OldLog = Options()->CachedPath(OldEmail) + WideString(LogFileName);
    if (WideFileExists(OldLog)) {
        // The old address as its cache folder's name: it cannot name another folder.
        WideString NewLog =
            Options()->CachedPath(NewEmail) + CacheFolderNameOfEmail(OldEmail) + u"_" + WideString(LogFileName);
        // The old log joins the new address's folder under a name of its own and is not merged.
        // NewLog may come back with a number, and the row below records that final name.
        RenameFileMakeUnique(OldLog, NewLog);
        AddEmailLog(NewEmail, NewLog, u"transferred from: " + OldEmail, nullptr);
    }
    TOrvStringList Files;
    // The list is complete before the first rename, so moving files does not disturb the search
    // through the folder.
    GetCachedFileList(OldEmail, &Files);
    for (int Index = 0; Index < Files.Count(); ++Index) {
        WideString Moved = Options()->CachedPath(NewEmail) + WideExtractFileName(Files.Get(Index));
        RenameFileMakeUnique(Files.Get(Index), Moved);
        AddEmailLog(NewEmail, Moved, u"transferred from: " + OldEmail, nullptr);
    }
}

WideString FileToOpenFromCommandLine()
{
    // With no parameter, several, or one without the ".orvcrypt" extension, the result is empty. A
    // lone switch such as "/RegServer" is therefore not taken for a file.
    if (WideParamCount() != 1)
        return {};
    const WideString Parameter = WideParamStr(1);
    return SameText(WideExtractFileExt(Parameter), WideString(OrvCryptExtension)) ? Parameter : WideString();
}

// Hands back the previous hook so that a caller can restore it later. An empty hook turns the
// dialog off: the extracted file is then written, but nothing is called for it.
TOpenOrSaveDialog SetOpenOrSaveDialog(TOpenOrSaveDialog Dialog)
{
    TOpenOrSaveDialog Previous = std::move(OpenOrSaveDialog());
    OpenOrSaveDialog() = std::move(Dialog);
    return Previous;
}

// Works like SetOpenOrSaveDialog. While this hook is empty, cached files stay where they are and
// the user is not told about them.
TUnsentFilesDialog SetUnsentFilesDialog(TUnsentFilesDialog Dialog)
{
    TUnsentFilesDialog Previous = std::move(UnsentFilesDialog());
    UnsentFilesDialog() = std::move(Dialog);
    return Previous;
}
