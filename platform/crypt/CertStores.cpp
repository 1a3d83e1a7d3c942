/*
 * Keeps certificate stores as folders of files and answers from them: lists, searches, private
 * keys and chain checks. Functions that change a store work on the folder itself (Entries,
 * NextStem, WritePrivateFile) and drop its cached snapshot, while CertStoreList, CertStoreFind and
 * CertStoreHasPrivateKey go through Snapshot, which reads the folder again when its stamp differs.
 * Verify joins TrustedRoots, built from the system's roots and the "Root" snapshot, with the "CA"
 * snapshot and the caller's extras. Unlocked keys and the passphrase provider share a mutex of
 * their own, apart from the one for snapshots.
 */
#include "CertStores.h"

#include "Clock.h"
#include "CryptInternals.h"
#include "KnownFolders.h"
#include "UnicodeText.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Folds a to z only, whatever the locale, which is enough for the hexadecimal digits of a
// thumbprint.
WideString UpperAscii(WideStringView Text)
{
    WideString Result(Text);
    for (WideChar& C : Result)
        if (C >= u'a' && C <= u'z')
            C = WideChar(C - 32);
    return Result;
}

fs::path StoreRoot()
{
    WideString AppData;
    if (!SHGetSpecialFolderPathW(AppData, CSIDL_APPDATA, true))
        throw ECryptError(u"The user's data folder is not known.");
    return fs::path(Utf16ToUtf8(AppData)) / "Orv" / "Certificates";
}

// The name becomes a path component, so only ASCII letters and digits pass: "../MY" is refused for
// its dots and slash. The empty name needs its own test, because all_of holds for an empty range
// and the result would be StoreRoot itself.
fs::path StorePath(const WideString& StoreName)
{
    if (StoreName.empty() || !std::all_of(StoreName.begin(), StoreName.end(), [](WideChar C) {
            return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9');
        }))
        throw ECryptError(u"\"" + StoreName + u"\" is not a certificate store.");
    return StoreRoot() / Utf16ToUtf8(StoreName);
}

// Works upwards until it meets a folder that exists, then creates the missing ones from the top
// down. Folders already there keep their mode; only new ones get 0700.
void CreatePrivateFolder(const fs::path& Folder)
{
    if (fs::is_directory(Folder))
        return;
    CreatePrivateFolder(Folder.parent_path());
    // EEXIST is accepted because another process may create the folder between the check above and
    // this call.
    if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw ECryptError(u"The folder \"" + Utf8ToUtf16(Folder.string()) + u"\" could not be created.");
}

// Writes all bytes to "<target>.partial" and renames that over the target, so a reader finds the
// old file or the complete new one. The temporary name does not end in ".cer", so Entries passes
// over it.
void WritePrivateFile(const fs::path& Target, const TCryptBytes& Bytes)
{
    const fs::path Temporary = Target.string() + ".partial";
    ::unlink(Temporary.c_str());
    // O_EXCL makes the open fail if the name exists, which is why a leftover from an interrupted
    // run is unlinked first. The mode is given at creation, so the file is at no moment open to
    // other users.
    const int Handle = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool Written = Handle >= 0;
    // write may take fewer bytes than offered, so Done moves on by what was taken. A count of 0 is
    // treated as failure; otherwise the loop could run for ever.
    for (std::size_t Done = 0; Written && Done < Bytes.size();) {
        const ssize_t Count = ::write(Handle, Bytes.data() + Done, Bytes.size() - Done);
        if (Count < 0 && errno == EINTR)
            continue;
        Written = Count > 0;
        Done += Written ? std::size_t(Count) : 0;
    }
    // close stands first in the condition so that it runs even after a failed write; its own error
    // also makes the file count as not written.
    if (Handle >= 0)
        Written = ::close(Handle) == 0 && Written;
    if (!Written || ::rename(Temporary.c_str(), Target.c_str()) != 0) {
        ::unlink(Temporary.c_str());
        throw ECryptError(u"The file \"" + Utf8ToUtf16(Target.string()) + u"\" could not be written.");
    }
}

