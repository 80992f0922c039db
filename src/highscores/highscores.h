#pragma once
// The ten best single-player results, best first; score 0 marks an empty
// entry and all empty entries stand behind the used ones. Among equal scores
// the entry that came in first stands first. Loads only ever merge entries
// in, so two runs sharing one file keep each other's results.
//
// Stored form: one encoded line per entry, in this order
//   name part    the 6-bit NAME_CODES of the characters and NAME_END_CODE,
//                packed least significant bits first, four codes in three bytes
//   score part   7-bit groups of the unsigned score, lowest first, each plus
//                SCORE_BYTE_BASE, at least one
//   terminator   TERMINATOR_BASE + the score's lowest 3 bits
//   start level  LEVEL_BYTE_BASE + start level + the score's lowest 3 bits
//   end level    the start-level byte + the end level
//   lines part   6-bit groups of the unsigned lines, lowest first, each plus
//                LINES_BYTE_BASE, at least one
// then a line feed. The line is read back as DOS text, so no byte before the
// line end may be NUL, line feed, carriage return or 26: where the name or the
// score part would produce one, an escape byte that the part can never hold
// at that position stands in its place.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"

constexpr int HIGHSCORE_COUNT = 10;

struct HighscoreEntry {
    std::array<char, 8> name;  // at most 7 Latin-1 characters, NUL-terminated
    int32_t score;
    int8_t start_level;        // the start-level setting of the game
    int8_t end_level;          // the level at the end of the game
    int16_t lines;             // the lines counter at the end of the game
};

inline std::array<HighscoreEntry, HIGHSCORE_COUNT> highscore_table{};

void reset_highscores();
inline bool highscore_table_empty() { return highscore_table[0].score == 0; }

// A result enters the table when it reaches this and beats the tenth entry.
constexpr int32_t HIGHSCORE_MIN_SCORE = 12000;
inline bool enters_highscores(int32_t score)
{
    return score >= HIGHSCORE_MIN_SCORE && score > highscore_table[HIGHSCORE_COUNT - 1].score;
}

// ---- The encoding ----------------------------------------------------------

constexpr int MAX_NAME_LENGTH = 7;

// The name characters: space, A-Z, 0-9, ". - ! ?" and the Latin-1 capitals
// Å Ä Ö Ü. Character i has the code FIRST_NAME_CODE + i. No code is below 4,
// which leaves byte values that the packed name can never hold for escapes.
constexpr std::string_view NAME_CHARACTERS =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?\xC5\xC4\xD6\xDC";
constexpr uint8_t FIRST_NAME_CODE = 4;
constexpr uint8_t NAME_END_CODE = FIRST_NAME_CODE + NAME_CHARACTERS.size();  // 49

// The code of each byte, 0 for a byte that is no name character.
constexpr std::array<uint8_t, 256> NAME_CODES = [] {
    std::array<uint8_t, 256> codes{};
    for (size_t i = 0; i < NAME_CHARACTERS.size(); ++i)
        codes[static_cast<uint8_t>(NAME_CHARACTERS[i])] = FIRST_NAME_CODE + i;
    return codes;
}();

constexpr uint8_t SCORE_BYTE_BASE = 14;   // score bytes 14..141
constexpr uint8_t TERMINATOR_BASE = 1;    // terminators 1..8
constexpr uint8_t LEVEL_BYTE_BASE = 40;   // start 40..57, end up to 184
constexpr uint8_t LINES_BYTE_BASE = 48;   // lines bytes 48..111

// The bytes a text read would lose or stop at, in the order of the escapes.
constexpr std::array<uint8_t, 4> UNSAFE_BYTES = {0, '\n', '\r', DOS_END_OF_FILE};

// Escapes in the name part, by byte position modulo 3 (the packing repeats
// every three bytes), for each of UNSAFE_BYTES. With codes 4..49 byte 3k
// never has low 6 bits 0..3, byte 3k+1 never has a low nibble 0, and byte
// 3k+2 is never 4..15.
constexpr std::array<std::array<uint8_t, 4>, 3> NAME_ESCAPES = {{
    {0x40, 0x41, 0x42, 0x43},
    {0x10, 0x20, 0x30, 0x40},
    {0x04, 0x05, 0x06, 0x07},
}};

