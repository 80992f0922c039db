// A two-player match as the players see it on an 80x24 terminal, started
// straight from a configuration file that holds a two-player mode.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int COLUMNS = 80;
constexpr int MARGIN = (COLUMNS - 56) / 2;
constexpr std::array<int, 2> FIELD_LEFT = {MARGIN + 1, MARGIN + 35};   // screen column of cell column 0
constexpr int PANEL_LEFT = MARGIN + 22;
constexpr int FIELD_TOP = 4;   // screen row of field row 0 on a tall screen
constexpr int MESSAGE_ROW = FIELD_TOP + 3;
constexpr int WINS_ROW = FIELD_TOP + 2;

// Without LANG the frames keep their ASCII default (a UTF-8 locale would
// choose line drawing), which these checks read.
const EnvVars GAME_ENV = {{"BLOKFALL_SEED", "1"}};

using Cells = std::set<std::pair<int, int>>;   // (screen column, field row) of each cell's left half

// Cells of a player's field drawn with the falling-piece look: both halves '#'.
Cells falling_cells(const PtyScreen& screen, int player)
{
    Cells cells;
    for (int row = 0; row < 20; ++row) {
        std::string text = screen.text_at(FIELD_TOP + row, FIELD_LEFT[player - 1], 20);
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text.compare(i, 2, "##") == 0)
                cells.insert({static_cast<int>(i++), row});
    }
    return cells;
}

int topmost(const Cells& cells)
{
    int top = 99;
    for (auto [c, r] : cells)
        top = std::min(top, r);
    return top;
}

int leftmost(const Cells& cells) { return cells.empty() ? -1 : cells.begin()->first; }

class ScreenMatch : public ::testing::Test {
protected:
    PtyScreen screen{COLUMNS, 24};

    void SetUp() override
    {
        ASSERT_TRUE(screen.program_dir().ready());
        screen.program_dir().write_config("mode=2\n");
        ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
        ASSERT_TRUE(wait_for_press_key()) << screen.dump();
    }

    bool wait_for_press_key()
    {
        return screen.wait_until([&] { return press_keys_shown() == 2; }) && screen.wait_for_quiet(100);
    }
    int press_keys_shown() const
    {
        std::string row = screen.row_text(MESSAGE_ROW);
        int count = 0;
        for (size_t at = row.find("PRESS KEY"); at != std::string::npos; at = row.find("PRESS KEY", at + 1))
            ++count;
        return count;
    }
    std::pair<std::string, std::string> wins_shown() const
    {
        return {screen.text_at(WINS_ROW, PANEL_LEFT + 3, 1), screen.text_at(WINS_ROW, PANEL_LEFT + 8, 1)};
    }
    bool shows(const std::string& text) const { return screen.dump().find(text) != std::string::npos; }
    bool pieces_in_both_fields() const
    {
        return falling_cells(screen, 1).size() == 4 && falling_cells(screen, 2).size() == 4;
    }

    // Player 1 drops every piece at once until the stack reaches the top.
    bool drop_until_player_one_loses()
    {
        auto lost = [&] { return shows("YOU LOSE"); };
        for (int piece = 0; piece < 40; ++piece) {
            if (!screen.wait_until([&] { return lost() || falling_cells(screen, 1).size() == 4; }))
                return false;
            if (lost())
                return true;
            // A drop key in the first 100 ms of a new piece is ignored.
            screen.wait_for_quiet(150);
            screen.send(" ");
            screen.wait_until([&] { return lost() || falling_cells(screen, 1).empty(); }, 1000);
        }
        return lost();
    }

    void expect_clean_exit()
    {
        EXPECT_TRUE(exits_cleanly(screen));
    }
};

}  // namespace

TEST_F(ScreenMatch, BothFieldsWaitForAKeyThenPiecesFallInBoth)
{
    // The middle panel between the fields, with both players' numbers.
    EXPECT_EQ(screen.text_at(FIELD_TOP + 1, PANEL_LEFT + 4, 4), "Wins") << screen.dump();
    EXPECT_EQ(screen.text_at(FIELD_TOP + 5, PANEL_LEFT + 4, 5), "Level");
    EXPECT_EQ(screen.text_at(FIELD_TOP + 9, PANEL_LEFT + 4, 5), "Lines");
    EXPECT_EQ(wins_shown(), (std::pair<std::string, std::string>{"0", "0"}));

    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return pieces_in_both_fields(); })) << screen.dump();
    EXPECT_EQ(press_keys_shown(), 0);
    // The same first piece in the same place on both fields.
    Cells first1 = falling_cells(screen, 1);
    Cells first2 = falling_cells(screen, 2);
    EXPECT_EQ(first1, first2);

    // Gravity moves both pieces down.
    int top = topmost(first1);
    ASSERT_TRUE(screen.wait_until(
        [&] { return topmost(falling_cells(screen, 1)) > top && topmost(falling_cells(screen, 2)) > top; }, 3000))
        << screen.dump();

    // The arrows belong to player 1 only.
    int column1 = leftmost(falling_cells(screen, 1));
    int column2 = leftmost(falling_cells(screen, 2));
    screen.send(LEFT);
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(falling_cells(screen, 1)) == column1 - 2; }))
        << screen.dump();
    EXPECT_EQ(leftmost(falling_cells(screen, 2)), column2);

    // Escape, asked and pressed again, leaves the match for the two-player setup screen.
    ASSERT_TRUE(press_twice(screen, ESC, "Esc again leaves"));
    ASSERT_TRUE(screen.wait_until([&] { return shows("1P") && shows("2P") && shows("Input Setup"); }))
        << screen.dump();
    screen.send("q");
    expect_clean_exit();
}

