// The replay file's text: written from a record, read back strictly.

#include "replay/replay_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// parse_replay checks that the text starts with this before any line is read, and read_header
// takes the version as everything after its length; the trailing space separates it from the
// version.
constexpr std::string_view REPLAY_MAGIC = "blokfall replay ";
// Goes up whenever the rules, their timing or the meaning of a key code
// change: the same keys would then play another game, so an older replay is
// refused rather than shown wrong.
constexpr std::string_view REPLAY_VERSION = "2";
constexpr size_t MAX_DIGITS = 10;   // enough for 4294967295, too few to overflow int64_t

// One number on a line, named for the messages.
struct Field {
    std::string_view name;
    // min and max are inclusive; a negative min is also what lets read_number accept a leading
    // '-'.
    int64_t min;
    int64_t max;
};

// A line: its keyword and the numbers after it.
struct LineForm {
    std::string_view keyword;
    // The span's length is how many numbers must follow the keyword; it is empty for the "keys"
    // line.
    std::span<const Field> fields;
};

// The numbers of one line; the piece counts are the longest.
using Numbers = std::array<int64_t, PIECE_TYPES>;

constexpr Field MODE_FIELDS[] = {{"mode", 0, 15}};
constexpr Field SOFTDROP_FIELDS[] = {{"softdrop", 0, 255}};
constexpr Field PLAYER_FIELDS[] = {
    {"start level", 0, 9}, {"garbage height", 0, 5}, {"line target", 0, 127}, {"rotation", 0, 3}};
constexpr Field WINS_BEFORE_FIELDS[] = {{"player 1's wins", 0, 2}, {"player 2's wins", 0, 2}};
constexpr Field RANDOM_FIELDS[] = {{"random state", 0, UINT32_MAX}};
constexpr Field SCORE_FIELDS[] = {{"score", 0, INT32_MAX}};
constexpr Field LINES_FIELDS[] = {{"lines", INT16_MIN, INT16_MAX}};
constexpr Field LEVEL_FIELDS[] = {{"level", 0, 127}};
// Builds PIECE_TYPES identical fields, so the pieces line takes exactly one number per piece type;
// this is the longest line, which is why Numbers and read_line's parts array are sized from
// PIECE_TYPES.
constexpr auto PIECES_FIELDS = [] {
    std::array<Field, PIECE_TYPES> fields{};
    fields.fill({"piece count", 0, 255});
    return fields;
}();
constexpr Field WINNER_FIELDS[] = {{"winner", 0, 3}};
constexpr Field WINS_AFTER_FIELDS[] = {{"player 1's wins", 0, 3}, {"player 2's wins", 0, 3}};
constexpr Field TIME_FIELD = {"time", 0, UINT32_MAX};
// Key starts at 1 because append_wake_up writes key 0 as no number at all, so "T 0" is refused and
// an accepted line always writes back the same.
constexpr Field KEY_FIELD = {"key", 1, 8191};

// The lines before the keys, and after the result line, in their order.
constexpr std::array<LineForm, 6> SETTINGS_LINES = {{{"mode", MODE_FIELDS},
                                                     {"softdrop", SOFTDROP_FIELDS},
                                                     {"player1", PLAYER_FIELDS},
                                                     {"player2", PLAYER_FIELDS},
                                                     {"wins", WINS_BEFORE_FIELDS},
                                                     {"random", RANDOM_FIELDS}}};
// Matched by position, not by name: both this and SETTINGS_LINES have a "wins" line, and
// apply_result reads numbers[i] by the index of each line here.
constexpr std::array<LineForm, 6> RESULT_LINES = {{{"score", SCORE_FIELDS},
                                                   {"lines", LINES_FIELDS},
                                                   {"level", LEVEL_FIELDS},
                                                   {"pieces", PIECES_FIELDS},
                                                   {"winner", WINNER_FIELDS},
                                                   {"wins", WINS_AFTER_FIELDS}}};
using SettingsNumbers = std::array<Numbers, SETTINGS_LINES.size()>;
using ResultNumbers = std::array<Numbers, RESULT_LINES.size()>;

