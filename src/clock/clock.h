#pragma once
// The millisecond clock. A time stamp is a cyclic millisecond count 1..10000
// (or that plus a multiple of 10000 when made against a reference); 0 is
// never a stamp, so 0 means "no time recorded". time_stamp(s) - s is the
// time elapsed since stamp s for any interval below 10 seconds.

#include <cstdint>

// Clock state: the monotonic reading taken by clock_start is tick 0.
struct ClockState {
    bool installed;         // between clock_start and clock_stop
    uint32_t origin_ms;     // platform reading at tick 0
};

inline ClockState clock_state{};

void reset_clock();
void clock_start();                     // tick count 0 from now on
void clock_stop();
uint32_t tick_count();                  // milliseconds since clock_start
int16_t time_stamp(int16_t reference);  // now, not smaller than reference
int16_t elapsed_since(int16_t stamp);   // milliseconds since stamp (below 10 s)
void delay_ms(int ms);                  // waits at least ms milliseconds
uint32_t ticks_to_ms(uint32_t from, uint32_t to);  // 0 when to < from
