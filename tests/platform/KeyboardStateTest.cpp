// The Caps Lock state: off where the platform gives none (offscreen), and the test answer while a
// scope holds it.
#include "platform/KeyboardState.h"

#include <gtest/gtest.h>

TEST(KeyboardState, OffscreenGivesNoLockAndAScopeAnswersUntilItGoes)
{
    EXPECT_FALSE(platform::CapsLockToggled());
    {
        platform::ScopedCapsLockState on(true);
        EXPECT_TRUE(platform::CapsLockToggled());
        {
            platform::ScopedCapsLockState off(false);
            EXPECT_FALSE(platform::CapsLockToggled());
        }
        EXPECT_TRUE(platform::CapsLockToggled());
    }
    EXPECT_FALSE(platform::CapsLockToggled());
}
