/*
 * Tests where the screen's areas begin: the column of each field cell, the origin select_area
 * picks for each area by player count and screen height, and the margin compute_margin uses to
 * centre the layout. Each test sets layout state through setters, then reads the results from the
 * terminal's fields.
 */
#include "support/test_fixture.h"
#include "terminal/terminal.h"

using ScreenAreas = BlokfallTest;

TEST_F(ScreenAreas, FieldColumns)
{
    // Each field cell is two columns wide, so cell 9 of field 1 lies at 11 + 2 * 9 = 29.
    EXPECT_EQ(field_column(1, 0), 11);
    EXPECT_EQ(field_column(1, 9), 29);
    EXPECT_EQ(field_column(2, 0), 35);
    set_layout_two_players(true);
    EXPECT_EQ(field_column(1, 0), 1);
    EXPECT_EQ(field_column(1, 12), 25);
    // Field 2 starts at column 35 in both layouts, so cell 10 is at 35 + 2 * 10 = 55.
    EXPECT_EQ(field_column(2, 10), 55);
}

TEST_F(ScreenAreas, OriginsBySizeAndMode)
{
    struct Case {
        bool two_players;
        bool tall;
        int area;
        int x, y;
    };
    const Case cases[] = {
        {false, false, AREA_SCREEN, 0, 0},     {false, true, AREA_SCREEN, 0, 0},
        {false, false, AREA_FIELD_1, 11, 0},   {false, true, AREA_FIELD_1, 11, 4},
        {true, false, AREA_FIELD_1, 1, 0},     {true, true, AREA_FIELD_2, 35, 4},
        {false, true, AREA_PREVIEW_1, 17, 1},  {true, true, AREA_PREVIEW_1, 7, 1},
        {true, false, AREA_PREVIEW_1, -9, 1},  {false, false, AREA_PREVIEW_1, 1, 15},
        {true, true, AREA_PREVIEW_2, 41, 1},   {true, false, AREA_PREVIEW_2, 57, 1},
        {false, false, AREA_PREVIEW_2, 1, 15}, {false, false, AREA_PANEL, 0, 0},
        {true, true, AREA_PANEL, 22, 4},       {false, false, AREA_STATS, 35, 11},
        {false, true, AREA_STATS, 35, 15},     {true, false, AREA_STATS, 25, 11},
        {false, false, AREA_TOP_SCORES, 35, 1}, {false, true, AREA_TOP_SCORES, 35, 4},
    };
    for (const Case& c : cases) {
        set_layout_two_players(c.two_players);
        set_screen_height(c.tall ? 25 : 20);
        // select_area keeps its origin when the same area is selected again, so selecting the
        // whole screen first forces each case's origin to be worked out afresh.
        select_area(AREA_SCREEN, 0, 0);
        select_area(c.area, 0, 0);
        SCOPED_TRACE(testing::Message() << "area " << c.area << " two " << c.two_players
                                        << " tall " << c.tall);
        EXPECT_EQ(terminal.area_x, c.x);
        EXPECT_EQ(terminal.area_y, c.y);
        EXPECT_EQ(terminal.area, c.area);
    }
}

TEST_F(ScreenAreas, OriginIsKeptUntilAnotherAreaIsSelected)
{
    select_area(AREA_FIELD_1, 0, 0);
    set_layout_two_players(true);
    select_area(AREA_FIELD_1, 0, 0);
    // The one-player origin of 11 remains because no other area was selected after the layout
    // changed.
    EXPECT_EQ(terminal.area_x, 11);
    select_area(AREA_SCREEN, 0, 0);
    select_area(AREA_FIELD_1, 0, 0);
    EXPECT_EQ(terminal.area_x, 1);
}

TEST_F(ScreenAreas, MarginCentresTheLayout)
{
    struct Case {
        int columns;
        bool two_players;
        int mode;
        int margin;
    };
    const Case cases[] = {
        {32, false, 1, 0},  {40, false, 1, 1},  {47, false, 0, 1},  {80, false, 1, 23},
        {80, false, 0, 18}, {81, false, 0, 18}, {127, false, 1, 46}, {57, true, 0, 0},
        {58, true, 0, 1},   {80, true, 0, 12},  {80, true, 1, 23},
    };
    for (const Case& c : cases) {
        set_layout_two_players(c.two_players);
        set_screen_width(c.columns);
        set_layout_menus(c.mode == 1);
        // In a two-player game without menus the margin is (columns - 56) / 2 rounded down: 80
        // columns give 12, 57 give 0.
        EXPECT_EQ(compute_margin(), c.margin)
            << c.columns << " two " << c.two_players << " menu " << c.mode;
    }
}
