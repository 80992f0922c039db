#pragma once
// The platform seam for unit tests: a clock that only moves when a test or a
// wait moves it, a script of key bytes that become readable at given times,
// and a buffer that captures every output byte.
//
// A wait that finds no byte jumps the clock to the first scripted byte within
// its limit, or by the whole limit, so "push these keys and run until the
// piece locks" is exact and instant. As on the real terminal, output the
// terminal layer holds back goes out at every wait and sleep that may block.
//
// Files live in a table of path and bytes that starts empty; there are no
// folders. A replace puts the bytes in place whole or, where the test made
// it fail, leaves the old file as it was. Reads, replaces, locks (each a new
// handle, never held against anyone) and folders made are logged in order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

void fake_reset();  // time 1000, no keys, output, env, size or files; input a terminal
uint32_t fake_now();
void fake_advance(uint32_t ms);
void fake_push_keys(std::string_view bytes);                  // readable now
void fake_push_keys_at(uint32_t at_ms, std::string_view bytes); // readable from at_ms on
size_t fake_pending_keys();
// Every wait that runs out from now on wakes ms after its limit, as on a busy
// machine (0 at reset).
void fake_set_oversleep(uint32_t ms);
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
// Something that is not a regular file (a FIFO, a device) stands at path:
// it cannot be read, written or replaced.
void fake_set_not_regular(const std::string& path);
// Another process holds the lock of platform_open_lock until the fake clock
// reaches at_ms; or no lock can be opened at all.
void fake_hold_lock_until(uint32_t at_ms);
void fake_set_lock_unavailable(bool unavailable);
// While fails is set, every replace of path fails, as with a full disk or a
// missing folder; the old file, if any, stays.
void fake_fail_replace(const std::string& path, bool fails);
void fake_set_input_terminal(bool is_terminal);  // standard input a terminal (true at reset)
void fake_set_erase_byte(int byte);      // the terminal's erase character (0x7F at reset)
const std::string& fake_error_output();  // what was written to standard error
void fake_set_executable(const std::string& path);  // the program's own path (none at reset)
// "read PATH", "replace PATH", "lock PATH", "unlock HANDLE", "mkdir PATH".
const std::vector<std::string>& fake_file_log();

// For sessions of the whole program: from end_ms on, a wait or sleep with no
// key left ends the session by throwing FakeSessionOver. Every wait and sleep
// that may block records how much output there was (after the held output
// went out), so two runs can be compared at the same moments.
struct FakeSessionOver {};
struct FakeWaitMark {
    uint32_t at_ms;
    size_t output_size;
};
void fake_end_session_at(uint32_t end_ms);
const std::vector<FakeWaitMark>& fake_wait_marks();

// From now on until the next reset, platform_exit throws FakeExit with its
// status instead of ending the process, for a fuzz run that goes on.
struct FakeExit {
    int status;
};
void fake_throw_at_exit();
