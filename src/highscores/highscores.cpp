/*
 * Keeps the ten-entry highscore table ordered and formats it for display. Insertion places an
 * entry behind equal or higher scores, skips duplicates and shifts lower entries down. Formatting
 * builds fixed-width rows of used entries with ASCII-folded names where needed, and the printout
 * recodes the joined rows for the terminal.
 */
#include "highscores/highscores.h"

#include <algorithm>
#include <cstring>

#include "config/config.h"

namespace {

// Where the fields of a list row start, and where the row's text ends.
constexpr size_t SCORE_COLUMN = 12;
constexpr size_t LINES_COLUMN = 27;
constexpr size_t ROW_END_COLUMN = 30;

std::string_view entry_name(const HighscoreEntry& entry)
{
    // strnlen stops at the array's end, so a name filling all eight bytes with no NUL still gives
    // a bounded view.
    return {entry.name.data(), strnlen(entry.name.data(), entry.name.size())};
}

bool is_same_result(const HighscoreEntry& a, const HighscoreEntry& b)
{
    return a.score == b.score && a.lines == b.lines && entry_name(a) == entry_name(b);
}

char ascii_form(char c)
{
    switch (static_cast<uint8_t>(c)) {
    case 0xC5:  // Å
    case 0xC4:  // Ä
        return 'A';
    case 0xD6:  // Ö
        return 'O';
    case 0xDC:  // Ü
        return 'U';
    default:
        return c;
    }
}

void pad_to(std::string& row, size_t column)
{
    if (row.size() < column)
        row.append(column - row.size(), ' ');
}

// Row i of the list, at most 32 bytes, without the NUL.
std::string list_row(int i)
{
    const HighscoreEntry& entry = highscore_table[i];
    char field[HIGHSCORE_ROW_SIZE];
    std::string row;
    std::snprintf(field, sizeof field, "%2d. %s", i + 1, display_name(i).c_str());
    row += field;
    pad_to(row, SCORE_COLUMN);
    std::snprintf(field, sizeof field, "%7ld  %d-%d", static_cast<long>(entry.score),
                  entry.start_level, entry.end_level);
    row += field;
    pad_to(row, LINES_COLUMN);
    std::snprintf(field, sizeof field, "%3d", entry.lines);
    row += field;
    // This pads and cuts at once: a score wider than its column pushes the lines right, and
    // anything past column 30 is dropped.
    row.resize(ROW_END_COLUMN, ' ');
    // Each row is thus exactly 32 bytes, the tenth 31, so rows laid 32 bytes apart join into one
    // text.
    row += i + 1 < HIGHSCORE_COUNT ? " \n" : "\n";
    return row;
}

// The accented letters as the screen sends them, in UTF-8, unless the
// locale names Latin-1, whose terminal takes the bytes as they are.
std::string in_terminal_charset(const std::string& text)
{
    if (locale_codeset == LocaleCodeset::LATIN1)
        return text;
    std::string sent;
    for (char c : text) {
        auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            sent += c;
            continue;
        }
        // A Latin-1 byte equals its code point, so two UTF-8 bytes suffice: 0xC4 becomes 0xC3
        // 0x84.
        sent += static_cast<char>(0xC0 | byte >> 6);
        sent += static_cast<char>(0x80 | (byte & 0x3F));
    }
    return sent;
}

}  // namespace

void reset_highscores()
{
    highscore_table = {};
}

void insert_highscore(const HighscoreEntry& entry)
{
    if (entry.score <= 0)
        return;
    int p = HIGHSCORE_COUNT;
    // For scores 5000, 3000, 0 and so on, an entry of 3000 stops at p = 2, behind the equal one.
    while (p > 0 && entry.score > highscore_table[p - 1].score)
        --p;
    // p stays at the count only when the entry does not beat the tenth score.
    if (p == HIGHSCORE_COUNT)
        return;
    // Loading the same file twice must not fill the table with copies.
    for (const HighscoreEntry& other : highscore_table)
        if (is_same_result(entry, other))
            return;
    // Moves entries p through 8 one place down; the former tenth falls off.
    std::copy_backward(highscore_table.begin() + p, highscore_table.end() - 1, highscore_table.end());
    highscore_table[p] = entry;
}

std::string display_name(int index)
{
    std::string name(entry_name(highscore_table[index]));
    if (!(locale_flags & LOCALE_LATIN1))
        std::transform(name.begin(), name.end(), name.begin(), ascii_form);
    return name;
}

int format_highscore_list(std::array<char, HIGHSCORE_LIST_SIZE>& buffer)
{
    buffer[0] = '\0';
    int rows = 0;
    for (; rows < HIGHSCORE_COUNT && highscore_table[rows].score != 0; ++rows) {
        std::string row = list_row(rows);
        char* start = buffer.data() + rows * HIGHSCORE_ROW_SIZE;
        std::memcpy(start, row.data(), row.size());
        // This NUL lands on the next row's first byte and is overwritten by that row, so only the
        // last one ends the text.
        start[row.size()] = '\0';
    }
    return rows;
}

std::string highscore_printout()
{
    std::array<char, HIGHSCORE_LIST_SIZE> list;
    if (format_highscore_list(list) == 0)
        return "No saved scores\n";
    return "    Name      Score  Lvl  Lines\n" + in_terminal_charset(list.data());
}
