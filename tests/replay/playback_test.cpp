// Games played on the fake keyboard with recording on, then played back from
// their record (through the file's text) in a fresh run: the same bytes on
// the screen and the same result.

#include "game/game_record.h"
#include "game/rules.h"
#include "keyboard/keyboard_internal.h"
#include "replay/replay.h"
#include "replay/replay_format.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t SEED = 20261213;
constexpr uint8_t ROTATION = ROTATE_CLOCKWISE | ROTATE_LEFT_HANDED;

constexpr char LEFT[] = "\033[D";
constexpr char RIGHT[] = "\033[C";
constexpr char UP[] = "\033[A";
constexpr char DOWN[] = "\033[B";
constexpr char ESC[] = "\033";
constexpr char LEFT_RELEASE[] = "\033[1;1:3D";

std::vector<GameRecord> kept_records;
void keep(const GameRecord& record) { kept_records.push_back(record); }

struct TimedKeys {
    uint32_t at_ms;
    std::string bytes;
};

struct ScriptedGame {
    const char* name;
    GameSettings settings;
    std::vector<TimedKeys> keys;
    bool finished;          // the rules end it; otherwise Escape, pressed twice, does
    uint32_t oversleep_ms;  // a busy machine: every wait that runs out wakes this late
    bool key_events;        // the terminal reports presses and releases
};

GameSettings settings(uint8_t flags, int level, int height, int target, int softdrop)
{
    PlayerSettings player{static_cast<int8_t>(level), static_cast<int8_t>(height), static_cast<int8_t>(target),
                          ROTATION};
    return GameSettings{flags, static_cast<uint8_t>(softdrop), {player, player}, {0, 0}};
}

// Start, then a hard drop every 300 ms from 1 s on, until the field is full.
std::vector<TimedKeys> drops_until_full(std::vector<TimedKeys> keys)
{
    for (uint32_t at = 1000; at < 16000; at += 300)
        keys.push_back({at, " "});
    return keys;
}

const std::vector<ScriptedGame> GAMES = {
    {"A-type to the top", settings(0, 0, 0, 25, 1),
     drops_until_full({{0, "x"}, {300, LEFT}, {500, UP}, {700, RIGHT}}), true, 0, false},
    {"B-type with garbage and soft drops", settings(GAME_B_TYPE, 5, 3, 5, 20),
     {{0, "x"}, {200, DOWN}, {900, LEFT}, {1000, LEFT}, {1500, " "}, {2200, DOWN}, {2600, UP}, {4000, ESC}, {4600, ESC}}, false, 0,
     false},
    {"a pause", settings(0, 2, 0, 25, 1),
     {{0, "x"}, {400, LEFT}, {900, "p"}, {1200, "x"}, {2400, "x"}, {2600, RIGHT}, {3500, ESC}, {4100, ESC}}, false, 0, false},
    {"slides in the lock delay", settings(0, 0, 0, 25, 20),
     {{0, "x"}, {300, DOWN}, {1150, LEFT}, {1250, LEFT}, {1350, LEFT}, {1420, RIGHT}, {2600, DOWN}, {3500, LEFT},
      {3560, UP}, {5000, ESC}, {5600, ESC}},
     false, 0, false},
    {"catch-up gravity on a busy machine", settings(0, 0, 0, 25, 1), {{0, "x"}, {3000, LEFT}, {9000, ESC}, {11000, ESC}}, false,
     900, false},
    {"held keys", settings(0, 0, 0, 25, 1), {{0, "x"}, {300, LEFT}, {1200, LEFT_RELEASE}, {2500, ESC}, {3100, ESC}}, false, 0,
     true},
    {"a match game", settings(GAME_TWO_PLAYERS, 0, 2, 25, 1), drops_until_full({{0, "x"}, {400, LEFT}}), true, 0,
     false},
};

class Playback : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        kept_records.clear();
    }

    // Plays the games one after the other on the fake keyboard, recording
    // them; the bytes they drew.
    std::string record(const ScriptedGame& game, int games = 1)
    {
        Game shown{};
        set_up_shown_game(game.settings, shown);
        seed_random(SEED);
        record_games(keep);
        local_source().key_events = game.key_events;
        local_source().event_types_seen = game.key_events;
        fake_set_oversleep(game.oversleep_ms);
        for (int i = 0; i < games; ++i) {
            uint32_t start = fake_now();
            for (const TimedKeys& keys : game.keys)
                fake_push_keys_at(start + keys.at_ms, keys.bytes);
            play_shown_game(game.settings);
            flush_keys();   // what the game left unread is not the next one's
        }
        end_playback();
        flush_output();
        fake_set_oversleep(0);
        return fake_take_output();
    }

    // Plays the record back in a new run of the program, from its file's text.
    std::string play_back_text(const GameRecord& record, GameResult& result)
    {
        ParsedReplay parsed = parse_replay(replay_text(record));
        EXPECT_TRUE(parsed.record) << parsed.error.line << ": " << parsed.error.message;
        reset_program_state();
        fake_take_output();
        Game shown{};
        result = play_record(parsed.record.value_or(GameRecord{}), nullptr, shown);
        end_playback();
        flush_output();
        return fake_take_output();
    }
};

}  // namespace

TEST_F(Playback, RecordedGamesPlayBackToTheSameScreenAndResult)
{
    for (const ScriptedGame& game : GAMES) {
        SCOPED_TRACE(game.name);
        reset_all_subsystems();
        kept_records.clear();
        std::string played = record(game);
        ASSERT_EQ(kept_records.size(), 1u);
        const GameRecord& kept = kept_records[0];
        EXPECT_EQ(kept.result.finished, game.finished);
        if (game.key_events) {   // the held key repeats on its own, and each repeat is kept
            EXPECT_GE(std::count_if(kept.wake_ups.begin(), kept.wake_ups.end(),
                                    [](const WakeUp& w) { return w.key == KEY_LEFT; }),
                      3);
        }
        GameResult result{};
        std::string played_back = play_back_text(kept, result);
        EXPECT_EQ(result, kept.result);
        EXPECT_EQ(played_back, played);
    }
}

// The second game of a series goes on with the random stream the first one
// left; its record alone still plays it back.
TEST_F(Playback, LaterGameOfASeriesPlaysBackAlone)
{
    const ScriptedGame& game = GAMES[0];
    record(game, 2);
    ASSERT_EQ(kept_records.size(), 2u);
    EXPECT_NE(kept_records[0].random_state, kept_records[1].random_state);
    GameResult result{};
    play_back_text(kept_records[1], result);
    EXPECT_EQ(result, kept_records[1].result);
    EXPECT_TRUE(result.finished);
}

// A key that ends the program ends only the watching when played back: the
// record says where the game stood then.
TEST_F(Playback, QuitKeyEndsThePlaybackWhereTheGameStood)
{
    GameRecord record{settings(0, 0, 0, 25, 1), SEED, {{0, 'x'}, {400, KEY_SPACE}, {900, KEY_QUIT}}, {}};
    Game shown{};
    GameResult result = play_record(record, nullptr, shown);
    end_playback();
    EXPECT_FALSE(result.finished);
    EXPECT_GT(result.score, 0);   // the hard drop scored
    EXPECT_TRUE(playback_stopped());
}

// Cut short: once the wake-ups run out the game is left, however it waits.
TEST_F(Playback, RecordThatRunsOutLeavesTheGame)
{
    GameRecord record{settings(0, 0, 0, 25, 1), SEED, {{0, 'x'}, {500, 'p'}}, {}};
    Game shown{};
    GameResult result = play_record(record, nullptr, shown);
    end_playback();
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(shown.state, GAME_READY);
}
