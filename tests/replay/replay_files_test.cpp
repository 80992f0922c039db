// Where replays go, what they are called, which of them stay, and the
// commands that read them, on the fake platform's files.

#include "game/game_record.h"
#include "highscores/highscores.h"
#include "replay/replay.h"
#include "replay/replay_format.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <string>
#include <vector>

namespace {

constexpr uint8_t ROTATION = ROTATE_CLOCKWISE | ROTATE_LEFT_HANDED;
// Where replay_folder() points once SetUp sets XDG_DATA_HOME to /data, as the folder test's first
// case shows.
constexpr char FOLDER[] = "/data/blokfall/replays";
// platform_calendar_seconds on the fake platform: 1970-01-15 06:56:07 UTC.
constexpr char FAKE_NOW_STAMP[] = "19700115-065607";

// A one-player record. Its flags are 0, which the file names write as mode A, and both player
// slots are alike. It has random state 7 and two wake-ups: 'x' at 0 ms and KEY_SPACE at 300 ms,
// the hard drop that the verify test scores. Only the score of its unfinished result varies, and
// file names carry it, as in A-12345.
GameRecord one_player_record(int32_t score)
{
    PlayerSettings player{0, 0, 25, ROTATION};
    GameRecord record{GameSettings{0, 1, {player, player}, {0, 0}}, 7, {{0, 'x'}, {300, KEY_SPACE}}, {}};
    record.result = GameResult{false, score, 0, 0, {}, NO_WINNER, {0, 0}};
    return record;
}

class ReplayFiles : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        // Every test here starts with replays going to FOLDER; the folder test sets its own values
        // case by case.
        fake_set_env("XDG_DATA_HOME", "/data");
    }
};

// A file the fake platform holds, with the record's text.
void put_record(const std::string& path, const GameRecord& record)
{
    fake_set_file(path, replay_text(record));
}

}  // namespace

