#pragma once
// The replay file: one GameRecord as text, so a game can be kept, mailed
// with a bug report and played back.
//
// Version 2 holds one item per line, each line ended by "\n", its fields
// separated by one space, every number in plain decimal (no sign unless it
// is negative, no leading zero):
//
//     blokfall replay 2
//     mode F              the game flags, 0..15
//     softdrop N          0..255
//     player1 L H T R     start level 0..9, garbage height 0..5,
//     player2 L H T R       line target 0..127, rotation bits 0..3
//     wins A B            games each player had won before this one, 0..2
//     random S            the generator's state at the start, 0..4294967295
//     keys
//     T                   a wake-up whose wait ran out
//     T K                 a wake-up that read key K, 1..8191
//     end
//     result finished     or "result unfinished": left, quit or cut off
//     score N             0..2147483647
//     lines N             -32768..32767
//     level N             0..127
//     pieces N N N N N N N   how often each of the seven types came, 0..255
//     winner W            MatchWinner, 0..3
//     wins A B            games each player had won after this one, 0..3
//
// T is the wake-up's time in milliseconds since the game's start; times
// never go back, and several keys read at one wake-up share a time. Keys are
// the KeyCodes the game received, after the bindings, so a replay plays the
// same on any terminal and whatever keys its player has bound.
//
// The parser is strict, as a replay comes from anywhere and one changed
// number plays a different game: the lines in exactly this order, every
// number checked, nothing before or after. A file it accepts writes back to
// the same bytes. It reads in one pass and keeps no more than the lines
// present: at most REPLAY_FILE_LIMIT bytes and MAX_WAKE_UPS wake-ups, which
// a record's text always fits in (a wake-up line is at most 16 bytes).

#include "game/game_record.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

constexpr size_t REPLAY_FILE_LIMIT = 16u << 20;   // bytes; the caller reads at most this + 1
constexpr size_t MAX_WAKE_UPS = 1000000;

// line is 1-based, 0 for the file as a whole (empty or too large).
struct ReplayError {
    int line;
    std::string message;   // short and lower-case: "times go backwards"
};

struct ParsedReplay {
    std::optional<GameRecord> record;   // set when the text is a replay
    ReplayError error;                  // otherwise what is wrong, and where
};

// The whole file for record, whose fields lie in the ranges above.
std::string replay_text(const GameRecord& record);
ParsedReplay parse_replay(std::string_view text);
