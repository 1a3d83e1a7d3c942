// Certificate files (.cer, DER or PEM) and PKCS#12 files (.pfx, .p12) come
// from the user's disk and from correspondents. Whatever their bytes, the
// reader gives a certificate with its facts or refuses the file with the
// layer's error; a PKCS#12 file is tried with an empty passphrase and with
// "fuzz" (the seeds' own) and is either imported whole or refused.
#include "CertStores.h"
#include "Certificates.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TTempFolder Folder;
    static TScopedEnv DataHome("XDG_DATA_HOME", Folder.Path());
    const TCryptBytes Bytes(Data, Data + Size);
    try {
        const TCertificate Certificate = TCertificate::FromFileBytes(Bytes);
        // The facts are those of the DER the certificate holds.
        const TCertificate Again = TCertificate::FromDer(Certificate.Der());
        if (Again.Thumbprint() != Certificate.Thumbprint() || Again.SubjectSimpleName() != Certificate.SubjectSimpleName())
            std::abort();
        CertificateChain(Certificate);
    } catch (const ECryptError&) {
    }
    for (const char16_t* Passphrase : {u"", u"fuzz"}) {
        try {
            const TCertificate Imported = CertStoreImportPfx(u"MY", Bytes, Passphrase);
            if (!CertStoreHasPrivateKey(u"MY", Imported.Thumbprint()))
                std::abort();
            CertStoreRemove(u"MY", Imported.Thumbprint());
        } catch (const ECryptError&) {
        }
    }
    return 0;
}
