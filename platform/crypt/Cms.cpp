/*
 * Builds and reads CMS messages on top of OpenSSL, with content passed through memory BIOs and
 * OpenSSL objects held by owning pointers. Signing and enveloping each build a message and finish
 * in EncodeCms. Decrypting and verifying both begin with ParseCms, which accepts only input that
 * is one message from first to last byte, and then branch on the content type. Keys and own
 * certificates come from the "MY" store. The error queue is cleared or consumed along the way, so
 * that a reported reason belongs to the step that failed.
 */
#include "Cms.h"

#include "CertStores.h"
#include "CryptInternals.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <climits>

namespace {

struct TCmsFree {
    void operator()(CMS_ContentInfo* P) const { CMS_ContentInfo_free(P); }
};
using TCmsPtr = std::unique_ptr<CMS_ContentInfo, TCmsFree>;

struct TBioFree {
    void operator()(BIO* P) const { BIO_free(P); }
};
using TBioPtr = std::unique_ptr<BIO, TBioFree>;

// OpenSSL takes these lengths as int, so 2147483647 bytes is the largest input. One byte more
// raises an error here instead of turning negative in the cast.
void CheckSize(const TCryptBytes& Bytes)
{
    if (Bytes.size() > std::size_t(INT_MAX))
        throw ECryptError(u"The data is too large for a message.");
}

// The BIO reads the vector's memory without copying it, so Bytes must stay alive and unchanged
// while the BIO is in use.
TBioPtr ReadBio(const TCryptBytes& Bytes)
{
    CheckSize(Bytes);
    static const Byte Empty = 0;
    // An empty vector may give a null data pointer, which BIO_new_mem_buf rejects. The address of
    // a static byte with length 0 makes empty content work.
    return TBioPtr(BIO_new_mem_buf(Bytes.empty() ? &Empty : Bytes.data(), int(Bytes.size())));
}

TCryptBytes BioBytes(BIO* Bio)
{
    char* Data = nullptr;
    // Data points into the BIO's own buffer, so the bytes are copied out before the BIO is freed.
    const long Length = BIO_get_mem_data(Bio, &Data);
    return TCryptBytes(reinterpret_cast<Byte*>(Data), reinterpret_cast<Byte*>(Data) + Length);
}

TCryptBytes EncodeCms(CMS_ContentInfo* Message)
{
    unsigned char* Der = nullptr;
    const int Length = i2d_CMS_ContentInfo(Message, &Der);
    if (Length <= 0)
        RaiseCryptError(u"The message could not be encoded.");
    TCryptBytes Bytes(Der, Der + Length);
    OPENSSL_free(Der);
    return Bytes;
}

// The message when the bytes are exactly one DER ContentInfo, else null.
TCmsPtr ParseCms(const TCryptBytes& Bytes)
{
    CheckSize(Bytes);
    const unsigned char* Cursor = Bytes.data();
    TCmsPtr Message(d2i_CMS_ContentInfo(nullptr, &Cursor, long(Bytes.size())));
    if (Message && Cursor != Bytes.data() + Bytes.size())
        Message.reset();
    // Callers report a null result in their own words, so the parser's errors are dropped here and
    // cannot show up in a later message.
    ClearCryptErrors();
    return Message;
}

} // namespace

