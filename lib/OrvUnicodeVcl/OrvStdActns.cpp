#include "OrvStdActns.h"

#include "OrvFormStreaming.h"

const TClassInfo& TOrvHintAction::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvHintAction>(u"TOrvHintAction", &THintAction::StaticClassInfo()).Build();
    return Info;
}

void TOrvHintAction::Assign(TPersistent* Source)
{
    THintAction::Assign(Source);
    OrvAction_AfterInherited_Assign(this, Source);
}

void TOrvHintAction::DefineProperties(TFiler* Filer)
{
    THintAction::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}
