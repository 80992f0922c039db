#include "support/test_fixture.h"
#include "terminal/terminal.h"

using ScreenSize = BlokfallTest;

TEST_F(ScreenSize, WindowSizeAndEnvironmentAreClamped)
{
    struct Case {
        int window_columns, window_lines;
        const char* columns_env;
        const char* lines_env;
        int columns, lines;
        bool tall;
    };
    const Case cases[] = {
        {0, 0, nullptr, nullptr, 80, 20, false},  // no terminal: the start size stays
        {500, 300, nullptr, nullptr, 127, 25, true},
        {10, 5, nullptr, nullptr, 32, 20, false},
        {80, 24, nullptr, nullptr, 80, 24, true},
        {80, 23, nullptr, nullptr, 80, 23, false},
        {100, 40, nullptr, "30", 100, 25, true},
        {100, 40, nullptr, "23", 100, 23, false},
        {100, 40, "200", nullptr, 127, 25, true},
        {100, 40, "abc", nullptr, 32, 25, true},
        {100, 40, " \t+90", "-5", 90, 20, false},
        {100, 40, "99999999999999999999", "", 127, 20, false},
        {0, 0, "60", "22", 60, 22, false},
        {100, 40, "70x", "24 lines", 70, 24, true},
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        fake_set_terminal_size(c.window_columns, c.window_lines);
        fake_set_env("COLUMNS", c.columns_env);
        fake_set_env("LINES", c.lines_env);
        read_screen_size();
        SCOPED_TRACE(testing::Message() << c.window_columns << "x" << c.window_lines << " COLUMNS="
                                        << (c.columns_env ? c.columns_env : "-")
                                        << " LINES=" << (c.lines_env ? c.lines_env : "-"));
        EXPECT_EQ(terminal.screen_columns, c.columns);
        EXPECT_EQ(terminal.screen_lines, c.lines);
        EXPECT_EQ((terminal.flags & TERM_TALL) != 0, c.tall);
    }
}

TEST_F(ScreenSize, HeightSetsAndClearsTallKeepingOtherFlags)
{
    terminal.flags = TERM_ASCII | TERM_MONO;
    set_screen_height(24);
    EXPECT_EQ(terminal.flags, TERM_ASCII | TERM_MONO | TERM_TALL);
    set_screen_height(23);
    EXPECT_EQ(terminal.flags, TERM_ASCII | TERM_MONO);
    set_screen_height(-1000);
    EXPECT_EQ(terminal.screen_lines, 20);
}

TEST_F(ScreenSize, WidthClampsBothWays)
{
    set_screen_width(31);
    EXPECT_EQ(terminal.screen_columns, 32);
    set_screen_width(128);
    EXPECT_EQ(terminal.screen_columns, 127);
    set_screen_width(100);
    EXPECT_EQ(terminal.screen_columns, 100);
}
