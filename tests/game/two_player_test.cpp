#include "game/two_player.h"

#include "drawing/drawing.h"
#include "frame/frame.h"
#include "game/game_fixture.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Backspace, with no escape timeout: in a running game it pauses and asks,
// and again once the pause's first keys are dropped it leaves.
constexpr char LEAVE[] = "\b";
constexpr char P1_LEFT[] = "\033[D";
constexpr char P1_RIGHT[] = "\033[C";
constexpr char P1_TURN[] = "\033[A";   // clockwise with the default rotation
constexpr char P1_TURN_BACK[] = "c";   // bound to player 1's "rot-b"
constexpr char P1_DROP[] = " ";
constexpr char P2_LEFT[] = "a";
constexpr char P2_DROP[] = "x";

constexpr int MARGIN = (80 - 56) / 2;   // a match is centred on an 80-column screen

// Every row but the last column full: pieces land on it, no line clears.
const std::string ALMOST_FULL = "111111111.";

using Keys = std::vector<std::pair<uint32_t, const char*>>;   // (ms after the start, bytes)

// A seed whose sequence starts with these piece types.
uint32_t seed_for_pieces(std::initializer_list<int> types)
{
    for (uint32_t seed = 1;; ++seed) {
        seed_random(seed);
        if (std::all_of(types.begin(), types.end(), [](int type) { return random_below(PIECE_TYPES) == type; })) {
            seed_random(seed);
            return seed;
        }
    }
}

int piece_type(Shape shape)
{
    auto found = std::find(SPAWN_SHAPES.begin(), SPAWN_SHAPES.end(), shape);
    return found == SPAWN_SHAPES.end() ? -1 : static_cast<int>(found - SPAWN_SHAPES.begin());
}

bool rows_empty(const Player& player, int from, int to)
{
    for (int r = from; r <= to; ++r)
        if (player.rows[r] != 0)
            return false;
    return true;
}

// A two-player A-type match at level 0 with empty fields. Player 1 plays
// with the arrows and the space bar (and 'c' to turn back), player 2 with
// bound keys.
class TwoPlayer : public BlokfallTest {
protected:
    Game game{};
    Player& player1 = game.players[0];
    Player& player2 = game.players[1];
    DuelTimers& timers1 = duel.timers[0];
    DuelTimers& timers2 = duel.timers[1];
    uint32_t start = 0;
    ScreenModel screen{80, 25};

    void SetUp() override
    {
        BlokfallTest::SetUp();
        screen = ScreenModel{80, 25};
        drawing.bg_dot = ' ';
        set_menu_mode(0);
        game.flags = GAME_TWO_PLAYERS;
        set_layout_two_players(true);
        current_game = &game;
        terminal.margin = static_cast<int8_t>(compute_margin());
        default_player_options(player1);
        default_player_options(player2);
        bind(P1_TURN_BACK, BIND_PLAYER1 | BIND_ROT_B);
        bind(P2_LEFT, BIND_PLAYER2 | BIND_LEFT);
        bind(P2_DROP, BIND_PLAYER2 | BIND_HDROP);
        reset_players();
    }
    void TearDown() override { current_game = nullptr; }

    void bind(const char* key, int code)
    {
        const uint8_t bytes[2] = {static_cast<uint8_t>(key[0]), 0};
        bind_key(bytes, static_cast<BindingCode>(code));
    }
    void reset_players()
    {
        reset_player(player1);
        reset_player(player2);
    }
    void set_level(Player& player, int level)
    {
        player.start_level = static_cast<int8_t>(level);
        reset_player(player);
    }
    void fill_rows(Player& player, int from, int to, const std::string& cells)
    {
        for (int r = from; r <= to; ++r)
            player.rows[r] = field_row(cells);
    }

    // One game of the match: a key starts it at once, the keys follow at
    // their times, and Backspace at `leave_at`, pressed twice, ends it unless
    // it ended before.
    int play_game(const Keys& keys, uint32_t leave_at = 0)
    {
        start = fake_now();
        fake_push_keys("k");
        Keys script = keys;
        if (leave_at) {
            script.push_back({leave_at, LEAVE});
            script.push_back({leave_at + PAUSE_GUARD_MS, LEAVE});
        }
        std::stable_sort(script.begin(), script.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto [at, bytes] : script)
            fake_push_keys_at(start + at, bytes);
        return play_match_game();
    }
    void play_until(uint32_t leave_at, const Keys& keys = {})
    {
        EXPECT_EQ(play_game(keys, leave_at), NO_RESULT);
    }
    uint32_t elapsed() const { return fake_now() - start; }

