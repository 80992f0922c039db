#pragma once
// The only door to the operating system. Everything above platform/ reaches
// time, key bytes, output bytes, the terminal and the environment through
// these calls. The game binds them to the real terminal (platform_linux.cpp);
// the unit tests bind them to a fake clock, a scripted key source and a
// captured output buffer (tests/support/fake_platform.cpp).

#include <cstdint>
#include <string_view>

// Monotonic milliseconds since an arbitrary origin; never goes back.
uint32_t platform_now_ms();

// Wall-clock seconds, used only to seed the piece generator.
uint32_t platform_calendar_seconds();

// Blocks until an input byte is waiting or limit_ms has passed; true when a
// byte is waiting. A limit of 0 only looks. Uses no CPU while it waits.
bool platform_wait_input(int limit_ms);

// The next waiting input byte, or -1 when none is waiting. Never blocks.
int platform_read_byte();

// Sleeps at least ms milliseconds whatever arrives on the input.
void platform_sleep_ms(int ms);

// Writes all bytes to the terminal.
void platform_write(std::string_view bytes);

// The terminal's size in character cells; false when it cannot be asked.
bool platform_terminal_size(int& columns, int& lines);

// An environment variable, or null when it is not set.
const char* platform_env(const char* name);

// Standard error, for the one message that has no screen to go to.
void platform_write_error(std::string_view bytes);

// Whether standard input is a terminal the game can read keys from.
bool platform_input_is_terminal();

// The terminal's erase character as found by platform_raw_mode_on (the
// byte its Backspace key sends); -1 before.
int platform_erase_byte();

// Takes the terminal: single unechoed key presses without flow control,
// then enter_bytes written. Until platform_raw_mode_off, every way out
// (a fatal signal, input gone) first leaves the terminal as found: the
// settings restored and leave_bytes written; Ctrl+Z leaves it the same way
// and SIGCONT takes it again. The end of input or a read error ends the
// program as a hangup does.
void platform_raw_mode_on(std::string_view enter_bytes, std::string_view leave_bytes);
// Leaves the terminal as found and stops watching the signals.
void platform_raw_mode_off();