// A file that cannot be opened gives an empty result, not an exception; LoadPrivateKey relies on
// this to report a key that is not installed.
TCryptBytes ReadWholeFile(const fs::path& File)
{
    TCryptBytes Bytes;
    const int Handle = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
    if (Handle < 0)
        return Bytes;
    Byte Buffer[16384];
    for (;;) {
        const ssize_t Count = ::read(Handle, Buffer, sizeof Buffer);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            break;
        Bytes.insert(Bytes.end(), Buffer, Buffer + Count);
    }
    ::close(Handle);
    return Bytes;
}

// A store entry: the certificate file's name without ".cer" ("00000003-<thumbprint>").
struct TStoreEntry {
    std::string Stem;
    WideString Thumbprint;
};

// Lists the folder by file name alone, without opening the files. A folder that does not exist
// leaves Error set and the list empty, which is how a store never written reads as empty.
std::vector<TStoreEntry> Entries(const fs::path& Folder)
{
    std::vector<TStoreEntry> Result;
    std::error_code Error;
    for (const fs::directory_entry& Item : fs::directory_iterator(Folder, Error)) {
        const std::string Name = Item.path().filename().string();
        // 8 digits, "-", 40 characters of thumbprint and ".cer" make 53 characters. The stem is
        // then 49 long, and its thumbprint starts at index 9.
        if (Name.size() != 8 + 1 + 40 + 4 || Name.compare(Name.size() - 4, 4, ".cer") != 0 || Name[8] != '-')
            continue;
        std::string Stem = Name.substr(0, Name.size() - 4);
        Result.push_back({Stem, Utf8ToUtf16(Stem.substr(9))});
    }
    // The directory gives names in no fixed order. The numbers are padded with zeros to 8 digits,
    // so sorting as text puts them in order of addition.
    std::sort(Result.begin(), Result.end(), [](const TStoreEntry& A, const TStoreEntry& B) { return A.Stem < B.Stem; });
    return Result;
}

// Numbers the new entry after the last one present, not by the count of entries: with 00000002 and
// 00000007 left, the next is 00000008, while the count would give 3 and sort the newcomer before
// an older entry.
std::string NextStem(const fs::path& Folder, const WideString& Thumbprint)
{
    const std::vector<TStoreEntry> Existing = Entries(Folder);
    const long Sequence = Existing.empty() ? 1 : std::stol(Existing.back().Stem.substr(0, 8)) + 1;
    char Number[32];
    std::snprintf(Number, sizeof Number, "%08ld", Sequence);
    return std::string(Number) + "-" + Utf16ToUtf8(Thumbprint);
}

// Only the sought thumbprint is folded to capitals, so the file names must carry capitals already.
// The pointer answered leads into List and lives no longer than it does.
const TStoreEntry* FindEntry(const std::vector<TStoreEntry>& List, const WideString& Thumbprint)
{
    const WideString Wanted = UpperAscii(Thumbprint);
    for (const TStoreEntry& Entry : List)
        if (Entry.Thumbprint == Wanted)
            return &Entry;
    return nullptr;
}

// ---- what this process has read of the stores ---------------------------------------------
//
// Reading a store means reading and parsing every certificate file, and
// judging a certificate means loading the system's trusted roots from their
// text bundle: both are kept per process. A file or folder is taken as
// unchanged while its identity, size and modification time (to the
// nanosecond) stay the same; our own writers also forget what they changed.
// A stamp younger than the file system's clock granularity may hide a second
// change in the same tick, so such a reading is used once and not kept.

struct TFileStamp {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    struct timespec Modified {};
    // The inode's change time, which moves even when a program sets the modification time back to
    // an earlier value.
    struct timespec Changed {};
    // Tells how fresh the change was when the stamp was taken. It describes the moment of looking,
    // not the file, so operator== leaves it out.
    bool Recent = false;

    bool operator==(const TFileStamp& Other) const
    {
        return Exists == Other.Exists && Device == Other.Device && Inode == Other.Inode && Size == Other.Size &&
               Modified.tv_sec == Other.Modified.tv_sec && Modified.tv_nsec == Other.Modified.tv_nsec &&
               Changed.tv_sec == Other.Changed.tv_sec && Changed.tv_nsec == Other.Changed.tv_nsec;
    }
};

