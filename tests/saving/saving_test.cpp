/*
 * Tests how a finished game's highscore reaches blokfall.cfg on the fake platform.
 * finished_game_entry makes an entry from a typed name and current_game's first player, and
 * add_highscore adds it and saves at once. save_config reads, merges and writes the file under a
 * lock, and leaves it alone when the bytes would not change. LockedSave has the lock held by
 * another run and checks the wait: its screen line, its time limit, Escape, the quit key, and the
 * shell form that reads no keys. Each fixture points current_game at its own Game and clears it on
 * teardown.
 */
#include <algorithm>
#include <string>

#include "config/config.h"
#include "game/game.h"
#include "highscores/highscore_fixture.h"
#include "saving/saving.h"
#include "terminal/terminal.h"

namespace {

// The finished game of a single player, and the configuration file on the
// fake platform.
class AddHighscore : public HighscoreFileTest {
protected:
    Game game{};

    void SetUp() override
    {
        HighscoreFileTest::SetUp();
        config_file.path = path_of("blokfall.cfg");
        Player& player = game.players[0];
        player.score = 23456;
        player.start_level = 4;
        player.level = 9;
        player.lines = 57;
        current_game = &game;
    }
    // The pointer must not outlive game, a member of this fixture.
    void TearDown() override { current_game = nullptr; }
};

TEST_F(AddHighscore, EntryTakesTheTypedNameAndTheGame)
{
    // Trailing spaces go and inner ones stay. Names are cut to 7 characters, and a blank or empty
    // name gives no entry.
    std::optional<HighscoreEntry> entry = finished_game_entry("KIM   ");
    ASSERT_TRUE(entry);
    EXPECT_EQ(std::string(entry->name.data()), "KIM");
    EXPECT_EQ(entry->score, 23456);
    EXPECT_EQ(entry->start_level, 4);
    EXPECT_EQ(entry->end_level, 9);
    EXPECT_EQ(entry->lines, 57);

    EXPECT_EQ(std::string(finished_game_entry("A B").value().name.data()), "A B");
    EXPECT_EQ(std::string(finished_game_entry("LONGNAMEX").value().name.data()), "LONGNAM");
    EXPECT_FALSE(finished_game_entry("       "));
    EXPECT_FALSE(finished_game_entry(""));
}

TEST_F(AddHighscore, AddedResultIsSavedAtOnce)
{
    write_file("blokfall.cfg", "[hiscore]\n" + line_of("OLD", 30000));
    // 1 means the save worked; the new, lower score lands after OLD.
    EXPECT_EQ(add_highscore("KIM  "), 1);
    EXPECT_EQ(table_words(), (Words{"OLD 30000", "KIM 23456"}));

    std::string saved = read_file("blokfall.cfg");
    // Only the file's end is checked: the highscore section comes last, after whatever else the
    // file holds.
    std::string section = "[hiscore]\n" + line_of("OLD", 30000) +
                          encode_highscore_entry(highscore_table[1]) + "\n";
    ASSERT_GE(saved.size(), section.size());
    EXPECT_EQ(saved.substr(saved.size() - section.size()), section);

    // Reloading from the file proves the levels and lines were written, not only kept in memory.
    reset_highscores();
    config_file.path = path_of("blokfall.cfg");
    ASSERT_TRUE(load_highscores(nullptr));
    EXPECT_EQ(table_words(), (Words{"OLD 30000", "KIM 23456"}));
    EXPECT_EQ(highscore_table[1].start_level, 4);
    EXPECT_EQ(highscore_table[1].end_level, 9);
    EXPECT_EQ(highscore_table[1].lines, 57);
}

TEST_F(AddHighscore, BlankNameAddsNothingAndSucceeds)
{
    // Having nothing to add still counts as success, and no file is created.
    EXPECT_EQ(add_highscore("   "), 1);
    EXPECT_TRUE(highscore_table_empty());
    EXPECT_FALSE(fake_file(path_of("blokfall.cfg")));
}

TEST_F(AddHighscore, FailedSaveKeepsTheEntryInTheTable)
{
    fake_fail_replace(config_file.path, true);
    // 0 reports the failed save, yet the entry stays in the in-memory table.
    EXPECT_EQ(add_highscore("KIM"), 0);
    EXPECT_EQ(table_words(), (Words{"KIM 23456"}));
}

// Another run's save cannot come between reading the stored highscores and
// writing the merged table: both happen under the lock, on every way out.
TEST_F(AddHighscore, SaveReadsMergesAndWritesUnderTheLock)
{
    const std::string path = config_file.path;
    write_file("blokfall.cfg", "[hiscore]\n" + line_of("OLD", 30000));
    ASSERT_EQ(add_highscore("KIM"), 1);
    // Read for the settings, for the highscores and to compare with the new text.
    EXPECT_EQ(fake_file_log(), (Words{"lock " + path, "read " + path, "read " + path, "read " + path,
                                      "replace " + path, "unlock 3"}));

    fake_set_read_only(path);
    // Even a save that cannot write takes and releases the lock. Entries 0 to 5 belong to the
    // first save, so the seventh is this lock and the last is its unlock.
    EXPECT_EQ(save_config(LockWait::ON_SCREEN), 0);
    const std::vector<std::string>& log = fake_file_log();
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(log[6], "lock " + path);
    EXPECT_EQ(log.back(), "unlock 4");
}

// A save that would write the bytes the file already holds leaves it alone.
TEST_F(AddHighscore, AnUnchangedFileIsNotWrittenAgain)
{
    write_file("blokfall.cfg", "[hiscore]\n" + line_of("OLD", 30000));
    ASSERT_EQ(add_highscore("KIM"), 1);
    const std::string saved = read_file("blokfall.cfg");
    // add_highscore does exactly one replace; a second save of the same table must add none.
    const size_t replaces = std::count(fake_file_log().begin(), fake_file_log().end(),
                                       "replace " + config_file.path);
    ASSERT_EQ(replaces, 1u);

    EXPECT_EQ(save_config(LockWait::ON_SCREEN), 1);
    EXPECT_EQ(std::count(fake_file_log().begin(), fake_file_log().end(), "replace " + config_file.path),
              static_cast<std::ptrdiff_t>(replaces));
    EXPECT_EQ(read_file("blokfall.cfg"), saved);
}

// Another run holds the lock: the save waits with a line on the screen and
// the keys alive, at most LOCK_WAIT_MS.
class LockedSave : public AddHighscore {
protected:
    void SetUp() override
    {
        AddHighscore::SetUp();
        fake_set_terminal_size(80, 24);
        read_screen_size();
        started = fake_now();
    }

