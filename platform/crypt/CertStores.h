// The current user's certificate stores, each a folder of DER files under the
// user's data folder: $XDG_DATA_HOME/Orv/Certificates/<store name>/ (else
// ~/.local/share/...). Store names are those the suite uses ("MY",
// "AddressBook", "TrustedPeople", "Disallowed", "CA", "Root"); a name that is
// not letters and digits is refused.
//
// Invariants:
//  - A certificate is the file "<sequence>-<thumbprint>.cer" (mode 0600) in
//    its store's folder (mode 0700, like the folders above it); the sequence
//    (8 digits) grows with every addition, so the order of the names is the
//    order in which the certificates were added: the store's order.
//  - A store holds a certificate (by thumbprint) at most once.
//  - An own certificate's private key is the PKCS#12 file exactly as the user
//    imported it, beside the certificate as "<sequence>-<thumbprint>.p12"
//    (mode 0600), removed with it. A passphrase is never stored: it is asked
//    for through the passphrase provider the first time the key is needed in
//    a run, and the unlocked key stays in this process's memory only.
//  - Files are written under a temporary name and renamed into place, so a
//    store never shows half a file.
#pragma once

#include "Certificates.h"

#include <functional>

// The store's folder with a trailing "/" (not created).
WideString CertStoreFolder(const WideString& StoreName);

// The store's certificates in store order; a store never written is empty.
// A file that is not a certificate is skipped.
std::vector<TCertificate> CertStoreList(const WideString& StoreName);
// The certificates whose thumbprint is Thumbprint (any case).
std::vector<TCertificate> CertStoreFind(const WideString& StoreName, const WideString& Thumbprint);
// Adds the certificate at the end of the store unless it is there already.
void CertStoreAdd(const WideString& StoreName, const TCertificate& Certificate);
// Removes the certificate (and its private key) when it is there.
void CertStoreRemove(const WideString& StoreName, const WideString& Thumbprint);

// Imports a PKCS#12 file: its certificate enters the store and the file is
// kept beside it as its private key. ECryptError when the passphrase does not
// open it or it holds no certificate with a matching private key.
TCertificate CertStoreImportPfx(const WideString& StoreName, const TCryptBytes& Pfx, const WideString& Passphrase);
// The certificate has its private key in the store.
bool CertStoreHasPrivateKey(const WideString& StoreName, const WideString& Thumbprint);

// The platform's validity check: the certificate is within its validity
// period now (the suite's clock), and it chains, through the "CA" store and
// Extra, to a certificate of the "Root" store or of the system's trusted
// roots, every signature and period along the chain holding.
bool IsCertificateValid(const TCertificate& Certificate, const std::vector<TCertificate>& Extra = {});
// The chain as far as it can be built from the same sources: the certificate
// first, then its issuers up to a root.
std::vector<TCertificate> CertificateChain(const TCertificate& Certificate, const std::vector<TCertificate>& Extra = {});

// Asks for the passphrase of the private key of Subject (a certificate's
// display text): true with the passphrase, false when the user declines.
using TPassphraseProvider = std::function<bool(const WideString& Subject, WideString& Passphrase)>;
// Installs the provider (empty: none, so a key with a passphrase cannot be
// opened) and answers the one it replaces.
TPassphraseProvider SetPassphraseProvider(TPassphraseProvider Provider);
// Forgets the keys unlocked so far in this run.
void ForgetUnlockedKeys();
