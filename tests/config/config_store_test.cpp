/*
 * Tests the configuration store: a root section holding its own option list, with a chain of named
 * sections behind it, each option carrying a key, a kind and a value buffer. Options and sections
 * are built with add_option, set_option and get_section. They are read back with get_int,
 * get_text, find_option and find_section. The two helpers walk the raw chains, so each test can
 * check the order in which records stand as well as their values. The tests rely on the fixture
 * starting each one with no named sections and no "term" options.
 */
#include <string>
#include <vector>

#include "config/config.h"
#include "support/test_fixture.h"

using ConfigStoreTest = BlokfallTest;

namespace {

// Keys of a section in list order, so order and duplicates show at once.
std::vector<std::string> keys_of(std::string_view section)
{
    std::vector<std::string> keys;
    // A missing section has no first option, so the loop does not run and the result is empty
    // rather than an error.
    for (const ConfigOption* option = first_option(section); option; option = option->next.get())
        keys.push_back(option->key);
    return keys;
}

std::vector<std::string> section_names()
{
    std::vector<std::string> names;
    // Starting at root.next leaves the root section out, so only named sections appear, in chain
    // order.
    for (const ConfigSection* section = config_store.root.next.get(); section; section = section->next.get())
        names.push_back(section->name);
    return names;
}

}  // namespace

// A lookup that finds nothing gives zero or null instead of failing. The empty section name
// addresses the root, which is where add_option puts an option given a null section.
TEST_F(ConfigStoreTest, MissingSectionOrKeyReadsAsNothing)
{
    add_option("level", 5, OPT_INT, nullptr);
    EXPECT_EQ(get_int("", "mode"), 0);
    EXPECT_EQ(get_int("term", "bg"), 0);
    EXPECT_EQ(find_option("", "mode"), nullptr);
    EXPECT_EQ(first_option("term"), nullptr);
    EXPECT_EQ(get_text("term", "block"), nullptr);
    EXPECT_EQ(option_text(nullptr), nullptr);
    // Removing from a section that does not exist must not create it.
    remove_option("term", "bg");
    EXPECT_EQ(find_section("term"), nullptr);
    EXPECT_EQ(get_int("", "level"), 5);
}

// get_int reads the first two value bytes as a 16-bit number, low byte first, whatever the kind.
// "ab" gives 97 + 256 * 98 = 25185. "x" gives 120, because its second byte is the terminator. -1
// and 300 fit in 16 bits and come back unchanged.
TEST_F(ConfigStoreTest, GetIntReadsTheFirstTwoValueBytesOfAnyKind)
{
    struct Case {
        OptionArg value;
        OptionKind kind;
        int16_t expected;
    };
    const Case cases[] = {
        {-1, OPT_INT, -1},
        {300, OPT_INT, 300},
        {-2, OPT_INT, -2},
        {"ab", OPT_TEXT4, 'a' + 256 * 'b'},
        {"x", OPT_TEXT4, 'x'},
        {"", OPT_TEXT4, 0},
        {"abcdef", OPT_TEXT, 'a' + 256 * 'b'},
    };
    for (const Case& c : cases) {
        // The same key is reused for each case, and set_option replaces the earlier value, so each
        // case reads only its own option.
        set_option("term", "block", c.value, c.kind);
        EXPECT_EQ(get_int("term", "block"), c.expected) << "kind " << int(c.kind);
    }
}

TEST_F(ConfigStoreTest, TextsOfEveryLengthReadBack)
{
    const std::string long_text(200, 'q');
    add_option("empty", "", OPT_TEXT4, nullptr);
    add_option("short", "[]b", OPT_TEXT4, nullptr);
    add_option("four", "abcd", OPT_TEXT4, nullptr);
    // A long text comes in as OPT_TEXT and still reads back whole through get_text.
    add_option("long", std::string_view(long_text), OPT_TEXT, nullptr);
    add_option("number", 42, OPT_INT, nullptr);

    EXPECT_STREQ(get_text("", "empty"), "");
    EXPECT_STREQ(get_text("", "short"), "[]b");
    EXPECT_STREQ(get_text("", "four"), "abcd");
    EXPECT_EQ(get_text("", "long"), long_text);
    // An integer option has no text, so get_text gives null rather than its bytes.
    EXPECT_EQ(get_text("", "number"), nullptr);

    const ConfigOption* longest = find_option("", "long");
    EXPECT_EQ(longest->kind, OPT_TEXT4);  // a text is stored as kind 1 however it came in
    // Even a 200-character text keeps its first four bytes in the value buffer.
    EXPECT_EQ(std::string(longest->value.data(), 4), "qqqq");
    // A three-character text has its terminator in the fourth byte of the buffer.
    EXPECT_EQ(find_option("", "short")->value[3], '\0');
}

