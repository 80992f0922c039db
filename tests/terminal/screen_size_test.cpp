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
        {100, 40, " \t+90", "22", 90, 22, false},
        {100, 40, "99999999999999999999", nullptr, 127, 25, true},
        {0, 0, "60", "22", 60, 22, false},
        // No whole number above 0: the window's size serves.
        {100, 40, "abc", "-5", 100, 25, true},
        {100, 23, "1e9", "", 100, 23, false},
        {100, 40, "70x", "24 lines", 100, 25, true},
        {100, 40, "0", "0", 100, 25, true},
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

TEST_F(ScreenSize, GivenSizeBelowTheMinimumIsNamed)
{
    struct Case {
        const char* columns_env;
        const char* lines_env;
        int given_columns;
        std::string reason;
    };
    const Case cases[] = {
        {"30", nullptr, 0, "COLUMNS=30 is fewer than the 32 columns the game needs"},
        {"80", "19", 0, "LINES=19 is fewer than the 20 lines the game needs"},
        {"1", "1", 0, "COLUMNS=1 is fewer than the 32 columns the game needs"},
        {"32", "20", 0, ""},
        {"1e9", "x", 0, ""},   // no size given: the window's serves
        {"30", nullptr, 40, ""},   // the command line's width stands above COLUMNS
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        fake_set_terminal_size(10, 5);   // the window may be anything
        fake_set_env("COLUMNS", c.columns_env);
        fake_set_env("LINES", c.lines_env);
        if (c.given_columns != 0)
            set_screen_width(c.given_columns);
        EXPECT_EQ(given_size_too_small(), c.reason) << c.columns_env << " " << (c.lines_env ? c.lines_env : "-");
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

namespace {

// The layout a repaint drew with.
struct PaintedLayout {
    int columns = 0;
    int lines = 0;
    int margin = 0;
    bool tall = false;
};
PaintedLayout painted;

void record_layout()
{
    painted = {terminal.screen_columns, terminal.screen_lines, terminal.margin, has_term_flag(TERM_TALL)};
}

}  // namespace

// A repaint measures the terminal again and lays the screen out as a start
// with that size would; a terminal too small for the layout gets a message
// naming the size needed until it grows; a width given on the command line
// stays.
TEST_F(ScreenSize, RepaintLaysTheScreenOutForTheSizeItFinds)
{
    struct Case {
        const char* name;
        int columns, lines;       // the terminal's new size
        bool two_player_game;
        int given_columns;        // from the command line; 0: none
        const char* message;      // shown until the terminal grows to 80x24; null: none
        PaintedLayout layout;
    };
    const Case cases[] = {
        {"wider and taller", 100, 30, false, 0, nullptr, {100, 25, 28, true}},
        {"short", 90, 21, false, 0, nullptr, {90, 21, 23, false}},
        {"too narrow", 31, 24, false, 0, "Too small: need 32x20", {80, 24, 18, true}},
        {"too low", 40, 15, false, 0, "Too small: need 32x20", {80, 24, 18, true}},
        {"match fits", 60, 24, true, 0, nullptr, {60, 24, 2, true}},
        {"match too narrow", 57, 24, true, 0, "Too small: need 58x20", {80, 24, 12, true}},
        {"width given", 100, 30, false, 70, nullptr, {70, 25, 13, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_subsystems();
        painted = {};
        set_layout_menus(false);
        set_layout_two_players(c.two_player_game);
        if (c.given_columns != 0)
            set_screen_width(c.given_columns);
        push_screen_painter(record_layout);
        fake_set_terminal_size(c.columns, c.lines);
        uint32_t grows_at = fake_now() + 3000;
        if (c.message)
            fake_resize_at(grows_at, 80, 24);
        repaint_screen();
        EXPECT_EQ(fake_output().find("Too small: need") != std::string::npos, c.message != nullptr);
        if (c.message) {
            EXPECT_NE(fake_output().find(c.message), std::string::npos);
            EXPECT_EQ(fake_now(), grows_at);
        }
        EXPECT_EQ(painted.columns, c.layout.columns);
        EXPECT_EQ(painted.lines, c.layout.lines);
        EXPECT_EQ(painted.margin, c.layout.margin);
        EXPECT_EQ(painted.tall, c.layout.tall);
    }
}

// The message fits whatever the size: whole, on two lines, or shorter.
TEST_F(ScreenSize, TooSmallMessageFitsDownToOneCell)
{
    struct Case {
        int columns, lines;
        std::vector<std::string> text;
    };
    const Case cases[] = {
        {31, 24, {"Too small: need 32x20"}},
        {21, 1, {"Too small: need 32x20"}},
        {20, 10, {"Too small:", "need 32x20"}},
        {10, 2, {"Too small:", "need 32x20"}},
        {12, 1, {"need 32x20"}},
        {9, 5, {"32x20"}},
        {3, 3, {"32x"}},
        {1, 1, {"3"}},
        {0, 0, {"Too small: need 32x20"}},   // a size not known
    };
    for (const Case& c : cases) {
        TooSmallText text = too_small_text(c.columns, c.lines);
        std::vector<std::string> lines(text.lines.begin(), text.lines.begin() + text.count);
        EXPECT_EQ(lines, c.text) << c.columns << "x" << c.lines;
    }
}

// On the "Too small" screen 'q' quits as on every other; other keys wait.
TEST_F(ScreenSize, QuitKeyLeavesTheTooSmallScreen)
{
    set_layout_menus(false);
    fake_set_terminal_size(20, 10);
    fake_push_keys("xq");
    EXPECT_EXIT(repaint_screen(), testing::ExitedWithCode(0), "");
}
