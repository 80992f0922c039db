#pragma once
// The platform seam for unit tests: a clock that only moves when a test or a
// wait moves it, a script of key bytes that become readable at given times,
// and a buffer that captures every output byte.
//
// A wait that finds no byte jumps the clock to the first scripted byte within
// its limit, or by the whole limit, so "push these keys and run until the
// piece locks" is exact and instant. As on the real terminal, output the
// terminal layer holds back goes out at every wait and sleep that may block.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

void fake_reset();                       // time 1000, no keys, no output, no env, no size
uint32_t fake_now();
void fake_advance(uint32_t ms);
void fake_push_keys(std::string_view bytes);                  // readable now
void fake_push_keys_at(uint32_t at_ms, std::string_view bytes); // readable from at_ms on
size_t fake_pending_keys();
const std::string& fake_output();
std::string fake_take_output();           // returns and clears the captured bytes
void fake_set_env(const char* name, const char* value);       // null value unsets
void fake_set_terminal_size(int columns, int lines);          // 0x0: no terminal
bool fake_raw_mode();                    // true between raw_mode_on and raw_mode_off

// For sessions of the whole program: from stop_ms on, a wait or sleep with no
// key left ends the session by throwing FakeSessionOver. Every wait and sleep
// that may block records how much output there was (after the held output
// went out), so two runs can be compared at the same moments.
struct FakeSessionOver {};
struct FakeWaitMark {
    uint32_t at_ms;
    size_t output_size;
};
void fake_stop_at(uint32_t stop_ms);
const std::vector<FakeWaitMark>& fake_wait_marks();
