#pragma once
// Checks shared by the screen tests.

#include "screen/pty_screen.h"

#include <gtest/gtest.h>

// The program ends by itself with exit status `code` and leaves the terminal
// settings as they were before it started.
::testing::AssertionResult exits_cleanly(PtyScreen& screen, int code = 0);
