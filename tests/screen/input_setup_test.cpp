// The input setup screen as a player uses it: a key bound there moves the
// piece in the next game and reaches the configuration file.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int COLUMNS = 80;
constexpr int MENU_MARGIN = (COLUMNS - 34) / 2;   // the menus are centred like a 34-column screen
constexpr int TITLE_LEFT = MENU_MARGIN + 1;       // the screen's column 1, row 4
constexpr int TITLE_ROW = 4;
constexpr int ROWS_TOP = TITLE_ROW + 2;           // the " Up" row
constexpr int LEFT_NAMES = MENU_MARGIN + 2 + 6;   // key names of the left column
constexpr int LFT_ROW = ROWS_TOP + 2;
constexpr int GAME_MARGIN = (COLUMNS - 44) / 2;
constexpr int FIELD_LEFT = GAME_MARGIN + 11;
constexpr int FIELD_TOP = 4;                      // on a 24-row screen
constexpr int FIELD_ROWS = 20;

// Without LANG the frames keep their ASCII default (a UTF-8 locale would
// choose line drawing), which these checks read.
const EnvVars MENU_ENV = {{"BLOKFALL_SEED", "1"}};

constexpr char TAB[] = "\t";

// Screen column of the leftmost falling-piece cell ("##"), -1 for none.
int falling_piece_left(const PtyScreen& screen)
{
    int left = -1;
    for (int row = FIELD_TOP; row < FIELD_TOP + FIELD_ROWS; ++row) {
        size_t found = screen.text_at(row, FIELD_LEFT, 20).find("##");
        if (found != std::string::npos && (left < 0 || static_cast<int>(found) < left))
            left = static_cast<int>(found);
    }
    return left < 0 ? -1 : FIELD_LEFT + left;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

class ScreenInputSetup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(screen.program_dir().ready()); }

    bool shows(const std::string& text) const { return screen.dump().find(text) != std::string::npos; }

    std::string left_name(int row) const { return screen.text_at(row, LEFT_NAMES, 6); }

    PtyScreen screen{COLUMNS, 24};
};

}  // namespace

TEST_F(ScreenInputSetup, AKeyBoundToLeftMovesThePieceAndIsSaved)
{
    ASSERT_TRUE(screen.start({}, MENU_ENV));
    ASSERT_TRUE(screen.wait_for_text("1-Player Game") && screen.wait_for_quiet(100)) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_for_text("Softdrop Speed") && screen.wait_for_quiet(100)) << screen.dump();

    // "Input Setup" is two rows down, past the separator.
    screen.send(std::string(DOWN) + DOWN + ENTER);
    ASSERT_TRUE(screen.wait_for_text("ENTER to return") && screen.wait_for_quiet(100)) << screen.dump();
    EXPECT_EQ(screen.text_at(TITLE_ROW, TITLE_LEFT + 1, 11), "Input Setup") << screen.dump();
    EXPECT_TRUE(shows("single player")) << screen.dump();
    EXPECT_FALSE(shows("Softdrop Speed")) << screen.dump();
    EXPECT_EQ(screen.text_at(LFT_ROW, MENU_MARGIN + 2, 12), " Lft  LFT   ") << screen.dump();

    // Tab twice to "Lft", then 'j'.
    screen.send(std::string(TAB) + TAB + "j");
    ASSERT_TRUE(screen.wait_until([&] { return left_name(LFT_ROW) == "j     "; })) << screen.dump();

    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_for_text("Softdrop Speed") && screen.wait_for_quiet(100)) << screen.dump();
    EXPECT_FALSE(shows("ENTER to return")) << screen.dump();

    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_for_text("PRESS KEY") && screen.wait_for_quiet(100)) << screen.dump();
    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return falling_piece_left(screen) >= 0; })) << screen.dump();
    int start = falling_piece_left(screen);
    screen.send("j");
    ASSERT_TRUE(screen.wait_until([&] { return falling_piece_left(screen) == start - 2; }))
        << screen.dump();

    // Out of the game (Escape asks there first), the setup and the main
    // menu: the file is written.
    ASSERT_TRUE(press_twice(screen, ESC, "Esc again leaves"));
    ASSERT_TRUE(screen.wait_for_text("Softdrop Speed") && screen.wait_for_quiet(100)) << screen.dump();
    screen.send(ESC);
    ASSERT_TRUE(screen.wait_for_text("1-Player Game") && screen.wait_for_quiet(100)) << screen.dump();
    screen.send(ESC);
    ASSERT_TRUE(exits_cleanly(screen));

    std::optional<std::vector<std::string>> lines = screen.program_dir().config_lines();
    ASSERT_TRUE(lines.has_value());
    auto stdin_header = std::find(lines->begin(), lines->end(), "[stdin]");
    ASSERT_NE(stdin_header, lines->end());
    EXPECT_TRUE(has_line(std::vector<std::string>(stdin_header, lines->end()), "left=j"));
}
