// A contact over its vCard (see ContactItem.h).
#include "ContactItem.h"

#include "UnicodeText.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace {

// How a field finds its text: mkText and mkList take the whole value of the first property of that
// name, mkList as a comma-separated list; mkComponent takes one part of a structured value;
// mkTyped picks the property by its TYPE set; mkNth picks it by position among properties of the
// same name.
enum TMapKind { mkText, mkComponent, mkTyped, mkNth, mkList };

struct TContactField {
    const char16_t* Name;
    TMapKind Kind;
    const char* Property;
    // TYPE values that single out the property (lower case, sorted, without voice and pref).
    std::vector<std::string> Types;
    // Component number for mkComponent, position for mkNth, both from 0; not read for the other
    // kinds.
    int Index;
};

// Types has to be sorted the way TypeKey sorts it: a business fax is {fax, work}, and written the
// other way round it would match nothing. Names must be unique, since FieldOf keeps the first row
// of a name. The row order is also what ContactItemPropertyNames hands out.
const std::vector<TContactField>& Fields()
{
    static const std::vector<TContactField> Table = {
        {u"Title", mkComponent, "N", {}, 3},
        {u"FirstName", mkComponent, "N", {}, 1},
        {u"MiddleName", mkComponent, "N", {}, 2},
        {u"LastName", mkComponent, "N", {}, 0},
        {u"Suffix", mkComponent, "N", {}, 4},
        {u"FullName", mkText, "FN", {}, 0},
        {u"HomeAddressStreet", mkComponent, "ADR", {"home"}, 2},
        {u"HomeAddressCity", mkComponent, "ADR", {"home"}, 3},
        {u"HomeAddressState", mkComponent, "ADR", {"home"}, 4},
        {u"HomeAddressPostalCode", mkComponent, "ADR", {"home"}, 5},
        {u"HomeAddressCountry", mkComponent, "ADR", {"home"}, 6},
        {u"BusinessAddressStreet", mkComponent, "ADR", {"work"}, 2},
        {u"BusinessAddressCity", mkComponent, "ADR", {"work"}, 3},
        {u"BusinessAddressState", mkComponent, "ADR", {"work"}, 4},
        {u"BusinessAddressPostalCode", mkComponent, "ADR", {"work"}, 5},
        {u"BusinessAddressCountry", mkComponent, "ADR", {"work"}, 6},
        {u"OtherAddressStreet", mkComponent, "ADR", {"x-other"}, 2},
        {u"OtherAddressCity", mkComponent, "ADR", {"x-other"}, 3},
        {u"OtherAddressState", mkComponent, "ADR", {"x-other"}, 4},
        {u"OtherAddressPostalCode", mkComponent, "ADR", {"x-other"}, 5},
        {u"OtherAddressCountry", mkComponent, "ADR", {"x-other"}, 6},
        {u"SelectedMailingAddress", mkText, "X-ORV-SELECTEDMAILINGADDRESS", {}, 0},
        {u"AssistantTelephoneNumber", mkTyped, "TEL", {"x-assistant"}, 0},
        {u"BusinessTelephoneNumber", mkTyped, "TEL", {"work"}, 0},
        {u"Business2TelephoneNumber", mkTyped, "TEL", {"work", "x-2"}, 0},
        {u"BusinessFaxNumber", mkTyped, "TEL", {"fax", "work"}, 0},
        {u"CallbackTelephoneNumber", mkTyped, "TEL", {"x-callback"}, 0},
        {u"CarTelephoneNumber", mkTyped, "TEL", {"x-car"}, 0},
        {u"CompanyMainTelephoneNumber", mkTyped, "TEL", {"x-company"}, 0},
        {u"HomeTelephoneNumber", mkTyped, "TEL", {"home"}, 0},
        {u"Home2TelephoneNumber", mkTyped, "TEL", {"home", "x-2"}, 0},
        {u"HomeFaxNumber", mkTyped, "TEL", {"fax", "home"}, 0},
        {u"ISDNNumber", mkTyped, "TEL", {"x-isdn"}, 0},
        {u"MobileTelephoneNumber", mkTyped, "TEL", {"cell"}, 0},
        {u"OtherTelephoneNumber", mkTyped, "TEL", {}, 0},
        {u"OtherFaxNumber", mkTyped, "TEL", {"fax"}, 0},
        {u"PagerNumber", mkTyped, "TEL", {"pager"}, 0},
        {u"PrimaryTelephoneNumber", mkTyped, "TEL", {"x-primary"}, 0},
        {u"RadioTelephoneNumber", mkTyped, "TEL", {"x-radio"}, 0},
        {u"TelexNumber", mkTyped, "TEL", {"x-telex"}, 0},
        {u"TTYTDDTelephoneNumber", mkTyped, "TEL", {"textphone"}, 0},
        {u"Email1Address", mkNth, "EMAIL", {}, 0},
        {u"Email2Address", mkNth, "EMAIL", {}, 1},
        {u"Email3Address", mkNth, "EMAIL", {}, 2},
        {u"PersonalHomePage", mkTyped, "URL", {"home"}, 0},
        {u"BusinessHomePage", mkTyped, "URL", {"work"}, 0},
        {u"ComputerNetworkName", mkText, "X-ORV-COMPUTERNETWORKNAME", {}, 0},
        {u"FTPSite", mkText, "X-ORV-FTPSITE", {}, 0},
        {u"InternetFreeBusyAddress", mkText, "FBURL", {}, 0},
        {u"NetMeetingAlias", mkText, "X-ORV-NETMEETINGALIAS", {}, 0},
        {u"NetMeetingServer", mkText, "X-ORV-NETMEETINGSERVER", {}, 0},
        {u"UserCertificate", mkText, "X-ORV-USERCERTIFICATE", {}, 0},
        {u"CompanyName", mkComponent, "ORG", {}, 0},
        {u"Department", mkComponent, "ORG", {}, 1},
        {u"Profession", mkText, "ROLE", {}, 0},
        {u"ManagerName", mkText, "X-ORV-MANAGERNAME", {}, 0},
        {u"AssistantName", mkText, "X-ORV-ASSISTANTNAME", {}, 0},
        {u"JobTitle", mkText, "TITLE", {}, 0},
        {u"OfficeLocation", mkText, "X-ORV-OFFICELOCATION", {}, 0},
        {u"ReferredBy", mkText, "X-ORV-REFERREDBY", {}, 0},
        {u"OrganizationalIDNumber", mkText, "X-ORV-ORGANIZATIONALIDNUMBER", {}, 0},
        {u"Body", mkText, "NOTE", {}, 0},
        {u"RTFBody", mkText, "X-ORV-RTFBODY", {}, 0},
        {u"Spouse", mkTyped, "RELATED", {"spouse"}, 0},
        {u"Hobby", mkText, "X-ORV-HOBBY", {}, 0},
        {u"NickName", mkText, "NICKNAME", {}, 0},
        {u"Children", mkText, "X-ORV-CHILDREN", {}, 0},
        {u"Categories", mkList, "CATEGORIES", {}, 0},
        {u"User1", mkText, "X-ORV-USER1", {}, 0},
        {u"User2", mkText, "X-ORV-USER2", {}, 0},
        {u"User3", mkText, "X-ORV-USER3", {}, 0},
        {u"User4", mkText, "X-ORV-USER4", {}, 0},
        {u"MessageClass", mkText, "X-ORV-MESSAGECLASS", {}, 0},
    };
    return Table;
}

