// How blokfall takes the terminal and gives it back: the alternate screen,
// the hidden cursor and its own key settings while it runs; the shell's
// screen, the cursor and the settings as they were after every way out;
// Backspace as the terminal sends it; and no start without a keyboard.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 24;
constexpr int MENU_LEFT = (COLUMNS - 34) / 2 + 1;
constexpr int MENU_TOP = 4;
constexpr char BACKSPACE[] = "\x7f";  // what Linux terminals send for the Backspace key
constexpr char CTRL_S[] = "\x13";
constexpr char NOT_A_TERMINAL[] = "blokfall: standard input is not a terminal";

const EnvVars GAME_ENV = {{"BLOKFALL_SEED", "1"}, {"LANG", "C.UTF-8"}};

bool settings_changed(const PtyScreen& screen)
{
    return !same_terminal_settings(screen.terminal_settings(), screen.settings_before_start());
}

// The program has switched the terminal to its own settings and has
// finished drawing its first screen.
bool wait_until_running(PtyScreen& screen)
{
    return screen.wait_until([&] { return settings_changed(screen); }) && screen.wait_for_quiet(100);
}

// What the player sees after the program has gone: the shell's screen (the
// main one, untouched by the game's picture), the cursor, the settings.
::testing::AssertionResult terminal_given_back(const PtyScreen& screen)
{
    if (screen.alternate_screen())
        return ::testing::AssertionFailure() << "still on the alternate screen";
    if (!screen.cursor_visible())
        return ::testing::AssertionFailure() << "the cursor is still hidden";
    if (settings_changed(screen))
        return ::testing::AssertionFailure() << "the terminal settings differ from those before the start";
    std::string shell_screen = screen.dump();
    if (shell_screen.find_first_not_of('\n') != std::string::npos)
        return ::testing::AssertionFailure() << "the game drew on the shell's screen:\n" << shell_screen;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ended_by(PtyScreen& screen, int signal_number)
{
    std::optional<int> status = screen.wait_exit();
    if (!status)
        return ::testing::AssertionFailure() << "still running\n" << screen.dump();
    if (!WIFSIGNALED(*status) || WTERMSIG(*status) != signal_number)
        return ::testing::AssertionFailure() << "not ended by signal " << signal_number << " (status "
                                             << *status << ")";
    return ::testing::AssertionSuccess();
}

bool wait_for_main_menu(PtyScreen& screen)
{
    return screen.wait_until([&] {
        return screen.text_at(MENU_TOP, MENU_LEFT + 1, 13) == "1-Player Game" &&
               screen.text_at(MENU_TOP + 5, MENU_LEFT + 1, 10) == "Highscores";
    }) && screen.wait_for_quiet(100);
}

bool wait_for_setup_menu(PtyScreen& screen)
{
    return screen.wait_until([&] {
        return screen.text_at(MENU_TOP + 6, MENU_LEFT + 1, 14) == "Softdrop Speed";
    }) && screen.wait_for_quiet(100);
}

void with_input_from_dev_null()
{
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    close(null_fd);
}

void with_input_closed()
{
    close(STDIN_FILENO);
}

}  // namespace

TEST(ScreenTerminalModes, GameRunsOnTheAlternateScreenWithoutCursorOrFlowControl)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(wait_until_running(screen));
    EXPECT_TRUE(screen.alternate_screen());
    EXPECT_FALSE(screen.cursor_visible());
    EXPECT_EQ(screen.terminal_settings().c_iflag & IXON, 0u);
    ASSERT_NE(screen.settings_before_start().c_iflag & IXON, 0u) << "the check above could not fail";
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
    EXPECT_TRUE(terminal_given_back(screen));
}

TEST(ScreenTerminalModes, EveryFatalSignalGivesTheTerminalBackAndEndsAsTheSignalWould)
{
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGABRT, SIGSEGV,
                              SIGBUS, SIGFPE, SIGILL, SIGUSR1, SIGUSR2, SIGALRM, SIGTRAP, SIGSYS,
                              SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signal_number));
        PtyScreen screen(COLUMNS, ROWS);
        ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
        ASSERT_TRUE(wait_until_running(screen));
        ASSERT_TRUE(screen.alternate_screen());
        screen.send_signal(signal_number);
        EXPECT_TRUE(ended_by(screen, signal_number));
        EXPECT_TRUE(terminal_given_back(screen));
    }
}

