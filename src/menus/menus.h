#pragma once
// Menus and screens: the main menu, the game setup, the options menu, the
// end of a one-player game and the highscore list. Each runs full-screen
// until the player leaves it and returns the choice as a small integer;
// settings chosen on the way reach the live state and the configuration
// store at once. The menu engine and the screens' own pieces are in
// menus/menu_engine.h and menus/menus_internal.h, which only menus/ and its
// tests include.

void reset_menus();   // the menus' globals back to their start values

// Results of the main menu: the chosen item's position + 1 (4 is the separator).
enum MainMenuEntry : int {
    ENTRY_LEAVE = 0,
    ENTRY_ONE_PLAYER = 1,
    ENTRY_TWO_PLAYERS = 2,
    ENTRY_MODE = 3,          // never chosen (its selector takes Enter), but highlighted first
    ENTRY_OPTIONS = 5,
    ENTRY_HIGHSCORES = 6,
};

// A MainMenuEntry; previous is the result of the last call, whose item stays
// highlighted.
int run_main_menu(int previous);
// The setup of current_game's players: 1 start playing, 0 back to the main menu.
int run_game_setup();
// Input setup, terminal switches, block style, background dot and piece colours.
void options_menu();
// The end of a one-player game: 1 to play again, 0 back to the game setup.
int game_over_screen();
// The whole highscore table for the main menu, until a key is pressed.
void show_highscores();
