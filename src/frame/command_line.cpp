/*
 * Turns the program's command-line words into stored settings, or prints help, the version or the
 * highscores and exits. parse_command_line strips the option mark, splits off an "=ARG" or takes
 * the next word as the argument, and passes each pair to handle_option. handle_option tries the
 * game options first, with an optional p1 or p2 prefix, then the rows of OPTION_TABLE in order; if
 * nothing takes the option, it prints a message and exits. Handlers store their results with
 * set_option in the root, player or terminal section. The help texts are built into one string by
 * print_help_block and print_help_line, which line the descriptions up at a column and fill in
 * "%s".
 */
#include "frame/command_line.h"

#include "config/config.h"
#include "frame/frame.h"
#include "game/game.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Exit status both for an unrecognized option and for a bad argument (see option_error).
constexpr int EXIT_BAD_OPTION = 1;

using OptionHandler = int (*)(std::string_view option, OptionArgument argument);

// A pattern is a list of alternatives split by "|". A bracketed alternative such as "[wh]" matches
// exactly one of the characters inside it. Rows are tried in table order, and the first handler
// that returns 1 ends the search.
struct OptionRow {
    std::string_view pattern;
    OptionHandler handler;   // 1 when it took the option, 0 to let the search go on
};

// The version and the system the game was built for come from the build.
constexpr std::string_view VERSION_LINE = "blokfall " BLOKFALL_VERSION "\n";
constexpr std::string_view GENERAL_HELP_FIRST = "blokfall " BLOKFALL_VERSION "  " BLOKFALL_PLATFORM "\n\n";
// Descriptions start at this column. For example, "hiscores FILE" takes 13 characters plus the 4
// of "  -" and a blank, so n is 17 and one blank pads it to 18.
constexpr int GENERAL_HELP_COLUMN = 18;
// Each line is "option TAB description". Block 1 has no "%s", so print_general_help passes an
// empty argument for it.
constexpr std::string_view GENERAL_HELP_BLOCK_1 =
    "nomenu\tSkip menus\n"
    "norecord\tKeep no replays of the games\n"
    "replay FILE\tWatch a game again (FILE, last or best; -cast OUT)\n"
    "verify FILES\tCheck replays and exit\n"
    "hiscores\tPrint highscore list and exit\n"
    "hiscores FILE\tRead and add highscore entries from FILE\n";
constexpr std::string_view GENERAL_HELP_BLOCK_2 =
    "help\tPrint this help and exit\n"
    "help game\tList game %s\n"
    "help term\tList terminal %s\n"
    "help keys\tList keys in effect and exit\n"
    "?, -h [ARG]\tSame as -help ARG (if ARG isn't a number)\n"
    "version\tPrint the version and exit";
constexpr std::string_view GENERAL_HELP_LAST =
    "\nOptions may also be given as option=ARG, --option=ARG etc.\n\n"
    "Highscores are saved in %s.\n";

constexpr int GAME_HELP_COLUMN = 15;
// The last line starts with a tab, so it gets no "-" and its text is only indented to the column.
// Each "%s" line is filled with "Single-player game".
constexpr std::string_view GAME_HELP =
    "mode 1\t%s\n"
    "mode 1b\t%s in B-type mode\n"
    "level 0-9\tStarting level\n"
    "height 0-5\tHeight of garbage blocks at beginning\n"
    "lines N\tLines limit (B-type mode)\n"
    "rotate 0-3\tRotation system\n"
    "softdrop N\tSoftdrop speed (drop N rows)\n"
    "mode 2[b]\tTwo-player game [B-type mode]\n"
    "\tPlayer options are prefixed with p1 or p2 (e.g. -p1level 9)";

constexpr int TERM_HELP_COLUMN = 14;
// The first two lines have no tab, so each is printed whole after "  -" and lines itself up with
// its own blanks. The "%s" lines get adapt_word's form of "colours".
constexpr std::string_view TERM_HELP_BLOCK_1 =
    "w, -width N   Set width to N columns (N >= 32)\n"
    "h, -height N  Set height to N lines (N >= 20)\n"
    "bg black\tAdjust to dark background\n"
    "bg white\tAdjust to light background\n"
    "color\tUse %s\n"
    "mono\tDon't use %s";