// A path that is empty or cannot be read gives the default stamp. Two such stamps are equal, so a
// folder that stays missing counts as unchanged.
TFileStamp StampOf(const std::string& Path)
{
    TFileStamp Stamp;
    struct stat Info {};
    if (Path.empty() || ::stat(Path.c_str(), &Info) != 0)
        return Stamp;
    Stamp.Exists = true;
    Stamp.Device = Info.st_dev;
    Stamp.Inode = Info.st_ino;
    Stamp.Size = Info.st_size;
    Stamp.Modified = Info.st_mtim;
    Stamp.Changed = Info.st_ctim;
    struct timespec Current {};
    ::clock_gettime(CLOCK_REALTIME, &Current);
    // Seconds and nanoseconds are subtracted apart, and the second part may be negative: from
    // 99.990 s to 100.010 s is 1 - 0.98 = 0.02, which is below 0.05 and so Recent. A change time
    // ahead of the clock gives a negative age and is Recent too.
    const double Age = double(Current.tv_sec - Info.st_ctim.tv_sec) + (Current.tv_nsec - Info.st_ctim.tv_nsec) / 1e9;
    Stamp.Recent = Age < 0.05;
    return Stamp;
}

// One reading of a store folder. Once Snapshot has published it, it is shared as const, so a
// caller may go on using its copy after ForgetSnapshot or a newer reading has replaced it in the
// map.
struct TStoreSnapshot {
    TFileStamp Stamp;
    std::vector<TStoreEntry> Entries;
    // Runs parallel to Entries, not to Certificates, which is shorter when a file could not be
    // parsed.
    std::vector<bool> HasKey;
    std::vector<TCertificate> Certificates; // store order; files that are no certificate left out
    // Different for each reading that Snapshot publishes, so TrustedRoots can tell a new reading
    // of "Root" by comparing one number. Published numbers start at 1.
    unsigned long Generation = 0;
};

// Guards the map below and the generation counter. The map's key is the full folder path, so
// stores under different data folders do not mix.
std::mutex GSnapshotsMutex;
std::map<std::string, std::shared_ptr<const TStoreSnapshot>> GSnapshots;
unsigned long GNextGeneration = 1;

std::shared_ptr<const TStoreSnapshot> ReadSnapshot(const fs::path& Folder, const TFileStamp& Stamp)
{
    auto Snapshot = std::make_shared<TStoreSnapshot>();
    Snapshot->Stamp = Stamp;
    Snapshot->Entries = Entries(Folder);
    for (std::size_t Index = 0; Index < Snapshot->Entries.size(); ++Index) {
        const TStoreEntry& Entry = Snapshot->Entries[Index];
        // Recorded before the certificate is parsed, so that HasKey keeps one element per entry
        // even when FromDer throws.
        Snapshot->HasKey.push_back(fs::exists(Folder / (Entry.Stem + ".p12")));
        try {
            Snapshot->Certificates.push_back(TCertificate::FromDer(ReadWholeFile(Folder / (Entry.Stem + ".cer"))));
        } catch (const ECryptError&) {
            // Not a certificate (or damaged): it is not part of the store.
        }
    }
    return Snapshot;
}

// The store as it is now on disk.
std::shared_ptr<const TStoreSnapshot> Snapshot(const fs::path& Folder)
{
    // The stamp is taken before the folder is read. If the folder changes during the reading, the
    // kept stamp is the older one, and the next call sees the difference and reads again.
    const TFileStamp Stamp = StampOf(Folder.string());
    {
        std::lock_guard Guard(GSnapshotsMutex);
        // The Recent that counts is the one of the kept reading. A snapshot taken within 50 ms of
        // a change is therefore read once more later, and that second reading is the one that
        // stays in use.
        if (auto Found = GSnapshots.find(Folder.string());
            Found != GSnapshots.end() && Found->second->Stamp == Stamp && !Found->second->Stamp.Recent)
            return Found->second;
    }
    // Files are read and parsed without the lock, so a slow store does not hold up the others. Two
    // threads may read the same folder at once; each gets a valid snapshot and the later one stays
    // in the map.
    std::shared_ptr<const TStoreSnapshot> Fresh = ReadSnapshot(Folder, Stamp);
    std::lock_guard Guard(GSnapshotsMutex);
    const_cast<TStoreSnapshot&>(*Fresh).Generation = GNextGeneration++;
    GSnapshots[Folder.string()] = Fresh;
    return Fresh;
}