// Looks a name up, case included, in an index built on the first call. The index points into the
// static table, which does not change once built, so the returned references stay valid.
const TContactField& FieldOf(const WideString& Name)
{
    static const std::unordered_map<WideString, const TContactField*> ByName = [] {
        std::unordered_map<WideString, const TContactField*> Map;
        for (const TContactField& Field : Fields())
            Map.emplace(Field.Name, &Field);
        return Map;
    }();
    const auto Found = ByName.find(Name);
    if (Found == ByName.end())
        throw EMapiStoreError(u"Unknown contact property: " + Name);
    return *Found->second;
}

// Brings TYPE values into the form the table uses: without those that do not tell fields apart,
// sorted, without repeats. The values work, voice, fax give {fax, work}. It relies on ParamValues
// handing them over in lower case.
std::vector<std::string> TypeKey(const TVCardProperty& Property)
{
    std::vector<std::string> Types = Property.ParamValues("TYPE");
    std::erase_if(Types, [](const std::string& T) { return T == "voice" || T == "pref" || T == "internet"; });
    std::sort(Types.begin(), Types.end());
    Types.erase(std::unique(Types.begin(), Types.end()), Types.end());
    return Types;
}

// For ADR, TEL, URL and RELATED the set of types must be equal, not just contain the field's: a
// TEL with fax and home is the home fax and not the home telephone, and one with cell and work
// belongs to no field. Elsewhere the name alone decides.
bool Matches(const TVCardProperty& Property, const TContactField& Field)
{
    if (Property.Name != Field.Property)
        return false;
    return Field.Kind == mkText || Field.Kind == mkList || Field.Kind == mkNth ||
           (Field.Kind == mkComponent && std::string_view(Field.Property) != "ADR") || TypeKey(Property) == Field.Types;
}

