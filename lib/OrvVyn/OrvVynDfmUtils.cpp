/*
 * Turns the form resources of a module into trees of objects and properties, and back into
 * resources. A form goes from binary to text to a tree, and is at once rendered again and compared
 * with its text, so a form that would not survive the round trip is refused before anyone edits
 * it. The trees own the properties; the flat property lists handed to callers just point into them
 * and must not outlive them. Values are edited as plain text through a shared table of conversions
 * by property name, and the update renders the edited trees.
 */
#include "OrvVynDfmUtils.h"

#include "Filer.h"
#include "Files.h"
#include "FormText.h"
#include "IntegerText.h"
#include "OrvMenus.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvVynResourceUtils.h"
#include "OrvWideFormat.h"
#include "Streams.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <map>

namespace {

// Counts characters of the text itself, not the quotes or the digits of # codes they become, so a
// written line can be longer.
constexpr int kLineLength = 64;
const WideString kCrLf = u"\r\n";

// Trims first, so a text that already has an indentation gets exactly two blanks per level: level
// 3 gives six.
WideString Indent(int Level, const WideString& Text)
{
    return WideString(static_cast<size_t>(2 * Level), u' ') + Trim(Text);
}

int IndentLevel(const WideString& Line)
{
    // Rounds up, so 3 and 4 blanks are both level 2 and 5 are level 3. A line of blanks counts by
    // its length, an empty one is level 0, and tabs are not counted.
    const size_t blanks = Line.find_first_not_of(u' ');
    return (static_cast<int>(blanks == WideString::npos ? Line.size() : blanks) + 1) / 2;
}

bool SameWord(const WideString& A, const WideString& B)
{
    return Orv_WideUpperCase(A) == Orv_WideUpperCase(B);
}

std::vector<WideString> SplitLines(const WideString& Text)
{
    // A line end at the very end adds no empty line: "a\r\nb\r\n" gives "a" and "b", and so does
    // the same text without its last "\r\n". Empty lines in between are kept.
    std::vector<WideString> lines;
    size_t start = 0;
    while (start < Text.size()) {
        size_t end = Text.find(u'\n', start);
        if (end == WideString::npos)
            end = Text.size();
        size_t stop = end;
        if (stop > start && Text[stop - 1] == u'\r')
            --stop;
        lines.push_back(Text.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

std::unique_ptr<TOrvStringList> SortedList(const std::vector<WideString>& Items, const WideString& Prefix)
{
    auto list = std::make_unique<TOrvStringList>();
    // Duplicates are dropped just in a sorted list, and sorting is also what Find relies on when
    // ParseObject looks up a class.
    list->SetDuplicates(dupIgnore);
    list->SetSorted(true);
    for (const WideString& item : Items)
        list->Add(Prefix + item);
    return list;
}

} // namespace

// ---- the parser -----------------------------------------------------------------

class TDfmParser {
public:
    // Properties may be null. Otherwise it receives each property in the order of the text, a
    // collection before the properties of its items; the pointers stay owned by the objects.
    TDfmParser(std::vector<WideString> Lines, std::vector<TDfmProperty*>* Properties)
        : FLines(std::move(Lines)), FProperties(Properties)
    {
    }

    // Stops at the form's own "end". Lines after it are not read, but then the rendered text is
    // shorter than the source and InitializeToText refuses the form.
    void ParseForm(TDfmForm* Form) { ParseObject(Form, WideString()); }

private:
    bool More() const { return FIndex < FLines.size(); }

    // Reads one object from its header to its "end": properties first, then children by recursion.
    // ItemName is empty except for collection items, where it is a name such as "Columns[0]".
    void ParseObject(TDfmObject* Object, const WideString& ItemName)
    {
        // The class library reads no deeper forms either.
        if (Object->FLevel > MaxFilerNesting)
            throw EOrvInternalError(u"Dfm parse error: Objects are nested too deeply.");
        if (!More())
            throw EOrvInternalError(u"Dfm parse error: No more strings to find properties.");
        ParseHeader(Object, ItemName);
        // An "=" marks a property line. Continuation lines may hold one too, but ParseProperty has
        // already consumed them when this test is made again.
        while (More() && FLines[FIndex].find(u'=') != WideString::npos)
            ParseProperty(Object);
        if (!More())
            throw EOrvInternalError(u"Dfm parse error: No more strings to find properties.");
        while (!SameWord(Trim(FLines[FIndex]), u"end")) {
            // Controls are named after the form whatever panels hold them;
            // only an inline frame starts names of its own.
            TOrvStringList* inlineClasses = Object->FForm->InlineClasses();
            int found = -1;
            // With Button1 on Panel1 of Form1 the name is "Form1.Button1"; inside an inline Frame1
            // it is "Form1.Frame1.Button1". The class list is known by now because the form's
            // properties are read before its children.
            TDfmObject* namingParent =
                inlineClasses && inlineClasses->Find(Object->FClassName, found) ? Object : Object->FNamingParent;
            auto child = std::make_unique<TDfmObject>(Object->FForm, namingParent, Object->FLevel + 1);
            TDfmObject* raw = child.get();
            // The tree owns the child before it is parsed. The raw pointer stays good when the
            // vector grows, since just the owning pointers move.
            Object->FChildren.push_back(std::move(child));
            ParseObject(raw, WideString());
            if (!More())
                throw EOrvInternalError(u"Dfm parse error: No more strings to find objects.");
        }
        ++FIndex; // end
    }

    void ParseHeader(TDfmObject* Object, const WideString& ItemName)
    {
        const WideString header = Trim(FLines[FIndex++]);
        if (!ItemName.empty()) {
            if (!SameWord(header, u"item"))
                throw Exception(WideFormat(u"Collection Item (%s) must be = 'item': %s", {ItemName, header}));
            // Kind and class stay empty for an item, which is how Text later knows to write the
            // bare word.
            Object->FName = header;
            // The naming parent is the object that owns the collection, which gives names like
            // "Form1.Grid1.Columns[0]".
            Object->FFullName = Object->FNamingParent->FFullName + u"." + ItemName;
            return;
        }
        // "object OkBtn: TButton" splits into kind "object", name "OkBtn" and class "TButton".
        // Without a colon the rest is the class and the name stays empty.
        const size_t blank = header.find(u' ');
        Object->FKind = header.substr(0, blank);
        const WideString rest = blank == WideString::npos ? WideString() : TrimLeft(header.substr(blank + 1));
        const size_t colon = rest.find(u':');
        if (colon == WideString::npos) {
            Object->FClassName = rest;
        } else {
            Object->FName = TrimRight(rest.substr(0, colon));
            Object->FClassName = TrimLeft(rest.substr(colon + 1));
            // Rendered without its name, the colon would be lost.
            if (Object->FName.empty())
                throw EOrvInternalError(u"Dfm parse error: Object without a name before its colon: " + header);
        }
        // The form is its own naming parent, so the general rule would put its still empty full
        // name and a dot in front: ".Form1".
        if (Object == Object->FForm)
            Object->FFullName = Object->FName;
        else
            Object->FFullName = Object->FNamingParent->FFullName + u"." + Object->FName;
    }

    void ParseProperty(TDfmObject* Object)
    {
        const WideString& line = FLines[FIndex++];
        // The first "=" separates name and value, so the value may contain more of them.
        const size_t equals = line.find(u'=');
        const WideString name = Trim(line.substr(0, equals));
        // A nameless property would render as a line that reads back as part
        // of the property before it.
        if (name.empty())
            throw EOrvInternalError(u"Dfm parse error: Property without a name: " + line);
        WideString value = Trim(line.substr(equals + 1));
        std::vector<WideString> valueLines{value};
        // An object's properties stand one level below it, so anything two levels below continues
        // the value. For the form itself that is 2 blanks for a property and 4 for its
        // continuation.
        while (More() && IndentLevel(FLines[FIndex]) >= Object->FLevel + 2) {
            // Continuation lines keep their own indentation, because Text writes the value back
            // unchanged and the result must equal the source.
            value += kCrLf + FLines[FIndex];
            valueLines.push_back(FLines[FIndex]);
            ++FIndex;
        }
        auto property = std::make_unique<TDfmProperty>(Object, name, value);
        TDfmProperty* raw = property.get();
        Object->FProperties.push_back(std::move(property));
        if (FProperties)
            FProperties->push_back(raw);

        // These two lists count just on the form itself. The translatable properties get the
        // form's name in front, so "Button1.Hint" becomes "Form1.Button1.Hint", the shape of the
        // full names.
        if (Object->FLevel == 0) {
            if (SameWord(name, u"OrvTranslatableProps.WideStrings"))
                Object->FForm->FTranslatableProps = SortedList(DfmStringListToTexts(value), Object->FName + u".");
            else if (SameWord(name, u"OrvInlineClasses.WideStrings"))
                Object->FForm->FInlineClasses = SortedList(DfmStringListToTexts(value), WideString());
        }
        // String values begin with a quote or "#", so a "<" inside a caption is not taken for a
        // collection.
        const size_t firstVisible = value.find_first_not_of(u" \t\r\n");
        if (firstVisible != WideString::npos && value[firstVisible] == u'<')
            ParseCollection(raw, valueLines);
    }

    void ParseCollection(TDfmProperty* Property, std::vector<WideString> Lines)
    {
        // An empty collection gets no items, and Text then writes its value as it stands.
        if (Trim(Property->FValue) == u"<>")
            return;
        if (Lines.size() < 2)
            throw Exception(u"Collection Property must have 2 lines (" + Property->FValue + u").");
        if (Trim(Lines.front()) != u"<")
            throw Exception(u"Collection must start with \"<\": '" + Lines.front() + u"'");
        if (Trim(Lines.back()) != u"end>")
            throw Exception(u"Collection must end with \"end>\": '" + Lines.back() + u"'");
        // Without the "<" line, and with the last "end>" cut to "end", the rest reads as a plain
        // row of items that ParseObject can take one by one.
        Lines.erase(Lines.begin());
        WideString& last = Lines.back();
        last = last.substr(0, last.rfind(u"end>")) + u"end";
        TDfmObject* owner = Property->FOwner;
        // A parser of its own reads the items but adds to the same property list, so their
        // properties follow the collection itself.
        TDfmParser items(std::move(Lines), FProperties);
        for (int n = 0; items.More(); ++n) {
            // Two levels below the owner: one for the property line, one for the item within it.
            auto item = std::make_unique<TDfmObject>(owner->FForm, owner, owner->FLevel + 2);
            TDfmObject* raw = item.get();
            Property->FItems.push_back(std::move(item));
            items.ParseObject(raw, Property->FName + u"[" + IntToStr(n) + u"]");
        }
    }

    std::vector<WideString> FLines;
    size_t FIndex = 0;
    std::vector<TDfmProperty*>* FProperties;
};

// ---- objects and rendering ------------------------------------------------------------

TDfmObject::TDfmObject(TDfmForm* Form, TDfmObject* NamingParent, int Level)
    : FForm(Form), FNamingParent(NamingParent), FLevel(Level)
{
}

TDfmObject::~TDfmObject() = default;

// The reverse of ParseObject. Properties come before children because the parser takes the first
// line without "=" as the start of the children.
WideString TDfmObject::Text() const
{
    WideString text;
    if (FKind.empty() && FClassName.empty())
        text = Indent(FLevel, FName);
    else if (!FName.empty())
        text = Indent(FLevel, FKind) + u" " + FName + u": " + FClassName;
    else
        text = Indent(FLevel, FKind) + u" " + FClassName;
    text += kCrLf;
    for (const auto& property : FProperties) {
        WideString value = property->FValue;
        // A collection is rendered from its items, not from its stored value, which does not see
        // later edits to their properties. Trimming the last line end lets ">" follow the final
        // "end" directly.
        if (!property->FItems.empty()) {
            WideString items;
            for (const auto& item : property->FItems)
                items += item->Text();
            value = u"<" + kCrLf + TrimRight(items) + u">";
        }
        text += Indent(FLevel + 1, property->FName) + u" = " + value + kCrLf;
    }
    for (const auto& child : FChildren)
        text += child->Text();
    return text + Indent(FLevel, u"end") + kCrLf;
}

// As its own form and naming parent at level 0, it ends the chain of names that ParseHeader
// builds.
TDfmForm::TDfmForm() : TDfmObject(this, this, 0) {}

TDfmForm::~TDfmForm() = default;

void TDfmForm::InitializeToForm(HMODULE Module, const WideString& ResourceName, std::vector<TDfmProperty*>* Properties)
{
    // The caller must pass the name of an existing RCDATA resource; a missing one raises the
    // system's error.
    const HRSRC info = FindResourceW(Module, TResourceId(WideStringView(ResourceName)), RT_RCDATA);
    if (!info)
        RaiseLastOSError(static_cast<int>(GetLastError()));
    const auto* data = static_cast<const Byte*>(LockResource(LoadResource(Module, info)));
    TMemoryStream binary, text;
    binary.Write(data, static_cast<int>(SizeofResource(Module, info)));
    // Writing left the position at the end, and the conversion reads from the current position.
    binary.SetPosition(0);
    ObjectBinaryToText(&binary, &text);
    // Kept because UpdateResourceFromDfmObjects writes the form back under this name.
    FResourceName = ResourceName;
    InitializeToText(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text.Memory()),
                                                  static_cast<size_t>(text.Size()))),
                     Properties);
}

