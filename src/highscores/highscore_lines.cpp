#include "highscores/highscores.h"

namespace {

// What a header line starts with; what follows it does not matter.
constexpr std::string_view SECTION_START = HISCORE_HEADER.substr(0, 8);

}  // namespace

bool read_line_piece(LineSource& source, LinePiece& piece)
{
    piece.length = read_text_piece(source, piece.bytes);
    return piece.length > 0;
}

bool read_highscore_lines(LineSource& source, bool strict)
{
    LinePiece piece;
    for (bool first = true; read_line_piece(source, piece); first = false) {
        std::optional<HighscoreEntry> entry = decode_highscore_entry(piece.view());
        if (entry)
            insert_highscore(*entry);
        else if (strict && first)
            return false;
    }
    return true;
}

void read_hiscore_section(LineSource& source)
{
    LinePiece piece;
    while (read_line_piece(source, piece)) {
        if (piece.view().starts_with(SECTION_START)) {
            read_highscore_lines(source, false);
            return;
        }
    }
}

void merge_highscore_file(const char* file_name)
{
    std::optional<std::string> text = read_text_file(file_name);
    if (!text)
        return;
    LineSource source = text_source(*text);
    if (read_highscore_lines(source, true))
        return;
    // Not a bare list of entries: look for the section of a configuration file.
    rewind_source(source);
    read_hiscore_section(source);
}

void write_highscores(std::string& text)
{
    for (const HighscoreEntry& entry : highscore_table) {
        if (entry.score == 0)
            break;
        text += encode_highscore_entry(entry);
        text += '\n';
    }
}
