// Contrast: every letter and digit the game draws, read back from the real
// drawing of the game screens and the menus, reaches a WCAG contrast of 3:1
// against its background on the xterm and the Tango palettes, with bold
// shown bright and not; on a light background every piece stands at 1.5:1
// from the background.
//
// Letters and digits are the text; the other glyphs (frames, shades, a
// bracket drawn as part of a solid block) show colour and are not read.

#include "drawing/drawing.h"
#include "highscores/highscores.h"
#include "menus/menu_engine.h"
#include "menus/menus_internal.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"

#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};
using Palette = std::array<Rgb, 16>;   // colours 0..7, then their bright forms 8..15

// xterm's default colours (the colorN resources of its XTerm-col.ad).
constexpr Palette XTERM = {{
    {0x00, 0x00, 0x00}, {0xcd, 0x00, 0x00}, {0x00, 0xcd, 0x00}, {0xcd, 0xcd, 0x00},
    {0x00, 0x00, 0xee}, {0xcd, 0x00, 0xcd}, {0x00, 0xcd, 0xcd}, {0xe5, 0xe5, 0xe5},
    {0x7f, 0x7f, 0x7f}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
    {0x5c, 0x5c, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff},
}};

// The Tango palette of GNOME Terminal and the other VTE terminals
// (gnome-terminal's built-in "Tango" palette).
constexpr Palette TANGO = {{
    {0x2e, 0x34, 0x36}, {0xcc, 0x00, 0x00}, {0x4e, 0x9a, 0x06}, {0xc4, 0xa0, 0x00},
    {0x34, 0x65, 0xa4}, {0x75, 0x50, 0x7b}, {0x06, 0x98, 0x9a}, {0xd3, 0xd7, 0xcf},
    {0x55, 0x57, 0x53}, {0xef, 0x29, 0x29}, {0x8a, 0xe2, 0x34}, {0xfc, 0xe9, 0x4f},
    {0x72, 0x9f, 0xcf}, {0xad, 0x7f, 0xa8}, {0x34, 0xe2, 0xe2}, {0xee, 0xee, 0xec},
}};

// A terminal's colours: its palette and its default pair. The light
// backgrounds are each palette's light default: xterm's white and the
// "Tango light" scheme of GNOME Terminal.
struct Scheme {
    const char* name;
    const Palette* palette;
    Rgb background;
    Rgb foreground;
    bool bold_bright;   // bold text in colours 0..7 shows in 8..15
};

const std::vector<Scheme>& schemes(bool light)
{
    static const std::vector<Scheme> dark = {
        {"xterm, bold bright", &XTERM, {0, 0, 0}, {0xe5, 0xe5, 0xe5}, true},
        {"xterm", &XTERM, {0, 0, 0}, {0xe5, 0xe5, 0xe5}, false},
        {"Tango dark, bold bright", &TANGO, {0x2e, 0x34, 0x36}, {0xd3, 0xd7, 0xcf}, true},
        {"Tango dark", &TANGO, {0x2e, 0x34, 0x36}, {0xd3, 0xd7, 0xcf}, false},
    };
    static const std::vector<Scheme> bright = {
        {"xterm light, bold bright", &XTERM, {0xff, 0xff, 0xff}, {0, 0, 0}, true},
        {"xterm light", &XTERM, {0xff, 0xff, 0xff}, {0, 0, 0}, false},
        {"Tango light, bold bright", &TANGO, {0xee, 0xee, 0xec}, {0x2e, 0x34, 0x36}, true},
        {"Tango light", &TANGO, {0xee, 0xee, 0xec}, {0x2e, 0x34, 0x36}, false},
    };
    return light ? bright : dark;
}