// The data home counts only when absolute. "data" falls back to HOME/.local/share, and with no
// absolute HOME either, the folder is the empty string.
TEST_F(ReplayFiles, FolderFollowsXdgDataHomeWhenAbsoluteElseTheHome)
{
    struct Case {
        const char* data_home;
        const char* home;
        const char* folder;
    };
    const std::vector<Case> cases = {
        {"/data", "/home/ann", "/data/blokfall/replays"},
        {"data", "/home/ann", "/home/ann/.local/share/blokfall/replays"},
        {nullptr, "/home/ann", "/home/ann/.local/share/blokfall/replays"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        fake_set_env("XDG_DATA_HOME", c.data_home);
        fake_set_env("HOME", c.home);
        // Null values print as "-" so a failing case names its environment.
        EXPECT_EQ(replay_folder(), c.folder) << (c.data_home ? c.data_home : "-") << " " << (c.home ? c.home : "-");
    }
}

// Names begin with the UTC time in fixed-width digits, so name order is time order. Then comes A
// or B for the mode, with 2 in front for two players, then the score, or for a match the wins, as
// 2to1. Time 0 gives 19700101-000000.
TEST_F(ReplayFiles, NamesSortByTimeAndSayTheModeAndScore)
{
    GameRecord a_type = one_player_record(12345);
    GameRecord b_type = one_player_record(800);
    b_type.settings.flags = GAME_B_TYPE;
    GameRecord match = one_player_record(0);
    match.settings.flags = GAME_TWO_PLAYERS;
    match.result.wins = {2, 1};
    EXPECT_EQ(replay_file_name(a_type, 951868798), "20000229-235958-A-12345.replay");   // a leap day
    EXPECT_EQ(replay_file_name(b_type, 0), "19700101-000000-B-800.replay");
    EXPECT_EQ(replay_file_name(match, 1797163501), "20261213-120501-2A-2to1.replay");
}

TEST_F(ReplayFiles, TheNewestHundredStayAndOlderHighscoreGamesToo)
{
    // Only this score is in the highscore table, so among the replays older than the newest
    // KEPT_REPLAYS, only the one scoring 50003 survives.
    highscore_table[0].score = 50003;
    std::vector<std::string> names;
    for (int i = 0; i < KEPT_REPLAYS + 5; ++i)
        names.push_back("20261213-12" + std::to_string(1000 + i) + "-A-" + std::to_string(50000 + i) + ".replay");
    // Pushed last but oldest by name: the dropped list comes back in name order whatever the input
    // order, and this match is dropped with the old ones.
    names.push_back("20261213-120000-2A-3to0.replay");
    std::vector<std::string> dropped = replays_to_drop(names);
    EXPECT_EQ(dropped, (std::vector<std::string>{"20261213-120000-2A-3to0.replay", "20261213-121000-A-50000.replay",
                                                 "20261213-121001-A-50001.replay", "20261213-121002-A-50002.replay",
                                                 "20261213-121004-A-50004.replay"}));
    // Exactly KEPT_REPLAYS names, the oldest included, drop nothing.
    names.resize(KEPT_REPLAYS);
    EXPECT_TRUE(replays_to_drop(names).empty());
}

TEST_F(ReplayFiles, EveryGameIsSavedAsItEndsAndASecondOneInTheSameSecondGetsANumber)
{
    record_every_game();
    Game game{};
    // The records are made with current_game set; it is cleared afterwards so no later test sees
    // this local Game.
    current_game = &game;
    for (int i = 0; i < 2; ++i) {
        begin_game_record();
        // Both games end within the same fake second, so both would get the same name.
        end_game_record(false, NO_WINNER);
    }
    current_game = nullptr;
    const std::string first = std::string(FOLDER) + "/" + FAKE_NOW_STAMP + "-A-0.replay";
    // The second name gets .2 after the time. Since '.' sorts after '-', it is also the later
    // name, and last_replay returns it.
    const std::string second = std::string(FOLDER) + "/" + FAKE_NOW_STAMP + ".2-A-0.replay";
    ASSERT_TRUE(fake_file(first));
    ASSERT_TRUE(fake_file(second));
    EXPECT_TRUE(parse_replay(*fake_file(first)).record);
    EXPECT_FALSE(replays.not_saved);
    EXPECT_EQ(last_replay(), second);
}

TEST_F(ReplayFiles, AFailedSaveIsReportedAndLeavesNoFile)
{
    record_every_game();
    const std::string path = std::string(FOLDER) + "/" + FAKE_NOW_STAMP + "-A-0.replay";
    // Makes replacing exactly the path this save would use fail on the fake platform.
    fake_fail_replace(path, true);
    Game game{};
    current_game = &game;
    begin_game_record();
    end_game_record(false, NO_WINNER);
    current_game = nullptr;
    EXPECT_TRUE(replays.not_saved);
    EXPECT_FALSE(fake_file(path));
    // Pending terminal text is flushed before fake_output is searched for the notice.
    flush_output();
    EXPECT_NE(fake_output().find("REPLAY NOT SAVED"), std::string::npos);
}

TEST_F(ReplayFiles, BestIsTheNewestGameOfTheBestHighscore)
{
    // The top highscore is 40000 and two replays score it. The newer one, in B mode, is the best
    // even though a lower-scoring replay is newer still.
    highscore_table[0].score = 40000;
    put_record(std::string(FOLDER) + "/20261201-100000-A-40000.replay", one_player_record(40000));
    put_record(std::string(FOLDER) + "/20261202-100000-B-40000.replay", one_player_record(40000));
    put_record(std::string(FOLDER) + "/20261203-100000-A-39000.replay", one_player_record(39000));
    EXPECT_EQ(best_replay(), std::string(FOLDER) + "/20261202-100000-B-40000.replay");
    EXPECT_EQ(last_replay(), std::string(FOLDER) + "/20261203-100000-A-39000.replay");
    // With no replay at the top score, best_replay gives no path at all rather than a lower game.
    highscore_table[0].score = 41000;
    EXPECT_FALSE(best_replay());
}

TEST_F(ReplayFiles, VerifySaysPerFileWhetherTheResultsAgree)
{
    // Played back, this game scores its hard drop: 18 points, unfinished.
    GameRecord agrees = one_player_record(0);
    Game game{};
    // The recorded result is set to what playback produces, so this file agrees; end_playback
    // closes that playback before the files are verified.
    agrees.result = play_record(agrees, nullptr, game);
    end_playback();
    GameRecord differs = agrees;
    // One point off is enough to count as differing.
    differs.result.score += 1;
    put_record("/r/agrees.replay", agrees);
    put_record("/r/differs.replay", differs);
    fake_set_file("/r/damaged.replay", "blokfall replay 2\nmode 99\n");
    struct Case {
        std::vector<const char*> files;
        int status;
    };
    // The status is the worst over all files: unreadable beats differing, which beats agreeing. A
    // missing file or an empty list counts as unreadable.
    const std::vector<Case> cases = {
        {{"/r/agrees.replay"}, EXIT_RESULTS_AGREE},
        {{"/r/agrees.replay", "/r/differs.replay"}, EXIT_RESULT_DIFFERS},
        {{"/r/differs.replay", "/r/damaged.replay"}, EXIT_REPLAY_UNREADABLE},
        {{"/r/missing.replay"}, EXIT_REPLAY_UNREADABLE},
        {{}, EXIT_REPLAY_UNREADABLE},
    };
    for (const Case& c : cases) {
        // Clears captured output so each case, and the check after the loop, sees only its own
        // call.
        fake_take_output();
        EXPECT_EQ(verify_command(c.files.data(), static_cast<int>(c.files.size())), c.status) << c.files.size();
    }
    fake_take_output();
    const char* both[] = {"/r/agrees.replay", "/r/damaged.replay"};
    // A damaged file does not stop the others. The readable one still gets its line on standard
    // output, while the damaged one gets only its error on standard error.
    verify_command(both, 2);
    EXPECT_EQ(fake_output(), "/r/agrees.replay: recorded unfinished, score 18 lines 0 level 0; "
                             "played unfinished, score 18 lines 0 level 0: the same\n");
    EXPECT_NE(fake_error_output().find("blokfall: /r/damaged.replay: line 2: "), std::string::npos)
        << fake_error_output();
}

// Watching a replay: the game's wake-ups come at its pace, changed by the
// watcher's keys, and a pause holds it.
TEST_F(ReplayFiles, WatchingFollowsTheGamesPaceAsTheWatcherSetsIt)
{
    GameRecord record = one_player_record(0);
    // Five gaps of 799 ms put the last wake-up at 3995 ms.
    record.wake_ups = {{0, 'x'}, {799, 0}, {1598, 0}, {2397, 0}, {3196, 0}, {3995, 0}};
    Game game{};
    record.result = play_record(record, nullptr, game);   // as it plays, whatever the pace
    end_playback();
    struct Case {
        std::vector<std::pair<uint32_t, const char*>> keys;   // after the start
        uint32_t shown_ms;                                    // until the last wake-up
    };
    // The pace applies to each 799 ms gap, rounded down per gap. "+" gives 5 * 399 = 1995, not
    // 3995 / 2; two right arrows give 5 * 199; "-" gives 5 * 1598; a pause from 1000 to 3000 ms
    // adds 2000 ms.
    const std::vector<Case> cases = {
        {{}, 3995},
        {{{0, "+"}}, 5 * (799 / 2)},
        {{{0, "\033[C"}, {0, "\033[C"}}, 5 * (799 / 4)},
        {{{0, "-"}}, 5 * 799 * 2},
        {{{1000, " "}, {3000, " "}}, 3995 + 2000},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh state with its own copy of the file.
        reset_all_subsystems();
        fake_set_file("/r/game.replay", replay_text(record));
        uint32_t start = fake_now();
        for (const auto& [after_ms, bytes] : c.keys)
            fake_push_keys_at(start + after_ms, bytes);
        // Well after every case's end, this key leaves the end screen so replay_command returns.
        fake_push_keys_at(start + 60000, "x");   // leaves the end's screen
        const char* words[] = {"/r/game.replay"};
        EXPECT_EQ(replay_command(words, 1), EXIT_RESULTS_AGREE);
        uint32_t started_tick = start - 1000;   // the clock started at the fake's time 1000
        // real_ms counts from the clock's start, so the difference is how long the watch took to
        // reach the last wake-up.
        EXPECT_EQ(replays.watching.real_ms - started_tick, c.shown_ms) << c.keys.size();
    }
}