TEST(ScreenTerminalModes, CtrlZGivesTheScreenBackAndTheGameTakesItAgainOnContinue)
{
    PtyScreen screen(COLUMNS, ROWS);
    screen.set_child_setup(under_job_control);   // so the stop really stops it
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(wait_until_running(screen));
    screen.send_signal(SIGTSTP);
    EXPECT_TRUE(screen.wait_until([&] { return !screen.alternate_screen(); }));
    EXPECT_TRUE(terminal_given_back(screen));
    EXPECT_TRUE(screen.wait_until([&] { return screen.is_stopped(); }));
    screen.send_signal(SIGCONT);
    EXPECT_TRUE(screen.wait_until([&] { return screen.alternate_screen(); }));
    EXPECT_FALSE(screen.cursor_visible());
    EXPECT_TRUE(settings_changed(screen));
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
    EXPECT_TRUE(terminal_given_back(screen));
}

// `bg` or kill -CONT after Ctrl+Z: the shell keeps the terminal, and the
// game takes it only once `fg` has made it the foreground job again.
TEST(ScreenTerminalModes, ContinuedInTheBackgroundTheGameLeavesTheTerminalAloneUntilFg)
{
    PtyScreen screen(COLUMNS, ROWS);
    JobControlShell shell;
    screen.set_child_setup(shell.child_setup());
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(wait_until_running(screen));
    screen.send_signal(SIGTSTP);
    ASSERT_TRUE(screen.wait_until([&] { return screen.is_stopped(); }));
    ASSERT_TRUE(shell.take_terminal());
    screen.clear_emulator_screen();   // the shell's prompt, say

    for (int continued = 0; continued < 2; ++continued) {
        screen.send_signal(SIGCONT);
        EXPECT_TRUE(screen.wait_for_quiet(300));
        EXPECT_TRUE(terminal_given_back(screen)) << "continue " << continued;
        // Stopped again as a background job that wants its terminal.
        EXPECT_TRUE(screen.wait_until([&] { return screen.is_stopped(); })) << "continue " << continued;
    }

    ASSERT_TRUE(shell.give_terminal_to_game());
    screen.send_signal(SIGCONT);
    EXPECT_TRUE(screen.wait_until([&] { return screen.alternate_screen(); }));
    EXPECT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    EXPECT_TRUE(settings_changed(screen));
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
    EXPECT_TRUE(terminal_given_back(screen));
}

TEST(ScreenTerminalModes, OutputIntoAClosedPipeGivesTheTerminalBack)
{
    // blokfall | head -c 300, after head has gone.
    PtyScreen screen(COLUMNS, ROWS);
    screen.set_child_setup([] {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0)
            _exit(125);
        close(pipe_fds[0]);
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[1]);
    });
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    EXPECT_TRUE(ended_by(screen, SIGPIPE));
    EXPECT_FALSE(settings_changed(screen));
}

TEST(ScreenTerminalModes, ASaveBeyondTheFileSizeLimitGivesTheTerminalBack)
{
    // "nomenu" saves the configuration before the first game; even the
    // shortest file is longer than this.
    PtyScreen screen(COLUMNS, ROWS);
    screen.set_child_setup([] {
        rlimit tiny_files{4, 4};
        setrlimit(RLIMIT_FSIZE, &tiny_files);
    });
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    EXPECT_TRUE(ended_by(screen, SIGXFSZ));
    EXPECT_TRUE(terminal_given_back(screen));
}

TEST(ScreenTerminalModes, CtrlSDoesNotFreezeTheFallingPiece)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(wait_until_running(screen));
    screen.send("k");  // any key starts the game
    ASSERT_TRUE(screen.wait_until([&] { return screen.dump().find("PRESS KEY") == std::string::npos; }))
        << screen.dump();
    screen.send(CTRL_S);
    ASSERT_TRUE(screen.wait_for_quiet(50));
    std::string before = screen.dump();
    // Gravity on level 0 moves the piece within a second.
    EXPECT_TRUE(screen.wait_until([&] { return screen.dump() != before; }, 3000)) << before;
    EXPECT_TRUE(quits_from_game(screen));
}

TEST(ScreenTerminalModes, BackspaceLeavesTheGameAndTheSetupMenu)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(screen.start({}, GAME_ENV));
    ASSERT_TRUE(wait_for_main_menu(screen)) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(wait_for_setup_menu(screen)) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    screen.send("k");
    ASSERT_TRUE(screen.wait_until([&] { return screen.dump().find("PRESS KEY") == std::string::npos; }))
        << screen.dump();

    // In the game it asks first; in the menu, where nothing is lost, it does not.
    ASSERT_TRUE(press_twice(screen, BACKSPACE, "Esc again leaves"));
    ASSERT_TRUE(wait_for_setup_menu(screen)) << screen.dump();
    screen.send(BACKSPACE);
    ASSERT_TRUE(wait_for_main_menu(screen)) << screen.dump();
    EXPECT_EQ(screen.dump().find("Softdrop Speed"), std::string::npos) << screen.dump();
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

