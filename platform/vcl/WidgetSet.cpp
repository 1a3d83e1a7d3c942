/*
 * Creates the widget set on first use from the registered factory; a factory registered after that
 * has no effect.
 */
#include "WidgetSet.h"

namespace {
TWidgetSet* (*GFactory)() = nullptr;
TWidgetSet* GWidgetSet = nullptr;
} // namespace

void RegisterWidgetSet(TWidgetSet* (*Factory)())
{
    GFactory = Factory;
}

TWidgetSet& WidgetSet()
{
    if (GWidgetSet == nullptr) {
        if (GFactory == nullptr)
            throw EInvalidOperation(u"No widget set is installed");
        GWidgetSet = GFactory();
    }
    return *GWidgetSet;
}
