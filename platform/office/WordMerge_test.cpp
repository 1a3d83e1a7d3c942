/*
 * Checks the .docx merge from the package level up to the word-processor interface. The tests take
 * a package from the letter fixture, from a blank document or from a small body of their own, run
 * it through a merge or a save, and search the resulting XML as text. Those searches depend on how
 * the writer spells tags and attributes, so a change of its output can break them even when the
 * document means the same.
 */
#include "WordMerge.h"
#include "WordProcessor.h"

#include "SysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "ZipReader.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The path is relative to the working directory, so the tests must be started two levels below the
// folder that holds testdata.
const WideString Letter = u"../../testdata/merge/letter.docx";

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
std::size_t CountOf(const std::string& Text, const std::string& What)
{
    std::size_t Count = 0;
    for (std::size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + 1))
        ++Count;
    return Count;
}

// The values cover a line break, characters XML must escape, text outside ASCII and an empty
// address. The letter test relies on the order Ann, Bob, Zoë.
TMergeData ThreeContacts()
{
    return {{u"FullName", u"MailingAddressBlock", u"Greeting"},
            {{u"Ann Lee", u"1 High St\r\nLeeds", u"Ann"},
             {u"Bob <b>& Co", u"2 Low Rd", u"Bob"},
             {u"Zoë 北京", u"", u"Zoë"}}};
}

// A body of its own inside the fixture's package.
TDocxPackage WithBody(const std::string& Body)
{
    TDocxPackage Package = TDocxPackage::NewBlank();
    // Body goes in unescaped, so it must be well-formed XML and can use only the w prefix, the one
    // declared here.
    Package.SetPart("word/document.xml",
                    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                        Body + "<w:sectPr><w:pgSz w:w=\"5000\" w:h=\"3000\"/></w:sectPr></w:body></w:document>");
    return Package;
}

} // namespace

TEST(WordDocument, CustomPropertiesReadSetAndSurviveASave)
{
    TDocxPackage Main = TDocxPackage::LoadFromFile(Letter);
    // An optional equals false only when it holds false, so a missing property would fail this
    // check instead of passing as "not set".
    EXPECT_EQ(Main.CustomBoolProperty(u"orvzel.localizedfieldnames"), false);
    EXPECT_EQ(Main.CustomBoolProperty(u"Campaign"), std::nullopt) << "a text property is not a Boolean";
    EXPECT_EQ(Main.CustomBoolProperty(u"Missing"), std::nullopt);
    Main.SetCustomBoolProperty(u"OrvZel.LocalizedFieldNames", true);
    Main.SetCustomBoolProperty(u"Added", true);

    TDocxPackage Blank = TDocxPackage::NewBlank();
    EXPECT_EQ(Blank.CustomBoolProperty(u"OrvZel.LocalizedFieldNames"), std::nullopt);
    Blank.SetCustomBoolProperty(u"OrvZel.LocalizedFieldNames", true);

    TTempFolder Folder;
    Main.SaveToFile(Folder.WideFile("main.docx"));
    Blank.SaveToFile(Folder.WideFile("blank.docx"));
    const TDocxPackage Main2 = TDocxPackage::LoadFromFile(Folder.WideFile("main.docx"));
    EXPECT_EQ(Main2.CustomBoolProperty(u"OrvZel.LocalizedFieldNames"), true);
    EXPECT_EQ(Main2.CustomBoolProperty(u"Added"), true);
    // Setting Booleans rewrites the properties part, and the text it already held has to come
    // through.
    EXPECT_NE(Main2.Part("docProps/custom.xml")->find("Spring letter"), std::string::npos);
    // Each custom property needs a pid of its own within the part; 4 is the number expected after
    // the addition.
    EXPECT_NE(Main2.Part("docProps/custom.xml")->find("pid=\"4\""), std::string::npos);
    EXPECT_EQ(ReadDocumentBoolProperty(Folder.WideFile("blank.docx"), u"OrvZel.LocalizedFieldNames"), true);
    // A new properties part is declared, or a word processor would not see it.
    EXPECT_NE(ReadZipMember(Folder.File("blank.docx"), "[Content_Types].xml").find("/docProps/custom.xml"),
              std::string::npos);
    // The content type only says what the part is; the relationship from the package root is how a
    // reader finds it.
    EXPECT_NE(ReadZipMember(Folder.File("blank.docx"), "_rels/.rels").find("custom-properties"), std::string::npos);
}

