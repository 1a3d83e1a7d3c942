// Signing and enveloping a 10 MB file, and opening and verifying it again,
// with the signing tool's container code and with the openssl command-line
// tool doing the same CMS work in the same run (AES-256-CBC, SHA-256, one
// RSA-2048 signer and recipient). Prints the median of five runs of each and
// the ratios.
//
// Then one automation call as OrvZel makes it (start the server, extract a
// 100 KB signed file beside its container, end) against openssl cms -verify
// of the same container, the median of five; and 1,000 files of 2 KB, each signed and enveloped and then opened and
// verified, against a shell loop of the openssl tool (two processes per file
// and step) and against the OpenSSL library called in this process with its
// key, certificate and trusted store loaded once.
#include "CertStores.h"
#include "OrvCryptAutomation.h"
#include "OrvCryptContainer.h"
#include "OrvCrypt_TLB.h"
#include "Resources.h"
#include "UnicodeText.h"
#include "VersionResource.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// posix_spawnp takes the child's environment as an argument, and POSIX leaves it to the program to
// declare this variable. Passing it on gives the tools the variables that main sets with setenv.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts a program found on the PATH and waits for it. Anything but a normal exit with status 0
// ends the whole benchmark, so a failed command never yields a figure. At least two arguments are
// needed, because the failure message names the second one ("cms failed").
void Run(std::vector<std::string> Arguments)
{
    // These pointers lead into the strings of Arguments, which is a copy of the caller's list and
    // must stay unchanged until the child has been spawned.
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
        Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    // The tool's chatter would hide the figures.
    posix_spawn_file_actions_t Quiet;
    posix_spawn_file_actions_init(&Quiet);
    // Only descriptor 2, standard error, goes to /dev/null; standard output is still inherited.
    posix_spawn_file_actions_addopen(&Quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    int Status = 0;
    const int Error = posix_spawnp(&Pid, Argv[0], &Quiet, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Quiet);
    // The order matters: Pid is meaningful only when the spawn returned 0, and Status only after
    // waitpid succeeded.
    if (Error != 0 || waitpid(Pid, &Status, 0) < 0 ||
        !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "%s failed\n", Arguments.at(1).c_str());
        std::exit(1);
    }
}

// Runs Work five times, sorts the times and takes the middle one: 0.9, 0.5, 0.6, 0.5 and 0.7 sort
// to 0.5, 0.5, 0.6, 0.7, 0.9 and give 0.6, so one slow round does not shift the figure. Work must
// be repeatable, leaving things so that the next round can do the same job.
template <class F>
double MedianSeconds(F Work)
{
    std::vector<double> Times;
    for (int Round = 0; Round < 5; ++Round) {
        const auto Start = Clock::now();
        Work();
        Times.push_back(std::chrono::duration<double>(Clock::now() - Start).count());
    }
    std::sort(Times.begin(), Times.end());
    return Times[2];
}

