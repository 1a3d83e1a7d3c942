/*
 * Gives the progress bar a Unicode window and a wide hint by routing its overrides through the
 * layer's shared helpers. Streaming runs the inherited step first and the layer's second, while an
 * action change runs them the other way round.
 */
#include "OrvComCtrls.h"

#include "ClassRegistry.h"
#include "OrvActnList.h"
#include "OrvFormStreaming.h"

const TClassInfo& TOrvProgressBar::StaticClassInfo()
{
    // Built on the first call and shared by later ones, with TProgressBar's class info as parent.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvProgressBar>(u"TOrvProgressBar", &TProgressBar::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvProgressBar::Hint, &TOrvProgressBar::SetHint)
            .Stored(&TOrvProgressBar::IsHintStored)
            .Build();
    return Info;
}

void TOrvProgressBar::DefineProperties(TFiler* Filer)
{
    TProgressBar::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

void TOrvProgressBar::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeProgressBar);
}

void TOrvProgressBar::ActionChange(TObject* Sender, bool CheckDefaults)
{
    OrvControl_BeforeInherited_ActionChange(this, dynamic_cast<TBasicAction*>(Sender), CheckDefaults);
    TProgressBar::ActionChange(Sender, CheckDefaults);
}

void RegisterOrvComCtrlClasses()
{
    RegisterClasses({&TOrvProgressBar::StaticClassInfo()});
}
