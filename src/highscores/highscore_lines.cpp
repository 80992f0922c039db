#include "highscores/highscores.h"

#include "platform/platform.h"

namespace {

// What a header line starts with; what follows it does not matter.
constexpr std::string_view SECTION_START = HISCORE_HEADER.substr(0, 8);

// The file's first HIGHSCORE_FILE_LIMIT bytes; says so when there were more.
// Anything but a regular file ends the run: it has no entries to give, and
// reading one (a FIFO, a terminal) could wait forever.
std::optional<std::string> read_highscore_file(const char* file_name)
{
    if (platform_file_kind(file_name) == FileKind::OTHER) {
        platform_write_error(std::string("blokfall: ") + file_name + " is not a regular file\n");
        platform_exit(EXIT_NOT_REGULAR_FILE);
    }
    std::optional<std::string> text = read_text_file(file_name, HIGHSCORE_FILE_LIMIT + 1);
    if (text && text->size() > HIGHSCORE_FILE_LIMIT) {
        text->resize(HIGHSCORE_FILE_LIMIT);
        platform_write_error(std::string("blokfall: ") + file_name + " is larger than "
                             + std::to_string(HIGHSCORE_FILE_LIMIT >> 10)
                             + " KB; highscores were read from its start only\n");
    }
    return text;
}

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
    std::optional<std::string> text = read_highscore_file(file_name);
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
