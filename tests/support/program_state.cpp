/*
 * Returns every subsystem to its start-up state, one reset call each, and then starts the clock,
 * so that each test or fuzz run begins as a freshly started program would; the fake platform is
 * left untouched.
 */
#include "program_state.h"

#include "clock/clock.h"
#include "config/config.h"
#include "drawing/drawing.h"
#include "frame/frame.h"
#include "game/game.h"
#include "game/game_record.h"
#include "game/single_game.h"
#include "game/two_player.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "replay/replay.h"
#include "terminal/terminal.h"

void reset_program_state()
{
    reset_clock();
    reset_config();
    reset_frame();
    reset_drawing();
    reset_game_globals();
    reset_game_loop();
    reset_game_input();
    reset_two_player();
    reset_highscores();
    reset_keyboard();
    reset_menus();
    reset_replays();
    reset_terminal();
    clock_start();
}
