#include "highscores/highscores.h"

#include "config/config.h"
#include "platform/platform.h"

bool load_highscores(const char* file_name)
{
    if (file_name)
        merge_highscore_file(file_name);
    if (std::FILE* file = std::fopen(config_path(), "rb")) {
        LineSource source = file_source(file);
        read_hiscore_section(source);
        std::fclose(file);
    }
    return !highscore_table_empty();
}

int add_highscore(std::string_view typed_name)
{
    std::optional<HighscoreEntry> entry = finished_game_entry(typed_name);
    if (!entry)
        return 1;
    insert_highscore(*entry);
    return save_config();
}

void print_highscores()
{
    load_highscores(nullptr);
    platform_write(highscore_printout());
}
