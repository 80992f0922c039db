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

// Output that the layers above hold back reaches the terminal before the
// program blocks: every wait for input with a limit above 0 and every sleep
// first calls write_held (when set; null unties it).
void platform_tie_output(void (*write_held)());

// The terminal's size in character cells; false when it cannot be asked.
bool platform_terminal_size(int& columns, int& lines);

// An environment variable, or null when it is not set.
const char* platform_env(const char* name);

// Switches the terminal to single unechoed key presses and installs the
// signal handlers that put it back; platform_raw_mode_off undoes both.
void platform_raw_mode_on();
void platform_raw_mode_off();
