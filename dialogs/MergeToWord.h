// The merge of the current contact group into a word-processor document:
// the merge data file, the main document's "OrvZel.LocalizedFieldNames"
// property, the run that drives the word processor, and the entry points of
// the main window (the merge dialog, the favourites editor and a favourite).
//
// The merge data file: the group's contacts in its order after a header of
// column names, cells quoted as CSV cells, lines joined by CR LF with none
// after the last; in the system code page when every character fits, else in
// UTF-8 after its byte-order mark, so no name loses a character; mode 0600.
#pragma once

#include "SysTypes.h"
#include "WordProcessor.h"

#include <functional>
#include <memory>

class TMergeToWordProgressForm;

inline constexpr WideStringView LocalizedFieldNamesProperty = u"OrvZel.LocalizedFieldNames";
// The alias of the documents folder in a favourite's document name.
inline constexpr WideStringView ZelFolderAlias = u"[Zel]";

// Makes the word processor the merge drives; empty restores the desktop's,
// which writes what it shows to the user's private "OrvZel merges" folder in
// the temporary folder (kept after the run, as the user may still be working
// in a shown document).
using TWordApplicationFactory = std::function<std::unique_ptr<IWordApplication>()>;
void SetWordApplicationFactory(TWordApplicationFactory Factory);

void ShowMergeToWordForm();
void ShowMergeFavoritesForm();
// Makes the favourite current (an unknown ID is an internal error) and
// merges its document as form letters into a temporary data file.
void DoMergeFavorite(Integer FavoriteID);
// DocName empty: a new main document. DataFileName empty: a temporary file.
void DoContactsWordMerge(const WideString& DocName, TMergeDocumentType DocType, const WideString& DataFileName);
// Writes the merge data file of the current group; returns the 1-based
// position of the current contact in the group. Window shows the progress.
int ExportDisplayContactToCsvFile(const WideString& FileName, bool TranslatedNames, TMergeToWordProgressForm* Window);
// The document's property, False when it is missing or the file cannot be
// read; for no document or a missing one, the database's choice for new ones.
bool GetDocumentLocalizedFieldNamesSetting(const WideString& DocName);

// FileName with a leading ZelFolder replaced by the alias: only the whole
// folder, followed by a "/", so "Zel2" beside "Zel" stays as it is.
WideString AliasZelFolder(const WideString& FileName, const WideString& ZelFolder);
