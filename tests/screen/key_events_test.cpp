// A terminal that reports key presses and releases, and one that does not:
// what the program asks at start-up, what it switches on and off, and held
// keys in a two-player match on an 80x24 terminal.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

constexpr int COLUMNS = 80;
constexpr int MARGIN = (COLUMNS - 56) / 2;
constexpr int FIELD_TOP = 4;   // screen row of field row 0 on a tall screen
constexpr int FIELD_LEFT[2] = {MARGIN + 1, MARGIN + 35};

// The background colour question goes with the key events question, so
// that a terminal that answers neither costs no more time.
constexpr char QUERY[] = "\033]11;?\033\\\033[?u\033[c";
constexpr char KEY_EVENTS_ON[] = "\033[>15u\033[?1004h";
constexpr char KEY_EVENTS_OFF[] = "\033[<u\033[?1004l";

// Key events as such a terminal sends them.
constexpr char LEFT_PRESS[] = "\033[1;1:1D";
constexpr char LEFT_RELEASE[] = "\033[1;1:3D";

std::string tap(int code)
{
    std::string c = std::to_string(code);
    return "\033[" + c + "u\033[" + c + ";1:3u";
}

// Without LANG the frames keep their ASCII default (a UTF-8 locale would
// choose line drawing), which these checks read.
const EnvVars GAME_ENV = {{"BLOKFALL_SEED", "1"}};

// Screen columns (within the field) of a player's falling piece: both halves '#'.
std::vector<int> piece_columns(const PtyScreen& screen, int player)
{
    std::vector<int> columns;
    for (int row = 0; row < 20; ++row) {
        std::string text = screen.text_at(FIELD_TOP + row, FIELD_LEFT[player - 1], 20);
        for (size_t i = 0; i + 1 < text.size(); i += 2)
            if (text.compare(i, 2, "##") == 0)
                columns.push_back(static_cast<int>(i / 2));
    }
    return columns;
}

int leftmost(const PtyScreen& screen, int player)
{
    std::vector<int> columns = piece_columns(screen, player);
    if (columns.size() != 4)
        return -1;
    return *std::min_element(columns.begin(), columns.end());
}

bool off_after_on(const std::string& written)
{
    size_t on = written.find(KEY_EVENTS_ON);
    return on != std::string::npos && written.find(KEY_EVENTS_OFF, on) != std::string::npos;
}

}  // namespace

TEST(ScreenKeyEvents, HeldLeftRepeatsWhileTheOtherPlayerPressesKeys)
{
    PtyScreen screen(COLUMNS, 24);
    ASSERT_TRUE(screen.program_dir().ready());
    screen.program_dir().write_config("mode=2\n[stdin]\np2left=j\np2right=l\n");
    screen.report_key_events();
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    ASSERT_TRUE(screen.wait_for_written(KEY_EVENTS_ON));
    screen.send(tap('k'));
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(screen, 1) > 0 && leftmost(screen, 2) > 0; }))
        << screen.dump();
    const int start1 = leftmost(screen, 1);
    const int start2 = leftmost(screen, 2);

    // Player 1 presses Left and holds it; the terminal sends nothing more
    // for it while player 2 taps Right twice.
    screen.send(LEFT_PRESS);
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(screen, 1) == start1 - 1; })) << screen.dump();
    screen.send(tap('l'));
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(screen, 2) == start2 + 1; })) << screen.dump();
    screen.send(tap('l'));
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(screen, 2) == start2 + 2; })) << screen.dump();

    ASSERT_TRUE(screen.wait_until([&] { return leftmost(screen, 1) == 0; }, 3000)) << screen.dump();
    EXPECT_EQ(leftmost(screen, 2), start2 + 2);
    screen.send(LEFT_RELEASE);
    EXPECT_TRUE(quits_from_game(screen, tap('q')));
    EXPECT_TRUE(off_after_on(screen.written()));
}

