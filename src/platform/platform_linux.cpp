// The platform seam bound to a Linux terminal and file system: standard
// input and output file descriptors, termios, poll(), CLOCK_MONOTONIC, and
// files replaced through a temporary file and rename().

#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int INPUT_FD = 0;
constexpr int OUTPUT_FD = 1;
constexpr int ERROR_FD = 2;

constexpr size_t CONTROL_BYTES_CAPACITY = 64;

// Bytes the terminal layer hands over for taking and leaving the terminal,
// kept in a fixed buffer so a signal handler can write them.
struct ControlBytes {
    char bytes[CONTROL_BYTES_CAPACITY];
    size_t length;
};

enum TerminalHeld : sig_atomic_t {
    TERMINAL_FREE = 0,     // the settings found at start are in force
    TERMINAL_HELD = 1,     // the game's settings and screen are in force
    TERMINAL_STOPPED = 2,  // left for Ctrl+Z; taken again on SIGCONT
};

// Terminal state shared with the signal handlers, so only plain values.
struct LinuxTerminal {
    termios saved;            // settings found at start, restored on every exit
    termios raw;              // settings the game runs with
    ControlBytes enter;       // written when the game takes the terminal
    ControlBytes leave;       // written when it leaves it, undoing enter
    int erase_byte = -1;      // the erase character (VERASE) found at start
    volatile sig_atomic_t held;  // a TerminalHeld
    ControlBytes mode_on;     // an extra mode (key events) switched on after enter
    ControlBytes mode_off;    // and off before leave
};

LinuxTerminal linux_terminal{};

// Set by a continue, a size change or a suspend that came back; the next
// key read turns it into a redraw of the current screen.
volatile sig_atomic_t screen_event_pending = 0;

// Every signal whose default action ends the process; each of them first
// gives the terminal back.
constexpr int FATAL_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGXFSZ,
                                 SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};

// Writes all bytes to fd, going on after a short write; false on an error.
bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void keep_control_bytes(ControlBytes& kept, std::string_view bytes)
{
    kept.length = std::min(bytes.size(), CONTROL_BYTES_CAPACITY);
    memcpy(kept.bytes, bytes.data(), kept.length);
}

void write_control_bytes(const ControlBytes& kept)
{
    write_all(OUTPUT_FD, std::string_view(kept.bytes, kept.length));
}

// Leaves the terminal as found: settings, screen and cursor. Safe in a
// signal handler. The settings go back before the bytes are written: a
// write into a closed pipe raises SIGPIPE, whose handler comes here again.
void leave_terminal_as_found()
{
    if (linux_terminal.held != TERMINAL_HELD)
        return;
    tcsetattr(INPUT_FD, TCSANOW, &linux_terminal.saved);
    write_control_bytes(linux_terminal.mode_off);
    write_control_bytes(linux_terminal.leave);
    linux_terminal.held = TERMINAL_FREE;
}

// Takes the terminal again after leave_terminal_as_found. Safe in a signal
// handler. Held before the bytes go out, so a SIGPIPE from them restores.
void take_terminal_again()
{
    tcsetattr(INPUT_FD, TCSANOW, &linux_terminal.raw);
    linux_terminal.held = TERMINAL_HELD;
    write_control_bytes(linux_terminal.enter);
    write_control_bytes(linux_terminal.mode_on);
}

// A crash from a stack overflow still finds stack for its handler here.
constexpr size_t SIGNAL_STACK_BYTES = 64 * 1024;
alignas(16) char signal_stack[SIGNAL_STACK_BYTES];

void use_signal_stack()
{
    stack_t stack{};
    stack.ss_sp = signal_stack;
    stack.ss_size = sizeof signal_stack;
    sigaltstack(&stack, nullptr);
}

void set_handler(int signal_number, void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    action.sa_flags = SA_ONSTACK;
    // No other signal may cut into a handler half-way through the restore.
    sigfillset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void set_signal_blocked(int signal_number, bool blocked)
{
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &only, nullptr);
}