// Null when nothing matches. The pointer leads into Card.Properties, so it must not be used after
// a property is added or removed.
TVCardProperty* FindField(TVCard& Card, const TContactField& Field)
{
    int Seen = 0;
    // Seen goes up only when an mkNth field matches, because && and || stop early: Email2Address
    // passes over the first EMAIL (0 == 1 fails) and takes the second (1 == 1).
    for (TVCardProperty& Property : Card.Properties)
        if (Matches(Property, Field) && (Field.Kind != mkNth || Seen++ == Field.Index))
            return &Property;
    return nullptr;
}

// Adds voice to a TEL that is not a fax, cell, pager or textphone. TypeKey drops voice again on
// reading, so a number written as home, voice is still found as the home telephone.
std::vector<std::string> WrittenTypes(const TContactField& Field)
{
    std::vector<std::string> Types = Field.Types;
    const std::string_view Name = Field.Property;
    if (Name == "TEL" && std::find(Types.begin(), Types.end(), "fax") == Types.end() &&
        std::find(Types.begin(), Types.end(), "cell") == Types.end() &&
        std::find(Types.begin(), Types.end(), "pager") == Types.end() &&
        std::find(Types.begin(), Types.end(), "textphone") == Types.end())
        Types.push_back("voice");
    return Types;
}

// Drops Property (nothing when null) from the card.
void RemoveProperty(TVCard& Card, const TVCardProperty* Property)
{
    // Compares addresses, not contents, so another property with the same text stays.
    std::erase_if(Card.Properties, [&](const TVCardProperty& P) { return &P == Property; });
}

// A new, empty property for Field at the end of the card, with the TYPE that
// singles it out.
TVCardProperty& AddProperty(TVCard& Card, const TContactField& Field)
{
    // The append may move the properties in memory; Set comes here only when its lookup found
    // nothing, so it holds no older pointer.
    TVCardProperty& Property = Card.Properties.emplace_back(TVCardProperty{{}, Field.Property, {}, {}});
    if (const std::vector<std::string> Types = WrittenTypes(Field); !Types.empty())
        Property.SetParam("TYPE", Types);
    // A RELATED value is taken as a URI unless marked otherwise, and the spouse is plain text.
    if (std::string_view(Field.Property) == "RELATED")
        Property.SetParam("VALUE", {"text"});
    return Property;
}

