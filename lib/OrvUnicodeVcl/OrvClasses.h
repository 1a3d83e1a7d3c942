// The Unicode layer's class module: lists of UTF-16 strings with their text
// files, a byte-string view of such a list, streams on UTF-16 file and
// resource names, a buffered reader, growable string buffers, and the check
// whether an object class is registered.
//
// Invariants:
// - A wide list owns its strings and its AnsiStrings view, never the objects
//   stored with the strings.
// - List text files are written as FF FE and UTF-16LE, every line followed by
//   CR LF; reading accepts FF FE, FE FF, EF BB BF or no mark (the conversion
//   code page).
// - Changes inside BeginUpdate/EndUpdate report themselves once: one
//   OnChanging before and one OnChange after.
// - The string buffers are zero beyond the units written, so the text ends at
//   the first U+0000 (respectively byte 0).
#pragma once

#include "Guid.h"
#include "NotifyEvent.h"
#include "Resources.h"
#include "Streams.h"
#include "Strings.h"

#include <functional>
#include <memory>
#include <vector>

class TOrvStrings;
class TAnsiStringsForWideStringsAdapter;

// The character sets of a text file, as AutoDetectCharacterSet finds them.
enum TOrvStreamCharSet { csAnsi = 0, csUnicode = 1, csUnicodeSwapped = 2, csUtf8 = 3 };

// Reads the byte-order mark at the stream's position and leaves the stream
// behind it; without a mark the result is csAnsi and the stream stays put.
TOrvStreamCharSet AutoDetectCharacterSet(TStream* Stream);
// The text from the stream's position to its end, read as a wide list's
// text file is (by its mark with DetectMark, else as UTF-16LE).
WideString ReadWideTextFromStream(TStream* Stream, bool DetectMark);

// Something that serves a wide list to other code: told to reference the list
// when attached and to release it when detached or when the list goes.
class IWideStringsAdapter {
public:
    virtual ~IWideStringsAdapter() = default;
    virtual void ReferenceStrings(TOrvStrings* Strings) = 0;
    virtual void ReleaseStrings() = 0;
};

// The abstract list of UTF-16 strings, each with an object reference.
class TOrvStrings : public TPersistent {
public:
    TOrvStrings();
    ~TOrvStrings() override;

    // A wide list is copied with its delimiter, quote character and separator;
    // a byte-string list through AnsiStrings; anything else is refused.
    void Assign(TPersistent* Source) override;

    virtual WideString Get(int Index) = 0;
    virtual int GetCapacity();
    virtual int GetCount() = 0;
    virtual TObject* GetObject(int Index);
    // Every string followed by CR LF, the last one too.
    virtual WideString GetTextStr();
    // Keeps the object stored at Index.
    virtual void Put(int Index, const WideString& S);
    virtual void PutObject(int Index, TObject* AObject);
    virtual void SetCapacity(int NewCapacity);
    // Splits at CR, LF, CR LF and U+2028, up to the first U+0000; a break at the
    // very end adds no empty line.
    virtual void SetTextStr(const WideString& Value);

    virtual int Add(const WideString& S);
    virtual int AddObject(const WideString& S, TObject* AObject);
    virtual void AddStrings(TOrvStrings* Strings);
    virtual void Clear() = 0;
    virtual void Delete(int Index) = 0;
    virtual void Exchange(int Index1, int Index2);
    // A zero-terminated copy of the text (as Text) in a block from StrNewW; the
    // caller frees it with StrDisposeW.
    virtual WideChar* GetTextW();
    virtual int IndexOf(const WideString& S);
    virtual int IndexOfName(const WideString& Name);
    virtual int IndexOfObject(TObject* AObject);
    virtual void Insert(int Index, const WideString& S) = 0;
    virtual void InsertObject(int Index, const WideString& S, TObject* AObject);
    // Reads the file in whatever character set its mark names.
    virtual void LoadFromFile(const WideString& FileName);
    // Reads from the stream's position to its end; without DetectMark the
    // bytes are taken as UTF-16LE.
    virtual void LoadFromStream(TStream* Stream, bool DetectMark = true);
    virtual void Move(int CurIndex, int NewIndex);
    // Writes FF FE and the text as UTF-16LE into a file created anew.
    virtual void SaveToFile(const WideString& FileName);
    virtual void SaveToStream(TStream* Stream, bool WriteMark = true);
    // Sets the text (as SetText) from a zero-terminated text; null clears.
    virtual void SetTextW(const WideChar* Value);

    void BeginUpdate();
    void EndUpdate();
    void Append(const WideString& S) { Add(S); }
    // Same count and the same strings, compared exactly.
    bool Equals(TOrvStrings* Strings);

