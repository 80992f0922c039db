// The text of the configuration file: pieces of lines, names, values and the
// key values of the "stdin" section, both ways. Nothing here opens a file.

#include "config/config.h"

#include <vector>

#include "drawing/drawing.h"   // up: the stored appearance is applied to the drawing state here
#include "keyboard/keyboard.h"

#include <algorithm>
#include <cstdio>

namespace {

// parse_name counts at most this many characters for a key, and MAX_SECTION_NAME_LENGTH for a
// header; a longer name leaves a name character where "=" or "]" must follow, so the line is
// ignored.
constexpr size_t MAX_KEY_LENGTH = 11;
constexpr size_t MAX_SECTION_NAME_LENGTH = 7;
constexpr size_t SHORT_TEXT_LENGTH = 3;  // longer values are always texts

struct ActionName {
    std::string_view name;
    uint16_t code;
};

// binding_code_of matches a key, after any player prefix, against these names; WRITTEN_ACTIONS
// indexes this array by position, so its order is part of the written format.
constexpr std::array<ActionName, 12> ACTION_NAMES = {{
    {"left", BIND_LEFT},
    {"right", BIND_RIGHT},
    {"up", BIND_UP},
    {"down", BIND_DOWN},
    {"a", BIND_A},
    {"b", BIND_B},
    {"start", BIND_START},
    {"rot", BIND_ROT},
    {"sdrop", BIND_SDROP},
    {"rot-a", BIND_ROT_A},
    {"rot-b", BIND_ROT_B},
    {"hdrop", BIND_HDROP},
}};

// The order in which a set's bindings are written (left right up down a b
// rot rot-a rot-b hdrop sdrop); "start" is never written, since it shares the
// slot of "b".
constexpr std::array<size_t, 11> WRITTEN_ACTIONS = {0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 8};

struct BindingSetPrefix {
    int bits;
    std::string_view prefix;
};

// Each entry's bits are ORed into every action code for bound_key and its prefix goes before the
// action name, so "p2left" reads back as BIND_LEFT | BIND_PLAYER2.
constexpr std::array<BindingSetPrefix, BINDING_SETS> BINDING_SET_PREFIXES = {{
    {0, ""},
    {BIND_PLAYER1, "p1"},
    {BIND_PLAYER2, "p2"},
}};

// The colours' keys, in the order of the piece types.
constexpr std::string_view PIECE_LETTERS = "ijlostz";
// A piece may take any colour but black, 0.
constexpr int FIRST_PIECE_COLOUR = 1;
constexpr int LAST_PIECE_COLOUR = 7;

bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_name_start(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_white_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// "-" and a digit 1..9 and more digits, or a digit 1..9 and more digits.
bool is_plain_integer(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    // A leading zero fails here, so "07" stays a text; "0" alone never reaches this test, since
    // parse_value takes it first.
    if (text.empty() || text.front() < '1' || text.front() > '9')
        return false;
    for (char c : text) {
        if (!is_digit(c))
            return false;
    }
    return true;
}

// Called only on text that passed is_plain_integer with at most three characters, so it is
// non-empty and the result lies in -99..999.
int16_t decimal_value(std::string_view text)
{
    bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return static_cast<int16_t>(negative ? -value : value);
}

int hex_digit_value(char c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "0" and one or two hexadecimal digits: the scan code of an extended key.
std::optional<uint8_t> extended_key_code(std::string_view text)
{
    // Accepts "0" and one or two hexadecimal digits of either case: "04B" gives 75, while "0x4"
    // fails at "x".
    if (text.size() < 2 || text.size() > 3 || text.front() != '0')
        return std::nullopt;
    int code = 0;
    for (char c : text.substr(1)) {
        int digit = hex_digit_value(c);
        if (digit < 0)
            return std::nullopt;
        code = code * 16 + digit;
    }
    return static_cast<uint8_t>(code);
}

// Negative numbers mean no key; 0..9 mean the digit key, so 5 is the key '5' rather than byte 5;
// 10..KEY_SPACE mean that byte; anything larger is invalid.
std::optional<KeyBytes> integer_key(int16_t number)
{
    if (number < 0)
        return KeyBytes{0, 0};
    if (number <= 9)
        return KeyBytes{static_cast<uint8_t>('0' + number), 0};
    if (number <= KEY_SPACE)
        return KeyBytes{static_cast<uint8_t>(number), 0};
    return std::nullopt;
}

// The tests run in order: one character is that byte, a text starting with KEY_ESC keeps only its
// first two bytes, then "0" with hex digits, then a special name; "abc" is invalid.
std::optional<KeyBytes> text_key(std::string_view text)
{
    if (text.size() == 1)
        return KeyBytes{static_cast<uint8_t>(text[0]), 0};
    if (text.size() >= 2 && text[0] == KEY_ESC)
        return KeyBytes{static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1])};
    if (std::optional<uint8_t> scan_code = extended_key_code(text))
        return KeyBytes{0, *scan_code};
    if (int code = special_key_code(text))
        return KeyBytes{static_cast<uint8_t>(code), 0};
    return std::nullopt;
}

}  // namespace

