#include "frame/frame.h"

#include "clock/clock.h"
#include "config/config.h"
#include "drawing/drawing.h"
#include "frame/command_line.h"
#include "game/game.h"
#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "saving/saving.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {


constexpr int MODE_MENU_ENTRY_BIT = 8;   // a stored mode with this bit opens the menu on "Mode"

// Plays games until the player stops, then shows the setup menu again;
// 1 when the menu starts the next games.
int play_and_set_up_again()
{
    set_menu_mode(0);
    save_config(LockWait::ON_SCREEN);  // the file holds this series' options; the store is empty while games run
    do {
        hide_title();
    } while (run_game() == 1);  // 1: "Play again" after a one-player game
    clear_area(AREA_SCREEN);
    set_menu_mode(1);
    show_title();
    read_config();  // again, with any highscore entered meanwhile
    return run_game_setup();
}

// A "record" setting of 0 in the file, or "norecord", keeps no replays.
bool records_wanted()
{
    const ConfigOption* record = find_option("", "record");
    return !no_record_option && (!record || option_int(*record) != 0);
}

// "replay" and "verify", also written as options ("-replay", "--verify").
std::string_view command_word(std::string_view word)
{
    return word.substr(std::min(word.find_first_not_of('-'), word.size()));
}

bool is_replay_command(std::string_view word)
{
    return command_word(word) == "replay" || command_word(word) == "verify";
}

int run_replay_command(char** words, int count)
{
    if (command_word(words[0]) == "verify")
        return verify_command(words + 1, count - 1);
    return replay_command(words + 1, count - 1);
}

// What lies under every menu: the title, while the menu layout shows.
void paint_menu_screen()
{
    if (menu_mode == 1)
        show_title();
}

}  // namespace

int run_game()
{
    // The game covers the whole screen, the title included.
    push_screen_painter(paint_game_screen);
    int r = play_game();
    if (r != 0)
        r = game_over_screen();
    pop_screen_painter();
    return r;
}

void reset_frame()
{
    menu_mode = 1;
    no_record_option = false;
}

void set_menu_mode(int16_t mode)
{
    menu_mode = mode;
    set_layout_menus(mode == 1);
}

void release_at_exit()
{
    clock_stop();
    clear_store();
}

int first_main_menu_entry()
{
    int mode = get_int("", "mode");
    if (mode & MODE_MENU_ENTRY_BIT)
        return ENTRY_MODE;
    if (mode & GAME_TWO_PLAYERS)
        return ENTRY_TWO_PLAYERS;
    return ENTRY_ONE_PLAYER;
}

void main_menu_loop()
{
    term_start();
    atexit(term_stop);
    push_screen_painter(paint_menu_screen);
    if (!screen_fits())
        repaint_screen();   // says what size it needs and waits for it
    if (!find_option(TERM_SECTION, "bg") && may_ask_background())
        ask_background_at_first_wait(take_terminal_background);
    start_key_events_at_first_wait();
    default_bg_dot();
    if (menu_mode == 1)
        show_title();
    int entry = first_main_menu_entry();
    if (menu_mode == 0)
        game_series();
    while ((entry = run_main_menu(entry)) != ENTRY_LEAVE) {
        switch (entry) {
        case ENTRY_ONE_PLAYER:
        case ENTRY_TWO_PLAYERS:
        case ENTRY_MODE:
            game_series();
            break;
        case ENTRY_OPTIONS:
            options_menu();
            break;
        case ENTRY_HIGHSCORES:
            show_highscores();
            break;
        }
    }
    term_stop();
}

void game_series()
{
    Game game{};
    current_game = &game;
    setup_game();
    set_layout_two_players(is_two_player_game());
    bool play = menu_mode == 0 || run_game_setup() != 0;
    while (play)
        play = play_and_set_up_again();
    current_game = nullptr;
    set_layout_two_players(false);
}

int blokfall_main(int argc, char** argv)
{
    set_config_path();
    read_config();
    clock_start();
    atexit(release_at_exit);
    read_screen_size();
    read_locale();
    if (argc > 1 && is_replay_command(argv[1])) {
        apply_term_settings();
        return run_replay_command(argv + 1, argc - 1);
    }
    if (argc > 1)
        parse_command_line(argv + 1, argc - 1);
    apply_term_settings();
    // Without a keyboard the game could only wait forever; say so before
    // anything is drawn or the terminal is touched.
    if (const char* reason = why_no_screen()) {
        platform_write_error("blokfall: " + std::string(reason) + "\n");
        return EXIT_NO_TERMINAL;
    }
    // A size that overrides the window's would keep the game waiting on
    // "Too small" however large the window grows.
    if (std::string reason = given_size_too_small(); !reason.empty()) {
        platform_write_error("blokfall: " + reason + "\n");
        return EXIT_NO_TERMINAL;
    }
    if (records_wanted())
        record_every_game();
    main_menu_loop();
    save_config_at_exit();
    return 0;
}
