/*
 * Models a terminal screen for tests. feed walks the bytes, handing printable bytes and UTF-8
 * glyphs to put_glyph, line feeds to new_line and ESC sequences to escape, which moves the cursor,
 * erases, or passes SGR parameters to select_graphic_rendition. All of them share the cursor, the
 * pen and the grid, and whatever is not understood only raises unknown_sequences.
 */
#include "screen_model.h"

#include <algorithm>

namespace {

size_t utf8_length(unsigned char lead)
{
    // Only the lead byte is read: below 0xC0 (ASCII or a stray continuation byte) one byte, then
    // 2, 3 or 4; a box-drawing lead such as 0xE2 gives 3.
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    return lead < 0xF0 ? 3 : 4;
}

}  // namespace

ScreenModel::ScreenModel(int width, int height)
    : columns(width), rows(height), grid(height, std::vector<ScreenCell>(width))
{
}

void ScreenModel::feed(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\033') {
            i += escape(bytes, i);
        } else if (byte == '\n') {
            new_line();
            ++i;
        } else if (byte == '\r') {
            cursor_x = 0;
            ++i;
        } else if (byte == '\b') {
            cursor_x = std::max(0, cursor_x - 1);
            ++i;
        } else if (byte < 0x20) {
            ++unknown_sequences;
            ++i;
        } else {
            // Clamped so that a glyph cut off at the end of the input takes just the bytes that
            // are left.
            size_t n = std::min(utf8_length(byte), bytes.size() - i);
            put_glyph(std::string(bytes.substr(i, n)));
            i += n;
        }
    }
}

const ScreenCell& ScreenModel::cell(int column, int row) const
{
    return grid.at(row).at(column);
}

std::string ScreenModel::row_text(int row) const
{
    return text(0, row, columns);
}

std::string ScreenModel::text(int column, int row, int width) const
{
    std::string result;
    for (int c = column; c < column + width && c < columns; ++c)
        result += cell(c, row).glyph;
    return result;
}

void ScreenModel::put_glyph(std::string glyph)
{
    // Like a terminal without auto-wrap: the cursor stays in the last column.
    if (cursor_x >= columns)
        return;
    ScreenCell& target = grid[cursor_y][cursor_x];
    target = pen;
    target.glyph = std::move(glyph);
    ++cursor_x;
}

void ScreenModel::new_line()
{
    cursor_x = 0;
    if (cursor_y + 1 < rows) {
        ++cursor_y;
        return;
    }
    // On the bottom row the top row is dropped and a blank row appended, and the cursor stays on
    // the last row.
    grid.erase(grid.begin());
    grid.emplace_back(columns);
}

size_t ScreenModel::escape(std::string_view bytes, size_t start)
{
    size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') {
        ++unknown_sequences;
        return 1;
    }
    // Starts with one 0, so ESC [ m or ESC [ A reads as a single zero parameter, which n below
    // lifts to 1.
    std::vector<int> params{0};
    for (++i; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c >= '0' && c <= '9') {
            params.back() = params.back() * 10 + (c - '0');
        } else if (c == ';') {
            params.push_back(0);
        } else {
            break;
        }
    }
    if (i >= bytes.size()) {
        ++unknown_sequences;
        return i - start;
    }
    int n = std::max(1, params[0]);
    switch (bytes[i]) {
    case 'A': cursor_y = std::max(0, cursor_y - n); break;
    case 'B': cursor_y = std::min(rows - 1, cursor_y + n); break;
    case 'C': cursor_x = std::min(columns - 1, cursor_x + n); break;
    // A cursor that put_glyph left past the last column is first pulled back inside: with 10
    // columns and the cursor at 10, ESC [4D lands on 5.
    case 'D': cursor_x = std::max(0, std::min(columns - 1, cursor_x) - n); break;
    case 'K':
        for (int c = cursor_x; c < columns; ++c)
            grid[cursor_y][c] = ScreenCell{};
        break;
    case 'm': select_graphic_rendition(params); break;
    default: ++unknown_sequences;
    }
    return i + 1 - start;
}

void ScreenModel::select_graphic_rendition(const std::vector<int>& params)
{
    for (int p : params) {
        if (p == 0)
            pen = ScreenCell{};
        else if (p == 1)
            pen.bold = true;
        else if (p == 4)
            pen.underline = true;
        else if (p == 7)
            pen.reverse = true;
        else if (p >= 30 && p <= 37)
            pen.fg = p - 30;
        else if (p >= 40 && p <= 47)
            pen.bg = p - 40;
        else
            ++unknown_sequences;
    }
}
