// TOrvStrings: the operations every wide list shares, written in terms of the
// few that each kind of list provides (Get, GetCount, Clear, Delete, Insert).
#include "OrvClasses.h"

#include "OrvSysUtils.h"
#include "WinNls.h"

// The list is still being built when the view receives its pointer; that works because the view's
// constructor only stores it.
TOrvStrings::TOrvStrings()
    : FAnsiStrings(std::make_unique<TAnsiStringsForWideStringsAdapter>(this))
{
}

TOrvStrings::~TOrvStrings()
{
    // The adapter may still look at the list while releasing it, so it goes
    // before the byte-string view.
    SetAdapter(nullptr);
}

void TOrvStrings::Assign(TPersistent* Source)
{
    // Copying a list onto itself would clear it first and lose everything.
    if (Source == this)
        return;
    if (auto* strings = dynamic_cast<TOrvStrings*>(Source)) {
        TUpdateGuard update(this);
        Clear();
        // Copied together with the three characters, so one that was never set in the source stays
        // unset here and gets its default when first read.
        FDefined = strings->FDefined;
        FNameValueSeparator = strings->FNameValueSeparator;
        FQuoteChar = strings->FQuoteChar;
        FDelimiter = strings->FDelimiter;
        AddStrings(strings);
        return;
    }
    if (auto* strings = dynamic_cast<TStrings*>(Source)) {
        // A byte-string source is taken in through the view, which converts each string and stores
        // it in this list.
        FAnsiStrings->Assign(strings);
        return;
    }
    TPersistent::Assign(Source);
}

void TOrvStrings::AssignTo(TPersistent* Dest)
{
    if (auto* strings = dynamic_cast<TStrings*>(Dest)) {
        // The other direction: the target copies from the view and so receives converted strings.
        strings->Assign(FAnsiStrings.get());
        return;
    }
    TPersistent::AssignTo(Dest);
}

int TOrvStrings::GetCapacity()
{
    return GetCount();
}

// Objects are not kept at this level: this gives null and PutObject does nothing. A list that
// stores objects has to override both.
TObject* TOrvStrings::GetObject(int)
{
    return nullptr;
}

WideString TOrvStrings::GetTextStr()
{
    const int count = GetCount();
    // The first pass only adds up the lengths, two units more for each line's CR LF, so the second
    // can append without reallocating: a and b need six units.
    std::size_t length = 0;
    for (int i = 0; i < count; ++i)
        length += Get(i).size() + 2;
    WideString result;
    result.reserve(length);
    for (int i = 0; i < count; ++i) {
        result += Get(i);
        result += u"\r\n";
    }
    return result;
}

void TOrvStrings::Put(int Index, const WideString& S)
{
    // Fetched before Delete, which removes the object along with the string.
    TObject* const object = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, object);
}

void TOrvStrings::PutObject(int, TObject*)
{
}

void TOrvStrings::SetCapacity(int)
{
}

// Replaces all lines by those of the text. CR, LF, CR LF and U+2028 each end a line, and a break
// at the very end adds no empty line, so text from GetTextStr gives the same number of lines back
// if none contains a break. For a, CR LF, LF, b the lines are a, an empty one and b.
void TOrvStrings::SetTextStr(const WideString& Value)
{
    constexpr WideChar LineSeparator = u'\u2028';
    TUpdateGuard update(this);
    Clear();
    // Reading stops at the first U+0000; what follows it is dropped.
    const WideChar* p = Value.c_str();
    while (*p != u'\0') {
        const WideChar* start = p;
        while (*p != u'\0' && *p != u'\n' && *p != u'\r' && *p != LineSeparator)
            ++p;
        Add(WideString(start, p));
        // CR is tested before LF, so that a CR LF pair is passed as one break.
        if (*p == u'\r')
            ++p;
        if (*p == u'\n')
            ++p;
        if (*p == LineSeparator)
            ++p;
    }
}

WideChar* TOrvStrings::GetTextW()
{
    return StrNewW(GetTextStr().c_str());
}

void TOrvStrings::SetTextW(const WideChar* Value)
{
    // A null pointer counts as empty text and clears the list.
    SetTextStr(Value ? WideString(Value) : WideString());
}

int TOrvStrings::Add(const WideString& S)
{
    const int index = GetCount();
    Insert(index, S);
    return index;
}

int TOrvStrings::AddObject(const WideString& S, TObject* AObject)
{
    const int index = Add(S);
    // Uses the index that Add returned, since an overriding Add may place the string elsewhere
    // than at the end.
    PutObject(index, AObject);
    return index;
}