    // Fake milliseconds since SetUp.
    uint32_t waited() const { return fake_now() - started; }
    size_t replaces() const
    {
        return static_cast<size_t>(std::count(fake_file_log().begin(), fake_file_log().end(),
                                              "replace " + config_file.path));
    }
    bool line_shown() const { return fake_output().find("Another blokfall is saving...") != std::string::npos; }

    uint32_t started = 0;
};

TEST_F(LockedSave, LockLetGoWithinTheLimitIsWaitedFor)
{
    // The lock frees after 1000 ms and the save notices at a later try; the upper bound allows up
    // to two try intervals of lateness.
    fake_hold_lock_until(started + 1000);
    EXPECT_EQ(add_highscore("KIM"), 1);
    EXPECT_GE(waited(), 1000u);
    EXPECT_LT(waited(), 1000u + 2 * LOCK_TRY_EVERY_MS);
    EXPECT_TRUE(line_shown());
    EXPECT_EQ(replaces(), 1u);
}

TEST_F(LockedSave, LockHeldBeyondTheLimitIsGivenUpAndTheNextSaveTakesTheEntry)
{
    // With the lock held far past LOCK_WAIT_MS, the save gives up at the limit, writes nothing and
    // keeps the entry in the table.
    fake_hold_lock_until(started + 60000);
    EXPECT_EQ(add_highscore("KIM"), 0);
    EXPECT_GE(waited(), LOCK_WAIT_MS);
    EXPECT_LT(waited(), LOCK_WAIT_MS + 2 * LOCK_TRY_EVERY_MS);
    EXPECT_TRUE(line_shown());
    EXPECT_EQ(replaces(), 0u);
    EXPECT_EQ(table_words(), (Words{"KIM 23456"}));

    fake_hold_lock_until(0);
    reset_highscores();  // a later run: the entry comes from this one's save
    // After the reset only BO's entry is in the table, so the file ends up holding BO alone.
    ASSERT_TRUE(add_highscore("BO"));
    reset_highscores();
    ASSERT_TRUE(load_highscores(nullptr));
    EXPECT_EQ(table_words(), (Words{"BO 23456"}));
}

TEST_F(LockedSave, EscapeGivesUpTheWaitAtOnceAndOtherKeysDoNot)
{
    fake_hold_lock_until(started + 60000);
    // 'x' at 100 ms does not end the wait, but Escape at 200 ms does, well before the limit; both
    // keys are read.
    fake_push_keys_at(started + 100, "x");
    fake_push_keys_at(started + 200, "\033");
    EXPECT_EQ(save_config(LockWait::ON_SCREEN), 0);
    EXPECT_GE(waited(), 200u);
    EXPECT_LT(waited(), 1000u);
    EXPECT_EQ(fake_pending_keys(), 0u);
}

TEST_F(LockedSave, OnTheShellTheLineIsPrintedAndNoKeyIsRead)
{
    fake_hold_lock_until(started + 60000);
    // On the shell the waiting line is printed once with a newline, the full limit passes, and the
    // Escape is left unread.
    fake_push_keys("\033");
    fake_take_output();
    EXPECT_EQ(save_config(LockWait::ON_SHELL), 0);
    EXPECT_GE(waited(), LOCK_WAIT_MS);
    EXPECT_EQ(fake_take_output(), "Another blokfall is saving...\n");
    EXPECT_EQ(fake_pending_keys(), 1u);
}

TEST_F(LockedSave, NoLockAtAllRefusesTheSave)
{
    // With no lock available at all, the save is refused outright.
    fake_set_lock_unavailable(true);
    EXPECT_EQ(add_highscore("KIM"), 0);
    EXPECT_EQ(replaces(), 0u);
    EXPECT_EQ(table_words(), (Words{"KIM 23456"}));
}

using LockedSaveDeathTest = LockedSave;

TEST_F(LockedSaveDeathTest, QuitKeyEndsTheProgramWhileWaiting)
{
    fake_hold_lock_until(started + 60000);
    fake_push_keys_at(started + 100, "q");
    // The quit key exits the process with status 0, so the check runs as a death test in a child
    // process.
    EXPECT_EXIT(save_config(LockWait::ON_SCREEN), testing::ExitedWithCode(0), "");
}

}  // namespace
