#pragma once
// The ten best single-player results, best first; score 0 marks an empty
// entry and all empty entries stand behind the used ones.

#include <array>
#include <cstdint>

constexpr int HIGHSCORE_COUNT = 10;

struct HighscoreEntry {
    std::array<char, 8> name;  // at most 7 Latin-1 characters, NUL-terminated
    int32_t score;
    int8_t start_level;        // the start-level setting of the game
    int8_t end_level;          // the level at the end of the game
    int16_t lines;             // the lines counter at the end of the game
};

inline std::array<HighscoreEntry, HIGHSCORE_COUNT> highscore_table{};

void reset_highscores();
inline bool highscore_table_empty() { return highscore_table[0].score == 0; }
