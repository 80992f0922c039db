// Two runs of blokfall that save into one file at the same time, as two
// players leaving their menus together, on the real file system: each save
// must take in what the other wrote.

#include "config/config.h"
#include "highscores/highscores.h"
#include "platform/platform.h"
#include "saving/saving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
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
        if (save_config(LockWait::ON_SHELL) != 1)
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

std::string made_folder()
{
    char pattern[] = "/tmp/blokfall-saves-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

// Two runs saving together, with the lock file beside the configuration
// as a save makes it, or as something a save cannot rely on.
TEST(ConcurrentSaves, TwoRunsSavingTogetherLoseNoHighscore)
{
    const std::string dir = made_folder();
    ASSERT_FALSE(dir.empty());
    const std::vector<std::string> everyone = {"A0", "A1", "A2", "A3", "A4",
                                               "B0", "B1", "B2", "B3", "B4"};
    for (const std::string lock_file : {"made by the saves", "a link to the file", "a folder"}) {
        for (int round = 0; round < ROUNDS; ++round) {
            SCOPED_TRACE("lock file " + lock_file + ", round " + std::to_string(round));
            const std::string name = "blokfall" + std::to_string(round) + ".cfg";
            const std::string path = dir + "/" + name;
            if (lock_file == "a link to the file") {
                ASSERT_EQ(symlink(name.c_str(), (path + ".lock").c_str()), 0);
            }
            if (lock_file == "a folder") {
                ASSERT_TRUE(std::filesystem::create_directory(path + ".lock"));
            }
            int start[2];
            ASSERT_EQ(pipe(start), 0);
            pid_t first = start_saver(path, 'A', start);
            pid_t second = start_saver(path, 'B', start);
            close(start[0]);
            close(start[1]);  // both go at once
            EXPECT_TRUE(ended_well(first));
            EXPECT_TRUE(ended_well(second));
            EXPECT_EQ(saved_names(path), everyone);
            std::filesystem::remove_all(path);
            std::filesystem::remove_all(path + ".lock");
        }
    }
    std::filesystem::remove_all(dir);
}

// A run stopped in the middle of its save holds the lock: the next save
// gives up after the limit and keeps what it could not save.
TEST(ConcurrentSaves, LockHeldByAnotherProcessIsGivenUpAfterTheLimit)
{
    const std::string dir = made_folder();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/blokfall.cfg";
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    pid_t holder = fork();
    if (holder == 0) {
        int lock = platform_open_lock(path);
        bool locked = lock >= 0 && platform_try_lock(lock);
        [[maybe_unused]] ssize_t said = write(held[1], locked ? "y" : "n", 1);
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(held[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    reset_config();
    reset_highscores();
    config_file.path = path;
    HighscoreEntry entry{};
    entry.name = {'K', 'I', 'M'};
    entry.score = 12345;
    insert_highscore(entry);
    uint32_t started = platform_now_ms();
    EXPECT_EQ(save_config(LockWait::ON_SHELL), 0);
    uint32_t waited = platform_now_ms() - started;
    EXPECT_GE(waited, LOCK_WAIT_MS);
    EXPECT_LT(waited, LOCK_WAIT_MS + 5000) << "waited far beyond the limit";
    EXPECT_FALSE(std::filesystem::exists(path));

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(save_config(LockWait::ON_SHELL), 1);
    EXPECT_EQ(saved_names(path), std::vector<std::string>{"KIM"});
    std::filesystem::remove_all(dir);
}

}  // namespace
