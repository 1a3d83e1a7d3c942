/*
 * Gives the glyph buttons wide captions when painted, streamed and reached by accelerator. Both
 * classes compare CM_DIALOGCHAR with their wide text in Dispatch, click themselves on a match and
 * set Result to 1 to mark the key as used. Other messages go on to the wide base class.
 */
#include "OrvButtons.h"

#include "ClassRegistry.h"
#include "OrvSysUtils.h"

TButtonGlyph* GetButtonGlyph(TControl* Control)
{
    // A cast across the hierarchy, from the control to an interface beside it. A null Control
    // gives null here and raises the same error.
    auto* Button = dynamic_cast<IOrvGlyphButton*>(Control);
    if (Button == nullptr)
        throw EOrvInternalError(u"Internal Error: Control does not support IOrvGlyphButton.");
    return Button->GetButtonGlyph();
}

const TClassInfo& TOrvSpeedButton::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvSpeedButton>(u"TOrvSpeedButton", &TSpeedButton::StaticClassInfo())
            .Property(u"Caption", TypeInfoWideString(), &TOrvSpeedButton::Caption, &TOrvSpeedButton::SetCaption)
            .Stored(&TOrvSpeedButton::IsCaptionStored)
            .Property(u"Hint", TypeInfoWideString(), &TOrvSpeedButton::Hint, &TOrvSpeedButton::SetHint)
            .Stored(&TOrvSpeedButton::IsHintStored)
            .Build();
    return Info;
}

void TOrvSpeedButton::Paint()
{
    TRect Client = Rect(0, 0, Width(), Height());
    // The frame is painted first, as the offset it returns is needed to place glyph and caption.
    const TPoint Offset = PaintFrame(Client);
    PaintGlyphAndCaption(OrvControl_GetText(this), Client, Offset);
}

void TOrvSpeedButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_DIALOGCHAR:
        // This button asks for its own Enabled and Visible and for a showing parent, whereas the
        // bitmap button asks CanFocus.
        if (IsWideCharAccel(Message.WParamLo(), OrvControl_GetText(this)) && Enabled() && Visible() &&
            Parent() != nullptr && Parent()->Showing()) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    // The hint is prepared first, and the message still goes on to the base class below.
    case CM_HINTSHOW: ProcessCMHintShowMsg(Message); break;
    default: break;
    }
    TOrvWideTextControl::Dispatch(Message);
}

const TClassInfo& TOrvBitBtn::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvBitBtn>(u"TOrvBitBtn", &TBitBtn::StaticClassInfo())
        .Property(u"Caption", TypeInfoWideString(), &TOrvBitBtn::Caption, &TOrvBitBtn::SetCaption)
        .Stored(&TOrvBitBtn::IsCaptionStored)
        .Property(u"Hint", TypeInfoWideString(), &TOrvBitBtn::Hint, &TOrvBitBtn::SetHint)
        .Stored(&TOrvBitBtn::IsHintStored)
        .Build();
    return Info;
}

void TOrvBitBtn::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, u"");
}

void TOrvBitBtn::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_DIALOGCHAR) {
        if (IsWideCharAccel(Message.WParamLo(), OrvControl_GetText(this)) && CanFocus()) {
            Click();
            Message.Result = 1;
        }
        // Reached with or without a match: the base class does not see this message. Without a
        // match Result stays untouched.
        return;
    }
    TOrvWideTextControl::Dispatch(Message);
}

void RegisterOrvButtonClasses()
{
    RegisterClasses({&TOrvSpeedButton::StaticClassInfo(), &TOrvBitBtn::StaticClassInfo()});
}
