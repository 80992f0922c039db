/*
 * Keeps a millisecond clock in the shared clock_state that moves only at wake-ups. clock_start
 * takes the platform reading as tick 0, and clock_wake (run by delay_ms and clock_follow_platform)
 * stores the ticks elapsed since then. tick_count and the stamps read that stored tick, and
 * clock_set pins it and stops platform reads until clock_follow_platform.
 */
#include "clock/clock.h"

#include "platform/platform.h"

void reset_clock()
{
    clock_state = ClockState{};
}

void clock_start()
{
    if (clock_state.installed)
        return;
    clock_state.installed = true;
    clock_state.origin_ms = platform_now_ms();
    clock_state.woke_at = 0;
}

void clock_wake()
{
    if (clock_state.installed && !clock_state.set_by_caller)
        clock_state.woke_at = platform_now_ms() - clock_state.origin_ms;
}

void clock_set(uint32_t tick)
{
    clock_state.set_by_caller = true;
    clock_state.woke_at = tick;
}

void clock_follow_platform()
{
    clock_state.set_by_caller = false;
    clock_wake();
}

int clock_lag_ms()
{
    if (!clock_state.installed || clock_state.set_by_caller)
        return 0;
    return static_cast<int>(platform_now_ms() - clock_state.origin_ms - clock_state.woke_at);
}

void clock_stop()
{
    clock_state.installed = false;
}

uint32_t tick_count()
{
    if (!clock_state.installed)
        return 0;
    return clock_state.woke_at;
}

uint32_t ticks_to_ms(uint32_t from, uint32_t to)
{
    return to < from ? 0 : to - from;
}

int16_t time_stamp(int16_t reference)
{
    // Tick 23456 gives 3456 + 1 = 3457; against reference 9000 the loop lifts it to 13457.
    int t = static_cast<int>(ticks_to_ms(0, tick_count()) % 10000) + 1;
    while (t < reference)
        t += 10000;
    return static_cast<int16_t>(t);
}

int16_t elapsed_since(int16_t stamp)
{
    return elapsed_between(stamp, time_stamp(0));
}

int16_t elapsed_between(int16_t from, int16_t to)
{
    int t = to;
    while (t < from)
        t += 10000;
    return static_cast<int16_t>(t - from);
}

void delay_ms(int ms)
{
    platform_sleep_ms(ms);
    clock_wake();
}