void ForgetSnapshot(const fs::path& Folder)
{
    std::lock_guard Guard(GSnapshotsMutex);
    GSnapshots.erase(Folder.string());
}

// Guards both the provider and the unlocked keys, which are looked up by the certificate's
// thumbprint.
std::mutex GKeysMutex;
TPassphraseProvider GPassphraseProvider;
std::map<WideString, TPKeyPtr> GUnlockedKeys;

struct TPkcs12Contents {
    TPKeyPtr Key;
    TX509Ptr Certificate;
    bool Opened = false;
};

// Opened tells whether the bytes were a PKCS #12 file and the passphrase fitted; both failures
// look the same to the caller. An opened file may still lack a key or a certificate, so callers
// must check those pointers too.
TPkcs12Contents OpenPkcs12(const TCryptBytes& Pfx, const char* Passphrase)
{
    TPkcs12Contents Result;
    // d2i_PKCS12 moves the pointer it is given past what it has read, hence a separate cursor.
    const unsigned char* Cursor = Pfx.data();
    PKCS12* Parsed = d2i_PKCS12(nullptr, &Cursor, long(Pfx.size()));
    if (!Parsed)
        return Result;
    EVP_PKEY* Key = nullptr;
    X509* Certificate = nullptr;
    STACK_OF(X509)* Others = nullptr;
    Result.Opened = PKCS12_parse(Parsed, Passphrase, &Key, &Certificate, &Others) == 1;
    PKCS12_free(Parsed);
    // Further certificates in the file are not used and are freed here; the key and the
    // certificate pass to the smart pointers below.
    sk_X509_pop_free(Others, X509_free);
    Result.Key.reset(Key);
    Result.Certificate.reset(Certificate);
    ERR_clear_error();
    return Result;
}

// Opens the file without a passphrase (none, or an empty one) when it has none.
TPkcs12Contents OpenPkcs12WithoutPassphrase(const TCryptBytes& Pfx)
{
    // PKCS #12 treats a missing passphrase and an empty one as different secrets, so the failure
    // of one says nothing about the other.
    TPkcs12Contents Result = OpenPkcs12(Pfx, nullptr);
    if (!Result.Opened)
        Result = OpenPkcs12(Pfx, "");
    return Result;
}

// Turns the day count of Now() into UTC seconds. A value of 25570.5 gives 129600 seconds, which
// gmtime_r splits into 2 January 1970, 12:00, without any zone shift; mktime then reads those
// fields as local time.
time_t VerificationTime()
{
    // The suite's clock gives local time; the library wants the moment.
    const double Seconds = (Now() - 25569.0) * 86400.0;
    const time_t LocalSeconds = time_t(Seconds);
    std::tm Local{};
    gmtime_r(&LocalSeconds, &Local);
    // A negative value makes mktime work out for itself whether daylight saving time applied on
    // that date.
    Local.tm_isdst = -1;
    return std::mktime(&Local);
}

struct TVerification {
    bool Valid = false;
    std::vector<TCertificate> Chain;
};

// What TrustedRoots built last, with the generation and the stamps it was built from.
struct TTrustedRoots {
    std::shared_ptr<X509_STORE> Store;
    unsigned long RootGeneration = 0;
    TFileStamp SystemFile;
    TFileStamp SystemFolder;
};

// A variable set to an empty string counts as not set.
std::string SystemTrustPath(const char* Variable, const char* Default)
{
    const char* Given = std::getenv(Variable);
    return Given && *Given ? std::string(Given) : std::string(Default);
}

// True when the environment names a bundle other than the system's own
// (many environments name the system's bundle itself, which the hashed
// folder already serves).
bool NamesOwnBundle()
{
    const char* Named = std::getenv(X509_get_default_cert_file_env());
    if (!Named || !*Named)
        return false;
    // The files are compared by device and inode, so another path or a symbolic link to the
    // system's bundle is recognised as the same file. A named file that does not exist counts as
    // an own bundle.
    const TFileStamp NamedStamp = StampOf(Named);
    const TFileStamp SystemStamp = StampOf(X509_get_default_cert_file());
    return !(NamedStamp.Exists && SystemStamp.Exists && NamedStamp.Device == SystemStamp.Device &&
             NamedStamp.Inode == SystemStamp.Inode);
}

