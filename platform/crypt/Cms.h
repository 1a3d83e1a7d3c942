// CMS (PKCS #7) messages in DER: attached SignedData with one signer, and
// EnvelopedData for one recipient.
//
// Signing uses SHA-256 and the signer's private key from the "MY" store;
// the signer's certificate and the intermediate certificates of its chain
// (not the root) travel inside the message. Enveloping uses AES-256-CBC with
// the recipient's RSA key. Reading checks what it is given: the library
// reads the DER within the bytes given, never past them.
#pragma once

#include "Certificates.h"

TCryptBytes CmsSign(const TCryptBytes& Content, const TCertificate& Signer);
// The signing certificate chosen when the caller names none: of the "MY"
// store's certificates with a private key, the valid one that expires last
// (the first in store order on a tie). ECryptError when there is none.
TCertificate DefaultSigningCertificate();

TCryptBytes CmsEnvelope(const TCryptBytes& Content, const TCertificate& Recipient);

enum class TDecryptOutcome {
    Decrypted,      // Content holds the enveloped content
    NotEnveloped,   // the bytes are no EnvelopedData message
    NoRecipientKey, // none of the user's own certificates is a recipient
    BadData,        // enveloped for the user, but it does not decrypt (damaged data, a wrong key)
};
// Decrypts with the private key of the user's own recipient certificate.
// BadData gives the library's message in Problem when one is given, else
// raises ECryptError with it.
TDecryptOutcome CmsDecrypt(const TCryptBytes& Message, TCryptBytes& Content, WideString* Problem = nullptr);

struct TSignedMessage {
    TCryptBytes Content;
    // Number of signatures the message carries.
    int SignerCount = 0;
    // The signers' certificates, in signature order.
    std::vector<TCertificate> Signers;
    // Every certificate the message carries (the signers' chains).
    std::vector<TCertificate> Certificates;
};
// Checks every signature over the attached content; the signers'
// certificates are taken from the message and not judged here. ECryptError,
// with a message naming the cause, when the bytes are no whole message, an
// enveloped form this layer does not read, no SignedData message, carry no
// content or no signer's certificate, or a signature does not hold. A
// message without signatures gives SignerCount 0 and no content.
TSignedMessage CmsVerifySignatures(const TCryptBytes& Message);