// Writes {1990, 6, 1} as 19900601 and, with the year unknown, {0, 2, 29} as --0229. SetDate has
// already turned away dates without a month or day.
std::string DateText(const TPartialDate& Date)
{
    char Buffer[16];
    if (Date.Year == 0)
        std::snprintf(Buffer, sizeof Buffer, "--%02u%02u", Date.Month, Date.Day);
    else
        std::snprintf(Buffer, sizeof Buffer, "%04u%02u%02u", Date.Year, Date.Month, Date.Day);
    return Buffer;
}

// Reads compact and dashed forms alike by collecting the digits before a T: 1990-06-01T00:00:00Z
// gives 19900601. Text that does not come to 8 digits, or to 4 after a leading --, gives the empty
// date and no error.
TPartialDate ParseDate(std::string_view Text)
{
    std::string Digits;
    bool YearLess = Text.substr(0, 2) == "--";
    for (char C : Text.substr(0, Text.find('T'))) {
        if (C >= '0' && C <= '9')
            Digits += C;
    }
    TPartialDate Date;
    if (YearLess && Digits.size() == 4) {
        Date.Month = static_cast<Word>(std::stoi(Digits.substr(0, 2)));
        Date.Day = static_cast<Word>(std::stoi(Digits.substr(2, 2)));
    } else if (!YearLess && Digits.size() == 8) {
        Date.Year = static_cast<Word>(std::stoi(Digits.substr(0, 4)));
        Date.Month = static_cast<Word>(std::stoi(Digits.substr(4, 2)));
        Date.Day = static_cast<Word>(std::stoi(Digits.substr(6, 2)));
    }
    // Also catches text that took neither branch, whose month and day are still 0.
    if (Date.Month < 1 || Date.Month > 12 || Date.Day < 1 || Date.Day > 31)
        return {};
    return Date;
}

const char* DateProperty(const WideString& Name)
{
    if (Name == u"Birthday")
        return "BDAY";
    if (Name == u"Anniversary")
        return "ANNIVERSARY";
    throw EMapiStoreError(u"Unknown contact date: " + Name);
}

// User properties share one property name and differ in their X-ORV-NAME parameter, whose first
// value is compared exactly, case included. Lines without that parameter are passed over.
TVCardProperty* FindUserProperty(TVCard& Card, const WideString& Name)
{
    const std::string Wanted = Utf16ToUtf8(Name);
    for (TVCardProperty& Property : Card.Properties)
        if (Property.Name == "X-ORV-USERPROP")
            if (const TVCardParam* Param = Property.FindParam("X-ORV-NAME");
                Param && !Param->Values.empty() && Param->Values[0] == Wanted)
                return &Property;
    return nullptr;
}

} // namespace

const std::vector<WideString>& ContactItemPropertyNames()
{
    static const std::vector<WideString> Names = [] {
        std::vector<WideString> Result;
        for (const TContactField& Field : Fields())
            Result.emplace_back(Field.Name);
        return Result;
    }();
    return Names;
}

TContactItem TContactItem::Load(const TMapiFolder& Folder, const WideString& FileName)
{
    // The time is taken before the content. If the file is rewritten in between, the item carries
    // the older time, and a later comparison sees a change instead of missing one.
    return Load(Folder, TMapiItemFile{FileName, ItemFileModified(Folder, FileName)});
}

TContactItem TContactItem::Load(const TMapiFolder& Folder, const TMapiItemFile& File)
{
    TContactItem Item;
    Item.FFolder = Folder;
    Item.FFileName = File.FileName;
    Item.FModified = File.Modified;
    const WideString& FileName = File.FileName;
    Item.Card = ParseVCard(ReadItemFile(Folder, FileName));
    return Item;
}

// Nothing is on disk until Save, and until then the modification time stays 0.
TContactItem TContactItem::Create(const TMapiFolder& Folder)
{
    TContactItem Item;
    Item.FFolder = Folder;
    Item.FFileName = NewItemFileName(mkContact);
    // Cuts the four characters of .vcf, so the UID carries the same identifier as the file name.
    const std::string Uid = Utf16ToUtf8(Item.FFileName.substr(0, Item.FFileName.size() - 4));
    Item.Card.Properties.push_back({{}, "UID", {}, "urn:uuid:" + Uid});
    return Item;
}