namespace {

// Longer than the repeat delay and several repeats: a key the game wrongly
// takes as held has moved the piece again by then.
constexpr int REPEAT_MARGIN_MS = 800;

// The match started with a 'k' sent as press_k, player 1's piece in place.
bool start_match(PtyScreen& screen, std::string_view press_k)
{
    screen.program_dir().write_config("mode=2\n[stdin]\np2left=j\np2right=l\n");
    screen.report_key_events();
    if (!screen.start({"nomenu"}, GAME_ENV) || !screen.wait_for_text("PRESS KEY") ||
        !screen.wait_for_written(KEY_EVENTS_ON))
        return false;
    screen.send(press_k);
    return screen.wait_until([&] { return leftmost(screen, 1) > 1; });
}

// The piece gets to column and stays there for the margin.
::testing::AssertionResult moves_to_and_stays(PtyScreen& screen, int column)
{
    if (!screen.wait_until([&] { return leftmost(screen, 1) == column; }))
        return ::testing::AssertionFailure() << "not at column " << column << "\n" << screen.dump();
    if (screen.wait_until([&] { return leftmost(screen, 1) != column; }, REPEAT_MARGIN_MS))
        return ::testing::AssertionFailure() << "moved on from column " << column << "\n" << screen.dump();
    return ::testing::AssertionSuccess();
}

}  // namespace

// A terminal that answers the question about key events but sends presses
// alone, no event types: every press moves the piece once.
TEST(ScreenKeyEvents, WithoutEventTypesEachPressMovesThePieceOnce)
{
    PtyScreen screen(COLUMNS, 24);
    ASSERT_TRUE(start_match(screen, "\033[107u")) << screen.dump();
    const int start = leftmost(screen, 1);
    for (int press = 1; press <= 2; ++press) {
        screen.send("\033[D");
        EXPECT_TRUE(moves_to_and_stays(screen, start - press));
    }
    EXPECT_TRUE(quits_from_game(screen, "\033[113u"));
}

// Left's release never comes, so it goes on as held; a tap of Right moves
// the piece back one column, and Left no longer takes it away.
TEST(ScreenKeyEvents, APressTheOtherWayEndsAKeyWhoseReleaseWasLost)
{
    PtyScreen screen(COLUMNS, 24);
    ASSERT_TRUE(start_match(screen, tap('k'))) << screen.dump();
    screen.send(LEFT_PRESS);
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(screen, 1) == 0; }, 3000)) << screen.dump();
    for (int column = 1; column <= 2; ++column) {
        screen.send("\033[1;1:1C\033[1;1:3C");
        EXPECT_TRUE(moves_to_and_stays(screen, column));
    }
    EXPECT_TRUE(quits_from_game(screen, tap('q')));
}

// 'q' ends the program at once; Escape leaves the main menu, the normal end.
// Escape comes as a sequence of its own, read without a wait.
TEST(ScreenKeyEvents, KeyEventsAreSwitchedOffAfterQAndAtTheNormalEnd)
{
    for (int key : {int{'q'}, 27}) {
        PtyScreen screen(COLUMNS, 24);
        screen.report_key_events();
        ASSERT_TRUE(screen.start());
        ASSERT_TRUE(screen.wait_for_text("1-Player Game")) << screen.dump();
        ASSERT_TRUE(screen.wait_for_written(KEY_EVENTS_ON));
        screen.send(tap(key));
        EXPECT_TRUE(exits_cleanly(screen)) << key;
        EXPECT_TRUE(off_after_on(screen.written())) << key;
    }
}

TEST(ScreenKeyEvents, KeyEventsAreSwitchedOffAfterSigterm)
{
    PtyScreen screen(COLUMNS, 24);
    screen.report_key_events();
    ASSERT_TRUE(screen.start());
    ASSERT_TRUE(screen.wait_for_text("1-Player Game")) << screen.dump();
    ASSERT_TRUE(screen.wait_for_written(KEY_EVENTS_ON));
    screen.send_signal(SIGTERM);
    std::optional<int> status = screen.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    EXPECT_TRUE(off_after_on(screen.written()));
    EXPECT_TRUE(same_terminal_settings(screen.terminal_settings(), screen.settings_before_start()));
}

