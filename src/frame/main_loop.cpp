#include "frame/frame.h"

#include "frame/clock.h"

#include <cstdlib>

void reset_frame()
{
    menu_mode = 1;
}

void release_at_exit()
{
    clock_stop();
}

int blokfall_main(int, char**)
{
    clock_start();
    atexit(release_at_exit);
    return 0;
}
