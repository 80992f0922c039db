// The options menu as a player meets it: a switch changes the look of the
// title, the menus and the next game at once, and the setting is in the
// configuration file after a normal end.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace {

constexpr int COLUMNS = 80;
constexpr int MENU_MARGIN = (COLUMNS - 34) / 2;   // the menus are centred like a 34-column screen
constexpr int MENU_LEFT = MENU_MARGIN + 1;        // menu column 1
constexpr int MENU_TOP = 4;
constexpr int LINE_DRAWING_ROW = MENU_TOP + 4;
constexpr int LINE_DRAWING_VALUE = MENU_LEFT + 15;   // behind " Line Drawing "
constexpr int COLOUR_BOX_TOP = MENU_TOP + 8;
constexpr int GAME_MARGIN = (COLUMNS - 44) / 2;
constexpr int FIELD_BORDER = GAME_MARGIN + 10;
constexpr int FIELD_TOP = 4;

// Without LANG the frames keep their ASCII default (a UTF-8 locale would
// choose line drawing), which these checks read.
const EnvVars MENU_ENV = {{"BLOKFALL_SEED", "1"}};


std::string joined(const std::vector<std::string>& lines)
{
    std::ostringstream text;
    for (const std::string& line : lines)
        text << line << '\n';
    return text.str();
}

class ScreenOptions : public ::testing::Test {
protected:
    PtyScreen screen{COLUMNS, 24};
    const ProgramDir& dir = screen.program_dir();

    // text is UTF-8; every character takes one column.
    bool shows_at(int row, int column, const std::string& text) const
    {
        int width = static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
        return screen.text_at(row, column, width) == text;
    }

    bool wait_shown(int row, int column, const std::string& text)
    {
        return screen.wait_until([&] { return shows_at(row, column, text); }) && screen.wait_for_quiet(100);
    }

    // The word of the Line Drawing switch in reverse video.
    std::string drawing_choice() const
    {
        if (screen.cell(LINE_DRAWING_ROW, LINE_DRAWING_VALUE).reverse)
            return screen.text_at(LINE_DRAWING_ROW, LINE_DRAWING_VALUE, 5);
        if (screen.cell(LINE_DRAWING_ROW, LINE_DRAWING_VALUE + 6).reverse)
            return screen.text_at(LINE_DRAWING_ROW, LINE_DRAWING_VALUE + 6, 5);
        return "";
    }
};

}  // namespace

TEST_F(ScreenOptions, LineDrawingTurnsOnAtOnceAndStaysInTheFile)
{
    ASSERT_TRUE(screen.start({}, MENU_ENV));
    ASSERT_TRUE(wait_shown(MENU_TOP + 4, MENU_LEFT + 1, "Options")) << screen.dump();
    screen.send(std::string("o") + ENTER);
    ASSERT_TRUE(wait_shown(LINE_DRAWING_ROW, MENU_LEFT + 1, "Line Drawing")) << screen.dump();
    EXPECT_EQ(drawing_choice(), "ASCII") << screen.dump();
    EXPECT_EQ(screen.cell(0, MENU_MARGIN).text, "#");   // the logo in ASCII blocks

    screen.send(std::string(DOWN) + DOWN + DOWN + LEFT);
    ASSERT_TRUE(screen.wait_until([&] { return drawing_choice() == "UTF-8"; })) << screen.dump();
    EXPECT_TRUE(screen.wait_until([&] { return screen.cell(0, MENU_MARGIN).text == "▒"; }))
        << screen.dump();

    // The tetromino colour box is framed with line-drawing characters now.
    screen.send(std::string(DOWN) + DOWN + DOWN + ENTER);
    ASSERT_TRUE(wait_shown(COLOUR_BOX_TOP, MENU_LEFT, "┌─────────────────┐")) << screen.dump();
    EXPECT_TRUE(shows_at(COLOUR_BOX_TOP + 5, MENU_LEFT, "└─────────────────┘")) << screen.dump();
    EXPECT_TRUE(shows_at(COLOUR_BOX_TOP + 1, MENU_LEFT, "│ I ")) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_until([&] { return !shows_at(COLOUR_BOX_TOP, MENU_LEFT, "┌"); }))
        << screen.dump();

    // Back in the main menu, and on into a game: its playfield border too.
    screen.send(ESC);
    ASSERT_TRUE(wait_shown(MENU_TOP, MENU_LEFT + 1, "1-Player Game")) << screen.dump();
    screen.send(std::string("1") + ENTER);   // the highlight stayed on "Options"
    ASSERT_TRUE(screen.wait_for_text("Softdrop Speed")) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    EXPECT_EQ(screen.cell(FIELD_TOP, FIELD_BORDER).text, "│") << screen.dump();

    for (const char* menu : {"Softdrop Speed", "1-Player Game"}) {
        screen.send(ESC);
        ASSERT_TRUE(screen.wait_for_text(menu)) << screen.dump();
        ASSERT_TRUE(screen.wait_for_quiet(100));
    }
    screen.send(ESC);
    ASSERT_TRUE(exits_cleanly(screen));

    std::optional<std::vector<std::string>> lines = dir.config_lines();
    ASSERT_TRUE(lines.has_value());
    auto term = std::find(lines->begin(), lines->end(), "[term]");
    ASSERT_NE(term, lines->end()) << joined(*lines);
    auto term_end = std::find_if(term + 1, lines->end(), [](const std::string& line) {
        return line.starts_with('[');
    });
    EXPECT_NE(std::find(term, term_end, "drawing=0"), term_end) << joined(*lines);
}
