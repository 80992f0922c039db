// The replay commands: check files without a terminal, watch a game in the
// terminal at its pace, or turn it into an asciicast recording.

#include "replay/replay.h"

#include "clock/clock.h"
#include "drawing/drawing.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "replay/replay_format.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view HIDE_CURSOR = "\033[?25l";
constexpr uint32_t IDLE_SHOWN_MS = 1000;

void report_error(std::string_view path, int line, std::string_view message)
{
    std::string text = "blokfall: " + std::string(path) + ": ";
    if (line > 0)
        text += "line " + std::to_string(line) + ": ";
    platform_write_error(text + std::string(message) + "\n");
}

// The record in the file; nothing, after one line on standard error, when
// it cannot be read or understood. Only regular files are opened, so a
// folder, a device or a pipe never blocks or floods the reader.
std::optional<GameRecord> read_replay(const std::string& path)
{
    if (!platform_file_exists(path)) {
        report_error(path, 0, "no such file, or not a regular file");
        return std::nullopt;
    }
    std::optional<std::string> text = platform_read_file(path, REPLAY_FILE_LIMIT + 1);
    if (!text) {
        report_error(path, 0, "cannot be read");
        return std::nullopt;
    }
    ParsedReplay parsed = parse_replay(*text);
    if (!parsed.record)
        report_error(path, parsed.error.line, parsed.error.message);
    return std::move(parsed.record);
}

// The piece counts only where they are all that differs.
std::string described(const GameResult& result, const GameResult& other, uint8_t flags)
{
    std::string text = describe_result(result, flags);
    if (!(result == other) && text == describe_result(other, flags)) {
        text += " pieces";
        for (uint8_t count : result.piece_counts)
            text += " " + std::to_string(count);
    }
    return text;
}

std::string comparison(const GameRecord& record, const GameResult& computed)
{
    const uint8_t flags = record.settings.flags;
    std::string text = "recorded " + described(record.result, computed, flags) + "; played " +
                       described(computed, record.result, flags);
    return text + (computed == record.result ? ": the same\n" : ": they differ\n");
}

int status_of(const GameRecord& record, const GameResult& computed)
{
    return computed == record.result ? EXIT_RESULTS_AGREE : EXIT_RESULT_DIFFERS;
}

void discard(std::string_view) {}

// ---- Watching in the terminal ------------------------------------------------

uint32_t game_to_real(uint32_t game_ms, int shift)
{
    return shift >= 0 ? game_ms >> shift : game_ms << -shift;
}

uint32_t real_to_game(uint32_t real_ms, int shift)
{
    return shift >= 0 ? real_ms << shift : real_ms >> -shift;
}

// The pace changes from now on: what is shown now stays where it is.
void restart_pace(uint32_t up_to)
{
    Watching& w = replays.watching;
    uint32_t now = tick_count();
    if (!w.paused)
        w.game_ms = std::min(up_to, w.game_ms + real_to_game(now - w.real_ms, w.speed_shift));
    w.real_ms = now;
}

void pause_watching(bool paused)
{
    replays.watching.paused = paused;
    if (paused)
        show_field_message(1, "REPLAY PAUSED", true);
    else
        repaint_screen();   // the field under the message
}

// What a key does while a game is watched; false: the watcher leaves.
bool take_watcher_key(KeyCode key, uint32_t up_to)
{
    Watching& w = replays.watching;
    if (key == KEY_SCREEN_CHANGED) {
        // As a game does after a stop or a resize: paused, the time away not counted.
        w.real_ms = tick_count();
        repaint_screen();
        pause_watching(true);
        return true;
    }
    if (is_redraw(key)) {
        repaint_screen();
        return true;
    }
    switch (key & KEY_CODE_MASK) {
    case KEY_SPACE:
    case KEY_PAUSE:
        restart_pace(up_to);
        pause_watching(!w.paused);
        return true;
    case KEY_RIGHT:
    case '+':
        restart_pace(up_to);
        w.speed_shift = std::min(w.speed_shift + 1, FASTEST_SHIFT);
        return true;
    case KEY_LEFT:
    case '-':
        restart_pace(up_to);
        w.speed_shift = std::max(w.speed_shift - 1, SLOWEST_SHIFT);
        return true;
    case KEY_ESC:
    case KEY_BACKSPACE:
    case KEY_QUIT:
        w.left = true;
        return false;
    default:
        return true;
    }
}

// Until the real time of the game's wake-up at at_ms, reading the watcher's
// keys meanwhile, on the platform's clock.
bool wait_for_wake_up(uint32_t at_ms)
{
    Watching& w = replays.watching;
    for (;;) {
        uint32_t now = tick_count();
        int limit = WAIT_NO_LIMIT;
        if (!w.paused) {
            uint32_t due = w.real_ms + game_to_real(at_ms - w.game_ms, w.speed_shift);
            if (static_cast<int32_t>(now - due) >= 0) {
                w.game_ms = at_ms;
                w.real_ms = due;
                return true;
            }
            limit = static_cast<int>(due - now);
        }
        if (!take_watcher_key(wait_key(limit, READ_GENERAL), at_ms))
            return false;
    }
}

