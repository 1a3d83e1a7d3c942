// X.509 certificates as the suite sees them: the DER bytes and the facts read
// from them once, when the certificate is made.
//
// Invariant: a TCertificate always holds a DER encoding that parsed as a
// certificate, the parsed form of that encoding, and the facts read from it. Dates are local
// date-times (days since 30 December 1899).
#pragma once

#include "SysUtils.h"

#include <memory>
#include <vector>

// The library's parsed form of a certificate, kept with it so that it is
// decoded once (decoding the public key is the costly part of reading one).
struct TCertificateHandle;

using TCryptBytes = std::vector<Byte>;

// A failure of the certificate and message layer, with the layer's message.
class ECryptError : public Exception {
public:
    using Exception::Exception;
};

class TCertificate {
public:
    // Raises ECryptError when the bytes are not one DER certificate.
    static TCertificate FromDer(const TCryptBytes& Der);
    // The first certificate of a PEM text or DER file's bytes.
    static TCertificate FromFileBytes(const TCryptBytes& Bytes);

    const TCryptBytes& Der() const { return FDer; }
    // The SHA-1 hash of the DER bytes as 40 upper-case hexadecimal digits.
    const WideString& Thumbprint() const { return FThumbprint; }
    // The subject's e-mail address (the subject's emailAddress attribute,
    // else its first RFC 822 alternative name); empty when it has none.
    const WideString& SubjectEmail() const { return FSubjectEmail; }
    // The subject's common name, else its organisational unit, organisation
    // or e-mail address, the first one present.
    const WideString& SubjectSimpleName() const { return FSubjectSimpleName; }
    const WideString& IssuerSimpleName() const { return FIssuerSimpleName; }
    TDateTime ValidFrom() const { return FValidFrom; }
    TDateTime ValidTo() const { return FValidTo; }
    int PublicKeyBits() const { return FPublicKeyBits; }
    // Subject and issuer are the same name.
    bool SelfIssued() const { return FSelfIssued; }

    // The parsed form (this layer's use).
    const std::shared_ptr<const TCertificateHandle>& Handle() const { return FHandle; }
    static TCertificate FromHandle(std::shared_ptr<const TCertificateHandle> Handle, TCryptBytes Der);

private:
    std::shared_ptr<const TCertificateHandle> FHandle;
    TCryptBytes FDer;
    WideString FThumbprint;
    WideString FSubjectEmail;
    WideString FSubjectSimpleName;
    WideString FIssuerSimpleName;
    TDateTime FValidFrom = 0;
    TDateTime FValidTo = 0;
    int FPublicKeyBits = 0;
    bool FSelfIssued = false;
};
