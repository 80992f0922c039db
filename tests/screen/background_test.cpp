// The terminal's background: a light one, as its answer or COLORFGBG tells
// it, gives the light settings (the white logo letter turns black), unless
// blokfall.cfg holds a background setting. On an 80x24 terminal.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int COLUMNS = 80;
constexpr int LOGO_P = (COLUMNS - 34) / 2 + 19;   // the logo's white letter, top row
constexpr int WHITE = 7;
constexpr int BLACK = 0;
constexpr char BACKGROUND_QUERY[] = "\033]11;?";

// The logo letter's colour once the menu is up.
bool logo_letter_turns(PtyScreen& screen, int colour)
{
    return screen.wait_for_text("1-Player Game")
           && screen.wait_until([&] { return screen.cell(0, LOGO_P).bg == colour; });
}

}  // namespace

TEST(ScreenBackground, ALightAnswerGivesTheLightSettingsWithoutStoringThem)
{
    PtyScreen screen(COLUMNS, 24);
    screen.report_background("ffff/ffff/ffff");
    ASSERT_TRUE(screen.start());
    EXPECT_TRUE(logo_letter_turns(screen, BLACK)) << screen.dump();
    screen.send(ESC);
    EXPECT_TRUE(exits_cleanly(screen));
    std::optional<std::vector<std::string>> lines = screen.program_dir().config_lines();
    ASSERT_TRUE(lines);
    for (const std::string& line : *lines)
        EXPECT_FALSE(line.starts_with("bg=")) << "the answer is asked again at every start";
}

TEST(ScreenBackground, ADarkAnswerOrNoneKeepsTheDarkSettings)
{
    for (const char* answer : {"0000/0000/0000", ""}) {
        SCOPED_TRACE(answer);
        PtyScreen screen(COLUMNS, 24);
        if (*answer)
            screen.report_background(answer);
        ASSERT_TRUE(screen.start());
        EXPECT_TRUE(logo_letter_turns(screen, WHITE)) << screen.dump();
        EXPECT_NE(screen.written().find(BACKGROUND_QUERY), std::string::npos);
        screen.send("q");
        EXPECT_TRUE(exits_cleanly(screen));
    }
}

TEST(ScreenBackground, ColorfgbgTellsWhenTheTerminalDoesNot)
{
    PtyScreen screen(COLUMNS, 24);
    ASSERT_TRUE(screen.start({}, {{"COLORFGBG", "0;15"}}));
    EXPECT_TRUE(logo_letter_turns(screen, BLACK)) << screen.dump();
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

TEST(ScreenBackground, AStoredSettingIsNotAsked)
{
    PtyScreen screen(COLUMNS, 24);
    screen.program_dir().write_config("[term]\nbg=0\n");
    screen.report_background("ffff/ffff/ffff");
    ASSERT_TRUE(screen.start({}, {{"COLORFGBG", "0;15"}}));
    EXPECT_TRUE(logo_letter_turns(screen, WHITE)) << screen.dump();
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
    EXPECT_EQ(screen.written().find(BACKGROUND_QUERY), std::string::npos);
}
