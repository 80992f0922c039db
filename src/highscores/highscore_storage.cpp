/*
 * Merges highscores from an optional named file and the configuration file's section into the
 * table, and prints the result for the command line.
 */
#include "highscores/highscores.h"

#include "platform/platform.h"

bool load_highscores(const char* file_name)
{
    if (file_name)
        merge_highscore_file(file_name);
    if (std::optional<std::string> text = read_text_file(config_path())) {
        LineSource source = text_source(*text);
        read_hiscore_section(source);
    }
    return !highscore_table_empty();
}

void print_highscores()
{
    load_highscores(nullptr);
    platform_write(highscore_printout());
}
