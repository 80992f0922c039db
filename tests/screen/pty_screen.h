#pragma once
// Runs the real blokfall binary in a pseudo-terminal of a chosen size and
// keeps what it shows in a libvterm screen, so tests can look at the screen
// as a player would: the text of a row, a cell's character, colours and
// attributes, the cursor. Every wait polls the pty with a deadline; nothing
// sleeps for a fixed time.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <termios.h>

struct VTerm;
struct VTermScreen;

// What one screen cell shows.
struct ScreenCell {
    std::string text;   // the character in UTF-8; " " for an empty cell
    int fg;             // palette index 0..255, -1 for the terminal's default
    int bg;
    bool bold;
    bool reverse;
};

// Modes the program switches in the emulator.
struct TerminalModes {
    bool alternate_screen = false;
    bool cursor_visible = true;
};

using EnvVars = std::vector<std::pair<std::string, std::string>>;

// Equal input, output, control and local modes and control characters.
bool same_terminal_settings(const termios& a, const termios& b);

// A scratch directory holding a link to blokfall and the test's own
// configuration file, which BLOKFALL_CONFIG names, so every test gets a file
// of its own and leaves nothing in the build directory or the home folder.
class ProgramDir {
public:
    ProgramDir();
    ~ProgramDir();
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;

    bool ready() const { return !dir_.empty(); }
    std::string directory() const { return dir_; }
    std::string program() const { return dir_ + "/blokfall"; }
    // A copy of the binary in place of the link, so that the program's own
    // file lies in this directory.
    bool copy_program() const;
    std::string config_file() const { return dir_ + "/blokfall.cfg"; }
    void write_config(const std::string& text) const;
    // The file's lines without line ends; nothing when there is no file.
    std::optional<std::vector<std::string>> config_lines() const;

private:
    std::string dir_;
};

// A program run to its end: how it ended and what it wrote.
struct CommandResult {
    int status;        // as waitpid gives it
    std::string out;   // standard output
    std::string err;   // standard error
};

// Runs a program to its end in the environment PtyScreen::start gives
// blokfall, with its standard output and error captured; the first word
// "blokfall" stands for the program directory's. in_terminal: on a pty of its
// own, which is its controlling terminal (/dev/tty) and standard input;
// otherwise with no terminal at all and standard input from /dev/null.
// Nothing when it has not ended by the deadline (it is killed then).
std::optional<CommandResult> run_command(const ProgramDir& dir, const std::vector<std::string>& words,
                                         const EnvVars& env, bool in_terminal, int timeout_ms = 10000);

// Key bytes as a terminal sends them.
inline constexpr char ESC[] = "\033";
inline constexpr char ENTER[] = "\r";
inline constexpr char UP[] = "\033[A";
inline constexpr char DOWN[] = "\033[B";
inline constexpr char RIGHT[] = "\033[C";
inline constexpr char LEFT[] = "\033[D";

class PtyScreen {
public:
    PtyScreen(int columns, int rows);  // opens the pty; nothing runs yet
    ~PtyScreen();                      // kills a program still running
    PtyScreen(const PtyScreen&) = delete;
    PtyScreen& operator=(const PtyScreen&) = delete;

    // Starts blokfall with the arguments, TERM=xterm, BLOKFALL_CONFIG naming
    // the program directory's file and the extra variables, which may replace
    // these (COLUMNS, LINES, LANG and XDG_CONFIG_HOME of the calling
    // environment are removed).
    bool start(const std::vector<std::string>& args = {}, const EnvVars& env = {});
    // The scratch directory the program runs from (its configuration file lives there).
    const ProgramDir& program_dir() const { return program_dir_; }

    // Runs in the child just before blokfall starts: to change its standard
    // input or output, its limits or its signal mask.
    void set_child_setup(std::function<void()> setup) { child_setup_ = std::move(setup); }
    // Starts the program by its bare name, found through PATH (the program
    // directory only), as a shell does.
    void start_through_path() { through_path_ = true; }

    void send(std::string_view bytes);
    void send_signal(int signal_number);
    // The window takes the new size, as when the player drags its corner:
    // the emulator's screen and the pty (whose kernel side sends SIGWINCH).
    void resize(int columns, int rows);
    // Shows bytes as if the program had written them: to look at output that
    // was kept, not run.
    void show(std::string_view bytes);
    // Blanks the emulator's screen without the program knowing, as another
    // program would have drawn over it while the game was stopped.
    void clear_emulator_screen();
    // Closes the terminal's master side, as when the terminal window goes away.
    void hang_up();

    // From now on the terminal answers the question for its key reporting
    // flags (ESC [ ? u) as a terminal that reports key presses and releases
    // does, ahead of libvterm's own answer to the device attributes.
    void report_key_events() { answer_query("\033[?u", "\033[?0u"); }
    // From now on the terminal answers the question for its background
    // colour with this colour ("ffff/ffff/ffff"), as xterm does; libvterm
    // does not answer it.
    void report_background(std::string_view rgb)
    {
        answer_query("\033]11;?", "\033]11;rgb:" + std::string(rgb) + "\033\\");
    }
    // Every byte the program has written so far.
    const std::string& written() const { return written_; }
    bool wait_for_written(std::string_view bytes, int timeout_ms = 5000);

    // Each returns false when the deadline passes first.
    bool wait_until(const std::function<bool()>& shown, int timeout_ms = 5000);
    bool wait_for_text(std::string_view text, int timeout_ms = 5000);
    bool wait_for_quiet(int quiet_ms, int timeout_ms = 5000);
    // Whether the program is stopped by a stop signal, as a shell sees it
    // before it offers to continue the job.
    bool is_stopped() const;
    // The waitpid status, or nothing when the program is still running.
    std::optional<int> wait_exit(int timeout_ms = 5000);

    std::string row_text(int row) const;  // trailing blanks removed
    std::string text_at(int row, int col, int width) const;
    ScreenCell cell(int row, int col) const;
    std::string dump() const;             // every row, for failure messages
    // The emulator's modes as the program left them.
    bool alternate_screen() const { return modes_.alternate_screen; }
    bool cursor_visible() const { return modes_.cursor_visible; }
    termios terminal_settings() const;    // as the program's side sees them
    const termios& settings_before_start() const { return settings_before_start_; }

private:
    bool pump(int timeout_ms);            // reads output into the screen; true when any came
    bool screen_contains(std::string_view text) const;

    ProgramDir program_dir_;
    std::function<void()> child_setup_;
    TerminalModes modes_;
    termios settings_before_start_{};
    int columns_;
    int rows_;
    // A question the terminal answers ahead of libvterm, and where the
    // search for its next asking goes on.
    struct QueryAnswer {
        std::string query;
        std::string answer;
        size_t scan_from = 0;
    };
    void answer_query(std::string query, std::string answer);
    void answer_queries();
    std::vector<QueryAnswer> answers_;

    std::string written_;
    bool through_path_ = false;
    int master_fd_ = -1;
    int slave_fd_ = -1;
    pid_t child_ = -1;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
};