std::string_view ConfigPiece::text() const
{
    std::string_view piece(bytes.data(), length);
    return piece.substr(0, piece.find('\0'));
}

bool read_config_piece(LineSource& source, ConfigPiece& piece)
{
    piece.length = read_text_piece(source, piece.bytes);
    return piece.length > 0;
}

// Counts name characters up to the allowance, then demands "]" right after a header's name, or "="
// after a key and optional white space: "p1left = 75" gives "p1left", while "[-ab]", "[ab-]" and
// "[abcdefgh]" give nothing.
std::string_view parse_name(std::string_view line)
{
    bool header = !line.empty() && line.front() == '[';
    std::string_view rest = header ? line.substr(1) : line;
    size_t allowance = header ? MAX_SECTION_NAME_LENGTH : MAX_KEY_LENGTH;
    size_t length = 0;
    while (length < allowance && length < rest.size()
           && (is_name_start(rest[length]) || (rest[length] == '-' && length > 0)))
        ++length;
    if (length == 0 || rest[length - 1] == '-')
        return {};
    std::string_view name = rest.substr(0, length);
    rest.remove_prefix(length);
    if (header)
        return rest.starts_with(']') ? name : std::string_view{};
    while (!rest.empty() && is_white_space(rest.front()))
        rest.remove_prefix(1);
    return rest.starts_with('=') ? name : std::string_view{};
}

ParsedValue parse_value(std::string_view text)
{
    text = trim(text);
    // "0" is an integer before the length test; "1234" is OPT_TEXT though all digits; "123" and
    // "-12" are OPT_INT; "07", "abc" and an empty value are OPT_TEXT4.
    if (text == "0")
        return {OPT_INT, 0, text};
    if (text.size() > SHORT_TEXT_LENGTH)
        return {OPT_TEXT, 0, text};
    if (is_plain_integer(text))
        return {OPT_INT, decimal_value(text), text};
    return {OPT_TEXT4, 0, text};
}

ParsedLine parse_line(std::string_view line)
{
    ParsedLine parsed{LineKind::IGNORED, {}, {OPT_INT, 0, {}}};
    if (line.starts_with('\n'))
        return parsed;
    parsed.name = parse_name(line);
    if (parsed.name.empty())
        return parsed;
    if (line.front() == '[') {
        parsed.kind = LineKind::HEADER;
        return parsed;
    }
    parsed.kind = LineKind::KEY;
    // parse_name returned a key only when an "=" follows it, so find never gives npos here; the
    // value's trailing line feed goes with parse_value's trim.
    parsed.value = parse_value(line.substr(line.find('=') + 1));
    return parsed;
}

OptionArg option_arg(const ParsedValue& value)
{
    // The text form views the piece's bytes, which read_lines_into overwrites with the next piece,
    // so the view serves only the add_option call it is passed to.
    if (value.kind == OPT_INT)
        return OptionArg(value.number);
    return OptionArg(value.text);
}

uint16_t binding_code_of(std::string_view key)
{
    int player_bits = 0;
    // Any key starting with "p" loses two characters: "p1" selects player 1 and any other second
    // character player 2, so "p3left" binds player 2's left and "p" alone matches no action.
    if (key.starts_with('p')) {
        player_bits = key.size() > 1 && key[1] == '1' ? BIND_PLAYER1 : BIND_PLAYER2;
        key.remove_prefix(std::min<size_t>(2, key.size()));
    }
    for (const ActionName& action : ACTION_NAMES) {
        if (action.name == key)
            return static_cast<uint16_t>(action.code | player_bits);
    }
    return 0;
}

