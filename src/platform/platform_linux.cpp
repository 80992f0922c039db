// The platform seam bound to a Linux terminal: standard input and output
// file descriptors, termios, poll() and CLOCK_MONOTONIC.

#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <array>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int INPUT_FD = 0;
constexpr int OUTPUT_FD = 1;

// Terminal state shared with the signal handlers, so only plain values.
struct LinuxTerminal {
    termios saved;            // settings found at start, restored on every exit
    termios raw;              // settings the game runs with
    volatile sig_atomic_t active;  // 1 while the raw settings are in force
    bool input_closed;        // end of file seen on the input
};

LinuxTerminal linux_terminal{};

constexpr size_t INPUT_CAPACITY = 256;

// Input bytes come in with one read() of all that are waiting and are handed
// out one by one from here. A wait with a limit sleeps in one poll() on the
// input and a timer armed for the deadline: poll's own timeout may end a
// thousandth of its length late, a timer does not.
struct LinuxInput {
    std::array<unsigned char, INPUT_CAPACITY> bytes;
    size_t start;             // next byte to hand out
    size_t end;               // one past the last byte read
    int timer_fd;             // -1 until the first wait; -2 when none can be had
    void (*write_held)();     // output to send before blocking
};

LinuxInput linux_input{{}, 0, 0, -1, nullptr};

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

void restore_saved_settings()
{
    if (!linux_terminal.active)
        return;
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

namespace {

bool input_buffered()
{
    return linux_input.start < linux_input.end;
}

// One read() of whatever is waiting (the caller knows something is).
void read_waiting_bytes()
{
    ssize_t n = read(INPUT_FD, linux_input.bytes.data(), linux_input.bytes.size());
    // End of file, or an input that keeps failing (a hung-up terminal):
    // nothing more will come, and polling it again would only spin.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
        linux_terminal.input_closed = true;
    linux_input.start = 0;
    linux_input.end = n > 0 ? static_cast<size_t>(n) : 0;
}

int deadline_timer()
{
    if (linux_input.timer_fd == -1) {
        int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
        linux_input.timer_fd = fd >= 0 ? fd : -2;
    }
    return linux_input.timer_fd;
}

// Arms the timer for the millisecond boundary limit_ms from now on the clock
// platform_now_ms reads, so the wait ends exactly when that clock gets there.
bool arm_deadline(int timer, int limit_ms)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long deadline_ms = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + limit_ms;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(deadline_ms / 1000);
    when.it_value.tv_nsec = static_cast<long>(deadline_ms % 1000) * 1000000L;
    return timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

// Blocks in one poll() until input is waiting (true) or the deadline passed.
bool poll_until_deadline(int limit_ms)
{
    int timer = deadline_timer();
    bool timed = timer >= 0 && arm_deadline(timer, limit_ms);
    pollfd fds[2] = {{INPUT_FD, POLLIN, 0}, {timed ? timer : -1, POLLIN, 0}};
    for (;;) {
        // Without a timer poll's own timeout serves, late by up to 0.1 %.
        int ready = poll(fds, 2, timed ? -1 : limit_ms);
        if (ready > 0)
            return fds[0].revents != 0;
        // A signal ends an untimed wait early; the callers count the time.
        if (ready == 0 || errno != EINTR || !timed)
            return false;
    }
}

}  // namespace

bool platform_wait_input(int limit_ms)
{
    if (input_buffered())
        return true;
    if (limit_ms > 0 && linux_input.write_held)
        linux_input.write_held();
    if (linux_terminal.input_closed) {
        // Nothing will ever arrive; sleep out the limit instead of spinning.
        platform_sleep_ms(limit_ms);
        return false;
    }
    bool waiting = false;
    if (limit_ms <= 0) {
        pollfd input{INPUT_FD, POLLIN, 0};
        waiting = poll(&input, 1, 0) > 0;
    } else {
        waiting = poll_until_deadline(limit_ms);
    }
    if (waiting)
        read_waiting_bytes();
    return input_buffered();
}

int platform_read_byte()
{
    if (!platform_wait_input(0))
        return -1;
    return linux_input.bytes[linux_input.start++];
}

void platform_sleep_ms(int ms)
{
    if (ms <= 0)
        return;
    if (linux_input.write_held)
        linux_input.write_held();
    timespec rest{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

void platform_write(std::string_view bytes)
{
    write_all(bytes.data(), bytes.size());
}

void platform_tie_output(void (*write_held)())
{
    linux_input.write_held = write_held;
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
