// The writer against the plain bytes. Whole sessions of the program (menus,
// one- and two-player games) are driven by random keys on the fake platform
// twice: once with every flush written as the primitives drew it, once
// through the writer. Both byte streams go into a terminal model (libvterm);
// whenever the program is about to wait, both screens must be the same in
// every cell (character, colours, attributes) and in the cursor.

#include "support/test_fixture.h"

#include "config/config.h"
#include "frame/command_line.h"
#include "frame/frame.h"
#include "saving/saving.h"
#include "terminal/output_writer.h"
#include "terminal/terminal.h"

#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

struct Session {
    int columns;
    int lines;
    int start_row;     // terminal row the program starts on
    unsigned seed;     // of the key script
    bool nomenu;       // start with a game, as "nomenu" does
    std::vector<const char*> options;  // terminal options of the command line
    bool parking = true;               // off: the cursor's place is not compared
};

struct Recording {
    std::string output;
    std::vector<FakeWaitMark> marks;   // output size at each wait
};

// A terminal the bytes go to, as the pty shows them: "\n" arrives as CR LF.
class TerminalModel {
public:
    TerminalModel(const Session& session) : rows_(session.lines), columns_(session.columns)
    {
        vt_ = vterm_new(rows_, columns_);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
        // What the shell left on the screen, then the cursor on the start row.
        for (int row = 0; row < rows_; ++row)
            feed(std::string(static_cast<size_t>(columns_ / 2), static_cast<char>('a' + row)) + "\n");
        feed(std::string("\033[") + std::to_string(session.start_row + 1) + "H");
    }
    ~TerminalModel() { vterm_free(vt_); }
    TerminalModel(const TerminalModel&) = delete;
    TerminalModel& operator=(const TerminalModel&) = delete;

    void feed(std::string_view bytes)
    {
        std::string translated;
        for (char c : bytes) {
            if (c == '\n')
                translated += '\r';
            translated += c;
        }
        vterm_input_write(vt_, translated.data(), translated.size());
    }

    // "" when both show the same, else the first difference.
    std::string difference(const TerminalModel& other, bool with_cursor) const
    {
        for (int row = 0; row < rows_; ++row)
            for (int col = 0; col < columns_; ++col)
                if (!same_cell(cell(row, col), other.cell(row, col)))
                    return "cell at row " + std::to_string(row) + " column " + std::to_string(col) + ": "
                           + describe(cell(row, col)) + " against " + describe(other.cell(row, col));
        VTermPos mine = cursor();
        VTermPos theirs = other.cursor();
        if (with_cursor && (mine.row != theirs.row || mine.col != theirs.col))
            return "cursor";
        return "";
    }

private:
    VTermScreenCell cell(int row, int col) const
    {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        return c;
    }

    VTermPos cursor() const
    {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }

    static std::string describe(const VTermScreenCell& c)
    {
        return "U+" + std::to_string(c.chars[0]) + (c.attrs.bold ? " bold" : "")
               + (c.attrs.reverse ? " reverse" : "") + " fg " + std::to_string(c.fg.indexed.idx)
               + (VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? "(default)" : "") + " bg "
               + std::to_string(c.bg.indexed.idx) + (VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? "(default)" : "");
    }

    // An erased cell and a written space look the same.
    static bool same_cell(VTermScreenCell a, VTermScreenCell b)
    {
        uint32_t ca = a.chars[0] == 0 ? ' ' : a.chars[0];
        uint32_t cb = b.chars[0] == 0 ? ' ' : b.chars[0];
        return ca == cb && a.attrs.bold == b.attrs.bold && a.attrs.underline == b.attrs.underline
               && a.attrs.reverse == b.attrs.reverse && vterm_color_is_equal(&a.fg, &b.fg)
               && vterm_color_is_equal(&a.bg, &b.bg);
    }

    int rows_;
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_;
};

// Keys a player might press anywhere, arrows and drops the most.
const std::vector<std::string> KEYS = {
    "\033[A", "\033[B", "\033[C", "\033[D", "\033[C", "\033[D", " ", " ", "\r", "\r",
    "\033", "p", "\t", "\b", "1", "2", "5", "9", "a", "x", "n", "y", "j", "k", "l", "\033[2~",
};

