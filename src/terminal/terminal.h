#pragma once
// Terminal output: every byte the game shows goes through here.
//
// The program never clears the screen and never addresses the cursor
// absolutely. Row 0 is the row the cursor stood on at start; rows below are
// claimed with newlines, and every move is a relative move from the tracked
// cursor (cursor_x, cursor_y). Positions given to move_to are relative to
// the current screen area, whose origin sits `margin` columns in.
//
// A DrawChar is a byte (0..255), or a line-drawing letter plus DRAWING_FLAG,
// written as a Unicode glyph in UTF-8 or, with TERM_ASCII, as an ASCII
// substitute. Every glyph takes one screen column.

#include <cstdint>
#include <string>
#include <string_view>

using DrawChar = int16_t;
constexpr DrawChar DRAWING_FLAG = 0x100;
constexpr DrawChar DOT_CHAR = 0x17E;  // centred dot

enum TermFlags : uint16_t {
    TERM_ASCII = 0x01,
    TERM_LIGHT_BG = 0x02,
    TERM_MONO = 0x04,
    TERM_TALL = 0x08,
    TERM_BLOCK_BG = 0x10,
    TERM_ZK = 0x20,
    TERM_ZK_BG = 0x40,
    TERM_STOPPED = 0x0FFF,
};

enum ScreenArea : int8_t {
    AREA_SCREEN = 0,
    AREA_FIELD_1 = 1,
    AREA_FIELD_2 = 2,
    AREA_PREVIEW_1 = 3,
    AREA_PREVIEW_2 = 4,
    AREA_PANEL = 5,
    AREA_STATS = 6,
    AREA_TOP_SCORES = 7,
};

// Terminal globals, with their start-up values.
struct TerminalState {
    std::string output;             // bytes written since the last flush
    uint8_t screen_columns = 80;    // 32..127
    uint8_t screen_lines = 20;      // 20..25
    uint16_t flags = TERM_ASCII;    // TermFlags
    int8_t cursor_x = 0;            // tracked cursor, absolute screen position
    int8_t cursor_y = 0;
    int8_t margin = 0;              // column offset of every area position
    int16_t area_x = 0;             // origin of the selected area
    int16_t area_y = 0;
    int8_t area = AREA_SCREEN;      // the area the origin belongs to
    int8_t content_bottom = 1;      // row below the lowest menu text; 0: no title.
                                    // 1 at start so that the first hide_title clears the screen.
};

inline TerminalState terminal{};

inline bool has_term_flag(uint16_t flag) { return terminal.flags & flag; }
inline void set_term_flag(uint16_t flag, bool on)
{
    terminal.flags = on ? terminal.flags | flag : terminal.flags & static_cast<uint16_t>(~flag);
}

void reset_terminal();        // the start-up state: 80x20, TERM_ASCII, cursor (0, 0)

// Cursor and geometry.
void cursor_to(int x, int y);
void move_to(int x, int y);
void select_area(int area, int x, int y);
void skip_columns(int n);
void new_line(int indent);
void get_cursor(int& x, int& y);
bool is_off_screen(int x, int y);
int compute_margin();
int field_column(int player, int c);

// Writing.
void write_csi(int n, char command);   // "\033[<n><command>"; the caller tracks the cursor
void put_char(DrawChar c);
int put_repeat(DrawChar c, int n);
int put_string(const char* s);
int put_number(const char* format, int16_t n);
int put_long(const char* format, int32_t n);
void clear_to_eol();
void clear_rect(int x, int y, int width, int rows);
void clear_area(int area);
void flush_output();
void park_cursor();

// From term_start on, a flush ends a part of a drawing step without writing:
// what the step drew reaches the terminal in one write just before the
// program next waits (the platform calls write_held_output), as the shortest
// bytes that give the same screen: changed cells only, short moves, combined
// attributes. The cursor then goes where the step left it (its park place),
// unless parking is off.
void write_held_output();
void set_cursor_parking(bool on);   // off while the cursor is hidden: it stays where the last character went

// Attributes and colours.
void attr_normal();
void attr_reverse();
void attr_bold();
void attr_underline();
void set_colours(int bg, int fg, char intensity);
void set_style(int code);

bool is_printable(int c);
void term_start();
void term_stop();

// Screen size (clamped to 32..127 columns, 20..25 lines).
void read_screen_size();
void set_screen_width(int n);
void set_screen_height(int n);

constexpr std::string_view TERM_SECTION = "term";   // configuration section of these settings

// Terminal settings from section "term": flags, block characters, dot.
// A "block" integer of -1 or -2 names the zk and zk-bg styles.
constexpr int BLOCK_STYLE_ZK = -1;
constexpr int BLOCK_STYLE_ZK_BG = -2;
void apply_term_settings();
void set_default_blocks();   // the shades, unless a "block" option is set
// After the background, colour or drawing setting changed: zk becomes zk-bg on
// a light background in colour, and a chosen zk ("block" = -1) comes back from
// zk-bg on a dark background or in mono; then set_default_blocks.
void keep_zk_style_consistent();