// Adds to the tree without emptying it first, so a form is to be filled once.
void TDfmForm::Parse(const WideString& Text, std::vector<TDfmProperty*>* Properties)
{
    TDfmParser(SplitLines(Text), Properties).ParseForm(this);
}

void TDfmForm::InitializeToText(const WideString& Text, std::vector<TDfmProperty*>* Properties)
{
    Parse(Text, Properties);
    // The comparison is exact, down to blanks and line ends: a text with bare "\n" is refused,
    // since Text writes "\r\n".
    const WideString rendered = this->Text();
    if (rendered == Text)
        return;
    // Both texts go into new files of the user's own temporary folder, so that
    // neither another user nor a second run can plant or overwrite them.
    const WideString folder = UserTempFolder(ExtractFileRoot(GetExeFileName()));
    const auto write = [&folder](const WideString& Prefix, const WideString& Content) {
        WideString name;
        const HANDLE file = CreateTempFileWithExt(u".txt", folder, Prefix, name);
        try {
            // The stream does not own the handle, so it is closed here by hand both after success
            // and when writing throws.
            THandleStream stream(file);
            TOrvStringList lines;
            lines.SetText(Content);
            lines.SaveToStream(&stream);
        } catch (...) {
            CloseHandle(file);
            throw;
        }
        CloseHandle(file);
        return name;
    };
    const WideString original = write(u"Orv_Original_Dfm", Text);
    const WideString renderedName = write(u"Orv_Rendered_Dfm", rendered);
    throw EOrvInternalError(u"Internal Error: DFM did not render correctly.  See the files: \r\n  " + original +
                            u"\r\n  " + renderedName);
}