    // Everything drawn so far, as the terminal shows it.
    ScreenModel& shown()
    {
        return show_drawn(screen);
    }
    // The number over a player's garbage meter in the middle panel.
    std::string meter_label(int player, int count)
    {
        return shown().text(MARGIN + 22 + (player == 2 ? 9 : 1), 19 - std::min(count, 6), 2);
    }

    // The player's piece, placed where it rests.
    void rest_at_bottom(Player& player, Shape shape, int x, int y)
    {
        player.piece = Piece{shape, static_cast<int8_t>(x), static_cast<int8_t>(y), 2};
        ASSERT_TRUE(is_resting(player.piece, player));
    }
};

using DuelTiming = TwoPlayer;
using DuelLockDelay = TwoPlayer;
using DuelGarbage = TwoPlayer;
using DuelEnd = TwoPlayer;
using DuelSequence = TwoPlayer;
using BetweenGames = TwoPlayer;
using DuelMatch = TwoPlayer;

}  // namespace

TEST_F(DuelTiming, EachPlayerFallsByTheirOwnGravity)
{
    // Player 1 at level 0 (799 ms a row), player 2 at level 5 (384 ms a
    // row); player 2 moves left at 500 ms, which restarts neither gravity.
    const uint32_t seed = seed_for_pieces({PIECE_T});
    struct Case {
        uint32_t leave_at;
        int rows1;
        int rows2;
    };
    for (Case c : {Case{383, 0, 0}, Case{385, 0, 1}, Case{767, 0, 1}, Case{769, 0, 2}, Case{798, 0, 2},
                   Case{800, 1, 2}, Case{1153, 1, 3}, Case{1597, 1, 4}, Case{1599, 2, 4},
                   Case{2000, 2, 5}}) {
        SCOPED_TRACE(c.leave_at);
        SetUp();
        set_level(player2, 5);
        seed_random(seed);
        Keys keys;
        if (c.leave_at > 500)
            keys.push_back({500, P2_LEFT});
        play_until(c.leave_at, keys);
        EXPECT_EQ(player1.piece.y, -1 + c.rows1);
        EXPECT_EQ(player2.piece.y, -1 + c.rows2);
        EXPECT_EQ(player1.piece.x, SPAWN_COLUMN);
        EXPECT_EQ(player2.piece.x, SPAWN_COLUMN - (c.leave_at > 500 ? 1 : 0));
    }
}

// Stopped 300 ms into the game for five seconds: the match comes back
// paused, and after any key resumes it (at 5900 ms, past the keys a pause
// drops) both countdowns go on from where they stood, none of the stop made
// up as gravity.
TEST_F(DuelTiming, AStopPausesBothPlayersCountdowns)
{
    const uint32_t seed = seed_for_pieces({PIECE_T});
    struct Case {
        uint32_t leave_at;
        int rows1;
        int rows2;
    };
    for (Case c : {Case{6283, 0, 0}, Case{6285, 0, 1}, Case{6698, 0, 2}, Case{6700, 1, 2}}) {
        SCOPED_TRACE(c.leave_at);
        SetUp();
        set_level(player2, 5);
        seed_random(seed);
        fake_stop_at(fake_now() + 300, 5000);
        play_until(c.leave_at, {{5900, "z"}});   // any key, bound or not
        EXPECT_EQ(player1.piece.y, -1 + c.rows1);
        EXPECT_EQ(player2.piece.y, -1 + c.rows2);
    }
}

// p, Enter, or a leave key's question 300 ms into the game pause the match;
// a key past the pause's first half second (at 900 ms) resumes it, and both
// countdowns go on from where they stood at the last wake-up, the start:
// player 2 falls at 900 + 384 ms, player 1 at 900 + 799 ms.
TEST_F(DuelTiming, APauseStopsBothPlayersCountdowns)
{
    const uint32_t seed = seed_for_pieces({PIECE_T});
    struct Case {
        uint32_t leave_at;
        int rows1;
        int rows2;
    };
    for (const char* pause_key : {"p", "\r", LEAVE, "\033"}) {
        for (Case c : {Case{1283, 0, 0}, Case{1285, 0, 1}, Case{1698, 0, 2}, Case{1700, 1, 2}}) {
            SCOPED_TRACE(testing::Message() << "'" << pause_key << "' at " << c.leave_at);
            SetUp();
            set_level(player2, 5);
            seed_random(seed);
            play_until(c.leave_at, {{300, pause_key}, {900, "z"}});
            EXPECT_EQ(player1.piece.y, -1 + c.rows1);
            EXPECT_EQ(player2.piece.y, -1 + c.rows2);
            EXPECT_NE(fake_output().find("-- PAUSE --"), std::string::npos);
        }
    }
}

