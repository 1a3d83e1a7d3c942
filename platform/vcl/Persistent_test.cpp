/*
 * Checks that assigning between classes that define no copying fails with both names in the
 * message, source first, and that a null source fails too.
 */
#include "Persistent.h"

#include <gtest/gtest.h>

namespace {
class TPoint3 : public TPersistent {};
class TShape7 : public TPersistent {};
} // namespace

TEST(Persistent, AssignBetweenUnrelatedClassesNamesBoth)
{
    TPoint3 point;
    TShape7 shape;
    try {
        point.Assign(&shape);
        FAIL() << "assignment between unrelated classes must fail";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TShape7 to a TPoint3");
    }
    EXPECT_THROW(point.Assign(nullptr), EConvertError);
}