// One run without a median, for the batches of small files, where the work is already repeated
// once per file.
double SecondsOf(const std::function<void()>& Work)
{
    const auto Start = Clock::now();
    Work();
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> ReadFile(const fs::path& File)
{
    std::ifstream In(File, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed before the function returns and the next
// step can read the whole file. Existing content is replaced.
void WriteFile(const fs::path& File, const unsigned char* Data, std::size_t Size)
{
    std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
}

// BIO_get_mem_data only lends a pointer into the BIO's own buffer; the copy lets the bytes outlive
// BIO_free.
std::vector<unsigned char> BioBytes(BIO* Bio)
{
    char* Data = nullptr;
    const long Length = BIO_get_mem_data(Bio, &Data);
    return std::vector<unsigned char>(Data, Data + Length);
}

// The OpenSSL library doing the same CMS work in this process, the key, the
// certificate and the trusted store loaded once.
struct TLibraryReference {
    X509* Cert = nullptr;
    EVP_PKEY* Key = nullptr;
    X509_STORE* Store = X509_STORE_new();
    // Holds a borrowed pointer to Cert, since sk_X509_push takes no reference of its own.
    STACK_OF(X509)* Recipients = sk_X509_new_null();

    TLibraryReference(const std::string& CertFile, const std::string& KeyFile)
    {
        BIO* In = BIO_new_file(CertFile.c_str(), "r");
        Cert = PEM_read_bio_X509(In, nullptr, nullptr, nullptr);
        BIO_free(In);
        In = BIO_new_file(KeyFile.c_str(), "r");
        Key = PEM_read_bio_PrivateKey(In, nullptr, nullptr, nullptr);
        BIO_free(In);
        X509_STORE_set_default_paths(Store);
        // The certificate is self-signed, so it has to be in the store itself for its chain to end
        // in something trusted. The store takes its own reference, and Cert remains to be freed by
        // the destructor.
        X509_STORE_add_cert(Store, Cert);
        sk_X509_push(Recipients, Cert);
    }
    ~TLibraryReference()
    {
        // Frees the list but not the certificate in it, which is released once, through Cert,
        // below. sk_X509_pop_free here would release it twice.
        sk_X509_free(Recipients);
        X509_STORE_free(Store);
        EVP_PKEY_free(Key);
        X509_free(Cert);
    }

    // Signs the content, writes the signed message as DER into memory, and encrypts those bytes as
    // the content of a second CMS message. The two layers are why OpenAndVerify has to parse
    // twice.
    void SignAndEnvelope(const fs::path& Source, const fs::path& Target)
    {
        const std::vector<unsigned char> Content = ReadFile(Source);
        BIO* In = BIO_new_mem_buf(Content.data(), int(Content.size()));
        // Without CMS_DETACHED the content is embedded in the message, and without CMS_PARTIAL or
        // CMS_STREAM it is read during this call, so the input can be freed straight after.
        // CMS_BINARY keeps line endings from being translated.
        CMS_ContentInfo* Signed = CMS_sign(Cert, Key, nullptr, In, CMS_BINARY);
        BIO_free(In);
        BIO* SignedDer = BIO_new(BIO_s_mem());
        i2d_CMS_bio(SignedDer, Signed);
        CMS_ContentInfo* Enveloped = CMS_encrypt(Recipients, SignedDer, EVP_aes_256_cbc(), CMS_BINARY);
        // A null pointer makes i2d_CMS_ContentInfo allocate the output buffer itself, which is
        // then released with OPENSSL_free.
        unsigned char* Der = nullptr;
        const int Length = i2d_CMS_ContentInfo(Enveloped, &Der);
        WriteFile(Target, Der, std::size_t(Length));
        OPENSSL_free(Der);
        CMS_ContentInfo_free(Enveloped);
        BIO_free(SignedDer);
        CMS_ContentInfo_free(Signed);
    }

    // Undoes SignAndEnvelope from the outside in: parse the envelope, decrypt it into memory,
    // parse the signed message found there, verify it and write out its content.
    void OpenAndVerify(const fs::path& Source, const fs::path& Target)
    {
        const std::vector<unsigned char> Message = ReadFile(Source);
        // The d2i call moves the pointer it is given past what it parsed, so it gets a separate
        // cursor.
        const unsigned char* Cursor = Message.data();
        CMS_ContentInfo* Enveloped = d2i_CMS_ContentInfo(nullptr, &Cursor, long(Message.size()));
        BIO* Decrypted = BIO_new(BIO_s_mem());
        CMS_decrypt(Enveloped, Key, Cert, nullptr, Decrypted, CMS_BINARY);
        CMS_ContentInfo* Signed = d2i_CMS_bio(Decrypted, nullptr);
        BIO* Content = BIO_new(BIO_s_mem());
        // No certificates are passed in, so the signer's is taken from the message, where CMS_sign
        // put it, and checked against Store. A failure stops the run before a time for it can be
        // printed.
        if (CMS_verify(Signed, nullptr, Store, nullptr, Content, CMS_BINARY) != 1) {
            std::fprintf(stderr, "the library reference did not verify\n");
            std::exit(1);
        }
        const std::vector<unsigned char> Bytes = BioBytes(Content);
        WriteFile(Target, Bytes.data(), Bytes.size());
        BIO_free(Content);
        CMS_ContentInfo_free(Signed);
        BIO_free(Decrypted);
        CMS_ContentInfo_free(Enveloped);
    }
};

// The whole script is one child of this process, so its time covers one shell plus the processes
// the script starts. The script must exit with a nonzero status on failure for Run to notice.
void RunShell(const std::string& Script)
{
    Run({"sh", "-c", Script});
}

} // namespace

int main()
{
    // The process id keeps simultaneous runs apart. The data and registry directories set next
    // also lie in this folder, and are set before the first certificate store or registration
    // call.
    const fs::path Folder = fs::temp_directory_path() / ("orvcrypt-bench-" + std::to_string(::getpid()));
    fs::create_directories(Folder);
    ::setenv("XDG_DATA_HOME", (Folder / "data").c_str(), 1);
    ::setenv("ORV_REGISTRY_DIR", (Folder / "registry").c_str(), 1);
    TVersionResource Version;
    Version.FileVersion[0] = 1;
    Version.FileVersion[1] = 6;
    // Static, so the registered bytes stay in place until the process ends.
    static const std::vector<Byte> Block = BuildVersionResource(Version);
    RegisterResource(HInstance, RT_VERSION, Word(1), Block);

    const std::string Cert = (Folder / "id.pem").string(), Key = (Folder / "key.pem").string();
    // One self-signed certificate serves as signer, recipient and trust anchor throughout. With
    // -nodes the key is stored unencrypted, so later openssl commands never stop to ask for a
    // passphrase.
    Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Key, "-out", Cert, "-days", "30",
         "-subj", "/CN=Bench User/emailAddress=bench@example.org"});
    const std::string Pfx = (Folder / "id.p12").string();
    Run({"openssl", "pkcs12", "-export", "-in", Cert, "-inkey", Key, "-out", Pfx, "-passout", "pass:"});
    std::ifstream PfxIn(Pfx, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const TCryptBytes PfxBytes((std::istreambuf_iterator<char>(PfxIn)), std::istreambuf_iterator<char>());
    const TCertificate Own = CertStoreImportPfx(u"MY", PfxBytes, u"");
    CertStoreAdd(u"Root", Own);
    CertStoreAdd(u"TrustedPeople", Own); // the signer question is not part of the measurement
    const TDigitalID Recipient(u"MY", Own);

    const std::size_t Size = 10 * 1024 * 1024;
    std::vector<char> Data(Size);
    // The fixed seed gives the same 10,485,760 bytes on every run, so runs can be compared.
    std::mt19937 Random(7);
    for (char& C : Data)
        C = char(Random());
    const fs::path Source = Folder / "payload.bin";
    std::ofstream(Source, std::ios::binary).write(Data.data(), std::streamsize(Size));
    const WideString SourceName = Utf8ToUtf16(Source.string());
    const WideString Container = Utf8ToUtf16((Folder / "payload.bin.orvcrypt").string());
    const WideString OutFolder = Utf8ToUtf16((Folder / "out").string());
    fs::create_directories(Folder / "out");

    // Each round writes the same container name, and the last one written is what the read
    // measurement below opens.
    const double OursWrite = MedianSeconds([&] {
        SignAndEncryptFile(SourceName, Container, BuildManifestBinaryString(u"File", SourceName, u""), &Own, &Recipient);
    });
    const double OursRead = MedianSeconds([&] {
        // Takes away the previous round's result so that each round extracts into the same state.
        // In the first round there is nothing to remove, which fs::remove accepts.
        fs::remove(Folder / "out" / "payload.bin");
        ExtractFileFromOrvCryptFile(Container, u"", true, OutFolder);
    });

    // The same content layout for the reference.
    const std::string Content = (Folder / "content.bin").string();
    {
        // The tool gets the manifest followed by the length-prefixed file as one input, so it
        // signs and encrypts the manifest too, not just the bare payload.
        const TByteArray Manifest = BinaryStringToByteArray(BuildManifestBinaryString(u"File", SourceName, u""));
        TByteArray Bytes = Manifest;
        AppendLengthPrefixedBytes(Bytes, reinterpret_cast<const Byte*>(Data.data()), Size, true);
        std::ofstream(Content, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                       std::streamsize(Bytes.size()));
    }
    // Each step reads what the one before wrote: content.bin is signed into s.der, encrypted into
    // e.der, decrypted into o.der and verified into v.bin. The read measurement therefore needs
    // the write measurement to have run first.
    const std::string Signed = (Folder / "s.der").string(), Enveloped = (Folder / "e.der").string();
    const std::string Opened = (Folder / "o.der").string(), Verified = (Folder / "v.bin").string();
    const double RefWrite = MedianSeconds([&] {
        Run({"openssl", "cms", "-sign", "-binary", "-nodetach", "-md", "sha256", "-outform", "DER", "-in", Content,
             "-signer", Cert, "-inkey", Key, "-out", Signed});
        Run({"openssl", "cms", "-encrypt", "-aes256", "-binary", "-outform", "DER", "-in", Signed, "-out", Enveloped,
             Cert});
    });
    const double RefRead = MedianSeconds([&] {
        Run({"openssl", "cms", "-decrypt", "-binary", "-inform", "DER", "-in", Enveloped, "-recip", Cert, "-inkey",
             Key, "-out", Opened});
        Run({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-in", Opened, "-CAfile", Cert, "-purpose",
             "any", "-out", Verified});
    });

    // Ratios are our time over the reference's, so above 1 means slower: 0.120 s against 0.100 s
    // prints 1.20.
    std::printf("OrvCrypt container, 10 MB file (median of 5)\n");
    std::printf("  sign and envelope:  ours %.3f s, openssl cms %.3f s, ratio %.2f\n", OursWrite, RefWrite,
                OursWrite / RefWrite);
    std::printf("  open and verify:    ours %.3f s, openssl cms %.3f s, ratio %.2f\n", OursRead, RefRead,
                OursRead / RefRead);

    // ---- many small files ----
    const int FileCount = 1000;
    const std::size_t SmallSize = 2048;
    const fs::path Small = Folder / "small", SmallOut = Folder / "small-out", SmallRef = Folder / "small-ref";
    fs::create_directories(Small);
    fs::create_directories(SmallOut);
    fs::create_directories(SmallRef);
    std::vector<fs::path> Sources;
    for (int Index = 0; Index < FileCount; ++Index) {
        Sources.push_back(Small / ("note" + std::to_string(Index) + ".txt"));
        // Each file is a 2,048-byte window starting one byte further into the random data. The
        // last, at 999, ends at 3,047, far inside the buffer.
        WriteFile(Sources.back(), reinterpret_cast<const unsigned char*>(Data.data()) + Index, SmallSize);
    }
    const WideString SmallOutName = Utf8ToUtf16(SmallOut.string());
    const double SmallOursWrite = SecondsOf([&] {
        for (const fs::path& Source : Sources) {
            const WideString Name = Utf8ToUtf16(Source.string());
            SignAndEncryptFile(Name, Name + u".orvcrypt", BuildManifestBinaryString(u"File", Name, u""), &Own,
                               &Recipient);
        }
    });
    const double SmallOursRead = SecondsOf([&] {
        for (const fs::path& Source : Sources)
            ExtractFileFromOrvCryptFile(Utf8ToUtf16(Source.string()) + u".orvcrypt", u"", true, SmallOutName);
    });

    // Built outside the timed work, so loading the key, certificate and store does not count
    // against the library.
    TLibraryReference Library(Cert, Key);
    const double SmallLibWrite = SecondsOf([&] {
        for (const fs::path& Source : Sources)
            Library.SignAndEnvelope(Source, SmallRef / (Source.filename().string() + ".lib"));
    });
    const double SmallLibRead = SecondsOf([&] {
        for (const fs::path& Source : Sources)
            Library.OpenAndVerify(SmallRef / (Source.filename().string() + ".lib"),
                                  SmallRef / (Source.filename().string() + ".libout"));
    });

    // The opening of a loop that both scripts below complete with their commands and "done". It
    // works inside small-ref, so the outputs named after $b land there. The *.txt pattern passes
    // over our containers beside the sources, because note0.txt.orvcrypt does not end in .txt.
    const std::string Loop = "cd '" + SmallRef.string() + "' && for f in '" + Small.string() + "'/*.txt; do b=$(basename \"$f\"); ";
    const double SmallShellWrite = SecondsOf([&] {
        RunShell(Loop + "openssl cms -sign -binary -nodetach -md sha256 -outform DER -in \"$f\" -signer '" + Cert +
                 "' -inkey '" + Key + "' -out \"$b.s\" && openssl cms -encrypt -aes256 -binary -outform DER -in "
                 "\"$b.s\" -out \"$b.e\" '" + Cert + "' || exit 1; done");
    });
    // Reads the .e files left by the write loop, so it has to come after it. As there, a failure
    // of either command ends the loop with status 1.
    const double SmallShellRead = SecondsOf([&] {
        RunShell(Loop + "openssl cms -decrypt -binary -inform DER -in \"$b.e\" -recip '" + Cert + "' -inkey '" + Key +
                 "' -out \"$b.o\" && openssl cms -verify -binary -inform DER -in \"$b.o\" -CAfile '" + Cert +
                 "' -purpose any -out \"$b.v\" || exit 1; done");
    });

    std::printf("OrvCrypt container, %d files of 2 KB (one run)\n", FileCount);
    std::printf("  sign and envelope:  ours %.3f s, shell loop of openssl cms %.3f s (%.2fx), "
                "OpenSSL library in-process %.3f s (%.2fx)\n",
                SmallOursWrite, SmallShellWrite, SmallOursWrite / SmallShellWrite, SmallLibWrite,
                SmallOursWrite / SmallLibWrite);
    std::printf("  open and verify:    ours %.3f s, shell loop of openssl cms %.3f s (%.2fx), "
                "OpenSSL library in-process %.3f s (%.2fx)\n",
                SmallOursRead, SmallShellRead, SmallOursRead / SmallShellRead, SmallLibRead,
                SmallOursRead / SmallLibRead);

    // ---- one automation call ----
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Registration happens once, before the timed calls to CoOrvCryptApp::Create, and is not part
    // of their figure.
    RegisterOrvCryptServer(Utf8ToUtf16(ORV_CRYPT_PROGRAM));
    const fs::path Auto = Folder / "auto";
    fs::create_directories(Auto);
    const WideString Settings = Utf8ToUtf16((Auto / "settings.ini").string());
    WriteFile(Auto / "settings.ini", reinterpret_cast<const unsigned char*>(Data.data()), 100 * 1024);
    // With no recipient the container is signed but not enveloped, which is why the reference
    // below can run cms -verify on it directly, without a decrypt step.
    SignAndEncryptFile(Settings, Settings + u".orvcrypt", BuildManifestBinaryString(u"File", Settings, u""), &Own,
                       nullptr);
    const double OursCall = MedianSeconds([&] {
        fs::remove(Auto / "settings.ini");
        std::unique_ptr<IOrvCryptApp> App = CoOrvCryptApp::Create();
        App->ExtractFileFromOrvCryptFile(Settings + u".orvcrypt", u"", false);
        // Letting go of the server is part of the call being measured, so it is done explicitly
        // inside the timed work.
        App.reset();
    });
    const double RefVerify = MedianSeconds([&] {
        Run({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-in", Utf16ToUtf8(Settings + u".orvcrypt"),
             "-CAfile", Cert, "-purpose", "any", "-out", (Auto / "verified.bin").string()});
    });
    std::printf("One automation call (start the server, extract a 100 KB signed file, end; median of 5)\n");
    std::printf("  ours %.3f s, openssl cms -verify %.3f s, ratio %.2f\n", OursCall, RefVerify, OursCall / RefVerify);
    fs::remove_all(Folder);
    return 0;
}