TEST_F(DuelTiming, LockAndEntryDelayRunWhileTheOtherPlayerFalls)
{
    // Player 1's T lands on row 5 after three rows; the fourth gravity step
    // at 4 x 799 ms starts the lock delay. Player 2 (384 ms a row) falls on.
    const uint32_t seed = seed_for_pieces({PIECE_T});
    const uint32_t rests = 4 * 799;
    struct Case {
        uint32_t leave_at;
        bool locked;
        bool next_entered;
    };
    for (Case c : {Case{rests + 165, false, false}, Case{rests + 167, true, false},
                   Case{rests + 166 + 165, true, false}, Case{rests + 166 + 167, true, true}}) {
        SCOPED_TRACE(c.leave_at - rests);
        SetUp();
        set_level(player2, 5);
        fill_rows(player1, 5, 19, ALMOST_FULL);
        seed_random(seed);
        play_until(c.leave_at);
        EXPECT_EQ(player1.rows[4] != 0, c.locked);
        EXPECT_EQ(player1.piece.shape != 0, !c.locked || c.next_entered);
        EXPECT_EQ(at_entry_position(player1.piece), c.next_entered);
        EXPECT_EQ(player2.piece.y, -1 + static_cast<int>(c.leave_at / 384));
    }
}

TEST_F(DuelTiming, ClearEffectWipesFiveStepsThenTheEntryDelayRuns)
{
    // Player 1 hard-drops an O into a two-row gap at 200 ms: two lines.
    const uint32_t seed = seed_for_pieces({PIECE_O});
    const uint32_t locks = 200;
    struct Case {
        uint32_t after;
        int effect_step;   // 0: the effect is over
        bool entered;
    };
    for (Case c : {Case{65, 5, false}, Case{67, 4, false}, Case{263, 2, false}, Case{265, 1, false},
                   Case{329, 1, false}, Case{331, 0, false}, Case{495, 0, false}, Case{497, 0, true}}) {
        SCOPED_TRACE(c.after);
        SetUp();
        fill_rows(player1, 18, 19, "1111..1111");
        seed_random(seed);
        play_until(locks + c.after, {{locks, P1_DROP}});
        EXPECT_EQ(player1.lines, 2);
        EXPECT_TRUE(rows_empty(player1, 0, 19));
        EXPECT_EQ(timers1.effect_step, c.effect_step);
        EXPECT_EQ(timers1.clearing_rows[0] != 0, c.effect_step != 0);
        EXPECT_EQ(player1.piece.shape != 0, c.entered);
    }
}

TEST_F(DuelTiming, DropKeyInTheEntryDelayIsIgnored)
{
    // Dropped at 200 ms with nothing cleared, the next piece enters at 366
    // ms; a drop key at 300 ms must neither lock nothing nor restart the delay.
    seed_for_pieces({PIECE_T});
    play_until(367, {{200, P1_DROP}, {300, P1_DROP}});
    EXPECT_TRUE(at_entry_position(player1.piece));
    EXPECT_EQ(row_text(player1.rows[18]), "...333....");
    EXPECT_EQ(row_text(player1.rows[19]), "....3.....");
    EXPECT_TRUE(rows_empty(player1, 0, 17));
}