// With no fields, append_line writes just "keys\n", and read_line accepts only a line that is
// exactly "keys".
constexpr LineForm KEYS_LINE = {"keys", {}};
constexpr std::string_view END_LINE = "end";
constexpr std::string_view FINISHED_LINE = "result finished";
constexpr std::string_view UNFINISHED_LINE = "result unfinished";

Numbers player_numbers(const PlayerSettings& player)
{
    // The order must match PLAYER_FIELDS, because append_line and read_line pair numbers with
    // fields by index.
    return {player.start_level, player.garbage_height, player.line_target, player.rotation};
}

PlayerSettings player_of(const Numbers& numbers)
{
    // read_number has already held each number to its field's range, for example start level 0..9,
    // so these narrowing casts keep the value.
    return PlayerSettings{static_cast<int8_t>(numbers[0]), static_cast<int8_t>(numbers[1]),
                          static_cast<int8_t>(numbers[2]), static_cast<uint8_t>(numbers[3])};
}

SettingsNumbers settings_numbers(const GameRecord& record)
{
    const GameSettings& settings = record.settings;
    // Each inner list is one line of SETTINGS_LINES in order; unlisted slots of each Numbers stay
    // zero and are never written.
    return {{{settings.flags},
             {settings.softdrop_speed},
             player_numbers(settings.players[0]),
             player_numbers(settings.players[1]),
             {settings.wins[0], settings.wins[1]},
             {record.random_state}}};
}

void apply_settings(const SettingsNumbers& numbers, GameRecord& record)
{
    GameSettings& settings = record.settings;
    settings.flags = static_cast<uint8_t>(numbers[0][0]);
    settings.softdrop_speed = static_cast<uint8_t>(numbers[1][0]);
    settings.players = {player_of(numbers[2]), player_of(numbers[3])};
    settings.wins = {static_cast<int32_t>(numbers[4][0]), static_cast<int32_t>(numbers[4][1])};
    // Index 4 is the "wins" line and 5 is "random", as in SETTINGS_LINES.
    record.random_state = static_cast<uint32_t>(numbers[5][0]);
}

ResultNumbers result_numbers(const GameResult& result)
{
    Numbers pieces{};
    // The piece counts fill numbers[3] in type order; the pieces line writes them back in that
    // order.
    std::copy(result.piece_counts.begin(), result.piece_counts.end(), pieces.begin());
    return {{{result.score},
             {result.lines},
             {result.level},
             pieces,
             {result.winner},
             {result.wins[0], result.wins[1]}}};
}

void apply_result(const ResultNumbers& numbers, GameResult& result)
{
    result.score = static_cast<int32_t>(numbers[0][0]);
    result.lines = static_cast<int16_t>(numbers[1][0]);
    result.level = static_cast<int8_t>(numbers[2][0]);
    for (size_t i = 0; i < result.piece_counts.size(); ++i)
        result.piece_counts[i] = static_cast<uint8_t>(numbers[3][i]);
    result.winner = static_cast<uint8_t>(numbers[4][0]);
    result.wins = {static_cast<int32_t>(numbers[5][0]), static_cast<int32_t>(numbers[5][1])};
}

// ---- Writing

void append_line(std::string& out, const LineForm& form, const Numbers& numbers)
{
    // Only form.fields.size() numbers are written, so a mode of 5 gives "mode 5\n" and the rest of
    // the Numbers is ignored.
    out += form.keyword;
    for (size_t i = 0; i < form.fields.size(); ++i) {
        out += ' ';
        out += std::to_string(numbers[i]);
    }
    out += '\n';
}

void append_lines(std::string& out, std::span<const LineForm> forms,
                  std::span<const Numbers> numbers)
{
    // Forms and numbers are paired by index, so numbers must hold at least forms.size() entries.
    for (size_t i = 0; i < forms.size(); ++i)
        append_line(out, forms[i], numbers[i]);
}

void append_wake_up(std::string& out, const WakeUp& wake_up)
{
    out += std::to_string(wake_up.at_ms);
    // Key 0 marks a wait that ran out and writes just the time: {1500, 0} gives "1500\n", while
    // {1500, 3} gives "1500 3\n".
    if (wake_up.key != 0) {
        out += ' ';
        out += std::to_string(wake_up.key);
    }
    out += '\n';
}