    int Count() { return GetCount(); }
    int Capacity() { return GetCapacity(); }
    WideString Strings(int Index) { return Get(Index); }
    TObject* Objects(int Index) { return GetObject(Index); }
    WideString Text() { return GetTextStr(); }
    void SetText(const WideString& Value) { SetTextStr(Value); }
    WideString CommaText();
    void SetCommaText(const WideString& Value);
    WideString DelimitedText();
    void SetDelimitedText(const WideString& Value);
    // The text before the first NameValueSeparator, empty when there is none.
    WideString Names(int Index);
    WideString Values(const WideString& Name);
    // A non-empty value replaces or adds "Name=Value"; an empty one deletes it.
    void SetValues(const WideString& Name, const WideString& Value);
    WideString ValueFromIndex(int Index);

    WideChar Delimiter();
    void SetDelimiter(WideChar Value);
    WideChar QuoteChar();
    void SetQuoteChar(WideChar Value);
    WideChar NameValueSeparator();
    void SetNameValueSeparator(WideChar Value);

    TAnsiStringsForWideStringsAdapter* AnsiStrings() { return FAnsiStrings.get(); }
    // The character set the last LoadFromFile found.
    TOrvStreamCharSet LastFileCharSet() const { return FLastFileCharSet; }
    void SetAdapter(std::shared_ptr<IWideStringsAdapter> Adapter);

protected:
    // Fills a byte-string list through AnsiStrings.
    void AssignTo(TPersistent* Dest) override;
    // The list's strings in form streams (defined with the form streaming).
    void DefineProperties(TFiler* Filer) override;
    // Called with true when the first BeginUpdate starts and with false when
    // the last EndUpdate ends.
    virtual void SetUpdateState(bool Updating);
    // Locale-aware and without regard to letter case.
    virtual int CompareStrings(const WideString& S1, const WideString& S2);
    int UpdateCount() const { return FUpdateCount; }
    // CompareStringW in the user's locale with Flags, as -1, 0 or 1.
    static int CompareWithFlags(const WideString& S1, const WideString& S2, Cardinal Flags);

private:
    WideString DelimitedTextWith(WideChar ADelimiter, WideChar AQuoteChar);

    enum TDefined { sdDelimiter = 1, sdQuoteChar = 2, sdNameValueSeparator = 4 };

    int FUpdateCount = 0;
    unsigned FDefined = 0;
    WideChar FDelimiter = u',';
    WideChar FQuoteChar = u'"';
    WideChar FNameValueSeparator = u'=';
    TOrvStreamCharSet FLastFileCharSet = csUnicode;
    std::shared_ptr<IWideStringsAdapter> FAdapter;
    std::unique_ptr<TAnsiStringsForWideStringsAdapter> FAnsiStrings;
};

enum TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TOrvStringList;
// Compares the items at two indexes of List: below 0, 0 or above 0.
using TOrvStringListSortCompare = std::function<int(TOrvStringList* List, int Index1, int Index2)>;

// The general list of UTF-16 strings, optionally kept sorted.
class TOrvStringList : public TOrvStrings {
public:
    ~TOrvStringList() override;

    WideString Get(int Index) override;
    int GetCapacity() override { return static_cast<int>(FList.size()); }
    int GetCount() override { return FCount; }
    TObject* GetObject(int Index) override;
    void Put(int Index, const WideString& S) override;
    void PutObject(int Index, TObject* AObject) override;
    void SetCapacity(int NewCapacity) override;

    int Add(const WideString& S) override;
    // On a sorted list an equal string is ignored (its index returned),
    // refused or accepted before the first equal one, as Duplicates says.
    int AddObject(const WideString& S, TObject* AObject) override;
    void Clear() override;
    void Delete(int Index) override;
    void Exchange(int Index1, int Index2) override;
    int IndexOf(const WideString& S) override;
    int IndexOfName(const WideString& Name) override;
    void Insert(int Index, const WideString& S) override;
    void InsertObject(int Index, const WideString& S, TObject* AObject) override;
    void Move(int CurIndex, int NewIndex) override;

    // Binary search; Index is where S is or would be inserted (before the
    // first equal string when duplicates are accepted).
    virtual bool Find(const WideString& S, int& Index);
    virtual void Sort();
    virtual void CustomSort(const TOrvStringListSortCompare& Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Raise OnChange / OnChanging while no update is open.
    virtual void Changed();
    virtual void Changing();
    virtual void InsertItem(int Index, const WideString& S, TObject* AObject);
    void SetUpdateState(bool Updating) override;
    int CompareStrings(const WideString& S1, const WideString& S2) override;

private:
    struct TOrvStringItem {
        WideString FString;
        TObject* FObject = nullptr;
    };

    void CheckIndex(int Index);
    void Grow();
    void ExchangeItems(int Index1, int Index2);
    void QuickSort(int L, int R, const TOrvStringListSortCompare& Compare);

    // Sized to the capacity; the first FCount entries are the items.
    std::vector<TOrvStringItem> FList;
    int FCount = 0;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
};

// A byte-string list of the class library whose streams take a code page.
class TAnsiStrings : public TStrings {
public:
    // In the system code page.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    virtual void LoadFromStreamEx(TStream* Stream, Cardinal CodePage) = 0;
    virtual void SaveToStreamEx(TStream* Stream, Cardinal CodePage) = 0;
    // Writes the text into a file created anew on a UTF-16 name.
    void SaveToFile(const WideString& FileName);
};

// The byte-string view of a wide list: every string converted through the
// adapter's code page (0: the conversion code page at the moment of use).
class TAnsiStringsForWideStringsAdapter : public TAnsiStrings {
public:
    TAnsiStringsForWideStringsAdapter(TOrvStrings* WideStrings, Cardinal AdapterCodePage = 0);