double linear(int channel)
{
    double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c)
{
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Rgb a, Rgb b)
{
    double la = luminance(a);
    double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A cell's two colours as the scheme shows them.
struct ShownPair {
    Rgb text;
    Rgb background;
    bool terminal_default;   // both are the terminal's own pair
};

ShownPair shown_pair(const ScreenCell& cell, const Scheme& scheme)
{
    int fg = cell.fg;
    int bg = cell.bg;
    if (fg >= 0 && cell.bold && scheme.bold_bright)
        fg += 8;
    Rgb text = fg >= 0 ? (*scheme.palette)[static_cast<size_t>(fg)] : scheme.foreground;
    Rgb background = bg >= 0 ? (*scheme.palette)[static_cast<size_t>(bg)] : scheme.background;
    if (cell.reverse)
        std::swap(text, background);
    return {text, background, fg < 0 && bg < 0};
}

bool is_text(const ScreenCell& cell)
{
    return cell.glyph.size() == 1 && std::isalnum(static_cast<unsigned char>(cell.glyph[0]));
}

constexpr double TEXT_CONTRAST = 3.0;
constexpr double PIECE_CONTRAST = 1.5;

class ContrastTest : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        terminal.flags = 0;
    }
    void TearDown() override { current_game = nullptr; }

    // A fresh 80x25 colour screen with a running game, light background or not.
    void restart(bool light)
    {
        reset_all_subsystems();
        terminal.flags = light ? TERM_LIGHT_BG : 0;
        terminal.screen_lines = 25;
        default_bg_dot();
        game = Game{};
        game.state = GAME_RUNNING;
        current_game = &game;
        screen = ScreenModel{80, 25};
    }

    // Draws one screen through the game's own code and checks its text on
    // every scheme of that background: coloured backgrounds on a dark
    // terminal, and every text but the terminal's own pair on a light one.
    void check_text(const std::string& what, bool light, const std::function<void()>& draw)
    {
        restart(light);
        draw();
        show_drawn(screen);
        int coloured = 0;
        for (const Scheme& scheme : schemes(light))
            coloured += check_scheme(what, scheme, light);
        EXPECT_GT(coloured, 0) << what << ": no text on a colour was drawn";
    }

    // Returns how many text cells stood on a colour of the palette.
    int check_scheme(const std::string& what, const Scheme& scheme, bool light)
    {
        int coloured = 0;
        for (int row = 0; row < screen.rows; ++row)
            for (int column = 0; column < screen.columns; ++column) {
                const ScreenCell& cell = screen.cell(column, row);
                ShownPair pair = shown_pair(cell, scheme);
                bool on_colour = cell.bg >= 0 || cell.reverse;
                if (!is_text(cell) || pair.terminal_default || (!light && !on_colour))
                    continue;
                coloured += on_colour;
                double ratio = contrast(pair.text, pair.background);
                EXPECT_GE(ratio, TEXT_CONTRAST)
                    << what << ", " << scheme.name << ": '" << cell.glyph << "' at " << column << "," << row
                    << " colour " << cell.fg << (cell.bold ? " bold" : "") << " on " << cell.bg;
            }
        return coloured;
    }

    Game game{};
    ScreenModel screen{80, 25};
};

// The screens with text on colours, each drawn by the routine the game uses.
std::vector<std::pair<std::string, std::function<void()>>> coloured_screens(Game& game)
{
    std::vector<std::pair<std::string, std::function<void()>>> screens;
    for (int level = 0; level <= 9; ++level)
        screens.emplace_back("level " + std::to_string(level), [&game, level] {
            game.players[0].level = static_cast<int8_t>(level);
            highscore_table[0].score = 100;
            draw_single_screen();
        });
    screens.emplace_back("two players", [&game] {
        game.flags |= GAME_TWO_PLAYERS;
        set_layout_two_players(true);
        draw_two_player_screen();
    });
    screens.emplace_back("menu items", [] {
        select_area(AREA_SCREEN, 0, 0);
        draw_menu_item("Options", true);
        move_to(0, 1);
        draw_menu_item("Highscores", false);
        move_to(0, 2);
        draw_popup_entry("Custom", true, 10);
        move_to(0, 3);
        draw_popup_entry("Default", false, 10);
    });
    screens.emplace_back("name entry", [] {
        select_area(AREA_SCREEN, 0, 0);
        NameBuffer name{};
        std::string("PLAYER1").copy(name.data(), NAME_LENGTH);
        draw_name_field(name, 3);
        move_to(0, 1);
        draw_save_button(true);
        move_to(0, 2);
        draw_save_button(false);
    });
    screens.emplace_back("tetromino colours", [] {
        for (int16_t piece = 0; piece < PIECE_TYPES; ++piece) {
            select_area(AREA_SCREEN, 0, piece);
            piece_colour_handler(0, piece);
        }
    });
    return screens;
}

}  // namespace

TEST_F(ContrastTest, TextOnColoursReadsOnADarkBackground)
{
    for (const auto& [what, draw] : coloured_screens(game))
        check_text(what, false, draw);
}

TEST_F(ContrastTest, EveryTextReadsOnALightBackground)
{
    for (const auto& [what, draw] : coloured_screens(game))
        check_text(what, true, draw);
    check_text("pause", true, [this] {
        game.state = GAME_PAUSED;
        draw_single_screen();
    });
}

TEST_F(ContrastTest, EveryPieceStandsOutFromALightBackground)
{
    auto check_blocks = [this](const std::string& what, const std::function<void()>& draw) {
        restart(true);
        draw();
        show_drawn(screen);
        int blocks = 0;
        for (const Scheme& scheme : schemes(true))
            for (int row = 0; row < screen.rows; ++row)
                for (int column = 0; column < screen.columns; ++column) {
                    const ScreenCell& cell = screen.cell(column, row);
                    if (cell.bg < 0 && !cell.reverse)
                        continue;
                    ++blocks;
                    EXPECT_GE(contrast(shown_pair(cell, scheme).background, scheme.background), PIECE_CONTRAST)
                        << what << ", " << scheme.name << ": cell " << column << "," << row << " on "
                        << cell.bg;
                }
        EXPECT_GT(blocks, 0) << what << ": no block was drawn";
    };
    for (int type = 0; type < PIECE_TYPES; ++type)
        check_blocks("piece " + std::to_string(type), [this, type] {
            game.players[0].piece = Piece{SPAWN_SHAPES[static_cast<size_t>(type)], 3, 0, PIECE_COLOURS[static_cast<size_t>(type)]};
            draw_field(1, FIELD_HEIGHT - 1);
        });
    check_blocks("logo", [] { draw_logo(0, 0); });
}
