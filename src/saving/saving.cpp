#include "saving/saving.h"

#include "config/config.h"
#include "game/game.h"
#include "platform/platform.h"

namespace {

// The whole file: the settings, then the highscores when there are any.
std::string saved_file_text()
{
    std::string text = config_file_text();
    if (!highscore_table_empty()) {
        text += HISCORE_HEADER;
        write_highscores(text);
    }
    return text;
}

// Takes in what the file holds now and writes the merged whole back.
int merge_and_write()
{
    read_config();  // reads only when the store is empty, keeping the file's options
    load_highscores(nullptr);  // entries another run saved meanwhile survive
    std::string text = saved_file_text();
    // A file the user made read-only stays as it is, as it would if it were
    // overwritten in place.
    if (!platform_file_writable(config_file.path))
        return 0;
    // A file that already holds these bytes is left alone: the sync of a
    // replace costs milliseconds at every game start.
    bool unchanged = platform_read_file(config_file.path, text.size() + 1) == text;
    if (!unchanged && !platform_replace_file(config_file.path, text))
        return 0;  // the store keeps what could not be saved
    clear_store();
    return 1;
}

}  // namespace

int save_config()
{
    make_config_directory();
    // Another run saving at the same time waits, then merges what this one
    // wrote, so neither loses the other's highscores.
    int lock = platform_lock_file(config_file.path);
    int saved = merge_and_write();
    platform_unlock_file(lock);
    return saved;
}

void save_config_at_exit()
{
    if (save_config())
        return;
    platform_write("ERROR! Could not save configuration to " + config_file.path + "\n");
}

std::optional<HighscoreEntry> finished_game_entry(std::string_view typed_name)
{
    std::string_view name = typed_name.substr(0, MAX_NAME_LENGTH);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.empty())
        return std::nullopt;
    const Player& player = current_game->players[0];
    HighscoreEntry entry{};
    name.copy(entry.name.data(), name.size());
    entry.score = player.score;
    entry.start_level = player.start_level;
    entry.end_level = player.level;
    entry.lines = player.lines;
    return entry;
}

int add_highscore(std::string_view typed_name)
{
    std::optional<HighscoreEntry> entry = finished_game_entry(typed_name);
    if (!entry)
        return 1;
    insert_highscore(*entry);
    return save_config();
}
