// merge_bench [contacts]: the merge of the current group (5,000 contacts by
// default, everyone in a partner database) into a two-page form letter, from
// the data file's export to the merged document written beside the others,
// against copying the main document once per contact in the same run (the
// least work that makes a letter per contact).
//
// The merged document is handed to no program. Prints the seconds of each
// (best of three), the ratio (aim: within 3x) and the sizes written.
#include "BenchPartnerDatabase.h"
#include "Forms.h"
#include "MergeToWord.h"
#include "OrvFilteredContactTable.h"
#include "UnicodeText.h"
#include "WordDocument.h"
#include "ZelData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace bench;

namespace {

// A letter of two pages: the address and greeting as merge fields, then
// paragraphs of plain text with a page break halfway.
void WriteTwoPageLetter(const WideString& FileName)
{
    const std::string Field = "<w:p><w:fldSimple w:instr=\" MERGEFIELD %s \"><w:r><w:t>«%s»</w:t></w:r></w:fldSimple></w:p>";
    auto MergeField = [&Field](const std::string& Name) {
        std::string Text = Field;
        for (std::size_t At; (At = Text.find("%s")) != std::string::npos;)
            Text.replace(At, 2, Name);
        return Text;
    };
    std::string Body = MergeField("FullName") + MergeField("MailingAddressBlock");
    Body += "<w:p><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r><w:fldSimple w:instr=\" MERGEFIELD Greeting \">"
            "<w:r><w:t>«Greeting»</w:t></w:r></w:fldSimple><w:r><w:t>,</w:t></w:r></w:p>";
    const std::string Sentence = "Thank you for standing with us this year; your gifts and prayers carried the work "
                                 "through a season of change, and we want you to hear what they made possible. ";
    for (int Paragraph = 0; Paragraph < 16; ++Paragraph) {
        if (Paragraph == 8)
            Body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
        std::string Text;
        for (int I = 0; I < 4; ++I)
            Text += Sentence;
        Body += "<w:p><w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r></w:p>";
    }
    TDocxPackage Letter = TDocxPackage::NewBlank();
    Letter.SetPart("word/document.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
                   "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                       Body + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:body></w:document>");
    Letter.SetCustomBoolProperty(u"OrvZel.LocalizedFieldNames", false);
    Letter.SaveToFile(FileName);
}

} // namespace

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 5000;
    std::filesystem::path folder;
    const WideString file = PrepareClosedDatabase("merge_bench", contacts, folder);
    ZelData = new TZelData(nullptr);
    if (!ZelData->ZelConnection->Connected()) {
        ZelData->ZelConnection->SetMdbFileName(file);
        ZelData->ZelConnection->Open();
    }
    const WideString letter = Utf8ToUtf16((folder / "letter.docx").string());
    WriteTwoPageLetter(letter);
    const WideString data = Utf8ToUtf16((folder / "data.csv").string());
    const std::filesystem::path merged = folder / "merged";
    std::filesystem::create_directories(merged);
    WideString output;
    SetWordApplicationFactory([&] {
        return CreateDocxWordApplication(Utf8ToUtf16(merged.string()) + u"/",
                                         [&output](const WideString& File) { output = File; });
    });

    const int group = ZelData->DisplayContact->RecordCount();
    const double merge = Best([&] { DoContactsWordMerge(letter, wdFormLetters, data); });

    const std::filesystem::path copies = folder / "copies";
    const double copy = Best([&] {
        std::filesystem::remove_all(copies);
        std::filesystem::create_directories(copies);
        for (int i = 0; i < group; ++i)
            std::filesystem::copy_file(Utf16ToUtf8(letter), copies / ("letter" + std::to_string(i) + ".docx"));
    });

    std::printf("%-46s %10s %10s %7s\n", "", "merge s", "copies s", "ratio");
    std::printf("merge of %d contacts into a two-page letter %*s %10.3f %10.3f %7.2fx copying the letter %d times\n",
                group, 2, "", merge, copy, merge / copy, group);
    std::printf("(data file %.1f MB, merged document %.1f MB, letter %.0f KB)\n", FileMegabytes(data),
                FileMegabytes(output), FileMegabytes(letter) * 1024);
    SetWordApplicationFactory({});
    delete ZelData;
    ZelData = nullptr;
    std::filesystem::remove_all(folder);
    return 0;
}
