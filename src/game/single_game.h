#pragma once
// The single-player game loop, the key dispatch shared with the two-player
// game, and the two-player match. Results: -2 the player leaves, -1 the key
// had no effect, 0 the piece is locked (or must be locked now), 1 the key
// was acted on, 2 a new gravity period starts.

#include "game/game.h"
#include "keyboard/keyboard.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr int LOCK_DELAY_MS = 166;
constexpr int ENTRY_DELAY_MS = 166;
constexpr int CLEAR_STEP_MS = 66;        // one of the five steps of the line-clear effect
constexpr int DROP_GUARD_MS = 100;       // drop keys ignored on a new piece
constexpr int PAUSE_GUARD_MS = 500;      // keys dropped after pausing
constexpr int LOCK_CARRY_MAX_MS = 156;   // longest lock delay carried over a slide
constexpr int MAX_SOFT_DROP_PAUSE_MS = 10;

// Flags of handle_game_key and wait_and_handle_keys.
enum KeyActionFlags : uint8_t {
    KEYS_NO_MOVES = 1,     // only leave, exit and pause keys act; others are counted as ignored
    KEYS_NO_DROPS = 2,
    KEYS_FIRST_ONLY = 4,   // return after the first key acted on
    KEYS_NO_PAUSE = 8,
};

// During the entry delay and the clear effect only the leave and exit keys
// act; pause keys are counted as ignored like the rest.
constexpr int KEYS_WHILE_WAITING = KEYS_NO_MOVES | KEYS_NO_PAUSE;

// Game loop globals.
struct GameLoopState {
    std::array<int16_t, 2> new_piece_at;   // time stamp of each player's new piece, 0 unset
    int16_t ignored_keys;                  // consecutive keys ignored by handle_game_key
};

inline GameLoopState game_loop{};

void reset_game_loop();

int run_game();                         // 1 play again at once, 0 back to the setup
int play_single_game();                 // 0 the player left, 1 the game ended
int next_piece(Piece& next);            // 1 entered, 0 it did not fit
int wait_for_start(int read_mode);      // 1 start, 0 leave
int pause_game();                       // 2 or -2
int wait_and_handle_keys(int ms, int flags);
int lock_delay();                       // 0 lock now, 1 falls again, -2 leave
int soft_drop(int n, bool guard);
int hard_drop(Player& player, bool guard);
void clear_effect(int n);
int handle_game_key(KeyCode key, int flags);
void mark_new_piece(int player);
bool drop_guard(int player);
void end_drawing_step(int player);      // finish the player's field area, park the cursor

// The two-player match. Both players draw their pieces from one shared
// sequence, each at their own pace, and each keeps millisecond countdowns
// that the loop advances by the real time that passed after every key or
// timeout. A player's phase shows in the countdowns: falling (hold_ms 0),
// lock delay (fall_ms 0, lock_start_shape set), clear effect (fall_ms 0, no
// lock shape) and entry delay (both running). In a match a player's score
// counts the games won.
constexpr int WINS_TO_MATCH = 3;
constexpr int MAX_PENDING_GARBAGE = 12;
constexpr int BETWEEN_GAMES_MS = 2000;   // only Enter and Escape count after a game
constexpr int SEQUENCE_STEP = 8;         // pieces added to the sequence at a time
constexpr int GAP_ROWS = 8;              // received garbage rows that share one open column

// Results of a game of the match besides the winner's number (1 or 2).
constexpr int DRAW_RESULT = 0;
constexpr int NO_RESULT = -1;            // the players left

struct DuelTimers {
    int16_t fall_ms;                      // to the next gravity step; 0 in the lock delay and the clear effect
    int16_t hold_ms;                      // left of the lock delay, clear-effect step or entry delay; 0 while falling
    std::array<uint8_t, 4> clearing_rows; // full_rows during the clear effect, else zeros
    int8_t pending_garbage;               // rows sent by the opponent, not yet received
    uint8_t gap_column;                   // column + 1 that received rows leave open; 0 before the first row
    uint8_t gap_uses;                     // rows made with the current open column
    int8_t effect_step;                   // clear effect: 6 counting down to 0
    int8_t lock_prev_x;                   // lock delay: the column before the last slide
    int8_t lock_cur_x;                    //   the column after it
    Shape lock_start_shape;               //   the shape it landed with; non-zero exactly in the lock delay
    Shape lock_cur_shape;                 //   the shape after the last turn
};

// Two-player game globals.
struct TwoPlayerState {
    std::vector<uint8_t> sequence;        // piece types, read in the same order by both players
    std::array<int16_t, 2> read_index;    // each player's next entry of the sequence
    bool release_registered;              // free_sequence is an exit handler
    std::array<DuelTimers, 2> timers;     // by player index
};

inline TwoPlayerState duel{};

void reset_two_player();

int play_match();                         // 1 a player won the match, 0 the players stopped
int play_match_game();                    // the winner (1, 2), DRAW_RESULT or NO_RESULT
int decide_match_game(int lost);          // the result when lost has bit 0 (player 1) and/or bit 1 set
int start_match_game();                   // 1 start, 0 the players left
int between_games();                      // 1 continue, 0 stop
int spawn_from_sequence(Player& player);  // 1 entered, 0 this player cannot go on
void tick_player(int& lost, int i, int16_t start);
int advance_player(Player& player, DuelTimers& timers, int elapsed_ms);  // 0 a new piece is due
int next_deadline();                      // ms to the nearest countdown of either player
int read_duel_key(int& who);              // handle_game_key's result, -1 no key; who: player index
void start_lock(Player& player, DuelTimers& timers);
int check_lock(Player& player, DuelTimers& timers);    // 0 lock now, 1 keep waiting
void finish_lock(Player& player, DuelTimers& timers);
int clear_step(Player& player, DuelTimers& timers, bool first);  // the steps left
void send_garbage(DuelTimers& timers);
void begin_entry_delay(Player& player, DuelTimers& timers);
void receive_garbage(Player& player, DuelTimers& timers);
void add_garbage_row(Player& player, DuelTimers& timers);
void extend_sequence(int from, int count);
void free_sequence();
