/*
 * Fills the merge fields of a main document from comma-separated rows, working on plain text once
 * the fields are found. MergeDocument has BuildTemplate parse the main part, swap the found fields
 * for processing instructions and cut the serialized body at them; it then writes the resulting
 * pieces once per copy, with the values put straight into the XML text. A marker's number is an
 * index into SlotColumns, which leads to the data column. Stray markers must go before fields are
 * marked, and marking must end before the body is serialized. ParseMergeData supplies the rows;
 * AddMergeFieldList writes new fields into a document.
 */
#include "WordMerge.h"

#include "CodePages.h"
#include "OfficeXml.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <libxml/tree.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Elements are matched by this namespace and not by their prefix, which a document may choose
// freely.
constexpr const char* WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// These three strings must equal what libxml2 writes for the instructions made in MarkFields and
// BuildTemplate. A slot number follows the space here, as in "<?orv-field 12?>".
constexpr std::string_view FieldMarker = "<?orv-field ";
constexpr std::string_view NextMarker = "<?orv-next?>";
constexpr std::string_view BodyMarker = "<?orv-body?>";
constexpr std::string_view MacroMainType = "application/vnd.ms-word.document.macroEnabled.main+xml";
constexpr std::string_view PlainMainType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// Straight and curly quotes count alike, both around a field's name and around a cell of the data
// file.
bool IsQuote(WideChar C) { return C == u'"' || C == u'\u201C' || C == u'\u201D'; }

// ---- fields of the main document ----

enum class TFieldKind { Other, Merge, Next };

// The field's kind and, for a merge field, the name it asks for.
TFieldKind ParseInstruction(const std::string& Instruction, WideString& Name)
{
    const WideString Text = Utf8ToUtf16(Instruction);
    std::size_t I = Text.find_first_not_of(u" \t\r\n");
    if (I == WideString::npos)
        return TFieldKind::Other;
    std::size_t End = Text.find_first_of(u" \t\r\n", I);
    // The keyword is the whole first word, so NEXTIF is not taken for NEXT and the field stays as
    // it is.
    const WideString Keyword = Text.substr(I, End == WideString::npos ? WideString::npos : End - I);
    if (SameNameIgnoringCase(Keyword, u"NEXT"))
        return TFieldKind::Next;
    if (!SameNameIgnoringCase(Keyword, u"MERGEFIELD") || End == WideString::npos)
        return TFieldKind::Other;
    I = Text.find_first_not_of(u" \t\r\n", End);
    if (I == WideString::npos)
        return TFieldKind::Other;
    // A quoted name may hold spaces: MERGEFIELD "First Name" \* Upper gives First Name, and the
    // switches after it are ignored. Without quotes the name ends at the first blank. A quote that
    // is never closed takes the rest of the instruction.
    if (IsQuote(Text[I])) {
        End = Text.find_first_of(u"\"\u201C\u201D", I + 1);
        Name = Text.substr(I + 1, End == WideString::npos ? WideString::npos : End - I - 1);
    } else {
        End = Text.find_first_of(u" \t\r\n", I);
        Name = Text.substr(I, End == WideString::npos ? WideString::npos : End - I);
    }
    return Name.empty() ? TFieldKind::Other : TFieldKind::Merge;
}

// Whether the node would serialize to text that reads as one of the merge's
// markers: a processing instruction, comment or CDATA section of the
// document's own. Such nodes go before the body is split at the markers.
bool MayForgeMarker(const xmlNode* Node)
{
    // Ordinary text and attribute values need no check, since their "<" is serialized as "&lt;"
    // and cannot start a marker.
    if (Node->type != XML_PI_NODE && Node->type != XML_COMMENT_NODE && Node->type != XML_CDATA_SECTION_NODE)
        return false;
    const std::string Name = Node->name ? reinterpret_cast<const char*>(Node->name) : "";
    const std::string Content = Node->content ? reinterpret_cast<const char*>(Node->content) : "";
    return Name.starts_with("orv-") || Content.find("<?orv-") != std::string::npos;
}

