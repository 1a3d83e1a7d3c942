/*
 * Makes throwaway RSA identities with OpenSSL and offers small file and environment helpers for
 * tests. MakeTestIdentity fills in a certificate, signs it with its own or an issuer's key, and
 * exports the result as DER, PEM and PKCS #12. An issuer is passed as an earlier result and is
 * rebuilt from its stored DER and PEM, so identities share no OpenSSL objects. TTestUserData
 * redirects the data folder and clears unlocked keys at both ends of a test.
 */
#include "TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// The void pointer lets one helper serve certificates and keys; each Write callback casts it back
// to the type it was given.
std::string PemOf(int (*Write)(BIO*, void*), void* Object)
{
    BIO* Out = BIO_new(BIO_s_mem());
    Write(Out, Object);
    char* Data = nullptr;
    const long Length = BIO_get_mem_data(Out, &Data);
    // The text is copied because Data belongs to the BIO, which is freed next.
    std::string Text(Data, std::size_t(Length));
    BIO_free(Out);
    return Text;
}

EVP_PKEY* KeyFromPem(const std::string& Pem)
{
    BIO* In = BIO_new_mem_buf(Pem.data(), int(Pem.size()));
    EVP_PKEY* Key = PEM_read_bio_PrivateKey(In, nullptr, nullptr, nullptr);
    BIO_free(In);
    return Key;
}

X509* CertificateFromDer(const TCryptBytes& Der)
{
    const unsigned char* Cursor = Der.data();
    return d2i_X509(nullptr, &Cursor, long(Der.size()));
}

// The context supplies the subject and issuer that some values are computed from. The "hash" key
// identifier, for one, is derived from the subject's public key, which must be set beforehand.
void AddExtension(X509* Certificate, X509* Issuer, int Nid, const char* Value)
{
    X509V3_CTX Context;
    X509V3_set_ctx(&Context, Issuer, Certificate, nullptr, nullptr, 0);
    X509_EXTENSION* Extension = X509V3_EXT_conf_nid(nullptr, &Context, Nid, Value);
    if (!Extension)
        throw std::runtime_error("extension");
    // X509_add_ext stores a copy, so the original is freed here. The -1 appends it after the
    // existing extensions.
    X509_add_ext(Certificate, Extension, -1);
    X509_EXTENSION_free(Extension);
}

} // namespace

