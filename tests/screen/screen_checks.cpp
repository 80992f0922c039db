#include "screen/screen_checks.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

::testing::AssertionResult exits_cleanly(PtyScreen& screen, int code)
{
    std::optional<int> status = screen.wait_exit();
    if (!status)
        return ::testing::AssertionFailure() << "still running\n" << screen.dump();
    if (!WIFEXITED(*status))
        return ::testing::AssertionFailure() << "ended by signal " << WTERMSIG(*status);
    if (WEXITSTATUS(*status) != code)
        return ::testing::AssertionFailure()
               << "exit status " << WEXITSTATUS(*status) << ", not " << code << "\n" << screen.dump();
    if (!same_terminal_settings(screen.terminal_settings(), screen.settings_before_start()))
        return ::testing::AssertionFailure() << "the terminal settings differ from those before the start";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult press_twice(PtyScreen& screen, std::string_view key, std::string_view question)
{
    screen.send(key);
    if (!screen.wait_for_text(question))
        return ::testing::AssertionFailure() << "no \"" << question << "\"\n" << screen.dump();
    constexpr int PAUSE_GUARD_MS = 500;   // as the game's
    if (!screen.wait_for_quiet(PAUSE_GUARD_MS + 100))
        return ::testing::AssertionFailure() << "the paused game kept drawing\n" << screen.dump();
    screen.send(key);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult quits_from_game(PtyScreen& screen, std::string_view key)
{
    ::testing::AssertionResult asked = press_twice(screen, key, "q again quits");
    return asked ? exits_cleanly(screen) : asked;
}

namespace {

// Forks the helpers of under_job_control; the one outside the game's group
// then runs outside_group, which never returns. The game starts only once
// the group around it is in place.
void fork_job_control_helpers(const std::function<void()>& outside_group)
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    if (fork() != 0) {
        char byte = 0;
        close(ready[1]);
        ssize_t ignored = read(ready[0], &byte, 1);
        (void)ignored;
        close(ready[0]);
        return;
    }
    close(ready[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (fork() == 0) {
        // Stays in the game's group; its parent leaves it just below.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ready[1]);
        for (;;)
            pause();
    }
    setpgid(0, 0);
    ssize_t ignored = write(ready[1], "", 1);
    (void)ignored;
    close(ready[1]);
    outside_group();
}

// The shell's side: 'b' takes the terminal for its own group, 'f' gives it
// to the game's, whose group is its session (the game leads it); each
// command is answered once done.
[[noreturn]] void obey_shell_commands(int commands, int answers)
{
    // As a shell, it may hand the terminal on from the background.
    signal(SIGTTOU, SIG_IGN);
    for (char command = 0; read(commands, &command, 1) == 1;) {
        tcsetpgrp(STDIN_FILENO, command == 'f' ? getsid(0) : getpgrp());
        ssize_t ignored = write(answers, &command, 1);
        (void)ignored;
    }
    _exit(0);
}

}  // namespace

void under_job_control()
{
    fork_job_control_helpers([] {
        for (;;)
            pause();
    });
}

JobControlShell::JobControlShell()
{
    if (pipe2(commands_, O_CLOEXEC) != 0 || pipe2(answers_, O_CLOEXEC) != 0)
        commands_[1] = -1;
}

JobControlShell::~JobControlShell()
{
    for (int fd : {commands_[0], commands_[1], answers_[0], answers_[1]})
        if (fd >= 0)
            close(fd);
}

std::function<void()> JobControlShell::child_setup() const
{
    int commands = commands_[0];
    int answers = answers_[1];
    return [commands, answers] {
        fork_job_control_helpers([commands, answers] { obey_shell_commands(commands, answers); });
    };
}

bool JobControlShell::order(char command)
{
    constexpr int ANSWER_LIMIT_MS = 5000;
    if (commands_[1] < 0 || write(commands_[1], &command, 1) != 1)
        return false;
    pollfd answer{answers_[0], POLLIN, 0};
    char done = 0;
    return poll(&answer, 1, ANSWER_LIMIT_MS) == 1 && read(answers_[0], &done, 1) == 1 && done == command;
}

bool JobControlShell::take_terminal()
{
    return order('b');
}

bool JobControlShell::give_terminal_to_game()
{
    return order('f');
}