// A score group can only make the byte 26; it is written as this byte,
// which lies above every score byte.
constexpr uint8_t SCORE_ESCAPE_26 = SCORE_BYTE_BASE + 128;

// Longest encoded entry: 6 name bytes, 5 score bytes, the terminator, two
// level bytes and 3 lines bytes. Escapes replace bytes, never add any.
constexpr int MAX_ENCODED_ENTRY = 17;

// The encoded line of an entry, without its line end.
std::string encode_highscore_entry(const HighscoreEntry& entry);
// The entry of one line (which may still hold its line end), or nothing when
// the line fails a check.
std::optional<HighscoreEntry> decode_highscore_entry(std::string_view line);

// ---- Reading lines ---------------------------------------------------------

// Lines are read as DOS text (config.h) in pieces through a buffer that
// holds the longest entry line whole; a longer line comes in several pieces,
// each taken as a line.
constexpr int HIGHSCORE_LINE_SIZE = MAX_ENCODED_ENTRY + 2;  // with line feed and NUL

struct LinePiece {
    std::array<char, HIGHSCORE_LINE_SIZE> bytes;
    size_t length;          // bytes read, the line feed included when it came
    std::string_view view() const { return {bytes.data(), length}; }
};

// The next piece of a line; false at the end of the input.
bool read_line_piece(LineSource& source, LinePiece& piece);

// Inserts every line that decodes and skips the others; in strict mode a
// first line that does not decode stops the reading and gives false.
bool read_highscore_lines(LineSource& source, bool strict);
// Skips to the line that starts with "[hiscore" and reads the entries after it.
void read_hiscore_section(LineSource& source);
// A file given for its highscores is read up to this many bytes; a larger
// one (or one that never ends, like /dev/zero) is cut there, with a message
// on standard error. Ten entries in a configuration file need a few KB.
constexpr size_t HIGHSCORE_FILE_LIMIT = size_t{1} << 20;

// Merges a bare list of entry lines, or else the "[hiscore]" section of a
// configuration file; a file that cannot be opened adds nothing, and
// anything but a regular file ends the program with a line on standard
// error and EXIT_NOT_REGULAR_FILE.
constexpr int EXIT_NOT_REGULAR_FILE = 1;
void merge_highscore_file(const char* file_name);
// Merges the given file (none: null), then the configuration file's section;
// true when the table is not empty afterwards.
bool load_highscores(const char* file_name);

// The header of the configuration file's last section, which holds the
// entries.
constexpr std::string_view HISCORE_HEADER = "[hiscore]\n";
// Each used entry in table order as an encoded line and a line feed.
void write_highscores(std::string& text);

// ---- The table -------------------------------------------------------------

// Places the entry behind every entry with an equal or higher score; a score
// of 0 or below, an entry that would be eleventh, and an entry equal to one
// in the table in name, score and lines stay out.
void insert_highscore(const HighscoreEntry& entry);

// The name of entry index as the terminal can show it: without Latin-1,
// Å and Ä become A, Ö becomes O and Ü becomes U.
std::string display_name(int index);

// The list rows, one per used entry, each starting 32 bytes after the one
// before it as one text: "nn. NAME", the score at column 12 with the start
// and end level, the lines at column 27, then " \n" ("\n" for the tenth).
// A number too wide for its column pushes the rest right, and the row is cut
// at column 30. Returns the number of rows.
constexpr int HIGHSCORE_ROW_SIZE = 32;
constexpr int HIGHSCORE_LIST_SIZE = HIGHSCORE_COUNT * HIGHSCORE_ROW_SIZE;
int format_highscore_list(std::array<char, HIGHSCORE_LIST_SIZE>& buffer);
// The text the command line prints: a heading and the list, or
// "No saved scores". Accented letters come in UTF-8, as on the screen,
// unless the locale names Latin-1 as its character set.
std::string highscore_printout();
// Loads the highscores and prints highscore_printout.
void print_highscores();