// The system's trusted roots and the "Root" store in one library store,
// rebuilt when either changes.
std::shared_ptr<X509_STORE> TrustedRoots()
{
    static std::mutex Mutex;
    static TTrustedRoots Cached;
    const std::shared_ptr<const TStoreSnapshot> Roots = Snapshot(StorePath(u"Root"));
    const TFileStamp SystemFile =
        StampOf(SystemTrustPath(X509_get_default_cert_file_env(), X509_get_default_cert_file()));
    const TFileStamp SystemFolder =
        StampOf(SystemTrustPath(X509_get_default_cert_dir_env(), X509_get_default_cert_dir()));
    std::lock_guard Guard(Mutex);
    if (Cached.Store && Cached.RootGeneration == Roots->Generation && Cached.SystemFile == SystemFile &&
        Cached.SystemFolder == SystemFolder && !SystemFile.Recent && !SystemFolder.Recent)
        return Cached.Store;
    // Shared ownership lets a running Verify keep its store while another thread puts a newer one
    // into Cached.
    std::shared_ptr<X509_STORE> Trusted(X509_STORE_new(), X509_STORE_free);
    // The system's roots: a bundle of the user's own choosing as it is; else
    // the hashed folder, whose certificates are read one by one as a chain
    // asks for them (the system's bundle holds the same, but reading all of
    // it costs a program that checks one signature most of its time).
    const std::string Folder = SystemTrustPath(X509_get_default_cert_dir_env(), X509_get_default_cert_dir());
    if (NamesOwnBundle() || !SystemFolder.Exists)
        X509_STORE_load_file(Trusted.get(),
                             SystemTrustPath(X509_get_default_cert_file_env(), X509_get_default_cert_file()).c_str());
    else
        X509_STORE_load_path(Trusted.get(), Folder.c_str());
    // The library store takes a reference of its own, so the temporary X509 may go at the end of
    // the statement.
    for (const TCertificate& Root : Roots->Certificates)
        X509_STORE_add_cert(Trusted.get(), ToX509(Root).get());
    ERR_clear_error();
    Cached = {Trusted, Roots->Generation, SystemFile, SystemFolder};
    return Trusted;
}

// Builds and checks the chain in one pass; IsCertificateValid and CertificateChain each take one
// half of the result. Certificates from "CA" and Extra only help to link the chain: they are
// passed as untrusted, so a root among them does not make a chain valid.
TVerification Verify(const TCertificate& Certificate, const std::vector<TCertificate>& Extra)
{
    TVerification Result;
    const std::shared_ptr<X509_STORE> Trusted = TrustedRoots();
    std::vector<TCertificate> Untrusted = Snapshot(StorePath(u"CA"))->Certificates;
    Untrusted.insert(Untrusted.end(), Extra.begin(), Extra.end());
    TX509StackPtr UntrustedStack = NewX509Stack(Untrusted);
    TX509Ptr Target = ToX509(Certificate);
    X509_STORE_CTX* Context = X509_STORE_CTX_new();
    if (X509_STORE_CTX_init(Context, Trusted.get(), Target.get(), UntrustedStack.get()) == 1) {
        // Without this the library would check the validity periods against the system's time
        // instead of the suite's clock.
        X509_STORE_CTX_set_time(Context, 0, VerificationTime());
        Result.Valid = X509_verify_cert(Context) == 1;
        // Read whether or not the check succeeded, so a broken chain shows the part that was
        // found. The stack belongs to Context and must be used before Context is freed.
        if (STACK_OF(X509)* Chain = X509_STORE_CTX_get0_chain(Context))
            for (int Index = 0; Index < sk_X509_num(Chain); ++Index)
                Result.Chain.push_back(FromX509(sk_X509_value(Chain, Index)));
    }
    X509_STORE_CTX_free(Context);
    ERR_clear_error();
    // Keeps the promise that the chain starts with the certificate itself, even when the library
    // built none.
    if (Result.Chain.empty())
        Result.Chain.push_back(Certificate);
    return Result;
}

} // namespace

WideString CertStoreFolder(const WideString& StoreName)
{
    return Utf8ToUtf16(StorePath(StoreName).string()) + u"/";
}

