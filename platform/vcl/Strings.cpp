/*
 * Builds a string list on a few primitives. TStrings makes adding, text, streaming and assignment
 * out of the virtual Get, GetCount, Clear, Delete and Insert, and TStringList supplies these over
 * a vector of string and object pairs. Bulk changes run between BeginUpdate and EndUpdate, which
 * nest by a counter and call SetUpdateState for the outermost pair.
 */
#include "Strings.h"

#include "ClassesErrors.h"
#include "Streams.h"

#include <algorithm>

void TStrings::Put(int Index, const AnsiString& S)
{
    // The object is read first because Delete drops it together with the old string.
    TObject* const object = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, object);
}

TObject* TStrings::GetObject(int)
{
    return nullptr;
}

void TStrings::PutObject(int, TObject*)
{
}

int TStrings::Add(const AnsiString& S)
{
    const int index = GetCount();
    Insert(index, S);
    return index;
}

int TStrings::AddObject(const AnsiString& S, TObject* AObject)
{
    const int index = Add(S);
    PutObject(index, AObject);
    return index;
}

void TStrings::AddStrings(TStrings* Strings)
{
    TUpdateGuard update(this);
    // The count is taken before the loop, so a list added to itself is copied once and the loop
    // ends.
    const int count = Strings->GetCount();
    for (int i = 0; i < count; ++i)
        AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::InsertObject(int Index, const AnsiString& S, TObject* AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

AnsiString TStrings::GetTextStr()
{
    const int count = GetCount();
    AnsiString result;
    for (int i = 0; i < count; ++i) {
        result += Get(i);
        result += "\r\n";
    }
    return result;
}

void TStrings::SetTextStr(const AnsiString& Value)
{
    TUpdateGuard update(this);
    Clear();
    const std::size_t end = Value.find('\0');
    const std::size_t length = end == AnsiString::npos ? Value.size() : end;
    std::size_t at = 0;
    while (at < length) {
        // Without a further break the search gives npos, and the minimum turns that into the end
        // of the text.
        const std::size_t lineEnd = std::min(Value.find_first_of("\r\n", at), length);
        Add(Value.substr(at, lineEnd - at));
        at = lineEnd;
        // CR and then LF are skipped as one break, while LF CR makes two: "a\n\rb" gives "a", ""
        // and "b".
        if (at < length && Value[at] == '\r')
            ++at;
        if (at < length && Value[at] == '\n')
            ++at;
    }
}

void TStrings::LoadFromStream(TStream* Stream)
{
    // A position past the end gives a negative size; it is raised to 0, and the list becomes
    // empty.
    const Int64 size = Stream->Size() - Stream->Position();
    AnsiString text(static_cast<std::size_t>(std::max<Int64>(size, 0)), '\0');
    Stream->ReadBuffer(text.data(), static_cast<int>(text.size()));
    SetTextStr(text);
}

void TStrings::SaveToStream(TStream* Stream)
{
    const AnsiString text = GetTextStr();
    Stream->WriteBuffer(text.data(), static_cast<int>(text.size()));
}

void TStrings::Assign(TPersistent* Source)
{
    // Copying a list onto itself would clear it first and lose everything.
    if (Source == this)
        return;
    if (auto* strings = dynamic_cast<TStrings*>(Source)) {
        TUpdateGuard update(this);
        Clear();
        AddStrings(strings);
        return;
    }
    TPersistent::Assign(Source);
}

void TStrings::BeginUpdate()
{
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool)
{
}

AnsiString TStringList::Get(int Index)
{
    CheckIndex(Index);
    return FItems[Index].FString;
}

void TStringList::Put(int Index, const AnsiString& S)
{
    CheckIndex(Index);
    FItems[Index].FString = S;
}

TObject* TStringList::GetObject(int Index)
{
    CheckIndex(Index);
    return FItems[Index].FObject;
}

void TStringList::PutObject(int Index, TObject* AObject)
{
    CheckIndex(Index);
    FItems[Index].FObject = AObject;
}

void TStringList::Clear()
{
    FItems.clear();
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
}

void TStringList::Insert(int Index, const AnsiString& S)
{
    // The base InsertObject calls Insert, so this class must keep its own InsertObject; without it
    // the two would call each other without end.
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(int Index, const AnsiString& S, TObject* AObject)
{
    // An index equal to the count is allowed and appends.
    if (Index < 0 || Index > GetCount())
        RaiseStringListError(SListIndexError, Index);
    FItems.insert(FItems.begin() + Index, TStringItem{S, AObject});
}

void TStringList::CheckIndex(int Index)
{
    if (Index < 0 || Index >= GetCount())
        RaiseStringListError(SListIndexError, Index);
}
