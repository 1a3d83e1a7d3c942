// The signing tool's container (".orvcrypt"): a CMS SignedData message (DER,
// content attached, one signer) over a manifest and, for files, the file
// itself; optionally inside a CMS EnvelopedData message (DER) for one
// recipient. Also its Base64 text form, the per-recipient cache of files
// waiting for their recipient's digital ID with its "logfile.csv", and the
// operations that write, send, open, verify and extract containers.
//
// Signed content, byte for byte:
//   the manifest as a length-prefixed binary string: the 8-byte count (twice
//     its UTF-16 length), then its UTF-16LE text, lines "Name=Value" each
//     ended by CR LF (MinVersion, Action, FileName, InvitedEmail, written
//     only when not empty; never padded);
//   for Action=File only: the file's bytes as a length-prefixed binary string
//     (8-byte count, bytes, a pad byte when the count is odd).
//
// Decisions kept by this module:
//  - content is encrypted with AES-256-CBC and signed with SHA-256; a
//    recipient whose key has 512 bits or fewer is refused;
//  - an extracted file's name is the sender's name reduced to a plain file
//    name (no folders, no control characters or marks that reorder text,
//    never "." or ".."), and an existing file is replaced only when the user
//    says so;
//  - a file is written under a temporary name and renamed into place only
//    when it is whole, so a failure leaves no partial file and keeps an old
//    container as it was;
//  - a signer whose key has 512 bits or fewer is refused;
//  - a refusal of the user is the silent abort.
#pragma once

#include "OrvCryptDigitalID.h"

#include <functional>

class TOrvStrings;

inline constexpr WideStringView OrvCryptExtension = u".orvcrypt";
inline constexpr WideStringView OrvCryptBase64Begin = u"<---------- BEGIN ORVCRYPT.BASE64 ---------->";
inline constexpr WideStringView OrvCryptBase64End = u"<----------- END ORVCRYPT.BASE64 ----------->";

// ---- the content --------------------------------------------------------------------

struct TOrvCryptManifest {
    WideString MinVersion;
    WideString Action;
    WideString FileName;
    WideString InvitedEmail;
};

// What signed content holds: the manifest, and where the file's bytes lie.
struct TOrvCryptContent {
    TOrvCryptManifest Manifest;
    bool HasFile = false;
    std::size_t FileOffset = 0;
    std::size_t FileSize = 0;
};

WideString BuildManifestBinaryString(const WideString& Action, const WideString& FileName,
                                     const WideString& InvitedEmail);
// Reads signed content; a malformed binary string is an internal assertion,
// a count beyond 32 bits a range error. Nothing past Size is read.
TOrvCryptContent ParseSignedContent(const Byte* Data, std::size_t Size);

// The Base64 text form: the begin marker line, the Base64 lines, the end
// marker line.
WideString ContainerToBase64Text(const TByteArray& Container);
// The container in a text holding the form (line breaks inside allowed);
// EOrvGeneralError when either marker is missing or the text between is not
// Base64.
TByteArray Base64TextToContainer(const WideString& Text);

// ---- writing and sending ---------------------------------------------------------------

// Signer null: the platform's choice among the user's own IDs.
void SignAndEncryptFile(const WideString& SourceFile, const WideString& DestFile, const WideString& Manifest,
                        const TCertificate* SignerCertificate, const TDigitalID* Recipient);
void EncryptFileForEmailRecipient(const WideString& FileName, const WideString& Email, const TDigitalID* MyID,
                                  const TDigitalID* Recipient, const WideString& Folder, WideString& ResultFile,
                                  const WideString& InvitedEmail);
void EncryptFileAndSendToEmailRecipient(const WideString& FileName, const WideString& Email, bool SendImmediately,
                                        bool CheckUnsentFiles, const WideString& InvitedEmail, WideString Subject,
                                        WideString Body);
void PromptTo_Create_SignedFile(const WideString& FileName);
void Internal_Create_EncryptedFileForRecipient(const WideString& FileName, const WideString& Email, bool Prompt);
void PromptTo_Create_EncryptedFileForRecipient(const WideString& FileName, const WideString& Email);
void Create_EncryptedFileForRecipient(const WideString& FileName, const WideString& Email);
WideString MakeCertUpdate_Base64String(const WideString& Email, const WideString& InvitedEmail);

// ---- opening -------------------------------------------------------------------------------

void InternalOpenOrvCryptFile(const WideString& FileName, bool Extract, WideString& ExtractedFile,
                              bool ExpectEncryption, const WideString& FileSignaturePrompt, bool AlwaysAskAboutSigner,
                              WideString OutputFolder);
void OpenOrvCryptFile(const WideString& FileName);
WideString ExtractFileFromOrvCryptFile(const WideString& FileName, const WideString& FileSignaturePrompt,
                                       bool ExpectEncryption, const WideString& OutputFolder);
void TestFileSignature(const WideString& FileName);
// The extraction a program asks for through automation: the file goes beside
// the container, and only when the container carries exactly the
// container's own name without ".orvcrypt" and its signer's Digital ID is
// valid and not explicitly distrusted; otherwise nothing is written.
WideString ExtractFileBesideOrvCryptFile(const WideString& FileName, const WideString& FileSignaturePrompt,
                                         bool ExpectEncryption);

// ---- the cache -------------------------------------------------------------------------------

void SendCachedFile(const WideString& Email, WideString CachedFile, bool SendImmediately);
void GetCachedFileList(const WideString& Email, TOrvStrings* List);
int NumberOfCachedFiles(const WideString& Email);
void MakeUniqueFileName(WideString& Name, const WideString& Extension);
void RenameFileMakeUnique(const WideString& OldName, WideString& NewName);
void AddEmailLog(const WideString& Email, const WideString& File, const WideString& Comment, const TDigitalID* ID);
void TransferCacheFiles(const WideString& OldEmail, const WideString& NewEmail);
WideString FileToOpenFromCommandLine();

// A name from a container reduced to a plain file name: the part after the
// last "/" or "\", without control characters; empty when nothing usable
// remains (also for "." and "..").
WideString PlainFileName(const WideString& Name);

// ---- the dialogs of other windows ------------------------------------------------------------

// Offers to open or save an extracted file; installed by its window's
// module. While none is installed, the file stays in the temporary folder.
using TOpenOrSaveDialog = std::function<void(const WideString& ExtractedFile)>;
TOpenOrSaveDialog SetOpenOrSaveDialog(TOpenOrSaveDialog Dialog);
// Offers an address's cached files for sending; installed by its window's
// module. While none is installed, the files stay in the cache.
using TUnsentFilesDialog = std::function<void(const WideString& Email, bool SendImmediately)>;
TUnsentFilesDialog SetUnsentFilesDialog(TUnsentFilesDialog Dialog);
