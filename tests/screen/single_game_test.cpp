// A single-player game as a player sees it on an 80x24 terminal.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

constexpr int COLUMNS = 80;
constexpr int MARGIN = (COLUMNS - 44) / 2;
constexpr int FIELD_LEFT = MARGIN + 11;   // screen column of cell column 0
constexpr int FIELD_TOP = 4;              // screen row of field row 0 on a tall screen
constexpr int FIELD_BOTTOM = FIELD_TOP + 19;
constexpr int PREVIEW_LEFT = MARGIN + 17;
constexpr int PREVIEW_TOP = 1;
constexpr int SCORE_ROW = FIELD_TOP + 2;

// Without LANG the frames keep their ASCII default (a UTF-8 locale would
// choose line drawing), which these checks read.
const EnvVars GAME_ENV = {{"BLOKFALL_SEED", "1"}};

using Cells = std::set<std::pair<int, int>>;   // (screen column, row) of each cell's left half

// Cells drawn with the falling-piece look: both halves '#'.
Cells falling_cells(const PtyScreen& screen, int left, int top, int width, int rows)
{
    Cells cells;
    for (int row = top; row < top + rows; ++row) {
        std::string text = screen.text_at(row, left, width);
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text.compare(i, 2, "##") == 0)
                cells.insert({static_cast<int>(i++), row - top});
    }
    return cells;
}

Cells field_piece(const PtyScreen& screen) { return falling_cells(screen, FIELD_LEFT, FIELD_TOP, 20, 20); }
Cells preview_piece(const PtyScreen& screen) { return falling_cells(screen, PREVIEW_LEFT, PREVIEW_TOP, 8, 2); }

// The shape in cells, moved so that the leftmost cell and the top row are 0.
Cells normalised(const Cells& cells)
{
    int left = 99, top = 99;
    for (auto [x, r] : cells) {
        left = std::min(left, x);
        top = std::min(top, r);
    }
    Cells moved;
    for (auto [x, r] : cells)
        moved.insert({(x - left) / 2, r - top});
    return moved;
}

int leftmost(const Cells& cells) { return cells.empty() ? -1 : cells.begin()->first; }
int topmost(const Cells& cells)
{
    int top = 99;
    for (auto [c, r] : cells)
        top = std::min(top, r);
    return top;
}

int shown_score(const PtyScreen& screen)
{
    return std::stoi(screen.text_at(SCORE_ROW, MARGIN + 2, 6));
}

class ScreenGame : public ::testing::Test {
protected:
    PtyScreen screen{COLUMNS, 24};

    void SetUp() override
    {
        ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
        ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
        ASSERT_TRUE(screen.wait_for_quiet(100));
    }
    void start_playing()
    {
        screen.send("k");
        ASSERT_TRUE(screen.wait_until([&] { return field_piece(screen).size() == 4; })) << screen.dump();
    }
    void expect_quit_restores_terminal()
    {
        EXPECT_TRUE(quits_from_game(screen));
    }
};

}  // namespace

TEST_F(ScreenGame, KeyStartsTheGameWithThePreviewedPieceInTheTopRows)
{
    Cells previewed = normalised(preview_piece(screen));
    ASSERT_EQ(previewed.size(), 4u) << screen.dump();
    EXPECT_TRUE(screen.row_text(FIELD_TOP + 3).find("PRESS KEY") != std::string::npos);

    start_playing();
    Cells piece = field_piece(screen);
    EXPECT_EQ(normalised(piece), previewed);
    EXPECT_LE(topmost(piece), 1);
    EXPECT_EQ(screen.row_text(FIELD_TOP + 3).find("PRESS KEY"), std::string::npos);
    expect_quit_restores_terminal();
}