// ---- Reading

// Where the parser stands: the text not yet read and the line last taken.
struct Reader {
    // It shrinks from the front as take_line consumes each line with its "\n".
    std::string_view rest;
    // It is 0 before the first take_line, so lines are 1-based and every error names the line that
    // was being read.
    int line;
    // Only the first failure is stored, because each reader returns false at once and parse_replay
    // stops at that point.
    ReplayError error;
};

bool fail(Reader& reader, std::string message)
{
    // It returns false so that callers can write "return fail(...)".
    reader.error = ReplayError{reader.line, std::move(message)};
    return false;
}

std::string hex_byte(unsigned char byte)
{
    constexpr std::string_view DIGITS = "0123456789abcdef";
    // Two lower-case hex digits, high nibble first: byte 9 gives "0x09" and byte 200 gives "0xc8".
    return {'0', 'x', DIGITS[byte >> 4], DIGITS[byte & 15]};
}

// A replay is printable ASCII; anything else is a damaged or foreign file.
bool check_bytes(Reader& reader, std::string_view line)
{
    // This is checked before the byte loop so that a file with CRLF line ends gets this message
    // rather than "binary byte 0x0d".
    if (line.ends_with('\r'))
        return fail(reader, "line ends in \\r\\n");
    for (unsigned char byte : line) {
        if (byte < 0x20 || byte > 0x7E)
            return fail(reader, "binary byte " + hex_byte(byte));
    }
    return true;
}

// The next line without its "\n"; expected names what should be there.
std::optional<std::string_view> take_line(Reader& reader, std::string_view expected)
{
    // Counted before the emptiness check, so a missing line is reported at the number it would
    // have had.
    ++reader.line;
    if (reader.rest.empty()) {
        fail(reader, "missing " + std::string(expected));
        return std::nullopt;
    }
    size_t end = reader.rest.find('\n');
    // A file whose last line lacks "\n" is refused, since replay_text ends every line with one and
    // the text must write back to the same bytes.
    if (end == std::string_view::npos) {
        fail(reader, "the last line has no line end");
        return std::nullopt;
    }
    std::string_view line = reader.rest.substr(0, end);
    reader.rest.remove_prefix(end + 1);
    if (!check_bytes(reader, line))
        return std::nullopt;
    return line;
}

// Splits line at each space into exactly fields.size() parts; false when
// it holds another count.
bool split_line(std::string_view line, std::span<std::string_view> fields)
{
    // Example with three parts: "wins 1 2" yields "wins", "1", "2" and ends at npos with 3 == 3.
    // "wins 1" stops at the second part, and "wins 1 2 3" leaves the loop with text still left;
    // both return false. A double or trailing space yields an empty part, which all_digits later
    // refuses.
    for (size_t count = 0; count < fields.size(); ++count) {
        size_t space = line.find(' ');
        fields[count] = line.substr(0, space);
        if (space == std::string_view::npos)
            return count + 1 == fields.size();
        line.remove_prefix(space + 1);
    }
    return false;
}

bool fail_field(Reader& reader, const Field& field, std::string_view what)
{
    // what starts with a space, giving messages such as "score is not a number".
    return fail(reader, std::string(field.name) + std::string(what));
}

bool fail_range(Reader& reader, const Field& field)
{
    return fail_field(reader, field,
                      " is out of range " + std::to_string(field.min) + ".." +
                          std::to_string(field.max));
}

