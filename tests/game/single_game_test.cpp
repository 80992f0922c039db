#include "game/single_game.h"

#include "clock/clock.h"
#include "keyboard/keyboard_internal.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <utility>
#include <vector>

namespace {

constexpr char ESC[] = "\033";

// A one-player game at level 0 with an empty field, no piece yet.
class SingleGame : public BlokfallTest {
protected:
    Game game{};
    Player& player = game.players[0];

    void SetUp() override
    {
        BlokfallTest::SetUp();
        current_game = &game;
        default_player_options(player);
        game.softdrop_speed = 1;
        reset_player(player);
        game.state = GAME_RUNNING;
    }
    void TearDown() override { current_game = nullptr; }

    void enter(int type)
    {
        init_piece(player.piece, type);
        ASSERT_TRUE(step_down(player, false));
        ASSERT_TRUE(step_down(player, false));
    }
    // Gravity steps from the entry row until the piece rests on the floor.
    int rows_to_floor()
    {
        Player copy = player;
        int rows = 0;
        while (!is_resting(copy.piece, copy)) {
            copy.piece.y += 1;
            ++rows;
        }
        return rows;
    }
    void rest_on_floor(int type)
    {
        enter(type);
        player.piece.y += rows_to_floor();
    }
    void push_at(uint32_t after_ms, const char* keys) { fake_push_keys_at(fake_now() + after_ms, keys); }
};

// Escape pauses a running game and asks; once the pause's first keys are
// dropped, Escape again leaves it. An Escape counts once no sequence follows.
void push_leave_at(uint32_t at_ms)
{
    fake_push_keys_at(at_ms, ESC);
    fake_push_keys_at(at_ms + ESCAPE_TIMEOUT_MS + PAUSE_GUARD_MS, ESC);
}

// A seed whose first falling piece has the given type.
uint32_t seed_for_first_piece(int type)
{
    for (uint32_t seed = 1;; ++seed) {
        seed_random(seed);
        if (random_below(PIECE_TYPES) == type)
            return seed;
    }
}

bool field_is_empty(const Player& player)
{
    for (FieldRow row : player.rows)
        if (row != 0)
            return false;
    return true;
}

}  // namespace

// The whole loop on the fake clock: the player presses a key at time 0 to
// start and leaves at the time under test; what the game did by then shows.
class GameTiming : public SingleGame {
protected:
    uint32_t start = 0;

    void play_until_escape_at(uint32_t ms, uint32_t seed)
    {
        seed_random(seed);
        start = fake_now();
        fake_push_keys("k");
        push_leave_at(start + ms);
        EXPECT_EQ(play_single_game(), 0);
    }
};

TEST_F(GameTiming, PieceFallsOneRowEvery799Ms)
{
    uint32_t seed = seed_for_first_piece(PIECE_T);
    for (auto [escape_at, rows] : {std::pair{0u, 0}, std::pair{798u, 0}, std::pair{800u, 1},
                                   std::pair{2 * 799u - 1, 1}, std::pair{2 * 799u + 1, 2},
                                   std::pair{5 * 799u + 1, 5}}) {
        SetUp();
        play_until_escape_at(escape_at, seed);
        EXPECT_EQ(player.piece.y, -1 + rows) << escape_at;
    }
}

TEST_F(GameTiming, RestsLocksAndNextPieceEntersOnTime)
{
    uint32_t seed = seed_for_first_piece(PIECE_T);
    // A T enters at row -1 and rests after 18 rows; the 19th gravity step
    // finds it resting and starts the lock delay.
    uint32_t rests = 19 * 799;
    struct Case {
        uint32_t escape_at;
        bool locked;
        bool next_entered;
    };
    for (Case c : {Case{rests + 165, false, false}, Case{rests + 167, true, false},
                   Case{rests + 166 + 165, true, false}, Case{rests + 166 + 167, true, true}}) {
        SetUp();
        play_until_escape_at(c.escape_at, seed);
        EXPECT_EQ(!field_is_empty(player), c.locked) << c.escape_at - rests;
        EXPECT_EQ(player.piece.shape != 0, !c.locked || c.next_entered) << c.escape_at - rests;
    }
}