// Gives the terminal back, then ends as the signal's default action does,
// so the shell sees the real cause. The handler of every fatal signal.
[[noreturn]] void die_of(int signal_number)
{
    leave_terminal_as_found();
    set_handler(signal_number, SIG_DFL);
    raise(signal_number);
    set_signal_blocked(signal_number, false);
    _exit(128 + signal_number);  // not reached while the default action ends the process
}

// Takes the terminal back if a stop left it, and asks for a repaint.
void come_back_from_stop()
{
    if (linux_terminal.held == TERMINAL_STOPPED)
        take_terminal_again();
    screen_event_pending = 1;
}

void on_stop_signal(int)
{
    bool was_held = linux_terminal.held == TERMINAL_HELD;
    leave_terminal_as_found();
    if (was_held)
        linux_terminal.held = TERMINAL_STOPPED;
    // The stop happens inside raise. Without a job-control shell above us
    // (an orphaned process group) the kernel drops it and raise returns at
    // once; either way the game takes its terminal back here.
    set_handler(SIGTSTP, SIG_DFL);
    set_signal_blocked(SIGTSTP, false);
    raise(SIGTSTP);
    set_signal_blocked(SIGTSTP, true);
    set_handler(SIGTSTP, on_stop_signal);
    come_back_from_stop();
}

// Also reached when another process sent the stop (SIGSTOP, which no
// handler sees); the screen was left as it was, so only the repaint is due.
void on_continue_signal(int)
{
    come_back_from_stop();
}

void on_size_change(int)
{
    screen_event_pending = 1;
}

void set_game_handlers(void (*fatal)(int), void (*stop)(int), void (*resume)(int), void (*resize)(int))
{
    for (int signal_number : FATAL_SIGNALS)
        set_handler(signal_number, fatal);
    set_handler(SIGTSTP, stop);
    set_handler(SIGCONT, resume);
    set_handler(SIGWINCH, resize);
}

// The terminal went away (end of input, or a read error): end as after a
// hangup.
[[noreturn]] void input_lost()
{
    die_of(SIGHUP);
}

}  // namespace

uint32_t platform_now_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

uint32_t platform_calendar_seconds()
{
    return static_cast<uint32_t>(time(nullptr));
}

bool platform_wait_input(int limit_ms)
{
    if (screen_event_pending)
        return true;
    if (limit_ms < 0)
        limit_ms = 0;
    // Linux lets a poll timeout end late by a thousandth of its length, so a
    // 799 ms gravity wait would end almost 1 ms late: poll most of the time
    // first and the last millisecond or two on its own.
    uint32_t deadline = platform_now_ms() + static_cast<uint32_t>(limit_ms);
    int left = limit_ms;
    do {
        int slice = left > 2 ? left - left / 500 - 1 : left;
        pollfd input{INPUT_FD, POLLIN, 0};
        // A hangup or a bad descriptor counts as waiting input too: the read
        // finds out and ends the program rather than polling on forever.
        int ready = poll(&input, 1, slice);
        if (ready > 0 || screen_event_pending)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        left = static_cast<int>(deadline - platform_now_ms());
    } while (left > 0);
    return false;
}

int platform_read_byte()
{
    // Only a byte counts here, not a screen event, or the read would block.
    pollfd input{INPUT_FD, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0)
        return -1;
    unsigned char byte = 0;
    ssize_t n = read(INPUT_FD, &byte, 1);
    if (n == 1)
        return byte;
    if (n == 0 || (errno != EINTR && errno != EAGAIN))
        input_lost();
    return -1;
}

