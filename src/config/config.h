#pragma once
// Configuration: the in-memory store of every setting that outlives a run,
// and the locale's say in word forms and printable bytes.
//
// The store is the root section (empty name) followed by a singly linked
// list of named sections, newest first. Each section holds a singly linked
// list of options, newest first; every lookup walks from the front and takes
// the first match, so the most recently added option of a key wins. Names and
// keys compare exactly, case included; an empty section name means the root.
//
// An option's value is four bytes. An integer is a signed 16-bit number in
// bytes 0 and 1, low byte first. A text of up to 3 characters sits in bytes
// 0..2, NUL-padded; a text of 4 or more keeps its first four characters there
// (so byte 3 is non-zero) and the whole text in the option's long text.
// Reading bytes 0 and 1 as a number therefore works for any option: for a
// text it is non-zero exactly when the text is not empty.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The kind given to add_option and set_option. An option stores OPT_INT
// (integer) or OPT_TEXT4 (text); OPT_TEXT is stored as OPT_TEXT4.
enum OptionKind : uint8_t {
    OPT_INT = 0,    // the integer in bytes 0 and 1
    OPT_TEXT4 = 1,  // up to four characters by value; four give a long text too
    OPT_TEXT = 2,   // a text of any length; always gets a long text
};

using OptionValue = std::array<char, 4>;

struct ConfigOption {
    OptionValue value;                  // see above
    std::unique_ptr<ConfigOption> next; // next option of the same section
    OptionKind kind;                    // OPT_INT or OPT_TEXT4
    std::string key;
    std::string long_text;              // the whole text when byte 3 of value is set
};

struct ConfigSection {
    std::string name;                           // at most 7 characters; empty for the root
    std::unique_ptr<ConfigOption> first_option; // null when the section has none
    std::unique_ptr<ConfigSection> next;        // next named section
};

// The one store. root.next starts the named sections.
struct ConfigStore {
    ConfigSection root;
};

// What a caller hands to add_option and set_option: an integer, or a text
// whose first four characters (NUL-padded) become the value bytes. OPT_TEXT
// keeps the whole text, which must outlive the call.
struct OptionArg {
    OptionArg(int number);
    OptionArg(std::string_view whole_text);
    OptionArg(const char* whole_text) : OptionArg(std::string_view(whole_text)) {}

    OptionValue value{};
    std::string_view text;
};

// Bits of locale_flags.
enum LocaleFlags : uint16_t {
    LOCALE_BRITISH = 0x01,  // words keep their British form
    LOCALE_LATIN1 = 0x04,   // the terminal shows Latin-1 characters
};

// The character set LANG names after its ".": UNNAMED when it names none.
// Frames default to line drawing on UTF-8; the printed highscore list keeps
// Latin-1 bytes only where Latin-1 is named.
enum class LocaleCodeset : uint8_t { UNNAMED, LATIN1, UTF8, OTHER };

inline ConfigStore config_store;
inline uint16_t locale_flags = LOCALE_BRITISH;
inline LocaleCodeset locale_codeset = LocaleCodeset::UNNAMED;

// Store operations.
ConfigSection* find_section(std::string_view name, ConfigSection** previous = nullptr);
ConfigSection* get_section(std::string_view name);  // creates a missing section at the front
// A new section, unlooked-for, behind after (null: at the front).
ConfigSection* add_section(std::string_view name, ConfigSection* after = nullptr);
std::unique_ptr<ConfigOption> new_option(std::string_view key, OptionArg value, OptionKind kind);
void add_option(std::string_view key, OptionArg value, OptionKind kind, ConfigSection* section);  // null: root
ConfigOption* first_option(std::string_view name);
ConfigOption* find_option(std::string_view name, std::string_view key);
int16_t option_int(const ConfigOption& option);    // bytes 0 and 1, whatever the kind
int16_t get_int(std::string_view name, std::string_view key);  // 0 when missing
const char* option_text(const ConfigOption* option);  // null for an integer or no option
const char* get_text(std::string_view name, std::string_view key);
void drop_duplicates(std::string_view key, ConfigOption* option);  // frees later options of key
// Leaves one option per key in the section, the newest (the first in the list).
void keep_newest_options(ConfigSection& section);
void set_option(std::string_view name, std::string_view key, OptionArg value, OptionKind kind);
void remove_option(std::string_view name, std::string_view key);
void free_section(std::string_view name);
void clear_store();

