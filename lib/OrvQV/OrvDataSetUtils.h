// Preparing a data set's fields for a grid: display widths taken from the
// texts the first rows really show, so that columns fit their contents, texts
// on one line and numbers in the locale's currency decimals.
#pragma once

#include "DBCommon.h"

class TDataSet;
class TField;

// The field's wide text on one line: rich text as plain text, then every
// CR LF, every CR and every LF as " ¶ ".
WideString GetWideStringFieldPrettyText(TField* Field);
// Gives every wide-string field of DataSet the text handler Handler.
void SetAllWideStringFields_OnGetText(TDataSet* DataSet, const TFieldGetTextEvent& Handler);
// Every field of Source whose value differs from that of Target's field at
// the same position is given to it; Target must be editing or inserting.
void CopyFields(TDataSet* Source, TDataSet* Target);
// Every BCD and float field shows "#." and one "0" per decimal of the
// locale's currency format.
void PrepDataSetNumericFields(TDataSet* DataSet);

// With the data set's controls disabled, every field's display width becomes
// the largest of MinWidth, (with WithNames) the length of its display name,
// and the length of its trimmed display text in the first RecordCount
// records; with WithNames and an assigned Handler every wide-string field also
// gets that text handler. The data set ends on its first record.
void PrepareDataSetWideStringFields(TDataSet* DataSet, int RecordCount, bool WithNames, int MinWidth,
                                    const TFieldGetTextEvent& Handler);