void TOrvStrings::AddStrings(TOrvStrings* Strings)
{
    TUpdateGuard update(this);
    // The count is fixed before the loop, so a list added to itself stops after its original items
    // instead of following its own growth.
    const int count = Strings->GetCount();
    for (int i = 0; i < count; ++i)
        AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TOrvStrings::Exchange(int Index1, int Index2)
{
    TUpdateGuard update(this);
    // Both parts of the first item are saved up front, because the next Put overwrites its string.
    TObject* const object = GetObject(Index1);
    const WideString s = Get(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s);
    PutObject(Index2, object);
}

int TOrvStrings::IndexOf(const WideString& S)
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

// Finds the first entry whose part before the first separator equals the name. Entries without a
// separator are passed over, even if their whole text matches.
int TOrvStrings::IndexOfName(const WideString& Name)
{
    const WideChar separator = NameValueSeparator();
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const WideString s = Get(i);
        const std::size_t at = s.find(separator);
        if (at != WideString::npos && CompareStrings(s.substr(0, at), Name) == 0)
            return i;
    }
    return -1;
}

// Compares pointers only; null finds the first item that has no object.
int TOrvStrings::IndexOfObject(TObject* AObject)
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

void TOrvStrings::InsertObject(int Index, const WideString& S, TObject* AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TOrvStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    TUpdateGuard update(this);
    TObject* const object = GetObject(CurIndex);
    const WideString s = Get(CurIndex);
    Delete(CurIndex);
    // NewIndex counts in the list without the item, which is also where the item ends up: moving 0
    // to 2 in a, b, c leaves b, c and then b, c, a.
    InsertObject(NewIndex, s, object);
}

