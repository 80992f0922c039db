#pragma once
// The platform seam for unit tests: a clock that only moves when a test or a
// wait moves it, a script of key bytes that become readable at given times,
// and a buffer that captures every output byte.
//
// A wait that finds no byte jumps the clock to the first scripted byte within
// its limit, or by the whole limit, so "push these keys and run until the
// piece locks" is exact and instant.
//
// Files live in a table of path and bytes that starts empty; there are no
// folders. A replace puts the bytes in place whole or, where the test made
// it fail, leaves the old file as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

void fake_reset();  // time 1000, no keys, output, env, size or files; input a terminal
uint32_t fake_now();
void fake_advance(uint32_t ms);
void fake_push_keys(std::string_view bytes);                  // readable now
void fake_push_keys_at(uint32_t at_ms, std::string_view bytes); // readable from at_ms on
size_t fake_pending_keys();
// Screen events, in the order of their times: the program stopped at at_ms
// and continued stopped_ms later (a wait that reaches at_ms returns then),
// or the terminal takes a new size at at_ms.
void fake_stop_at(uint32_t at_ms, uint32_t stopped_ms);
void fake_resize_at(uint32_t at_ms, int columns, int lines);
const std::string& fake_output();
std::string fake_take_output();           // returns and clears the captured bytes
void fake_set_env(const char* name, const char* value);       // null value unsets
void fake_set_terminal_size(int columns, int lines);          // 0x0: no terminal
bool fake_raw_mode();                    // true between raw_mode_on and raw_mode_off; off writes the off bytes
const std::string& fake_signal_bytes();  // bytes platform_signal_for_byte raised a signal for
void fake_set_file(const std::string& path, std::string_view bytes);  // a writable file
std::optional<std::string> fake_file(const std::string& path);        // nothing: no such file
// The file stays readable, but this process may not write it. A replace
// still goes through, as rename() over a read-only file does.
void fake_set_read_only(const std::string& path);
// While fails is set, every replace of path fails, as with a full disk or a
// missing folder; the old file, if any, stays.
void fake_fail_replace(const std::string& path, bool fails);
void fake_set_input_terminal(bool is_terminal);  // standard input a terminal (true at reset)
void fake_set_erase_byte(int byte);      // the terminal's erase character (0x7F at reset)
const std::string& fake_error_output();  // what was written to standard error