// Removes every such node anywhere in the document.
void RemoveForgedMarkers(xmlNode* First)
{
    for (xmlNode* Node = First; Node;) {
        // Taken before the node may be freed, as its links are gone afterwards.
        xmlNode* Next = Node->next;
        if (MayForgeMarker(Node)) {
            xmlUnlinkNode(Node);
            xmlFreeNode(Node);
        } else if (Node->type == XML_ELEMENT_NODE) {
            RemoveForgedMarkers(Node->children);
        }
        Node = Next;
    }
}

// The nodes still belong to the document and are only pointed at. They stay valid until MarkFields
// unlinks and frees them, so the tree must not be changed between the search and that step.
struct TFoundField {
    TFieldKind Kind = TFieldKind::Other;
    WideString Name;
    std::vector<xmlNode*> Nodes;   // what the field is made of, to be replaced
    xmlNode* FormatRun = nullptr;  // whose character format the value takes
};

// Walks the body in document order and finds the merge and NEXT fields that
// are not inside another field.
class TFieldFinder {
public:
    std::vector<TFoundField> Found;

    void Walk(xmlNode* Parent)
    {
        for (xmlNode* Node = Parent->children; Node; Node = Node->next) {
            // A run is handed over whole and only its direct children are looked at. Other
            // elements, such as paragraphs and tables, are searched to their full depth.
            if (IsXmlElement(Node, WordNs, "r"))
                Run(Node);
            else if (IsXmlElement(Node, WordNs, "fldSimple") && FOpen.empty())
                Simple(Node);
            else if (Node->type == XML_ELEMENT_NODE)
                Walk(Node);
        }
    }

private:
    // A complex field whose begin mark was seen but not yet its end. The marks and texts lie in
    // separate elements, often in several runs, so the state is kept here from one run to the
    // next.
    struct TOpenField {
        std::string Instruction;
        bool InResult = false;
        std::vector<xmlNode*> Nodes;
        xmlNode* FormatRun = nullptr;
        bool ResultFormatTaken = false;
    };

    void Simple(xmlNode* Node)
    {
        TFoundField Field;
        Field.Kind = ParseInstruction(XmlAttribute(Node, WordNs, "instr"), Field.Name);
        // A simple field of another kind stays, but its content is still searched, so a merge
        // field within it is found.
        if (Field.Kind == TFieldKind::Other) {
            Walk(Node);
            return;
        }
        Field.Nodes.push_back(Node);
        Field.FormatRun = FirstXmlChild(Node, WordNs, "r");
        Found.push_back(std::move(Field));
    }

    void Run(xmlNode* Node)
    {
        bool Assigned = false;
        // While a field is open, the runs met belong to the innermost one, whether they hold
        // instruction, result or only marks.
        if (!FOpen.empty()) {
            FOpen.back().Nodes.push_back(Node);
            Assigned = true;
        }
        for (xmlNode* Child = Node->children; Child; Child = Child->next) {
            if (IsXmlElement(Child, WordNs, "fldChar")) {
                const std::string Type = XmlAttribute(Child, WordNs, "fldCharType");
                if (Type == "begin") {
                    FOpen.emplace_back();
                    // The format of the run with the begin mark serves until a run with result
                    // text is seen, and stays if the field has no result.
                    FOpen.back().FormatRun = Node;
                    if (!Assigned)
                        FOpen.back().Nodes.push_back(Node);
                    Assigned = true;
                } else if (Type == "separate" && !FOpen.empty()) {
                    // What follows is the result shown last time. It must not be added to the
                    // instruction, or the old value would be read as part of it.
                    FOpen.back().InResult = true;
                } else if (Type == "end" && !FOpen.empty()) {
                    End();
                }
            } else if (IsXmlElement(Child, WordNs, "instrText") && !FOpen.empty() && !FOpen.back().InResult) {
                // The instruction may be split over several runs, for example " MERGEFIELD Ci" and
                // "ty ", so it is joined here and parsed only at the end mark.
                FOpen.back().Instruction += XmlText(Child);
            } else if (IsXmlElement(Child, WordNs, "t") && !FOpen.empty() && FOpen.back().InResult &&
                       !FOpen.back().ResultFormatTaken) {
                // The value looks like the field's shown result.
                FOpen.back().FormatRun = Node;
                // Only the first result text sets the format; later runs of the same result do not
                // change it.
                FOpen.back().ResultFormatTaken = true;
            }
        }
    }

