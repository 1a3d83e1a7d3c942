#include "OrvStdCtrls.h"

#include "ClassRegistry.h"
#include "OrvActnList.h"
#include "OrvFormStreaming.h"

const TClassInfo& TOrvButton::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvButton>(u"TOrvButton", &TButton::StaticClassInfo())
        .Property(u"Caption", TypeInfoWideString(), &TOrvButton::Caption, &TOrvButton::SetCaption)
        .Stored(&TOrvButton::IsCaptionStored)
        .Property(u"Hint", TypeInfoWideString(), &TOrvButton::Hint, &TOrvButton::SetHint)
        .Stored(&TOrvButton::IsHintStored)
        .Build();
    return Info;
}

void TOrvButton::DefineProperties(TFiler* Filer)
{
    TButton::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

void TOrvButton::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeButton);
}

void TOrvButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
    OrvControl_BeforeInherited_ActionChange(this, dynamic_cast<TBasicAction*>(Sender), CheckDefaults);
    TButton::ActionChange(Sender, CheckDefaults);
}

void RegisterOrvStdControlClasses()
{
    RegisterClasses({&TOrvButton::StaticClassInfo()});
}
