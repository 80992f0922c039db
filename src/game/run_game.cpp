// One game from the game setup: a single-player game with its game-over
// screens, or a whole two-player match.

#include "game/game.h"

#include "game/single_game.h"
#include "game/two_player.h"
#include "highscores/highscores.h"
#include "menus/menus.h"
#include "terminal/terminal.h"

namespace {

// Bit 0x08 of the stored mode only places the main menu's highlight.
constexpr uint8_t MENU_HIGHLIGHT_FLAG = 0x08;

// The game on its own screen; the result of run_game.
int play_game()
{
    reset_player(current_game->players[0]);
    if (is_two_player_game()) {
        reset_player(current_game->players[1]);
        current_game->flags &= ~MENU_HIGHLIGHT_FLAG;
        play_match();
        return 0;
    }
    // The top-scores panel shows the table, so it must be there from the start.
    if (highscore_table_empty())
        load_highscores(nullptr);
    if (play_single_game() == 0)
        return 0;
    return game_over_screen();
}

}  // namespace

int run_game()
{
    // The game covers the whole screen, the title included.
    push_screen_painter(paint_game_screen);
    int r = play_game();
    pop_screen_painter();
    return r;
}
