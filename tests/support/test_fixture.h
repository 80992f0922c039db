#pragma once
// Every unit test starts from the state the program has at start-up, on the
// fake platform, with the clock started.

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "program_state.h"
#include "screen_model.h"

void reset_all_subsystems();
// reset_program_state (program_state.h): all but the fake platform, a new run.

// What the program has flushed so far, fed into screen, which must know
// every sequence the program wrote.
ScreenModel& show_flushed(ScreenModel& screen);
// The same after flushing what the program has drawn.
ScreenModel& show_drawn(ScreenModel& screen);
// Fills rows with a letter through the program's own output, so that blanks
// written later show.
void fill_rows(int from, int to, char c);

class BlokfallTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all_subsystems(); }
};
