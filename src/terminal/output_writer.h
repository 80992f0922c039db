#pragma once
// Inside the terminal folder: the optimised writer behind flush_output.
// Until term_start a flush writes the plain bytes at once; from term_start to
// term_stop it hands them to the writer instead.

#include <string_view>

void reset_output_writer();
// Plain output from term_start on as well: every flush writes the bytes the
// primitives drew as they are (what the writer is measured and checked against).
void set_plain_output(bool on);
bool output_optimised();
void start_optimised_output();   // the cursor stands where terminal.cursor_x/y say
void hold_plain_output(std::string_view bytes);
void stop_optimised_output();    // sends the rest, cursor and attributes included