// ---- properties and conversions ------------------------------------------------------------

TDfmProperty::TDfmProperty(TDfmObject* Owner, const WideString& Name, const WideString& Value)
    : FOwner(Owner), FName(Name), FValue(Value)
{
}

TDfmProperty::~TDfmProperty() = default;

// Works just for names with a registered conversion, so ask FindPropConversion first. The whole
// property name counts: "Title.Caption" has an entry of its own beside "Caption".
WideString TDfmProperty::GetUserText() const
{
    const TDfmPropConversion* conversion = FindPropConversion(FName);
    if (!conversion)
        throw EOrvInternalError(u"Property can not be converted for : " + FName);
    return conversion->ValueToUser(FValue);
}

void TDfmProperty::SetUserText(const WideString& Text)
{
    const TDfmPropConversion* conversion = FindPropConversion(FName);
    if (!conversion)
        throw EOrvInternalError(u"Property can not be converted for : " + FName);
    // The owner's level sets the indentation of a value that needs several lines. The new value
    // appears the next time the form is rendered.
    FValue = conversion->UserToValue(Text, FOwner->Level());
}

namespace {

// Reads string pieces from a value text; Pos moves past what was read.
class TStringReader {
public:
    explicit TStringReader(const WideString& Text) : FText(Text) {}

