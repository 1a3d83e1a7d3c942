// What the .cpp files of this layer share with each other: conversions
// between our certificates and the library's, error texts taken from the
// library's error queue, and the owning handles of library objects.
// Only this layer's .cpp files include it; the library's types appear here
// by their forward declarations alone.
#pragma once

#include "Certificates.h"

#include <memory>

struct x509_st;
struct evp_pkey_st;
struct stack_st_X509;

struct TX509Free {
    void operator()(x509_st* P) const;
};
struct TPKeyFree {
    void operator()(evp_pkey_st* P) const;
};
struct TX509StackFree {
    void operator()(stack_st_X509* P) const;
};
using TX509Ptr = std::unique_ptr<x509_st, TX509Free>;
using TPKeyPtr = std::unique_ptr<evp_pkey_st, TPKeyFree>;
using TX509StackPtr = std::unique_ptr<stack_st_X509, TX509StackFree>;

TX509Ptr ToX509(const TCertificate& Certificate);
TCertificate FromX509(x509_st* Certificate);
// A new, empty stack of certificates; with Certificates, each one of them.
TX509StackPtr NewX509Stack(const std::vector<TCertificate>& Certificates = {});

// Raises ECryptError with Message, followed by the library's reason for the
// last failure when it has one; the library's error queue is emptied.
[[noreturn]] void RaiseCryptError(const WideString& Message);
// The same text, returned instead of raised.
WideString TakeCryptErrorText(const WideString& Message);
// Empties the library's error queue.
void ClearCryptErrors();

// The private key of an own certificate of the "MY" store, unlocked (a
// passphrase asked for when its file has one). Raises ECryptError when the
// certificate has no key there, EAbort when the user declines to give the
// passphrase.
TPKeyPtr LoadPrivateKey(const TCertificate& Certificate);