TEST(WordDocument, WhatIsNotADocumentFailsWithAClearError)
{
    TTempFolder Folder;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it.
    std::ofstream(Folder.File("text.docx")) << "Dear reader";
    // The second case begins with the signature of a zip entry but has no zip structure behind it,
    // so looking at the first bytes alone would not reject it.
    const struct {
        const char* Bytes;
        const char* Reason;
    } Cases[] = {
        {"", "empty"},
        {"PK\x03\x04 broken", "a broken zip"},
    };
    for (const auto& Case : Cases)
        EXPECT_THROW(TDocxPackage::LoadFromBytes(Case.Bytes), Exception) << Case.Reason;
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand; ADD_FAILURE is
    // reached only when nothing was thrown.
    try {
        TDocxPackage::LoadFromFile(Folder.WideFile("text.docx"));
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_NE(E.Message().find(u"is not a word-processor document"), WideString::npos);
    }
    // The property reader turns the same load failure into "nothing", for a file of the wrong kind
    // as for one that does not exist.
    EXPECT_EQ(ReadDocumentBoolProperty(Folder.WideFile("text.docx"), u"X"), std::nullopt);
    EXPECT_EQ(ReadDocumentBoolProperty(Folder.WideFile("missing.docx"), u"X"), std::nullopt);
    // A package without its main part.
    TDocxPackage NoMain = TDocxPackage::NewBlank();
    // Saving accepts the incomplete package; it is loading that insists on the main part.
    NoMain.RemovePart("word/document.xml");
    NoMain.SaveToFile(Folder.WideFile("nomain.docx"));
    EXPECT_THROW(TDocxPackage::LoadFromFile(Folder.WideFile("nomain.docx")), Exception);
}

TEST(WordMerge, LettersGetOnePageEachWithEveryFieldFilled)
{
    const TDocxPackage Main = TDocxPackage::LoadFromFile(Letter);
    // Record 2 is Bob, counted from 1, which is why the bookmark is looked for between Ann's name
    // and his.
    const TDocxPackage Merged = MergeDocument(Main, wdFormLetters, ThreeContacts(), 2);
    const std::string& Body = *Merged.Part("word/document.xml");

    // Each record's values, in order, once; the field results and codes gone.
    const std::size_t Ann = Body.find("Ann Lee"), Bob = Body.find("Bob &lt;b&gt;&amp; Co"), Zoe = Body.find("Zoë 北京");
    // These must stop the test: npos is the largest size_t, so a missing Zoë would still pass the
    // "Bob before Zoe" comparison below.
    ASSERT_NE(Ann, std::string::npos);
    ASSERT_NE(Bob, std::string::npos);
    ASSERT_NE(Zoe, std::string::npos);
    EXPECT_LT(Ann, Bob);
    EXPECT_LT(Bob, Zoe);
    EXPECT_EQ(CountOf(Body, "MERGEFIELD"), 0u);
    EXPECT_EQ(CountOf(Body, "«"), 0u);
    EXPECT_EQ(CountOf(Body, "<?orv"), 0u);
    // The name keeps the bold of its field; the address's line break is a break.
    EXPECT_NE(Body.find("<w:b/></w:rPr><w:t xml:space=\"preserve\">Ann Lee"), std::string::npos);
    EXPECT_NE(Body.find("1 High St</w:t><w:br/><w:t xml:space=\"preserve\">Leeds"), std::string::npos);
    // A quoted name in another case finds its column.
    EXPECT_NE(Body.find("Dear </w:t></w:r><w:r><w:t xml:space=\"preserve\">Bob"), std::string::npos);
    // Other fields stay fields; pages break in the main document's layout.
    EXPECT_EQ(CountOf(Body, "w:instr=\" PAGE \""), 3u);
    EXPECT_EQ(CountOf(Body, "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"), 3u);
    // Three letters need two breaks. The first two sections end in a paragraph's properties and
    // the last uses the body's own sectPr, which together make the three page sizes counted above.
    EXPECT_EQ(CountOf(Body, "<w:pPr><w:sectPr>"), 2u);
    // The current contact is marked at the start of its letter.
    const std::size_t Mark = Body.find("w:name=\"CurrentContact\"");
    EXPECT_TRUE(Mark > Ann && Mark < Bob);

    // The package keeps its custom properties; macros and the data-source link go.
    EXPECT_EQ(*Merged.Part("docProps/custom.xml"), *Main.Part("docProps/custom.xml"));
    // The macro part, its relationship and the macro-enabled content type have to go together; a
    // relationship left behind would point to a part that is no longer there.
    EXPECT_EQ(Merged.Part("word/vbaProject.bin"), nullptr);
    EXPECT_EQ(Merged.Part("word/_rels/document.xml.rels")->find("vbaProject"), std::string::npos);
    EXPECT_EQ(Merged.Part("[Content_Types].xml")->find("macroEnabled"), std::string::npos);
    EXPECT_EQ(Merged.Part("word/settings.xml")->find("mailMerge"), std::string::npos);
    EXPECT_NE(Main.Part("word/vbaProject.bin"), nullptr) << "the main document is left as it was";
}