uint32_t script_keys(unsigned seed)
{
    std::mt19937 random(seed);
    uint32_t at = fake_now() + 300;
    for (int i = 0; i < 400; ++i) {
        at += static_cast<uint32_t>(std::uniform_int_distribution<int>(0, 3)(random) == 0
                                        ? std::uniform_int_distribution<int>(400, 1500)(random)
                                        : std::uniform_int_distribution<int>(0, 120)(random));
        fake_push_keys_at(at, KEYS[std::uniform_int_distribution<size_t>(0, KEYS.size() - 1)(random)]);
    }
    return at;
}

// One run of the program up to leaving the main menu, as blokfall_main
// runs it, on the row where the previous run ended.
void run_program(const Session& session, bool plain, const std::string& program)
{
    reset_program_state();
    set_plain_output(plain);
    fake_set_env("BLOKFALL_CONFIG", (program + ".cfg").c_str());
    set_config_path();
    fake_set_env("BLOKFALL_SEED", "7");
    read_config();
    read_screen_size();
    read_locale();
    if (session.nomenu)
        menu_mode = 0;
    parse_command_line(session.options.data(), static_cast<int>(session.options.size()));
    apply_term_settings();
    set_cursor_parking(session.parking);
    main_menu_loop();
    save_config(LockWait::ON_SCREEN);
}

// "Exit" after a game ends the program at once; a session whose keys choose
// it would end the test process without a verdict, so that is a failure.
bool session_running = false;
bool exit_guard_registered = false;

void fail_exit_during_session()
{
    if (!session_running)
        return;
    std::fprintf(stderr, "a session chose Exit and ended the test process; choose another seed\n");
    std::_Exit(1);
}

Recording run_session(const Session& session, bool plain)
{
    if (!exit_guard_registered)
        std::atexit(fail_exit_during_session);
    exit_guard_registered = true;
    reset_all_subsystems();
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "blokfall-writer";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / "blokfall.cfg");
    fake_set_terminal_size(session.columns, session.lines);
    fake_end_session_at(script_keys(session.seed) + 3000);
    session_running = true;
    try {
        while (fake_pending_keys() > 0)
            run_program(session, plain, (dir / "blokfall").string());
    } catch (const FakeSessionOver&) {
    }
    session_running = false;
    return {fake_output(), fake_wait_marks()};
}

std::string visible(const std::string& bytes)
{
    std::string shown;
    for (char c : bytes) {
        if (c == '\033')
            shown += "\\e";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\b')
            shown += "\\b";
        else
            shown += c;
    }
    return shown;
}

// Feeds both recordings to their terminals wait by wait; "" when the screens
// agreed at every wait.
std::string compare_at_every_wait(const Session& session, const Recording& plain, const Recording& optimised)
{
    TerminalModel plain_screen(session);
    TerminalModel optimised_screen(session);
    size_t plain_at = 0;
    size_t optimised_at = 0;
    for (size_t i = 0; i < plain.marks.size(); ++i) {
        size_t plain_end = plain.marks[i].output_size;
        size_t optimised_end = optimised.marks[i].output_size;
        plain_screen.feed(std::string_view(plain.output).substr(plain_at, plain_end - plain_at));
        optimised_screen.feed(std::string_view(optimised.output).substr(optimised_at, optimised_end - optimised_at));
        std::string difference = plain_screen.difference(optimised_screen, session.parking);
        if (!difference.empty())
            return "wait " + std::to_string(i) + ": " + difference + "\nplain bytes: "
                   + visible(plain.output.substr(plain_at, plain_end - plain_at))
                   + "\nwritten: " + visible(optimised.output.substr(optimised_at, optimised_end - optimised_at));
        plain_at = plain_end;
        optimised_at = optimised_end;
    }
    return "";
}

using OutputWriterProperty = BlokfallTest;

