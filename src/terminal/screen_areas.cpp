// Screen geometry: the numbered areas of the game screens, their origins
// and the margin that centres the layout.

#include "terminal/terminal.h"

namespace {

struct AreaOrigin {
    int x;
    int y;
};

AreaOrigin preview_origin(int player)
{
    if (has_term_flag(TERM_TALL))
        return {field_column(player, 3), 1};
    if (!terminal.layout.two_players)
        return {1, 15};
    return {player == 1 ? -9 : field_column(2, 11), 1};
}

AreaOrigin area_origin(int area)
{
    int tall_rows = has_term_flag(TERM_TALL) ? 4 : 0;
    switch (area) {
    case AREA_FIELD_1: return {field_column(1, 0), tall_rows};
    case AREA_FIELD_2: return {field_column(2, 0), tall_rows};
    case AREA_PREVIEW_1: return preview_origin(1);
    case AREA_PREVIEW_2: return preview_origin(2);
    case AREA_PANEL: return {terminal.layout.two_players ? 22 : 0, tall_rows};
    case AREA_STATS: return {field_column(1, 12), 11 + tall_rows};
    case AREA_TOP_SCORES: return {field_column(1, 12), has_term_flag(TERM_TALL) ? 4 : 1};
    default: return {0, 0};
    }
}

}  // namespace

void set_layout_two_players(bool two_players) { terminal.layout.two_players = two_players; }
void set_layout_menus(bool menus) { terminal.layout.menus = menus; }
void set_layout_level(int level) { terminal.layout.level = level; }

int field_column(int player, int c)
{
    if (player == 2)
        return 2 * c + 35;
    return 2 * c + (terminal.layout.two_players ? 1 : 11);
}

void select_area(int area, int x, int y)
{
    // Recomputed only on a change of area; whole-screen drawing selects the
    // screen area first, which picks up a change of game mode.
    if (area != terminal.area) {
        AreaOrigin origin = area_origin(area);
        terminal.area_x = static_cast<int16_t>(origin.x);
        terminal.area_y = static_cast<int16_t>(origin.y);
        terminal.area = static_cast<int8_t>(area);
    }
    move_to(x, y);
}

void update_margin()
{
    terminal.margin = static_cast<int8_t>(compute_margin());
}

int compute_margin()
{
    int columns = terminal.screen_columns;
    if (columns <= 32)
        return 0;
    if (terminal.layout.two_players && !terminal.layout.menus)
        return columns < 58 ? 0 : (columns - 56) / 2;
    if (columns < 48)
        return 1;
    return (columns - (terminal.layout.menus ? 34 : 44)) / 2;
}
