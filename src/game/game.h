#pragma once
// The running game: what other folders use of game/. The rules, the loops
// and the two-player match have internal headers beside their code
// (rules.h, drawn_moves.h, single_game.h, two_player.h).
//
// A playfield is 20 rows of 10 cells, row 0 at the top; rows above the top
// have negative numbers and are never stored. A FieldRow holds the cell of
// column c in bits 3c..3c+2: 0 empty, 1..7 the colour of a settled cell.
// A Shape is a 4x4 box: box row r in bits 4r..4r+3, bit j of that group is
// box column j. A piece with shape s at (x, y) covers cell (x + j, y + r)
// for every set bit (j, r).

#include <array>
#include <cstdint>
#include <string_view>

using Shape = uint16_t;
using FieldRow = uint32_t;

constexpr int FIELD_WIDTH = 10;
constexpr int FIELD_HEIGHT = 20;
using FieldRows = std::array<FieldRow, FIELD_HEIGHT>;   // row 0 first

constexpr int BOX_ROW_BITS = 4;       // bits per box row of a Shape
constexpr Shape BOX_ROW_MASK = 0xF;   // the bits of box row 0
constexpr int CELL_BITS = 3;          // bits per cell in a row word
constexpr FieldRow CELL_MASK = 7;     // the bits of cell 0

// The colour of cell c in a row word, 0 when empty.
inline int row_cell(FieldRow row, int c)
{
    return static_cast<int>((row >> (CELL_BITS * c)) & CELL_MASK);
}

enum PieceType : uint8_t { PIECE_I, PIECE_J, PIECE_L, PIECE_O, PIECE_S, PIECE_T, PIECE_Z };
constexpr int PIECE_TYPES = 7;

constexpr std::array<Shape, PIECE_TYPES> SPAWN_SHAPES = {0x0F00, 0x0470, 0x0170, 0x0066,
                                                         0x0360, 0x0270, 0x0630};
constexpr std::array<int8_t, PIECE_TYPES> SPAWN_ROWS = {-4, -3, -3, -2, -3, -3, -3};
constexpr int SPAWN_COLUMN = 3;

// The colour a piece of each type gives its cells, by PieceType. It is the
// game's own numbering (garbage cells use the same 1..7); the appearance
// chooses what each one looks like (drawing's piece_colours), so the rules
// never depend on it.
constexpr std::array<uint8_t, PIECE_TYPES> PIECE_COLOURS = {1, 7, 5, 4, 2, 3, 6};

enum GameFlags : uint8_t { GAME_TWO_PLAYERS = 0x02, GAME_B_TYPE = 0x04 };
enum GameState : uint8_t { GAME_READY = 0, GAME_RUNNING = 1, GAME_PAUSED = 2, GAME_ENDED = 4 };

// Rotation option bits of a player.
constexpr uint8_t ROTATE_CLOCKWISE = 0x01;
constexpr uint8_t ROTATE_LEFT_HANDED = 0x02;

struct Piece {
    Shape shape;     // 0: no piece
    int8_t x;        // column of the box's left edge; -1 when box column 0 is empty
    int8_t y;        // row of the box's top edge; negative after a lock ends the game
    uint8_t colour;  // 1..7
};

struct Player {
    int8_t start_level;       // 0..9
    int8_t garbage_height;    // 0..5
    int8_t line_target;       // B-type lines to clear
    uint8_t rotation;         // ROTATE_ bits
    Piece piece;              // the falling piece
    std::array<FieldRow, FIELD_HEIGHT> rows;
    int32_t score;            // one player: points; two players: games won
    int8_t level;
    int16_t fall_delay;       // ms per row of gravity
    int16_t lines;            // A-type: cleared; B-type: still to clear
    int16_t blocked_left_at;  // time stamp of the last refused left move, 0 none
    int16_t blocked_right_at;
};

struct Game {
    uint8_t flags;            // GameFlags
    uint8_t state;            // GameState
    std::array<Player, 2> players;
    std::array<uint8_t, PIECE_TYPES> piece_counts;  // pieces shown as next, by type
    uint8_t softdrop_speed;   // rows per soft drop
};

// Game globals: the running game (null outside a game series).
inline Game* current_game = nullptr;

void reset_game_globals();

inline bool is_two_player_game()
{
    return current_game && (current_game->flags & GAME_TWO_PLAYERS);
}
// Position in Game::players of player number 1 or 2.
inline int player_index(int player) { return player == 2 ? 1 : 0; }

// Game setup: fills current_game from the store and seeds the generator;
// returns the flags.
int setup_game();
// 0 not a game option (for this player flag 0, 1 or 2), -1 out of range, else index + 1.
int game_option_index(std::string_view name, int value, int player_flag);

// Plays one game, or a whole two-player match, with current_game as set up:
// 1 a single-player game ended (its game-over screens come next), 0 the
// player left or the match is over.
int play_game();
// One game of a match, alone, from the games each player had won before it.
void play_one_match_game(const std::array<int32_t, 2>& wins);
void paint_game_screen();   // the whole game screen from the game's state