constexpr std::string_view TERM_HELP_BLOCK_2 =
    "ascii\tUse ASCII characters for line drawing\n"
    "vt100\tUse Unicode line-drawing characters for frames\n"
    "block STR\tDraw blocks using characters in STR\n"
    "zk\tDraw blocks like an older falling-block game for text terminals\n"
    "zk-bg\tzk block characters with background";
constexpr std::string_view TERM_HELP_BLOCK_3 =
    "repeatdelay N  A held key repeats first after N ms (50-1000, default 250)\n"
    "repeatevery N  and then every N ms (10-250, default 33)";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An unmarked word that begins with a lowercase letter is read as the next option, not as an
// argument.
bool begins_with_lower(std::string_view word)
{
    return !word.empty() && word[0] >= 'a' && word[0] <= 'z';
}

// The text with its first "%s" replaced by the argument.
std::string format_with(std::string_view text, std::string_view argument)
{
    std::string formatted(text);
    // Only the first "%s" is replaced; a text without one is returned unchanged.
    size_t place = formatted.find("%s");
    if (place != std::string::npos)
        formatted.replace(place, 2, argument);
    return formatted;
}

std::string adapted(std::string word)
{
    adapt_word(word);
    return word;
}

[[noreturn]] void print_and_exit(std::string_view text, int status)
{
    platform_write(text);
    platform_exit(status);
}

void print_general_help(std::string& out)
{
    out += GENERAL_HELP_FIRST;
    print_help_block(out, GENERAL_HELP_COLUMN, "", GENERAL_HELP_BLOCK_1);
    print_help_block(out, GENERAL_HELP_COLUMN, "options and exit", GENERAL_HELP_BLOCK_2);
    // The "%s" in the closing lines becomes the path from config_path.
    out += format_with(GENERAL_HELP_LAST, config_path());
}

void print_game_help(std::string& out)
{
    out += "Game options:\n";
    print_help_block(out, GAME_HELP_COLUMN, "Single-player game", GAME_HELP);
}

void print_term_help(std::string& out)
{
    out += "Terminal options:\n";
    print_help_block(out, TERM_HELP_COLUMN, adapted("colours"), TERM_HELP_BLOCK_1);
    print_help_block(out, TERM_HELP_COLUMN, "", TERM_HELP_BLOCK_2);
    print_help_block(out, TERM_HELP_COLUMN, "", TERM_HELP_BLOCK_3);
}

// Sets the root "mode" to a B-type game, whatever else it holds.
void set_b_type()
{
    set_option("", "mode", get_int("", "mode") | GAME_B_TYPE, OPT_INT);
}

// A "bgdot" the zk style emptied means no dots; it goes when another block
// style is chosen, so the style's own default dot applies again.
void drop_empty_bgdot()
{
    if (get_int(TERM_SECTION, "bgdot") == 0)
        remove_option(TERM_SECTION, "bgdot");
}

// The four value bytes of a "block" or "bgdot" text.
OptionValue block_text(std::string_view str)
{
    // Copies at most text.size() bytes, so a longer argument is cut off; the unused bytes stay
    // zero.
    OptionValue text{};
    str.copy(text.data(), text.size());
    if (text[0] == ' ')
        text[0] = STORED_BLANK;
    else if (text[2] == 0)
        text[2] = '_';  // a third character keeps digits such as 12 a text in the file
    // Trace for "0": the bytes become '0', 0, '_', then byte 1 becomes a blank, giving '0', ' ',
    // '_'.
    if (str == "0")
        text[1] = ' ';
    return text;
}

// "color|mono" and "ascii|vt100": the first name switches the key on, the
// second off; the argument 0 turns that round.
void set_term_switch(std::string_view key, bool on, OptionArgument argument)
{
    // A missing or non-numeric argument parses as -1, not 0, so the switch keeps its direction.
    // "-mono 0" flips off to on and stores color=1.
    if (parse_number(argument) == 0)
        on = !on;
    set_option(TERM_SECTION, key, on ? 1 : 0, OPT_INT);
}