TTestIdentity MakeTestIdentity(const TTestIdentitySpec& Spec, const TTestIdentity* Issuer)
{
    EVP_PKEY* Key = EVP_RSA_gen(unsigned(Spec.Bits));
    if (!Key)
        throw std::runtime_error("key generation failed");
    X509* Certificate = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(Certificate, 2);
    // The counter makes serial numbers differ within a run, starting at 1001. CMS identifies a
    // recipient or signer by issuer and serial number, so two people under the same CA need
    // different ones.
    static long Serial = 1000;
    ASN1_INTEGER_set(X509_get_serialNumber(Certificate), ++Serial);
    // The offset is in seconds from now: -10 days becomes -864000. A negative NotAfterDays gives a
    // certificate that has already expired.
    X509_gmtime_adj(X509_getm_notBefore(Certificate), long(Spec.NotBeforeDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(Certificate), long(Spec.NotAfterDays) * 86400);
    X509_set_pubkey(Certificate, Key);
    X509_NAME* Name = X509_get_subject_name(Certificate);
    X509_NAME_add_entry_by_txt(Name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(Spec.CommonName.c_str()), -1, -1, 0);
    if (!Spec.Email.empty())
        X509_NAME_add_entry_by_txt(Name, "emailAddress", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(Spec.Email.c_str()), -1, -1, 0);

    // Without an issuer both pointers are only aliases of the new certificate and key. With one
    // they are separate objects that must be freed.
    X509* IssuerCertificate = Issuer ? CertificateFromDer(Issuer->Certificate.Der()) : Certificate;
    EVP_PKEY* IssuerKey = Issuer ? KeyFromPem(Issuer->KeyPem) : Key;
    // For a self-signed certificate this copies its own subject, so the subject entries have to be
    // complete by now.
    X509_set_issuer_name(Certificate, X509_get_subject_name(IssuerCertificate));
    AddExtension(Certificate, IssuerCertificate, NID_basic_constraints, Spec.IsCA ? "critical,CA:TRUE" : "CA:FALSE");
    AddExtension(Certificate, IssuerCertificate, NID_subject_key_identifier, "hash");
    if (Spec.IsCA)
        AddExtension(Certificate, IssuerCertificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    else
        AddExtension(Certificate, IssuerCertificate, NID_key_usage, "digitalSignature,keyEncipherment");
    // The signature covers all the fields and extensions, so it comes last. A change made after it
    // would invalidate the certificate.
    X509_sign(Certificate, IssuerKey, EVP_sha256());

    // Encoding and parsing again through TCertificate::FromDer gives tests a certificate made by
    // the same route as one read from a file.
    TTestIdentity Result{TCertificate::FromDer([&] {
                             unsigned char* Der = nullptr;
                             const int Length = i2d_X509(Certificate, &Der);
                             TCryptBytes Bytes(Der, Der + Length);
                             OPENSSL_free(Der);
                             return Bytes;
                         }()),
                         PemOf([](BIO* Out, void* Object) { return PEM_write_bio_X509(Out, static_cast<X509*>(Object)); },
                               Certificate),
                         PemOf(
                             [](BIO* Out, void* Object) {
                                 // The null cipher leaves the key unencrypted, which lets
                                 // KeyFromPem read it back without a passphrase when this identity
                                 // acts as issuer.
                                 return PEM_write_bio_PrivateKey(Out, static_cast<EVP_PKEY*>(Object), nullptr, nullptr,
                                                                 0, nullptr, nullptr);
                             },
                             Key),
                         {}};
    // An empty passphrase is passed as null. The zeros leave the algorithms and iteration counts
    // at the library's defaults.
    PKCS12* Pfx = PKCS12_create(Spec.Passphrase.empty() ? nullptr : Spec.Passphrase.c_str(), "test", Key,
                                Certificate, nullptr, 0, 0, 0, 0, 0);
    unsigned char* PfxDer = nullptr;
    const int PfxLength = i2d_PKCS12(Pfx, &PfxDer);
    Result.Pfx.assign(PfxDer, PfxDer + PfxLength);
    OPENSSL_free(PfxDer);
    PKCS12_free(Pfx);

    // Only the rebuilt issuer objects are freed here. In the self-signed case they are the same
    // objects as the two released below, and freeing them twice would corrupt memory.
    if (Issuer) {
        X509_free(IssuerCertificate);
        EVP_PKEY_free(IssuerKey);
    }
    X509_free(Certificate);
    EVP_PKEY_free(Key);
    return Result;
}

void WriteTestFile(const std::string& FileName, const std::string& Text)
{
    // Binary mode keeps line ends exactly as given. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(FileName, std::ios::binary) << Text;
}

void WriteTestFile(const std::string& FileName, const TCryptBytes& Bytes)
{
    std::ofstream(FileName, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

TCryptBytes ReadTestFile(const std::string& FileName)
{
    std::ifstream In(FileName, std::ios::binary);
    // These iterators read raw characters and do not skip white space. A file that cannot be
    // opened gives an empty result.
    return TCryptBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

#include "CertStores.h"

// FFolder is declared before FEnv, so its path exists when the variable is set. Keys unlocked by
// an earlier test are then dropped.
TTestUserData::TTestUserData() : FEnv("XDG_DATA_HOME", FFolder.Path())
{
    ForgetUnlockedKeys();
}

TTestUserData::~TTestUserData()
{
    // The body runs before the members are destroyed, so the keys go first, then the variable's
    // guard and last the folder.
    ForgetUnlockedKeys();
}
