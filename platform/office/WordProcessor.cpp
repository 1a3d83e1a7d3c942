/*
 * Stands in for a word processor by keeping a main document, a merge type, a data set and an
 * active record in memory until Show turns them into a new file and passes its name to a callback.
 * A document must be opened or added before a property is set or anything is shown; the type, data
 * and record may be set in any order before Show, and they stay in force when another document is
 * opened.
 */
#include "WordProcessor.h"

#include "Shell.h"
#include "IntegerText.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <filesystem>
#include <optional>

namespace {

class TDocxWordApplication : public IWordApplication {
public:
    TDocxWordApplication(WideString OutputFolder, TOpenDocument Open)
        : FOutputFolder(std::move(OutputFolder)), FOpen(std::move(Open))
    {
    }

    void OpenDocument(const WideString& FileName) override
    {
        // Loading comes first, so when it throws, the previous document and its title both stay.
        FMain = TDocxPackage::LoadFromFile(FileName);
        FTitle = BaseName(FileName);
    }
    void AddDocument() override
    {
        FMain = TDocxPackage::NewBlank();
        FTitle = u"Document";
    }
    void SetDocumentProperty(const WideString& Name, bool Value) override { Main().SetCustomBoolProperty(Name, Value); }
    void SetMainDocumentType(TMergeDocumentType Type) override { FType = Type; }
    void OpenDataSource(const WideString& FileName) override { FData = ReadMergeDataFile(FileName); }
    void SetActiveRecord(int Record) override { FActiveRecord = Record; }

    void Show(bool MergedValues) override
    {
        // Work is done on a copy: the field list added below never reaches the main document, and
        // a second Show starts from the same state.
        TDocxPackage Shown = Main();
        WideString Name = FTitle;
        if (MergedValues) {
            Shown = MergeDocument(Main(), FType, FData, FActiveRecord);
            Name += u" (merged)";
        } else {
            AddMergeFieldList(Shown, FData.Columns);
        }
        // A document shown before may still be open: a new one never replaces it.
        WideString FileName = FOutputFolder + Name + u".docx";
        // With "letter (merged).docx" present the next name tried is "letter (merged) 2.docx",
        // then 3, until one is free.
        for (int Number = 2; std::filesystem::exists(Utf16ToUtf8(FileName)); ++Number)
            FileName = FOutputFolder + Name + u" " + IntToStr(Number) + u".docx";
        Shown.SaveToFile(FileName);
        FOpen(FileName);
    }

private:
    TDocxPackage& Main()
    {
        if (!FMain)
            throw Exception(u"The word processor has no document open.");
        return *FMain;
    }

    // The file's name without folder and extension.
    static WideString BaseName(const WideString& FileName)
    {
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the
        // name.
        WideString Name = FileName.substr(FileName.rfind(u'/') + 1);
        const std::size_t Dot = Name.rfind(u'.');
        // Only the last extension goes: "a.b.docx" becomes "a.b". A name whose only dot comes
        // first, such as ".docx", is kept whole.
        if (Dot != WideString::npos && Dot > 0)
            Name.erase(Dot);
        return Name;
    }

    WideString FOutputFolder;
    TOpenDocument FOpen;
    std::optional<TDocxPackage> FMain;
    WideString FTitle;
    TMergeDocumentType FType = wdFormLetters;
    TMergeData FData;
    int FActiveRecord = 0;
};

} // namespace

void OpenWithDesktop(const WideString& FileName)
{
    // ShellExecute reports success with a value above 32; 32 and below are error codes.
    if (ShellExecuteW(u"open", FileName.c_str(), nullptr, nullptr, SW_SHOWNORMAL) <= 32)
        throw Exception(u"The word processor could not be started for \"" + FileName + u"\".");
}

std::unique_ptr<IWordApplication> CreateDocxWordApplication(const WideString& OutputFolder, TOpenDocument Open)
{
    return std::make_unique<TDocxWordApplication>(OutputFolder, std::move(Open));
}

bool WordProcessorInstalled()
{
    return DesktopHasDefaultProgram("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
}

std::optional<bool> ReadDocumentBoolProperty(const WideString& FileName, const WideString& Name)
{
    try {
        return TDocxPackage::LoadFromFile(FileName).CustomBoolProperty(Name);
    } catch (const Exception&) {
        return std::nullopt;
    }
}
