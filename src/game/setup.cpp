// Game setup: a series' Game filled from the configuration store, and the
// check of a game option's name and value that the command line shares.

#include "config/config.h"
#include "game/rules.h"
#include "platform/platform.h"

#include <cstdlib>

namespace {

// Game options, by index: the names the store and the command line use and
// the highest value each accepts (the lowest is 0). "mode" and "softdrop"
// have no per-player form.
constexpr int GAME_OPTIONS = 6;
constexpr std::array<std::string_view, GAME_OPTIONS> GAME_OPTION_NAMES = {
    "mode", "level", "height", "lines", "rotate", "softdrop"};
constexpr std::array<int, GAME_OPTIONS> GAME_OPTION_LIMITS = {127, 9, 5, 127, 3, 20};

constexpr uint8_t DEFAULT_SOFTDROP_SPEED = 1;   // rows per soft drop

// What game_option_index returns for the options a setup applies.
enum AppliedOption { OPTION_LEVEL = 2, OPTION_HEIGHT, OPTION_LINES, OPTION_ROTATE, OPTION_SOFTDROP };

constexpr int FIRST_PLAYER_OPTION = 1;   // "level"
constexpr int LAST_PLAYER_OPTION = 4;    // "rotate"

// BLOKFALL_SEED replays a game: the same seed gives the same pieces.
void seed_piece_generator()
{
    const char* seed = platform_env("BLOKFALL_SEED");
    if (seed && *seed)
        seed_random(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)));
    else
        seed_random(platform_calendar_seconds());
}

// Applies every game option of a section in list order, so of a key given
// twice the copy further down the list wins. Anything else, a value out of
// range and "mode" leave the target as it is.
void apply_game_options(std::string_view section, Player& target, int player_flag)
{
    for (const ConfigOption* option = first_option(section); option; option = option->next.get()) {
        int16_t value = option_int(*option);
        switch (game_option_index(option->key, value, player_flag)) {
        case OPTION_LEVEL: target.start_level = static_cast<int8_t>(value); break;
        case OPTION_HEIGHT: target.garbage_height = static_cast<int8_t>(value); break;
        case OPTION_LINES: target.line_target = static_cast<int8_t>(value); break;
        case OPTION_ROTATE: target.rotation = static_cast<uint8_t>(value); break;
        case OPTION_SOFTDROP: current_game->softdrop_speed = static_cast<uint8_t>(value); break;
        default: break;
        }
    }
}

}  // namespace

int setup_game()
{
    seed_piece_generator();
    Game& game = *current_game;
    game.flags = static_cast<uint8_t>(get_int("", "mode"));
    game.state = GAME_READY;
    default_player_options(game.players[0]);
    if (!(game.flags & GAME_TWO_PLAYERS)) {
        game.softdrop_speed = DEFAULT_SOFTDROP_SPEED;
        apply_game_options("", game.players[0], 0);
        return game.flags;
    }
    // A match takes each player's options from that player's section only.
    default_player_options(game.players[1]);
    apply_game_options("player1", game.players[0], 1);
    apply_game_options("player2", game.players[1], 2);
    return game.flags;
}

int game_option_index(std::string_view name, int value, int player_flag)
{
    int first = player_flag ? FIRST_PLAYER_OPTION : 0;
    int last = player_flag ? LAST_PLAYER_OPTION : GAME_OPTIONS - 1;
    for (int i = first; i <= last; i++) {
        if (name != GAME_OPTION_NAMES[i])
            continue;
        if (value < 0 || value > GAME_OPTION_LIMITS[i])
            return -1;
        return i + 1;
    }
    return 0;
}