// Player 1's T lands on row 5 at 4 x 799 ms; keys come at times after that.
TEST_F(DuelLockDelay, SlidesAndTurnsGiveAFullDelayButNotBackwards)
{
    const uint32_t seed = seed_for_pieces({PIECE_T});
    const uint32_t rests = 4 * 799;
    struct Case {
        const char* name;
        Keys keys;
        uint32_t locks_at;
    };
    const std::vector<Case> cases = {
        {"no key", {}, 166},
        {"left then right", {{50, P1_LEFT}, {100, P1_RIGHT}}, 100},
        {"three lefts", {{100, P1_LEFT}, {200, P1_LEFT}, {300, P1_LEFT}}, 300 + 166},
        {"turn", {{50, P1_TURN}}, 50 + 166},
        {"turn and back", {{50, P1_TURN}, {120, P1_TURN_BACK}}, 120},
        {"other player's key", {{100, P2_LEFT}}, 166},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t leave : {c.locks_at - 1, c.locks_at + 1}) {
            SetUp();
            fill_rows(player1, 5, 19, ALMOST_FULL);
            seed_random(seed);
            Keys keys;
            for (auto [at, bytes] : c.keys)
                keys.push_back({rests + at, bytes});
            play_until(rests + leave, keys);
            EXPECT_EQ(player1.piece.shape == 0, leave > c.locks_at) << leave;
        }
    }
}

TEST_F(DuelGarbage, RowsSentByLinesClearedAtOnce)
{
    // A vertical I in column 0 completes the rows that miss only that cell.
    struct Case {
        int lines;
        int pending_before;
        int pending_after;
    };
    for (Case c : {Case{1, 0, 0}, Case{2, 0, 1}, Case{3, 0, 2}, Case{4, 0, 4}, Case{4, 3, 7},
                   Case{4, 10, 12}, Case{2, 12, 12}}) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines onto " << c.pending_before);
        SetUp();
        fill_rows(player1, FIELD_HEIGHT - c.lines, 19, ".111111111");
        rest_at_bottom(player1, 0x2222, -1, 16);
        timers2.pending_garbage = static_cast<int8_t>(c.pending_before);
        finish_lock(player1, timers1);
        EXPECT_EQ(player1.lines, c.lines);
        EXPECT_EQ(timers2.pending_garbage, c.pending_after);
        EXPECT_EQ(timers1.pending_garbage, 0);
        if (c.pending_after != c.pending_before) {
            std::string label = (c.pending_after < 10 ? "0" : "") + std::to_string(c.pending_after);
            EXPECT_EQ(meter_label(2, c.pending_after), label);
        }
    }
}

TEST_F(DuelGarbage, ArrivesOnlyWhenTheReceiversPieceLocks)
{
    // Player 1 clears two lines at 200 ms; player 2's piece keeps falling
    // with the row pending until player 2 drops it at 1000 ms.
    seed_for_pieces({PIECE_O});
    fill_rows(player1, 18, 19, "1111..1111");
    play_until(999, {{200, P1_DROP}});
    EXPECT_EQ(timers2.pending_garbage, 1);
    EXPECT_EQ(meter_label(2, 1), "01");
    EXPECT_TRUE(rows_empty(player2, 0, 19));
    EXPECT_EQ(player2.piece.y, 1) << "one gravity row at 799 ms";

    SetUp();
    seed_for_pieces({PIECE_O});
    fill_rows(player1, 18, 19, "1111..1111");
    play_until(1001, {{200, P1_DROP}, {1000, P2_DROP}});
    EXPECT_EQ(timers2.pending_garbage, 0);
    EXPECT_EQ(meter_label(2, 1), "  ");
    // The O landed on the floor, then the garbage row pushed it up one row;
    // the row takes the colour of the cells above it.
    EXPECT_EQ(row_text(player2.rows[17]), "....44....");
    EXPECT_EQ(row_text(player2.rows[18]), "....44....");
    std::string garbage = row_text(player2.rows[19]);
    EXPECT_EQ(std::count(garbage.begin(), garbage.end(), '4'), 9) << garbage;
}

TEST_F(DuelGarbage, EightRowsShareAHoleAndTakeTheColourAbove)
{
    player2.rows[19] = field_row("..6666....");
    timers2.pending_garbage = 9;
    begin_entry_delay(player2, timers2);
    EXPECT_EQ(timers2.pending_garbage, 0);
    EXPECT_EQ(row_text(player2.rows[10]), "..6666....");
    std::vector<size_t> holes;
    for (int r = 11; r <= 19; ++r) {
        std::string row = row_text(player2.rows[r]);
        ASSERT_EQ(std::count(row.begin(), row.end(), '6'), 9) << "row " << r << ": " << row;
        holes.push_back(row.find('.'));
    }
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(holes[i], holes[0]);
    EXPECT_NE(holes[8], holes[0]);
    EXPECT_EQ(player2.piece.y, 0) << "all rows fitted: the player goes on";
}

