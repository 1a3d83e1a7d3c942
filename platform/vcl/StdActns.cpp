#include "StdActns.h"

const TClassInfo& TCustomHintAction::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomHintAction>(u"TCustomHintAction", &TCustomAction::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& THintAction::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<THintAction>(u"THintAction", &TCustomHintAction::StaticClassInfo()).Build();
    return Info;
}