    void End()
    {
        // Moved out first, because pop_back destroys the entry.
        TOpenField Field = std::move(FOpen.back());
        FOpen.pop_back();
        if (!FOpen.empty()) {
            // A field inside another goes with the outer one.
            auto& Outer = FOpen.back().Nodes;
            // A run can hold marks of both fields and so be in the outer list already. Listing it
            // twice would make MarkFields free it twice.
            for (xmlNode* Node : Field.Nodes)
                if (std::find(Outer.begin(), Outer.end(), Node) == Outer.end())
                    Outer.push_back(Node);
            return;
        }
        TFoundField Done;
        // Only an outermost field that reached its end mark gets here. One left open never enters
        // Found, and its runs are copied as they stand.
        Done.Kind = ParseInstruction(Field.Instruction, Done.Name);
        if (Done.Kind == TFieldKind::Other)
            return;
        Done.Nodes = std::move(Field.Nodes);
        Done.FormatRun = Field.FormatRun;
        Found.push_back(std::move(Done));
    }

    std::vector<TOpenField> FOpen;
};

// ---- the body as a template ----

struct TPiece {
    // Pieces are written in order, text first and then the slot, which is either a column or a
    // move to the next record, not both.
    std::string Text;     // copied as it stands, before the slot
    int Column = -1;      // the slot: a value of this column (-1: none)
    bool Next = false;    // the slot: move to the next record
};

struct TTemplate {
    std::string Head, Tail;        // the main part around the body's content
    std::vector<TPiece> Pieces;    // the body's content, once
    std::string Separator;         // between copies: a new page in the same layout
    std::string Bookmark;          // the current record's mark
    // For example "w:", or empty when the namespace is the default one. Markup built as text needs
    // it to land in the same namespace as the body.
    std::string Prefix;            // of the word-processing namespace, with its colon
};

int ColumnOf(const WideString& Name, const std::vector<WideString>& Columns)
{
    for (std::size_t I = 0; I < Columns.size(); ++I)
        if (SameNameIgnoringCase(Columns[I], Name))
            return static_cast<int>(I);
    return -1;
}

// Replaces each found field by a marker the template splits at: a value
// marker inside a run of the field's format, or a NEXT marker.
void MarkFields(xmlDoc* Doc, xmlNs* Word, std::vector<TFoundField>& Fields, const std::vector<WideString>& Columns,
                std::vector<int>& SlotColumns)
{
    for (TFoundField& Field : Fields) {
        // The replacement goes before the first node, so the value appears where the field began.
        xmlNode* First = Field.Nodes.front();
        xmlNode* Replacement = nullptr;
        if (Field.Kind == TFieldKind::Next) {
            Replacement = xmlNewDocPI(Doc, XmlChars("orv-next"), nullptr);
        } else {
            Replacement = xmlNewDocNode(Doc, Word, XmlChars("r"), nullptr);
            // The format is copied before the loop below frees the run that owns it.
            if (xmlNode* Format = FirstXmlChild(Field.FormatRun, WordNs, "rPr"))
                xmlAddChild(Replacement, xmlDocCopyNode(Format, Doc, 1));
            xmlNode* Text = xmlNewChild(Replacement, Word, XmlChars("t"), nullptr);
            // Without this, leading and trailing blanks of a value could be dropped when the
            // document is read.
            xmlNodeSetSpacePreserve(Text, 1);
            // The slot number is the list's size before the push below, so it is the index of the
            // entry added for it: the third merge field gets slot 2.
            const std::string Slot = std::to_string(SlotColumns.size());
            xmlAddChild(Text, xmlNewDocPI(Doc, XmlChars("orv-field"), XmlChars(Slot.c_str())));
            SlotColumns.push_back(ColumnOf(Field.Name, Columns));
        }
        xmlAddPrevSibling(First, Replacement);
        for (xmlNode* Node : Field.Nodes) {
            xmlUnlinkNode(Node);
            xmlFreeNode(Node);
        }
    }
}

