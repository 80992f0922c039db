#pragma once
// The millisecond clock. A time stamp is a cyclic millisecond count 1..10000
// (or that plus a multiple of 10000 when made against a reference); 0 is
// never a stamp, so 0 means "no time recorded". time_stamp(s) - s is the
// time elapsed since stamp s for any interval below 10 seconds.

#include <cstdint>

// Time enters once per wake-up: the clock is read when a wait or a sleep
// returns (clock_wake), and every time stamp until the next wake-up gives that
// moment. So what the rules do depends only on when the program woke, and a
// recorded game can be run again on a clock that is set (clock_set).
//
// Clock state: the monotonic reading taken by clock_start is tick 0.
struct ClockState {
    bool installed;         // between clock_start and clock_stop
    uint32_t origin_ms;     // platform reading at tick 0
    uint32_t woke_at;       // tick of the last wake-up
    bool set_by_caller;     // clock_set drives it: the platform clock is not read
};

inline ClockState clock_state{};

void reset_clock();
void clock_start();                     // tick count 0 from now on
void clock_stop();
void clock_wake();                      // a wait or a sleep returned: the time is taken now
void clock_set(uint32_t tick);          // the time is tick from now on, whatever the platform says
void clock_follow_platform();           // after clock_set: the platform's clock again, read now
int clock_lag_ms();                     // how long ago the last wake-up was, for sleeps that end on time
uint32_t tick_count();                  // milliseconds since clock_start at the last wake-up
int16_t time_stamp(int16_t reference);  // now, not smaller than reference
int16_t elapsed_since(int16_t stamp);   // milliseconds since stamp (below 10 s)
int16_t elapsed_between(int16_t from, int16_t to);   // from stamp from to stamp to (below 10 s)
void delay_ms(int ms);                  // waits at least ms milliseconds
uint32_t ticks_to_ms(uint32_t from, uint32_t to);  // 0 when to < from
