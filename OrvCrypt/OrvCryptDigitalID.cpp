/*
 * Turns the certificates of a named store into TDigitalID records and decides which are trusted
 * and which one is preferred for an address. BuildList reads and filters a store, Add picks the
 * preferred ID, and the lookup routines build a temporary list and extract one record from it. A
 * record keeps the thumbprint, names and dates but not the certificate, so questions of validity
 * and trust go back to the stores. Explicit trust is nothing but a certificate's presence in the
 * trusted or the disallowed store. Routines for whole files and Base64 complete the module.
 */
#include "OrvCryptDigitalID.h"

#include "Base64.h"
#include "CertStores.h"
#include "FormatSettings.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

WideString StoreOr(const WideString& StoreName, const WideString& Own)
{
    return StoreName.empty() ? Own : StoreName;
}

// Reads errno, so it must follow the failed call directly, with nothing between that could change
// it.
[[noreturn]] void RaiseErrno()
{
    RaiseLastOSError(static_cast<int>(WinErrorFromErrno(errno)));
}

} // namespace

// ---- TDigitalID -----------------------------------------------------------------

TDigitalID::TDigitalID(const WideString& AStoreName, const TCertificate& Certificate)
    : StoreName(AStoreName),
      Thumbprint(Certificate.Thumbprint()),
      SubjectEmail(Certificate.SubjectEmail()),
      IssuerName(Certificate.IssuerSimpleName()),
      ValidFrom(Certificate.ValidFrom()),
      ValidTo(Certificate.ValidTo())
{
}

std::optional<TCertificate> TDigitalID::FindCertificate(const WideString& AStoreName) const
{
    // The "::" is needed: without it the name would mean this member, not the free routine. An
    // empty store name stands for the ID's own store.
    return ::FindCertificate(StoreOr(AStoreName, StoreName), Thumbprint);
}

// The store must be named here; an empty name does not fall back to the ID's own store. A
// certificate that is not there is no error.
void TDigitalID::DeleteFromStore(const WideString& AStoreName) const
{
    RemoveCertificateFromStore(AStoreName, Thumbprint);
}

void TDigitalID::AddToStore(const WideString& DestStore, const WideString& SourceStore) const
{
    const std::optional<TCertificate> Certificate = FindCertificate(SourceStore);
    if (!Certificate)
        throw EOrvInternalError(u"Internal Error: Digital ID not found in store: " + StoreOr(SourceStore, StoreName));
    AddCertificateToStore(DestStore, &*Certificate);
}

bool TDigitalID::GetCertIsValid() const
{
    const std::optional<TCertificate> Certificate = FindCertificate();
    // A certificate removed from its store since the record was made counts as not valid.
    return Certificate && IsCertificateValid(*Certificate);
}

TTrustMode TDigitalID::GetTrustMode() const
{
    // Asked first, so a certificate present in both stores counts as always trusted.
    if (FindCertificate(WideString(StoreTrustedPeople)))
        return tmAlwaysTrust;
    if (FindCertificate(WideString(StoreDisallowed)))
        return tmNeverTrust;
    return tmInherit;
}

// An explicit choice outweighs validity: an expired ID that is always trusted is still trusted.
// Dates and issuer matter only when neither store holds it.
bool TDigitalID::GetIsTrusted() const
{
    switch (GetTrustMode()) {
    case tmNeverTrust:
        return false;
    case tmAlwaysTrust:
        return true;
    default:
        return GetCertIsValid();
    }
}

WideString TDigitalID::GetTrustComment() const
{
    switch (GetTrustMode()) {
    case tmNeverTrust:
        return u"No (Never)";
    case tmAlwaysTrust:
        return u"Yes (Always)";
    default:
        return GetCertIsValid() ? u"Yes" : u"No";
    }
}

void TDigitalID::SetTrustMode(Integer Mode) const
{
    // The opposite store is cleared before the certificate is added, so that one ID does not end
    // up in both.
    switch (Mode) {
    case tmInherit:
        DeleteFromStore(WideString(StoreTrustedPeople));
        DeleteFromStore(WideString(StoreDisallowed));
        break;
    case tmAlwaysTrust:
        DeleteFromStore(WideString(StoreDisallowed));
        AddToStore(WideString(StoreTrustedPeople));
        break;
    case tmNeverTrust:
        DeleteFromStore(WideString(StoreTrustedPeople));
        AddToStore(WideString(StoreDisallowed));
        break;
    default:
        throw EOrvInternalError(Format(u"Internal Error: Unexpected Trust Mode (%d).", {Mode}));
    }
}