// p pauses a match as it does a one-player game: both fields covered, with
// the keys that go on and leave; nothing falls until a key resumes it.
TEST_F(ScreenMatch, PPausesBothFieldsUntilAKeyResumes)
{
    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return pieces_in_both_fields(); })) << screen.dump();
    screen.send("p");
    auto count = [&](const std::string& text) {
        std::string shown = screen.dump();
        int n = 0;
        for (size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1))
            ++n;
        return n;
    };
    ASSERT_TRUE(screen.wait_until([&] { return count("-- PAUSE --") == 2; })) << screen.dump();
    EXPECT_EQ(count("Any key resumes"), 2) << screen.dump();
    EXPECT_EQ(count("leaves the game"), 2) << screen.dump();
    EXPECT_TRUE(falling_cells(screen, 1).empty() && falling_cells(screen, 2).empty()) << screen.dump();
    // More than a gravity period at level 0 passes without a change.
    EXPECT_TRUE(screen.wait_for_quiet(1000, 3000)) << screen.dump();
    screen.send("x");
    EXPECT_TRUE(screen.wait_until([&] { return pieces_in_both_fields() && count("-- PAUSE --") == 0; }))
        << screen.dump();
    EXPECT_TRUE(quits_from_game(screen));
}

TEST_F(ScreenMatch, ToppingOutLosesTheGameAndEnterStartsTheNext)
{
    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return pieces_in_both_fields(); })) << screen.dump();
    ASSERT_TRUE(drop_until_player_one_loses()) << screen.dump();
    ASSERT_TRUE(screen.wait_for_text("YOU WIN!")) << screen.dump();
    EXPECT_EQ(screen.text_at(MESSAGE_ROW, FIELD_LEFT[0] + 6, 8), "YOU LOSE") << screen.dump();
    EXPECT_EQ(screen.text_at(MESSAGE_ROW, FIELD_LEFT[1] + 6, 8), "YOU WIN!");
    ASSERT_TRUE(screen.wait_until([&] { return wins_shown() == std::pair<std::string, std::string>{"0", "1"}; }))
        << screen.dump();

    // Enter goes on at once: fresh fields, "PRESS KEY" on both, the wins kept.
    screen.send("\r");
    ASSERT_TRUE(wait_for_press_key()) << screen.dump();
    EXPECT_FALSE(shows("YOU"));
    EXPECT_EQ(screen.text_at(FIELD_TOP + 19, FIELD_LEFT[0], 20).find('#'), std::string::npos) << screen.dump();
    EXPECT_EQ(wins_shown(), (std::pair<std::string, std::string>{"0", "1"}));
    screen.send("q");
    expect_clean_exit();
}

namespace {

constexpr int MENU_LEFT = (COLUMNS - 34) / 2;     // the menus are centred like a 34-column screen
constexpr int SETUP_TOP = 4;                      // player 1's block; player 2's is 7 rows down
constexpr int HINT_ROW = SETUP_TOP + 14;
const std::string PLAYER2_HINT = "2P keys: Options, Input Setup, player2";

// The two-player setup from the main menu, on a tall and on a short screen.
class ScreenTwoPlayerSetup : public ::testing::TestWithParam<int> {
protected:
    PtyScreen screen{COLUMNS, GetParam()};

    void SetUp() override
    {
        ASSERT_TRUE(screen.program_dir().ready());
        screen.program_dir().write_config("mode=2\n");   // the main menu stands on "2-Player Game"
        ASSERT_TRUE(screen.start({}, GAME_ENV));
    }

    bool wait_for_setup()
    {
        return screen.wait_until([&] { return screen.text_at(SETUP_TOP + 12, MENU_LEFT + 4, 12) == "Rotation Sys"; })
               && screen.wait_for_quiet(100);
    }
    bool wait_for_row(int row, int column, const std::string& text)
    {
        return screen.wait_until([&] { return screen.text_at(row, column, static_cast<int>(text.size())) == text; })
               && screen.wait_for_quiet(100);
    }
    std::vector<std::string> setup_rows() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < HINT_ROW; ++row)
            rows.push_back(screen.row_text(row));
        return rows;
    }
};

}  // namespace

