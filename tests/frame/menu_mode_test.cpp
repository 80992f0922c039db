#include "frame/frame.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

using MenuMode = BlokfallTest;

// The terminal centres the menus (34 columns wide) and the single-player
// game screen (44 wide) by what the frame tells it.
TEST_F(MenuMode, SwitchingItMovesTheMarginWithIt)
{
    set_screen_width(80);
    EXPECT_EQ(compute_margin(), 23);
    set_menu_mode(0);
    EXPECT_EQ(menu_mode, 0);
    EXPECT_EQ(compute_margin(), 18);
    set_menu_mode(1);
    EXPECT_EQ(menu_mode, 1);
    EXPECT_EQ(compute_margin(), 23);
}