    AnsiString Get(int Index) override;
    void Put(int Index, const AnsiString& S) override;
    TObject* GetObject(int Index) override;
    void PutObject(int Index, TObject* AObject) override;
    int GetCount() override;
    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const AnsiString& S) override;
    void LoadFromStreamEx(TStream* Stream, Cardinal CodePage) override;
    void SaveToStreamEx(TStream* Stream, Cardinal CodePage) override;

protected:
    void SetUpdateState(bool Updating) override;

private:
    Cardinal AdapterCodePage() const;

    TOrvStrings* FWideStrings;
    Cardinal FAdapterCodePage;
};

// A stream on a file with a UTF-16 name. Mode fmCreate creates the file anew;
// any other mode opens it (access in the low two bits, sharing in bits 4 to 7).
// Raises EFCreateError "Cannot create file %s" or EFOpenError "Cannot open
// file %s".
class TOrvFileStream : public THandleStream {
public:
    TOrvFileStream(const WideString& FileName, Word Mode);
    ~TOrvFileStream() override;
};

// A memory stream that loads and saves files with UTF-16 names.
class TOrvMemoryStream : public TMemoryStream {
public:
    // Reads the whole file, shutting out writers while it reads.
    void LoadFromFile(const WideString& FileName);
    // Writes the whole stream into a file created anew.
    void SaveToFile(const WideString& FileName);
};

// A read-only stream over a resource of a module. Raises EResNotFound
// "Resource %s not found" when the module has no such resource.
class TOrvResourceStream : public TCustomMemoryStream {
public:
    TOrvResourceStream(HINSTANCE Instance, const WideString& ResName, TResourceId ResType);
    ~TOrvResourceStream() override;

    // Raises EStreamError: a resource cannot be written.
    int Write(const void* Buffer, int Count) override;
    // Writes the resource's bytes into a file created anew.
    void SaveToFile(const WideString& FileName);

private:
    HGLOBAL FResource = nullptr;
};

// A read-only stream that reads another stream (not owned) a buffer at a time.
// The size is taken at creation; the position may be set anywhere.
class TBufferedStreamReader : public TStream {
public:
    // A buffer below 1 byte is taken as 1 byte.
    TBufferedStreamReader(TStream* Stream, int BufferSize);

    int Read(void* Buffer, int Count) override;
    // Raises EOrvInternalError: the reader never writes.
    int Write(const void* Buffer, int Count) override;
    Int64 Seek(Int64 Offset, Word Origin) override;

private:
    // Reads a buffer's worth from At into the window.
    void Refill(Int64 At);

    TStream* FStream;
    Int64 FStreamSize;
    std::vector<Byte> FBuffer;
    // Where the window's bytes start in the stream, and how many it holds.
    Int64 FBufferStart;
    int FBufferFill = 0;
    Int64 FPosition = 0;
};

// Whether the class is registered with a server that is present: it has a
// programmatic identifier, and the default value of "InProcServer32" (or,
// when that is empty, of "InProcServer") under
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{ClassID} names an existing file.
bool ClassIsRegistered(const CLSID& ClassID);

// Binary search over a list sorted by Compare(item, Target) (below 0, 0, above
// 0). Index is the position of the item equal to Target, or where it would go.
template <typename Item, typename Target, typename Compare>
bool FindSortedListByTarget(const std::vector<Item>& List, Compare&& CompareItem, const Target& ATarget,
                            int& Index)
{
    bool found = false;
    int l = 0;
    int h = static_cast<int>(List.size()) - 1;
    while (l <= h) {
        const int i = (l + h) / 2;
        const int c = CompareItem(List[i], ATarget);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                l = i;
            }
        }
    }
    Index = l;
    return found;
}

// A UTF-16 text built one piece at a time without reallocating for every unit.
class TBufferedWideString : public TObject {
public:
    // Forgets the text but keeps the buffer's size.
    void Clear();
    void AddChar(WideChar C);
    void AddString(WideStringView S);
    // Adds at most Count units of P, stopping at a U+0000.
    void AddBuffer(const WideChar* P, int Count);
    // The text up to the first U+0000.
    WideString Value() const;
    WideChar* BuffPtr() { return FBuffer.data(); }

private:
    WideString FBuffer;
    int FCount = 0;
};

// The same for byte texts; AddString copies a whole text in one move.
class TBufferedAnsiString : public TObject {
public:
    void Clear();
    void AddChar(AnsiChar C);
    void AddString(std::string_view S);
    AnsiString Value() const;

private:
    AnsiString FBuffer;
    int FCount = 0;
};