std::vector<TPiece> SplitPieces(const std::string& Text, const std::vector<int>& SlotColumns)
{
    // There is one piece more than there are markers. "A", a marker for slot 0, "B", a NEXT marker
    // and "C" give A with a column, B with Next, and C with no slot.
    std::vector<TPiece> Pieces(1);
    std::size_t From = 0;
    while (true) {
        const std::size_t At = Text.find("<?orv-", From);
        if (At == std::string::npos)
            break;
        Pieces.back().Text.append(Text, From, At - From);
        if (Text.compare(At, NextMarker.size(), NextMarker) == 0) {
            Pieces.back().Next = true;
            From = At + NextMarker.size();
        } else {
            // Only markers of our own remain: stray ones were removed first.
            const std::size_t Close = Text.find("?>", At);
            std::size_t Slot = 0;
            for (std::size_t I = At + FieldMarker.size(); I < Close; ++I) {
                if (Text[I] < '0' || Text[I] > '9')
                    throw Exception(u"The main document could not be merged.");
                Slot = Slot * 10 + static_cast<std::size_t>(Text[I] - '0');
            }
            // The number is checked before it indexes SlotColumns, and an unclosed marker also
            // ends in the exception.
            if (Close == std::string::npos || Slot >= SlotColumns.size())
                throw Exception(u"The main document could not be merged.");
            Pieces.back().Column = SlotColumns[Slot];
            // Skips the two characters of "?>".
            From = Close + 2;
        }
        Pieces.emplace_back();
    }
    Pieces.back().Text.append(Text, From, std::string::npos);
    return Pieces;
}

TTemplate BuildTemplate(const std::string& MainPart, const std::string& PartName, const std::vector<WideString>& Columns)
{
    TXmlDocPtr Doc = ParseXmlPart(MainPart, PartName);
    xmlNode* Root = xmlDocGetRootElement(Doc.get());
    xmlNode* Body = FirstXmlChild(Root, WordNs, "body");
    if (!Body)
        throw Exception(u"The main document has no body.");
    // Starts at the document and not at the body, because the whole part is searched for the body
    // marker further down.
    RemoveForgedMarkers(Doc->children);
    TFieldFinder Finder;
    Finder.Walk(Body);
    std::vector<int> SlotColumns;
    // Runs only after the search is complete, as it frees nodes that the finder would still step
    // through.
    MarkFields(Doc.get(), Body->ns, Finder.Found, Columns, SlotColumns);

    TTemplate Result;
    Result.Prefix = Body->ns->prefix ? std::string(reinterpret_cast<const char*>(Body->ns->prefix)) + ":" : "";
    const std::string& P = Result.Prefix;
    xmlNode* Last = xmlGetLastChild(Body);
    // Blank text may follow the last element, so it is skipped to reach the section properties,
    // which close the body.
    while (Last && Last->type != XML_ELEMENT_NODE)
        Last = Last->prev;
    xmlNode* SectPr = IsXmlElement(Last, WordNs, "sectPr") ? Last : nullptr;
    std::string Content;
    // Moves the content out of the tree into text and stops at the section properties. These stay
    // in the body, so they end up in Tail and govern the last copy.
    for (xmlNode* Node = Body->children; Node && Node != SectPr;) {
        xmlNode* Next = Node->next;
        Content += SerializeXmlNode(Doc.get(), Node);
        xmlUnlinkNode(Node);
        xmlFreeNode(Node);
        Node = Next;
    }
    // Section properties inside a paragraph end a section there, so each copy before the last
    // keeps the page size and margins of the main document. Without any, a plain page break has to
    // do.
    Result.Separator = SectPr ? "<" + P + "p><" + P + "pPr>" + SerializeXmlNode(Doc.get(), SectPr) + "</" + P + "pPr></" + P + "p>"
                              : "<" + P + "p><" + P + "r><" + P + "br " + P + "type=\"page\"/></" + P + "r></" + P + "p>";
    Result.Bookmark = "<" + P + "bookmarkStart " + P + "id=\"2147480000\" " + P + "name=\"CurrentContact\"/><" + P +
                      "bookmarkEnd " + P + "id=\"2147480000\"/>";
    // The marker is placed before an existing child, so an emptied body first gets an empty text
    // node to stand in front of.
    xmlAddPrevSibling(Body->children ? Body->children : xmlAddChild(Body, xmlNewDocText(Doc.get(), XmlChars(""))),
                      xmlNewDocPI(Doc.get(), XmlChars("orv-body"), nullptr));
    const std::string Whole = SerializeXml(Doc.get());
    // Cuts the serialized part at the marker: Head ends just inside the body's start tag, and Tail
    // begins with whatever was left in the body.
    const std::size_t At = Whole.find(BodyMarker);
    Result.Head = Whole.substr(0, At);
    Result.Tail = Whole.substr(At + BodyMarker.size());
    Result.Pieces = SplitPieces(Content, SlotColumns);
    return Result;
}