std::vector<TCertificate> CertStoreList(const WideString& StoreName)
{
    return Snapshot(StorePath(StoreName))->Certificates;
}

// Compares with the thumbprint of the parsed certificate, not with the one in the file name as
// FindEntry does.
std::vector<TCertificate> CertStoreFind(const WideString& StoreName, const WideString& Thumbprint)
{
    std::vector<TCertificate> Result;
    const WideString Wanted = UpperAscii(Thumbprint);
    for (const TCertificate& Certificate : Snapshot(StorePath(StoreName))->Certificates)
        if (Certificate.Thumbprint() == Wanted)
            Result.push_back(Certificate);
    return Result;
}

// Looks for a duplicate in the folder itself, not in a snapshot. A certificate already present
// keeps its number and so its place in the order.
void CertStoreAdd(const WideString& StoreName, const TCertificate& Certificate)
{
    const fs::path Folder = StorePath(StoreName);
    CreatePrivateFolder(Folder);
    if (FindEntry(Entries(Folder), Certificate.Thumbprint()))
        return;
    ForgetSnapshot(Folder);
    WritePrivateFile(Folder / (NextStem(Folder, Certificate.Thumbprint()) + ".cer"), Certificate.Der());
}

void CertStoreRemove(const WideString& StoreName, const WideString& Thumbprint)
{
    const fs::path Folder = StorePath(StoreName);
    const std::vector<TStoreEntry> List = Entries(Folder);
    if (const TStoreEntry* Entry = FindEntry(List, Thumbprint)) {
        // The key file goes before the certificate: entries are found by their ".cer" file, so a
        // ".p12" left alone could no longer be reached from here. ENOENT for the certificate is
        // accepted, since another process may have removed it first.
        ForgetSnapshot(Folder);
        ::unlink((Folder / (Entry->Stem + ".p12")).c_str());
        if (::unlink((Folder / (Entry->Stem + ".cer")).c_str()) != 0 && errno != ENOENT)
            throw ECryptError(u"The certificate could not be removed from the store \"" + StoreName + u"\".");
    }
}

TCertificate CertStoreImportPfx(const WideString& StoreName, const TCryptBytes& Pfx, const WideString& Passphrase)
{
    const std::string Secret = Utf16ToUtf8(Passphrase);
    TPkcs12Contents Contents = Passphrase.empty() ? OpenPkcs12WithoutPassphrase(Pfx) : OpenPkcs12(Pfx, Secret.c_str());
    if (!Contents.Opened)
        throw ECryptError(u"The file could not be opened: it is not a PKCS #12 file or the passphrase is wrong.");
    // Everything about the file is checked before the store is touched, so a refused import
    // creates neither folder nor file.
    if (!Contents.Key || !Contents.Certificate || X509_check_private_key(Contents.Certificate.get(), Contents.Key.get()) != 1) {
        ERR_clear_error();
        throw ECryptError(u"The file holds no certificate with its private key.");
    }
    TCertificate Certificate = FromX509(Contents.Certificate.get());
    const fs::path Folder = StorePath(StoreName);
    CreatePrivateFolder(Folder);
    const std::vector<TStoreEntry> List = Entries(Folder);
    const TStoreEntry* Entry = FindEntry(List, Certificate.Thumbprint());
    // A certificate that is already there keeps its stem: one added as 00000003 gets its key as
    // 00000003 too, and only the ".p12" is written.
    const std::string Stem = Entry ? Entry->Stem : NextStem(Folder, Certificate.Thumbprint());
    ForgetSnapshot(Folder);
    // The key first: a certificate in the store without its key would look like a foreign one.
    WritePrivateFile(Folder / (Stem + ".p12"), Pfx);
    if (!Entry)
        WritePrivateFile(Folder / (Stem + ".cer"), Certificate.Der());
    return Certificate;
}

bool CertStoreHasPrivateKey(const WideString& StoreName, const WideString& Thumbprint)
{
    const std::shared_ptr<const TStoreSnapshot> Store = Snapshot(StorePath(StoreName));
    const TStoreEntry* Entry = FindEntry(Store->Entries, Thumbprint);
    // Entry points into Store->Entries, so its distance from the start is the index into HasKey.
    // Store must be held in a local variable for the pointer to stay valid.
    return Entry && Store->HasKey[std::size_t(Entry - Store->Entries.data())];
}

