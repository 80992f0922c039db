// The "Block Style" item of the options menu: the list of block styles and
// custom block characters typed on the item.

#include "config/config.h"
#include "drawing/drawing.h"
#include "menus/menus_internal.h"
#include "terminal/terminal.h"

#include <array>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// The block styles by index, as the "Block Style" list names them.
constexpr std::array<const char*, 5> BLOCK_STYLE_NAMES = {
    "default", "zk", "zk-bg", "brackets", "custom",
};

// On a light background in colour zk cannot show (it draws no cell
// background), so the list leaves it out.
const char* const LIGHT_BG_STYLE_NAMES[] = {"default", "zk-bg", "brackets", "custom"};

constexpr DrawChar BRACKET_LEFT = '[';
constexpr DrawChar BRACKET_RIGHT = ']';
constexpr char CUSTOM_FROM_LIST = 'X';   // the block "custom" gives when chosen from the list
constexpr int LINE_DRAWING_KEY = 'a';    // typed after both halves: make them line drawing

// The mark behind the two stored halves of a custom block.
constexpr char MARK_LINE_DRAWING = 'a';
constexpr char MARK_BLOCK_BG = 'b';
constexpr char MARK_PLAIN = '_';

// A printable key typed on "Block Style" defines custom block characters.
void type_block_char(int style, int key);
void store_custom_block();

bool zk_left_out() { return has_term_flag(TERM_LIGHT_BG) && !has_term_flag(TERM_MONO); }

// The style's sample right of the value: zk draws per colour, so blanks.
void draw_block_sample()
{
    if (has_term_flag(TERM_ZK | TERM_ZK_BG)) {
        put_repeat(' ', 2);
        return;
    }
    put_char(drawing.block_chars[0]);
    put_char(drawing.block_chars[1]);
}

void set_custom_block(int c)
{
    set_block_chars(static_cast<DrawChar>(c), ' ');
}

}  // namespace

int block_style_index()
{
    if (has_term_flag(TERM_ZK))
        return STYLE_ZK;
    if (has_term_flag(TERM_ZK_BG))
        return STYLE_ZK_BG;
    if (has_term_flag(TERM_BLOCK_BG) && drawing.block_chars[0] == BRACKET_LEFT
        && drawing.block_chars[1] == BRACKET_RIGHT)
        return STYLE_BRACKETS;
    if (get_int(TERM_SECTION, "block") != 0)
        return STYLE_CUSTOM;
    return STYLE_DEFAULT;
}

int block_style_selector(int key)
{
    int i = block_style_index();
    if (is_printable(key)) {
        type_block_char(i, key);
        return MENU_REDRAW;
    }
    bool without_zk = zk_left_out();
    const char* const* names = without_zk ? LIGHT_BG_STYLE_NAMES : BLOCK_STYLE_NAMES.data();
    int count = static_cast<int>(without_zk ? std::size(LIGHT_BG_STYLE_NAMES)
                                            : BLOCK_STYLE_NAMES.size());
    if (without_zk && i > STYLE_DEFAULT)
        --i;
    int old = i;
    int r = bracket_selector(names, count, i, key);
    if (i == old) {
        if (r != MENU_HANDLED)
            return r;
        draw_block_sample();
        return MENU_HANDLED;
    }
    if (without_zk && i > STYLE_DEFAULT)
        ++i;
    set_block_style(i, 0);
    return MENU_REDRAW;
}

void set_block_style(int style, int c)
{
    // Leaving zk brings the dot back that zk took away.
    if (has_term_flag(TERM_ZK) && drawing.bg_dot == ' ') {
        set_bg_dot(DOT_CHAR);
        remove_option(TERM_SECTION, "bgdot");
    }
    set_term_flag(TERM_ZK | TERM_ZK_BG, false);
    if (c == 0) {
        set_term_flag(TERM_BLOCK_BG, false);
        c = CUSTOM_FROM_LIST;
    }
    switch (style) {
    case STYLE_DEFAULT:
        remove_option(TERM_SECTION, "block");
        set_default_blocks();
        break;
    case STYLE_ZK:
        set_term_flag(TERM_ZK, true);
        set_bg_dot(' ');
        set_option(TERM_SECTION, "bgdot", "", OPT_TEXT4);
        set_option(TERM_SECTION, "block", BLOCK_STYLE_ZK, OPT_INT);
        break;
    case STYLE_ZK_BG:
        set_term_flag(TERM_ZK_BG, true);
        set_option(TERM_SECTION, "block", BLOCK_STYLE_ZK_BG, OPT_INT);
        break;
    case STYLE_BRACKETS:
        set_term_flag(TERM_BLOCK_BG, true);
        set_block_chars(BRACKET_LEFT, BRACKET_RIGHT);
        set_option(TERM_SECTION, "block", "[]b", OPT_TEXT4);
        break;
    case STYLE_CUSTOM: {
        set_custom_block(c);
        std::string text(1, static_cast<char>(c));
        if (has_term_flag(TERM_BLOCK_BG))
            text += " b";
        set_option(TERM_SECTION, "block", std::string_view(text), OPT_TEXT4);
        break;
    }
    }
}

namespace {

void type_block_char(int style, int key)
{
    if (style != STYLE_CUSTOM) {
        set_block_style(STYLE_CUSTOM, key);
        custom_block_step = CUSTOM_RIGHT_HALF;
        return;
    }
    if (custom_block_step == CUSTOM_RIGHT_HALF) {
        set_block_chars(drawing.block_chars[0], static_cast<DrawChar>(key));
        // An 'a' could follow only where line drawing shows and where the
        // stored mark is not already taken by 'b'.
        custom_block_step =
            has_term_flag(TERM_ASCII | TERM_BLOCK_BG) ? CUSTOM_LEFT_HALF : CUSTOM_LINE_DRAWING;
    } else if (custom_block_step == CUSTOM_LINE_DRAWING && key == LINE_DRAWING_KEY) {
        set_block_chars(drawing.block_chars[0] | DRAWING_FLAG, drawing.block_chars[1] | DRAWING_FLAG);
        custom_block_step = CUSTOM_LEFT_HALF;
    } else {
        set_custom_block(key);
        custom_block_step = CUSTOM_RIGHT_HALF;
    }
    store_custom_block();
}

void store_custom_block()
{
    const auto& chars = drawing.block_chars;
    char first = static_cast<char>(chars[0] & STORED_BYTE_MASK);
    char mark = MARK_PLAIN;
    if (chars[0] & DRAWING_FLAG)
        mark = MARK_LINE_DRAWING;
    else if (has_term_flag(TERM_BLOCK_BG))
        mark = MARK_BLOCK_BG;
    char second = static_cast<char>(chars[1] & STORED_BYTE_MASK);
    std::string text = {first == ' ' ? STORED_BLANK : first, second, mark};
    set_option(TERM_SECTION, "block", std::string_view(text), OPT_TEXT4);
}

}  // namespace
