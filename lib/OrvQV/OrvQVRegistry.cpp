#include "OrvQVRegistry.h"

#include "OrvSysUtils.h"

WideString RegAbsolutePath(const WideString& Path)
{
    WideString path = Path.empty() || Path.front() != u'\\' ? u"\\" + Path : Path;
    if (path != u"\\" && path.back() == u'\\')
        path.pop_back();
    return path;
}

WideString TOrvRegistryQV::NormalizedPath() const
{
    WideString path = CurrentPath();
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
    if (SubKey.find(u'\\') != WideString::npos)
        throw EOrvInternalError(u"Internal Error: Key contains a backslash: " + SubKey);
    return NormalizedPath() + u"\\" + SubKey;
}

void TOrvRegistryQV::Descend(const WideString& SubKey, bool CanCreate)
{
    GotoKey(MakeDescendPath(SubKey), CanCreate);
}

void TOrvRegistryQV::Ascend()
{
    WideString path = NormalizedPath();
    if (path.empty())
        throw EOrvInternalError(u"Internal Error: Can not ascend any more.");
    GotoKey(path.substr(0, path.rfind(u'\\')), false);
}

Integer TOrvRegistryQV::ReadIntegerDef(const WideString& Name, Integer Default)
{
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
    TStoredWindowPlacement stored = Placement;
    stored.Length = sizeof stored;
    WriteBinaryData(u"WindowPlacement", &stored, sizeof stored);
}

bool TOrvRegistryQV::ReadWindowPlacement(TStoredWindowPlacement& Placement)
{
    if (GetDataSize(u"WindowPlacement") != static_cast<int>(sizeof Placement))
        return false;
    TStoredWindowPlacement stored;
    ReadBinaryData(u"WindowPlacement", &stored, sizeof stored);
    stored.Length = sizeof stored;
    Placement = stored;
    return true;
}