// With every key sent as a sequence the terminal raises no signal for
// Ctrl+Z itself: the program does, and the terminal gets its keys back
// until the program continues.
TEST(ScreenKeyEvents, CtrlZSwitchesKeyEventsOffUntilTheProgramContinues)
{
    PtyScreen screen(COLUMNS, 24);
    screen.set_child_setup(under_job_control);   // so the stop really stops it
    screen.report_key_events();
    ASSERT_TRUE(screen.start());
    ASSERT_TRUE(screen.wait_for_text("1-Player Game")) << screen.dump();
    ASSERT_TRUE(screen.wait_for_written(KEY_EVENTS_ON));
    const size_t on = screen.written().find(KEY_EVENTS_ON);
    screen.send("\033[122;5u");
    ASSERT_TRUE(screen.wait_until([&] { return screen.written().find(KEY_EVENTS_OFF, on) != std::string::npos; }));
    const size_t off = screen.written().find(KEY_EVENTS_OFF, on);
    EXPECT_TRUE(screen.wait_until(
        [&] { return same_terminal_settings(screen.terminal_settings(), screen.settings_before_start()); }));
    EXPECT_TRUE(screen.wait_until([&] { return screen.is_stopped(); }));
    screen.send_signal(SIGCONT);
    EXPECT_TRUE(screen.wait_until([&] { return screen.written().find(KEY_EVENTS_ON, off) != std::string::npos; }));
    screen.send(tap('q'));
    EXPECT_TRUE(exits_cleanly(screen));
    EXPECT_NE(screen.written().find(KEY_EVENTS_OFF, screen.written().find(KEY_EVENTS_ON, off)), std::string::npos);
}

// libvterm answers the device attributes but neither the flags question
// nor the background colour question. Had
// the program waited out the whole answer time, the screen would follow the
// question 100 ms later every time; the best of three starts allows for a
// busy machine.
TEST(ScreenKeyEvents, ATerminalThatDoesNotAnswerStartsAtOnce)
{
    using Clock = std::chrono::steady_clock;
    auto fastest = Clock::duration::max();
    for (int run = 0; run < 3; ++run) {
        PtyScreen screen(COLUMNS, 24);
        ASSERT_TRUE(screen.start());
        ASSERT_TRUE(screen.wait_for_written(QUERY));
        Clock::time_point asked = Clock::now();
        size_t asked_at = screen.written().find(QUERY) + sizeof QUERY - 1;
        ASSERT_TRUE(screen.wait_until([&] { return screen.written().size() > asked_at; }));
        fastest = std::min(fastest, Clock::now() - asked);
        ASSERT_TRUE(screen.wait_for_text("1-Player Game")) << screen.dump();
        EXPECT_EQ(screen.written().find("\033[>"), std::string::npos);
        screen.send("q");
        EXPECT_TRUE(exits_cleanly(screen));
    }
    EXPECT_LT(fastest, std::chrono::milliseconds(100));
}

TEST(ScreenKeyEvents, ATerminalThatDoesNotAnswerPlaysAsBefore)
{
    PtyScreen screen(COLUMNS, 24);
    screen.program_dir().write_config("mode=2\n");
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(screen, 1) > 0; })) << screen.dump();
    int start = leftmost(screen, 1);
    screen.send(LEFT);
    ASSERT_TRUE(screen.wait_until([&] { return leftmost(screen, 1) == start - 1; })) << screen.dump();
    // One key, one move: nothing repeats it.
    auto moved_again = [&] {
        int column = leftmost(screen, 1);
        return column >= 0 && column != start - 1;
    };
    EXPECT_FALSE(screen.wait_until(moved_again, 400)) << screen.dump();
    EXPECT_TRUE(quits_from_game(screen));
    EXPECT_EQ(screen.written().find("\033[<u"), std::string::npos);
}