// Answers the key from memory if it was unlocked before, else opens the ".p12" beside the
// certificate in "MY". The provider is asked only when the file does not open without a
// passphrase.
TPKeyPtr LoadPrivateKey(const TCertificate& Certificate)
{
    std::unique_lock Guard(GKeysMutex);
    // The caller gets a reference of its own, so ForgetUnlockedKeys does not free a key that is
    // still being used.
    auto UpRef = [](EVP_PKEY* Key) {
        EVP_PKEY_up_ref(Key);
        return TPKeyPtr(Key);
    };
    if (auto Found = GUnlockedKeys.find(Certificate.Thumbprint()); Found != GUnlockedKeys.end())
        return UpRef(Found->second.get());

    const fs::path Folder = StorePath(u"MY");
    const std::vector<TStoreEntry> List = Entries(Folder);
    const TStoreEntry* Entry = FindEntry(List, Certificate.Thumbprint());
    const TCryptBytes Pfx = Entry ? ReadWholeFile(Folder / (Entry->Stem + ".p12")) : TCryptBytes();
    // Covers a certificate that is not in "MY" as well as one that was added there without a key.
    if (Pfx.empty())
        throw ECryptError(u"The private key of the Digital ID for \"" + Certificate.SubjectSimpleName() +
                          u"\" is not installed.");
    TPkcs12Contents Contents = OpenPkcs12WithoutPassphrase(Pfx);
    const WideString Subject = Certificate.SubjectEmail().empty()
                                   ? Certificate.SubjectSimpleName()
                                   : Certificate.SubjectSimpleName() + u" <" + Certificate.SubjectEmail() + u">";
    for (int Attempt = 0; !Contents.Opened; ++Attempt) {
        // Attempts 0, 1 and 2 each ask once; after the third wrong passphrase the next round ends
        // here.
        if (Attempt == 3)
            throw ECryptError(u"The passphrase of the Digital ID for \"" + Subject + u"\" was not accepted.");
        // Copied under the lock, because SetPassphraseProvider may replace the global one while
        // the lock is released for the call.
        TPassphraseProvider Provider = GPassphraseProvider;
        WideString Passphrase;
        // The provider may show a window and run a message loop: no lock meanwhile.
        Guard.unlock();
        const bool Given = Provider && Provider(Subject, Passphrase);
        Guard.lock();
        if (!Given)
            Abort();
        std::string Secret = Utf16ToUtf8(Passphrase);
        Contents = OpenPkcs12(Pfx, Secret.c_str());
        std::fill(Secret.begin(), Secret.end(), '\0');
        std::fill(Passphrase.begin(), Passphrase.end(), u'\0');
    }
    if (!Contents.Key)
        throw ECryptError(u"The Digital ID's file for \"" + Subject + u"\" holds no private key.");
    // Taken before the move, which empties Contents.Key. The map then owns the key, and the lock
    // still held keeps it there until UpRef has added the caller's reference.
    EVP_PKEY* Key = Contents.Key.get();
    GUnlockedKeys[Certificate.Thumbprint()] = std::move(Contents.Key);
    return UpRef(Key);
}

bool IsCertificateValid(const TCertificate& Certificate, const std::vector<TCertificate>& Extra)
{
    return Verify(Certificate, Extra).Valid;
}

// Also answers a chain for a certificate that is not valid, and the result is never empty; whether
// the chain may be trusted is for IsCertificateValid to say.
std::vector<TCertificate> CertificateChain(const TCertificate& Certificate, const std::vector<TCertificate>& Extra)
{
    return Verify(Certificate, Extra).Chain;
}

// Answering the previous provider lets a caller put it back when its own is no longer needed.
TPassphraseProvider SetPassphraseProvider(TPassphraseProvider Provider)
{
    std::lock_guard Guard(GKeysMutex);
    TPassphraseProvider Previous = std::move(GPassphraseProvider);
    GPassphraseProvider = std::move(Provider);
    return Previous;
}

void ForgetUnlockedKeys()
{
    std::lock_guard Guard(GKeysMutex);
    GUnlockedKeys.clear();
}
