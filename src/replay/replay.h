#pragma once
// Replays: every game kept as a file as it ends, played back in the
// terminal, checked without one, or turned into a terminal recording that
// others can play without the game.
//
// The files live in the replay folder, one a game, named so that they sort
// by time (UTC) and say the mode and the result:
//   20261213-120501-A-12345.replay    one player, A-type, 12345 points
//   20261213-120501-B-800.replay      one player, B-type
//   20261213-120501-2A-2to1.replay    a game of a match: the match score after it
// A second game in the same second gets ".2", ".3" ... after the time. The
// newest KEPT_REPLAYS files stay, and older one-player games whose score
// stands in the highscore table stay for as long as it stands there.

#include "game/game_record.h"

#include <optional>
#include <string>
#include <vector>

constexpr int KEPT_REPLAYS = 100;
constexpr std::string_view REPLAY_SUFFIX = ".replay";

// Exit statuses of "verify" and "replay".
constexpr int EXIT_RESULTS_AGREE = 0;
constexpr int EXIT_RESULT_DIFFERS = 1;
constexpr int EXIT_REPLAY_UNREADABLE = 2;

// Watching a replay in the terminal: the pace, and where the game shown and
// the real clock stood when the pace last changed.
struct Watching {
    int speed_shift;     // the game runs 2^speed_shift times as fast as it was played
    bool paused;
    bool left;           // the watcher left before the end
    uint32_t game_ms;    // game time (since its start) shown at real_ms
    uint32_t real_ms;    // tick_count on the platform's clock
};
constexpr int FASTEST_SHIFT = 4;    // 16 times as fast
constexpr int SLOWEST_SHIFT = -3;   // an eighth

// Replay globals.
struct ReplayState {
    bool not_saved;          // the last game's file could not be written
    Watching watching;
    std::string cast;        // the recording made so far, one event a line
    uint32_t cast_start;     // tick_count at its start
};

inline ReplayState replays{};

void reset_replays();

// $XDG_DATA_HOME/blokfall/replays, or ~/.local/share/blokfall/replays when
// that is unset or not absolute; "" when there is no home to put it in.
std::string replay_folder();
// The file name of a record made at the given calendar second.
std::string replay_file_name(const GameRecord& record, uint32_t calendar_seconds);
// From now on every game is saved to the replay folder as it ends.
void record_every_game();
// The newest saved game, and the newest game of the best highscore.
std::optional<std::string> last_replay();
std::optional<std::string> best_replay();
// The names of the folder's replay files that the keeping rule lets go.
std::vector<std::string> replays_to_drop(std::vector<std::string> names);

// "score 12345 lines 80 level 8", or for a match game "player 1 won, 2 to 1".
std::string describe_result(const GameResult& result, uint8_t flags);

// Plays a record's game in game, with the keyboard's part taken by its
// wake-ups; before_wake paces it (null: as fast as it goes). The computed
// result. The game stays on the screen, and current, until end_playback.
GameResult play_record(const GameRecord& record, bool (*before_wake)(uint32_t at_ms), Game& game);
void end_playback();
// The two halves of play_record, for a game shown as a replay shows it but
// with its keys from wherever game_key takes them.
void set_up_shown_game(const GameSettings& settings, Game& game);
GameResult play_shown_game(const GameSettings& settings);   // one game, or one game of a match

// The commands: "replay FILE|last|best [-cast OUT]" and "verify FILE...";
// the words after the command. Both return the exit status.
int replay_command(const char* const* words, int count);
int verify_command(const char* const* words, int count);
