/*
 * Gives six common controls Unicode windows and wide text. Each creates its window through
 * CreateUnicodeHandle, which also installs the trap between window and control. The macro builds
 * the class records that publish Caption and Hint as wide strings, and
 * RegisterOrvCommonControlClasses passes those records to the class registry. The page control
 * also handles dialog accelerators itself, matching them against captions read with
 * OrvControl_GetText.
 */
#include "OrvCommonControls.h"

#include "ClassRegistry.h"

// Info is a function-local static, built on the first call, after the base class's record has been
// obtained. Each Stored call gives the property named just before it the test that decides whether
// it is stored.
#define ORV_WIDE_CLASS_INFO(Class, Base)                                                                      \
    const TClassInfo& Class::StaticClassInfo()                                                                \
    {                                                                                                         \
        static const TClassInfo Info = TClassInfoBuilder<Class>(u## #Class, &Base::StaticClassInfo())          \
            .Property(u"Caption", TypeInfoWideString(), &Class::Caption, &Class::SetCaption)                  \
            .Stored(&Class::IsCaptionStored)                                                                  \
            .Property(u"Hint", TypeInfoWideString(), &Class::Hint, &Class::SetHint)                           \
            .Stored(&Class::IsHintStored)                                                                     \
            .Build();                                                                                         \
        return Info;                                                                                          \
    }

ORV_WIDE_CLASS_INFO(TOrvTabSheet, TTabSheet)
ORV_WIDE_CLASS_INFO(TOrvPageControl, TPageControl)
ORV_WIDE_CLASS_INFO(TOrvStatusBar, TStatusBar)
ORV_WIDE_CLASS_INFO(TOrvDateTimePicker, TDateTimePicker)
ORV_WIDE_CLASS_INFO(TOrvMonthCalendar, TMonthCalendar)
ORV_WIDE_CLASS_INFO(TOrvUpDown, TUpDown)
#undef ORV_WIDE_CLASS_INFO

void TOrvTabSheet::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, u"");
}

TTabSheet* TOrvPageControl::CreateDockSheet()
{
    return new TOrvTabSheet(this);
}

void TOrvPageControl::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, u"");
}

void TOrvPageControl::Dispatch(TMessage& Message)
{
    if (Message.Msg != CM_DIALOGCHAR) {
        TOrvWideTextControl::Dispatch(Message);
        return;
    }
    if (CanFocus()) {
        // There is no page count here: the loop ends at the first index for which TabSheetAt
        // returns null.
        for (int I = 0; TTabSheet* Sheet = TabSheetAt(I); ++I) {
            if (!IsWideCharAccel(Message.WParamLo(), OrvControl_GetText(Sheet)))
                continue;
            // A match uses up the key even when the page is already active or CanChange refuses,
            // so neither later pages nor the children see it.
            Message.Result = 1;
            if (Sheet != ActivePage() && CanChange()) {
                SetActivePage(Sheet);
                Change();
            }
            return;
        }
    }
    // Children are asked in order until one sets a non-zero result; if the result is already set,
    // none is asked.
    for (int I = 0; I < ControlCount() && Message.Result == 0; ++I)
        Message.Result = Controls(I)->Perform(Message.Msg, Message.WParam, Message.LParam);
}

void TOrvStatusBar::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, u"");
}

void TOrvDateTimePicker::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeDateTimePick);
}

void TOrvMonthCalendar::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeMonthCal);
}

void TOrvUpDown::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, u"");
}

void RegisterOrvCommonControlClasses()
{
    RegisterClasses({&TOrvTabSheet::StaticClassInfo(), &TOrvPageControl::StaticClassInfo(),
                     &TOrvStatusBar::StaticClassInfo(), &TOrvDateTimePicker::StaticClassInfo(),
                     &TOrvMonthCalendar::StaticClassInfo(), &TOrvUpDown::StaticClassInfo()});
}
