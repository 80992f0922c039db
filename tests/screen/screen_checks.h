#pragma once
// Checks shared by the screen tests.

#include "screen/pty_screen.h"

#include <gtest/gtest.h>
#include <string_view>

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
