// Settings that come from the configuration file and go back into it, as a
// player meets them: a level and a key binding from the file, the file after
// a normal end, and a file that cannot be written.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr int COLUMNS = 80;
constexpr int GAME_MARGIN = (COLUMNS - 44) / 2;
constexpr int FIELD_LEFT = GAME_MARGIN + 11;
constexpr int FIELD_TOP = 4;
constexpr int PANEL_LEVEL_ROW = FIELD_TOP + 6;
constexpr int PANEL_LEVEL_COLUMN = GAME_MARGIN + 4;

// Without LANG the frames keep their ASCII default (a UTF-8 locale would
// choose line drawing), which these checks read.
const EnvVars GAME_ENV = {{"BLOKFALL_SEED", "1"}};

// Screen column of the falling piece's leftmost cell, -1 when none is shown.
int piece_column(const PtyScreen& screen)
{
    int leftmost = -1;
    for (int row = FIELD_TOP; row < FIELD_TOP + 20; ++row) {
        size_t found = screen.text_at(row, FIELD_LEFT, 20).find("##");
        if (found != std::string::npos && (leftmost < 0 || static_cast<int>(found) < leftmost))
            leftmost = static_cast<int>(found);
    }
    return leftmost;
}

bool holds_line(const std::optional<std::vector<std::string>>& lines, const std::string& line)
{
    return lines && std::find(lines->begin(), lines->end(), line) != lines->end();
}

class ScreenPersistence : public ::testing::Test {
protected:
    PtyScreen screen{COLUMNS, 24};
    const ProgramDir& dir = screen.program_dir();

    void expect_clean_exit()
    {
        EXPECT_TRUE(exits_cleanly(screen));
    }
    // From a game: Escape to the setup menu (twice: the running game asks
    // first), Escape to the main menu, Escape to leave.
    void leave_from_game()
    {
        ASSERT_TRUE(press_twice(screen, ESC, "Esc again leaves"));
        for (const char* menu : {"Softdrop Speed", "1-Player Game"}) {
            ASSERT_TRUE(screen.wait_for_text(menu)) << screen.dump();
            ASSERT_TRUE(screen.wait_for_quiet(100));
            screen.send(ESC);
        }
    }
};

}  // namespace

TEST_F(ScreenPersistence, LevelAndKeyFromTheFileActAndStayInIt)
{
    dir.write_config("level=5\n[stdin]\nleft=j\n");
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    EXPECT_EQ(screen.text_at(PANEL_LEVEL_ROW, PANEL_LEVEL_COLUMN, 2), "05") << screen.dump();

    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return piece_column(screen) >= 0; })) << screen.dump();
    int column = piece_column(screen);
    screen.send("j");
    EXPECT_TRUE(screen.wait_until([&] { return piece_column(screen) == column - 2; })) << screen.dump();

    ASSERT_NO_FATAL_FAILURE(leave_from_game());
    ASSERT_NO_FATAL_FAILURE(expect_clean_exit());
    std::optional<std::vector<std::string>> lines = dir.config_lines();
    EXPECT_TRUE(holds_line(lines, "level=5"));
    EXPECT_TRUE(holds_line(lines, "left=j"));
}

TEST_F(ScreenPersistence, UnwritableFileIsReportedAndLeftAlone)
{
    // A directory where the file should be cannot be replaced, even by root.
    std::filesystem::create_directory(dir.config_file());
    ASSERT_TRUE(screen.start({}, GAME_ENV));
    ASSERT_TRUE(screen.wait_for_text("1-Player Game")) << screen.dump();
    ASSERT_TRUE(screen.wait_for_quiet(100));
    screen.send(ESC);
    ASSERT_NO_FATAL_FAILURE(expect_clean_exit());
    EXPECT_TRUE(screen.wait_for_text("ERROR! Could not save configuration to " + dir.config_file()))
        << screen.dump();
    EXPECT_TRUE(std::filesystem::is_directory(dir.config_file()));
}
