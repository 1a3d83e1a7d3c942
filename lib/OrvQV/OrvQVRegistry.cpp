/*
 * Moves through the registry by absolute key paths and keeps single values and window places under
 * the open key. Descend and Ascend work out a path from NormalizedPath and hand it to GotoKey,
 * which opens it or raises. SaveForm and LoadForm split forms by the same border test, so that one
 * looks for what the other wrote. Reads and writes apply to the key open at that moment, so the
 * caller has to move there first.
 */
#include "OrvQVRegistry.h"

#include "Forms.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"

#include <algorithm>

WideString RegAbsolutePath(const WideString& Path)
{
    // The empty test comes first, as an empty string has no front character to look at.
    WideString path = Path.empty() || Path.front() != u'\\' ? u"\\" + Path : Path;
    // The root keeps its backslash, since cutting it would leave an empty path.
    if (path != u"\\" && path.back() == u'\\')
        path.pop_back();
    return path;
}

WideString TOrvRegistryQV::NormalizedPath() const
{
    WideString path = CurrentPath();
    // A path of backslashes alone ends up empty, which is how the root is recognised by Ascend.
    while (!path.empty() && path.back() == u'\\')
        path.pop_back();
    if (path.empty())
        return path;
    return path.front() == u'\\' ? path : u"\\" + path;
}

void TOrvRegistryQV::GotoKey(const WideString& Path, bool CanCreate)
{
    WideString absolute = RegAbsolutePath(Path);
    if (!OpenKey(absolute, CanCreate))
        throw EOrvInternalError(u"Internal Error: Unable to open key: " + absolute);
}

WideString TOrvRegistryQV::MakeDescendPath(const WideString& SubKey) const
{
    // A backslash would take one step down several levels, and a single Ascend would no longer
    // lead back.
    if (SubKey.find(u'\\') != WideString::npos)
        throw EOrvInternalError(u"Internal Error: Key contains a backslash: " + SubKey);
    // At the root NormalizedPath is empty, so "Software" gives "\Software" with one backslash.
    return NormalizedPath() + u"\\" + SubKey;
}

void TOrvRegistryQV::Descend(const WideString& SubKey, bool CanCreate)
{
    GotoKey(MakeDescendPath(SubKey), CanCreate);
}

bool TOrvRegistryQV::CanDescend(const WideString& SubKey)
{
    const WideString Path = MakeDescendPath(SubKey);
    // A second registry object under the same root tries the path, so this object's open key stays
    // where it is.
    TOrvRegistryQV Probe(KEY_READ);
    Probe.SetRootKey(RootKey());
    return Probe.OpenKeyReadOnly(Path);
}

void TOrvRegistryQV::Ascend()
{
    WideString path = NormalizedPath();
    if (path.empty())
        throw EOrvInternalError(u"Internal Error: Can not ascend any more.");
    // What stands before the last backslash is the parent: "\Software\Orv" gives "\Software", and
    // "\Software" gives an empty path, which GotoKey turns into the root.
    GotoKey(path.substr(0, path.rfind(u'\\')), false);
}

Integer TOrvRegistryQV::ReadIntegerDef(const WideString& Name, Integer Default)
{
    // Asking first keeps a missing value apart from one of another type: the missing one gives
    // Default, the other still reaches ReadInteger and its error.
    return ValueExists(Name) ? ReadInteger(Name) : Default;
}

WideString TOrvRegistryQV::ReadStringDef(const WideString& Name, const WideString& Default)
{
    return ValueExists(Name) ? ReadString(Name) : Default;
}

bool TOrvRegistryQV::ReadBoolDef(const WideString& Name, bool Default)
{
    return ValueExists(Name) ? ReadBool(Name) : Default;
}

void TOrvRegistryQV::WriteWindowPlacement(const TStoredWindowPlacement& Placement)
{
    // A copy gets the length field, so the caller's record stays as it was.
    TStoredWindowPlacement stored = Placement;
    stored.Length = sizeof stored;
    WriteBinaryData(u"WindowPlacement", &stored, sizeof stored);
}

bool TOrvRegistryQV::ReadWindowPlacement(TStoredWindowPlacement& Placement)
{
    // A value of another size is turned down before reading, so the record below is filled whole.
    if (GetDataSize(u"WindowPlacement") != static_cast<int>(sizeof Placement))
        return false;
    // Read into a local record, so that a read that raises leaves the caller's Placement
    // untouched.
    TStoredWindowPlacement stored;
    ReadBinaryData(u"WindowPlacement", &stored, sizeof stored);
    stored.Length = sizeof stored;
    Placement = stored;
    return true;
}

