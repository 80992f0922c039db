#pragma once
// Checks shared by the screen tests.

#include "screen/pty_screen.h"

#include <gtest/gtest.h>
#include <string_view>

#include <functional>

// The program ends by itself with exit status `code` and leaves the terminal
// settings as they were before it started.
::testing::AssertionResult exits_cleanly(PtyScreen& screen, int code = 0);

// Escape, Backspace or 'q' in a running game pause it and ask the question
// ("Esc again leaves", "q again quits"); once it shows and the pause's first
// half second, which drops keys, has passed quietly, the key again does
// what it asked.
::testing::AssertionResult press_twice(PtyScreen& screen, std::string_view key, std::string_view question);
// 'q' twice in a running game: the program ends at once, and cleanly.
::testing::AssertionResult quits_from_game(PtyScreen& screen, std::string_view key = "q");

// For set_child_setup: gives the game's process group a member whose parent
// sits in another group of the same session, as under a job-control shell,
// so that a stop signal really stops the game (a group without one, like
// the game alone as its session's leader, is never stopped by the kernel).
// The helper processes end when the game does.
void under_job_control();

// The shell of under_job_control that moves the game between foreground and
// background as `bg` and `fg` do: its helper outside the game's group hands
// the terminal to its own group or back to the game's (tcsetpgrp). The
// signals that go with them (SIGCONT) are the test's to send.
class JobControlShell {
public:
    JobControlShell();
    ~JobControlShell();
    JobControlShell(const JobControlShell&) = delete;
    JobControlShell& operator=(const JobControlShell&) = delete;

    std::function<void()> child_setup() const;   // for set_child_setup
    // Each returns false when the helper has not done it within a few seconds.
    bool take_terminal();                 // the shell's group is the foreground: the game is in the background
    bool give_terminal_to_game();         // the game's group is the foreground again

private:
    bool order(char command);
    int commands_[2] = {-1, -1};
    int answers_[2] = {-1, -1};
};
