#include "WinUser.h"

#include <gtest/gtest.h>

TEST(WinUserTest, AsyncKeyStateIsZeroForKeysNotHeldAndForValuesNoKeyHas)
{
    // Nothing is pressed on the offscreen display the tests run on.
    for (int key : {int(VK_SHIFT), int(VK_CONTROL), int(VK_MENU), int(VK_LBUTTON), int(VK_RBUTTON), int('A'), 0, 0x100, -1})
        EXPECT_EQ(GetAsyncKeyState(key), 0) << key;
}