WideString TContactItem::Get(const WideString& Name) const
{
    const TContactField& Field = FieldOf(Name);
    // FindField hands out a writable pointer because Set needs one; nothing is changed through it
    // here.
    const TVCardProperty* Property = FindField(const_cast<TVCard&>(Card), Field);
    // A name the map knows but the card lacks gives empty text; only MessageClass has a default.
    if (!Property)
        return Name == u"MessageClass" ? WideString(u"IPM.Contact") : WideString();
    if (Field.Kind == mkComponent) {
        // Cards may leave out trailing components: Smith;Anna has no part 4, so Suffix is empty.
        const std::vector<WideString> Parts = VCardComponents(Property->Value);
        return Field.Index < static_cast<int>(Parts.size()) ? Parts[Field.Index] : WideString();
    }
    if (Field.Kind == mkList) {
        // Unescaped commas separate the categories.
        WideString Result;
        std::string Part;
        const std::string& Value = Property->Value;
        // Unescapes a category only once it is cut out; done on the whole value first, an escaped
        // comma would look like a separator.
        auto Flush = [&] {
            if (!Result.empty())
                Result += u", ";
            Result += VCardUnescape(Part);
            Part.clear();
        };
        for (std::size_t I = 0; I < Value.size(); ++I) {
            // Keeps a backslash and the character after it together, so Friends,Church\, East
            // splits into two categories and not three.
            if (Value[I] == '\\' && I + 1 < Value.size()) {
                Part += Value.substr(I, 2);
                ++I;
            } else if (Value[I] == ',') {
                Flush();
            } else {
                Part += Value[I];
            }
        }
        if (!Part.empty())
            Flush();
        return Result;
    }
    WideString Text = VCardUnescape(Property->Value);
    // Numbers may be stored as URIs: tel:+1-555 is read as +1-555. Searching backwards from
    // position 0 tests only the start of the text.
    if (Field.Kind == mkTyped && std::string_view(Field.Property) == "TEL" && Text.rfind(u"tel:", 0) == 0)
        Text.erase(0, 4);
    return Text;
}

// Empty text removes the value. An existing property is changed in place, which keeps its position
// and parameters; a missing one is added at the end with its types.
void TContactItem::Set(const WideString& Name, const WideString& Value)
{
    const TContactField& Field = FieldOf(Name);
    TVCardProperty* Property = FindField(Card, Field);
    if (Field.Kind == mkComponent) {
        std::vector<WideString> Parts = Property ? VCardComponents(Property->Value) : std::vector<WideString>();
        // ADR has 7 parts, N has 5 and ORG gets 2; the first letter is enough to tell N from ORG,
        // the only other structured property in the table. Taking the larger count keeps further
        // ORG units of a card that was read.
        const std::size_t Count = std::string_view(Field.Property) == "ADR" ? 7 : (Field.Property[0] == 'N' ? 5 : 2);
        Parts.resize(std::max(Parts.size(), Count));
        // The other parts stay: FirstName set to Anne turns Smith;Anna;;; into Smith;Anne;;;.
        Parts[Field.Index] = Value;
        // Decided before anything is added, so clearing one part of an address the card does not
        // have leaves no empty ADR behind.
        if (std::all_of(Parts.begin(), Parts.end(), [](const WideString& P) { return P.empty(); })) {
            RemoveProperty(Card, Property);
            return;
        }
        if (!Property)
            Property = &AddProperty(Card, Field);
        // Writing ORG with only the company keeps the department component out.
        if (std::string_view(Field.Property) == "ORG" && Parts.size() == 2 && Parts[1].empty())
            Parts.resize(1);
        Property->Value = VCardJoinComponents(Parts);
        return;
    }
    if (Value.empty()) {
        RemoveProperty(Card, Property);
        return;
    }
    if (!Property)
        Property = &AddProperty(Card, Field);
    if (Field.Kind == mkList) {
        // Each piece is trimmed and escaped before joining, so the joining commas are the only
        // bare ones: Friends, Church; East is stored as the two categories Friends and Church;
        // East.
        std::string Joined;
        std::size_t Start = 0;
        while (Start <= Value.size()) {
            std::size_t Comma = Value.find(u',', Start);
            if (Comma == WideString::npos)
                Comma = Value.size();
            WideString Part = Value.substr(Start, Comma - Start);
            while (!Part.empty() && Part.front() == u' ')
                Part.erase(0, 1);
            while (!Part.empty() && Part.back() == u' ')
                Part.pop_back();
            if (!Part.empty())
                Joined += (Joined.empty() ? "" : ",") + VCardEscape(Part);
            Start = Comma + 1;
        }
        Property->Value = Joined;
        return;
    }
    Property->Value = VCardEscape(Value);
}

