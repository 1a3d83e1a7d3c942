// Digital IDs: the certificates with an e-mail address in the current user's
// stores, their trust modes, the list of one store's IDs with the preferred
// ID per address, and the store routines the signing tool works with.
//
// Stores: "MY" (the user's own IDs, with private keys), "AddressBook"
// (others' IDs from invitations and updates), "TrustedPeople" (always
// trusted), "Disallowed" (never trusted), "CA" (intermediate certificates
// taken from signers' chains) and "Root" (trusted roots, only looked up).
//
// Invariant: the preferred ID of an address is the trusted one of the list
// that expires last, the first listed one winning ties; IDs that are not
// trusted are never preferred.
#pragma once

#include "Certificates.h"
#include "OrvCryptBinaryString.h"

#include <map>
#include <memory>
#include <optional>

inline constexpr WideStringView StoreMy = u"MY";
inline constexpr WideStringView StoreAddressBook = u"AddressBook";
inline constexpr WideStringView StoreTrustedPeople = u"TrustedPeople";
inline constexpr WideStringView StoreDisallowed = u"Disallowed";
inline constexpr WideStringView StoreCA = u"CA";
inline constexpr WideStringView StoreRoot = u"Root";

// 0 inherit from issuer, 1 always trust, 2 never trust.
using TTrustMode = Byte;
inline constexpr TTrustMode tmInherit = 0;
inline constexpr TTrustMode tmAlwaysTrust = 1;
inline constexpr TTrustMode tmNeverTrust = 2;

// The certificate information BuildList filters by; callers pass the subject
// e-mail name.
enum TCertInfoType { ciSubjectEmailName };

class TDigitalID {
public:
    TDigitalID(const WideString& StoreName, const TCertificate& Certificate);

    WideString StoreName;
    WideString Thumbprint;
    WideString SubjectEmail;
    WideString IssuerName;
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0;
    bool Preferred = false;

    // The certificate with this thumbprint in StoreName (empty: the ID's own store).
    std::optional<TCertificate> FindCertificate(const WideString& StoreName = {}) const;
    void DeleteFromStore(const WideString& StoreName) const;
    // The certificate found in SourceStore (empty: the ID's own store; absent
    // is an internal assertion) is added to DestStore.
    void AddToStore(const WideString& DestStore, const WideString& SourceStore = {}) const;
    bool GetCertIsValid() const;
    TTrustMode GetTrustMode() const;
    bool GetIsTrusted() const;
    WideString GetTrustComment() const;
    void SetTrustMode(Integer Mode) const;
};

class TDigitalIDList {
public:
    TDigitalIDList() = default;
    TDigitalIDList(const TDigitalIDList&) = delete;
    TDigitalIDList& operator=(const TDigitalIDList&) = delete;

    void BuildList(const WideString& StoreName, bool TrustedOnly, TCertInfoType InfoType = ciSubjectEmailName);
    // Takes ownership.
    void Add(TDigitalID* ID);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TDigitalID* GetItem(int Index) const;
    // Takes the item out of the list; the caller owns it.
    TDigitalID* Extract(TDigitalID* ID);
    TDigitalID* FindDigitalID(const WideString& Thumbprint) const;
    TDigitalID* FindPreferredDigitalID(const WideString& Email) const;

private:
    std::vector<std::unique_ptr<TDigitalID>> FItems;
    // Address (upper case) -> preferred ID.
    std::map<WideString, TDigitalID*> FPreferred;
};

// Both return an ID the caller owns, or null.
std::unique_ptr<TDigitalID> GetDigitalIDByThumbprint(const WideString& Thumbprint, const WideString& StoreName,
                                                     bool TrustedOnly);
std::unique_ptr<TDigitalID> GetPreferredDigitalIDByEmailAddress(const WideString& Email, const WideString& StoreName);
int NumberOfTrusted_My_Certificates();

// None found: empty; more than one is an internal assertion.
std::optional<TCertificate> FindCertificate(const WideString& StoreName, const WideString& Thumbprint);
void AddCertificateToStore(const WideString& StoreName, const TCertificate* Certificate);
void RemoveCertificateFromStore(const WideString& StoreName, const WideString& Thumbprint);
// With PreferEmail and an e-mail name: that name; else the simple name, then
// (when the name is not empty) the locale's list separator, a space and the
// e-mail name.
WideString CertSubjectEmailName(const TCertificate& Certificate, bool PreferEmail);

TByteArray FileToByteArray(const WideString& FileName);
// Created or replaced; the user's data, so private to the user (mode 0600).
void ByteArrayToFile(const TByteArray& Bytes, const WideString& FileName);
Int64 LengthOfVarByteArray(const TByteArray& Bytes);

// Base64 of a binary string's bytes, and back.
WideString Base64Encode(const WideString& BinaryString);
WideString Base64Decode(const WideString& Text);

WideString GetTrustModeDescription(Integer Mode);
