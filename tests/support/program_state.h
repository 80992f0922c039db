#pragma once
// The state every subsystem has when the program starts, with the clock
// started: what a test or a fuzz run starts from (the fake platform apart).

void reset_program_state();
