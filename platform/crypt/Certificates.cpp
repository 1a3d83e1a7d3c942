/*
 * Turns certificate bytes into immutable TCertificate values and maps them to and from OpenSSL's
 * X509 objects. DER input is parsed directly, while PEM input is parsed and re-encoded to DER.
 * Both routes end in TCertificate::FromHandle, which reads all the facts once and stores them
 * beside the parsed object. That object is reference counted: each owner, whether handle, smart
 * pointer or stack, holds a reference of its own and drops it when it goes. Failures leave through
 * RaiseCryptError, which also empties OpenSSL's error queue so that one failure's reason does not
 * colour the next.
 */
#include "CryptInternals.h"

#include "UnicodeText.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>

void TX509Free::operator()(X509* P) const
{
    X509_free(P);
}

void TPKeyFree::operator()(EVP_PKEY* P) const
{
    EVP_PKEY_free(P);
}

// Drops one reference per element as well as the list itself, so it suits only stacks that own
// their elements. A stack of borrowed certificates needs sk_X509_free instead.
void TX509StackFree::operator()(STACK_OF(X509) * P) const
{
    sk_X509_pop_free(P, X509_free);
}

void ClearCryptErrors()
{
    ERR_clear_error();
}

// Appends the reason of the newest queue entry in brackets. With an empty queue, or a code that
// has no reason string, Message comes back unchanged. The queue is emptied in either case.
WideString TakeCryptErrorText(const WideString& Message)
{
    unsigned long Code = ERR_peek_last_error();
    WideString Text = Message;
    if (Code != 0) {
        if (const char* Reason = ERR_reason_error_string(Code))
            Text += u" (" + Utf8ToUtf16(Reason) + u")";
    }
    ERR_clear_error();
    return Text;
}

void RaiseCryptError(const WideString& Message)
{
    throw ECryptError(TakeCryptErrorText(Message));
}

namespace {

// UTC as the local date-time of that moment.
TDateTime LocalDateTimeOf(const ASN1_TIME* Time)
{
    std::tm Utc{};
    if (!Time || ASN1_TIME_to_tm(Time, &Utc) != 1)
        return 0;
    const std::time_t Moment = timegm(&Utc);
    std::tm Local{};
    localtime_r(&Moment, &Local);
    // Reading the local clock fields back as if they were UTC adds the zone offset to the count.
    // In a zone two hours ahead, noon UTC on 2 January 1970 becomes 14:00, so 136800 seconds, and
    // the result is 1.5833 + 25569 = 25570.5833. 25569 is the day number of 1 January 1970.
    const std::time_t LocalSeconds = timegm(&Local);
    return static_cast<double>(LocalSeconds) / 86400.0 + 25569.0;
}

WideString EntryText(const X509_NAME* Name, int Nid)
{
    // The -1 starts the search before the first entry, so the first attribute of this kind wins
    // when a name repeats it.
    const int Index = X509_NAME_get_index_by_NID(Name, Nid, -1);
    if (Index < 0)
        return {};
    const ASN1_STRING* Data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(Name, Index));
    unsigned char* Utf8 = nullptr;
    const int Length = ASN1_STRING_to_UTF8(&Utf8, Data);
    if (Length < 0)
        return {};
    WideString Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Utf8), std::size_t(Length)));
    OPENSSL_free(Utf8);
    return Text;
}

WideString SimpleName(const X509_NAME* Name)
{
    // The order of the list is the order of preference. An attribute that is present but empty is
    // passed over just like a missing one.
    for (int Nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress})
        if (WideString Text = EntryText(Name, Nid); !Text.empty())
            return Text;
    return {};
}

WideString AlternativeEmail(X509* Certificate)
{
    auto* Names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(Certificate, NID_subject_alt_name, nullptr, nullptr));
    if (!Names)
        return {};
    WideString Email;
    // The loop ends at the first non-empty address, and other kinds of alternative name are
    // skipped.
    for (int Index = 0; Index < sk_GENERAL_NAME_num(Names) && Email.empty(); ++Index) {
        const GENERAL_NAME* Name = sk_GENERAL_NAME_value(Names, Index);
        if (Name->type == GEN_EMAIL) {
            const ASN1_IA5STRING* Text = Name->d.rfc822Name;
            Email = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(ASN1_STRING_get0_data(Text)),
                                                 std::size_t(ASN1_STRING_length(Text))));
        }
    }
    GENERAL_NAMES_free(Names);
    return Email;
}

WideString HexOf(const unsigned char* Bytes, std::size_t Count)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    WideString Text;
    for (std::size_t Index = 0; Index < Count; ++Index) {
        // The high half of the byte goes first: 0xAF gives index 10, "A", then index 15, "F".
        Text.push_back(Digits[Bytes[Index] >> 4]);
        Text.push_back(Digits[Bytes[Index] & 15]);
    }
    return Text;
}

} // namespace