// add_option and get_section both put the new record at the front, so the last one added is found
// first. set_option creates "player1" when it does not exist yet.
TEST_F(ConfigStoreTest, OptionsAndSectionsStandNewestFirst)
{
    add_option("level", 1, OPT_INT, nullptr);
    add_option("mode", 2, OPT_INT, nullptr);
    get_section("term");
    get_section("stdin");
    set_option("player1", "level", 3, OPT_INT);

    EXPECT_EQ(keys_of(""), (std::vector<std::string>{"mode", "level"}));
    EXPECT_EQ(section_names(), (std::vector<std::string>{"player1", "stdin", "term"}));
    EXPECT_EQ(get_int("player1", "level"), 3);
    // get_section finds an existing name before it creates one, so asking again adds no fourth
    // section.
    EXPECT_EQ(get_section("stdin"), find_section("stdin"));  // an existing section is reused
    EXPECT_EQ(section_names().size(), 3u);
}

// Both section names and keys are matched case by case, so "Term" and "BG" miss.
TEST_F(ConfigStoreTest, SectionNamesCompareExactly)
{
    set_option("term", "bg", 1, OPT_INT);
    EXPECT_EQ(find_section("Term"), nullptr);
    EXPECT_EQ(get_int("term", "BG"), 0);
    EXPECT_EQ(get_int("term", "bg"), 1);
}

// The previous pointer lets a caller unlink a section. For the first named section it is the root
// itself.
TEST_F(ConfigStoreTest, FindSectionGivesTheRecordInFrontOfIt)
{
    get_section("term");
    get_section("stdin");
    ConfigSection* previous = nullptr;

    EXPECT_EQ(find_section("stdin", &previous), config_store.root.next.get());
    EXPECT_EQ(previous, &config_store.root);
    EXPECT_EQ(find_section("term", &previous), config_store.root.next->next.get());
    EXPECT_EQ(previous, config_store.root.next.get());
    // The empty name gives the root record itself.
    EXPECT_EQ(find_section("", &previous), &config_store.root);
}

// A file that holds one key twice in a section: the reader adds both lines,
// the later one last, so it stands first.
class DuplicateKey : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        ConfigSection* term = get_section("term");
        add_option("bg", 0, OPT_INT, term);
        add_option("color", 1, OPT_INT, term);
        // From the front, "term" now reads bg=1, color=1, bg=0.
        add_option("bg", 1, OPT_INT, term);
    }
};

// get_int takes the first match in list order, which is the line added last.
TEST_F(DuplicateKey, GetIntSeesTheLaterLine)
{
    EXPECT_EQ(keys_of("term"), (std::vector<std::string>{"bg", "color", "bg"}));
    EXPECT_EQ(get_int("term", "bg"), 1);
}

// With bg at the front, remove_option drops only that front copy, so the older bg=0 remains and
// now answers get_int.
TEST_F(DuplicateKey, RemoveOfTheFirstOptionRemovesOnlyThatCopy)
{
    remove_option("term", "bg");
    EXPECT_EQ(keys_of("term"), (std::vector<std::string>{"color", "bg"}));
    EXPECT_EQ(get_int("term", "bg"), 0);
    EXPECT_NE(find_option("term", "bg"), nullptr);
}

// Here the front option is "drawing", and every bg behind it is removed. The list drawing, bg,
// color, bg becomes drawing, color.
TEST_F(DuplicateKey, RemoveBehindTheFirstOptionRemovesEveryCopy)
{
    add_option("drawing", 1, OPT_INT, find_section("term"));
    remove_option("term", "bg");
    EXPECT_EQ(keys_of("term"), (std::vector<std::string>{"drawing", "color"}));
    EXPECT_EQ(find_option("term", "bg"), nullptr);
}

// set_option leaves exactly one bg in the list, whether it sets an integer or a long text.
TEST_F(DuplicateKey, SetOptionLeavesOneInEitherWay)
{
    set_option("term", "bg", 7, OPT_INT);
    EXPECT_EQ(keys_of("term"), (std::vector<std::string>{"bg", "color"}));
    EXPECT_EQ(get_int("term", "bg"), 7);

    // This brings a duplicate back at the front: bg=8, bg=7, color.
    add_option("bg", 8, OPT_INT, find_section("term"));
    set_option("term", "bg", "long text", OPT_TEXT);
    EXPECT_EQ(keys_of("term"), (std::vector<std::string>{"bg", "color"}));
    EXPECT_STREQ(get_text("term", "bg"), "long text");
}