// Locale operations.
int read_locale();                            // 1 when it set LOCALE_LATIN1
int is_latin1_codeset(std::string_view lang); // 1 or 0
LocaleCodeset codeset_of(std::string_view lang);
void adapt_word(std::string& word);           // American form unless LOCALE_BRITISH

// ---- The configuration file ------------------------------------------------
//
// blokfall.cfg is a text file of lines: "[name]" starts a section (1 to 7
// characters), "key=value" adds an option (a key of 1 to 11 characters, white
// space allowed before the "="). Names and keys are lower-case letters,
// digits and "-", neither starting nor ending with "-"; every other line is
// ignored. Lines before the first header belong to the root section.
// "[stdin]" holds the key bindings, "[tcolors]" the tetromino colours, and
// "[hiscore]", always last, the encoded highscores. Lines are taken in pieces
// of at most 79 characters, each parsed as a line of its own. A read drops
// carriage returns and stops at a byte 26, as DOS text files did.

constexpr std::string_view CONFIG_FILE_NAME = "blokfall.cfg";
constexpr const char* CONFIG_PATH_ENV = "BLOKFALL_CONFIG";  // names the file to use
constexpr size_t CONFIG_LINE_SIZE = 80;   // a piece holds one less

// Where the file lives, chosen once at start-up: the file BLOKFALL_CONFIG
// names; else a blokfall.cfg that exists beside the program's own file (a
// portable install); else the user's own, blokfall/blokfall.cfg in
// $XDG_CONFIG_HOME or in ~/.config. Without any of them, the current folder.
struct ConfigFileState {
    std::string path{CONFIG_FILE_NAME};
    std::string directory;  // made by the first save when missing; empty: none
};

inline ConfigFileState config_file;

// One piece of a line, as read: at most 79 bytes, the line feed included
// when it came within them.
struct ConfigPiece {
    std::array<char, CONFIG_LINE_SIZE> bytes;
    size_t length;
    // The piece as the parser sees it: up to its first NUL byte, if any.
    std::string_view text() const;
};

enum class LineKind : uint8_t { IGNORED, HEADER, KEY };

// A value after "=": an integer (OPT_INT), a text of up to 3 characters
// (OPT_TEXT4) or a longer one (OPT_TEXT). text views the line.
struct ParsedValue {
    OptionKind kind;
    int16_t number;
    std::string_view text;
};

struct ParsedLine {
    LineKind kind;
    std::string_view name;  // the section name of a header, the key of a key line
    ParsedValue value;      // for a key line
};

// Text parsing, on views of one piece.
std::string_view parse_name(std::string_view line);  // empty: no valid header or key line
ParsedValue parse_value(std::string_view text);
ParsedLine parse_line(std::string_view line);
OptionArg option_arg(const ParsedValue& value);       // what add_option takes

// Key bindings as the "stdin" section holds them. A key is two bytes, the
// second 0 for a one-byte key; 0 0 is no key.
using KeyBytes = std::array<uint8_t, 2>;
uint16_t binding_code_of(std::string_view key);       // 0 when the key names no action
int special_key_code(std::string_view text);          // 1..9 for "LFT".."HT", else 0
std::optional<KeyBytes> parse_key_value(const ParsedValue& value);  // nothing: invalid
bool read_binding_line(const ParsedLine& line);       // false: keep it as an option
// A bound key of length 1 or 2 as the file writes it: the name of a byte
// 1..9, the number of a byte 10..32, "0%X" of an extended key, else the bytes.
void append_key_value(const KeyBytes& bytes, int length, std::string& text);
// A "tcolors" line "i=3": sets that tetromino's colour 1..7; drops any other.
void read_colour_line(const ParsedLine& line);

