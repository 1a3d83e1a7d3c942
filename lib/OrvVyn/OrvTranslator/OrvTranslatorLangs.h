// The languages OrvTranslator offers: all that the translation framework
// knows, or those a program has a module for, each as a list entry (the
// language's name) carrying its 16-bit identifier as the item's object.
#pragma once

#include "OrvClasses.h"

inline TObject* LangIDAsObject(Word LangID)
{
    return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(LangID));
}
inline Word LangIDOfObject(TObject* Object)
{
    return static_cast<Word>(reinterpret_cast<std::uintptr_t>(Object));
}

// Clears List and adds every language of the framework's table, in its order.
void GetAllLangsWithLangIDAsObject(TOrvStrings* List);
// Clears List and adds the language of the program itself and of each of its
// modules, ordered by file name; ProgramIndex is the program's own entry.
void GetOptionalLanguages(const WideString& ProgramFile, TOrvStrings* List, int& ProgramIndex);

// The picker over List's languages, alphabetically; true with the chosen
// identifier when the user confirms a selection.
bool PromptForLanguage(const WideString& Caption, TOrvStrings* List, Word& LanguageID);
bool SelectNewLanguage(Word& LanguageID);
bool SelectOptionalLanguage(const WideString& Caption, const WideString& ProgramFile, Word& LanguageID);
