// The platform seam bound to a Linux terminal and file system: standard
// input and output file descriptors, termios, poll(), CLOCK_MONOTONIC, and
// files replaced through a temporary file and rename() or in place,
// under an advisory lock.

#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <array>
#include <iterator>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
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

// Set by a continue, a size change or a suspend that came back; the next
// key read turns it into a redraw of the current screen.
volatile sig_atomic_t screen_event_pending = 0;

// The handlers also write a byte here, which a wait polls for: a signal that
// comes just before poll() starts would otherwise not end that wait.
int screen_event_pipe[2] = {-1, -1};

void post_screen_event()
{
    int saved_errno = errno;
    screen_event_pending = 1;
    // A full pipe already holds a byte, which is all a wait needs.
    [[maybe_unused]] ssize_t written = write(screen_event_pipe[1], "!", 1);
    errno = saved_errno;
}

void drain_screen_event_pipe()
{
    char bytes[16];
    while (read(screen_event_pipe[0], bytes, sizeof bytes) > 0)
        continue;
}

// Every signal whose default action ends the process, with the real-time
// signals SIGRTMIN..SIGRTMAX; each of them first gives the terminal back.
constexpr int FATAL_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGXFSZ, SIGABRT,
                                 SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGTRAP, SIGSYS,  SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO, SIGPWR};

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

// A hangup, an interrupt or a termination that comes while last words are
// set is taken at the next wait instead, so that they are said in the
// program's own flow, where a file can be written; a second one, or one
// that comes while they are said, ends the program at once.
constexpr int DEFERRED_SIGNALS[] = {SIGHUP, SIGTERM, SIGINT};
volatile sig_atomic_t deferred_signal = 0;
void (*last_words)() = nullptr;

bool may_defer(int signal_number)
{
    return last_words && deferred_signal == 0 &&
           std::find(std::begin(DEFERRED_SIGNALS), std::end(DEFERRED_SIGNALS), signal_number) !=
               std::end(DEFERRED_SIGNALS);
}

// A program held up outside a wait (a lock, a slow disk) must still end.
constexpr unsigned LAST_WORDS_LIMIT_S = 2;

void on_last_words_timeout(int)
{
    die_of(deferred_signal);
}

void on_fatal_signal(int signal_number)
{
    if (!may_defer(signal_number))
        die_of(signal_number);
    int saved_errno = errno;
    deferred_signal = signal_number;
    set_handler(SIGALRM, on_last_words_timeout);
    alarm(LAST_WORDS_LIMIT_S);
    // Ends the wait the program sleeps in, as a screen event does.
    [[maybe_unused]] ssize_t written = write(screen_event_pipe[1], "!", 1);
    errno = saved_errno;
}

[[noreturn]] void die_after_last_words(int signal_number)
{
    if (void (*words)() = std::exchange(last_words, nullptr))
        words();
    die_of(signal_number);
}

void take_deferred_signal()
{
    if (deferred_signal != 0)
        die_after_last_words(deferred_signal);
}

// Whether this process's group is the terminal's foreground group; also
// true when the terminal cannot be asked (gone: the next read finds out).
bool in_foreground()
{
    pid_t foreground = tcgetpgrp(INPUT_FD);
    return foreground < 0 || foreground == getpgrp();
}

