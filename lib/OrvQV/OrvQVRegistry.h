// The registry object with which every program keeps its per-user settings:
// absolute key paths, moving up and down the key tree, reads with defaults,
// and the stored window placement of a form.
//
// A key path is absolute when it begins with one backslash and has no trailing
// backslash; the root itself is "\". Every failed move raises
// EOrvInternalError and leaves the open key as it was.
#pragma once

#include "OrvWindows.h"

// "" becomes "\"; a leading backslash is added when missing; any result but
// "\" loses a trailing backslash.
WideString RegAbsolutePath(const WideString& Path);

// A window's placement as it is stored: the system's 44-byte WINDOWPLACEMENT
// (length, flags, show command, minimised and maximised positions, normal
// rectangle), all 32-bit.
struct TStoredWindowPlacement {
    Integer Length = 44;
    Integer Flags = 0;
    Integer ShowCmd = 0;
    Integer MinPositionX = 0;
    Integer MinPositionY = 0;
    Integer MaxPositionX = 0;
    Integer MaxPositionY = 0;
    Integer NormalLeft = 0;
    Integer NormalTop = 0;
    Integer NormalRight = 0;
    Integer NormalBottom = 0;
};
static_assert(sizeof(TStoredWindowPlacement) == 44);

class TCustomForm;

class TOrvRegistryQV : public TOrvRegistry {
public:
    using TOrvRegistry::TOrvRegistry;

    // The open key's absolute path without trailing backslash; empty at the root.
    WideString NormalizedPath() const;
    // Opens the absolute form of Path (creating it when CanCreate); failure
    // raises "Internal Error: Unable to open key: " and the absolute path.
    void GotoKey(const WideString& Path, bool CanCreate);
    // NormalizedPath + "\" + SubKey; a SubKey holding a backslash raises.
    WideString MakeDescendPath(const WideString& SubKey) const;
    void Descend(const WideString& SubKey, bool CanCreate);
    // The direct subkey exists and can be opened for reading (a name holding
    // a backslash raises, as in MakeDescendPath).
    bool CanDescend(const WideString& SubKey);
    // Opens the parent key (never creating it); at the root it raises.
    void Ascend();

    // The value when it exists, else Default; a value of another type raises
    // the registry error.
    Integer ReadIntegerDef(const WideString& Name, Integer Default);
    WideString ReadStringDef(const WideString& Name, const WideString& Default);
    bool ReadBoolDef(const WideString& Name, bool Default);

    // The value "WindowPlacement" of the open key: written with its length
    // field set to 44; read back (length set to 44) only when a 44-byte value
    // is there, else false and Placement unchanged.
    void WriteWindowPlacement(const TStoredWindowPlacement& Placement);
    bool ReadWindowPlacement(TStoredWindowPlacement& Placement);

    // A form's place under the open key. A fixed-size form (no border, single,
    // dialog or tool window) keeps only "Top" and "Left"; any other form its
    // window placement: the normal rectangle and whether it is maximised or
    // minimised. LoadForm leaves the form as it is when nothing is stored. A
    // null form raises "Internal Error: Form not assigned.".
    void SaveForm(TCustomForm* Form);
    void LoadForm(TCustomForm* Form);
};
