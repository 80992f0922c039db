#pragma once
// A one-player A-type game at level 0 with an empty field, for the engine
// tests, and a readable notation for field rows: ten characters, '.' for an
// empty cell and a digit 1..7 for a cell of that colour.

#include "game/drawn_moves.h"
#include "support/test_fixture.h"

#include <cstdint>
#include <initializer_list>
#include <string>

inline FieldRow field_row(const std::string& cells)
{
    FieldRow row = 0;
    for (int c = 0; c < FIELD_WIDTH; c++)
        if (cells[c] != '.')
            row |= static_cast<FieldRow>(cells[c] - '0') << (3 * c);
    return row;
}

inline std::string row_text(FieldRow row)
{
    std::string text;
    for (int c = 0; c < FIELD_WIDTH; c++)
        text += row_cell(row, c) ? static_cast<char>('0' + row_cell(row, c)) : '.';
    return text;
}

class GameTest : public BlokfallTest {
protected:
    Game game{};
    Player& player = game.players[0];
    Piece& piece = player.piece;

    void SetUp() override
    {
        BlokfallTest::SetUp();
        current_game = &game;
        default_player_options(player);
        reset_player(player);
        game.state = GAME_RUNNING;
    }

    // The last string goes into row 19, the ones before it above.
    void set_bottom_rows(std::initializer_list<std::string> rows)
    {
        int r = FIELD_HEIGHT - static_cast<int>(rows.size());
        for (const std::string& cells : rows)
            player.rows[r++] = field_row(cells);
    }

    void place(Shape shape, int x, int y, int colour = 3)
    {
        piece = Piece{shape, static_cast<int8_t>(x), static_cast<int8_t>(y), static_cast<uint8_t>(colour)};
    }

    void set_level(int start_level)
    {
        player.start_level = static_cast<int8_t>(start_level);
        reset_player(player);
    }
};
