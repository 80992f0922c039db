#pragma once
// The single-player game loop and the key dispatch that the two-player match
// shares, used inside game/ only. The loop draws what the rules change and
// runs the line-clear effect. Results: -2 the player leaves, -1 the key had
// no effect, 0 the piece is locked (or must be locked now), 1 the key was
// acted on, 2 a new gravity period starts.

#include "game/drawn_moves.h"
#include "keyboard/keyboard.h"

#include <array>
#include <cstdint>
#include <optional>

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
    // The key that paused a running game to ask before it acts: KEY_ESC
    // (Backspace too) or KEY_QUIT; 0 when no question is open. Whoever
    // presses it again, on any input, answers it.
    uint8_t question;
};

inline GameLoopState game_loop{};

void reset_game_loop();

int play_single_game();                 // 0 the player left, 1 the game ended
int next_piece(Piece& next);            // 1 entered, 0 it did not fit
int wait_for_start(int read_mode);      // 1 start, 0 leave
int pause_game(bool repaint);           // 2 or -2; repaint: the whole screen, not just the field
int pause_running_game(bool repaint);   // pause_game or pause_match, as the game is
// The end of a pause that began at paused_at: its first keys are dropped,
// then the open question is answered or the pause's key is handled. 2 play
// on, -2 leave.
int end_pause(int16_t paused_at, int read_mode);
const char* pause_question();           // the open question's text, null for none
// Given slept_into_lock_delay, the wait is a gravity period: while the piece
// rests it sleeps on into the lock delay the step will start and, if it
// returns past the step, gives the time the step was due.
int wait_and_handle_keys(int ms, int flags, std::optional<int16_t>* slept_into_lock_delay = nullptr);
int lock_delay(int16_t began);          // 0 lock now, 1 falls again, -2 leave
int soft_drop(int n, bool guard);
int hard_drop(Player& player, bool guard);      // 0: locked (one player) or to lock now (match)
void clear_effect(const FullRows& full_rows);   // wipes the rows a lock removed, then redraws
int handle_game_key(KeyCode key, int flags);
void mark_new_piece(int player);
bool drop_guard(int player);

