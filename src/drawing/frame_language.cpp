// The frame language: short strings that draw frames, boxes and borders.

#include "drawing/drawing.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr size_t FRAME_LINE_MAX = 7;  // characters of one line of a frame string

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

void draw_frame_line(const char* s, int n)
{
    bool after_drawing = false;
    for (size_t i = 0; s[i] != '\0'; ++i) {
        DrawChar c = static_cast<unsigned char>(s[i]);
        // A space after a line-drawing letter stays in the drawing set, so
        // it reads as the inside of a frame in every mode.
        if (is_lower_letter(s[i]) || (s[i] == ' ' && after_drawing))
            c |= DRAWING_FLAG;
        put_char(c);
        if (s[i + 1] == 'N') {
            put_repeat(c, n - 1);
            ++i;
        }
        after_drawing = c & DRAWING_FLAG;
    }
}

void draw_frame(const char* s, int n, int x, int y)
{
    int row = y;
    const char* backslash = nullptr;
    while ((backslash = std::strchr(s, '\\')) != nullptr) {
        std::array<char, FRAME_LINE_MAX + 1> line{};
        size_t length = std::min(static_cast<size_t>(backslash - s), FRAME_LINE_MAX);
        std::memcpy(line.data(), s, length);
        s = backslash + 1;
        int times = 1;
        if (*s >= '1' && *s <= '9')
            times = *s++ - '0';
        for (int i = 0; i < times; ++i) {
            draw_frame_line(line.data(), n);
            move_to(x, ++row);
        }
    }
    draw_frame_line(s, n);
}

void draw_box(int x, int y, int width, int rows, const char* title)
{
    move_to(x, y);
    if (title) {
        // The title sits centred in a reverse-video top line, the odd
        // column on its right.
        attr_normal();
        attr_reverse();
        int w = width - static_cast<int>(std::strlen(title)) - 4;
        draw_frame_line("lqN ", w / 2);
        put_string(title);
        draw_frame_line(" qNk", w - w / 2);
        attr_normal();
    } else {
        draw_frame_line("lqNk", width - 2);
    }
    for (int row = 0; row < rows - 2; ++row) {
        new_line(x);
        draw_frame_line("x Nx", width - 2);
    }
    new_line(x);
    draw_frame_line("mqNj", width - 2);
}
