#pragma once
// Helpers for the highscore tests: entries by value, the table as words, and
// a directory of files of each test's own.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

class HighscoreFileTest : public BlokfallTest {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        BlokfallTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(::testing::TempDir()) / "blokfall_highscores" /
              (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path_of(const std::string& name) const { return (dir / name).string(); }

    std::string write_file(const std::string& name, const std::string& bytes) const
    {
        std::string path = path_of(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }

    std::string read_file(const std::string& name) const
    {
        std::string bytes;
        if (std::FILE* file = std::fopen(path_of(name).c_str(), "rb")) {
            for (int c; (c = std::fgetc(file)) != EOF;)
                bytes += static_cast<char>(c);
            std::fclose(file);
        }
        return bytes;
    }
};
