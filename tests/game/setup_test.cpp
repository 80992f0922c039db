/*
 * Tests setup_game, which fills the current Game's flags, state, softdrop speed and per-player
 * values from the option store and seeds the random generator, and game_option_index, which names
 * and bounds each option. Options enter the store through add_option as the file reader adds them;
 * each case then resets every subsystem, installs a freshly used Game through current_game and
 * checks what setup_game wrote. The seed tests compare the first twelve piece types drawn after
 * setup with those drawn after seeding directly.
 */
#include "config/config.h"
#include "game/rules.h"
#include "support/test_fixture.h"

#include <optional>
#include <string>
#include <vector>

namespace {

struct StoredOption {
    std::string section;   // "" for the root section
    std::string key;
    int value;
};

// Options as the file reader adds them: each one at the front of its section.
void store(const std::vector<StoredOption>& options)
{
    // Because each add goes to the front of its section, the option stored last comes first in the
    // section's list.
    for (const StoredOption& option : options)
        add_option(option.key, option.value, OPT_INT, get_section(option.section));
}

struct PlayerValues {
    int start_level, garbage_height, line_target, rotation;
};

// What a player gets when no valid option sets a value: start level, garbage height, line target,
// rotation.
constexpr PlayerValues DEFAULTS = {0, 0, 25, 3};

// A Game left over with values that no setup gives, so that every default
// the setup has to write shows.
Game used_game()
{
    // A running state and a score of 42 let the GAME_READY check and expect_player's score check
    // prove that setup_game resets them.
    Game game{};
    game.state = GAME_RUNNING;
    game.softdrop_speed = 7;
    for (Player& player : game.players) {
        player.start_level = 9;
        player.garbage_height = 5;
        player.line_target = 1;
        player.rotation = 0;
        player.score = 42;
    }
    return game;
}

class SetupTest : public BlokfallTest {
protected:
    Game game = used_game();

    void SetUp() override
    {
        BlokfallTest::SetUp();
        // setup_game works on current_game, so it must point at this fixture's Game before any
        // call.
        current_game = &game;
    }

