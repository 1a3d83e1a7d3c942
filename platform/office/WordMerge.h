// The word processor's mail merge, done on the package itself: a main
// document's merge fields are filled from the rows of a comma-separated data
// file into a new document, which is what the user then opens.
//
// Fields: MERGEFIELD (simple or complex form, the name plain or quoted,
// matched to the data file's columns without regard to case) takes the
// record's value; NEXT moves to the next record inside one copy of the page,
// as label sheets use it. Every other field, and everything else the main
// document holds, is copied as it stands. Each copy of the body starts with
// the record after the last one used; copies follow one another on a new page
// in the main document's own page layout (form letters one per record,
// envelopes one per record, label sheets as many records as the sheet has
// NEXT fields plus one), except in a catalog, where they run on.
//
// Invariants: values are always text, escaped for XML, so a value can never
// add markup; the merged document is a plain document: the main document's
// macros and its link to a data source are not carried over.
#pragma once

#include "SysTypes.h"
#include "WordDocument.h"

#include <string_view>
#include <vector>

// The word processor's main-document types, by their numbers.
enum TMergeDocumentType { wdFormLetters = 0, wdMailingLabels = 1, wdEnvelopes = 2, wdCatalog = 3 };

struct TMergeData {
    std::vector<WideString> Columns;
    std::vector<std::vector<WideString>> Records;
};

// The data file's bytes: UTF-8 after its byte-order mark, else text in the
// system code page; cells separated by commas, quoted with straight or curly
// quotes (a doubled quote is one quote), records ended by a line break
// outside quotes, empty lines skipped; the first record names the columns.
TMergeData ParseMergeData(std::string_view Bytes);
// The same from a file; raises Exception when it cannot be read.
TMergeData ReadMergeDataFile(const WideString& FileName);

// The merged document. CurrentRecord (1-based; 0 for none) gets the bookmark
// "CurrentContact" at the start of its copy, so the user can go to it.
TDocxPackage MergeDocument(const TDocxPackage& Main, TMergeDocumentType Type, const TMergeData& Data,
                           int CurrentRecord);

// Puts one paragraph per column into the document's body, each holding that
// column's merge field, for a new main document the user writes around them.
void AddMergeFieldList(TDocxPackage& Document, const std::vector<WideString>& Columns);