// With no keys the game wakes only to draw: the step that finds the piece
// resting draws nothing, so the wait before it sleeps on into the lock delay.
TEST_F(GameTiming, EveryWakeUpWithoutKeysDraws)
{
    uint32_t seed = seed_for_first_piece(PIECE_T);
    uint32_t next_piece_falls = 19 * 799 + 166 + 166 + 2 * 799;
    play_until_escape_at(next_piece_falls + 1, seed);
    std::vector<FakeWaitMark> marks;
    for (FakeWaitMark mark : fake_wait_marks())
        if (mark.at_ms > start && mark.at_ms <= start + next_piece_falls)
            marks.push_back(mark);
    ASSERT_EQ(marks.size(), 18u + 1 + 1 + 2);   // falling, locked, entered, falling
    for (size_t i = 1; i < marks.size(); ++i)
        EXPECT_GT(marks[i].output_size, marks[i - 1].output_size) << "woke at " << marks[i].at_ms - start;
}

// Keys that come after the resting piece's step are the lock delay's, though
// the game slept through that step.
TEST_F(GameTiming, KeysAfterTheRestingStepAreTheLockDelays)
{
    uint32_t seed = seed_for_first_piece(PIECE_T);
    uint32_t rests = 19 * 799;
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> keys;   // ms after the step
        int escape_after;
        bool locked;
    };
    const std::vector<Case> cases = {
        {"a slide gives a new delay", {{50, "\033[D"}}, 50 + 165, false},
        {"which then runs out", {{50, "\033[D"}}, 50 + 167, true},
        {"sliding back locks at once", {{50, "\033[D"}, {60, "\033[C"}}, 61, true},
        {"a key before the step is the period's", {{-100, "\033[D"}, {10, "\033[C"}}, 165, false},
    };
    for (const Case& c : cases) {
        SetUp();
        seed_random(seed);
        start = fake_now();
        fake_push_keys("k");
        for (auto [after, keys] : c.keys)
            fake_push_keys_at(static_cast<uint32_t>(int(start + rests) + after), keys);
        push_leave_at(start + rests + static_cast<uint32_t>(c.escape_after));
        EXPECT_EQ(play_single_game(), 0);
        EXPECT_EQ(!field_is_empty(player), c.locked) << c.name;
    }
}

TEST_F(GameTiming, LineClearAdds330MsBeforeTheNextPiece)
{
    uint32_t seed = seed_for_first_piece(PIECE_I);
    // Row 19 full but for the four cells the flat I lands on.
    FieldRow almost_full = 0;
    for (int c : {0, 1, 2, 7, 8, 9})
        almost_full |= FieldRow{1} << (3 * c);
    // The I enters in row 0 and rests after 19 rows; the 20th step locks it.
    uint32_t locks = 20 * 799 + 166;
    for (auto [after, entered] : {std::pair{166u + 330 - 1, false}, std::pair{166u + 330 + 1, true}}) {
        SetUp();
        player.rows[19] = almost_full;
        play_until_escape_at(locks + after, seed);
        EXPECT_EQ(player.lines, 1);
        EXPECT_EQ(player.piece.shape != 0, entered) << after;
    }
}

// Stopped (Ctrl+Z) 400 ms into the first gravity period for five seconds:
// the game comes back paused, and the piece falls one period after the key
// that ends the pause, as if the stop had never been.
TEST_F(GameTiming, AStopPausesTheGameAndItsTimeNeverBecomesGravity)
{
    uint32_t seed = seed_for_first_piece(PIECE_T);
    for (auto [escape_after, rows] : {std::pair{798u, 0}, std::pair{800u, 1}}) {
        SetUp();
        seed_random(seed);
        start = fake_now();
        fake_push_keys("k");
        push_screen_painter(paint_game_screen);
        fake_stop_at(start + 400, 5000);
        uint32_t resumed = start + 400 + 5000 + PAUSE_GUARD_MS + 1;
        fake_push_keys_at(resumed, "x");
        push_leave_at(resumed + escape_after);
        EXPECT_EQ(play_single_game(), 0);
        EXPECT_NE(fake_output().find("-- PAUSE --"), std::string::npos);
        EXPECT_EQ(player.piece.y, -1 + rows) << escape_after;
    }
}

TEST_F(SingleGame, CatchUpMovesOneRowPerWholePeriodOverrun)
{
    // How late the wait was asked for, in ms of 799 ms periods, and the rows
    // the piece makes up at once.
    for (auto [overrun, rows] : {std::pair{798, 0}, std::pair{799, 1}, std::pair{799 * 3 / 2, 1},
                                 std::pair{2 * 799 - 1, 1}, std::pair{2 * 799, 2},
                                 std::pair{799 * 5 / 2, 2}}) {
        SetUp();
        enter(PIECE_T);
        int y = player.piece.y;
        EXPECT_EQ(wait_and_handle_keys(-overrun, 0), 1) << overrun;
        EXPECT_EQ(player.piece.y, y + rows) << overrun;
    }
}

