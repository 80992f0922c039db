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

#include <array>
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

// What the screen shows, as the callers above tell it: the layout decides
// the area origins, the margin and the colour of the level labels. The
// terminal never asks the game or the frame for it.
struct ScreenLayout {
    bool two_players = false;   // the two-player game screen (also its setup menus)
    bool menus = true;          // the menu layout (title, menus) rather than a game
    int level = 0;              // player 1's level, which colours STYLE_LEVEL_LABELS
};

// ANSI colour numbers; a colour code of the playfield is one of these.
constexpr int COLOUR_BLACK = 0;
constexpr int COLOUR_RED = 1;
constexpr int COLOUR_GREEN = 2;
constexpr int COLOUR_YELLOW = 3;
constexpr int COLOUR_BLUE = 4;
constexpr int COLOUR_MAGENTA = 5;
constexpr int COLOUR_CYAN = 6;
constexpr int COLOUR_WHITE = 7;

// Style codes of set_style: what a colour is used for. Codes 0..6 are a
// solid block of that colour, 16 + colour is that colour as text.
constexpr int STYLE_WHITE_BLOCK = 7;      // solid white (black on a light background)
constexpr int STYLE_HEADING = 8;          // headings and messages: magenta, bold but on a light background; bold in mono
constexpr int STYLE_HIGHLIGHT = 9;        // highlighted menu item: white on blue
constexpr int STYLE_BG_DOT = 10;          // background dots
constexpr int STYLE_FRAME = 11;           // frames and the playfield border
constexpr int STYLE_LEVEL_LABELS = 12;    // panel labels on the colour of the level
constexpr int STYLE_MARKER = 13;          // the marker line of the top-scores panel
constexpr int STYLE_MENU_SCREEN = 14;     // black on green
constexpr int STYLE_TEXT = 16;            // + colour: coloured text on the default background
constexpr int STYLE_DEFAULT_BOLD = 23;    // default colours, bold
constexpr int STYLE_MENU_BLUE = 24;       // white on blue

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
    ScreenLayout layout{};
    bool latin1 = false;            // the terminal shows Latin-1 bytes, as the locale says
    uint8_t given_columns = 0;      // size given on the command line; 0: none given
    uint8_t given_lines = 0;
    int16_t window_columns = 0;     // the size in force before clamping; 0: unknown
    int16_t window_lines = 0;
    std::array<void (*)(), 4> painters{};  // the current screen's layers, bottom first
    int8_t painter_count = 0;
    // Takes the screen's bytes in place of the terminal, for a game drawn
    // with no terminal (checked or turned into a recording); null: the terminal.
    void (*sink)(std::string_view bytes) = nullptr;
};

inline TerminalState terminal{};

inline bool has_term_flag(uint16_t flag) { return terminal.flags & flag; }
inline void set_term_flag(uint16_t flag, bool on)
{
    terminal.flags = on ? terminal.flags | flag : terminal.flags & static_cast<uint16_t>(~flag);
}

void reset_terminal();        // the start-up state: 80x20, TERM_ASCII, cursor (0, 0)

// The layout the next drawing uses; an area keeps its origin until another
// area is selected.
void set_layout_two_players(bool two_players);
void set_layout_menus(bool menus);
void set_layout_level(int level);

// Cursor and geometry.
void cursor_to(int x, int y);
void move_to(int x, int y);
void select_area(int area, int x, int y);
void skip_columns(int n);
void new_line(int indent);
void get_cursor(int& x, int& y);
bool is_off_screen(int x, int y);
int compute_margin();
void update_margin();                // margin = compute_margin()
void set_content_bottom(int row);    // the row below the lowest menu text; 0: no title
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
// attributes. The cursor is hidden meanwhile, so it stays where the last
// character went; only term_stop takes it where the drawing left it, for the
// shell.
void write_held_output();
void set_cursor_parking(bool on);   // on: every write also takes the cursor where the step left it