// The keys in effect stand under "PRESS KEY", one action a row, through a
// repaint too, and the field is clear of them once the game runs.
TEST_F(ScreenGame, PressKeyShowsTheKeyLegendUntilTheGameRuns)
{
    const std::vector<std::string> legend = {"LFT RGT move", "UP turn", "SPACE drop", "p pause", "Esc leave"};
    auto shows_legend = [&] {
        for (size_t i = 0; i < legend.size(); ++i)
            if (screen.row_text(FIELD_TOP + 5 + static_cast<int>(i)).find(legend[i]) == std::string::npos)
                return false;
        return true;
    };
    EXPECT_TRUE(shows_legend()) << screen.dump();
    screen.send("\x0c");   // Ctrl+L
    ASSERT_TRUE(screen.wait_for_quiet(100));
    EXPECT_TRUE(shows_legend()) << screen.dump();

    start_playing();
    for (int row = FIELD_TOP; row <= FIELD_BOTTOM; ++row) {
        std::string field = screen.text_at(row, FIELD_LEFT, 20);
        EXPECT_EQ(field.find_first_not_of(" .#"), std::string::npos) << screen.dump();
    }
    expect_quit_restores_terminal();
}

TEST_F(ScreenGame, ArrowsMoveThePiece)
{
    start_playing();
    int start_column = leftmost(field_piece(screen));
    screen.send("\033[D");
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(field_piece(screen)) == start_column - 2; }))
        << screen.dump();
    screen.send("\033[C\033OC");
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(field_piece(screen)) == start_column + 2; }))
        << screen.dump();
    expect_quit_restores_terminal();
}

TEST_F(ScreenGame, SpaceDropsToTheFloorAndScoresTheRowsDropped)
{
    start_playing();
    // Drop right after a gravity step, so no step can come in between.
    int top = topmost(field_piece(screen));
    ASSERT_TRUE(screen.wait_until([&] { return topmost(field_piece(screen)) == top + 1; }, 3000));
    Cells piece = field_piece(screen);
    Cells next = normalised(preview_piece(screen));
    int lowest = 0;
    for (auto [c, r] : piece)
        lowest = std::max(lowest, r);
    screen.send(" ");
    int dropped = 19 - lowest;
    ASSERT_TRUE(screen.wait_until([&] { return shown_score(screen) == dropped; })) << screen.dump();
    // The piece has landed on the floor (landed cells show '#' and a space)
    // and the previewed piece falls next.
    for (auto [x, r] : piece)
        EXPECT_EQ(screen.text_at(FIELD_TOP + r + dropped, FIELD_LEFT + x, 2), "# ") << screen.dump();
    ASSERT_TRUE(screen.wait_until([&] { return field_piece(screen).size() == 4; })) << screen.dump();
    EXPECT_EQ(normalised(field_piece(screen)), next);
    expect_quit_restores_terminal();
}

TEST_F(ScreenGame, PauseCoversTheField)
{
    start_playing();
    screen.send("p");
    ASSERT_TRUE(screen.wait_for_text("-- PAUSE --")) << screen.dump();
    EXPECT_TRUE(field_piece(screen).empty());
    // Keys in the first half second of a pause are dropped, 'q' too; after
    // that 'q' in a pause quits at once, without asking.
    ASSERT_TRUE(screen.wait_for_quiet(600));
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

TEST_F(ScreenGame, PreviewStaysEmptyFromThePauseUntilTheNextPiece)
{
    start_playing();
    ASSERT_EQ(preview_piece(screen).size(), 4u) << screen.dump();
    screen.send("p");
    ASSERT_TRUE(screen.wait_for_text("-- PAUSE --")) << screen.dump();
    ASSERT_TRUE(screen.wait_for_quiet(600));
    EXPECT_TRUE(preview_piece(screen).empty()) << screen.dump();

    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return field_piece(screen).size() == 4; })) << screen.dump();
    ASSERT_TRUE(screen.wait_for_quiet(100));
    EXPECT_TRUE(preview_piece(screen).empty()) << screen.dump();

    screen.send(" ");
    ASSERT_TRUE(screen.wait_until([&] { return preview_piece(screen).size() == 4; })) << screen.dump();
    expect_quit_restores_terminal();
}

