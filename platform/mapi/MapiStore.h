// The address book and calendar store: the user's vdir trees, a folder per
// address book, task list or calendar, one .vcf or .ics file per item.
//
// A profile is a named set of roots kept in the settings
// (HKEY_CURRENT_USER\Software\Orv\AddressBook\Profiles\<profile>, one string
// value per root: its name, then its folder). The profile "Default" needs no
// settings: one root "Personal Folders" under the user's data folder with the
// folders Contacts, Tasks and Calendar, made when it is first opened.
//
// A folder path is the root's name followed by folder names, joined by "/".
//
// Invariants:
//  - An item's entry id is its file name, as two upper-case hex digits per byte.
//  - An item's modification time is its file's, local time, full precision.
//  - Every write goes to a temporary file in the item's folder that is then
//    renamed over the item, so a reader sees the old or the new item, never a part.
#pragma once

#include "SysTypes.h"
#include "SysUtils.h"

#include <functional>
#include <string>
#include <vector>

class EMapiStoreError : public Exception {
public:
    using Exception::Exception;
};

enum TMapiItemKind { mkContact, mkTask, mkAppointment };

struct TMapiRoot {
    WideString Name;
    WideString Directory;
};

struct TMapiFolder {
    WideString Path;
    WideString Directory;
};

struct TMapiItemFile {
    WideString FileName;
    TDateTime Modified = 0;
};

inline const WideString DefaultMapiProfile = u"Default";

// The names of the stored profiles, always with "Default" among them.
std::vector<WideString> GetStoreProfiles();
// The roots of a profile; raises EMapiStoreError for an unknown one.
std::vector<TMapiRoot> GetProfileRoots(const WideString& Profile);
// Stores a profile's roots (an empty list removes it).
void SetProfileRoots(const WideString& Profile, const std::vector<TMapiRoot>& Roots);

// The folder of a path among the roots; raises EMapiStoreError "Could not find folder: <path>".
// Names are compared exactly.
TMapiFolder FolderFromPath(const std::vector<TMapiRoot>& Roots, const WideString& Path);
// The profile's default folder for a kind: the first root's Contacts, Tasks or
// Calendar, made when missing.
TMapiFolder DefaultFolder(const std::vector<TMapiRoot>& Roots, TMapiItemKind Kind);
// Every folder below the roots, for a folder picker.
std::vector<TMapiFolder> ListFolders(const std::vector<TMapiRoot>& Roots);

// The kind of items a folder holds: what its files hold, or what its name says
// when it is empty; Fallback when neither tells.
TMapiItemKind FolderItemKind(const TMapiFolder& Folder, TMapiItemKind Fallback);

// The item files of a folder (.vcf and .ics, hidden and temporary files left out).
std::vector<TMapiItemFile> ListItemFiles(const TMapiFolder& Folder);
// The file's modification time; raises EMapiStoreError when it is gone.
TDateTime ItemFileModified(const TMapiFolder& Folder, const WideString& FileName);
std::string ReadItemFile(const TMapiFolder& Folder, const WideString& FileName);
// Writes through a temporary file renamed over the item; returns the new modification time.
TDateTime WriteItemFile(const TMapiFolder& Folder, const WideString& FileName, std::string_view Bytes);
void DeleteItemFile(const TMapiFolder& Folder, const WideString& FileName);
// A new unique file name with the kind's extension.
WideString NewItemFileName(TMapiItemKind Kind);

// Entry ids as text: two upper-case hex digits per byte of the UTF-8 file name.
WideString FileNameToEntryID(const WideString& FileName);
// Raises EMapiStoreError "Length is not even to convert to entryid." for an odd
// length, and for a text that is not hex.
WideString EntryIDToFileName(const WideString& EntryID);
WideString BytesToHexString(std::string_view Bytes);
std::string HexStringToBytes(const WideString& Text);