    void expect_player(int index, const PlayerValues& expected)
    {
        const Player& player = game.players[index];
        SCOPED_TRACE(testing::Message() << "player " << index + 1);
        EXPECT_EQ(player.start_level, expected.start_level);
        EXPECT_EQ(player.garbage_height, expected.garbage_height);
        EXPECT_EQ(player.line_target, expected.line_target);
        EXPECT_EQ(player.rotation, expected.rotation);
        EXPECT_EQ(player.score, 0);
    }
};

using GameSetup = SetupTest;
using GameOptionIndex = BlokfallTest;

TEST_F(GameSetup, FillsTheGameFromTheStore)
{
    struct Case {
        const char* what;
        std::vector<StoredOption> options;
        int flags;
        PlayerValues player1;
        std::optional<PlayerValues> player2;   // checked in a two-player game only
        // One-player games reset softdrop to 1 unless a valid root value is given; in the
        // two-player case that checks it, the leftover 7 from used_game stays, so setup writes no
        // softdrop there.
        std::optional<int> softdrop;           // checked when given
    };
    // The limit cases show level up to 9, height up to 5, lines up to 127, rotate up to 3 and
    // softdrop up to 20; a value outside leaves the default. In two-player games the root level is
    // not used and a player section's level of 10 is dropped.
    const Case cases[] = {
        {"no options", {}, 0, DEFAULTS, {}, 1},
        {"mode 1: one player, A-type", {{"", "mode", 1}}, 1, DEFAULTS, {}, 1},
        {"mode 5: one player, B-type", {{"", "mode", 5}}, 5, DEFAULTS, {}, 1},
        {"mode 6: two players, B-type", {{"", "mode", 6}}, 6, DEFAULTS, DEFAULTS, {}},
        {"mode keeps its low 8 bits", {{"", "mode", 0x102}}, 2, DEFAULTS, DEFAULTS, {}},
        {"every root option at its limit",
         {{"", "level", 9}, {"", "height", 5}, {"", "lines", 127}, {"", "rotate", 0}, {"", "softdrop", 20}},
         0, {9, 5, 127, 0}, {}, 20},
        {"out-of-range values keep the defaults",
         {{"", "level", 12}, {"", "height", 6}, {"", "lines", -1}, {"", "rotate", 4}, {"", "softdrop", 21}},
         0, DEFAULTS, {}, 1},
        {"one player reads only the root section",
         {{"player1", "level", 4}, {"", "height", 2}}, 0, {0, 2, 25, 3}, {}, 1},
        {"two players: root level ignored, player2 level applies",
         {{"", "mode", 2}, {"", "level", 5}, {"player2", "level", 5}}, 2, DEFAULTS, PlayerValues{5, 0, 25, 3}, {}},
        {"two players: each section to its player",
         {{"", "mode", 2}, {"player1", "height", 3}, {"player1", "rotate", 1},
          {"player2", "lines", 40}, {"player2", "level", 10}},
         2, {0, 3, 25, 1}, PlayerValues{0, 0, 40, 3}, {}},
        {"two players: softdrop and mode in player1 ignored",
         {{"", "mode", 2}, {"player1", "softdrop", 5}, {"player1", "mode", 0}}, 2, DEFAULTS, DEFAULTS, 7},
        // Added level 3 then level 7: the list holds 7, 3, and the later one in the list wins.
        {"the last of a duplicated key in list order wins",
         {{"", "level", 3}, {"", "level", 7}}, 0, {3, 0, 25, 3}, {}, 1},
    };
    for (const Case& c : cases) {
        // Options and game values from the previous case would otherwise carry over into this one.
        reset_all_subsystems();
        game = used_game();
        current_game = &game;
        store(c.options);
        SCOPED_TRACE(c.what);

        EXPECT_EQ(setup_game(), c.flags);
        EXPECT_EQ(game.flags, c.flags);
        EXPECT_EQ(game.state, GAME_READY);
        expect_player(0, c.player1);
        if (c.player2)
            expect_player(1, *c.player2);
        if (c.softdrop) {
            EXPECT_EQ(game.softdrop_speed, *c.softdrop);
        }
    }
}

TEST_F(GameSetup, EqualHeightsGiveBothPlayersTheSameGarbage)
{
    struct Case {
        int height1, height2;
        bool same;
    };
    for (const Case& c : {Case{3, 3, true}, Case{3, 2, false}}) {
        reset_all_subsystems();
        game = Game{};
        current_game = &game;
        store({{"", "mode", 2}, {"player1", "height", c.height1}, {"player2", "height", c.height2}});
        setup_game();
        // reset_player builds each field's garbage; with equal heights both fields must come out
        // identical, with different heights they must differ, and neither may be empty.
        reset_player(game.players[0]);
        reset_player(game.players[1]);
        SCOPED_TRACE(testing::Message() << "heights " << c.height1 << " and " << c.height2);

        EXPECT_EQ(game.players[0].garbage_height, c.height1);
        EXPECT_EQ(game.players[1].garbage_height, c.height2);
        EXPECT_NE(game.players[0].rows, FieldRows{});
        EXPECT_NE(game.players[1].rows, FieldRows{});
        EXPECT_EQ(game.players[0].rows == game.players[1].rows, c.same);
    }
}

std::vector<int> first_pieces()
{
    std::vector<int> types;
    // Twelve draws of random_below(PIECE_TYPES) stand for the first pieces of a game.
    for (int i = 0; i < 12; i++)
        types.push_back(random_below(PIECE_TYPES));
    return types;
}

std::vector<int> first_pieces_of_seed(uint32_t seed)
{
    seed_random(seed);
    return first_pieces();
}

TEST_F(GameSetup, SeedFromTheEnvironmentReplaysTheSamePieces)
{
    fake_set_env("BLOKFALL_SEED", "4321");
    setup_game();
    std::vector<int> first = first_pieces();
    // Drawing more moves the generator on, so a matching sequence after the second setup_game
    // shows that setup reseeds from BLOKFALL_SEED each time it runs.
    first_pieces();   // the generator moves on during a game
    setup_game();
    EXPECT_EQ(first_pieces(), first);
    EXPECT_EQ(first, first_pieces_of_seed(4321));
}

TEST_F(GameSetup, WithoutSeedTheCalendarTimeSeeds)
{
    // The fake platform's calendar stands at 1234567 seconds.
    const std::vector<int> from_calendar = first_pieces_of_seed(1234567);
    // An unset and an empty BLOKFALL_SEED both fall back to the calendar seed; a set value such as
    // 1 replaces it.
    for (const char* seed : {static_cast<const char*>(nullptr), ""}) {
        fake_set_env("BLOKFALL_SEED", seed);
        setup_game();
        EXPECT_EQ(first_pieces(), from_calendar) << (seed ? "empty" : "unset");
    }
    fake_set_env("BLOKFALL_SEED", "1");
    setup_game();
    EXPECT_NE(first_pieces(), from_calendar);
}

TEST_F(GameOptionIndex, NamesLimitsAndPlayerForms)
{
    struct Case {
        const char* name;
        int value;
        int player_flag;
        int expected;
    };
    // The index is 1 to 6 for mode, level, height, lines, rotate and softdrop, -1 for a known name
    // whose value is outside its range (level -1 and 10 both are), and 0 for a name that does not
    // match exactly, case and length included, or for mode and softdrop given with player flag 1
    // or 2.
    const Case cases[] = {
        {"mode", 0, 0, 1},      {"mode", 127, 0, 1},    {"mode", 128, 0, -1},  {"mode", 2, 1, 0},
        {"level", 9, 0, 2},     {"level", 10, 1, -1},   {"level", -1, 2, -1},  {"level", 0, 2, 2},
        {"height", 5, 1, 3},    {"height", 6, 0, -1},   {"lines", 127, 2, 4},  {"lines", 128, 0, -1},
        {"rotate", 3, 1, 5},    {"rotate", 4, 2, -1},   {"softdrop", 20, 0, 6}, {"softdrop", 21, 0, -1},
        {"softdrop", 1, 1, 0},  {"softdrop", 1, 2, 0},  {"Level", 1, 0, 0},    {"lev", 1, 0, 0},
        {"levels", 1, 0, 0},    {"", 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game_option_index(c.name, c.value, c.player_flag), c.expected)
            << c.name << " " << c.value << " player flag " << c.player_flag;
}

}  // namespace