    void SkipBlanks()
    {
        while (FPos < FText.size() && (FText[FPos] == u' ' || FText[FPos] == u'\t' || FText[FPos] == u'\r' || FText[FPos] == u'\n'))
            ++FPos;
    }
    bool AtEnd() const { return FPos >= FText.size(); }
    // Gives a null character at the end, so callers can compare without testing the length first.
    WideChar Peek() const { return AtEnd() ? u'\0' : FText[FPos]; }
    void Skip() { ++FPos; }

    // One string expression: pieces joined by "+".
    WideString Expression()
    {
        WideString result;
        for (;;) {
            SkipBlanks();
            if (Peek() == u'\'') {
                Skip();
                for (;;) {
                    // The text ended before the closing quote.
                    if (AtEnd())
                        Fail();
                    const WideChar c = FText[FPos++];
                    if (c != u'\'') {
                        result += c;
                        continue;
                    }
                    // Two quotes in a row stand for one, a single quote closes the piece: 'It''s'
                    // reads as It's.
                    if (Peek() != u'\'')
                        break;
                    result += u'\'';
                    Skip();
                }
            } else if (Peek() == u'#') {
                Skip();
                unsigned code = 0;
                const size_t start = FPos;
                // At most six digits are taken, so the number cannot overflow before it is checked
                // against the largest 16-bit character; "#65536" is refused.
                while (Peek() >= u'0' && Peek() <= u'9' && FPos - start < 6) {
                    code = code * 10 + (Peek() - u'0');
                    Skip();
                }
                if (FPos == start || code > 0xFFFF)
                    Fail();
                result += static_cast<WideChar>(code);
            } else {
                Fail();
            }
            const size_t afterPiece = FPos;
            SkipBlanks();
            if (Peek() == u'+') {
                Skip();
                continue;
            }
            if (Peek() == u'\'' || Peek() == u'#') {
                // Adjacent pieces without blanks belong together ('a'#13'b').
                if (FPos == afterPiece)
                    continue;
            }
            // Blanks without a "+" end the expression, and the position goes back to just after
            // the piece. So ('a' 'b') is a list of two strings, while 'a' + 'b' is one.
            FPos = afterPiece;
            return result;
        }
    }

