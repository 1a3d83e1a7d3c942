// The word processor as the mail merge drives it: one interface for the calls
// the merge makes (so tests can record them), the desktop's stand-in that
// works on .docx packages and shows its result with the desktop's word
// processor, and whether the desktop has one.
//
// The stand-in reads the main document and the data file; it never runs
// anything a document holds. What it shows is a new document in its own
// folder; the user's main document is never written.
#pragma once

#include "SysTypes.h"
#include "WordMerge.h"

#include <functional>
#include <memory>
#include <optional>

class IWordApplication {
public:
    virtual ~IWordApplication() = default;
    // The main document: the user's own file, or a new empty one.
    virtual void OpenDocument(const WideString& FileName) = 0;
    virtual void AddDocument() = 0;
    // Sets the main document's Boolean custom property, adding it when missing.
    virtual void SetDocumentProperty(const WideString& Name, bool Value) = 0;
    virtual void SetMainDocumentType(TMergeDocumentType Type) = 0;
    virtual void OpenDataSource(const WideString& FileName) = 0;
    // The record (1-based) the user is taken to.
    virtual void SetActiveRecord(int Record) = 0;
    // Shows the document: merged with the data when MergedValues, else the
    // main document with its merge fields (to be written around them).
    virtual void Show(bool MergedValues) = 0;
};

// Hands a written document to the user.
using TOpenDocument = std::function<void(const WideString& FileName)>;
// The desktop's opener (xdg-open, started without a shell); raises Exception
// when it cannot start.
void OpenWithDesktop(const WideString& FileName);

// Works in OutputFolder (existing, with a trailing "/"): the document it
// shows is written there under a name of its own (the main document's name
// followed by "(merged)", or "Document" for a new one, numbered when taken)
// and handed to Open.
std::unique_ptr<IWordApplication> CreateDocxWordApplication(const WideString& OutputFolder,
                                                            TOpenDocument Open = OpenWithDesktop);

// Whether the desktop names a default program for .docx files (xdg-mime).
bool WordProcessorInstalled();

// The document's Boolean custom property Name; nothing when the file cannot
// be read as a document or has no such Boolean property.
std::optional<bool> ReadDocumentBoolProperty(const WideString& FileName, const WideString& Name);