TEST(ScreenTerminalModes, LostTerminalEndsTheProgramAsAHangup)
{
    // With SIGHUP blocked only the failing reads tell the program that its
    // terminal has gone; they must end it rather than spin.
    PtyScreen screen(COLUMNS, ROWS);
    screen.set_child_setup([] {
        sigset_t hangup;
        sigemptyset(&hangup);
        sigaddset(&hangup, SIGHUP);
        sigprocmask(SIG_BLOCK, &hangup, nullptr);
    });
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(wait_until_running(screen));
    screen.hang_up();
    EXPECT_TRUE(ended_by(screen, SIGHUP));
}

TEST(ScreenTerminalModes, NoTerminalOnStandardInputEndsWithAMessageAndStatusOne)
{
    struct Case {
        const char* name;
        void (*setup)();
    };
    for (const Case& c : {Case{"from /dev/null", with_input_from_dev_null}, Case{"closed", with_input_closed}}) {
        SCOPED_TRACE(c.name);
        PtyScreen screen(COLUMNS, ROWS);
        screen.set_child_setup(c.setup);
        ASSERT_TRUE(screen.start({}, GAME_ENV));
        EXPECT_TRUE(exits_cleanly(screen, 1));
        EXPECT_EQ(screen.row_text(0), NOT_A_TERMINAL) << screen.dump();
        EXPECT_EQ(screen.row_text(1), "") << screen.dump();
        EXPECT_FALSE(screen.alternate_screen());
        EXPECT_TRUE(screen.cursor_visible());
        EXPECT_FALSE(screen.program_dir().config_lines().has_value()) << "nothing is saved";
    }
}

TEST(ScreenTerminalModes, HelpNeedsNoTerminalOnStandardInput)
{
    PtyScreen screen(COLUMNS, ROWS);
    screen.set_child_setup(with_input_from_dev_null);
    ASSERT_TRUE(screen.start({"-help"}));
    EXPECT_TRUE(exits_cleanly(screen));
    EXPECT_EQ(screen.row_text(0), "blokfall " BLOKFALL_VERSION "  Linux") << screen.dump();
}

// A terminal that cannot move the cursor cannot show the game: one line and
// status 1, as without a terminal, and the terminal left alone.
TEST(ScreenTerminalModes, DumbTerminalGetsOneLineAndStatusOne)
{
    PtyScreen screen(COLUMNS, ROWS);
    EnvVars env = GAME_ENV;
    env.push_back({"TERM", "dumb"});
    ASSERT_TRUE(screen.start({"nomenu"}, env));
    EXPECT_TRUE(exits_cleanly(screen, 1));
    EXPECT_EQ(screen.row_text(0), "blokfall: the terminal (TERM=dumb) cannot move the cursor") << screen.dump();
    EXPECT_EQ(screen.row_text(1), "") << screen.dump();
    EXPECT_EQ(screen.written().find('\033'), std::string::npos) << "no escape sequence";
    EXPECT_FALSE(settings_changed(screen));
}

// A size from the environment overrides the window's, so one below the
// minimum could never fit: one line and status 1 instead of "Too small"
// for good. A value that is no whole number is no size: the window's serves.
TEST(ScreenTerminalModes, GivenSizeBelowTheMinimumGetsOneLineAndStatusOne)
{
    struct Case {
        const char* name;
        const char* value;
        const char* line;
    };
    const Case cases[] = {
        {"COLUMNS", "30", "blokfall: COLUMNS=30 is fewer than the 32 columns the game needs"},
        {"LINES", "12", "blokfall: LINES=12 is fewer than the 20 lines the game needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyScreen screen(COLUMNS, ROWS);
        EnvVars env = GAME_ENV;
        env.push_back({c.name, c.value});
        ASSERT_TRUE(screen.start({"nomenu"}, env));
        EXPECT_TRUE(exits_cleanly(screen, 1));
        EXPECT_EQ(screen.row_text(0), c.line) << screen.dump();
        EXPECT_EQ(screen.row_text(1), "") << screen.dump();
        EXPECT_FALSE(settings_changed(screen));
    }
    PtyScreen screen(COLUMNS, ROWS);
    EnvVars env = GAME_ENV;
    env.push_back({"COLUMNS", "1e9"});
    ASSERT_TRUE(screen.start({"nomenu"}, env));
    ASSERT_TRUE(wait_until_running(screen));
    EXPECT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}