// The value as the text of a run: escaped, line breaks and tabs as their
// elements, characters XML cannot hold left out.
void AppendValue(std::string& Out, const WideString& Value, const std::string& P)
{
    const std::string Text = Utf16ToUtf8(Value);
    // The value already stands inside a text element. A break has to close it, add its own element
    // and open a new one in the same run, which keeps the format: "A", a line feed and "B" become
    // two texts with a br between them.
    const std::string Reopen = "<" + P + "t xml:space=\"preserve\">";
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        switch (C) {
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '\r':
        case '\n':
            // A carriage return with its line feed counts as one break.
            if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
                ++I;
            Out += "</" + P + "t><" + P + "br/>" + Reopen;
            break;
        case '\t': Out += "</" + P + "t><" + P + "tab/>" + Reopen; break;
        default:
            // Working byte by byte is sound here, since the bytes of a longer UTF-8 character are
            // all 0x80 or above and match none of these cases.
            if (static_cast<unsigned char>(C) < 0x20)
                break;
            // U+FFFE and U+FFFF are not characters XML may hold.
            if (C == '\xEF' && I + 2 < Text.size() && Text[I + 1] == '\xBF' &&
                (Text[I + 2] == '\xBE' || Text[I + 2] == '\xBF')) {
                I += 2;
                break;
            }
            Out += C;
        }
    }
}

// The package's relationships part of a part: "word/_rels/document.xml.rels".
std::string RelationshipsPartOf(const std::string& PartName)
{
    const std::size_t Slash = PartName.rfind('/');
    const std::string Folder = Slash == std::string::npos ? "" : PartName.substr(0, Slash + 1);
    // A name without a slash gets "_rels/" at the package's root.
    return Folder + "_rels/" + PartName.substr(Slash == std::string::npos ? 0 : Slash + 1) + ".rels";
}

// Removes the relationships whose type ends in TypeSuffix, and returns
// their targets.
std::vector<std::string> DropRelationships(TDocxPackage& Package, const std::string& RelsPart, std::string_view TypeSuffix)
{
    std::vector<std::string> Targets;
    const std::string* Bytes = Package.Part(RelsPart);
    if (!Bytes)
        return Targets;
    TXmlDocPtr Doc = ParseXmlPart(*Bytes, RelsPart);
    for (xmlNode* Rel = xmlDocGetRootElement(Doc.get())->children; Rel;) {
        xmlNode* Next = Rel->next;
        if (IsXmlElement(Rel, RelationshipsNs, "Relationship") &&
            std::string_view(XmlAttribute(Rel, nullptr, "Type")).ends_with(TypeSuffix)) {
            Targets.push_back(XmlAttribute(Rel, nullptr, "Target"));
            xmlUnlinkNode(Rel);
            xmlFreeNode(Rel);
        }
        Rel = Next;
    }
    // The part is written back only if something was dropped; otherwise its bytes stay exactly as
    // they were.
    if (!Targets.empty())
        Package.SetPart(RelsPart, SerializeXml(Doc.get()));
    return Targets;
}

