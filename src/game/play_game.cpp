// One game from the game setup: a single-player game, or a whole
// two-player match.

#include "game/game.h"

#include "game/single_game.h"
#include "game/two_player.h"
#include "game/game_record.h"
#include "highscores/highscores.h"

namespace {

// Bit 0x08 of the stored mode only places the main menu's highlight.
constexpr uint8_t MENU_HIGHLIGHT_FLAG = 0x08;

}  // namespace

int play_game()
{
    if (is_two_player_game()) {
        current_game->flags &= ~MENU_HIGHLIGHT_FLAG;
        begin_match_game({0, 0});
        play_match();
        return 0;
    }
    begin_game_record();
    reset_player(current_game->players[0]);
    // The top-scores panel shows the table, so it must be there from the start.
    if (highscore_table_empty())
        load_highscores(nullptr);
    int ended = play_single_game();
    end_game_record(ended == 1, NO_WINNER);
    return ended;
}