namespace {

// The pause on a tall and on a short screen: the tall one keeps four rows
// above the field for the preview.
class ScreenPause : public ::testing::TestWithParam<int> {
protected:
    PtyScreen screen{COLUMNS, GetParam()};
    int field_top() const { return GetParam() >= 24 ? 4 : 0; }

    std::string field_row(int row) const { return screen.text_at(field_top() + row, FIELD_LEFT, 20); }
    bool field_row_holds(int row, const std::string& text) const
    {
        return field_row(row).find(text) != std::string::npos;
    }
    Cells piece() const { return falling_cells(screen, FIELD_LEFT, field_top(), 20, 20); }
};

}  // namespace

TEST_P(ScreenPause, KeysThatResumeAndLeaveStandInTheCoveredFieldUntilItGoesOn)
{
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return piece().size() == 4; })) << screen.dump();
    screen.send("p");
    ASSERT_TRUE(screen.wait_until([&] { return field_row_holds(8, "leaves the game"); })) << screen.dump();
    EXPECT_TRUE(field_row_holds(3, "-- PAUSE --")) << screen.dump();
    EXPECT_TRUE(field_row_holds(5, "Any key resumes")) << screen.dump();
    EXPECT_TRUE(field_row_holds(7, "Esc or Backspace")) << screen.dump();
    EXPECT_TRUE(piece().empty());

    ASSERT_TRUE(screen.wait_for_quiet(600));
    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return piece().size() == 4; })) << screen.dump();
    ASSERT_TRUE(screen.wait_for_quiet(100));
    for (int row : {3, 5, 7, 8})
        EXPECT_EQ(field_row(row).find_first_not_of(" .#"), std::string::npos) << row << "\n" << screen.dump();
    EXPECT_TRUE(quits_from_game(screen));
}

INSTANTIATE_TEST_SUITE_P(TallAndShort, ScreenPause, ::testing::Values(24, 20));

// Escape, Backspace and 'q' in a running game pause it and ask on the
// field; any other key plays on, and the same key pressed again does what
// it asked: leave the game for its setup, or quit.
TEST(ScreenGameLeave, LeaveAndQuitKeysAskFirstAndTheSecondPressActs)
{
    struct Case {
        const char* name;
        const char* key;
        const char* question;
    };
    for (Case c : {Case{"Escape", ESC, "Esc again leaves"}, Case{"Backspace", "\x7f", "Esc again leaves"},
                   Case{"q", "q", "q again quits"}}) {
        SCOPED_TRACE(c.name);
        PtyScreen screen{COLUMNS, 24};
        ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
        ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
        screen.send("k");
        ASSERT_TRUE(screen.wait_until([&] { return field_piece(screen).size() == 4; })) << screen.dump();

        screen.send(c.key);
        ASSERT_TRUE(screen.wait_for_text(c.question)) << screen.dump();
        EXPECT_TRUE(screen.wait_for_text("-- PAUSE --")) << screen.dump();
        EXPECT_TRUE(field_piece(screen).empty()) << screen.dump();
        ASSERT_TRUE(screen.wait_for_quiet(600));
        screen.send("k");
        ASSERT_TRUE(screen.wait_until([&] { return field_piece(screen).size() == 4; })) << screen.dump();
        EXPECT_EQ(screen.dump().find(c.question), std::string::npos) << screen.dump();

        ASSERT_TRUE(press_twice(screen, c.key, c.question));
        if (c.key[0] == 'q') {
            EXPECT_TRUE(exits_cleanly(screen));
            continue;
        }
        EXPECT_TRUE(screen.wait_for_text("Softdrop Speed")) << screen.dump();
        screen.send("q");
        EXPECT_TRUE(exits_cleanly(screen));
    }
}
