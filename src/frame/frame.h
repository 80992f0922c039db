#pragma once
// The program frame: start-up and shutdown order, the main loops.

#include <cstdint>

// 1 while the menu layout is active, 0 while games are played.
inline int16_t menu_mode = 1;

void reset_frame();
int blokfall_main(int argc, char** argv);
void game_series();
void release_at_exit();