// The merged document is a plain document: no macros, and no link to a data
// source (opening it must not start another merge or query).
void MakePlainDocument(TDocxPackage& Package)
{
    const std::string& Main = Package.MainPartName();
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the folder is empty.
    const std::string Folder = Main.substr(0, Main.rfind('/') + 1);
    // Targets are taken relative to the main part's folder. The macro part goes together with its
    // own relationships part.
    for (const std::string& Target : DropRelationships(Package, RelationshipsPartOf(Main), "/vbaProject")) {
        Package.RemovePart(Folder + Target);
        Package.RemovePart(RelationshipsPartOf(Folder + Target));
    }
    Package.RemovePart(Folder + "vbaData.xml");
    std::string Types = *Package.Part("[Content_Types].xml");
    // The loop ends because the plain type does not contain the macro type it replaces.
    for (std::size_t At; (At = Types.find(MacroMainType)) != std::string::npos;)
        Types.replace(At, MacroMainType.size(), PlainMainType);
    Package.SetPart("[Content_Types].xml", std::move(Types));

    const std::string SettingsPart = Folder + "settings.xml";
    if (const std::string* Settings = Package.Part(SettingsPart)) {
        // The settings are parsed into a tree of their own, so the pointer into the package is no
        // longer needed when SetPart changes that part.
        TXmlDocPtr Doc = ParseXmlPart(*Settings, SettingsPart);
        if (xmlNode* MailMerge = FirstXmlChild(xmlDocGetRootElement(Doc.get()), WordNs, "mailMerge")) {
            xmlUnlinkNode(MailMerge);
            xmlFreeNode(MailMerge);
            Package.SetPart(SettingsPart, SerializeXml(Doc.get()));
        }
        // Done even when the settings hold no mailMerge element. The returned targets are not
        // used, as only the links are to go.
        DropRelationships(Package, RelationshipsPartOf(SettingsPart), "/mailMergeSource");
        DropRelationships(Package, RelationshipsPartOf(SettingsPart), "/mailMergeHeaderSource");
    }
}

} // namespace

TMergeData ParseMergeData(std::string_view Bytes)
{
    WideString Text;
    // The three bytes of the mark are cut off, or they would become part of the first column's
    // name.
    if (Bytes.starts_with("\xEF\xBB\xBF"))
        Text = Utf8ToUtf16(Bytes.substr(3));
    else if (auto Decoded = DecodeCodePage(SystemCodePage(), Bytes))
        Text = std::move(*Decoded);
    else
        Text = Utf8ToUtf16(Bytes);

    TMergeData Data;
    std::vector<WideString> Row;
    WideString Cell;
    bool Quoted = false;
    // Tells an empty cell from no cell at all: "a," gives two cells, a line holding only "" gives
    // one empty cell, and an empty line gives nothing.
    bool CellStarted = false;
    auto EndRow = [&] {
        // This also covers CR LF: the CR ends the record, and the LF then finds nothing to end.
        if (CellStarted || !Row.empty()) {
            Row.push_back(std::move(Cell));
            if (Data.Columns.empty() && Data.Records.empty())
                Data.Columns = std::move(Row);
            else
                Data.Records.push_back(std::move(Row));
        }
        Row.clear();
        // A moved-from string has no defined content, so it is cleared before its next use.
        Cell.clear();
        CellStarted = false;
    };
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const WideChar C = Text[I];
        if (Quoted) {
            // Inside quotes any quote character doubled stands for itself.
            if (IsQuote(C)) {
                if (I + 1 < Text.size() && Text[I + 1] == C)
                    Cell += Text[++I];
                else
                    Quoted = false;
            } else {
                Cell += C;
            }
        } else if (C == u',') {
            Row.push_back(std::move(Cell));
            Cell.clear();
            CellStarted = true;
        } else if (C == u'\r' || C == u'\n') {
            EndRow();
        } else if (IsQuote(C) && Cell.empty()) {
            Quoted = true;
            CellStarted = true;
        } else {
            Cell += C;
            CellStarted = true;
        }
    }
    // Ends a last record that has no line break after it.
    EndRow();
    return Data;
}

TMergeData ReadMergeDataFile(const WideString& FileName)
{
    // Binary mode keeps the bytes as they are; decoding and line ends are left to ParseMergeData.
    std::ifstream Stream(Utf16ToUtf8(FileName), std::ios::binary);
    if (!Stream)
        throw Exception(u"The data source \"" + FileName + u"\" cannot be opened.");
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    const std::string Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
    return ParseMergeData(Bytes);
}

