#pragma once
// Helpers for the highscore tests: entries by value, the table as words, and
// files on the fake platform.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "highscores/highscores.h"
#include "support/test_fixture.h"

inline HighscoreEntry make_entry(std::string_view name, int32_t score, int start_level = 0,
                                 int end_level = 0, int lines = 0)
{
    HighscoreEntry entry{};
    name.copy(entry.name.data(), std::min<size_t>(name.size(), MAX_NAME_LENGTH));
    entry.score = score;
    entry.start_level = static_cast<int8_t>(start_level);
    entry.end_level = static_cast<int8_t>(end_level);
    entry.lines = static_cast<int16_t>(lines);
    return entry;
}

inline std::string name_of(const HighscoreEntry& entry)
{
    return {entry.name.data(), strnlen(entry.name.data(), entry.name.size())};
}

// An entry as a line of a file.
inline std::string line_of(std::string_view name, int32_t score, int lines = 10)
{
    return encode_highscore_entry(make_entry(name, score, 1, 5, lines)) + "\n";
}

using Words = std::vector<std::string>;

// The table as "NAME score" words, empty entries left out.
inline Words table_words()
{
    Words words;
    for (const HighscoreEntry& entry : highscore_table)
        if (entry.score != 0)
            words.push_back(name_of(entry) + " " + std::to_string(entry.score));
    return words;
}

// Files in the fake platform's table, under a folder of the test's own name.
class HighscoreFileTest : public BlokfallTest {
protected:
    std::string path_of(const std::string& name) const { return "/scores/" + name; }

    std::string write_file(const std::string& name, const std::string& bytes) const
    {
        std::string path = path_of(name);
        fake_set_file(path, bytes);
        return path;
    }

    std::string read_file(const std::string& name) const
    {
        return fake_file(path_of(name)).value_or("");
    }
};
