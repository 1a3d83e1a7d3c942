/*
 * Finds links in the text of a rich edit, shows the one under the mouse as the hint and opens it
 * on a left click. Both mouse handlers ask LinkAtPoint, which turns the point into a text position
 * and lets FindLinkAt cut out the link. A move then goes to SetLinkHint, a release to DoLinkClick.
 * The control's own hint is kept aside while a link is under the mouse, and RemoveStaleLinkHint
 * puts it back once the last link move is old enough.
 */
#include "OrvRichEditQV.h"

#include "ClassRegistry.h"
#include "Clock.h"
#include "Forms.h"
#include "OrvMiscUtils.h"
#include "OrvQVInet.h"
#include "OrvSysUtils.h"
#include "RichEditPositions.h"
#include "Shell.h"
#include "UnicodeText.h"

#include <array>

namespace {
bool IsBlank(WideChar C)
{
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == 0x00A0;
}

constexpr std::array<WideStringView, 8> LinkStarts{u"http://", u"https://", u"ftp://", u"mailto:",
                                                   u"tel:",    u"file:",    u"news:",  u"www."};

bool StartsWithLinkPrefix(WideStringView Word)
{
    const WideString Low = Orv_WideLowerCase(WideString(Word.substr(0, 8)));
    for (const WideStringView Prefix : LinkStarts)
        if (Low.starts_with(Prefix) && Word.size() > Prefix.size())
            return true;
    return false;
}

// After a mouse move that found a link, the hint stays this long.
constexpr std::uint64_t LinkHintLinger = 100;
} // namespace

bool FindLinkAt(const WideString& Text, int Position, int& Start, int& End)
{
    if (Position < 0 || Position >= static_cast<int>(Text.size()) || IsBlank(Text[static_cast<std::size_t>(Position)]))
        return false;
    std::size_t First = static_cast<std::size_t>(Position);
    while (First > 0 && !IsBlank(Text[First - 1]))
        --First;
    std::size_t Last = static_cast<std::size_t>(Position);
    while (Last < Text.size() && !IsBlank(Text[Last]))
        ++Last;
    // A link in brackets or quotes, or ending a sentence, stops before them.
    while (First < Last && WideStringView(u"(<\"'[").find(Text[First]) != WideStringView::npos)
        ++First;
    while (Last > First && WideStringView(u".,;:!?)>\"']").find(Text[Last - 1]) != WideStringView::npos)
        --Last;
    // Checked again after trimming: a position on the bracket or the full stop belongs to the word
    // but not to the link.
    if (static_cast<std::size_t>(Position) < First || static_cast<std::size_t>(Position) >= Last
        || !StartsWithLinkPrefix(WideStringView(Text).substr(First, Last - First)))
        return false;
    Start = static_cast<int>(First);
    End = static_cast<int>(Last);
    return true;
}

bool OpenLinkText(const WideString& Link)
{
    const WideString Low = Orv_WideLowerCase(Link);
    if (Low.starts_with(u"tel:")) {
        MakePhoneCall(Link.substr(4), WideString(), WideString());
        return true;
    }
    WideString Target = Link;
    if (Low.starts_with(u"www."))
        Target = u"http://" + Link;
    else if (!Low.starts_with(u"http://") && !Low.starts_with(u"https://") && !Low.starts_with(u"mailto:"))
        return false;
    // A click while internet use is off asks first before the browser connects.
    OpenUserURL(Target);
    return true;
}

template <class TBase>
void TOrvRichEditQVImpl<TBase>::SetAutoUrlDetect(bool Value)
{
    if (FAutoUrlDetect == Value)
        return;
    FAutoUrlDetect = Value;
    if (!Value)
        SetLinkHint(WideString());
}

template <class TBase>
void TOrvRichEditQVImpl<TBase>::SetShowLinkHint(bool Value)
{
    FShowLinkHint = Value;
    if (!Value)
        SetLinkHint(WideString());
}