// Returning 0 lets the "[?h]|help" row after this one take "-h". "-h 25" sets the height, while
// "-h" and "-h game" reach help.
int screen_size_option(std::string_view option, OptionArgument argument)
{
    // "-h" alone or with a word is help.
    if (option == "h" && (!argument || begins_with_lower(*argument)))
        return 0;
    int16_t n = parse_number(argument);
    // Catches a missing or non-numeric argument (-1) and numbers that wrap past 32767 in
    // parse_number.
    if (n < 0)
        option_error("Invalid", option, "");
    // The option is "w", "h", "width" or "height", so its first letter tells which size is meant.
    bool width = option.front() == 'w';
    // A size below the layouts' would keep the game on "Too small" for good.
    int minimum = width ? MIN_COLUMNS : MIN_LINES;
    if (n < minimum)
        option_error("Invalid", option,
                     "The game needs at least " + std::to_string(minimum) + (width ? " columns." : " lines."));
    if (width)
        set_screen_width(n);
    else
        set_screen_height(n);
    return 1;
}

int help_option(std::string_view, OptionArgument argument)
{
    // print_help ends the program through print_and_exit.
    print_help(argument);
}

int version_option(std::string_view, OptionArgument)
{
    print_and_exit(VERSION_LINE, EXIT_SUCCESS);
}

int nomenu_option(std::string_view, OptionArgument argument)
{
    // Only an explicit 0 gives menu mode 1. A missing argument parses as -1, so plain "-nomenu"
    // gives 0.
    set_menu_mode(parse_number(argument) == 0 ? 1 : 0);
    return 1;
}

int norecord_option(std::string_view, OptionArgument argument)
{
    // A bare "-norecord" parses as -1 and switches recording off. "-norecord 0" keeps it on.
    no_record_option = parse_number(argument) != 0;
    return 1;
}

int hiscores_option(std::string_view, OptionArgument argument)
{
    // With no argument, prints and exits. With FILE, it loads the entries and parsing goes on.
    if (!argument) {
        print_highscores();
        platform_exit(EXIT_SUCCESS);
    }
    std::string file_name(*argument);
    load_highscores(file_name.c_str());
    return 1;
}

int bg_option(std::string_view option, OptionArgument argument)
{
    if (!argument)
        option_error("Missing", option, "(black/white)");
    // "1" or any word starting with 'w' selects the light background. Every other argument stores
    // 0.
    bool light = parse_number(argument) == 1 || argument->starts_with('w');
    set_option(TERM_SECTION, "bg", light ? 1 : 0, OPT_INT);
    return 1;
}

int colour_option(std::string_view option, OptionArgument argument)
{
    // Both "color" and "mono" write the single key "color"; the option name only sets its
    // direction.
    set_term_switch("color", option == "color", argument);
    return 1;
}

int drawing_option(std::string_view option, OptionArgument argument)
{
    set_term_switch("drawing", option == "ascii", argument);
    return 1;
}

int block_option(std::string_view option, OptionArgument argument)
{
    if (!argument)
        option_error("Missing", option, "");
    // The option name, "block" or "bgdot", is also the key that is stored.
    drop_empty_bgdot();
    OptionValue text = block_text(*argument);
    set_option(TERM_SECTION, option, std::string_view(text.data(), text.size()), OPT_TEXT4);
    return 1;
}

int zk_option(std::string_view option, OptionArgument argument)
{
    // "-zk 2" counts the same as "-zk-bg".
    if (option == "zk-bg" || parse_number(argument) == 2) {
        drop_empty_bgdot();
        set_option(TERM_SECTION, "block", BLOCK_STYLE_ZK_BG, OPT_INT);
        return 1;
    }
    // The empty "bgdot" is written before "block"; drop_empty_bgdot removes it again on a later
    // block choice.
    set_option(TERM_SECTION, "bgdot", "", OPT_TEXT4);
    set_option(TERM_SECTION, "block", BLOCK_STYLE_ZK, OPT_INT);
    return 1;
}