TEST_F(DuelGarbage, RowsThatDoNotFitEndThatPlayersGame)
{
    // A block in row 2 leaves room for two rows of the four.
    player2.rows[2] = field_row("3.........");
    timers2.pending_garbage = 4;
    begin_entry_delay(player2, timers2);
    EXPECT_EQ(timers2.pending_garbage, 2);
    EXPECT_EQ(row_text(player2.rows[0]), "3.........");
    EXPECT_TRUE(rows_empty(player2, 1, 17));
    EXPECT_NE(player2.rows[18], 0u);
    EXPECT_NE(player2.rows[19], 0u);
    EXPECT_EQ(meter_label(2, 2), "02");
    extend_sequence(0, SEQUENCE_STEP);
    EXPECT_EQ(spawn_from_sequence(player2), 0);
}

TEST_F(DuelEnd, LockOutIgnoresTheRowsOfAnEarlierLock)
{
    // Player 2 has just cleared two lines. Player 1's T stands above a stack
    // that reaches row 0 and locks out, by its lock delay or by a drop key:
    // no clear effect and no garbage, straight into the entry delay that
    // reports the end of player 1's game.
    for (bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "drop key" : "lock delay");
        SetUp();
        fill_rows(player2, 18, 19, "1111..1111");
        player2.piece = Piece{0x0066, 3, 18, 4};
        finish_lock(player2, timers2);
        ASSERT_EQ(timers2.clearing_rows[1], 20);
        fill_rows(player1, 0, 19, ALMOST_FULL);
        player1.piece = Piece{0x0270, 3, -3, 3};
        timers1.fall_ms = 500;
        timers2.fall_ms = 500;
        if (by_key) {
            fake_push_keys(P1_DROP);
            int who = -1;
            ASSERT_EQ(read_duel_key(who), 0);
            EXPECT_EQ(who, 0);
        }
        finish_lock(player1, timers1);
        EXPECT_EQ(player1.piece.shape, 0);
        EXPECT_LT(player1.piece.y, 0);
        EXPECT_EQ(timers1.clearing_rows[0], 0);
        EXPECT_EQ(timers2.pending_garbage, 0);
        EXPECT_EQ(timers1.hold_ms, ENTRY_DELAY_MS);
        EXPECT_EQ(spawn_from_sequence(player1), 0);
    }
}

TEST_F(DuelEnd, WhoWins)
{
    // lost: bit 0 player 1 cannot go on, bit 1 player 2; done: lines left 0.
    struct Case {
        bool b_type;
        int lost;
        int lines1;
        int lines2;
        int result;
    };
    for (Case c : {Case{false, 1, 0, 0, 2}, Case{false, 2, 0, 0, 1}, Case{false, 3, 0, 0, DRAW_RESULT},
                   Case{true, 1, 0, 5, 1}, Case{true, 1, 5, 0, 2}, Case{true, 2, 5, 0, 2},
                   Case{true, 3, 0, 5, 1}, Case{true, 3, 5, 0, 2}, Case{true, 3, 0, 0, DRAW_RESULT},
                   Case{true, 3, 5, 5, DRAW_RESULT}}) {
        SCOPED_TRACE(testing::Message() << "B " << c.b_type << " lost " << c.lost << " lines " << c.lines1 << ","
                                        << c.lines2);
        game.flags = GAME_TWO_PLAYERS | (c.b_type ? GAME_B_TYPE : 0);
        player1.lines = static_cast<int16_t>(c.lines1);
        player2.lines = static_cast<int16_t>(c.lines2);
        EXPECT_EQ(decide_match_game(c.lost), c.result);
    }
}

TEST_F(DuelEnd, TopOutLosesAndBothTogetherDraw)
{
    // Fields full up to row 2: a T enters into rows 0 and 1, rests, locks
    // after 799 + 166 ms, and the next piece cannot enter 166 ms later.
    for (bool both : {false, true}) {
        SCOPED_TRACE(both ? "both" : "player 2");
        SetUp();
        seed_for_pieces({PIECE_T});
        fill_rows(player2, 2, 19, ALMOST_FULL);
        if (both)
            fill_rows(player1, 2, 19, ALMOST_FULL);
        EXPECT_EQ(play_game({}), both ? DRAW_RESULT : 1);
        EXPECT_EQ(elapsed(), 799u + 166 + 166);
    }
}

