// The replay folder: where each game's file goes as it ends, which files
// stay, and the newest and the best game.

#include "replay/replay.h"

#include "drawing/drawing.h"
#include "highscores/highscores.h"
#include "platform/platform.h"
#include "replay/replay_format.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr uint32_t SECONDS_PER_DAY = 86400;

// The UTC date and time of a calendar second as "YYYYMMDD-HHMMSS".
std::string utc_stamp(uint32_t seconds)
{
    // Days since 1970-01-01 to a civil date, in 400-year eras of 146097 days.
    int64_t days = seconds / SECONDS_PER_DAY + 719468;
    int64_t era = days / 146097;
    int64_t day_of_era = days - era * 146097;
    int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    int64_t month_index = (5 * day_of_year + 2) / 153;   // March is 0
    int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    uint32_t in_day = seconds % SECONDS_PER_DAY;
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02u%02u%02u", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day), in_day / 3600, in_day / 60 % 60, in_day % 60);
    return text;
}

std::string mode_and_score(const GameRecord& record)
{
    const GameResult& result = record.result;
    const char* type = record.settings.flags & GAME_B_TYPE ? "B" : "A";
    if (record.settings.flags & GAME_TWO_PLAYERS)
        return std::string("2") + type + "-" + std::to_string(result.wins[0]) + "to" + std::to_string(result.wins[1]);
    return std::string(type) + "-" + std::to_string(result.score);
}

// A one-player game's score from its file name; nothing for a match game
// or a name of another shape.
std::optional<int32_t> one_player_score(std::string_view name)
{
    if (!name.ends_with(REPLAY_SUFFIX))
        return std::nullopt;
    name.remove_suffix(REPLAY_SUFFIX.size());
    size_t dash = name.rfind('-');
    if (dash == std::string_view::npos || dash < 2 || name[dash - 2] != '-')
        return std::nullopt;
    char type = name[dash - 1];
    if (type != 'A' && type != 'B')
        return std::nullopt;
    int64_t score = 0;
    for (char c : name.substr(dash + 1)) {
        if (c < '0' || c > '9' || score > INT32_MAX / 10)
            return std::nullopt;
        score = score * 10 + (c - '0');
    }
    return static_cast<int32_t>(score);
}

bool stands_in_highscores(std::string_view name)
{
    std::optional<int32_t> score = one_player_score(name);
    if (!score || *score == 0)
        return false;
    return std::any_of(highscore_table.begin(), highscore_table.end(),
                       [&](const HighscoreEntry& entry) { return entry.score == *score; });
}

// The folder's replay files, oldest first.
std::vector<std::string> sorted_replays(const std::string& folder)
{
    std::vector<std::string> names = platform_list_files(folder).value_or(std::vector<std::string>{});
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(REPLAY_SUFFIX); });
    std::sort(names.begin(), names.end());
    return names;
}

// A name no file has yet: the time, then ".2", ".3" ... for more games in
// one second.
std::string free_path(const std::string& folder, const GameRecord& record, uint32_t seconds)
{
    std::string name = replay_file_name(record, seconds);
    std::string path = folder + "/" + name;
    for (int n = 2; platform_file_exists(path); ++n) {
        std::string numbered = name;
        numbered.insert(std::string_view("YYYYMMDD-HHMMSS").size(), "." + std::to_string(n));
        path = folder + "/" + numbered;
    }
    return path;
}

void drop_old_replays(const std::string& folder)
{
    for (const std::string& name : replays_to_drop(sorted_replays(folder)))
        platform_remove_file(folder + "/" + name);
}

// Written once, as the game ends: nothing is written while it is played.
void keep_replay(const GameRecord& record)
{
    std::string folder = replay_folder();
    bool saved = !folder.empty() && platform_make_directories(folder) &&
                 platform_replace_file(free_path(folder, record, platform_calendar_seconds()), replay_text(record));
    replays.not_saved = !saved;
    if (saved)
        drop_old_replays(folder);
    else
        show_field_note(1, "REPLAY NOT SAVED");
}

// A game ended by a signal or a lost terminal is kept as unfinished.
void keep_cut_short_game()
{
    end_game_record(false, NO_WINNER);
}

}  // namespace

void reset_replays()
{
    replays = ReplayState{};
}

std::string replay_folder()
{
    const char* data_home = platform_env("XDG_DATA_HOME");
    if (data_home && data_home[0] == '/')
        return std::string(data_home) + "/blokfall/replays";
    const char* home = platform_env("HOME");
    if (!home || home[0] != '/')
        return "";
    return std::string(home) + "/.local/share/blokfall/replays";
}

std::string replay_file_name(const GameRecord& record, uint32_t calendar_seconds)
{
    return utc_stamp(calendar_seconds) + "-" + mode_and_score(record) + std::string(REPLAY_SUFFIX);
}

void record_every_game()
{
    record_games(keep_replay);
    platform_set_last_words(keep_cut_short_game);
}

std::vector<std::string> replays_to_drop(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    if (names.size() <= KEPT_REPLAYS)
        return {};
    names.resize(names.size() - KEPT_REPLAYS);   // the older ones
    std::erase_if(names, [](const std::string& name) { return stands_in_highscores(name); });
    return names;
}

std::optional<std::string> last_replay()
{
    std::string folder = replay_folder();
    std::vector<std::string> names = sorted_replays(folder);
    if (folder.empty() || names.empty())
        return std::nullopt;
    return folder + "/" + names.back();
}

std::optional<std::string> best_replay()
{
    std::string folder = replay_folder();
    if (folder.empty() || highscore_table_empty())
        return std::nullopt;
    std::vector<std::string> names = sorted_replays(folder);
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (one_player_score(*name) == highscore_table[0].score)
            return folder + "/" + *name;
    return std::nullopt;
}
