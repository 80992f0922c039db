#include "screen/screen_checks.h"

#include <csignal>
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

void under_job_control()
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    if (fork() != 0) {
        // The game starts only once the group around it is in place.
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
    for (;;)
        pause();
}
