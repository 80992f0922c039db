#pragma once
// The program frame: start-up and shutdown order, the main-menu loop and the
// game series. A game series owns the Game that current_game points at
// while it runs; between the setup menu and the games the configuration
// store is written to the file and emptied, and read again afterwards.

#include <cstdint>

// 1 while the menu layout is active, 0 while games are played.
inline int16_t menu_mode = 1;
// "norecord" on the command line: this run keeps no replays.
inline bool no_record_option = false;

void reset_frame();
// Switches between the menu layout (1) and the game layout (0), for the
// terminal too.
void set_menu_mode(int16_t mode);
int blokfall_main(int argc, char** argv);
// Title and main menu until the menu is left; "nomenu" plays a series first.
void main_menu_loop();
// The main-menu entry that the stored mode highlights first: 1, 2 or 3.
int first_main_menu_entry();
// One series: the setup menu and the games it starts, until the setup is left.
void game_series();
// One game and, after a single-player game, its game-over screens:
// 1 play again at once, 0 back to the setup.
int run_game();
void release_at_exit();   // exit handler: the clock stopped, the store emptied
