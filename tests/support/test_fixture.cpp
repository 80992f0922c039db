/*
 * Resets the fake platform and then all program state, and moves what the program flushed into a
 * ScreenModel, failing the test when any of it was not understood.
 */
#include "test_fixture.h"

#include "program_state.h"
#include "terminal/terminal.h"

void reset_all_subsystems()
{
    fake_reset();
    reset_program_state();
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
