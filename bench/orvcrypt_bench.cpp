// Signing and enveloping a 10 MB file, and opening and verifying it again,
// with the signing tool's container code and with the openssl command-line
// tool doing the same CMS work in the same run (AES-256-CBC, SHA-256, one
// RSA-2048 signer and recipient). Prints the median of five runs of each and
// the ratios.
#include "CertStores.h"
#include "OrvCryptContainer.h"
#include "Resources.h"
#include "UnicodeText.h"
#include "VersionResource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Run(std::vector<std::string> Arguments)
{
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
        Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    // The tool's chatter would hide the figures.
    posix_spawn_file_actions_t Quiet;
    posix_spawn_file_actions_init(&Quiet);
    posix_spawn_file_actions_addopen(&Quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    int Status = 0;
    const int Error = posix_spawnp(&Pid, Argv[0], &Quiet, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Quiet);
    if (Error != 0 || waitpid(Pid, &Status, 0) < 0 ||
        !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "%s failed\n", Arguments.at(1).c_str());
        std::exit(1);
    }
}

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

} // namespace

int main()
{
    const fs::path Folder = fs::temp_directory_path() / ("orvcrypt-bench-" + std::to_string(::getpid()));
    fs::create_directories(Folder);
    ::setenv("XDG_DATA_HOME", (Folder / "data").c_str(), 1);
    ::setenv("ORV_REGISTRY_DIR", (Folder / "registry").c_str(), 1);
    TVersionResource Version;
    Version.FileVersion[0] = 1;
    Version.FileVersion[1] = 6;
    static const std::vector<Byte> Block = BuildVersionResource(Version);
    RegisterResource(HInstance, RT_VERSION, Word(1), Block);

    const std::string Cert = (Folder / "id.pem").string(), Key = (Folder / "key.pem").string();
    Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Key, "-out", Cert, "-days", "30",
         "-subj", "/CN=Bench User/emailAddress=bench@example.org"});
    const std::string Pfx = (Folder / "id.p12").string();
    Run({"openssl", "pkcs12", "-export", "-in", Cert, "-inkey", Key, "-out", Pfx, "-passout", "pass:"});
    std::ifstream PfxIn(Pfx, std::ios::binary);
    const TCryptBytes PfxBytes((std::istreambuf_iterator<char>(PfxIn)), std::istreambuf_iterator<char>());
    const TCertificate Own = CertStoreImportPfx(u"MY", PfxBytes, u"");
    CertStoreAdd(u"Root", Own);
    CertStoreAdd(u"TrustedPeople", Own); // the signer question is not part of the measurement
    const TDigitalID Recipient(u"MY", Own);

    const std::size_t Size = 10 * 1024 * 1024;
    std::vector<char> Data(Size);
    std::mt19937 Random(7);
    for (char& C : Data)
        C = char(Random());
    const fs::path Source = Folder / "payload.bin";
    std::ofstream(Source, std::ios::binary).write(Data.data(), std::streamsize(Size));
    const WideString SourceName = Utf8ToUtf16(Source.string());
    const WideString Container = Utf8ToUtf16((Folder / "payload.bin.orvcrypt").string());
    const WideString OutFolder = Utf8ToUtf16((Folder / "out").string());
    fs::create_directories(Folder / "out");

    const double OursWrite = MedianSeconds([&] {
        SignAndEncryptFile(SourceName, Container, BuildManifestBinaryString(u"File", SourceName, u""), &Own, &Recipient);
    });
    const double OursRead = MedianSeconds([&] {
        fs::remove(Folder / "out" / "payload.bin");
        ExtractFileFromOrvCryptFile(Container, u"", true, OutFolder);
    });

    // The same content layout for the reference.
    const std::string Content = (Folder / "content.bin").string();
    {
        const TByteArray Manifest = BinaryStringToByteArray(BuildManifestBinaryString(u"File", SourceName, u""));
        TByteArray Bytes = Manifest;
        AppendLengthPrefixedBytes(Bytes, reinterpret_cast<const Byte*>(Data.data()), Size, true);
        std::ofstream(Content, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                       std::streamsize(Bytes.size()));
    }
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

    std::printf("OrvCrypt container, 10 MB file (median of 5)\n");
    std::printf("  sign and envelope:  ours %.3f s, openssl cms %.3f s, ratio %.2f\n", OursWrite, RefWrite,
                OursWrite / RefWrite);
    std::printf("  open and verify:    ours %.3f s, openssl cms %.3f s, ratio %.2f\n", OursRead, RefRead,
                OursRead / RefRead);
    fs::remove_all(Folder);
    return 0;
}