TEST_P(ScreenTwoPlayerSetup, HintShowsWherePlayerTwoGetsKeysUntilItHasThem)
{
    ASSERT_TRUE(wait_for_row(SETUP_TOP + 1, MENU_LEFT + 2, "2-Player Game")) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(wait_for_setup()) << screen.dump();
    ASSERT_TRUE(wait_for_row(HINT_ROW, MENU_LEFT, PLAYER2_HINT)) << screen.dump();
    EXPECT_EQ(screen.row_text(HINT_ROW - 1), "") << screen.dump();
    std::vector<std::string> with_hint = setup_rows();

    // Back to the main menu: the hint goes with the setup.
    screen.send(ESC);
    ASSERT_TRUE(wait_for_row(SETUP_TOP + 4, MENU_LEFT + 2, "Options")) << screen.dump();
    EXPECT_EQ(screen.row_text(HINT_ROW), "") << screen.dump();

    // Options, Input Setup, player2: up and down keys for player 2.
    screen.send(std::string(DOWN) + DOWN + ENTER);
    ASSERT_TRUE(wait_for_row(SETUP_TOP + 1, MENU_LEFT + 2, "----")) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_for_text("player2")) << screen.dump();
    screen.send(std::string(DOWN) + DOWN + ENTER);
    ASSERT_TRUE(screen.wait_for_text("ESC to clear")) << screen.dump();
    screen.send("i");
    screen.send("k");
    ASSERT_TRUE(wait_for_row(SETUP_TOP + 3, MENU_LEFT + 3, "Dwn  k")) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_until([&] { return screen.dump().find("ESC to clear") == std::string::npos; }))
        << screen.dump();
    screen.send(ESC);
    ASSERT_TRUE(wait_for_row(SETUP_TOP + 4, MENU_LEFT + 2, "Options")) << screen.dump();

    // The setup again, as before but without the hint.
    screen.send(std::string(UP) + UP + ENTER);
    ASSERT_TRUE(wait_for_setup()) << screen.dump();
    EXPECT_EQ(screen.row_text(HINT_ROW), "") << screen.dump();
    EXPECT_EQ(setup_rows(), with_hint) << screen.dump();
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

INSTANTIATE_TEST_SUITE_P(TallAndShort, ScreenTwoPlayerSetup, ::testing::Values(24, 20));

// Narrower than two fields and the panel between them, the match says what
// it needs; grown again, it comes back laid out, paused, and plays on.
TEST_F(ScreenMatch, ATooNarrowTerminalSaysWhatTheMatchNeedsUntilItGrows)
{
    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return pieces_in_both_fields(); })) << screen.dump();
    screen.resize(50, 24);
    EXPECT_TRUE(screen.wait_for_text("Too small: need 58x20")) << screen.dump();
    EXPECT_FALSE(shows("Wins")) << screen.dump();
    screen.resize(COLUMNS, 24);
    auto laid_out_and_paused = [&] {
        return screen.text_at(FIELD_TOP + 1, PANEL_LEFT + 4, 4) == "Wins" && !shows("Too small") &&
               shows("-- PAUSE --") && falling_cells(screen, 1).empty();
    };
    EXPECT_TRUE(screen.wait_until(laid_out_and_paused)) << screen.dump();
    screen.wait_for_quiet(600);   // keys of a pause's first half second are dropped
    screen.send("x");   // any key resumes a match
    EXPECT_TRUE(screen.wait_until([&] { return pieces_in_both_fields() && !shows("-- PAUSE --"); })) << screen.dump();
    EXPECT_TRUE(quits_from_game(screen));
}

// Started from the command line on a terminal too narrow for two fields, the
// match says what it needs from its first screen, then plays once the
// terminal has grown.
TEST(ScreenMatchStart, ATooNarrowTerminalSaysWhatTheMatchNeedsFromTheStart)
{
    PtyScreen screen{40, 20};
    ASSERT_TRUE(screen.program_dir().ready());
    screen.program_dir().write_config("mode=2\n");
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(screen.wait_for_text("Too small: need 58x20")) << screen.dump();
    ASSERT_TRUE(screen.wait_for_quiet(200));
    EXPECT_EQ(screen.dump().find("PRESS KEY"), std::string::npos) << screen.dump();
    EXPECT_EQ(screen.dump().find("Wins"), std::string::npos) << screen.dump();
    screen.send("k");   // dropped: there is no screen for it
    screen.resize(COLUMNS, 24);
    ASSERT_TRUE(screen.wait_until([&] {
        return screen.text_at(FIELD_TOP + 1, PANEL_LEFT + 4, 4) == "Wins" &&
               screen.dump().find("Too small") == std::string::npos;
    })) << screen.dump();
    ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    ASSERT_TRUE(screen.wait_for_quiet(100));
    screen.send("k");
    EXPECT_TRUE(screen.wait_until([&] {
        return falling_cells(screen, 1).size() == 4 && falling_cells(screen, 2).size() == 4;
    })) << screen.dump();
    EXPECT_TRUE(quits_from_game(screen));
}
