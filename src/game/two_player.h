#pragma once
// The two-player match, used inside game/ only (run_game starts it). Both
// players draw their pieces from one shared sequence, each at their own
// pace, and each keeps millisecond countdowns that the loop advances by the
// real time that passed after every key or timeout. A player's phase shows in the countdowns: falling (hold_ms 0),
// lock delay (fall_ms 0, lock_start_shape set), clear effect (fall_ms 0, no
// lock shape) and entry delay (both running). In a match a player's score
// counts the games won.

#include "game/single_game.h"

#include <array>
#include <cstdint>
#include <vector>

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
    FullRows clearing_rows;               // the rows of the lock during the clear effect, else zeros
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

// The first game of a match, or one played alone: the games won so far,
// its record begun, fresh fields (the screen is drawn after).
void begin_match_game(const std::array<int32_t, 2>& wins);
int play_match();                         // 1 a player won the match, 0 the players stopped
int play_match_game();                    // the winner (1, 2), DRAW_RESULT or NO_RESULT
bool score_match_game(int result);        // counts and shows a game's result; true: the match is decided
int decide_match_game(int lost);          // the result when lost has bit 0 (player 1) and/or bit 1 set
int start_match_game();                   // 1 start, 0 the players left
int between_games();                      // 1 continue, 0 stop
int spawn_from_sequence(Player& player);  // 1 entered, 0 this player cannot go on
void tick_player(int& lost, int i, int16_t start);
int advance_player(Player& player, DuelTimers& timers, int elapsed_ms);  // 0 a new piece is due
int next_deadline();                      // ms to the nearest countdown of either player
int pause_match(bool repaint);            // 2 resumed (no countdown moved), -2 the players leave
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