TEST_F(SingleGame, DropGuardIgnoresHardDropOnANewPiece)
{
    enter(PIECE_T);
    mark_new_piece(1);
    fake_advance(99);
    EXPECT_EQ(handle_game_key(' ', 0), -1);
    EXPECT_TRUE(at_entry_position(player.piece));
    fake_advance(1);
    EXPECT_EQ(handle_game_key(' ', 0), 0);
    EXPECT_EQ(player.piece.shape, 0);
    EXPECT_FALSE(field_is_empty(player));
}

TEST_F(SingleGame, SoftDropOfSpeed20ReachesTheFloorScoringEachRow)
{
    enter(PIECE_T);
    game.softdrop_speed = 20;
    int rows = rows_to_floor();
    EXPECT_EQ(handle_game_key(KEY_DOWN, 0), 2);
    EXPECT_TRUE(is_resting(player.piece, player));
    EXPECT_EQ(player.score, rows);
    EXPECT_NE(player.piece.shape, 0) << "the lock delay comes after a full period";
}

TEST_F(SingleGame, SoftDropOnARestingPieceLocksIt)
{
    rest_on_floor(PIECE_T);
    EXPECT_EQ(handle_game_key(KEY_DOWN, 0), 0);
    fake_push_keys("\033[B");
    EXPECT_EQ(wait_and_handle_keys(100, 0), 0);
    EXPECT_EQ(player.piece.shape, 0);
    EXPECT_FALSE(field_is_empty(player));
}