// The continue and every signal that ends the program, as one set.
sigset_t continue_or_end()
{
    sigset_t signals{};
    sigemptyset(&signals);
    sigaddset(&signals, SIGCONT);
    for (int signal_number : FATAL_SIGNALS)
        sigaddset(&signals, signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        sigaddset(&signals, signal_number);
    return signals;
}

// Continued in the background (`bg`, kill -CONT), the game leaves the
// terminal to its owner: it stops again as any background job that wants
// its terminal does (the shell says "Stopped (tty output)") until a continue
// finds it in the foreground (`fg`). Runs in a handler, where every signal is
// blocked: the continue that ends the stop stays pending and is taken here,
// and where the kernel drops the stop (a group with no job-control shell
// above it) the wait sleeps until one comes. A signal that ends the program
// ends it here, with the terminal left alone.
void wait_for_foreground()
{
    sigset_t awaited = continue_or_end();
    while (!in_foreground()) {
        set_signal_blocked(SIGTTOU, false);
        raise(SIGTTOU);
        set_signal_blocked(SIGTTOU, true);
        int signal_number = sigwaitinfo(&awaited, nullptr);
        if (signal_number > 0 && signal_number != SIGCONT)
            die_of(signal_number);
    }
}

// Takes the terminal back if a stop left it, and asks for a repaint; only
// once the game is in the foreground.
void come_back_from_stop()
{
    wait_for_foreground();
    if (linux_terminal.held == TERMINAL_STOPPED)
        take_terminal_again();
    post_screen_event();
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
    post_screen_event();
}

void set_game_handlers(void (*fatal)(int), void (*stop)(int), void (*resume)(int), void (*resize)(int))
{
    for (int signal_number : FATAL_SIGNALS)
        set_handler(signal_number, fatal);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        set_handler(signal_number, fatal);
    set_handler(SIGTSTP, stop);
    set_handler(SIGCONT, resume);
    set_handler(SIGWINCH, resize);
}

// The terminal went away (end of input, or a read error): end as after a
// hangup.
[[noreturn]] void input_lost()
{
    die_after_last_words(SIGHUP);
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
    // End of file, or an input that fails (a hung-up terminal): nothing more
    // will come, so the program ends as after a hangup instead of spinning.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
        input_lost();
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
    bool limited = limit_ms != WAIT_NO_LIMIT;
    int timer = limited ? deadline_timer() : -1;
    bool timed = timer >= 0 && arm_deadline(timer, limit_ms);
    pollfd fds[3] = {{INPUT_FD, POLLIN, 0}, {timed ? timer : -1, POLLIN, 0}, {screen_event_pipe[0], POLLIN, 0}};
    for (;;) {
        // Without a timer poll's own timeout serves, late by up to 0.1 %.
        int ready = poll(fds, 3, timed || !limited ? -1 : limit_ms);
        if (fds[2].revents != 0)
            drain_screen_event_pipe();   // the flag says the rest
        if (ready > 0)
            return fds[0].revents != 0;
        // A signal ends an untimed wait early, and one that asks for a
        // repaint ends any wait; the callers count the time.
        if (ready == 0 || errno != EINTR || !timed || screen_event_pending)
            return false;
    }
}

}  // namespace

bool platform_wait_input(int limit_ms)
{
    take_deferred_signal();
    if (input_buffered() || screen_event_pending)
        return true;
    if (limit_ms > 0 && linux_input.write_held)
        linux_input.write_held();
    bool waiting = false;
    if (limit_ms <= 0) {
        pollfd input{INPUT_FD, POLLIN, 0};
        waiting = poll(&input, 1, 0) > 0;
    } else {
        waiting = poll_until_deadline(limit_ms);
    }
    take_deferred_signal();
    if (waiting)
        read_waiting_bytes();
    return input_buffered() || screen_event_pending;
}

int platform_read_byte()
{
    // Only a byte counts here, not a screen event, so the read never blocks.
    if (!input_buffered()) {
        pollfd input{INPUT_FD, POLLIN, 0};
        if (poll(&input, 1, 0) > 0)
            read_waiting_bytes();
    }
    if (!input_buffered())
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
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR)
        take_deferred_signal();
}

void platform_set_last_words(void (*words)())
{
    last_words = words;
}

