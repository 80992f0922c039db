// Playing a record back: its game runs again on a clock set to the recorded
// wake-ups, with the recorded keys, so it draws what it drew and ends with
// the result it had.

#include "replay/replay.h"

#include "clock/clock.h"
#include "drawing/drawing.h"
#include "game/game_record.h"
#include "terminal/terminal.h"

namespace {

// The player's score is set to the match wins passed in, so a match game starts from the tally so
// far; all other fields stay value-initialised.
Player player_from(const PlayerSettings& settings, int32_t wins)
{
    Player player{};
    player.start_level = settings.start_level;
    player.garbage_height = settings.garbage_height;
    player.line_target = settings.line_target;
    player.rotation = settings.rotation;
    player.score = wins;
    return player;
}

Game game_from(const GameSettings& settings)
{
    Game game{};
    game.flags = settings.flags;
    game.state = GAME_READY;
    game.softdrop_speed = settings.softdrop_speed;
    // Both player slots are always filled, even for a one-player game.
    for (int i = 0; i < 2; ++i)
        game.players[i] = player_from(settings.players[i], settings.wins[i]);
    return game;
}

}  // namespace

void set_up_shown_game(const GameSettings& settings, Game& game)
{
    // From here current_game points at the caller's game, so that game must outlive playback until
    // end_playback clears the pointer.
    game = game_from(settings);
    current_game = &game;
    set_layout_two_players(is_two_player_game());
    set_layout_menus(false);
    default_bg_dot();   // as the game shows the field
    push_screen_painter(paint_game_screen);
    hide_title();
}

GameResult play_shown_game(const GameSettings& settings)
{
    if (settings.flags & GAME_TWO_PLAYERS)
        play_one_match_game(settings.wins);
    else
        play_game();
    return game_input.record.result;
}

GameResult play_record(const GameRecord& record, bool (*before_wake)(uint32_t at_ms), Game& game)
{
    set_up_shown_game(record.settings, game);
    // The steps run in order: set up the game, set its clock to the platform tick, then play_back,
    // then the game itself.
    clock_set(tick_count());
    play_back(record, before_wake);
    return play_shown_game(record.settings);
}

void end_playback()
{
    // Undoes set_up_shown_game by popping the painter it pushed.
    pop_screen_painter();
    current_game = nullptr;
    set_layout_two_players(false);
}

std::string describe_result(const GameResult& result, uint8_t flags)
{
    std::string text = result.finished ? "" : "unfinished, ";
    if (!(flags & GAME_TWO_PLAYERS))
        return text + "score " + std::to_string(result.score) + " lines " + std::to_string(result.lines) +
               " level " + std::to_string(result.level);
    if (result.winner == MATCH_DRAW)
        text += "a draw";
    else if (result.winner != NO_WINNER)
        text += "player " + std::to_string(result.winner) + " won";
    else
        text += "no winner";
    // After the winner text come both match wins, for example "player 1 won, 2 to 1".
    return text + ", " + std::to_string(result.wins[0]) + " to " + std::to_string(result.wins[1]);
}