// ---- TDigitalIDList ---------------------------------------------------------------

void TDigitalIDList::BuildList(const WideString& StoreName, bool TrustedOnly, TCertInfoType)
{
    Clear();
    for (const TCertificate& Certificate : CertStoreList(StoreName)) {
        // Without an address an ID could not be matched to any recipient.
        if (Certificate.SubjectEmail().empty())
            continue;
        auto ID = std::make_unique<TDigitalID>(StoreName, Certificate);
        if (TrustedOnly && !ID->GetIsTrusted())
            continue;
        Add(ID.release());
    }
}

// Takes ownership. An ID that is not trusted is listed but is never made the preferred one.
void TDigitalIDList::Add(TDigitalID* ID)
{
    FItems.emplace_back(ID);
    if (!ID->GetIsTrusted())
        return;
    // A reference to the map's slot, which is created as null for a new address; the upper-case
    // key makes addresses equal regardless of case. The later end date wins: an ID with 300 days
    // left replaces one with 10, and on a tie the first stays.
    TDigitalID*& Mapped = FPreferred[Orv_WideUpperCase(ID->SubjectEmail)];
    if (!Mapped) {
        Mapped = ID;
        ID->Preferred = true;
    } else if (ID->ValidTo > Mapped->ValidTo) {
        Mapped->Preferred = false;
        Mapped = ID;
        ID->Preferred = true;
    }
}

void TDigitalIDList::Clear()
{
    // The map holds plain pointers to objects owned by the items, so it is emptied before they are
    // deleted.
    FPreferred.clear();
    FItems.clear();
}

TDigitalID* TDigitalIDList::GetItem(int Index) const
{
    // An index out of range throws, a negative one too, since it becomes a huge unsigned number.
    return FItems.at(std::size_t(Index)).get();
}

// Hands ownership to the caller. Null or an ID from elsewhere gives null, so the result of a
// failed search can be passed in directly.
TDigitalID* TDigitalIDList::Extract(TDigitalID* ID)
{
    for (auto Item = FItems.begin(); Item != FItems.end(); ++Item)
        if (Item->get() == ID) {
            // Released before the erase, which would otherwise delete the object being handed out.
            Item->release();
            FItems.erase(Item);
            for (auto Entry = FPreferred.begin(); Entry != FPreferred.end(); ++Entry)
                if (Entry->second == ID) {
                    // The map must not keep a pointer to an object the list no longer owns. One
                    // entry at most can match, as an ID is entered under its own address only.
                    FPreferred.erase(Entry);
                    break;
                }
            return ID;
        }
    return nullptr;
}

TDigitalID* TDigitalIDList::FindDigitalID(const WideString& Thumbprint) const
{
    const WideString Wanted = Orv_WideUpperCase(Thumbprint);
    for (const auto& Item : FItems)
        if (Orv_WideUpperCase(Item->Thumbprint) == Wanted)
            return Item.get();
    return nullptr;
}

// The result still belongs to the list. Only trusted IDs carry the mark searched for here, so null
// can also mean that the address has IDs but none that is trusted.
TDigitalID* TDigitalIDList::FindPreferredDigitalID(const WideString& Email) const
{
    const WideString Wanted = Orv_WideUpperCase(Email);
    for (const auto& Item : FItems)
        if (Item->Preferred && Orv_WideUpperCase(Item->SubjectEmail) == Wanted)
            return Item.get();
    return nullptr;
}

// ---- free routines ------------------------------------------------------------------

std::unique_ptr<TDigitalID> GetDigitalIDByThumbprint(const WideString& Thumbprint, const WideString& StoreName,
                                                     bool TrustedOnly)
{
    TDigitalIDList List;
    List.BuildList(StoreName, TrustedOnly, ciSubjectEmailName);
    // The ID must leave the list before the list is destroyed on return. If none is found, null
    // passes through both calls and the result is empty.
    return std::unique_ptr<TDigitalID>(List.Extract(List.FindDigitalID(Thumbprint)));
}

std::unique_ptr<TDigitalID> GetPreferredDigitalIDByEmailAddress(const WideString& Email, const WideString& StoreName)
{
    TDigitalIDList List;
    List.BuildList(StoreName, true, ciSubjectEmailName);
    return std::unique_ptr<TDigitalID>(List.Extract(List.FindPreferredDigitalID(Email)));
}

