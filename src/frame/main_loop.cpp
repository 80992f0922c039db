#include "frame/frame.h"

#include "drawing/drawing.h"
#include "frame/clock.h"
#include "game/game.h"
#include "game/single_game.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

#include <cstdlib>
#include <cstring>

namespace {

// BLOKFALL_SEED replays a game: the same seed gives the same pieces.
void seed_piece_generator()
{
    const char* seed = platform_env("BLOKFALL_SEED");
    if (seed && *seed)
        seed_random(static_cast<uint32_t>(strtoul(seed, nullptr, 10)));
    else
        seed_random(platform_calendar_seconds());
}

void parse_command_line(int count, char** words)
{
    for (int i = 0; i < count; ++i)
        if (strcmp(words[i], "nomenu") == 0)
            menu_mode = 0;
}

void main_menu_loop()
{
    term_start();
    atexit(term_stop);
    if (drawing.bg_dot == 0)
        drawing.bg_dot = DOT_CHAR;
    game_series();
    term_stop();
}

}  // namespace

void reset_frame()
{
    menu_mode = 1;
}

void release_at_exit()
{
    clock_stop();
}

void game_series()
{
    Game game{};
    current_game = &game;
    Player& player = game.players[0];
    default_player_options(player);
    game.softdrop_speed = 1;
    game.state = GAME_READY;
    seed_piece_generator();
    menu_mode = 0;
    hide_title();
    run_game();
    current_game = nullptr;
}

int blokfall_main(int argc, char** argv)
{
    clock_start();
    atexit(release_at_exit);
    read_screen_size();
    if (argc > 1)
        parse_command_line(argc - 1, argv + 1);
    main_menu_loop();
    return 0;
}
