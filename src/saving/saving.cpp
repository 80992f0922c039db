#include "saving/saving.h"

#include "config/config.h"
#include "game/game.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

namespace {

constexpr std::string_view LOCK_WAIT_LINE = "Another blokfall is saving...";

// The line on the game's screen, over its bottom row until the repaint
// after the wait.
void show_lock_wait_line(LockWait wait)
{
    if (wait == LockWait::ON_SHELL) {
        platform_write(std::string(LOCK_WAIT_LINE) + "\n");
        return;
    }
    select_area(AREA_SCREEN, 0, terminal.screen_lines - 1);
    set_style(STYLE_HEADING);
    put_string(LOCK_WAIT_LINE.data());
    attr_normal();
    flush_output();
}

// One pause between tries; false when the player gave up the save (Escape).
// 'q' quits as on every screen.
bool pause_for_lock(LockWait wait)
{
    if (wait == LockWait::ON_SHELL) {
        platform_sleep_ms(LOCK_TRY_EVERY_MS);
        return true;
    }
    KeyCode key = wait_key(LOCK_TRY_EVERY_MS, READ_GENERAL);
    if (key == KEY_QUIT)
        platform_exit(0);  // the exit handlers restore the terminal; nothing is saved
    return key != KEY_ESC;
}

// Waits for the lock while another run holds it, at most LOCK_WAIT_MS: a
// run stopped in the middle of its save must not freeze this one. The
// handle, or -1 when the save is given up.
int take_lock(LockWait wait)
{
    int lock = platform_open_lock(config_file.path);
    if (lock < 0 || platform_try_lock(lock))
        return lock;
    show_lock_wait_line(wait);
    uint32_t started = platform_now_ms();
    bool locked = false;
    while (!locked && platform_now_ms() - started < LOCK_WAIT_MS && pause_for_lock(wait))
        locked = platform_try_lock(lock);
    if (wait == LockWait::ON_SCREEN)
        repaint_screen();  // takes the line away, and mends a resize meanwhile
    if (locked)
        return lock;
    platform_unlock_file(lock);
    return -1;
}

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

int save_config(LockWait wait)
{
    make_config_directory();
    // Another run saving at the same time waits, then merges what this one
    // wrote, so neither loses the other's highscores.
    int lock = take_lock(wait);
    if (lock < 0)
        return 0;
    int saved = merge_and_write();
    platform_unlock_file(lock);
    return saved;
}

void save_config_at_exit()
{
    if (save_config(LockWait::ON_SHELL))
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
    return save_config(LockWait::ON_SCREEN);
}