TEST_F(DuelEnd, BTypeTargetWinsAfterClearEffectAndEntryDelay)
{
    game.flags = GAME_TWO_PLAYERS | GAME_B_TYPE;
    player1.line_target = 1;
    reset_players();
    seed_for_pieces({PIECE_O});
    fill_rows(player1, 19, 19, "1111..1111");
    EXPECT_EQ(play_game({{200, P1_DROP}}), 1);
    EXPECT_EQ(elapsed(), 200u + 330 + 166);
    EXPECT_EQ(player1.lines, 0);
}

TEST_F(DuelSequence, BothPlayersGetTheSamePiecesAtTheirOwnPace)
{
    extend_sequence(0, SEQUENCE_STEP);
    std::vector<int> pieces1;
    std::vector<int> pieces2;
    auto spawn = [](Player& player, std::vector<int>& pieces, int n) {
        for (int i = 0; i < n; ++i) {
            player.piece = Piece{};   // as if the last piece had locked
            ASSERT_EQ(spawn_from_sequence(player), 1);
            pieces.push_back(piece_type(player.piece.shape));
        }
    };
    // Player 1 runs far ahead, player 2 catches up and overtakes.
    spawn(player1, pieces1, 30);
    spawn(player2, pieces2, 5);
    spawn(player1, pieces1, 3);
    spawn(player2, pieces2, 40);
    spawn(player1, pieces1, 12);
    ASSERT_EQ(pieces1.size(), 45u);
    EXPECT_EQ(std::vector<int>(pieces2.begin(), pieces2.begin() + 45), pieces1);
    EXPECT_EQ(std::count(pieces1.begin(), pieces1.end(), -1), 0);

    free_sequence();
    EXPECT_TRUE(duel.sequence.empty());
    EXPECT_EQ(duel.read_index[0], 0);
    EXPECT_EQ(duel.read_index[1], 0);
}

TEST_F(BetweenGames, OnlyEnterAndEscapeCountForTwoSeconds)
{
    struct Case {
        const char* name;
        Keys keys;
        int result;
        uint32_t ends_at;
    };
    const std::vector<Case> cases = {
        {"enter", {{500, "\r"}}, 1, 500},
        {"escape", {{500, "\033"}}, 0, 500 + ESCAPE_TIMEOUT_MS},
        {"backspace, then enter", {{500, "\b"}, {2500, "\r"}}, 1, 2500},
        {"space, then backspace", {{500, " "}, {2500, "\b"}}, 0, 2500},
        {"space, then space", {{500, " "}, {2500, " "}}, 1, 2500},
        {"player 2's key later", {{3000, P2_LEFT}}, 1, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        start = fake_now();
        for (auto [at, bytes] : c.keys)
            fake_push_keys_at(start + at, bytes);
        EXPECT_EQ(between_games(), c.result);
        EXPECT_EQ(elapsed(), c.ends_at);
    }
}

TEST_F(DuelMatch, ThirdWinEndsTheMatch)
{
    // Player 1 hammers the space bar: every piece is dropped in the middle
    // until the stack reaches the top, long before player 2's first piece
    // lands. The same key then continues after each result and starts the
    // next game.
    seed_random(7);
    start = fake_now();
    for (uint32_t at = 0; at < 60000; at += 300)
        fake_push_keys_at(start + at, P1_DROP);
    EXPECT_EQ(play_match(), 1);
    EXPECT_EQ(player1.score, 0);
    EXPECT_EQ(player2.score, WINS_TO_MATCH);
    EXPECT_EQ(game.state, GAME_READY);
    EXPECT_TRUE(duel.sequence.empty());
    EXPECT_GT(fake_pending_keys(), 0u) << "the match ended without waiting for more";
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(MARGIN + 7, 3, 8), "YOU LOSE");
    EXPECT_EQ(s.text(MARGIN + 41, 3, 8), "YOU WIN!");
    EXPECT_EQ(s.text(MARGIN + 22 + 7, 2, 3), " 3 ") << "player 2's wins in the panel";
}

TEST_F(DuelMatch, EscapeAfterAGameStopsTheMatch)
{
    seed_random(7);
    fill_rows(player2, 2, 19, ALMOST_FULL);
    start = fake_now();
    fake_push_keys("k");
    fake_push_keys_at(start + 2000, "\033");
    EXPECT_EQ(play_match(), 0);
    EXPECT_EQ(player1.score, 1);
    EXPECT_EQ(game.state, GAME_READY);
    EXPECT_TRUE(duel.sequence.empty());
}