    [[noreturn]] void Fail() const { throw EOrvInternalError(u"Invalid string value in form text: " + FText); }

private:
    // Just a reference: the text must live as long as the reader.
    const WideString& FText;
    size_t FPos = 0;
};

WideString ShortCutValueToText(const WideString& Value)
{
    return WideShortCutToText(static_cast<TShortCut>(StrToInt(Trim(Value))));
}

// The level is not used, since a number never needs a second line; it is there to fit the
// conversion's signature.
WideString ShortCutTextToValue(const WideString& Text, int)
{
    return IntToStr(static_cast<Word>(WideTextToShortCut(Text)));
}

struct TConversionTable {
    std::map<WideString, TDfmPropConversion> ByName;
    TConversionTable()
    {
        const TDfmPropConversion string{DfmStringToText, TextToDfmString};
        const TDfmPropConversion shortcut{ShortCutValueToText, ShortCutTextToValue};
        for (const WideString name : {u"Caption", u"Title.Caption", u"Hint"})
            ByName[Orv_WideUpperCase(name)] = string;
        // Keys are stored in upper case because the lookup converts the name it is given.
        ByName[u"SHORTCUT"] = shortcut;
    }
};

TConversionTable& Conversions()
{
    // Built at the first call, so a registration made while other units are still starting up
    // finds the table ready.
    static TConversionTable table;
    return table;
}

} // namespace

void RegisterDfmPropConversion(const WideString& PropertyName, const TDfmPropConversion& Conversion)
{
    // A later registration for the same name replaces the earlier one, including the entries the
    // table starts with.
    Conversions().ByName[Orv_WideUpperCase(PropertyName)] = Conversion;
}

const TDfmPropConversion* FindPropConversion(const WideString& PropertyName)
{
    auto& table = Conversions().ByName;
    const auto found = table.find(Orv_WideUpperCase(PropertyName));
    // The pointer stays valid when more conversions are registered, since a map does not move its
    // entries.
    return found == table.end() ? nullptr : &found->second;
}

WideString DfmStringToText(const WideString& Value)
{
    TStringReader reader(Value);
    WideString text = reader.Expression();
    reader.SkipBlanks();
    // The value must be a single expression: 'Sch'#246'n' gives "Schön", but a second string after
    // a blank is refused.
    if (!reader.AtEnd())
        reader.Fail();
    return text;
}