TEST(WordMerge, LabelsTakeTheNextRecordAtEachNextFieldAndCatalogsRunOn)
{
    // The second cell moves to the next record before it reads Name, so one copy of this table
    // uses up two records.
    const TDocxPackage Labels = WithBody(
        "<w:tbl><w:tr><w:tc><w:p><w:fldSimple w:instr=\" MERGEFIELD Name \"/></w:p></w:tc>"
        "<w:tc><w:p><w:fldSimple w:instr=\" NEXT \"/><w:fldSimple w:instr=\" MERGEFIELD Name \"/></w:p></w:tc>"
        "</w:tr></w:tbl>");
    const TMergeData Data{{u"Name"}, {{u"A1"}, {u"B2"}, {u"C3"}}};
    const std::string Sheet = *MergeDocument(Labels, wdMailingLabels, Data, 0).Part("word/document.xml");
    // With two labels a sheet, A1 and B2 fill the first table and C3 starts the second, whose
    // other label has no record left. The single section break therefore lies between B2 and C3.
    EXPECT_EQ(CountOf(Sheet, "<w:tbl>"), 2u) << "two sheets for three records";
    EXPECT_LT(Sheet.find("A1"), Sheet.find("B2"));
    EXPECT_LT(Sheet.find("B2"), Sheet.find("<w:pPr><w:sectPr>"));
    EXPECT_GT(Sheet.find("C3"), Sheet.find("<w:pPr><w:sectPr>"));
    EXPECT_EQ(CountOf(Sheet, "<w:pPr><w:sectPr>"), 1u);

    const TDocxPackage Line = WithBody("<w:p><w:fldSimple w:instr=\" MERGEFIELD Name \"/></w:p>");
    const std::string Catalog = *MergeDocument(Line, wdCatalog, Data, 0).Part("word/document.xml");
    // A catalog repeats the body once for each record without starting a new page, so there are
    // three paragraphs and no section break.
    EXPECT_EQ(CountOf(Catalog, "<w:p>"), 3u);
    EXPECT_EQ(CountOf(Catalog, "<w:pPr><w:sectPr>"), 0u);
    // A document may not smuggle a marker of its own into the merge.
    const std::string Stray =
        *MergeDocument(WithBody("<w:p><?orv-next?><?orv-field 7?><!-- <?orv-next?> --><?x <?orv-field 1?></w:p>"),
                      wdFormLetters, Data, 0).Part("word/document.xml");
    // The input hides markers as plain instructions, inside a comment and inside another
    // instruction. All of them vanish, leaving one empty paragraph for each of the three records.
    EXPECT_EQ(CountOf(Stray, "<w:p/>"), 3u);
    EXPECT_EQ(CountOf(Stray, "orv-"), 0u);
}