// ---- DOS text ---------------------------------------------------------------
//
// The configuration file and highscore files are read as DOS text: carriage
// returns are dropped and a byte 26 ends the input. A file is read whole
// into memory first, up to TEXT_FILE_LIMIT bytes; only a regular file is
// read at all, so a device that never ends cannot hold a read up.

constexpr size_t TEXT_FILE_LIMIT = size_t{1} << 20;  // bytes; ten highscores and every setting need a few KB
constexpr uint8_t DOS_END_OF_FILE = 26;  // a text read stops at this byte

// The file's bytes up to limit, or nothing when it cannot be opened.
std::optional<std::string> read_text_file(const std::string& path, size_t limit = TEXT_FILE_LIMIT);

// A read position in text that the caller keeps alive.
struct LineSource {
    std::string_view text;
    size_t position;        // next byte of text
    bool ended;             // the end or a byte 26 has been reached
};

LineSource text_source(std::string_view text);
void rewind_source(LineSource& source);
// Reads the next piece of a line into buffer: at most its size less one
// bytes, up to and with the line feed, then a NUL. The piece's length; 0 at
// the end of the input.
size_t read_text_piece(LineSource& source, std::span<char> buffer);

// ---- Reading and writing the configuration file -----------------------------

bool read_config_piece(LineSource& source, ConfigPiece& piece);  // false at the end
void read_config_lines(LineSource& source);  // into the store and the tables
void read_config();                          // nothing when the store holds anything

// Writing.
void write_options(const ConfigSection& section, std::string& text);
void write_bindings(std::string& text);
void write_tcolors(std::string& text);
// The settings as a save writes them: the store, with the bindings in a
// "stdin" section that is created when missing, and the colours. The
// highscores' section follows them (saving/saving.h).
std::string config_file_text();

// Chooses the file's path by the rule above.
void set_config_path();
const char* config_path();
// Makes the user's folder for the file when it is missing, before a save.
void make_config_directory();

// Empties the store and puts the locale and the file's path back to their
// start values.
inline void reset_config()
{
    clear_store();
    locale_flags = LOCALE_BRITISH;
    locale_codeset = LocaleCodeset::UNNAMED;
    config_file = {};
}

// ---- Key help ----------------------------------------------------------------

// The key table of the three binding sets as the bindings stand (the file
// has been read), the fixed keys and where bindings are changed.
void print_key_help(std::string& out);

// ---- Terminal settings -------------------------------------------------------
//
// Section "term" turned into the terminal flags, the block characters of a
// filled cell and the background dot. "bg" 1: light background, 0 dark, and
// when missing what the terminal tells (COLORFGBG at start, then its answer
// about its background colour, which is more reliable than a variable a
// program may have inherited from another terminal); "drawing":
// ASCII frames unless 0, and when missing line drawing on a UTF-8 locale; "color" 0: mono; "block": -1 zk, -2 zk-bg, a text
// (two characters, then 'a' for line-drawing letters or 'b' for reverse
// video) or digits stored as an integer; "bgdot": '~' for DOT_CHAR, another
// printable character, or anything else for no dots.

constexpr std::string_view TERM_SECTION = "term";
constexpr int BLOCK_STYLE_ZK = -1;
constexpr int BLOCK_STYLE_ZK_BG = -2;
// A blank at the start of a stored text, which reading the file would trim
// away as white space; it reads back as an unprintable byte, so a blank.
constexpr char STORED_BLANK = 0x1F;

void apply_term_settings();
// The terminal's answer about its background where the file holds no "bg":
// the light settings on a light one, the dark on a dark one. True when the
// look changed.
bool take_terminal_background(bool light);
void apply_key_repeat_settings();   // "repeatdelay" and "repeatevery" to the keyboard
void set_default_blocks();   // the shades, unless a "block" option is set
// After the background, colour or drawing setting changed: zk becomes zk-bg on
// a light background in colour, and a chosen zk ("block" = -1) comes back from
// zk-bg on a dark background or in mono; then set_default_blocks.
void keep_zk_style_consistent();