int NumberOfTrusted_My_Certificates()
{
    TDigitalIDList List;
    List.BuildList(WideString(StoreMy), true, ciSubjectEmailName);
    return List.Count();
}

std::optional<TCertificate> FindCertificate(const WideString& StoreName, const WideString& Thumbprint)
{
    std::vector<TCertificate> Found = CertStoreFind(StoreName, Thumbprint);
    if (Found.empty())
        return std::nullopt;
    // A thumbprint identifies one certificate, so two hits mean a damaged store and not a choice
    // to be made.
    if (Found.size() > 1)
        throw EOrvInternalError(u"Internal Error: multiple certificates were found in store with same thumbprint.");
    return std::move(Found.front());
}

void AddCertificateToStore(const WideString& StoreName, const TCertificate* Certificate)
{
    ForceAssigned(Certificate, u"Certificate");
    CertStoreAdd(StoreName, *Certificate);
}

void RemoveCertificateFromStore(const WideString& StoreName, const WideString& Thumbprint)
{
    // Looked up first, so removing a certificate that is absent does nothing.
    if (FindCertificate(StoreName, Thumbprint))
        CertStoreRemove(StoreName, Thumbprint);
}

WideString CertSubjectEmailName(const TCertificate& Certificate, bool PreferEmail)
{
    if (PreferEmail && !Certificate.SubjectEmail().empty())
        return Certificate.SubjectEmail();
    WideString Text = Certificate.SubjectSimpleName();
    if (!Text.empty())
        Text += WideString(1, FormatSettings.ListSeparator) + u" ";
    return Text + Certificate.SubjectEmail();
}

TByteArray FileToByteArray(const WideString& FileName)
{
    const int Handle = ::open(Utf16ToUtf8(FileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (Handle < 0)
        RaiseErrno();
    TByteArray Bytes;
    // The size only saves reallocations. Where it cannot be told, or the file changes meanwhile,
    // the loop still reads to the real end.
    if (const off_t Size = ::lseek(Handle, 0, SEEK_END); Size > 0) {
        Bytes.reserve(std::size_t(Size));
        ::lseek(Handle, 0, SEEK_SET);
    }
    Byte Buffer[65536];
    for (;;) {
        const ssize_t Count = ::read(Handle, Buffer, sizeof Buffer);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0) {
            // Closing may change errno, so the read's error is kept and put back before it is
            // raised.
            const int Error = errno;
            ::close(Handle);
            errno = Error;
            RaiseErrno();
        }
        if (Count == 0)
            break;
        Bytes.insert(Bytes.end(), Buffer, Buffer + Count);
    }
    ::close(Handle);
    return Bytes;
}

void ByteArrayToFile(const TByteArray& Bytes, const WideString& FileName)
{
    // A new file is readable and writable by its owner only. An existing one is emptied at once,
    // so a failure further on does not bring its old content back.
    const int Handle = ::open(Utf16ToUtf8(FileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Handle < 0)
        RaiseErrno();
    // A write may take only part: if 60 of 100 bytes went out, the next round offers the remaining
    // 40. An empty array skips the loop and leaves an empty file.
    for (std::size_t Done = 0; Done < Bytes.size();) {
        const ssize_t Count = ::write(Handle, Bytes.data() + Done, Bytes.size() - Done);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0) {
            // A count of zero sets no errno, so it is reported as a full disk.
            const int Error = Count < 0 ? errno : ENOSPC;
            ::close(Handle);
            errno = Error;
            RaiseErrno();
        }
        Done += std::size_t(Count);
    }
    // Some file systems report a failed write only on closing, so this result counts as well.
    if (::close(Handle) != 0)
        RaiseErrno();
}

Int64 LengthOfVarByteArray(const TByteArray& Bytes)
{
    return Int64(Bytes.size());
}

WideString Base64Encode(const WideString& BinaryString)
{
    return Base64EncodeBytes(BinaryStringToByteArray(BinaryString));
}

WideString Base64Decode(const WideString& Text)
{
    return ByteArrayToBinaryString(Base64DecodeText(Text));
}

WideString GetTrustModeDescription(Integer Mode)
{
    switch (Mode) {
    case tmInherit:
        return u"Inherit from issuer";
    case tmAlwaysTrust:
        return u"Always trust";
    case tmNeverTrust:
        return u"Never trust";
    default:
        throw EOrvInternalError(Format(u"Internal Error: Unexpected Trust Mode (%d).", {Mode}));
    }
}
