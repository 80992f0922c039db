#include "test_fixture.h"

#include "frame/clock.h"
#include "frame/frame.h"
#include "highscores/highscores.h"

void reset_all_subsystems()
{
    fake_reset();
    reset_clock();
    reset_frame();
    reset_highscores();
    clock_start();
}