// Updates may be nested: only the outermost pair reaches SetUpdateState, and each call needs its
// EndUpdate. The state is set while the count is still zero, which lets the list send its opening
// event.
void TOrvStrings::BeginUpdate()
{
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TOrvStrings::EndUpdate()
{
    // Lowered first, so that the closing event is not held back by the count.
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

bool TOrvStrings::Equals(TOrvStrings* Strings)
{
    const int count = GetCount();
    if (count != Strings->GetCount())
        return false;
    // Compares exactly, unlike IndexOf, which ignores case here. Objects are not compared.
    for (int i = 0; i < count; ++i)
        if (Get(i) != Strings->Get(i))
            return false;
    return true;
}

WideString TOrvStrings::CommaText()
{
    // The list's own delimiter and quote character stay as they are.
    return DelimitedTextWith(u',', u'"');
}

void TOrvStrings::SetCommaText(const WideString& Value)
{
    // Unlike reading CommaText, this changes the list's own delimiter and quote character, and
    // they stay changed afterwards.
    SetDelimiter(u',');
    SetQuoteChar(u'"');
    SetDelimitedText(Value);
}

WideString TOrvStrings::DelimitedText()
{
    return DelimitedTextWith(Delimiter(), QuoteChar());
}

WideString TOrvStrings::DelimitedTextWith(WideChar ADelimiter, WideChar AQuoteChar)
{
    const int count = GetCount();
    // A single empty string is written as two quote characters; with nothing written it would look
    // like an empty list.
    if (count == 1 && Get(0).empty())
        return WideString(2, AQuoteChar);
    WideString result;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            result += ADelimiter;
        const WideString s = Get(i);
        // Only the characters before a U+0000 decide whether to quote.
        const WideChar* p = s.c_str();
        // Stops early at a blank, a control character, a quote character or the delimiter, and
        // then the string is quoted: ab stays as it is, while a b gets quotes.
        while (*p > u' ' && *p != AQuoteChar && *p != ADelimiter)
            ++p;
        result += *p != u'\0' ? WideQuotedStr(s, AQuoteChar) : s;
    }
    return result;
}

// Splits at delimiters and also at blanks outside quotes, so a b gives two strings. With the
// defaults, the text a, "b c", gives a, then b c, then an empty string for the comma at the end.
void TOrvStrings::SetDelimitedText(const WideString& Value)
{
    const WideChar quoteChar = QuoteChar();
    const WideChar delimiter = Delimiter();
    // Zero is not a blank, so the loops that skip blanks stop at the end of the text.
    const auto isBlank = [](WideChar c) { return c >= 1 && c <= u' '; };
    TUpdateGuard update(this);
    Clear();
    const WideChar* p = Value.c_str();
    while (isBlank(*p))
        ++p;
    while (*p != u'\0') {
        if (*p == quoteChar) {
            Add(WideExtractQuotedStr(p, quoteChar));
        } else {
            const WideChar* start = p;
            while (*p > u' ' && *p != delimiter)
                ++p;
            Add(WideString(start, p));
        }
        while (isBlank(*p))
            ++p;
        if (*p == delimiter) {
            // Nothing follows this delimiter, so the main loop would end without adding the empty
            // string behind it.
            if (p[1] == u'\0')
                Add(WideString());
            do
                ++p;
            while (isBlank(*p));
        }
    }
}

WideString TOrvStrings::Names(int Index)
{
    const WideString s = Get(Index);
    const std::size_t at = s.find(NameValueSeparator());
    return at == WideString::npos ? WideString() : s.substr(0, at);
}

WideString TOrvStrings::Values(const WideString& Name)
{
    const int index = IndexOfName(Name);
    // A missing name and an entry with nothing after its separator both give an empty string;
    // IndexOfName tells them apart.
    return index >= 0 ? ValueFromIndex(index) : WideString();
}

void TOrvStrings::SetValues(const WideString& Name, const WideString& Value)
{
    const int index = IndexOfName(Name);
    if (!Value.empty()) {
        // A new name is added whole, so a sorted list takes it in its place.
        if (index < 0)
            Add(Name + NameValueSeparator() + Value);
        else
            Put(index, Name + NameValueSeparator() + Value);
    } else if (index >= 0) {
        // An empty value removes the entry, so no name is left with nothing behind its separator.
        Delete(index);
    }
}

WideString TOrvStrings::ValueFromIndex(int Index)
{
    // Accepts the -1 of a failed search; an index past the end is left to Get.
    if (Index < 0)
        return WideString();
    // A string without a separator has no value (not its text less one character).
    const WideString s = Get(Index);
    const std::size_t at = s.find(NameValueSeparator());
    // Splits at the first separator only: a=b=c has the value b=c.
    return at == WideString::npos ? WideString() : s.substr(at + 1);
}

WideChar TOrvStrings::Delimiter()
{
    // The default is stored on the first read, which also marks the delimiter as set. The quote
    // character and the name separator work the same way.
    if ((FDefined & sdDelimiter) == 0)
        SetDelimiter(u',');
    return FDelimiter;
}

void TOrvStrings::SetDelimiter(WideChar Value)
{
    FDelimiter = Value;
    FDefined |= sdDelimiter;
}

WideChar TOrvStrings::QuoteChar()
{
    if ((FDefined & sdQuoteChar) == 0)
        SetQuoteChar(u'"');
    return FQuoteChar;
}

void TOrvStrings::SetQuoteChar(WideChar Value)
{
    FQuoteChar = Value;
    FDefined |= sdQuoteChar;
}

WideChar TOrvStrings::NameValueSeparator()
{
    if ((FDefined & sdNameValueSeparator) == 0)
        SetNameValueSeparator(u'=');
    return FNameValueSeparator;
}

void TOrvStrings::SetNameValueSeparator(WideChar Value)
{
    FNameValueSeparator = Value;
    FDefined |= sdNameValueSeparator;
}

void TOrvStrings::SetAdapter(std::shared_ptr<IWideStringsAdapter> Adapter)
{
    // The old adapter lets go before the new one is given the list. Passing null only detaches.
    if (FAdapter)
        FAdapter->ReleaseStrings();
    // The move empties the parameter, so the member is the one to test from here on.
    FAdapter = std::move(Adapter);
    if (FAdapter)
        FAdapter->ReferenceStrings(this);
}

void TOrvStrings::SetUpdateState(bool)
{
}

// Ignores case. Overriding this changes what IndexOf and IndexOfName treat as equal.
int TOrvStrings::CompareStrings(const WideString& S1, const WideString& S2)
{
    return CompareWithFlags(S1, S2, NORM_IGNORECASE);
}

int TOrvStrings::CompareWithFlags(const WideString& S1, const WideString& S2, Cardinal Flags)
{
    // CompareStringW answers 1, 2 or 3 for less, equal and greater; taking off 2 gives the usual
    // -1, 0 and 1. The lengths are passed, so a U+0000 inside a string does not end it.
    return CompareStringW(LOCALE_USER_DEFAULT, Flags, S1.c_str(), static_cast<int>(S1.size()), S2.c_str(),
                          static_cast<int>(S2.size()))
        - 2;
}