void platform_write(std::string_view bytes)
{
    write_all(OUTPUT_FD, bytes);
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
    if (screen_event_pipe[0] < 0 && pipe2(screen_event_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        screen_event_pipe[0] = screen_event_pipe[1] = -1;
    set_game_handlers(on_fatal_signal, on_stop_signal, on_continue_signal, on_size_change);
    take_terminal_again();
}

void platform_raw_mode_off()
{
    if (linux_terminal.held == TERMINAL_FREE)
        return;
    // A stop or a continue in the middle would take the terminal again
    // behind the restore; held back, a stop stops the program after it.
    sigset_t job_control{};
    sigemptyset(&job_control);
    for (int signal_number : {SIGTSTP, SIGCONT, SIGTTIN, SIGTTOU, SIGWINCH})
        sigaddset(&job_control, signal_number);
    sigset_t before{};
    sigprocmask(SIG_BLOCK, &job_control, &before);
    leave_terminal_as_found();
    set_game_handlers(SIG_DFL, SIG_DFL, SIG_DFL, SIG_DFL);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// ---- Files -----------------------------------------------------------------

namespace {

constexpr mode_t NEW_FILE_MODE = 0644;
constexpr mode_t NEW_DIRECTORY_MODE = 0700;
// Every user who may save the file may open its lock file, whatever the
// umask of the one who made it; a lock needs only reading.
constexpr mode_t LOCK_FILE_MODE = 0644;
constexpr size_t READ_CHUNK = 16 * 1024;
constexpr int MAX_LINK_DEPTH = 40;  // as the kernel's own limit
constexpr std::string_view TEMP_SUFFIX = ".tmp";
constexpr std::string_view LOCK_SUFFIX = ".lock";

enum class TempResult { REPLACED, WRITE_FAILED, REFUSED };

// The folder part of a path with its "/", empty for a bare name.
std::string directory_of(const std::string& path)
{
    return path.substr(0, path.rfind('/') + 1);
}

// The file a path finally names: symbolic links followed, also to a file
// that does not exist yet.
std::string link_target(const std::string& path)
{
    std::string target = path;
    for (int depth = 0; depth < MAX_LINK_DEPTH; ++depth) {
        char link[PATH_MAX];
        ssize_t n = readlink(target.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) == sizeof link)
            return target;
        std::string next(link, static_cast<size_t>(n));
        target = next.front() == '/' ? next : directory_of(target) + next;
    }
    return target;
}

// The permissions a new file gets under the umask.
mode_t new_file_mode()
{
    mode_t mask = umask(0);
    umask(mask);
    return NEW_FILE_MODE & ~mask;
}

// Gives the open temporary file the owner, group and permissions of the
// file it replaces (the owner first: a change of owner clears the set-ID
// bits).
bool take_owner_and_mode(int fd, const std::string& target)
{
    struct stat old{};
    if (stat(target.c_str(), &old) != 0)
        return fchmod(fd, new_file_mode()) == 0;
    struct stat temp{};
    if (fstat(fd, &temp) != 0)
        return false;
    bool same_owner = temp.st_uid == old.st_uid && temp.st_gid == old.st_gid;
    if (!same_owner && fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

bool write_from_start(int fd, std::string_view bytes)
{
    return lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, bytes);
}

// The atomic way: a temporary file written whole, then renamed over the
// target. REFUSED when this way cannot be taken at all.
TempResult replace_through_temp(const std::string& target, std::string_view bytes)
{
    std::string temp = target + std::string(TEMP_SUFFIX);
    unlink(temp.c_str());  // left by a save that was killed
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return TempResult::REFUSED;
    if (!take_owner_and_mode(fd, target)) {
        close(fd);
        unlink(temp.c_str());
        return TempResult::REFUSED;
    }
    bool written = write_all(fd, bytes) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && std::rename(temp.c_str(), target.c_str()) == 0)
        return TempResult::REPLACED;
    unlink(temp.c_str());
    // A full disk would fail in place as well and only risk the old file;
    // a refused rename (a file mounted on its own) may still be written.
    return written ? TempResult::REFUSED : TempResult::WRITE_FAILED;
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

bool rewrite_open_file(int fd, std::string_view bytes)
{
    return write_from_start(fd, bytes) && fsync(fd) == 0 &&
           ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
}

// For a file whose folder this process may not write: the same inode
// rewritten. The old bytes are kept in memory to be put back should a step
// fail; the part a failed write could not reach was never overwritten.
bool rewrite_in_place(const std::string& target, std::string_view bytes)
{
    int fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string old = read_up_to(fd, SIZE_MAX);
    bool written = rewrite_open_file(fd, bytes);
    if (!written)
        rewrite_open_file(fd, old);
    bool closed = close(fd) == 0;
    return written && closed;
}

// Opens the lock file beside target, or target itself where no lock file
// can be made (a folder this process may not write, where saves rewrite
// the file in place and it stays the same file).
int open_lock_file(const std::string& target)
{
    std::string lock_path = target + std::string(LOCK_SUFFIX);
    int fd = open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, LOCK_FILE_MODE);
    if (fd >= 0) {
        fchmod(fd, LOCK_FILE_MODE);  // refused, harmlessly, on another user's lock file
        return fd;
    }
    return open(target.c_str(), O_RDONLY | O_CLOEXEC);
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
    std::string target = link_target(path);
    TempResult result = replace_through_temp(target, bytes);
    if (result == TempResult::REFUSED)
        return rewrite_in_place(target, bytes);
    return result == TempResult::REPLACED;
}

int platform_lock_file(const std::string& path)
{
    int fd = open_lock_file(link_target(path));
    if (fd < 0)
        return -1;
    int locked;
    do
        locked = flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked == 0)
        return fd;
    close(fd);
    return -1;
}

void platform_unlock_file(int lock)
{
    if (lock >= 0)
        close(lock);  // closing lets the lock go
}

std::optional<std::vector<std::string>> platform_list_files(const std::string& path)
{
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder))
        if (entry->d_type == DT_REG)
            names.emplace_back(entry->d_name);
    closedir(folder);
    return names;
}

bool platform_remove_file(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

bool platform_file_exists(const std::string& path)
{
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::string> platform_executable_path()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || static_cast<size_t>(n) == sizeof path)
        return std::nullopt;
    return std::string(path, static_cast<size_t>(n));
}

bool platform_make_directories(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        struct stat status{};
        bool exists = stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        if (!exists && mkdir(folder.c_str(), NEW_DIRECTORY_MODE) != 0)
            return false;
        if (slash == std::string::npos)
            return true;
    }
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
