#include "ov/ui/testing/uitest.h"
TEST_F(UiTest, StateWithoutGameRoot) { EXPECT_EQ(UI_STATE_PREGAME, UiGetState()); }