// Each case: a T resting at x = 3 (or at the left wall, x = 0) on row 19
// (empty, or holding cells in columns 3 and 5, on which every orientation of
// the T rests), keys pushed at times after the lock delay starts, and when
// the delay ends and how (0 lock now, 1 the piece can fall again).
TEST_F(SingleGame, LockDelayRules)
{
    const FieldRow two_supports = (FieldRow{1} << 9) | (FieldRow{1} << 15);
    struct Case {
        const char* name;
        FieldRow row19;
        std::vector<std::pair<uint32_t, const char*>> keys;
        int result;
        uint32_t ends_at;
        int x = 3;
    };
    const std::vector<Case> cases = {
        {"no key", 0, {}, 0, 166},
        {"left then right", 0, {{50, "\033[D"}, {100, "\033[C"}}, 0, 100},
        {"three lefts", 0, {{100, "\033[D"}, {200, "\033[D"}, {300, "\033[D"}}, 0, 300 + 166},
        {"four turns", two_supports, {{20, "\033[A"}, {40, "\033[A"}, {60, "\033[A"}, {80, "\033[A"}}, 0, 80},
        {"turn off the floor", 0, {{20, "\033[A"}, {40, "\033[A"}}, 1, 40},
        {"pause", 0, {{50, "p"}, {100, "x"}, {700, "k"}}, 0, 700},
        // The time a refused move let pass is carried over by the next slide:
        // 100 + 150 - 166 = 84 ms of the new delay are used, but never more
        // than 156 ms.
        {"refused left, then right", 0, {{100, "\033[D"}, {150, "\033[C"}}, 0, 150 + 166 - 84, 0},
        {"late refused left, then right", 0, {{160, "\033[D"}, {165, "\033[C"}}, 0, 165 + 166 - 156, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        player.rows[19] = c.row19;
        init_piece(player.piece, PIECE_T);
        player.piece.x = static_cast<int8_t>(c.x);
        player.piece.y = 17;
        ASSERT_TRUE(is_resting(player.piece, player)) << c.name;
        uint32_t start = fake_now();
        for (auto [after, keys] : c.keys)
            push_at(after, keys);
        EXPECT_EQ(lock_delay(time_stamp(0)), c.result) << c.name;
        EXPECT_EQ(fake_now() - start, c.ends_at) << c.name;
    }
}

TEST_F(SingleGame, PauseDropsKeysForHalfASecond)
{
    enter(PIECE_T);
    push_at(400, ESC);
    push_at(600, "k");
    EXPECT_EQ(pause_game(false), 2);
    EXPECT_EQ(game.state, GAME_RUNNING);

    push_at(500, ESC);
    EXPECT_EQ(pause_game(false), -2);
    EXPECT_EQ(game.state, GAME_READY);
}

// Escape, Backspace and 'q' in a running game pause it and ask; only the same
// key (Backspace is Escape's twin) after the pause's first half second does
// what it asked, any other plays on with a new gravity period.
TEST_F(SingleGame, ALeaveKeyAsksAndOnlyTheSameKeyAgainLeaves)
{
    constexpr uint32_t AFTER_GUARD = ESCAPE_TIMEOUT_MS + PAUSE_GUARD_MS + 50;
    struct Case {
        const char* name;
        const char* first;
        const char* question;
        std::vector<std::pair<uint32_t, const char*>> then;   // ms after the first key
        int result;
    };
    const std::vector<Case> cases = {
        {"escape twice", ESC, "Esc again leaves", {{AFTER_GUARD, ESC}}, -2},
        {"backspace twice", "\b", "Esc again leaves", {{AFTER_GUARD, "\b"}}, -2},
        {"escape, then backspace", ESC, "Esc again leaves", {{AFTER_GUARD, "\b"}}, -2},
        {"escape, then another key", ESC, "Esc again leaves", {{AFTER_GUARD, "k"}}, 2},
        {"q, then escape", "q", "q again quits", {{AFTER_GUARD, ESC}}, 2},
        // The rest of an arrow key whose Escape came alone falls in the
        // pause's first half second, and so does a second Escape.
        {"a split arrow key", ESC, "Esc again leaves", {{40, "[A"}, {100, ESC}, {AFTER_GUARD, "k"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        enter(PIECE_T);
        const Piece before = player.piece;
        push_at(100, c.first);
        for (auto [after, keys] : c.then)
            push_at(100 + after, keys);
        fake_take_output();
        EXPECT_EQ(wait_and_handle_keys(5000, 0), c.result);
        EXPECT_NE(fake_output().find(c.question), std::string::npos);
        EXPECT_EQ(game.state, c.result == 2 ? GAME_RUNNING : GAME_READY);
        EXPECT_EQ(game_loop.question, 0) << "the question is answered";
        EXPECT_EQ(player.piece.y, before.y) << "no gravity while it asked";
        EXPECT_EQ(player.piece.x, before.x);
    }
}

// The question stands only while it is asked: a pause after it lists the
// pause's keys again, and Escape in a pause leaves at once.
TEST_F(SingleGame, APauseAfterTheQuestionIsAPlainPause)
{
    enter(PIECE_T);
    push_at(100, ESC);
    push_at(800, "k");
    EXPECT_EQ(wait_and_handle_keys(1000, KEYS_FIRST_ONLY), 2);
    fake_take_output();
    push_at(100, "p");
    push_at(800, ESC);
    EXPECT_EQ(wait_and_handle_keys(1000, 0), -2);
    EXPECT_NE(fake_output().find("Any key resumes"), std::string::npos);
    EXPECT_EQ(fake_output().find("again"), std::string::npos);
}

TEST_F(SingleGame, QTwiceQuitsTheProgram)
{
    enter(PIECE_T);
    push_at(100, "q");
    push_at(800, "q");
    EXPECT_EXIT(wait_and_handle_keys(1000, 0), testing::ExitedWithCode(0), "");
}

TEST_F(SingleGame, HeldKeyMovesThePieceUntilAPauseForgetsIt)
{
    local_source().key_events = true;
    local_source().event_types_seen = true;   // a terminal that has sent a release
    enter(PIECE_T);
    const int x = player.piece.x;
    push_at(0, "\x1b[D");         // left pressed and never released
    push_at(270, "\x1b[112u");    // p: pause
    push_at(900, "\x1b[107u");    // k: go on
    EXPECT_EQ(wait_and_handle_keys(2000, 0), 2);
    EXPECT_EQ(player.piece.x, x - 2);   // the press and the first repeat at 250 ms
    EXPECT_EQ(wait_and_handle_keys(500, 0), 1);
    EXPECT_EQ(player.piece.x, x - 2);
}

TEST_F(SingleGame, PauseKeysDuringEntryDelayAreIgnoredAndTheSixthFlushes)
{
    player.piece.shape = 0;
    push_at(10, "\npp\np");
    push_at(10, "p");   // the sixth
    push_at(10, "pp");  // flushed with it
    EXPECT_EQ(wait_and_handle_keys(ENTRY_DELAY_MS, KEYS_WHILE_WAITING), 1);
    EXPECT_EQ(game.state, GAME_RUNNING);
    EXPECT_EQ(game_loop.ignored_keys, 6);
    EXPECT_EQ(fake_pending_keys(), 0u);
}