TPartialDate TContactItem::GetDate(const WideString& Name) const
{
    const TVCardProperty* Property = Card.Find(DateProperty(Name));
    return Property ? ParseDate(Property->Value) : TPartialDate{};
}

void TContactItem::SetDate(const WideString& Name, const TPartialDate& Value)
{
    const char* PropertyName = DateProperty(Name);
    // A date without a month or a day counts as clearing; a year alone is not stored.
    if (Value.IsEmpty()) {
        Card.RemoveAll(PropertyName);
        return;
    }
    TVCardProperty& Property = Card.Put(PropertyName);
    // A VALUE parameter left from the card as read, such as text, would describe the old date and
    // not the one written here.
    Property.SetParam("VALUE", {});
    Property.Value = DateText(Value);
}

// Empty both for a missing property and for one stored empty; HasUserProperty tells the two apart.
WideString TContactItem::GetUserProperty(const WideString& Name) const
{
    const TVCardProperty* Property = FindUserProperty(const_cast<TVCard&>(Card), Name);
    return Property ? VCardUnescape(Property->Value) : WideString();
}

bool TContactItem::HasUserProperty(const WideString& Name) const
{
    return FindUserProperty(const_cast<TVCard&>(Card), Name) != nullptr;
}

// Unlike Set, this stores empty text and does not remove the property. A second call with the same
// name replaces type and value and adds no second line.
void TContactItem::SetUserProperty(const WideString& Name, int Type, const WideString& Value)
{
    TVCardProperty* Property = FindUserProperty(Card, Name);
    if (!Property) {
        Card.Properties.push_back({{}, "X-ORV-USERPROP", {}, {}});
        Property = &Card.Properties.back();
        Property->SetParam("X-ORV-NAME", {Utf16ToUtf8(Name)});
    }
    Property->SetParam("X-ORV-TYPE", {std::to_string(Type)});
    Property->Value = VCardEscape(Value);
}

// With any name part set, a FullName given to Set is overwritten here.
void TContactItem::Save()
{
    // FN follows the names; a card without names keeps its own, or takes the company.
    WideString FullName;
    // This is the order of the parts in FN. Empty parts add no space, so Anne and Smith with
    // nothing between give Anne Smith.
    for (const char16_t* Part : {u"Title", u"FirstName", u"MiddleName", u"LastName", u"Suffix"}) {
        const WideString Text = Get(Part);
        if (!Text.empty())
            FullName += (FullName.empty() ? u"" : u" ") + Text;
    }
    // vCard asks for an FN in every card, so the last branch writes one even if the company is
    // empty too.
    if (!FullName.empty())
        Card.Put("FN").Value = VCardEscape(FullName);
    else if (!Card.Find("FN"))
        Card.Put("FN").Value = VCardEscape(Get(u"CompanyName"));
    FModified = WriteItemFile(FFolder, FFileName, WriteVCard(Card));
}