bool all_digits(std::string_view text)
{
    // Empty text counts as false, so an empty part or a lone "-" is refused.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The number as replay_text writes it: digits, a '-' only where the field
// allows negatives, no leading zero, so that the text writes back the same.
bool read_number(Reader& reader, std::string_view text, const Field& field, int64_t& value)
{
    // A '-' on a field whose min is not negative stays in digits, so all_digits refuses it.
    bool negative = field.min < 0 && text.starts_with('-');
    std::string_view digits = text.substr(negative ? 1 : 0);
    if (!all_digits(digits))
        return fail_field(reader, field, " is not a number");
    if (digits.size() > 1 && digits[0] == '0')
        return fail_field(reader, field, " has a leading zero");
    // "-0" is refused because it would write back as "0".
    if (negative && digits == "0")
        return fail_field(reader, field, " is written -0");
    // At most ten digits are accumulated, so value never overflows int64_t; a longer number is
    // reported as out of range.
    if (digits.size() > MAX_DIGITS)
        return fail_range(reader, field);
    value = 0;
    for (char digit : digits)
        value = value * 10 + (digit - '0');
    if (negative)
        value = -value;
    if (value < field.min || value > field.max)
        return fail_range(reader, field);
    return true;
}

std::string_view keyword_of(std::string_view line)
{
    // It returns the whole line when there is no space, as for "keys".
    return line.substr(0, line.find(' '));
}

std::string count_text(size_t count)
{
    return count == 1 ? "1 number" : std::to_string(count) + " numbers";
}

// A line "keyword n n ...", each number checked against its field.
bool read_line(Reader& reader, const LineForm& form, Numbers& numbers)
{
    // The keyword doubles as the expected name, so a file that stops early reports, for example,
    // "missing score".
    std::optional<std::string_view> line = take_line(reader, form.keyword);
    if (!line)
        return false;
    std::string keyword(form.keyword);
    // The keyword is checked before the count, so a line out of order reports "expected X" rather
    // than a wrong number count.
    if (keyword_of(*line) != form.keyword)
        return fail(reader, "expected " + keyword);
    std::array<std::string_view, PIECE_TYPES + 1> parts;
    // The span covers the keyword plus the form's fields, within an array sized for the longest
    // line.
    if (!split_line(*line, std::span(parts.data(), form.fields.size() + 1)))
        return fail(reader, keyword + " takes " + count_text(form.fields.size()));
    for (size_t i = 0; i < form.fields.size(); ++i) {
        // parts[0] is the keyword, so field i reads parts[i + 1].
        if (!read_number(reader, parts[i + 1], form.fields[i], numbers[i]))
            return false;
    }
    return true;
}

bool read_lines(Reader& reader, std::span<const LineForm> forms, std::span<Numbers> numbers)
{
    for (size_t i = 0; i < forms.size(); ++i) {
        if (!read_line(reader, forms[i], numbers[i]))
            return false;
    }
    return true;
}

// The first line, which starts with REPLAY_MAGIC; a later version is told
// apart from a foreign file.
bool read_header(Reader& reader)
{
    std::optional<std::string_view> line = take_line(reader, "the first line");
    if (!line)
        return false;
    // This is within the line, because parse_replay checked the prefix and the magic holds no
    // "\n".
    std::string_view version = line->substr(REPLAY_MAGIC.size());
    if (version == REPLAY_VERSION)
        return true;
    // A digit-only version such as "3" gets its own message, while anything else, such as "2x",
    // counts as a foreign file.
    if (all_digits(version) && version.size() <= MAX_DIGITS)
        return fail(reader, "replay version " + std::string(version) + " is not known");
    return fail(reader, "not a blokfall replay");
}

// A wake-up line: "T" or "T K", T never less than the time before.
bool read_wake_up(Reader& reader, std::string_view line, std::vector<WakeUp>& wake_ups)
{
    std::array<std::string_view, 2> parts;
    // The part count is chosen by whether a space exists, so "T K" splits in two; a second space
    // makes split_line fail.
    size_t count = line.find(' ') == std::string_view::npos ? 1 : 2;
    if (!split_line(line, std::span(parts.data(), count)))
        return fail(reader, "a wake-up takes a time and a key");
    int64_t at_ms = 0;
    int64_t key = 0;
    if (!read_number(reader, parts[0], TIME_FIELD, at_ms))
        return false;
    if (count == 2 && !read_number(reader, parts[1], KEY_FIELD, key))
        return false;
    if (count == 2 && !is_read_key(static_cast<KeyCode>(key)))
        return fail(reader, "no key has the code " + std::to_string(key));
    // Equal times are allowed, since several keys read at one wake-up share a time.
    if (!wake_ups.empty() && at_ms < wake_ups.back().at_ms)
        return fail(reader, "times go backwards");
    // This is checked before the push, so the vector never holds more than MAX_WAKE_UPS entries.
    if (wake_ups.size() == MAX_WAKE_UPS)
        return fail(reader, "more than " + std::to_string(MAX_WAKE_UPS) + " wake-ups");
    // at_ms is bounded to 0..UINT32_MAX by TIME_FIELD, and key stays 0 when the line has only a
    // time.
    wake_ups.push_back(WakeUp{static_cast<uint32_t>(at_ms), static_cast<KeyCode>(key)});
    return true;
}

// The wake-ups up to and with the line "end".
bool read_wake_ups(Reader& reader, std::vector<WakeUp>& wake_ups)
{
    for (;;) {
        std::optional<std::string_view> line = take_line(reader, END_LINE);
        if (!line)
            return false;
        if (*line == END_LINE)
            return true;
        // An empty line gives an empty substring, which all_digits refuses, so it also gets this
        // message.
        if (!all_digits(line->substr(0, 1)))
            return fail(reader, "expected a wake-up or end");
        if (!read_wake_up(reader, *line, wake_ups))
            return false;
    }
}

bool read_finished(Reader& reader, bool& finished)
{
    std::optional<std::string_view> line = take_line(reader, "result");
    if (!line)
        return false;
    // finished is set before the check; it matters only when true is returned.
    finished = *line == FINISHED_LINE;
    if (finished || *line == UNFINISHED_LINE)
        return true;
    // This tells apart a result line with an unknown word from a different line in its place.
    if (keyword_of(*line) != "result")
        return fail(reader, "expected result");
    return fail(reader, "result is neither finished nor unfinished");
}

bool read_end_of_text(Reader& reader)
{
    // The count moves past the last line, so trailing text is reported at the line where it
    // starts.
    ++reader.line;
    return reader.rest.empty() || fail(reader, "text after the last line");
}

ParsedReplay failed(ReplayError error)
{
    return ParsedReplay{std::nullopt, std::move(error)};
}

}  // namespace