template <class TBase>
WideString TOrvRichEditQVImpl<TBase>::LinkAtPoint(int X, int Y)
{
    if (!FAutoUrlDetect || !this->HandleAllocated())
        return WideString();
    const LPARAM Point = (X & 0xFFFF) | ((Y & 0xFFFF) << 16);
    const int WindowPos = static_cast<int>(SendMessageW(this->Handle(), EM_CHARFROMPOS, 0, Point));
    const WideString Text = this->Text();
    const int Position = this->EmulatedCharPos(WindowPos);
    // The window names the gap nearest the pointer: the character under it
    // is the one after the gap or the one before.
    int Start = 0;
    int End = 0;
    // With the pointer on the right half of a link's last character, the nearest gap is the link's
    // End, where the first try fails and the second succeeds. At position 0 the second try asks
    // for -1, which FindLinkAt refuses.
    if (!FindLinkAt(Text, Position, Start, End) && !FindLinkAt(Text, Position - 1, Start, End))
        return WideString();
    return Text.substr(static_cast<std::size_t>(Start), static_cast<std::size_t>(End - Start));
}

template <class TBase>
void TOrvRichEditQVImpl<TBase>::DoLinkClick(const WideString& Link)
{
    if (OnLinkClick)
        OnLinkClick(this, Link);
    else
        OpenLinkText(Link);
}

template <class TBase>
void TOrvRichEditQVImpl<TBase>::SetLinkHint(const WideString& Link)
{
    // An empty link means that the control's own hint comes back; without a saved one there is
    // nothing to undo.
    if (Link.empty()) {
        if (FOwnHintSaved) {
            this->SetHint(FSavedHint);
            FOwnHintSaved = false;
        }
        return;
    }
    // Saved only once, because on the way from one link straight to another the current hint is
    // already the first link, and saving it would lose the control's own.
    if (!FOwnHintSaved) {
        FSavedHint = this->Hint();
        FOwnHintSaved = true;
    }
    if (FShowLinkHint) {
        this->SetHint(Link);
        // A hint other than this link is cancelled, so that the text of the previous link does not
        // stay up.
        if (Application()->Hint() != Link)
            Application()->CancelHint();
    }
}

template <class TBase>
void TOrvRichEditQVImpl<TBase>::RemoveStaleLinkHint()
{
    if (FOwnHintSaved && GetTickCount64() - FLastLinkTick > LinkHintLinger)
        SetLinkHint(WideString());
}

template <class TBase>
void TOrvRichEditQVImpl<TBase>::MouseMove(TShiftState Shift, int X, int Y)
{
    TBase::MouseMove(Shift, X, Y);
    if (const WideString Link = LinkAtPoint(X, Y); !Link.empty()) {
        SetLinkHint(Link);
        // Must be set before RemoveStaleLinkHint below, which would otherwise judge by an old tick
        // and take away the hint just set.
        FLastLinkTick = GetTickCount64();
    }
    RemoveStaleLinkHint();
}

template <class TBase>
void TOrvRichEditQVImpl<TBase>::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TBase::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    if (const WideString Link = LinkAtPoint(X, Y); !Link.empty())
        DoLinkClick(Link);
}

template <class TBase>
void TOrvRichEditQVImpl<TBase>::CMMouseLeave(TMessage& Message)
{
    TBase::CMMouseLeave(Message);
    // The same limit holds on leaving: 40 ms after the last link move the link hint stays, after
    // 150 ms it goes.
    RemoveStaleLinkHint();
}

// The template's members are defined in this source file, so other units can link only to the
// bases instantiated here; a further base needs its own line.
template class TOrvRichEditQVImpl<TOrvCustomRichEdit>;
template class TOrvRichEditQVImpl<TOrvDBRichEdit>;

const TClassInfo& TOrvCustomRichEditQV::StaticClassInfo()
{
    // Built once, on the first call, which also builds the parent's information if that is not
    // there yet.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomRichEditQV>(u"TOrvCustomRichEditQV", &TOrvCustomRichEdit::StaticClassInfo())
            .Build();
    return Info;
}

const TClassInfo& TOrvDBRichEditQV::StaticClassInfo()
{
    // Registers both link properties by name with their getter and setter, so a value set through
    // the class information still runs the setter and restores the hint when it is turned off.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDBRichEditQV>(u"TOrvDBRichEditQV", &TOrvDBRichEdit::StaticClassInfo())
            .Property(u"AutoUrlDetect", TypeInfoBoolean(), &TOrvDBRichEditQV::AutoUrlDetect,
                      &TOrvDBRichEditQV::SetAutoUrlDetect)
            .Default(true)
            .Property(u"ShowLinkHint", TypeInfoBoolean(), &TOrvDBRichEditQV::ShowLinkHint,
                      &TOrvDBRichEditQV::SetShowLinkHint)
            .Default(true)
            .Build();
    return Info;
}