TEST(WordMerge, DataFileReadsAsTheMergeWritesIt)
{
    // In the first case a comma and a line break inside quotes belong to the value, and the last
    // record needs no line end. In the second, the blank line gives no record, a doubled quote
    // reads as one, and byte 0xEB, which is not valid UTF-8 before a quote, reads as ë.
    const struct {
        std::string Bytes;
        std::vector<WideString> Columns;
        std::vector<std::vector<WideString>> Records;
    } Cases[] = {
        {"\"A\",\"B\"\r\n\"x, y\",\"two\nlines\"", {u"A", u"B"}, {{u"x, y", u"two\nlines"}}},
        {"\"A\"\r\n\"Zo\xEB\"\r\n\r\n\"say \"\"hi\"\"\"\r\n", {u"A"}, {{u"Zoë"}, {u"say \"hi\""}}},
        {"\xEF\xBB\xBF\"A\",\"B\"\r\n\"北京\",\"\xE2\x80\x9C\xE2\x80\x9C\"", {u"A", u"B"}, {{u"北京", u"\u201C"}}},
        {"A,B\r\n1,,", {u"A", u"B"}, {{u"1", u"", u""}}},
    };
    // The third case expects the byte order mark to stay out of the first column's name and a
    // doubled U+201C to read as one. In the fourth, "1,," gives three values, and the record keeps
    // the third although there are only two columns.
    for (const auto& Case : Cases) {
        const TMergeData Data = ParseMergeData(Case.Bytes);
        EXPECT_EQ(Data.Columns, Case.Columns) << Case.Bytes;
        EXPECT_EQ(Data.Records, Case.Records) << Case.Bytes;
    }
}

TEST(WordProcessor, ShowsTheMergedOrTheNewDocumentInItsOwnFolder)
{
    TTempFolder Folder;
    {
        // The inner block closes the stream, so the data is on disk before OpenDataSource reads
        // it.
        std::ofstream Data(Folder.File("data.csv"), std::ios::binary);
        Data << "\"FullName\",\"Greeting\"\r\n\"Ann Lee\",\"Ann\"";
    }
    std::vector<WideString> Opened;
    // The callback records the file name in place of starting a desktop program. It holds a
    // reference to Opened, which must outlive the application object.
    auto Word = CreateDocxWordApplication(Folder.WidePath() + u"/", [&Opened](const WideString& F) { Opened.push_back(F); });
    Word->OpenDocument(Letter);
    Word->SetMainDocumentType(wdFormLetters);
    Word->OpenDataSource(Folder.WideFile("data.csv"));
    Word->SetActiveRecord(1);
    Word->Show(true);
    ASSERT_EQ(Opened, std::vector<WideString>{Folder.WideFile("letter (merged).docx")});
    EXPECT_NE(ReadZipMember(Folder.File("letter (merged).docx"), "word/document.xml").find("Ann Lee"), std::string::npos);
    // A second merge leaves the first document, which may still be open, alone.
    Word->Show(true);
    ASSERT_EQ(Opened.back(), Folder.WideFile("letter (merged) 2.docx"));
    Opened.clear();

    auto Blank = CreateDocxWordApplication(Folder.WidePath() + u"/", [&Opened](const WideString& F) { Opened.push_back(F); });
    Blank->AddDocument();
    // False is stored on purpose: the last check of this test tells a stored false from a property
    // that was never written.
    Blank->SetDocumentProperty(u"OrvZel.LocalizedFieldNames", false);
    Blank->OpenDataSource(Folder.WideFile("data.csv"));
    Blank->Show(false);
    ASSERT_EQ(Opened, std::vector<WideString>{Folder.WideFile("Document.docx")});
    const std::string Body = ReadZipMember(Utf16ToUtf8(Opened[0]), "word/document.xml");
    // The field code sits in an XML attribute, so the quotes around the column name appear as
    // &quot; in the part.
    EXPECT_NE(Body.find("MERGEFIELD &quot;FullName&quot;"), std::string::npos);
    EXPECT_NE(Body.find("MERGEFIELD &quot;Greeting&quot;"), std::string::npos);
    EXPECT_EQ(ReadDocumentBoolProperty(Opened[0], u"OrvZel.LocalizedFieldNames"), false);
}