// "repeatdelay" and "repeatevery": milliseconds within the setting's limits.
int key_repeat_option(std::string_view option, OptionArgument argument)
{
    const RepeatSetting* setting = find_repeat_setting(option);
    int16_t ms = parse_number(argument);
    // The limits are inclusive; a value equal to min_ms or max_ms is accepted.
    if (ms < setting->min_ms || ms > setting->max_ms)
        option_error("Invalid", option, "");
    set_option(TERM_SECTION, option, ms, OPT_INT);
    return 1;
}

// Order matters: "[wh]" comes before "[?h]", so a bare "h" is offered to the screen size first.
constexpr std::array<OptionRow, 12> OPTION_TABLE = {{
    {"[wh]|width|height", screen_size_option},
    {"[?h]|help", help_option},
    {"version", version_option},
    {"nomenu", nomenu_option},
    {"norecord", norecord_option},
    {"hiscores|hiscore", hiscores_option},
    {"bg", bg_option},
    {"color|mono", colour_option},
    {"ascii|vt100", drawing_option},
    {"block|bgdot", block_option},
    {"zk|zk-bg", zk_option},
    {"repeatdelay|repeatevery", key_repeat_option},
}};

bool alternative_matches(std::string_view option, std::string_view alternative)
{
    bool bracketed = alternative.size() >= 2 && alternative.front() == '[' && alternative.back() == ']';
    if (!bracketed)
        return option == alternative;
    std::string_view characters = alternative.substr(1, alternative.size() - 2);
    // A bracketed alternative never matches a longer option; "width" needs its own alternative.
    return option.size() == 1 && characters.find(option.front()) != std::string_view::npos;
}

// Removes one leading "/", or else every leading "-"; true when it removed any.
bool strip_option_mark(std::string_view& word)
{
    if (word.starts_with('/')) {
        word.remove_prefix(1);
        return true;
    }
    // For an all-dash word, find_first_not_of returns npos; min caps it at the size, so "--"
    // becomes empty and the loop skips it.
    size_t dashes = std::min(word.find_first_not_of('-'), word.size());
    word.remove_prefix(dashes);
    return dashes > 0;
}

// Whether the next word is the option's argument. "nomenu level 9" is two
// options, but "-nomenu 1", "level 9" and "help game" take their argument.
bool takes_next_word(std::string_view option, bool marked, std::string_view next)
{
    if (next.starts_with('-'))
        return false;
    // A marked option takes any next word that doesn't start with '-'. An unmarked one takes only
    // a word not starting with a lowercase letter, unless it is help.
    return marked || !begins_with_lower(next) || option_matches(option, "?|h|help");
}

}  // namespace

void parse_command_line(const char* const* words, int count)
{
    for (int i = 0; i < count; ++i) {
        std::string_view option = words[i];
        bool marked = strip_option_mark(option);
        if (option.empty())
            continue;
        OptionArgument argument;
        // Splits at the first '=', so "a=b=c" gives option "a" and argument "b=c". "level=" gives
        // an empty argument, which parses as -1.
        size_t equals = option.find('=');
        if (equals != std::string_view::npos) {
            argument = option.substr(equals + 1);
            option = option.substr(0, equals);
        } else if (i + 1 < count && takes_next_word(option, marked, words[i + 1])) {
            // The pre-increment consumes the argument word, so it is not read again as an option.
            argument = words[++i];
        }
        handle_option(option, argument);
    }
}

void handle_option(std::string_view option, OptionArgument argument)
{
    // Game options are tried before the table, so a game name shadows any table row with the same
    // name.
    if (handle_game_option(option, argument))
        return;
    for (const OptionRow& row : OPTION_TABLE)
        if (option_matches(option, row.pattern) && row.handler(option, argument))
            return;
    std::string message = "Unrecognized option \"" + std::string(option) + "\".  ";
    print_and_exit(message + "Try -help for more information.\n", EXIT_BAD_OPTION);
}

