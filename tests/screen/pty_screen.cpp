/*
 * Runs the program under a pseudo-terminal and keeps a libvterm emulator in step with what it
 * writes, so tests can read cells, colours and attributes, send keys and signals, and wait for
 * text, for a quiet spell or for the exit. Output is read only inside pump, which every wait_*
 * method calls, so the emulated screen advances only while a test waits. Registered queries are
 * answered from the raw byte log before libvterm sees the same bytes. ProgramDir owns a temporary
 * directory holding a symlink to the binary and the configuration file. run_command runs a
 * separate command whose standard output and error are collected through pipes.
 */
#include "screen/pty_screen.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

namespace {

using Clock = std::chrono::steady_clock;

// Clamps to zero once the deadline has passed, so callers can test for "no time left" with == 0.
int ms_until(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return std::max(0, static_cast<int>(left.count()));
}

Clock::time_point deadline_in(int timeout_ms)
{
    return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

// Encodes one code point as UTF-8; for example '│' (U+2502) is below 0x10000, so it takes the
// three-byte branch and becomes E2 94 82.
void append_utf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Returns -1 for the terminal's default colour and the palette index for an indexed colour, so a
// blue background compares as 4.
int palette_index(const VTermColor& colour, bool background)
{
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
        return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;  // -2: an RGB colour
}

// Answers the terminal gives (to a cursor position query, say) go back to
// the program, as a real terminal's would.
void forward_terminal_answer(const char* bytes, size_t length, void* user)
{
    // Loops because write may take only part of the bytes; it gives up silently on an error or a
    // zero-length write. Because it reads master_fd_ through a pointer, it sees -1 after hang_up
    // and then writes nothing.
    int master_fd = *static_cast<int*>(user);
    while (length > 0) {
        ssize_t n = write(master_fd, bytes, length);
        if (n <= 0)
            return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

// Keeps the alternate-screen and cursor-visibility flags current; the nonzero return accepts every
// property, including those it ignores.
int track_terminal_mode(VTermProp property, VTermValue* value, void* user)
{
    TerminalModes& modes = *static_cast<TerminalModes*>(user);
    if (property == VTERM_PROP_ALTSCREEN)
        modes.alternate_screen = value->boolean != 0;
    if (property == VTERM_PROP_CURSORVISIBLE)
        modes.cursor_visible = value->boolean != 0;
    return 1;
}

// Only the fourth slot, settermprop, is set; libvterm gets no other screen callbacks.
const VTermScreenCallbacks SCREEN_CALLBACKS = {nullptr, nullptr, nullptr, track_terminal_mode,
                                               nullptr, nullptr, nullptr, nullptr};

// Runs in the child between fork and exec: the environment start() describes.
void set_program_environment(const ProgramDir& dir, const EnvVars& env)
{
    // Tests that end the program with SIGABRT or SIGSEGV want no core files.
    rlimit no_core{0, 0};
    // Zero soft and hard limits, so a crashing child leaves no core file in the working directory.
    setrlimit(RLIMIT_CORE, &no_core);
    // Removes inherited size, locale and configuration variables so the test machine's environment
    // cannot change what the program draws or where it looks.
    for (const char* name : {"COLUMNS", "LINES", "LANG", "LC_ALL", "LC_CTYPE", "XDG_CONFIG_HOME", "COLORFGBG"})
        unsetenv(name);
    setenv("TERM", "xterm", 1);
    // Each test's own file, unless the test gives another rule its turn.
    setenv("BLOKFALL_CONFIG", dir.config_file().c_str(), 1);
    // Applied last, so a test's variables override TERM and BLOKFALL_CONFIG as well.
    for (const auto& [name, value] : env)
        setenv(name.c_str(), value.c_str(), 1);
}

// Runs in the child between fork and exec.
[[noreturn]] void exec_blokfall(const ProgramDir& dir, bool through_path,
                                const std::vector<std::string>& args, const EnvVars& env)
{
    set_program_environment(dir, env);
    // With through_path, execvp looks up the bare name and PATH holds only the test directory, so
    // the symlink there is what runs.
    std::string program = through_path ? "blokfall" : dir.program();
    if (through_path)
        setenv("PATH", dir.directory().c_str(), 1);
    std::vector<char*> argv{program.data()};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The 127 exit status after a failed exec, like the 126 after a failed login_tty, lets a test
    // tell a launch failure apart from the program's own exit codes.
    execvp(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

// Compares the mode flags and the control characters but not the line speeds.
bool same_terminal_settings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// libvterm takes rows before columns. The output callback holds a pointer to master_fd_, not a
// copy, so it always writes to the current descriptor.
PtyScreen::PtyScreen(int columns, int rows) : columns_(columns), rows_(rows)
{
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, forward_terminal_answer, &master_fd_);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &SCREEN_CALLBACKS, &modes_);
    // Hard reset, so the emulator starts from a blank primary screen.
    vterm_screen_reset(screen_, 1);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The parent keeps the slave open, so its settings can be read before
    // the program starts and after it has gone.
    if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) != 0)
        master_fd_ = slave_fd_ = -1;
}

// Kills and reaps a child still running, so no test leaves a process or a zombie behind.
PtyScreen::~PtyScreen()
{
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_fd_ >= 0)
        close(master_fd_);
    if (slave_fd_ >= 0)
        close(slave_fd_);
    vterm_free(vt_);
}

// Refuses when the pty could not be opened or a child is already running, so one PtyScreen runs at
// most one program at a time.
bool PtyScreen::start(const std::vector<std::string>& args, const EnvVars& env)
{
    if (master_fd_ < 0 || child_ > 0)
        return false;
    // Saved before the fork, so a test can compare the settings the program leaves behind with
    // these using same_terminal_settings.
    settings_before_start_ = terminal_settings();
    child_ = fork();
    if (child_ < 0)
        return false;
    // In the child, login_tty makes the slave the controlling terminal and its standard input,
    // output and error; the parent keeps its own slave descriptor open.
    if (child_ == 0) {
        close(master_fd_);
        if (login_tty(slave_fd_) != 0)
            _exit(126);
        if (child_setup_)
            child_setup_();
        exec_blokfall(program_dir_, through_path_, args, env);
    }
    return true;
}

// On any failure dir_ stays empty, and the destructor then removes nothing.
ProgramDir::ProgramDir()
{
    char pattern[] = "/tmp/blokfall-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    dir_ = pattern;
    if (symlink(BLOKFALL_BINARY, program().c_str()) != 0)
        dir_.clear();
}

ProgramDir::~ProgramDir()
{
    if (!dir_.empty())
        std::filesystem::remove_all(dir_);
}

// Replaces the symlink with a real copy of the binary; both calls report through error instead of
// throwing, and the result is false when the copy fails.
bool ProgramDir::copy_program() const
{
    std::error_code error;
    std::filesystem::remove(program(), error);
    return std::filesystem::copy_file(BLOKFALL_BINARY, program(), error);
}

void ProgramDir::write_config(const std::string& text) const
{
    std::ofstream(config_file()) << text;
}

// nullopt when the file cannot be opened; an empty file gives an empty vector. A trailing carriage
// return is dropped, so CRLF lines still compare equal to "level=5".
std::optional<std::vector<std::string>> ProgramDir::config_lines() const
{
    std::ifstream file(config_file());
    if (!file)
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Keys go through the same partial-write loop as the emulator's answers.
void PtyScreen::send(std::string_view bytes)
{
    forward_terminal_answer(bytes.data(), bytes.size(), &master_fd_);
}

void PtyScreen::send_signal(int signal_number)
{
    if (child_ > 0)
        kill(child_, signal_number);
}

// Resizes the emulator and the kernel's window size together; TIOCSWINSZ on the master makes the
// kernel send SIGWINCH to the program's foreground process group.
void PtyScreen::resize(int columns, int rows)
{
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_fd_, TIOCSWINSZ, &size);
}

// Feeds bytes straight to the emulator without the program, for checking the emulator itself.
void PtyScreen::show(std::string_view bytes)
{
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

// Cursor home, then erase the whole display.
void PtyScreen::clear_emulator_screen()
{
    show("\033[H\033[2J");
}

// After this, poll ignores the negative descriptor, so pump returns false at once and send writes
// nothing.
void PtyScreen::hang_up()
{
    if (master_fd_ >= 0)
        close(master_fd_);
    master_fd_ = -1;
}

// Reads at most 4096 bytes per call and returns false on timeout, error or end of file. The order
// matters: the bytes are logged, queries are answered, and only then does libvterm see them.
bool PtyScreen::pump(int timeout_ms)
{
    pollfd output{master_fd_, POLLIN, 0};
    if (poll(&output, 1, timeout_ms) <= 0 || !(output.revents & POLLIN))
        return false;
    char buffer[4096];
    ssize_t n = read(master_fd_, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    written_.append(buffer, static_cast<size_t>(n));
    answer_queries();
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    return true;
}

// Runs before libvterm sees the new bytes, so the answer goes out ahead of
// libvterm's answer to the question that follows. A query cut in two by a
// read is found once its second half has come.
void PtyScreen::answer_queries()
{
    // Each occurrence of a query is answered once. scan_from keeps the last query-length-minus-one
    // bytes for the next scan; for a 4-byte query and 100 logged bytes it becomes 97, so a query
    // split after its third byte is found next time, while a whole match at 96 is not answered
    // again.
    for (QueryAnswer& entry : answers_) {
        for (size_t at = written_.find(entry.query, entry.scan_from); at != std::string::npos;
             at = written_.find(entry.query, at + 1))
            send(entry.answer);
        entry.scan_from = written_.size() - std::min(written_.size(), entry.query.size() - 1);
    }
}

// Answered from the next pump on, as often as the query appears.
void PtyScreen::answer_query(std::string query, std::string answer)
{
    answers_.push_back({std::move(query), std::move(answer)});
}

// Searches the raw bytes, escape sequences included, rather than the emulated screen.
bool PtyScreen::wait_for_written(std::string_view bytes, int timeout_ms)
{
    return wait_until([&] { return written_.find(bytes) != std::string::npos; }, timeout_ms);
}

// The condition is checked before any pumping, so one that already holds returns true without
// reading.
bool PtyScreen::wait_until(const std::function<bool()>& shown, int timeout_ms)
{
    auto deadline = deadline_in(timeout_ms);
    // Short slices: some conditions (the terminal settings) change without output.
    constexpr int CHECK_SLICE_MS = 10;
    while (!shown()) {
        int left = ms_until(deadline);
        if (left == 0)
            return false;
        pump(std::min(left, CHECK_SLICE_MS));
    }
    return true;
}

bool PtyScreen::wait_for_text(std::string_view text, int timeout_ms)
{
    return wait_until([&] { return screen_contains(text); }, timeout_ms);
}

// True only after a whole quiet_ms passes with no output. If less than quiet_ms of the timeout
// remains, it gives up: with a 1000 ms timeout and output every 50 ms, it returns false after
// about 900 ms.
bool PtyScreen::wait_for_quiet(int quiet_ms, int timeout_ms)
{
    auto deadline = deadline_in(timeout_ms);
    for (;;) {
        int left = ms_until(deadline);
        if (left < quiet_ms)
            return false;
        if (!pump(quiet_ms))
            return true;
    }
}

// Once waitpid reports the child, any output still buffered is drained with non-blocking pumps so
// the screen shows the program's last frame. The raw wait status is returned, and clearing child_
// stops the destructor from killing a reused pid.
std::optional<int> PtyScreen::wait_exit(int timeout_ms)
{
    constexpr int DRAIN_SLICE_MS = 10;  // how often the exit is checked while output is drained
    auto deadline = deadline_in(timeout_ms);
    for (;;) {
        int status = 0;
        if (child_ > 0 && waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            while (pump(0)) {
            }
            return status;
        }
        int left = ms_until(deadline);
        if (left == 0)
            return std::nullopt;
        pump(std::min(left, DRAIN_SLICE_MS));
    }
}

// The command name may itself contain ')', hence rfind; for "1234 (blokfall) T ..." the character
// two past the last ')' is 'T', which means stopped. Without a child it returns false.
bool PtyScreen::is_stopped() const
{
    // The state letter follows the command name in parentheses.
    std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t name_end = line.rfind(')');
    return child_ > 0 && name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T';
}

// Searches row by row, so text that wraps onto the next row is not found.
bool PtyScreen::screen_contains(std::string_view text) const
{
    for (int row = 0; row < rows_; ++row)
        if (text_at(row, 0, columns_).find(text) != std::string::npos)
            return true;
    return false;
}

// A cell holds up to VTERM_MAX_CHARS_PER_CELL code points ending at the first zero, combining
// marks included; an empty cell reads as one space, so blanks compare like typed spaces.
ScreenCell PtyScreen::cell(int row, int col) const
{
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &raw);
    ScreenCell shown{"", palette_index(raw.fg, false), palette_index(raw.bg, true),
                     raw.attrs.bold != 0, raw.attrs.reverse != 0};
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i)
        append_utf8(shown.text, raw.chars[i]);
    if (shown.text.empty())
        shown.text.push_back(' ');
    return shown;
}

// Clipped at the right edge: text_at(4, 24, 13) reads columns 24 to 36, and a width past the last
// column returns fewer cells.
std::string PtyScreen::text_at(int row, int col, int width) const
{
    std::string text;
    for (int c = col; c < col + width && c < columns_; ++c)
        text += cell(row, c).text;
    return text;
}

// Trailing spaces are trimmed; for an all-blank row find_last_not_of gives npos, npos + 1 wraps to
// 0, and the whole row is erased to "".
std::string PtyScreen::row_text(int row) const
{
    std::string text = text_at(row, 0, columns_);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string PtyScreen::dump() const
{
    std::string text;
    for (int row = 0; row < rows_; ++row)
        text += row_text(row) + "\n";
    return text;
}

// Read from the slave the parent keeps open, so it works before start and after the program has
// gone; if tcgetattr fails the struct stays zeroed.
termios PtyScreen::terminal_settings() const
{
    termios settings{};
    tcgetattr(slave_fd_, &settings);
    return settings;
}

namespace {

// Runs in the child: standard output and error go to the pipes' write ends.
[[noreturn]] void exec_command(const ProgramDir& dir, const std::vector<std::string>& words, const EnvVars& env,
                               bool in_terminal, int out_fd, int err_fd)
{
    // Outside a terminal the child starts a new session without a controlling terminal and reads
    // /dev/null; under forkpty its standard input stays on the pty, and only output and error move
    // to the pipes.
    if (!in_terminal) {
        setsid();
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, STDIN_FILENO);
    }
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    set_program_environment(dir, env);
    // The word "blokfall" means the test directory's binary; any other word is looked up through
    // the PATH the child inherited.
    std::string program = words[0] == "blokfall" ? dir.program() : words[0];
    std::vector<char*> argv{program.data()};
    for (size_t i = 1; i < words.size(); ++i)
        argv.push_back(const_cast<char*>(words[i].c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
}

// Reads standard output and error to their ends; what the program writes
// to its terminal is dropped, so it never blocks on a full pty.
bool collect_output(int out_fd, int err_fd, int master_fd, CommandResult& result, Clock::time_point deadline)
{
    // Ends only when both pipes reach end of file, which needs every process holding their write
    // ends to close them. When master_fd is -1, poll ignores its slot; pty output is read and
    // thrown away.
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {master_fd, POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        int left = ms_until(deadline);
        if (left == 0 || poll(fds, 3, left) < 0)
            return false;
        for (int i = 0; i < 3; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0)
                fds[i].fd = -1;
            else if (i < 2)
                texts[i]->append(buffer, static_cast<size_t>(n));
        }
    }
    return true;
}

// Checks for the exit every 10 ms; poll with no descriptors serves as the sleep.
std::optional<int> wait_for_end(pid_t child, Clock::time_point deadline)
{
    constexpr int EXIT_CHECK_MS = 10;
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        int left = ms_until(deadline);
        if (left == 0)
            return std::nullopt;
        poll(nullptr, 0, std::min(left, EXIT_CHECK_MS));
    }
}

}  // namespace

// nullopt for empty words, a failed pipe or fork, or a timeout, and after a timeout the child is
// killed and reaped. On success the status is the raw waitpid value.
std::optional<CommandResult> run_command(const ProgramDir& dir, const std::vector<std::string>& words,
                                         const EnvVars& env, bool in_terminal, int timeout_ms)
{
    int out[2], err[2];
    // O_CLOEXEC closes the original pipe descriptors at exec, while dup2 gives the copies on 1 and
    // 2 no close-on-exec flag, so only standard output and error stay open and end of file comes
    // when the program ends.
    if (words.empty() || pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return std::nullopt;
    }
    int master_fd = -1;
    pid_t child = in_terminal ? forkpty(&master_fd, nullptr, nullptr, nullptr) : fork();
    if (child == 0)
        exec_command(dir, words, env, in_terminal, out[1], err[1]);
    // The parent must close its write ends, or the pipes would never reach end of file and
    // collect_output would run to the deadline.
    close(out[1]);
    close(err[1]);
    auto deadline = deadline_in(timeout_ms);
    CommandResult result{0, "", ""};
    // Skipped when the fork failed, so status stays empty and nullopt is returned.
    bool read_all = child > 0 && collect_output(out[0], err[0], master_fd, result, deadline);
    std::optional<int> status = read_all ? wait_for_end(child, deadline) : std::nullopt;
    for (int fd : {out[0], err[0], master_fd})
        if (fd >= 0)
            close(fd);
    if (child > 0 && !status) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (!status)
        return std::nullopt;
    result.status = *status;
    return result;
}
