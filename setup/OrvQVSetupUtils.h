// The setup's place on the desktop: document types (a MIME package, the
// program that opens them and the default in mimeapps.list), shortcuts
// (desktop entries in a menu folder of their own and on the desktop), a
// program's registration of its automation server, and an uninstaller that
// removes its own file once it has ended.
//
// Every file these routines write is added to Written (when given), so that
// the uninstall entry can list exactly what the setup wrote. With Common the
// files go under the system prefix for every user, else under the user's own
// folders (OrvQVSetupFolders.h). While a stage is open (OrvSetupStage.h),
// the files under its root are written and deleted through it, and the
// system's caches of them rebuilt by its steps.
#pragma once

#include "OrvQVProcessWait.h"
#include "SysTypes.h"

#include <memory>
#include <vector>

class TOrvStrings;

// The picture a program carries (its resource MAINICON, a PNG); empty when
// it has none.
std::vector<Byte> ProgramPicture(const WideString& Program);

// While one lives, document types update the desktop's MIME database once,
// at its end, rather than once each; the databases due then are rebuilt side
// by side. A rebuild that fails raises from the end of the batch, unless the
// batch ends for an exception already.
class TMimeDatabaseBatch {
public:
    TMimeDatabaseBatch();
    ~TMimeDatabaseBatch() noexcept(false);
    TMimeDatabaseBatch(const TMimeDatabaseBatch&) = delete;
    TMimeDatabaseBatch& operator=(const TMimeDatabaseBatch&) = delete;

private:
    int FExceptions;
};

// The MIME type of a document extension: "application/x-orv-" + the
// extension in lower case.
WideString MimeTypeForExt(const WideString& Ext);
// The folder of shared data the files go to ($XDG_DATA_HOME or the system
// prefix's share).
WideString SetupShareDir(bool Common);
// The desktop entry that opens documents of Ext.
WideString AssociationEntryFile(bool Common, const WideString& Ext);

// Makes Ext a document type of Exe: its MIME package (with Exe's icon),
// registered with update-mime-database, the desktop entry that starts Exe
// by CommandFormat, and the default for the type in mimeapps.list.
// CommandFormat is a command line with "%0:s" for the program and "%1:s" for
// the document: each argument stays one argument, whatever blanks or quotes
// the document's name holds. An extension with a full stop, a slash or a
// blank is refused ("FileExt can not contain a period." and so on) before
// anything is written.
void RegisterFileAssociationEx(const WideString& Ext, const WideString& Exe, const WideString& Description,
                               const WideString& CommandFormat, int IconIndex, bool Common, TOrvStrings* Written);
// The same with the description "<Exe's name> Document", the command
// "program document" and icon 1.
void RegisterFileAssociation(const WideString& Ext, const WideString& Exe, bool Common, TOrvStrings* Written);
// Removes what RegisterFileAssociationEx wrote for Ext (the same checks);
// the default goes only when it still names this entry.
void UnregisterFileAssociation(const WideString& Ext, bool Common);

// A desktop entry that starts Target in Target's folder, named after it.
void MakeShortcut(const WideString& Target, const WideString& LinkFile, const WideString& Categories);
// The shortcut's file name: Target's name without extension + ".desktop".
WideString ShortcutFileName(const WideString& Target);

// The menu folder Group holds a shortcut to Target; the folder is made
// (with its menu entry) when missing.
void CreateProgramGroupShortcut(bool Common, const WideString& Group, const WideString& Target,
                                TOrvStrings* Written);
// Deletes the shortcut when there, and the menu folder once it is empty.
void DeleteProgramGroupShortcut(bool Common, const WideString& Group, const WideString& Target);
void CreateDesktopShortcut(bool Common, const WideString& Target, TOrvStrings* Written);
// A missing shortcut is no error.
void DeleteDesktopShortcut(bool Common, const WideString& Target);

// A desktop entry that the session starts once at the next log-in:
// Arguments[0] the program, the others its arguments, each one argument.
void MakeAutostartEntry(const WideString& EntryFile, const WideString& Name, const std::vector<WideString>& Arguments);

// Runs Exe "/RegServer" (or "/UnregServer") and waits; a non-zero exit code
// raises EOrvGeneralError "Process "%s" failed with exit code (%d)".
void RegisterExe(const WideString& Exe);
// Starts Exe "/RegServer" without waiting; its WaitForSuccess judges it as
// RegisterExe does.
std::unique_ptr<TStartedProcess> StartRegisterExe(const WideString& Exe);
void UnregisterExe(const WideString& Exe);

// The running program's file, and its folder when that is then empty, are
// deleted when the program ends.
void DeleteApplicationWhenDone();