TEST_F(OutputWriterProperty, RandomSessionsShowTheSameScreenAsThePlainBytes)
{
    const Session sessions[] = {
        {80, 24, 23, 1, false, {}},
        {80, 24, 0, 2, true, {"-vt100"}},
        {80, 20, 5, 3, false, {"-vt100", "-bg", "white"}},
        {100, 25, 12, 4, true, {"-mono"}},
        {48, 22, 21, 5, false, {"-zk"}},
        {80, 25, 3, 6, false, {"-vt100", "-block", "[]b"}},
        {80, 24, 10, 7, true, {"-zk-bg"}},
        {36, 20, 0, 8, false, {"-mono", "-vt100"}},
        {80, 23, 22, 9, false, {"-vt100"}},
        {80, 24, 23, 16, false, {"-vt100"}, false},
        {80, 20, 0, 17, true, {}, false},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE("session " + std::to_string(session.columns) + "x" + std::to_string(session.lines)
                     + " seed " + std::to_string(session.seed));
        Recording plain = run_session(session, true);
        Recording optimised = run_session(session, false);
        ASSERT_EQ(plain.marks.size(), optimised.marks.size());
        for (size_t i = 0; i < plain.marks.size(); ++i)
            ASSERT_EQ(plain.marks[i].at_ms, optimised.marks[i].at_ms);
        ASSERT_GT(plain.marks.size(), 100u);
        EXPECT_EQ(compare_at_every_wait(session, plain, optimised), "");
        EXPECT_LT(optimised.output.size(), plain.output.size());
    }
}

}  // namespace

namespace {

// The bytes of one step of a single-player game on 80x24 ("nomenu", seed 7,
// started with a key at 2000 ms), plain and through the writer: the output
// between the wait that ends at step_ms and the next.
struct StepBytes {
    std::string plain;
    std::string written;
};

std::string step_output(const Recording& recording, uint32_t step_ms)
{
    for (size_t i = 1; i < recording.marks.size(); ++i)
        if (recording.marks[i].at_ms >= step_ms) {
            size_t from = recording.marks[i - 1].output_size;
            return recording.output.substr(from, recording.marks[i].output_size - from);
        }
    return "";
}

Recording run_game(bool plain, uint32_t key_ms, std::string_view key, bool parking = true)
{
    const Session session{80, 24, 0, 0, true, {}, parking};
    reset_all_subsystems();
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "blokfall-steps";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / "blokfall.cfg");
    fake_set_terminal_size(session.columns, session.lines);
    fake_push_keys_at(2000, "k");
    fake_push_keys_at(key_ms, key);
    fake_end_session_at(6000);
    try {
        run_program(session, plain, (dir / "blokfall").string());
    } catch (const FakeSessionOver&) {
    }
    return {fake_output(), fake_wait_marks()};
}

StepBytes game_step(uint32_t step_ms, uint32_t key_ms, std::string_view key, bool parking = true)
{
    return {step_output(run_game(true, key_ms, key), step_ms),
            step_output(run_game(false, key_ms, key, parking), step_ms)};
}

}  // namespace

// A gravity step of the first piece (the S, seed 7) and a move to the right
// half a period later, each with the cursor parked after it (for a terminal
// that showed the cursor); as the game runs, with the cursor hidden, it stays
// by the piece and the steps are shorter. The start before them wipes the
// key legend too, which leaves the cursor by the next-piece box.
TEST_F(OutputWriterProperty, GravityStepAndSidewaysMoveSendFewBytes)
{
    StepBytes gravity = game_step(2799, 0, "");
    EXPECT_EQ(gravity.plain.size(), 105u);
    EXPECT_EQ(gravity.written.size(), 61u);
    EXPECT_EQ(visible(gravity.written), "\\e[19A\\e[37C\\e[0;34m  . \\n\\e[35C. \\e[2C\\e[1;32;42m##\\n\\e[35C####\\r\\e[17B");

    StepBytes sideways = game_step(4100, 4100, "\033[C");
    EXPECT_EQ(sideways.plain.size(), 105u);
    EXPECT_EQ(sideways.written.size(), 47u);

    EXPECT_EQ(game_step(2799, 0, "", false).written.size(), 50u);
    EXPECT_EQ(game_step(4100, 4100, "\033[C", false).written.size(), 31u);
}
