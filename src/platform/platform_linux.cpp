// The platform seam bound to a Linux terminal and file system: standard
// input and output file descriptors, termios, poll(), CLOCK_MONOTONIC, and
// files replaced through a temporary file and rename().

#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

void write_mode(const ModeBytes& bytes)
{
    size_t length = 0;
    while (length < MODE_BYTES && bytes[length] != 0)
        ++length;
    write_all(OUTPUT_FD, std::string_view(bytes, length));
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
        write_all(OUTPUT_FD, "\033[m\n");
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