namespace {

constexpr Integer SW_SHOWMINIMIZED = 2;
constexpr Integer SW_SHOWMAXIMIZED = 3;

// Both SaveForm and LoadForm ask this. Moving a border style to the other group would leave places
// already stored for such forms unread.
bool HasFixedSize(const TCustomForm* Form)
{
    switch (Form->BorderStyle()) {
    case bsNone:
    case bsSingle:
    case bsDialog:
    case bsToolWindow:
        return true;
    default:
        return false;
    }
}

} // namespace

void TOrvRegistryQV::SaveForm(TCustomForm* Form)
{
    ForceAssigned(Form, u"Form");
    if (HasFixedSize(Form)) {
        WriteInteger(u"Top", Form->Top());
        WriteInteger(u"Left", Form->Left());
        return;
    }
    // The form's bounds are its normal rectangle; the window state says
    // whether it shows maximised or minimised over it.
    TStoredWindowPlacement placement;
    switch (Form->WindowState()) {
    case wsMaximized:
        placement.ShowCmd = SW_SHOWMAXIMIZED;
        break;
    case wsMinimized:
        placement.ShowCmd = SW_SHOWMINIMIZED;
        break;
    default:
        placement.ShowCmd = SW_SHOWNORMAL;
        break;
    }
    // No minimised or maximised position is taken from the form, and LoadForm reads neither.
    placement.MinPositionX = placement.MinPositionY = -1;
    placement.MaxPositionX = placement.MaxPositionY = -1;
    const TRect bounds = Form->BoundsRect();
    placement.NormalLeft = bounds.Left;
    placement.NormalTop = bounds.Top;
    placement.NormalRight = bounds.Right;
    placement.NormalBottom = bounds.Bottom;
    WriteWindowPlacement(placement);
}

namespace {
// Beyond any screen: a stored coordinate past it is not a window's.
constexpr int LargestCoordinate = 1 << 20;
} // namespace

void TOrvRegistryQV::LoadForm(TCustomForm* Form)
{
    ForceAssigned(Form, u"Form");
    if (HasFixedSize(Form)) {
        // Clamping keeps later sums with the width and height within int: a stored 2000000 becomes
        // 1048576 (1 << 20) before the rectangle is made.
        const int top = std::clamp(ReadIntegerDef(u"Top", Form->Top()), -LargestCoordinate, LargestCoordinate);
        const int left = std::clamp(ReadIntegerDef(u"Left", Form->Left()), -LargestCoordinate, LargestCoordinate);
        const TRect bounds = KeepOnWorkArea(Bounds(left, top, Form->Width(), Form->Height()));
        Form->SetBounds(bounds.Left, bounds.Top, Form->Width(), Form->Height());
        return;
    }
    TStoredWindowPlacement placement;
    if (!ReadWindowPlacement(placement))
        return;
    // A stored rectangle that no window can have (empty, inverted or past the
    // range of coordinates) is left alone.
    const Int64 width = Int64{placement.NormalRight} - placement.NormalLeft;
    // Taken in 64 bits: from the least to the greatest Integer the height is 4294967295, which 32
    // bits would wrap to -1.
    const Int64 height = Int64{placement.NormalBottom} - placement.NormalTop;
    const auto outside = [](Int64 value) { return value < -LargestCoordinate || value > LargestCoordinate; };
    if (width <= 0 || height <= 0 || outside(width) || outside(height) || outside(placement.NormalLeft) ||
        outside(placement.NormalTop))
        return;
    // Width and height lie between 1 and 1048576 here, so narrowing them to int keeps their value.
    TRect bounds = Bounds(placement.NormalLeft, placement.NormalTop, static_cast<int>(width), static_cast<int>(height));
    // A window saved on a larger screen, or at another resolution, comes back
    // whole and within reach.
    if (Form->FormStyle() != fsMDIChild && Form->Parent() == nullptr)
        bounds = KeepOnWorkArea(bounds);
    // Back to normal first, so that SetBounds sets the normal rectangle; the stored state is put
    // over it afterwards.
    Form->SetWindowState(wsNormal);
    Form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    if (placement.ShowCmd == SW_SHOWMAXIMIZED)
        Form->SetWindowState(wsMaximized);
    else if (placement.ShowCmd == SW_SHOWMINIMIZED)
        Form->SetWindowState(wsMinimized);
}
