#pragma once
// Saving blokfall.cfg. The file holds the settings of the configuration
// store (config/) followed by the highscore table (highscores/); each of
// those folders knows only its own part. A save first takes in what the
// file holds now, its settings while the store is empty and always its
// highscores, so two runs sharing the file keep each other's entries; it
// holds the file's lock from that reading to the end of its writing, so two
// runs saving at the same moment take turns.

#include <cstdint>
#include <optional>
#include <string_view>

#include "highscores/highscores.h"

// While another run holds the file's lock, a save tries again every
// LOCK_TRY_EVERY_MS and gives up after LOCK_WAIT_MS, saying meanwhile that
// another blokfall is saving: on the game's screen, where keys are read
// (Escape gives up at once, 'q' quits), or as a line on the shell's.
enum class LockWait { ON_SCREEN, ON_SHELL };
constexpr uint32_t LOCK_WAIT_MS = 3000;
constexpr int LOCK_TRY_EVERY_MS = 50;

// Makes the user's folder when missing, then under the lock merges the
// file, writes the settings and the table in its place and empties the
// store: 1, or 0 when the file was not written (also when this process may
// not write it, when it is not a regular file, or when the lock was given
// up), and the store and the table then keep their content for the next save.
int save_config(LockWait wait);
// save_config; on failure prints the error with the file's path.
void save_config_at_exit();

// The finished single-player game as an entry under the typed name with its
// trailing spaces cut; nothing when no name remains.
std::optional<HighscoreEntry> finished_game_entry(std::string_view typed_name);
// Adds the finished game and saves at once: 1 on success (also when the name
// was blank), 0 when the file could not be written; the entry then stays in
// the table for the next save.
int add_highscore(std::string_view typed_name);