std::string replay_text(const GameRecord& record)
{
    // This only reserves space; the string still grows if a record needs more.
    constexpr size_t FIXED_LINES_SIZE = 256;   // every line but the wake-ups, at their longest
    constexpr size_t WAKE_UP_LINE_SIZE = 16;   // "4294967295 8191\n"
    std::string out;
    out.reserve(FIXED_LINES_SIZE + WAKE_UP_LINE_SIZE * record.wake_ups.size());
    out += REPLAY_MAGIC;
    out += REPLAY_VERSION;
    out += '\n';
    append_lines(out, SETTINGS_LINES, settings_numbers(record));
    append_line(out, KEYS_LINE, {});
    for (const WakeUp& wake_up : record.wake_ups)
        append_wake_up(out, wake_up);
    out += END_LINE;
    out += '\n';
    out += record.result.finished ? FINISHED_LINE : UNFINISHED_LINE;
    out += '\n';
    append_lines(out, RESULT_LINES, result_numbers(record.result));
    return out;
}

ParsedReplay parse_replay(std::string_view text)
{
    if (text.empty())
        return failed({0, "the file is empty"});
    if (text.size() > REPLAY_FILE_LIMIT)
        return failed({0, "the file is larger than " + std::to_string(REPLAY_FILE_LIMIT >> 20) +
                              " MiB"});
    if (!text.starts_with(REPLAY_MAGIC))
        return failed({1, "not a blokfall replay"});
    Reader reader{text, 0, {}};
    GameRecord record{};
    SettingsNumbers settings{};
    ResultNumbers result{};
    // This receives the keys line's numbers, of which there are none.
    Numbers none{};
    // && stops at the first failing step, so later lines are never read and reader.error keeps
    // that first message.
    bool ok = read_header(reader) && read_lines(reader, SETTINGS_LINES, settings) &&
              read_line(reader, KEYS_LINE, none) && read_wake_ups(reader, record.wake_ups) &&
              read_finished(reader, record.result.finished) &&
              read_lines(reader, RESULT_LINES, result) && read_end_of_text(reader);
    if (!ok)
        return failed(std::move(reader.error));
    // The numbers are applied only after the whole text is accepted, so a failed parse never
    // returns a partly filled record.
    apply_settings(settings, record);
    apply_result(result, record.result);
    return ParsedReplay{std::move(record), {}};
}