// A wait before the game started or in its pause is shown for a second at
// most: the screen does not change meanwhile.
void skip_idle_time(uint32_t at_ms)
{
    Watching& w = replays.watching;
    if (current_game->state & GAME_RUNNING || at_ms - w.game_ms <= IDLE_SHOWN_MS)
        return;
    w.game_ms = at_ms - IDLE_SHOWN_MS;
}

// The game's clock stands still while the watcher's keys are read on the
// platform's.
bool watch_until(uint32_t at_ms)
{
    skip_idle_time(at_ms);
    const uint32_t game_now = tick_count();
    clock_follow_platform();
    bool go_on = wait_for_wake_up(at_ms);
    clock_set(game_now);
    return go_on;
}

int watch_replay(const std::string& path, const GameRecord& record)
{
    if (const char* reason = why_no_screen()) {
        platform_write_error("blokfall: " + std::string(reason) + "\n");
        return EXIT_NO_TERMINAL;
    }
    term_start();
    replays.watching = Watching{0, false, false, 0, tick_count()};
    Game game{};
    GameResult computed = play_record(record, watch_until, game);
    clock_follow_platform();
    if (!replays.watching.left) {
        show_field_note(1, computed == record.result ? "SAME RESULT" : "RESULT DIFFERS");
        wait_key_repainting(READ_GENERAL);
    }
    end_playback();
    term_stop();
    std::string line = path + ": " + comparison(record, computed);
    if (replays.watching.left)
        line = path + ": left before the end\n";
    platform_write(line);
    return replays.watching.left ? EXIT_RESULTS_AGREE : status_of(record, computed);
}

// ---- An asciicast recording --------------------------------------------------

// A JSON string's content: the bytes as the terminal reads them, as UTF-8.
// The terminal's driver turns each line feed the game writes into a
// carriage return and a line feed, and a player of the recording has none.
std::string json_text(std::string_view bytes, bool latin1)
{
    std::string text;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            text += "\\r\\n";
        } else if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && latin1)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            text += escape;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

void add_cast_event(std::string_view bytes)
{
    uint32_t ms = tick_count() - replays.cast_start;
    char time[24];
    std::snprintf(time, sizeof time, "[%u.%03u, \"o\", \"", ms / 1000, ms % 1000);
    replays.cast += time + json_text(bytes, terminal.latin1) + "\"]\n";
}

// What the game drew up to a wake-up goes out at the time it was drawn.
bool cast_until(uint32_t)
{
    write_held_output();
    return true;
}

std::string cast_header(const std::string& path)
{
    return "{\"version\": 2, \"width\": " + std::to_string(terminal.screen_columns) +
           ", \"height\": " + std::to_string(terminal.screen_lines) + ", \"title\": \"blokfall replay " +
           json_text(path, terminal.latin1) + "\"}\n";
}

int cast_replay(const std::string& path, const GameRecord& record, const std::string& out)
{
    draw_without_terminal(add_cast_event);
    replays.cast = cast_header(path);
    replays.cast_start = tick_count();
    add_cast_event(HIDE_CURSOR);
    Game game{};
    GameResult computed = play_record(record, cast_until, game);
    flush_output();
    write_held_output();
    end_playback();
    draw_without_terminal(nullptr);
    if (!platform_replace_file(out, replays.cast)) {
        report_error(out, 0, "cannot be written");
        return EXIT_REPLAY_UNREADABLE;
    }
    platform_write(path + ": " + comparison(record, computed));
    return status_of(record, computed);
}

// "last", "best" or a path.
std::optional<std::string> replay_path(std::string_view word)
{
    if (word == "last" || word == "best") {
        if (highscore_table_empty())
            load_highscores(nullptr);
        std::optional<std::string> path = word == "last" ? last_replay() : best_replay();
        const char* which = word == "last" ? "last game" : "best highscore";
        if (!path)
            platform_write_error("blokfall: no replay of the " + std::string(which) + " in " + replay_folder() + "\n");
        return path;
    }
    return std::string(word);
}

bool is_cast_option(std::string_view word)
{
    return word == "-cast" || word == "--cast" || word == "cast";
}

}  // namespace

int verify_command(const char* const* words, int count)
{
    if (count == 0) {
        platform_write_error("blokfall: verify needs one or more replay files\n");
        return EXIT_REPLAY_UNREADABLE;
    }
    draw_without_terminal(discard);
    int status = EXIT_RESULTS_AGREE;
    for (int i = 0; i < count; ++i) {
        std::optional<GameRecord> record = read_replay(words[i]);
        if (!record) {
            status = EXIT_REPLAY_UNREADABLE;
            continue;
        }
        Game game{};
        GameResult computed = play_record(*record, nullptr, game);
        end_playback();
        platform_write(std::string(words[i]) + ": " + comparison(*record, computed));
        status = std::max(status, status_of(*record, computed));
    }
    draw_without_terminal(nullptr);
    return status;
}

int replay_command(const char* const* words, int count)
{
    bool cast = count == 3 && is_cast_option(words[1]);
    if (count != 1 && !cast) {
        platform_write_error("blokfall: replay FILE|last|best [-cast OUT]\n");
        return EXIT_REPLAY_UNREADABLE;
    }
    std::optional<std::string> path = replay_path(words[0]);
    std::optional<GameRecord> record = path ? read_replay(*path) : std::nullopt;
    if (!record)
        return EXIT_REPLAY_UNREADABLE;
    return cast ? cast_replay(*path, *record, words[2]) : watch_replay(*path, *record);
}