int special_key_code(std::string_view text)
{
    for (size_t i = 0; i < SPECIAL_KEY_NAMES.size(); ++i) {
        if (text == SPECIAL_KEY_NAMES[i])
            return static_cast<int>(i + 1);
    }
    return 0;
}

std::optional<KeyBytes> parse_key_value(const ParsedValue& value)
{
    if (value.kind == OPT_INT)
        return integer_key(value.number);
    return text_key(value.text);
}

bool read_binding_line(const ParsedLine& line)
{
    uint16_t code = binding_code_of(line.name);
    // An unknown action or an invalid value returns false, and take_key_line then keeps the line
    // as a plain option that the next save writes back.
    if (code == 0)
        return false;
    std::optional<KeyBytes> bytes = parse_key_value(line.value);
    if (!bytes)
        return false;
    // A value giving no key, such as "left=-1", still counts as read, so the line is dropped
    // without binding anything.
    if ((*bytes)[0] != 0 || (*bytes)[1] != 0)
        bind_key(bytes->data(), code);
    return true;
}

// Writes keys so that parse_key_value reads them back: {0, 0x4B} of length 2 gives "04B", 1..9 a
// special name, 10..KEY_SPACE the decimal number, and a digit byte such as '5' the bare digit,
// which integer_key maps back to '5'.
void append_key_value(const KeyBytes& bytes, int length, std::string& text)
{
    std::array<char, 8> number{};
    uint8_t first = bytes[0];
    if (length == 2 && first == 0) {
        snprintf(number.data(), number.size(), "0%X", bytes[1]);
        text += number.data();
    } else if (length == 2) {
        text += static_cast<char>(first);
        text += static_cast<char>(bytes[1]);
    } else if (first >= 1 && first <= SPECIAL_KEY_NAMES.size()) {
        text += SPECIAL_KEY_NAMES[first - 1];
    } else if (first <= KEY_SPACE) {
        snprintf(number.data(), number.size(), "%d", first);
        text += number.data();
    } else {
        text += static_cast<char>(first);
    }
}

void write_options(const ConfigSection& section, std::string& text)
{
    // The list holds the newest option first (a read adds each line in
    // front): written from its end, the lines keep the file's order, and
    // options set since then follow.
    std::vector<const ConfigOption*> options;
    for (const ConfigOption* option = section.first_option.get(); option; option = option->next.get())
        options.push_back(option);
    for (auto it = options.rbegin(); it != options.rend(); ++it) {
        const ConfigOption* option = *it;
        text += option->key;
        text += '=';
        if (option->kind == OPT_INT)
            text += std::to_string(option_int(*option));
        else
            text += option_text(option);
        text += '\n';
    }
}

void write_bindings(std::string& text)
{
    for (const BindingSetPrefix& set : BINDING_SET_PREFIXES) {
        for (size_t index : WRITTEN_ACTIONS) {
            const ActionName& action = ACTION_NAMES[index];
            KeyBytes bytes{};
            int length = bound_key(static_cast<BindingCode>(action.code | set.bits), bytes.data(), false);
            // A length of 0 means the action is unbound in this set, and no line is written for
            // it.
            if (length == 0)
                continue;
            text += set.prefix;
            text += action.name;
            text += '=';
            append_key_value(bytes, length, text);
            text += '\n';
        }
    }
}

void read_colour_line(const ParsedLine& line)
{
    // Only a one-letter key with an integer value counts; the letter's position in PIECE_LETTERS
    // is the piece index, so "t=5" gives piece 5 colour 5, while "t=0" or "x=3" are dropped.
    if (line.name.size() != 1 || line.value.kind != OPT_INT)
        return;
    size_t index = PIECE_LETTERS.find(line.name[0]);
    int colour = line.value.number;
    if (index != std::string_view::npos && colour >= FIRST_PIECE_COLOUR && colour <= LAST_PIECE_COLOUR)
        set_piece_colour(static_cast<int>(index), colour);
}

void write_tcolors(std::string& text)
{
    // Default colours write no section at all; otherwise every piece's colour is written, in
    // PIECE_LETTERS order.
    if (drawing.piece_colours == DrawingState{}.piece_colours)
        return;
    text += "[tcolors]\n";
    for (size_t i = 0; i < PIECE_LETTERS.size(); ++i) {
        text += PIECE_LETTERS[i];
        text += '=';
        text += std::to_string(drawing.piece_colours[i]);
        text += '\n';
    }
}
