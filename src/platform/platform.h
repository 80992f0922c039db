#pragma once
// The only door to the operating system. Everything above platform/ reaches
// time, key bytes, output bytes, the terminal, the environment and files
// through these calls. The game binds them to the real terminal and file
// system (platform_linux.cpp); the unit tests bind them to a fake clock, a
// scripted key source, a captured output buffer and a table of files in
// memory (tests/support/fake_platform.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Monotonic milliseconds since an arbitrary origin; never goes back.
uint32_t platform_now_ms();

// Wall-clock seconds, used only to seed the piece generator.
uint32_t platform_calendar_seconds();

// Blocks until an input byte is waiting or limit_ms has passed; true when a
// byte is waiting. A limit of 0 only looks; WAIT_NO_LIMIT waits for input
// alone (a signal may still end it early). Uses no CPU while it waits.
bool platform_wait_input(int limit_ms);
constexpr int WAIT_NO_LIMIT = INT32_MAX;

// The next waiting input byte, or -1 when none is waiting. Never blocks.
int platform_read_byte();

// True once after the program came back from a stop (Ctrl+Z, whether or
// not it really stopped) or the terminal changed its size: the screen must
// be drawn again. platform_wait_input returns at once while one is waiting.
bool platform_take_screen_event();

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

// While the terminal is held, a hangup, an interrupt (Ctrl+C) or a
// termination ends the program at its next wait, within milliseconds, after
// words ran once in the program's own flow (to keep what would be lost); a
// second such signal, or one while words run, ends it at once. The terminal
// going away does the same. Null: those signals end the program at once.
void platform_set_last_words(void (*words)());

// Ends the program at once with the status. The registered exit handlers
// still run (they put the terminal back); nothing else is saved.
[[noreturn]] void platform_exit(int status);

// ---- Files -----------------------------------------------------------------
//
// Whole files by path, as bytes: a file is read at once and replaced at once,
// so no caller holds an open file.

// Only a regular file (links followed) is ever read or replaced through
// these calls: a device, a FIFO, a directory or a socket in its place is
// left alone, and no open() of one can block.

// What path names, links followed.
enum class FileKind { MISSING, REGULAR, OTHER };
FileKind platform_file_kind(const std::string& path);

// The file's bytes up to its end, a read error or limit, whichever comes
// first; nothing when it cannot be opened or is not a regular file.
std::optional<std::string> platform_read_file(const std::string& path, size_t limit);

// False when path names a file that this process may not write, that is
// not a regular file, or that cannot be looked at; true for a writable
// file and for a missing one, which a replace creates.
bool platform_file_writable(const std::string& path);

// Puts bytes in place of the file at path. A symbolic link is followed:
// the file it points to is replaced and the link stays. Normally a
// temporary file beside it, under the fixed name path + ".tmp", is written
// whole, synced and renamed over it, so the old file stays as it was
// whatever fails; a temporary file left by a save that was killed is
// overwritten, and a failed save removes its own. The new file keeps the
// old one's owner and permission bits; a new file gets 0644 under the
// umask. Where no temporary file can be made or given the old owner, or
// the rename is refused (a folder this process may not write, another
// user's file, something else under the temporary name), the file is
// rewritten in place so that a kill at any moment leaves the old text or
// the whole new one: first lengthened with line feeds to the new length,
// then overwritten in one write with the new bytes followed by line feeds
// up to the old length, then cut to the new length, with a sync after each
// step. Bytes meant for this must be text in which trailing empty lines
// mean nothing; one write is all or nothing under a kill for files of up
// to a page (4 KB). On a failure the old bytes are put back as far as the
// system lets them. False when the file was not replaced, also for
// anything but a regular file or a missing one. Callers hold the lock of
// platform_open_lock, so that no two processes use the temporary name at
// once. SIGXFSZ is ignored from the first call on, so that a file size
// limit fails a write as a full disk does.
bool platform_replace_file(const std::string& path, std::string_view bytes);

// The exclusive advisory lock for the file at path (links followed), as a
// handle that platform_try_lock takes and platform_unlock_file lets go and
// closes: a lock file path + ".lock" beside it, or, where that cannot be
// made or is not a plain regular file (a link, a folder, a FIFO), the
// folder that holds the file, which stays whatever the saves do to the
// files in it. -1 when neither can be opened. Never waits.
int platform_open_lock(const std::string& path);
// Takes the lock; false while another process holds it. Never waits.
bool platform_try_lock(int lock);
void platform_unlock_file(int lock);

// The names of the regular files in the folder at path, in no order; nothing
// when the folder cannot be read.
std::optional<std::vector<std::string>> platform_list_files(const std::string& path);

// Removes the file at path; false when it could not.
bool platform_remove_file(const std::string& path);

// Whether path names an existing regular file (links followed).
bool platform_file_exists(const std::string& path);

// The running program's own file as the system knows it (not the name it
// was started by), or nothing when it cannot be found.
std::optional<std::string> platform_executable_path();

// Creates the folder path and every missing folder above it, readable and
// writable by the owner only; true when the folder exists afterwards.
bool platform_make_directories(const std::string& path);

// Bytes that switch a terminal mode on and off (each at most 64 bytes),
// kept where the signal handlers reach them: `off` is written whenever the
// terminal is put back (raw mode off, a signal that ends or stops the
// program), `on` again when a stopped program continues.
void platform_set_terminal_mode(std::string_view on, std::string_view off);

// Raises the signal that the terminal raises when this byte is typed (its
// interrupt, quit and suspend characters); false when the byte raises none.
// For terminals that send these keys as sequences instead of the byte.
bool platform_signal_for_byte(uint8_t byte);
