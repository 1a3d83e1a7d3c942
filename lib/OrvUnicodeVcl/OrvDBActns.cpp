/*
 * Builds the class infos of the data-set actions declared in the header and registers them with
 * the class registry.
 */
#include "OrvDBActns.h"

#include "ClassRegistry.h"

// The empty u"" joins with the stringized Name, so the class name becomes a UTF-16 literal such as
// u"TOrvDataSetFirst". The info is built on the first call, and Base's info is its parent.
#define ORV_WIDE_DATASET_ACTION_INFO(Name, Base)                                                                   \
    const TClassInfo& Name::StaticClassInfo()                                                                      \
    {                                                                                                              \
        static const TClassInfo Info = TClassInfoBuilder<Name>(u"" #Name, &Base::StaticClassInfo()).Build();      \
        return Info;                                                                                               \
    }

ORV_WIDE_DATASET_ACTION_INFO(TOrvDataSetFirst, TDataSetFirst)
ORV_WIDE_DATASET_ACTION_INFO(TOrvDataSetPrior, TDataSetPrior)
ORV_WIDE_DATASET_ACTION_INFO(TOrvDataSetNext, TDataSetNext)
ORV_WIDE_DATASET_ACTION_INFO(TOrvDataSetLast, TDataSetLast)
ORV_WIDE_DATASET_ACTION_INFO(TOrvDataSetDelete, TDataSetDelete)
ORV_WIDE_DATASET_ACTION_INFO(TOrvDataSetCancel, TDataSetCancel)
#undef ORV_WIDE_DATASET_ACTION_INFO

void RegisterOrvDataSetActionClasses()
{
    // An action that is missing here still compiles, but the registry does not learn of it from
    // this routine.
    RegisterClasses({&TOrvDataSetFirst::StaticClassInfo(), &TOrvDataSetPrior::StaticClassInfo(),
                     &TOrvDataSetNext::StaticClassInfo(), &TOrvDataSetLast::StaticClassInfo(),
                     &TOrvDataSetDelete::StaticClassInfo(), &TOrvDataSetCancel::StaticClassInfo()});
}
