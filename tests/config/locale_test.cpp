/*
 * Tests read_locale, which reads the locale variables and sets locale_flags (British word forms,
 * Latin-1 output) and locale_codeset. It also tests adapt_word, which rewrites British words into
 * American forms once the British flag is off. The decision on Latin-1 must reach
 * is_Latin1_codeset's own result and the terminal's is_printable too, so each case checks all of
 * these together.
 */
#include <string>

#include "config/config.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

using Locale = BlokfallTest;

TEST_F(Locale, WithoutLangWordsStayBritishAndAscii)
{
    // Without LANG, the fixture's default British flag stays and no Latin-1 is chosen.
    EXPECT_EQ(read_locale(), 0);
    EXPECT_EQ(locale_flags, LOCALE_BRITISH);
}

// The first five characters decide the word forms: only "en_US" drops the British flag. The
// codeset decides Latin-1: no codeset at all, a lowercase or uppercase ISO 8859-1 or -15 name, or
// "iso88591" selects it. Other codesets, mixed case, a second "-" or a modifier after "-1" do not.
TEST_F(Locale, LangSelectsWordFormsAndLatin1)
{
    struct Case {
        const char* lang;
        uint16_t flags;
    };
    const Case cases[] = {
        {"en_US.ISO-8859-1", LOCALE_LATIN1},
        {"en_us.iso88591", LOCALE_LATIN1},
        {"en_US", LOCALE_LATIN1},
        {"en_US.UTF-8", 0},
        {"en_USA", LOCALE_LATIN1},                        // only the first five characters count
        {"en_GB", LOCALE_BRITISH | LOCALE_LATIN1},         // no codeset given
        {"C", LOCALE_BRITISH | LOCALE_LATIN1},
        {"", LOCALE_BRITISH | LOCALE_LATIN1},
        {"de_DE.ISO8859-15", LOCALE_BRITISH | LOCALE_LATIN1},
        {"de_DE.iso-8859-1", LOCALE_BRITISH | LOCALE_LATIN1},
        {"de_DE.ISO-8859-15@euro", LOCALE_BRITISH | LOCALE_LATIN1},
        {"de_DE.ISO-8859-1@euro", LOCALE_BRITISH},         // a modifier after -1
        {"de_DE.ISO-8859-10", LOCALE_BRITISH},
        {"pl_PL.ISO-8859-2", LOCALE_BRITISH},
        {"de_DE.Iso-8859-1", LOCALE_BRITISH},              // mixed case is no ISO name
        {"de_DE.ISO--8859-1", LOCALE_BRITISH},             // only one "-" is skipped
        {"de_DE.ISO-8859", LOCALE_BRITISH},
        {"de_DE.UTF-8", LOCALE_BRITISH},
        {"C.UTF-8", LOCALE_BRITISH},
        {"en_GB.UTF-8", LOCALE_BRITISH},
    };
    for (const Case& c : cases) {
        // read_locale is expected to clear the British flag for US names, so each case starts with
        // the flag set again.
        locale_flags = LOCALE_BRITISH;
        fake_set_env("LANG", c.lang);
        int latin1 = (c.flags & LOCALE_LATIN1) ? 1 : 0;
        EXPECT_EQ(read_locale(), latin1) << c.lang;
        EXPECT_EQ(locale_flags, c.flags) << c.lang;
        EXPECT_EQ(is_latin1_codeset(c.lang), latin1) << c.lang;
        // 0xE9 counts as printable only once Latin-1 output is chosen.
        EXPECT_EQ(is_printable(0xE9), latin1 == 1) << c.lang;   // the terminal is told
    }
}

// As the C library resolves a category: LC_ALL, then the category's own
// variable (LC_CTYPE for the character set, LC_MESSAGES for the words), then LANG.
TEST_F(Locale, LcAllThenTheCategoryThenLangDecide)
{
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lc_messages;
        const char* lang;
        uint16_t flags;
        LocaleCodeset codeset;
    };
    // In the third row the empty LC_ALL is skipped, so LC_CTYPE gives UTF-8 while LANG "en_US"
    // drops the British forms. In the last row, LC_CTYPE gives Latin-1 and LC_MESSAGES "en_US"
    // decides the words.
    const Case cases[] = {
        {nullptr, "C.UTF-8", nullptr, "C", LOCALE_BRITISH, LocaleCodeset::UTF8},
        {"de_DE.ISO-8859-1", "C.UTF-8", nullptr, "en_US.UTF-8", LOCALE_BRITISH | LOCALE_LATIN1, LocaleCodeset::LATIN1},
        {"", "C.UTF-8", nullptr, "en_US", 0, LocaleCodeset::UTF8},   // an empty LC_ALL does not count
        {nullptr, nullptr, "en_US.UTF-8", "de_DE.UTF-8", 0, LocaleCodeset::UTF8},
        {nullptr, "en_GB.ISO-8859-15", "en_US", nullptr, LOCALE_LATIN1, LocaleCodeset::LATIN1},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh flags and a fresh codeset.
        reset_all_subsystems();
        fake_set_env("LC_ALL", c.lc_all);
        fake_set_env("LC_CTYPE", c.lc_ctype);
        fake_set_env("LC_MESSAGES", c.lc_messages);
        fake_set_env("LANG", c.lang);
        read_locale();
        EXPECT_EQ(locale_flags, c.flags) << (c.lc_ctype ? c.lc_ctype : "-");
        EXPECT_EQ(locale_codeset, c.codeset) << (c.lc_ctype ? c.lc_ctype : "-");
    }
}

namespace {

struct WordCase {
    const char* british;
    const char* american;
};

// Every word form; a word that has no American form maps to itself.
const WordCase WORDS[] = {
    {"acw", "ccw"},
    {"Acw", "Acw"},
    {"acws", "acws"},
    {"anticlockw.", "counterclockw."},
    {"anticlockwise", "counterclockwise"},
    {"Anticlockwise", "counterclockwise"},
    {"anticlock", "anticlock"},
    {"alternative", "alternate"},
    {"Alternative", "Alternate"},
    {"alternatives", "alternatives"},
    {"colour", "color"},
    {"Colour", "Color"},
    {"colours", "colors"},
    {"Colours", "Colors"},
    {"colou", "colou"},
    {"colourful", "colorf"},  // the word ends two characters after the "u"
    {"clockwise", "clockwise"},
    {"Rot", "Rot"},
    {"a", "a"},
    {"", ""},
};

}  // namespace

TEST_F(Locale, AmericanFormsReplaceBritishWords)
{
    // "en_US" clears the British flag, so adapt_word rewrites the words.
    fake_set_env("LANG", "en_US.UTF-8");
    read_locale();
    for (const WordCase& c : WORDS) {
        std::string word = c.british;
        adapt_word(word);
        EXPECT_EQ(word, c.american) << c.british;
    }
}

TEST_F(Locale, BritishFormsLeaveEveryWordAlone)
{
    // With "en_GB" the British flag stays, and adapt_word changes nothing.
    fake_set_env("LANG", "en_GB.UTF-8");
    read_locale();
    for (const WordCase& c : WORDS) {
        std::string word = c.british;
        adapt_word(word);
        EXPECT_EQ(word, c.british);
    }
}
