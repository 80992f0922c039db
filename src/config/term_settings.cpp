// Terminal settings: the options of section "term" turned into the terminal
// flags, the block characters of a filled cell and the background dot.

#include "config/config.h"
#include "drawing/drawing.h"   // up: the stored appearance is applied to the drawing state here
#include "keyboard/keyboard.h"
#include "terminal/terminal.h"

#include <array>

namespace {

constexpr DrawChar DARK_SHADE = DRAWING_FLAG | 'a';    // ▒
constexpr DrawChar LIGHT_SHADE = DRAWING_FLAG | 'h';   // ░

// The three characters of a block text that count, NUL-padded.
using BlockText = std::array<char, 4>;

// Digits given as the block string are stored as an integer; they come back
// as a sign and at most the two leading digits.
BlockText block_text_of(int n)
{
    BlockText text{};
    size_t i = 0;
    if (n < 0) {
        text[i++] = '-';
        n = -n;
    }
    while (n > 99)
        n /= 10;
    if (n > 9)
        text[i++] = static_cast<char>('0' + n / 10);
    text[i] = static_cast<char>('0' + n % 10);
    return text;
}

// The first two characters are the halves of a filled cell; a third 'a'
// makes both line-drawing letters, a third 'b' draws solid blocks in
// reverse video.
void apply_block_text(const BlockText& text)
{
    std::array<DrawChar, 2> chars{};
    for (size_t i = 0; i < 2; i++) {
        DrawChar c = is_printable(text[i]) ? text[i] : ' ';
        if (text[2] == 'a')
            c |= DRAWING_FLAG;
        chars[i] = c;
    }
    set_block_chars(chars[0], chars[1]);
    if (text[2] == 'b')
        set_term_flag(TERM_BLOCK_BG, true);
}

void apply_block_option(const ConfigOption& option)
{
    if (option.kind != OPT_INT) {
        apply_block_text(option.value);
        return;
    }
    int n = option_int(option);
    if (n == BLOCK_STYLE_ZK)
        set_term_flag(TERM_ZK, true);
    else if (n == BLOCK_STYLE_ZK_BG)
        set_term_flag(TERM_ZK_BG, true);
    else
        apply_block_text(block_text_of(n));
}

void apply_bg_dot_option(const ConfigOption& option)
{
    // Byte 0 is a text's first character and an integer's low byte.
    char first = option.value[0];
    if (first == '~')
        set_bg_dot(DOT_CHAR);
    else
        set_bg_dot(is_printable(first) ? first : ' ');
}

void apply_term_option(const ConfigOption& option)
{
    int value = option_int(option);
    if (option.key == "bg") {
        if (value == 1)
            set_term_flag(TERM_LIGHT_BG, true);
    } else if (option.key == "drawing") {
        set_term_flag(TERM_ASCII, value != 0);
    } else if (option.key == "color") {
        if (value == 0)
            set_term_flag(TERM_MONO, true);
    } else if (option.key == "block") {
        apply_block_option(option);
    } else if (option.key == "bgdot") {
        apply_bg_dot_option(option);
    }
}

// zk leaves the cell background to the terminal, which a light background
// would swallow: in colour the zk-bg style takes its place. True when it did.
bool use_zk_bg_on_light_background()
{
    if (!has_term_flag(TERM_ZK) || !has_term_flag(TERM_LIGHT_BG) || has_term_flag(TERM_MONO))
        return false;
    set_term_flag(TERM_ZK, false);
    set_term_flag(TERM_ZK_BG, true);
    return true;
}

}  // namespace

void apply_term_settings()
{
    // A UTF-8 terminal shows the frame glyphs; a stored setting still wins.
    if (!find_option(TERM_SECTION, "drawing") && locale_codeset == LocaleCodeset::UTF8)
        set_term_flag(TERM_ASCII, false);
    if (!find_option(TERM_SECTION, "bg") && background_of_environment() == Background::LIGHT)
        set_term_flag(TERM_LIGHT_BG, true);
    for (const ConfigOption* option = first_option(TERM_SECTION); option; option = option->next.get())
        apply_term_option(*option);
    use_zk_bg_on_light_background();
    set_default_blocks();
    apply_key_repeat_settings();
}

void set_default_blocks()
{
    if (get_int(TERM_SECTION, "block") != 0)
        return;
    if (has_term_flag(TERM_MONO) && !has_term_flag(TERM_ASCII))
        set_block_chars(LIGHT_SHADE, DARK_SHADE);
    else
        set_block_chars(DARK_SHADE, LIGHT_SHADE);
}

bool take_terminal_background(bool light)
{
    if (find_option(TERM_SECTION, "bg") || has_term_flag(TERM_LIGHT_BG) == light)
        return false;
    set_term_flag(TERM_LIGHT_BG, light);
    keep_zk_style_consistent();
    return true;
}

void keep_zk_style_consistent()
{
    // Once the background is dark again (or colours are off), the chosen zk
    // comes back.
    if (!use_zk_bg_on_light_background() && has_term_flag(TERM_ZK_BG)
        && (!has_term_flag(TERM_LIGHT_BG) || has_term_flag(TERM_MONO))
        && get_int(TERM_SECTION, "block") == BLOCK_STYLE_ZK) {
        set_term_flag(TERM_ZK_BG, false);
        set_term_flag(TERM_ZK, true);
    }
    set_default_blocks();
}

void apply_key_repeat_settings()
{
    set_key_repeat(get_int(TERM_SECTION, REPEAT_DELAY.key), get_int(TERM_SECTION, REPEAT_EVERY.key));
}
