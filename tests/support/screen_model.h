#pragma once
// A small terminal model for tests: feed it the bytes the game writes and
// read back what the screen shows. It understands the subset the game uses:
// printable bytes and UTF-8 glyphs (one column each), "\n" as carriage
// return plus line feed (scrolling at the bottom), "\b", ESC [ n A/B/C/D,
// ESC [ K, and ESC [ ... m with the attributes 0, 1, 4, 7 and the colours
// 30-37 / 40-47. Row 0 column 0 is where the cursor stood before the first
// byte. Any other escape sequence is counted in `unknown_sequences`.

#include <string>
#include <string_view>
#include <vector>

constexpr int DEFAULT_COLOUR = -1;

struct ScreenCell {
    std::string glyph = " ";   // UTF-8 of one character
    int fg = DEFAULT_COLOUR;   // 0..7
    int bg = DEFAULT_COLOUR;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
};

struct ScreenModel {
    ScreenModel(int width, int height);

    void feed(std::string_view bytes);

    const ScreenCell& cell(int column, int row) const;
    std::string row_text(int row) const;                    // every column of the row
    std::string text(int column, int row, int width) const; // `width` columns from there

    int columns;
    int rows;
    int cursor_x = 0;
    int cursor_y = 0;
    ScreenCell pen;            // attributes for the next glyph (glyph unused)
    int unknown_sequences = 0;
    std::vector<std::vector<ScreenCell>> grid;

private:
    void put_glyph(std::string glyph);
    void new_line();
    size_t escape(std::string_view bytes, size_t start);  // returns bytes used
    void select_graphic_rendition(const std::vector<int>& params);
};
