/*
 * Fills lists with language names that carry their identifiers as item objects, and lets the user
 * pick one. The two Select functions each build a local list and pass it to the shared prompt,
 * which turns the chosen item's object back into an identifier. Those objects are numbers in
 * pointer form and must not be dereferenced or freed.
 */
#include "OrvTranslatorLangs.h"

#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvVynUtils.h"
#include "SelectLangForm.h"

#include <memory>

namespace {
ORV_RESOURCESTRING(OrvTranslatorLangs, SNewLanguage, "New");
} // namespace

void GetAllLangsWithLangIDAsObject(TOrvStrings* List)
{
    List->Clear();
    TOrvVynLangs& Langs = VynLangs();
    for (int Index = 0; Index < Langs.GetCount(); ++Index)
        List->AddObject(Langs.GetName(Index), LangIDAsObject(Langs.GetLangID(Index)));
}

void GetOptionalLanguages(const WideString& ProgramFile, TOrvStrings* List, int& ProgramIndex)
{
    List->Clear();
    // Stays -1 when no file found matches the program's own name.
    ProgramIndex = -1;
    TOrvStringList Files;
    GetOptionalTranslations(ProgramFile, &Files, true);
    // Set before sorting, so that the order of the files, and with it that of the entries, ignores
    // case.
    Files.SetCaseSensitive(false);
    Files.Sort();
    for (int Index = 0; Index < Files.Count(); ++Index) {
        const WideString& File = Files.Strings(Index);
        const Word LangID = GetLangIDForModuleFileName(ProgramFile, File);
        const int Position = List->AddObject(VynLangs().NameForLangID(LangID), LangIDAsObject(LangID));
        if (WideSameText(File, ProgramFile))
            ProgramIndex = Position;
    }
}

bool PromptForLanguage(const WideString& Caption, TOrvStrings* List, Word& LanguageID)
{
    auto Form = std::make_unique<TSelectLangForm>(nullptr);
    Form->SetCaption(Caption);
    Form->LangBox->Items()->Assign(List);
    // LanguageID is left untouched on this path, so callers must look at the result first.
    if (Form->ShowModal() != mrOk || Form->LangBox->ItemIndex() < 0)
        return false;
    // The item belongs to the form's box, so it is read while the form still exists.
    LanguageID = LangIDOfObject(Form->LangBox->Items()->Objects(Form->LangBox->ItemIndex()));
    return true;
}

bool SelectNewLanguage(Word& LanguageID)
{
    TOrvStringList Langs;
    GetAllLangsWithLangIDAsObject(&Langs);
    return PromptForLanguage(WideLoadResString(&SNewLanguage), &Langs, LanguageID);
}

bool SelectOptionalLanguage(const WideString& Caption, const WideString& ProgramFile, Word& LanguageID)
{
    TOrvStringList Langs;
    int ProgramIndex = -1;
    GetOptionalLanguages(ProgramFile, &Langs, ProgramIndex);
    return PromptForLanguage(Caption, &Langs, LanguageID);
}
