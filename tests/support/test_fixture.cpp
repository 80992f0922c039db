#include "test_fixture.h"

#include "config/config.h"
#include "frame/clock.h"
#include "drawing/drawing.h"
#include "frame/frame.h"
#include "game/game.h"
#include "game/single_game.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "terminal/terminal.h"

void reset_all_subsystems()
{
    fake_reset();
    reset_clock();
    reset_config();
    reset_frame();
    reset_drawing();
    reset_game_globals();
    reset_game_loop();
    reset_two_player();
    reset_highscores();
    reset_keyboard();
    reset_menus();
    reset_terminal();
    clock_start();
}