// Attributes and colours.
void attr_normal();
void attr_reverse();
void attr_bold();
void attr_underline();
void set_colours(int bg, int fg, char intensity);
void set_style(int code);
// A letter drawn on a solid block of colour (1..7): a colour that reads on
// the block's background. False when the block's own attributes already
// show a letter, and nothing was written.
bool set_block_letter_style(int colour);

// A character the terminal shows: ASCII 32..126, or a Latin-1 byte from 160
// up once set_term_latin1 said the terminal shows them.
bool is_printable(int c);
void set_term_latin1(bool on);

// The game plays on the terminal's alternate screen, so the shell's screen
// comes back unchanged, with the cursor hidden; leaving undoes both (and
// resets the attributes, for a way out in the middle of a drawing step).
constexpr std::string_view TERM_ENTER_BYTES = "\033[?1049h\033[?25l";
constexpr std::string_view TERM_LEAVE_BYTES = "\033[m\033[?25h\033[?1049l";

// Draws into sink from now on, with no terminal: nothing is measured or
// waited for, and the size stays as it is (null: the terminal again).
void draw_without_terminal(void (*sink)(std::string_view bytes));
void write_screen_bytes(std::string_view bytes);   // to the sink, else the terminal

// Why no game can be played here: no terminal on standard input for the
// keys, or one that cannot move the cursor (TERM=dumb); null when one can.
const char* why_no_screen();
constexpr int EXIT_NO_TERMINAL = 1;   // the status when there is a reason

void term_start();  // takes the terminal: its modes, the alternate screen, the cursor hidden
void term_stop();   // gives it back as found; a second call does nothing

// The terminal's background as the terminal tells it: in its answer to
// BACKGROUND_QUERY, ESC ] 11 ; rgb:R/G/B ended by BEL or ST with 1 to 4 hex
// digits a channel, light when black text reads better on it than white; or
// in COLORFGBG ("15;0", "0;default;15"), whose last field is the
// background's colour number: 0..6 and 8 are dark, 7 and 9..15 light.
enum class Background : int8_t { UNKNOWN, DARK, LIGHT };
constexpr std::string_view BACKGROUND_QUERY = "\033]11;?\033\\";
Background background_of_colour_answer(std::string_view answer);   // the answer from ESC to terminator
Background background_of_colorfgbg(std::string_view value);
Background background_of_environment();   // COLORFGBG, UNKNOWN when not set
// The Linux console shows part of the question as text, so it is not asked.
bool may_ask_background();

// Screen size (clamped to 32..127 columns, 20..25 lines): the terminal's
// window size, overridden by COLUMNS and LINES, overridden by a size given
// with set_screen_width and set_screen_height (the command line).
void read_screen_size();
void set_screen_width(int n);
void set_screen_height(int n);
// Why the size COLUMNS or LINES gives cannot hold the game ("COLUMNS=30 is
// fewer than the 32 columns the game needs"); empty when it can. The
// window's own size may be anything: the game waits for it to grow.
std::string given_size_too_small();

// Repainting. A screen is drawn in layers (the title, a menu's
// surroundings, the game, a box over the game); the code that owns a layer
// pushes the function that draws it from its state while it shows.
// repaint_screen measures the terminal again, lays the screen out for that
// size and draws every layer, bottom first, on a cleared screen. A terminal
// too small for the layout shows a centred message naming the size it needs
// instead, until it grows (keys typed meanwhile are dropped).
using ScreenPainter = void (*)();
void push_screen_painter(ScreenPainter painter);
void pop_screen_painter();
void repaint_screen();
bool screen_fits();
// What the "Too small" screen says on a terminal of that size: the whole
// message on one line, or "Too small:" over "need WxH", or less, so that it
// fits down to 1x1 (columns 0: the size is not known, the whole message).
struct TooSmallText {
    std::array<std::string, 2> lines;
    int count;
};
TooSmallText too_small_text(int columns, int lines);                       // the layout fits the terminal as measured last
constexpr int MIN_COLUMNS = 32;
constexpr int MIN_LINES = 20;
constexpr int TWO_PLAYER_COLUMNS = 58;    // the match screen: two fields, the panel between
