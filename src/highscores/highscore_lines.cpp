#include "highscores/highscores.h"

#include <memory>

namespace {

constexpr int DOS_END_OF_FILE = 26;
constexpr std::string_view SECTION_START = "[hiscore";

// The next byte as a DOS text read gives it, or -1 at the end.
int next_text_byte(LineSource& source)
{
    while (!source.ended) {
        int byte = -1;
        if (source.file)
            byte = std::fgetc(source.file);
        else if (source.position < source.text.size())
            byte = static_cast<uint8_t>(source.text[source.position++]);
        if (byte == EOF || byte == DOS_END_OF_FILE)
            source.ended = true;
        else if (byte != '\r')
            return byte;
    }
    return -1;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

LineSource file_source(std::FILE* file)
{
    return {file, {}, 0, false};
}

LineSource text_source(std::string_view text)
{
    return {nullptr, text, 0, false};
}

void rewind_source(LineSource& source)
{
    if (source.file)
        std::rewind(source.file);
    source.position = 0;
    source.ended = false;
}

size_t read_text_piece(LineSource& source, std::span<char> buffer)
{
    size_t length = 0;
    while (length + 1 < buffer.size()) {
        int byte = next_text_byte(source);
        if (byte < 0)
            break;
        buffer[length++] = static_cast<char>(byte);
        if (byte == '\n')
            break;
    }
    if (!buffer.empty())
        buffer[length] = '\0';
    return length;
}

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
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(file_name, "rb"));
    if (!file)
        return;
    LineSource source = file_source(file.get());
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

void write_highscores(std::FILE* file)
{
    std::string text;
    write_highscores(text);
    std::fwrite(text.data(), 1, text.size(), file);
}