std::vector<WideString> DfmStringListToTexts(const WideString& Value)
{
    TStringReader reader(Value);
    reader.SkipBlanks();
    if (reader.Peek() != u'(')
        reader.Fail();
    reader.Skip();
    std::vector<WideString> texts;
    // "()" gives no texts. If the closing bracket is missing, Expression fails at the end of the
    // text, so the loop cannot run forever.
    for (;;) {
        reader.SkipBlanks();
        if (reader.Peek() == u')')
            break;
        texts.push_back(reader.Expression());
    }
    reader.Skip();
    reader.SkipBlanks();
    if (!reader.AtEnd())
        reader.Fail();
    return texts;
}

WideString TextToDfmString(const WideString& Text, int OwnerLevel)
{
    if (Text.empty())
        return u"''";
    // Two levels below the owner, the depth at which ParseProperty accepts a line as a
    // continuation: 6 blanks for an owner at level 1.
    const WideString newLine = kCrLf + WideString(static_cast<size_t>(2 * (OwnerLevel + 2)), u' ');
    WideString out;
    // A text of 64 characters still stands beside the property name; from 65 on the value starts
    // on a line of its own.
    if (Text.size() > kLineLength)
        out += newLine;
    // Quotes and characters outside 32 to 127 are written as codes, so "Don't" becomes
    // 'Don'#39't'. The pieces touch, which Expression needs to join them without a "+".
    const auto plain = [](WideChar c) { return c >= u' ' && c != u'\'' && c <= 127; };
    size_t i = 0, lineStart = 0;
    while (i < Text.size()) {
        bool lineBreak;
        if (plain(Text[i])) {
            const size_t start = i;
            do
                ++i;
            while (i < Text.size() && plain(Text[i]) && i - lineStart < kLineLength);
            lineBreak = i - lineStart >= kLineLength;
            out += u"'" + Text.substr(start, i - start) + u"'";
        } else {
            // The code is that of one UTF-16 unit, so a character beyond the basic plane is
            // written as two codes.
            out += u"#" + IntToStr(Text[i]);
            ++i;
            lineBreak = i - lineStart >= kLineLength;
        }
        // No "+" is written after the last piece. A plain text of 100 characters becomes a line of
        // 64, a "+" and a line of 36.
        if (lineBreak && i < Text.size()) {
            out += u" +" + newLine;
            lineStart = i;
        }
    }
    return out;
}

// ---- forms of a module ------------------------------------------------------------

void GetDfmObjects(HMODULE Module, const WideString& FileName, TDfmForms& Forms, std::vector<TDfmProperty*>& Properties)
{
    // The message stays up until the function is left, also by an exception.
    const std::unique_ptr<TOrvFlashForm> flash(FlashMessage(u"Reading Translation Info for " + FileName));
    Forms.clear();
    Properties.clear();
    TOrvStringList names;
    GetResourceDfms(Module, &names);
    for (int i = 0; i < names.Count(); ++i) {
        auto form = std::make_unique<TDfmForm>();
        form->InitializeToForm(Module, names.Strings(i), &Properties);
        // Moving the owning pointer leaves the form where it is, so the entries already in
        // Properties stay good. Keep Forms as long as that list is in use.
        Forms.push_back(std::move(form));
    }
}

// The caller opens the update and ends it. A failure raises midway with earlier forms already
// added, so the caller should then discard the update.
void UpdateResourceFromDfmObjects(HUPDATE Update, const TDfmForms& Forms)
{
    for (const auto& form : Forms) {
        const std::string text = Utf16ToUtf8(form->Text());
        // The text conversion reads UTF-8, the same encoding InitializeToForm expects from the
        // opposite direction.
        TMemoryStream input, binary;
        input.Write(text.data(), static_cast<int>(text.size()));
        input.SetPosition(0);
        ObjectTextToBinary(&input, &binary);
        if (!UpdateResourceW(Update, RT_RCDATA, TResourceId(WideStringView(form->ResourceName())), 0, binary.Memory(),
                             static_cast<DWORD>(binary.Size())))
            RaiseLastOSError(static_cast<int>(GetLastError()));
    }
}
