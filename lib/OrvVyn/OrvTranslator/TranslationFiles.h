// The two text files OrvTranslator exchanges with translators: the text
// translation it imports (a first line naming the format, then pairs of a
// reference text and its translation) and the comment file it writes (one
// "TranID=Comment" line per commented row).
#pragma once

#include "OrvVynTable.h"

inline constexpr WideStringView TranslationTextFileHeader = u"ORV Translation Text File";

// The position stored with Text in the sorted, case-insensitive List, an
// exact-case neighbour preferred; -1 when it is not there.
int GetTranIndex(TOrvStringList* List, const WideString& Text);
// Sets the translation of every row whose reference text the file holds and
// marks it translated. A file with another first line, or one whose last
// reference text has no translation, is refused before any row changes.
void ImportTextTranslation(TOrvTransTable* Table, const WideString& FileName);
// Writes the comments of all rows, filtered or not, as a Unicode text file.
void SaveCommentFile(TOrvTransTable* Table, const WideString& FileName);