TCryptBytes CmsSign(const TCryptBytes& Content, const TCertificate& Signer)
{
    // Loading the key comes first, so a missing key or a declined passphrase ends the call before
    // a message is built.
    TPKeyPtr Key = LoadPrivateKey(Signer);
    TX509Ptr SignerX509 = ToX509(Signer);
    std::vector<TCertificate> Intermediates;
    // The signer is left out because CMS_add1_signer puts that certificate in by itself.
    // Self-issued links are left out so that the root does not travel along.
    for (const TCertificate& Link : CertificateChain(Signer))
        if (Link.Thumbprint() != Signer.Thumbprint() && !Link.SelfIssued())
            Intermediates.push_back(Link);
    TX509StackPtr Extra = NewX509Stack(Intermediates);
    // CMS_PARTIAL keeps the message open so that a signer with an explicit digest can be added
    // before CMS_final. CMS_BINARY stops line-ending conversion, which would alter the content.
    // CMS_NOSMIMECAP omits the list of supported ciphers.
    const unsigned Flags = CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    TCmsPtr Message(CMS_sign(nullptr, nullptr, Extra.get(), nullptr, Flags));
    if (!Message || !CMS_add1_signer(Message.get(), SignerX509.get(), Key.get(), EVP_sha256(), Flags))
        RaiseCryptError(u"The file could not be signed.");
    TBioPtr Input = ReadBio(Content);
    // The content is read, embedded and signed at this point, so the signer must already have been
    // added.
    if (CMS_final(Message.get(), Input.get(), nullptr, CMS_BINARY) != 1)
        RaiseCryptError(u"The file could not be signed.");
    return EncodeCms(Message.get());
}

TCertificate DefaultSigningCertificate()
{
    // Points into Own, which must not change during the loop. The certificate is copied on return.
    const TCertificate* Chosen = nullptr;
    const std::vector<TCertificate> Own = CertStoreList(u"MY");
    // The strict comparison keeps the earlier certificate on a tie: with expiry days 46000, 46300
    // and 46300, the second is chosen.
    for (const TCertificate& Certificate : Own)
        if (CertStoreHasPrivateKey(u"MY", Certificate.Thumbprint()) && IsCertificateValid(Certificate) &&
            (!Chosen || Certificate.ValidTo() > Chosen->ValidTo()))
            Chosen = &Certificate;
    if (!Chosen)
        throw ECryptError(u"There is no valid Digital ID with a private key to sign with.");
    return *Chosen;
}

TCryptBytes CmsEnvelope(const TCryptBytes& Content, const TCertificate& Recipient)
{
    TX509StackPtr Recipients = NewX509Stack({Recipient});
    TBioPtr Input = ReadBio(Content);
    TCmsPtr Message(CMS_encrypt(Recipients.get(), Input.get(), EVP_aes_256_cbc(), CMS_BINARY));
    if (!Message)
        RaiseCryptError(u"The file could not be encrypted.");
    return EncodeCms(Message.get());
}

TDecryptOutcome CmsDecrypt(const TCryptBytes& Message, TCryptBytes& Content, WideString* Problem)
{
    TCmsPtr Parsed = ParseCms(Message);
    if (!Parsed || OBJ_obj2nid(CMS_get0_type(Parsed.get())) != NID_pkcs7_enveloped)
        return TDecryptOutcome::NotEnveloped;

    // The list belongs to Parsed and must not be freed here.
    STACK_OF(CMS_RecipientInfo)* Infos = CMS_get0_RecipientInfos(Parsed.get());
    const std::vector<TCertificate> Own = CertStoreList(u"MY");
    // The first own certificate that has a key and matches a recipient settles the outcome. If its
    // decryption fails, no later certificate is tried.
    for (const TCertificate& Certificate : Own) {
        if (!CertStoreHasPrivateKey(u"MY", Certificate.Thumbprint()))
            continue;
        TX509Ptr X509 = ToX509(Certificate);
        bool IsRecipient = false;
        for (int Index = 0; Index < sk_CMS_RecipientInfo_num(Infos) && !IsRecipient; ++Index) {
            CMS_RecipientInfo* Info = sk_CMS_RecipientInfo_value(Infos, Index);
            // The certificate comparison is defined only for key-transport recipients, so the type
            // is tested first. Other recipient kinds count as no match.
            IsRecipient = CMS_RecipientInfo_type(Info) == CMS_RECIPINFO_TRANS &&
                          CMS_RecipientInfo_ktri_cert_cmp(Info, X509.get()) == 0;
        }
        if (!IsRecipient)
            continue;
        // The key is loaded only after a match, so the user is not asked for the passphrase of a
        // certificate that could not open this message.
        TPKeyPtr Key = LoadPrivateKey(Certificate);
        TBioPtr Output(BIO_new(BIO_s_mem()));
        if (CMS_decrypt(Parsed.get(), Key.get(), X509.get(), nullptr, Output.get(), CMS_BINARY) != 1) {
            const WideString Text = TakeCryptErrorText(u"The file could not be decrypted: its data is damaged.");
            if (!Problem)
                throw ECryptError(Text);
            *Problem = Text;
            return TDecryptOutcome::BadData;
        }
        // Content is written only on success. Every other outcome leaves the caller's buffer as it
        // was.
        Content = BioBytes(Output.get());
        return TDecryptOutcome::Decrypted;
    }
    ClearCryptErrors();
    return TDecryptOutcome::NoRecipientKey;
}

