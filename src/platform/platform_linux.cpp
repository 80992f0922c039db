// The platform seam bound to a Linux terminal: standard input and output
// file descriptors, termios, poll() and CLOCK_MONOTONIC.

#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int INPUT_FD = 0;
constexpr int OUTPUT_FD = 1;

constexpr size_t MODE_BYTES = 32;

// Bytes of a terminal mode switch, NUL-terminated; empty when none is set.
using ModeBytes = char[MODE_BYTES];

// Terminal state shared with the signal handlers, so only plain values.
struct LinuxTerminal {
    termios saved;            // settings found at start, restored on every exit
    termios raw;              // settings the game runs with
    volatile sig_atomic_t active;  // 1 while the raw settings are in force
    bool input_closed;        // end of file seen on the input
    ModeBytes mode_on;        // switches the program's terminal mode on again after a stop
    ModeBytes mode_off;       // switches it off wherever the terminal is put back
};

LinuxTerminal linux_terminal{};

constexpr int FATAL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void write_all(const char* bytes, size_t count)
{
    while (count > 0) {
        ssize_t n = write(OUTPUT_FD, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

void write_mode(const ModeBytes& bytes)
{
    size_t length = 0;
    while (length < MODE_BYTES && bytes[length] != 0)
        ++length;
    write_all(bytes, length);
}

void copy_mode(ModeBytes& target, std::string_view bytes)
{
    size_t length = std::min(bytes.size(), MODE_BYTES - 1);
    bytes.copy(target, length);
    target[length] = 0;
}

void restore_saved_settings()
{
    if (!linux_terminal.active)
        return;
    write_mode(linux_terminal.mode_off);
    tcsetattr(INPUT_FD, TCSANOW, &linux_terminal.saved);
    linux_terminal.active = 0;
}

void set_handler(int signal_number, void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// Put the terminal back, then die of the signal as the shell expects.
void on_fatal_signal(int signal_number)
{
    if (linux_terminal.active) {
        restore_saved_settings();
        static const char reset[] = "\033[m\n";
        write_all(reset, sizeof reset - 1);
    }
    set_handler(signal_number, SIG_DFL);
    raise(signal_number);
}

void on_stop_signal(int)
{
    bool was_active = linux_terminal.active;
    restore_saved_settings();
    linux_terminal.active = was_active ? 2 : 0;  // 2: raw again on SIGCONT
    set_handler(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
}

void on_continue_signal(int)
{
    set_handler(SIGTSTP, on_stop_signal);
    if (linux_terminal.active == 2) {
        tcsetattr(INPUT_FD, TCSANOW, &linux_terminal.raw);
        write_mode(linux_terminal.mode_on);
        linux_terminal.active = 1;
    }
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
    if (limit_ms < 0)
        limit_ms = 0;
    if (linux_terminal.input_closed) {
        // Nothing will ever arrive; sleep out the limit instead of spinning.
        platform_sleep_ms(limit_ms);
        return false;
    }
    // Linux lets a poll timeout end late by a thousandth of its length, so a
    // 799 ms gravity wait would end almost 1 ms late: poll most of the time
    // first and the last millisecond or two on its own.
    uint32_t deadline = platform_now_ms() + static_cast<uint32_t>(limit_ms);
    int left = limit_ms;
    do {
        int slice = left > 2 ? left - left / 500 - 1 : left;
        pollfd input{INPUT_FD, POLLIN, 0};
        int ready = poll(&input, 1, slice);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        left = static_cast<int>(deadline - platform_now_ms());
    } while (left > 0);
    return false;
}

int platform_read_byte()
{
    if (linux_terminal.input_closed || !platform_wait_input(0))
        return -1;
    unsigned char byte = 0;
    ssize_t n = read(INPUT_FD, &byte, 1);
    if (n == 0)
        linux_terminal.input_closed = true;
    return n == 1 ? byte : -1;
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
    write_all(bytes.data(), bytes.size());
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

void platform_raw_mode_on()
{
    if (linux_terminal.active || tcgetattr(INPUT_FD, &linux_terminal.saved) != 0)
        return;
    linux_terminal.raw = linux_terminal.saved;
    // Keys one at a time and unechoed; signals stay on so Ctrl+C and
    // Ctrl+Z behave as in any other terminal program.
    linux_terminal.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    linux_terminal.raw.c_cc[VMIN] = 1;
    linux_terminal.raw.c_cc[VTIME] = 0;
    for (int signal_number : FATAL_SIGNALS)
        set_handler(signal_number, on_fatal_signal);
    set_handler(SIGTSTP, on_stop_signal);
    set_handler(SIGCONT, on_continue_signal);
    if (tcsetattr(INPUT_FD, TCSANOW, &linux_terminal.raw) == 0)
        linux_terminal.active = 1;
}

void platform_raw_mode_off()
{
    if (!linux_terminal.active)
        return;
    restore_saved_settings();
    for (int signal_number : FATAL_SIGNALS)
        set_handler(signal_number, SIG_DFL);
    set_handler(SIGTSTP, SIG_DFL);
    set_handler(SIGCONT, SIG_DFL);
}

void platform_set_terminal_mode(std::string_view on, std::string_view off)
{
    copy_mode(linux_terminal.mode_on, on);
    copy_mode(linux_terminal.mode_off, off);
}

bool platform_signal_for_byte(uint8_t byte)
{
    if (!linux_terminal.active || !(linux_terminal.saved.c_lflag & ISIG) || byte == _POSIX_VDISABLE)
        return false;
    const cc_t* chars = linux_terminal.saved.c_cc;
    int signal_number = byte == chars[VINTR] ? SIGINT : byte == chars[VQUIT] ? SIGQUIT
                      : byte == chars[VSUSP] ? SIGTSTP : 0;
    if (signal_number == 0)
        return false;
    raise(signal_number);
    return true;
}