void platform_sleep_ms(int ms)
{
    if (ms <= 0)
        return;
    timespec rest{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

void platform_write(std::string_view bytes)
{
    write_all(OUTPUT_FD, bytes);
}

bool platform_terminal_size(int& columns, int& lines)
{
    winsize size{};
    if (ioctl(OUTPUT_FD, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return false;
    columns = size.ws_col;
    lines = size.ws_row;
    return true;
}

const char* platform_env(const char* name)
{
    return getenv(name);
}

void platform_write_error(std::string_view bytes)
{
    ssize_t ignored = write(ERROR_FD, bytes.data(), bytes.size());
    (void)ignored;  // nowhere left to report a failed report
}

bool platform_input_is_terminal()
{
    return isatty(INPUT_FD) != 0;
}

int platform_erase_byte()
{
    return linux_terminal.erase_byte;
}

void platform_raw_mode_on(std::string_view enter_bytes, std::string_view leave_bytes)
{
    if (linux_terminal.held != TERMINAL_FREE || tcgetattr(INPUT_FD, &linux_terminal.saved) != 0)
        return;
    linux_terminal.erase_byte = linux_terminal.saved.c_cc[VERASE];
    linux_terminal.raw = linux_terminal.saved;
    // Keys one at a time and unechoed; signals stay on so Ctrl+C and
    // Ctrl+Z behave as in any other terminal program. Without IXON, Ctrl+S
    // no longer freezes the picture while the pieces keep falling.
    linux_terminal.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    linux_terminal.raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    linux_terminal.raw.c_cc[VMIN] = 1;
    linux_terminal.raw.c_cc[VTIME] = 0;
    keep_control_bytes(linux_terminal.enter, enter_bytes);
    keep_control_bytes(linux_terminal.leave, leave_bytes);
    use_signal_stack();
    set_game_handlers(die_of, on_stop_signal, on_continue_signal, on_size_change);
    take_terminal_again();
}

void platform_raw_mode_off()
{
    if (linux_terminal.held == TERMINAL_FREE)
        return;
    leave_terminal_as_found();
    set_game_handlers(SIG_DFL, SIG_DFL, SIG_DFL, SIG_DFL);
}

// ---- Files -----------------------------------------------------------------

namespace {

constexpr mode_t NEW_FILE_MODE = 0644;
constexpr size_t READ_CHUNK = 16 * 1024;

// The old file's permissions, or those a new file gets under the umask.
mode_t file_mode(const std::string& path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) == 0)
        return status.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return NEW_FILE_MODE & ~mask;
}

bool fill_temp_file(int fd, const std::string& path, std::string_view bytes)
{
    return fchmod(fd, file_mode(path)) == 0 && write_all(fd, bytes) && fsync(fd) == 0;
}

// The bytes up to the end of the file, a read error or limit, whichever
// comes first.
std::string read_up_to(int fd, size_t limit)
{
    std::string contents;
    char chunk[READ_CHUNK];
    while (contents.size() < limit) {
        ssize_t n = read(fd, chunk, std::min(sizeof chunk, limit - contents.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        contents.append(chunk, static_cast<size_t>(n));
    }
    return contents;
}

}  // namespace

std::optional<std::string> platform_read_file(const std::string& path, size_t limit)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string contents = read_up_to(fd, limit);
    close(fd);
    return contents;
}

bool platform_file_writable(const std::string& path)
{
    return access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

bool platform_replace_file(const std::string& path, std::string_view bytes)
{
    std::string temp_path = path + ".tmpXXXXXX";
    int fd = mkstemp(temp_path.data());
    if (fd < 0)
        return false;
    bool written = fill_temp_file(fd, path, bytes);
    written = close(fd) == 0 && written;
    if (written && std::rename(temp_path.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp_path.c_str());
    return false;
}

void platform_exit(int status)
{
    std::exit(status);
}

void platform_set_terminal_mode(std::string_view on, std::string_view off)
{
    keep_control_bytes(linux_terminal.mode_on, on);
    keep_control_bytes(linux_terminal.mode_off, off);
}

bool platform_signal_for_byte(uint8_t byte)
{
    if (linux_terminal.held != TERMINAL_HELD || !(linux_terminal.saved.c_lflag & ISIG) || byte == _POSIX_VDISABLE)
        return false;
    const cc_t* chars = linux_terminal.saved.c_cc;
    int signal_number = byte == chars[VINTR] ? SIGINT : byte == chars[VQUIT] ? SIGQUIT
                      : byte == chars[VSUSP] ? SIGTSTP : 0;
    if (signal_number == 0)
        return false;
    raise(signal_number);
    return true;
}

bool platform_take_screen_event()
{
    if (!screen_event_pending)
        return false;
    screen_event_pending = 0;
    return true;
}