TSignedMessage CmsVerifySignatures(const TCryptBytes& Message)
{
    TCmsPtr Parsed = ParseCms(Message);
    if (!Parsed)
        throw ECryptError(u"The file is not a whole message: it is damaged, cut short or not an OrvCrypt file.");
    const int Type = OBJ_obj2nid(CMS_get0_type(Parsed.get()));
    // Tested ahead of the general check so that this form gets an explanation of its own.
    if (Type == NID_id_smime_ct_authEnvelopedData)
        throw ECryptError(u"The file is encrypted with authenticated encryption (such as AES-GCM), which this "
                          u"program does not read.");
    if (Type != NID_pkcs7_signed)
        throw ECryptError(u"The file is not a signed message.");
    TSignedMessage Result;
    Result.SignerCount = sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(Parsed.get()));
    // CMS_get1_certs returns a stack with its own references, so the stack and its elements are
    // both released after FromX509 has taken references for the results.
    if (STACK_OF(X509)* Carried = CMS_get1_certs(Parsed.get())) {
        for (int Index = 0; Index < sk_X509_num(Carried); ++Index)
            Result.Certificates.push_back(FromX509(sk_X509_value(Carried, Index)));
        sk_X509_pop_free(Carried, X509_free);
    }
    if (Result.SignerCount == 0)
        return Result;
    // The call returns the address of the content slot. A detached signature has the slot but a
    // null pointer in it, hence the two tests.
    const ASN1_OCTET_STRING* const* Attached = CMS_get0_content(Parsed.get());
    if (!Attached || !*Attached)
        throw ECryptError(u"The signed message carries no content.");
    // A signature whose certificate the message does not carry cannot be
    // checked at all: that is not a change of the file.
    CMS_set1_signers_certs(Parsed.get(), nullptr, 0);
    STACK_OF(CMS_SignerInfo)* Infos = CMS_get0_SignerInfos(Parsed.get());
    for (int Index = 0; Index < sk_CMS_SignerInfo_num(Infos); ++Index) {
        X509* Certificate = nullptr;
        // Asks for the certificate alone. It stays null when no carried certificate matched this
        // signer, and one such signer is enough to refuse the message.
        CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(Infos, Index), nullptr, &Certificate, nullptr, nullptr);
        if (!Certificate) {
            ClearCryptErrors();
            throw ECryptError(u"The signature of the file cannot be checked: the file does not carry the signer's "
                              u"Digital ID.");
        }
    }
    // Leftovers from matching certificates would otherwise be open to being quoted as the reason
    // for a failed verification.
    ClearCryptErrors();
    TBioPtr Output(BIO_new(BIO_s_mem()));
    // The flag skips the check of the signers' certificate chains, which is why no trust store is
    // passed. Content digests and signatures are still checked, and the verified content is
    // written to Output.
    if (CMS_verify(Parsed.get(), nullptr, nullptr, nullptr, Output.get(), CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
        RaiseCryptError(u"The signature of the file is not valid: the file was changed after it was signed.");
    // Here only the list is the caller's and the certificates still belong to the message, so
    // sk_X509_free is used and not the popping form.
    if (STACK_OF(X509)* Signers = CMS_get0_signers(Parsed.get())) {
        for (int Index = 0; Index < sk_X509_num(Signers); ++Index)
            Result.Signers.push_back(FromX509(sk_X509_value(Signers, Index)));
        sk_X509_free(Signers);
    }
    Result.Content = BioBytes(Output.get());
    return Result;
}
