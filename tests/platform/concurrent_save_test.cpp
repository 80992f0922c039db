// Two runs of blokfall that save into one file at the same time, as two
// players leaving their menus together, on the real file system: each save
// must take in what the other wrote.

#include "config/config.h"
#include "highscores/highscores.h"
#include "saving/saving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ROUNDS = 20;
constexpr int SAVES_PER_RUN = HIGHSCORE_COUNT / 2;  // two runs fill the table

// One run after another in this process, each starting with an empty
// table and adding one result: a result lost by a save never comes back.
bool save_results(const std::string& path, char player)
{
    for (int i = 0; i < SAVES_PER_RUN; ++i) {
        reset_config();
        reset_highscores();
        config_file.path = path;
        HighscoreEntry entry{};
        entry.name = {player, static_cast<char>('0' + i)};
        entry.score = 20000 + 2 * i + (player == 'B');
        entry.lines = 10;
        insert_highscore(entry);
        if (save_config() != 1)
            return false;
    }
    return true;
}

// Starts a process that waits until the pipe start is closed, then saves.
pid_t start_saver(const std::string& path, char player, const int start[2])
{
    pid_t child = fork();
    if (child != 0)
        return child;
    close(start[1]);
    char byte;
    bool started = read(start[0], &byte, 1) == 0;
    _exit(started && save_results(path, player) ? 0 : 1);
}

bool ended_well(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> saved_names(const std::string& path)
{
    reset_config();
    reset_highscores();
    config_file.path = path;
    load_highscores(nullptr);
    std::vector<std::string> names;
    for (const HighscoreEntry& entry : highscore_table)
        if (entry.score != 0)
            names.push_back(entry.name.data());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConcurrentSaves, TwoRunsSavingTogetherLoseNoHighscore)
{
    char pattern[] = "/tmp/blokfall-saves-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::vector<std::string> everyone = {"A0", "A1", "A2", "A3", "A4",
                                               "B0", "B1", "B2", "B3", "B4"};
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string path = dir + "/blokfall" + std::to_string(round) + ".cfg";
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        pid_t first = start_saver(path, 'A', start);
        pid_t second = start_saver(path, 'B', start);
        close(start[0]);
        close(start[1]);  // both go at once
        EXPECT_TRUE(ended_well(first));
        EXPECT_TRUE(ended_well(second));
        EXPECT_EQ(saved_names(path), everyone);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
