#include "test_fixture.h"

#include "config/config.h"
#include "clock/clock.h"
#include "drawing/drawing.h"
#include "frame/frame.h"
#include "game/game.h"
#include "game/game_record.h"
#include "game/single_game.h"
#include "game/two_player.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "terminal/terminal.h"

void reset_all_subsystems()
{
    fake_reset();
    reset_program_state();
}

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
    reset_terminal();
    clock_start();
}

ScreenModel& show_flushed(ScreenModel& screen)
{
    screen.feed(fake_take_output());
    EXPECT_EQ(screen.unknown_sequences, 0);
    return screen;
}

ScreenModel& show_drawn(ScreenModel& screen)
{
    flush_output();
    return show_flushed(screen);
}

void fill_rows(int from, int to, char c)
{
    std::string line(40, c);
    for (int row = from; row <= to; ++row) {
        move_to(0, row);
        put_string(line.c_str());
    }
    flush_output();
}