// Takes over one reference to the X509 and drops it on destruction. Copying is deleted because two
// handles would then drop the same reference twice.
struct TCertificateHandle {
    explicit TCertificateHandle(X509* Parsed) : X(Parsed) {}
    ~TCertificateHandle() { X509_free(X); }
    TCertificateHandle(const TCertificateHandle&) = delete;
    TCertificateHandle& operator=(const TCertificateHandle&) = delete;
    X509* X;
};

TX509Ptr ToX509(const TCertificate& Certificate)
{
    X509* Parsed = Certificate.Handle()->X;
    // The returned pointer frees its own reference, so it may outlive the certificate it came
    // from.
    X509_up_ref(Parsed);
    return TX509Ptr(Parsed);
}

TCertificate FromX509(X509* Certificate)
{
    unsigned char* Der = nullptr;
    const int Length = i2d_X509(Certificate, &Der);
    if (Length <= 0)
        RaiseCryptError(u"The certificate could not be encoded.");
    TCryptBytes Bytes(Der, Der + Length);
    OPENSSL_free(Der);
    // The new handle will drop a reference, so one is added here and the caller keeps its own. It
    // is taken only after encoding succeeded, so the failure path has nothing to undo.
    X509_up_ref(Certificate);
    return TCertificate::FromHandle(std::make_shared<const TCertificateHandle>(Certificate), std::move(Bytes));
}

TX509StackPtr NewX509Stack(const std::vector<TCertificate>& Certificates)
{
    TX509StackPtr Stack(sk_X509_new_null());
    // release() hands each new reference to the stack, whose deleter drops it later.
    for (const TCertificate& Certificate : Certificates)
        sk_X509_push(Stack.get(), ToX509(Certificate).release());
    return Stack;
}

TCertificate TCertificate::FromDer(const TCryptBytes& Der)
{
    const unsigned char* Cursor = Der.data();
    TX509Ptr Parsed(d2i_X509(nullptr, &Cursor, long(Der.size())));
    // The parser leaves Cursor behind the last byte it used. A valid certificate followed by even
    // one extra byte is therefore refused.
    if (!Parsed || Cursor != Der.data() + Der.size())
        RaiseCryptError(u"The data is not a certificate.");
    return FromHandle(std::make_shared<const TCertificateHandle>(Parsed.release()), Der);
}

TCertificate TCertificate::FromHandle(std::shared_ptr<const TCertificateHandle> Handle, TCryptBytes Der)
{
    // The raw pointer is read before Handle is moved away, and it stays valid because
    // Result.FHandle keeps the object alive.
    X509* X = Handle->X;
    TCertificate Result;
    Result.FHandle = std::move(Handle);
    Result.FDer = std::move(Der);
    unsigned char Hash[SHA_DIGEST_LENGTH];
    SHA1(Result.FDer.data(), Result.FDer.size(), Hash);
    Result.FThumbprint = HexOf(Hash, sizeof Hash);
    const X509_NAME* Subject = X509_get_subject_name(X);
    const X509_NAME* Issuer = X509_get_issuer_name(X);
    Result.FSubjectEmail = EntryText(Subject, NID_pkcs9_emailAddress);
    if (Result.FSubjectEmail.empty())
        Result.FSubjectEmail = AlternativeEmail(X);
    Result.FSubjectSimpleName = SimpleName(Subject);
    Result.FIssuerSimpleName = SimpleName(Issuer);
    Result.FValidFrom = LocalDateTimeOf(X509_get0_notBefore(X));
    Result.FValidTo = LocalDateTimeOf(X509_get0_notAfter(X));
    // When the key cannot be decoded, the size stays 0 and the certificate is still made.
    if (const EVP_PKEY* Key = X509_get0_pubkey(X))
        Result.FPublicKeyBits = EVP_PKEY_get_bits(Key);
    Result.FSelfIssued = X509_NAME_cmp(Subject, Issuer) == 0;
    // Optional facts that could not be read may have left entries in the queue, which a later
    // error text would otherwise quote.
    ClearCryptErrors();
    return Result;
}

TCertificate TCertificate::FromFileBytes(const TCryptBytes& Bytes)
{
    static constexpr std::string_view PemMark = "-----BEGIN CERTIFICATE-----";
    const std::string_view Text(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    // Without the PEM mark anywhere in the bytes, they must be one DER certificate.
    if (Text.find(PemMark) == std::string_view::npos)
        return FromDer(Bytes);
    BIO* Source = BIO_new_mem_buf(Bytes.data(), int(Bytes.size()));
    TX509Ptr Parsed(PEM_read_bio_X509(Source, nullptr, nullptr, nullptr));
    BIO_free(Source);
    if (!Parsed)
        RaiseCryptError(u"The data is not a certificate.");
    // FromX509 takes its own reference and encodes to DER, so the thumbprint covers the DER form
    // and not the PEM text.
    return FromX509(Parsed.get());
}
