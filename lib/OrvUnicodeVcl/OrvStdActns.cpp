/*
 * Builds the class descriptions of the layer's standard actions and registers them together. Each
 * StaticClassInfo names its class and links it to the description of the library action it
 * extends; no further properties are declared here. RegisterOrvStandardActionClasses passes all
 * seven to the class registry.
 */
#include "OrvStdActns.h"

#include "ClassRegistry.h"

// The description is a function-local static: it is built on the first call, which first obtains
// the parent's description through its own function, so the order in which source files are
// initialised does not matter. The other actions follow the same pattern.
const TClassInfo& TOrvFileExit::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvFileExit>(u"TOrvFileExit", &TFileExit::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& TOrvHintAction::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvHintAction>(u"TOrvHintAction", &THintAction::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& TOrvEditCut::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvEditCut>(u"TOrvEditCut", &TEditCut::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& TOrvEditCopy::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvEditCopy>(u"TOrvEditCopy", &TEditCopy::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& TOrvEditPaste::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvEditPaste>(u"TOrvEditPaste", &TEditPaste::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& TOrvEditSelectAll::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvEditSelectAll>(u"TOrvEditSelectAll", &TEditSelectAll::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& TOrvEditUndo::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvEditUndo>(u"TOrvEditUndo", &TEditUndo::StaticClassInfo()).Build();
    return Info;
}

void RegisterOrvStandardActionClasses()
{
    // The registry receives addresses, which stay valid because the descriptions are statics. An
    // action added to this file has to be listed here too.
    RegisterClasses({&TOrvFileExit::StaticClassInfo(), &TOrvHintAction::StaticClassInfo(), &TOrvEditCut::StaticClassInfo(),
                     &TOrvEditCopy::StaticClassInfo(), &TOrvEditPaste::StaticClassInfo(),
                     &TOrvEditSelectAll::StaticClassInfo(), &TOrvEditUndo::StaticClassInfo()});
}
