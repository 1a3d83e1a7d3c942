// The class library's lists of byte strings, each string with an object.
//
// TStrings is the abstract list that code written for byte strings reads and
// fills; TStringList keeps its strings in memory. The objects are never owned.
// Text is every string followed by CR LF; setting it splits at CR, LF or CR LF
// and stops at a zero byte.
#pragma once

#include "Persistent.h"

#include <vector>

class TStream;

class TStrings : public TPersistent {
public:
    virtual AnsiString Get(int Index) = 0;
    virtual void Put(int Index, const AnsiString& S);
    virtual TObject* GetObject(int Index);
    virtual void PutObject(int Index, TObject* AObject);
    virtual int GetCount() = 0;

    virtual int Add(const AnsiString& S);
    virtual int AddObject(const AnsiString& S, TObject* AObject);
    virtual void AddStrings(TStrings* Strings);
    virtual void Clear() = 0;
    virtual void Delete(int Index) = 0;
    virtual void Insert(int Index, const AnsiString& S) = 0;
    virtual void InsertObject(int Index, const AnsiString& S, TObject* AObject);

    virtual AnsiString GetTextStr();
    virtual void SetTextStr(const AnsiString& Value);
    // The bytes from the stream's position to its end become the text.
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToStream(TStream* Stream);

    // A byte-string list is copied string by string with its objects.
    void Assign(TPersistent* Source) override;

    // Changes between the two calls report themselves once, at the end.
    void BeginUpdate();
    void EndUpdate();

    int Count() { return GetCount(); }
    AnsiString Strings(int Index) { return Get(Index); }
    TObject* Objects(int Index) { return GetObject(Index); }
    AnsiString Text() { return GetTextStr(); }
    void SetText(const AnsiString& Value) { SetTextStr(Value); }

protected:
    virtual void SetUpdateState(bool Updating);
    int UpdateCount() const { return FUpdateCount; }

private:
    int FUpdateCount = 0;
};

// Holds a list (anything with BeginUpdate and EndUpdate) in one update for as
// long as the guard lives, also when the work inside raises.
template <typename TList>
class TUpdateGuard {
public:
    explicit TUpdateGuard(TList* List) : FList(List) { FList->BeginUpdate(); }
    ~TUpdateGuard() { FList->EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    TList* FList;
};

// A byte-string list in memory, in the order the strings were added.
class TStringList : public TStrings {
public:
    AnsiString Get(int Index) override;
    void Put(int Index, const AnsiString& S) override;
    TObject* GetObject(int Index) override;
    void PutObject(int Index, TObject* AObject) override;
    int GetCount() override { return static_cast<int>(FItems.size()); }

    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const AnsiString& S) override;
    void InsertObject(int Index, const AnsiString& S, TObject* AObject) override;

private:
    struct TStringItem {
        AnsiString FString;
        TObject* FObject = nullptr;
    };

    void CheckIndex(int Index);

    std::vector<TStringItem> FItems;
};