TDocxPackage MergeDocument(const TDocxPackage& Main, TMergeDocumentType Type, const TMergeData& Data,
                           int CurrentRecord)
{
    const TTemplate Template = BuildTemplate(*Main.Part(Main.MainPartName()), Main.MainPartName(), Data.Columns);
    std::string Out = Template.Head;
    static const std::vector<WideString> NoValues;
    const std::size_t Count = Data.Records.size();
    std::size_t Record = 0;
    // Record runs over the data and Copy over the output, and NEXT moves only Record. With 5
    // records and 2 NEXT fields, copy 0 uses records 0 to 2 and copy 1 uses 3 and 4, its last
    // label staying empty. With no records at all one copy is still written, with empty values.
    for (std::size_t Copy = 0; Record < Count || (Count == 0 && Copy == 0); ++Copy, ++Record) {
        // Written before each copy but the first, so no empty page follows the last one.
        if (Copy > 0 && Type != wdCatalog)
            Out += Template.Separator;
        // Record counts from 0 and CurrentRecord from 1, so 3 matches Record 2. The test is made
        // once per copy, against the record the copy starts with.
        if (CurrentRecord > 0 && Record + 1 == static_cast<std::size_t>(CurrentRecord))
            Out += Template.Bookmark;
        for (const TPiece& Piece : Template.Pieces) {
            Out += Piece.Text;
            if (Piece.Next)
                ++Record;
            if (Piece.Column >= 0) {
                // NEXT can move past the last record in the middle of a copy, and the remaining
                // fields then get nothing.
                const auto& Values = Record < Count ? Data.Records[Record] : NoValues;
                // A row may have fewer cells than there are columns; its absent cells come out
                // empty.
                if (static_cast<std::size_t>(Piece.Column) < Values.size())
                    AppendValue(Out, Values[static_cast<std::size_t>(Piece.Column)], Template.Prefix);
            }
        }
    }
    Out += Template.Tail;
    // The merge works on a copy, so the main document is unchanged and can be merged again.
    TDocxPackage Merged = Main;
    Merged.SetPart(Main.MainPartName(), std::move(Out));
    MakePlainDocument(Merged);
    return Merged;
}

void AddMergeFieldList(TDocxPackage& Document, const std::vector<WideString>& Columns)
{
    const std::string& PartName = Document.MainPartName();
    TXmlDocPtr Doc = ParseXmlPart(*Document.Part(PartName), PartName);
    xmlNode* Body = FirstXmlChild(xmlDocGetRootElement(Doc.get()), WordNs, "body");
    if (!Body)
        throw Exception(u"The main document has no body.");
    xmlNode* SectPr = FirstXmlChild(Body, WordNs, "sectPr");
    for (const WideString& Column : Columns) {
        const std::string Name = Utf16ToUtf8(Column);
        xmlNode* Paragraph = xmlNewDocNode(Doc.get(), Body->ns, XmlChars("p"), nullptr);
        xmlNode* Field = xmlNewChild(Paragraph, Body->ns, XmlChars("fldSimple"), nullptr);
        // The name is quoted so that a column such as First Name is read back whole by
        // ParseInstruction.
        xmlNewNsProp(Field, Body->ns, XmlChars("instr"), XmlChars((" MERGEFIELD \"" + Name + "\" ").c_str()));
        xmlNode* Run = xmlNewChild(Field, Body->ns, XmlChars("r"), nullptr);
        // The shown text is the column's name in angle quotes. xmlNewTextChild escapes an "&" in
        // it, while xmlNewChild would take it for the start of an entity.
        xmlNewTextChild(Run, Body->ns, XmlChars("t"), XmlChars(("\u00AB" + Name + "\u00BB").c_str()));
        // Section properties must stay last in the body, so paragraphs go in front of them. Each
        // lands right before them and thus after the one added earlier, which keeps the columns'
        // order.
        if (SectPr)
            xmlAddPrevSibling(SectPr, Paragraph);
        else
            xmlAddChild(Body, Paragraph);
    }
    Document.SetPart(PartName, SerializeXml(Doc.get()));
}