// Setting an integer over a long text keeps the same record in the same place behind "color". Its
// kind changes to integer, so it no longer has a text.
TEST_F(ConfigStoreTest, SetIntOverALongTextUpdatesInPlace)
{
    set_option("term", "block", "a long block text", OPT_TEXT);
    add_option("color", 1, OPT_INT, find_section("term"));
    const ConfigOption* before = find_option("term", "block");

    set_option("term", "block", -1, OPT_INT);

    const ConfigOption* after = find_option("term", "block");
    EXPECT_EQ(after, before);
    EXPECT_EQ(after->kind, OPT_INT);
    EXPECT_EQ(option_text(after), nullptr);
    EXPECT_EQ(get_int("term", "block"), -1);
    EXPECT_EQ(keys_of("term"), (std::vector<std::string>{"color", "block"}));
}

// Writing a short text over an integer also updates the record where it stands. An empty text
// reads as integer zero.
TEST_F(ConfigStoreTest, ShortTextOverAnIntegerUpdatesInPlace)
{
    set_option("term", "bgdot", 5, OPT_INT);
    add_option("color", 1, OPT_INT, find_section("term"));

    set_option("term", "bgdot", "", OPT_TEXT4);

    EXPECT_EQ(keys_of("term"), (std::vector<std::string>{"color", "bgdot"}));
    EXPECT_STREQ(get_text("term", "bgdot"), "");
    EXPECT_EQ(get_int("term", "bgdot"), 0);
}

// A four-character text over a shorter one puts a new record at the front and drops the old one.
// "block" moves from behind "color" to in front of it.
TEST_F(ConfigStoreTest, FourCharacterTextReplacesTheOptionAtTheFront)
{
    set_option("term", "block", "[]b", OPT_TEXT4);
    add_option("color", 1, OPT_INT, find_section("term"));
    const ConfigOption* before = find_option("term", "block");

    set_option("term", "block", "abcd", OPT_TEXT4);

    const ConfigOption* after = first_option("term");
    EXPECT_NE(after, before);
    EXPECT_EQ(after->key, "block");
    EXPECT_STREQ(option_text(after), "abcd");
    EXPECT_EQ(keys_of("term"), (std::vector<std::string>{"block", "color"}));
}

// Bytes after an embedded NUL stay in the buffer, but text reads stop at the NUL. get_int sees 'a'
// followed by zero, giving 97.
TEST_F(ConfigStoreTest, FourBytesWithNulInsideReadAsTheTextBeforeIt)
{
    set_option("term", "block", std::string_view("a\0cd", 4), OPT_TEXT4);
    EXPECT_STREQ(get_text("term", "block"), "a");
    EXPECT_EQ(get_int("term", "block"), 'a');
}

// clear_store drops the root's options and every named section. The store takes new options again
// afterwards.
TEST_F(ConfigStoreTest, ClearStoreEmptiesEverything)
{
    clear_store();  // an empty store stays empty
    EXPECT_EQ(config_store.root.next, nullptr);

    add_option("level", 4, OPT_INT, nullptr);
    set_option("term", "bg", 1, OPT_INT);
    set_option("player1", "level", 2, OPT_INT);
    set_option("player2", "rotate", "long value", OPT_TEXT);

    clear_store();

    EXPECT_EQ(config_store.root.first_option, nullptr);
    EXPECT_EQ(config_store.root.next, nullptr);
    EXPECT_EQ(get_int("", "level"), 0);
    set_option("term", "bg", 1, OPT_INT);  // the store works again afterwards
    EXPECT_EQ(section_names(), (std::vector<std::string>{"term"}));
}

// free_section unlinks only the named section. The empty name leaves the root and its options,
// such as "mode", in place.
TEST_F(ConfigStoreTest, FreeSectionUnlinksOnlyThatSection)
{
    set_option("term", "bg", 1, OPT_INT);
    set_option("stdin", "left", "LFT", OPT_TEXT4);
    set_option("player1", "level", 2, OPT_INT);
    add_option("mode", 2, OPT_INT, nullptr);

    free_section("stdin");
    free_section("");  // the root section is never freed

    EXPECT_EQ(section_names(), (std::vector<std::string>{"player1", "term"}));
    EXPECT_EQ(get_int("", "mode"), 2);
    EXPECT_EQ(get_int("term", "bg"), 1);
}