int handle_game_option(std::string_view option, OptionArgument argument)
{
    std::string_view section;
    std::string_view name = option;
    int player_flag = 0;
    // "p1level" becomes section "player1" with name "level". Any other word starting with 'p' is
    // left to the table.
    if (option.starts_with('p')) {
        char player = option.size() > 1 ? option[1] : '\0';
        if (player != '1' && player != '2')
            return 0;
        player_flag = player - '0';
        section = player_flag == 1 ? "player1" : "player2";
        name.remove_prefix(2);
    }
    int16_t n = parse_number(argument);
    int index = game_option_index(name, n, player_flag);
    // Index 0 means the name is unknown; a negative index means the value was rejected.
    if (index == 0)
        return 0;
    if (index < 0) {
        // "height" beyond the garbage heights is the screen height.
        if (option == "height")
            return 0;
        option_error("Invalid", option, "Try -help game.");
    }
    // "mode 2b" parses as 2, because digits stop at 'b', and then gains GAME_B_TYPE.
    if (name == "mode" && argument->size() > 1 && (*argument)[1] == 'b')
        n |= GAME_B_TYPE;
    if (name == "lines")
        set_b_type();  // a line target only means something in a B-type game
    // Options without a p1 or p2 prefix are stored in the root section, the empty name.
    set_option(section, name, n, OPT_INT);
    return 1;
}

int option_matches(std::string_view option, std::string_view pattern)
{
    for (;;) {
        size_t bar = pattern.find('|');
        // When there is no bar, substr(0, npos) is the whole rest of the pattern, so the last
        // alternative is tested before the loop ends.
        if (alternative_matches(option, pattern.substr(0, bar)))
            return 1;
        if (bar == std::string_view::npos)
            return 0;
        pattern.remove_prefix(bar + 1);
    }
}

int16_t parse_number(OptionArgument argument)
{
    if (!argument)
        return -1;
    std::string_view text = *argument;
    // Leading whitespace is skipped, and reading stops at the first non-digit, so "9x" gives 9.
    size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos || !is_digit(text[start]))
        return -1;
    uint16_t n = 0;  // 16 bits wide, as the number is kept
    for (size_t i = start; i < text.size() && is_digit(text[i]); ++i)
        n = static_cast<uint16_t>(n * 10 + (text[i] - '0'));
    // The value wraps modulo 65536 and is then read as signed: "40000" gives -25536 and "70000"
    // gives 4464.
    return static_cast<int16_t>(n);
}

void option_error(std::string_view kind, std::string_view option, std::string_view second_line)
{
    // The result reads like: Invalid argument for option "w".  followed by second_line on the same
    // line.
    std::string message = std::string(kind) + " argument for option \"" + std::string(option) + "\".  ";
    print_and_exit(message + std::string(second_line) + "\n", EXIT_BAD_OPTION);
}

std::string help_text(OptionArgument argument)
{
    std::string out;
    // A missing argument, or any word other than these three, gives the general help.
    if (argument == "game")
        print_game_help(out);
    else if (argument == "term")
        print_term_help(out);
    else if (argument == "keys")
        print_key_help(out);
    else
        print_general_help(out);
    return out;
}

void print_help(OptionArgument argument)
{
    print_and_exit(help_text(argument), EXIT_SUCCESS);
}

void print_help_block(std::string& out, int column, std::string_view argument, std::string_view text)
{
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty())
            print_help_line(out, line, column, argument);
        // Every line ends with a newline, so an empty line in the text shows as a blank line. A
        // trailing newline in the text adds no extra line, because the loop stops once nothing is
        // left.
        out += '\n';
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

void print_help_line(std::string& out, std::string_view line, int column, std::string_view argument)
{
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        out += "  -" + format_with(line, argument) + ".";
        return;
    }
    std::string_view option = line.substr(0, tab);
    int n = 0;
    if (!option.empty()) {
        out += "  -" + std::string(option) + " ";
        // n counts "  -", the option and a blank. For "level 0-9", n is 13, so two blanks bring
        // the description to column 15.
        n = static_cast<int>(option.size()) + 4;
    }
    // An option wider than the column puts its description on the next line, indented the full
    // column. When n equals the column, one blank still separates them.
    if (n > column) {
        out += '\n';
        n = 0;
    }
    out.append(std::max(column - n, 1), ' ');
    out += format_with(line.substr(tab + 1), argument) + ".";
}
