#pragma once
// Where a game receives its keys, and the record of one game.
//
// A game is a pure function of what decides it (its settings and the random
// state at its start) and of its wake-ups: the time of every wait's return,
// with the key the game read then. So the game loops read every key through
// game_key, which keeps each wake-up while recording, and while playing back
// hands out the recorded ones instead, with the clock set to their times.
// Keys are kept as the game receives them, after the bindings: a record
// depends neither on the terminal nor on the bindings.

#include "game/game.h"
#include "keyboard/keyboard.h"

#include <array>
#include <cstdint>
#include <vector>

// One wake-up of the game: 8 bytes.
struct WakeUp {
    uint32_t at_ms;   // since the game's start
    KeyCode key;      // the key read then; 0 when the wait's time ran out
};

struct PlayerSettings {
    int8_t start_level;
    int8_t garbage_height;
    int8_t line_target;
    uint8_t rotation;   // ROTATE_ bits
};

// What decides a game besides its keys.
struct GameSettings {
    uint8_t flags;            // GameFlags
    uint8_t softdrop_speed;
    std::array<PlayerSettings, 2> players;
    std::array<int32_t, 2> wins;   // a match: games each player had won before this one
};

// Match results besides the winner's number.
enum MatchWinner : uint8_t { NO_WINNER = 0, PLAYER1_WON = 1, PLAYER2_WON = 2, MATCH_DRAW = 3 };

struct GameResult {
    bool finished;            // the rules ended it; not left, quit or cut off
    int32_t score;            // player 1's
    int16_t lines;
    int8_t level;
    std::array<uint8_t, PIECE_TYPES> piece_counts;
    uint8_t winner;           // MatchWinner; a match game only
    std::array<int32_t, 2> wins;   // a match: games won after this one

    bool operator==(const GameResult&) const = default;
};

struct GameRecord {
    GameSettings settings;
    uint32_t random_state;    // the generator's state at the game's start
    std::vector<WakeUp> wake_ups;
    GameResult result;
};

// Game input globals.
struct GameInputState {
    bool in_game;                      // a recorded game is running: begun, not ended
    GameRecord record;                 // the game being recorded or played back
    uint32_t started_at;               // tick_count at the game's start
    void (*keep)(const GameRecord&);   // takes every record as its game ends; null: no recording
    // Playing back: the keys come from the script, not the keyboard.
    const std::vector<WakeUp>* script; // null when not playing back
    size_t next;                       // the script's next wake-up
    // Before each scripted wake-up, with its time; false: stop watching.
    bool (*before_wake)(uint32_t at_ms);
    bool stopped;                      // the script ran out or the watcher stopped
};

inline GameInputState game_input{};

void reset_game_input();

// Records every game from now on, handing each record to keep as its game
// ends (a game ended by 'q' too, through end_game_record at exit).
void record_games(void (*keep)(const GameRecord&));
// Plays the record's game back from now on: the random state is the one it
// started with, and each wait returns the next wake-up's key with the clock
// set to its time. Once the wake-ups run out or before_wake says stop, every
// wait reads Escape, so the game ends.
void play_back(const GameRecord& record, bool (*before_wake)(uint32_t at_ms));
bool playback_stopped();   // the script ran out or the watcher stopped early

// Called by the loops as a game begins (before its random rows are made)
// and as it ends; finished: the rules ended it.
void begin_game_record();
void end_game_record(bool finished, int winner);
GameResult current_result(bool finished, int winner);   // the result as the game stands

// 'q' in a game: the program ends at once, the game's record kept as
// unfinished. While playing back it returns: only the watching ends.
void quit_from_game();

KeyCode game_key(int time_limit_ms, int mode);   // wait_key, kept or played back
KeyCode game_key_repainting(int mode);           // repaints on a redraw key, waits on
void game_flush_keys();                          // drops waiting keys (none while playing back)
