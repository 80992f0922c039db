/*
 * Table tests of how the terminal code sorts the background into dark, light or unknown: from the
 * answer to the colour query, from a COLORFGBG value, and whether TERM allows asking at all.
 */
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <string_view>

namespace {

struct BackgroundCase {
    std::string_view text;
    Background background;
};

}  // namespace

// Light where black text reads better than white: above a relative
// luminance of about 0.18 (#757575 is dark, #767676 light).
TEST(Background, OfTheColourAnswer)
{
    // A valid answer is OSC 11 with rgb: and exactly three channels of one to four hex digits in
    // either case, ended by BEL or ESC backslash; everything else in the table gives UNKNOWN.
    const BackgroundCase cases[] = {
        {"\033]11;rgb:0000/0000/0000\033\\", Background::DARK},
        {"\033]11;rgb:ffff/ffff/ffff\a", Background::LIGHT},
        {"\033]11;rgb:eeee/eeee/ecec\033\\", Background::LIGHT},   // Tango light
        {"\033]11;rgb:2e2e/3434/3636\033\\", Background::DARK},    // Tango dark
        {"\033]11;rgb:7575/7575/7575\a", Background::DARK},
        {"\033]11;rgb:7676/7676/7676\a", Background::LIGHT},
        {"\033]11;rgb:ff/ff/ff\a", Background::LIGHT},             // two digits a channel
        {"\033]11;rgb:f/f/0\a", Background::LIGHT},                // one: yellow
        {"\033]11;rgb:0/0/f\a", Background::DARK},                 // blue
        {"\033]11;rgb:FFFF/FFFF/FFFF\a", Background::LIGHT},       // capitals
        {"\033]11;rgb:ffff/ffff\a", Background::UNKNOWN},          // a channel missing
        {"\033]11;rgb:ffff/ffff/ffff/ffff\a", Background::UNKNOWN},
        {"\033]11;rgb:fffff/ffff/ffff\a", Background::UNKNOWN},    // five digits
        {"\033]11;rgb:ffff//ffff\a", Background::UNKNOWN},
        {"\033]11;rgb:gggg/ffff/ffff\a", Background::UNKNOWN},
        {"\033]11;rgb:+fff/ffff/ffff\a", Background::UNKNOWN},
        {"\033]11;rgb:ffff/ffff/ffff", Background::UNKNOWN},       // no terminator
        {"\033]11;rgba:ffff/ffff/ffff/ffff\a", Background::UNKNOWN},
        {"\033]10;rgb:ffff/ffff/ffff\a", Background::UNKNOWN},     // the text colour
        {"\033]11;?\a", Background::UNKNOWN},
        {"", Background::UNKNOWN},
    };
    for (const BackgroundCase& c : cases)
        EXPECT_EQ(background_of_colour_answer(c.text), c.background) << c.text.substr(1);
}

TEST(Background, OfColorfgbg)
{
    // The last field is the background, a colour from 0 to 15: here 0, 6 and 8 count as dark and
    // 7, 9 and 15 as light; 16, -1, a word, an empty or missing field, or a trailing space gives
    // UNKNOWN.
    const BackgroundCase cases[] = {
        {"15;0", Background::DARK},
        {"0;15", Background::LIGHT},
        {"0;default;15", Background::LIGHT},   // rxvt's three fields
        {"15;default;0", Background::DARK},
        {"0;7", Background::LIGHT},
        {"7;8", Background::DARK},
        {"0;9", Background::LIGHT},
        {"15;6", Background::DARK},
        {"0;16", Background::UNKNOWN},
        {"0;-1", Background::UNKNOWN},
        {"15;default", Background::UNKNOWN},
        {"15;", Background::UNKNOWN},
        {"15", Background::UNKNOWN},
        {"0;15 ", Background::UNKNOWN},
        {"", Background::UNKNOWN},
    };
    for (const BackgroundCase& c : cases)
        EXPECT_EQ(background_of_colorfgbg(c.text), c.background) << c.text;
}

using BackgroundQuestionAsked = BlokfallTest;

TEST_F(BackgroundQuestionAsked, ExceptOnTheLinuxConsole)
{
    // With the environment as the fixture leaves it, asking is allowed; of the TERM values tried,
    // only linux forbids it.
    EXPECT_TRUE(may_ask_background());
    fake_set_env("TERM", "xterm-256color");
    EXPECT_TRUE(may_ask_background());
    fake_set_env("TERM", "linux");
    EXPECT_FALSE(may_ask_background());
}
