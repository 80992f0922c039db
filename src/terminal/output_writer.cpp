// The optimised writer. The primitives put the plain form of every drawing
// into terminal.output; flush_output hands those bytes here. The writer reads
// them as a terminal would, into the screen the step asks for (`target`), and
// when the bytes are due (just before the program waits) it sends only what
// differs from the screen it knows the terminal shows (`shown`): the changed
// cells, the shortest relative move to each, the fewest attribute changes,
// all in one write.
//
// A cell holds its character as UTF-8 bytes packed into a word (first byte
// lowest; 0 = not known) and the attributes it was written with. Rows are
// program rows: row 0 is where the cursor stood at start. Only rows reached
// by a newline (`claimed`) surely exist on the terminal, so only there may a
// newline serve as a move; a newline below them claims a row and may scroll.

#include "platform/platform.h"
#include "terminal/output_writer.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int MODEL_COLUMNS = 128;   // screen_columns stays below this
constexpr int MODEL_ROWS = 25;       // screen_lines never exceeds this
constexpr uint32_t UNKNOWN = 0;
constexpr uint32_t BLANK = ' ';
constexpr uint32_t COLOURED_BLANK = 0xFFFFFFFF;  // erased while colours were set
constexpr int REWRITE_LIMIT = 6;     // cells rewritten in place of a move, at most
constexpr int DEFAULT_COLOUR = -1;

// Packed, so that a cell takes 8 bytes.
struct Pen {
    int8_t fg = DEFAULT_COLOUR;   // 0..7
    int8_t bg = DEFAULT_COLOUR;
    bool bold : 1 = false;
    bool underline : 1 = false;
    bool reverse : 1 = false;
    bool operator==(const Pen&) const = default;
};

struct Cell {
    uint32_t glyph = UNKNOWN;
    Pen pen;
    bool operator==(const Cell&) const = default;
};

constexpr Cell BLANK_CELL{BLANK, Pen{}};

constexpr std::array<int16_t, MODEL_ROWS> no_erasures()
{
    std::array<int16_t, MODEL_ROWS> rows{};
    rows.fill(-1);
    return rows;
}

using ScreenRows = std::array<std::array<Cell, MODEL_COLUMNS>, MODEL_ROWS>;

struct OutputWriter {
    bool plain = false;       // keep writing the plain bytes even after term_start
    bool optimised = false;   // false: every flush writes the plain bytes at once
    // term_start hides the cursor, so between steps it may stay where the
    // last character went; on, it goes where the step left it.
    bool parking = false;
    ScreenRows shown{};       // what the terminal shows, as far as known
    ScreenRows target{};      // what it shows once the held bytes are out
    std::array<bool, MODEL_ROWS> changed{};        // the row has target cells to send
    std::array<int16_t, MODEL_ROWS> erase_from = no_erasures();  // plain ESC [ K column this step, or -1
    std::array<bool, MODEL_ROWS> tail_blank{};     // the columns right of the model are blank
    int at_x = 0;             // the terminal's cursor
    int at_y = 0;
    Pen at_pen;
    bool pen_known = true;
    int want_x = 0;           // the cursor after the plain bytes read so far
    int want_y = 0;
    Pen want_pen;
    int claimed = 0;          // rows 0..claimed surely exist
    int claim_from = 0;       // pending newlines start on this row ...
    int claim_to = 0;         // ... and end on this one
    Pen claim_pen;            // attributes the claiming newlines are written with
    bool wrap_pending = false;  // a glyph went into the last column: bytes pass as they are
    std::string held;         // bytes for the next write
};

OutputWriter writer;

int glyph_length(uint32_t glyph)
{
    int n = 1;
    while (n < 4 && (glyph >> (8 * n)) != 0)
        ++n;
    return n;
}

void append_glyph(std::string& out, uint32_t glyph)
{
    for (int i = 0; i < glyph_length(glyph); ++i)
        out += static_cast<char>((glyph >> (8 * i)) & 0xFF);
}

bool in_model(int x, int y)
{
    return x >= 0 && x < MODEL_COLUMNS && y >= 0 && y < MODEL_ROWS;
}

// ---- attributes

void add_parameter(std::string& params, int value)
{
    if (!params.empty())
        params += ';';
    params += std::to_string(value);
}

// The parameters that switch on what `to` has and `from` lacks.
std::string added_parameters(const Pen& from, const Pen& to)
{
    std::string params;
    if (to.bold && !from.bold)
        add_parameter(params, 1);
    if (to.underline && !from.underline)
        add_parameter(params, 4);
    if (to.reverse && !from.reverse)
        add_parameter(params, 7);
    if (to.fg != from.fg)
        add_parameter(params, 30 + to.fg);
    if (to.bg != from.bg)
        add_parameter(params, 40 + to.bg);
    return params;
}

// Only the attributes 0, 1, 4, 7, 30-37 and 40-47 are used, so switching
// something off or back to the default colour takes a reset.
bool reachable_without_reset(const Pen& from, const Pen& to)
{
    return (to.bold || !from.bold) && (to.underline || !from.underline)
           && (to.reverse || !from.reverse) && (to.fg != DEFAULT_COLOUR || from.fg == DEFAULT_COLOUR)
           && (to.bg != DEFAULT_COLOUR || from.bg == DEFAULT_COLOUR);
}

std::string pen_change(const Pen& from, const Pen& to, bool from_known)
{
    std::string from_reset = added_parameters(Pen{}, to);
    std::string reset = from_reset.empty() ? "\033[m" : "\033[0;" + from_reset + "m";
    if (!from_known || !reachable_without_reset(from, to))
        return reset;
    std::string step = "\033[" + added_parameters(from, to) + "m";
    return step.size() < reset.size() ? step : reset;
}

void sync_pen(const Pen& pen)
{
    if (writer.pen_known && writer.at_pen == pen)
        return;
    writer.held += pen_change(writer.at_pen, pen, writer.pen_known);
    writer.at_pen = pen;
    writer.pen_known = true;
}

// ---- moves

std::string csi(int n, char command)
{
    return n == 1 ? std::string{'\033', '[', command}
                  : "\033[" + std::to_string(n) + command;
}

// Writing the cells between two columns again moves the cursor too, when
// they already show their character with the attributes now in force.
bool rewrite_over(int from_x, int to_x, int y, std::string& out)
{
    if (to_x - from_x > REWRITE_LIMIT || !in_model(from_x, y) || !in_model(to_x, y))
        return false;
    std::string bytes;
    for (int x = from_x; x < to_x; ++x) {
        const Cell& cell = writer.shown[y][x];
        if (cell.glyph == UNKNOWN || cell.glyph == COLOURED_BLANK || !writer.pen_known
            || cell.pen != writer.at_pen || cell != writer.target[y][x])
            return false;
        append_glyph(bytes, cell.glyph);
    }
    out = bytes;
    return true;
}

std::string shortest(std::string a, const std::string& b)
{
    return b.size() < a.size() ? b : a;
}

std::string horizontal_move(int from_x, int to_x, int y)
{
    if (to_x == from_x)
        return "";
    if (to_x < from_x)
        return shortest(csi(from_x - to_x, 'D'), std::string(static_cast<size_t>(from_x - to_x), '\b'));
    std::string move = csi(to_x - from_x, 'C');
    std::string rewrite;
    if (rewrite_over(from_x, to_x, y, rewrite))
        move = shortest(move, rewrite);
    return move;
}

std::string vertical_move(int from_y, int to_y)
{
    if (to_y < from_y)
        return csi(from_y - to_y, 'A');
    return to_y > from_y ? csi(to_y - from_y, 'B') : "";
}

// The shortest of: a vertical and a horizontal move; newlines, then right
// from column 0 (only over rows that exist, so nothing scrolls); a carriage
// return, a vertical move, then right from column 0.
std::string best_move(int to_x, int to_y)
{
    int from_x = writer.at_x;
    int from_y = writer.at_y;
    std::string move = vertical_move(from_y, to_y) + horizontal_move(from_x, to_x, to_y);
    if (to_y > from_y && to_y <= writer.claimed)
        move = shortest(move, std::string(static_cast<size_t>(to_y - from_y), '\n')
                                  + horizontal_move(0, to_x, to_y));
    if (from_x != 0)
        move = shortest(move, '\r' + vertical_move(from_y, to_y) + horizontal_move(0, to_x, to_y));
    return move;
}

void sync_cursor(int x, int y)
{
    if (x == writer.at_x && y == writer.at_y)
        return;
    writer.held += best_move(x, y);
    writer.at_x = x;
    writer.at_y = y;
}

// ---- sending the differences

void send_glyph(int x, int y)
{
    const Cell& cell = writer.target[y][x];
    sync_cursor(x, y);
    sync_pen(cell.pen);
    append_glyph(writer.held, cell.glyph);
    writer.shown[y][x] = cell;
    ++writer.at_x;
}

void send_claims()
{
    if (writer.claim_to <= writer.claimed)
        return;
    sync_cursor(writer.at_x, writer.claim_from);
    sync_pen(writer.claim_pen);
    writer.held.append(static_cast<size_t>(writer.claim_to - writer.claim_from), '\n');
    writer.at_x = 0;
    writer.at_y = writer.claim_to;
    writer.claimed = writer.claim_to;
}

bool blank_from(const std::array<Cell, MODEL_COLUMNS>& row, int x)
{
    return std::all_of(row.begin() + x, row.end(), [](const Cell& c) { return c == BLANK_CELL; });
}

// Where ESC [ K clears the rest of a row that a plain ESC [ K emptied: after
// the last character written since, or where the plain one stood when that
// would lie beyond the screen.
int erase_column(int y)
{
    int from = writer.erase_from[y];
    int x = MODEL_COLUMNS;
    while (x > from && writer.target[y][x - 1] == BLANK_CELL)
        --x;
    return x < terminal.screen_columns ? x : from;
}

// Where row y needs ESC [ K this step, or -1.
int needed_erase(int y)
{
    if (writer.erase_from[y] < 0)
        return -1;
    int x = erase_column(y);
    return writer.tail_blank[y] && blank_from(writer.shown[y], x) ? -1 : x;
}

// A piece of a step's changes: ESC [ K to the end of a row, or a run of
// changed cells of one row that share their attributes.
struct Change {
    int y;
    int x;
    int end;         // one past the run's last cell; x for an erase
    Pen pen;
    int after;       // the erase this run must follow, or -1
};

constexpr size_t ORDER_LIMIT = 48;  // more changes than this go in screen order

void collect_row_changes(int y, std::vector<Change>& changes)
{
    int erase_at = needed_erase(y);
    int erase_index = -1;
    if (erase_at >= 0) {
        erase_index = static_cast<int>(changes.size());
        changes.push_back({y, erase_at, erase_at, Pen{}, -1});
    }
    const auto& target = writer.target[y];
    // Cells right of the erase will be blank once it is sent.
    auto before = [&](int x) { return erase_at >= 0 && x >= erase_at ? BLANK_CELL : writer.shown[y][x]; };
    for (int x = 0; x < MODEL_COLUMNS;) {
        if (target[x] == before(x)) {
            ++x;
            continue;
        }
        bool erased = erase_at >= 0 && x >= erase_at;
        Change run{y, x, x, target[x].pen, erased ? erase_index : -1};
        while (run.end < MODEL_COLUMNS && run.end != erase_at && target[run.end].pen == run.pen
               && target[run.end] != before(run.end))
            ++run.end;
        changes.push_back(run);
        x = run.end;
    }
}

void send_change(const Change& change)
{
    if (change.end == change.x) {
        sync_cursor(change.x, change.y);
        sync_pen(Pen{});
        writer.held += "\033[K";
        std::fill(writer.shown[change.y].begin() + change.x, writer.shown[change.y].end(), BLANK_CELL);
        writer.tail_blank[change.y] = true;
        return;
    }
    for (int x = change.x; x < change.end; ++x)
        send_glyph(x, change.y);
}

size_t change_cost(const Change& change)
{
    size_t cost = best_move(change.x, change.y).size();
    if (!writer.pen_known || writer.at_pen != change.pen)
        cost += pen_change(writer.at_pen, change.pen, writer.pen_known).size();
    return cost;
}

// Each time the change that is cheapest to reach from where the cursor and
// the attributes stand: a piece that moves sends its erased cells and its
// new cells in two groups instead of switching colours cell by cell.
void send_cheapest_first(const std::vector<Change>& changes)
{
    std::vector<bool> sent(changes.size(), false);
    for (size_t count = 0; count < changes.size(); ++count) {
        size_t best = changes.size();
        size_t best_cost = SIZE_MAX;
        for (size_t i = 0; i < changes.size(); ++i) {
            int after = changes[i].after;
            if (sent[i] || (after >= 0 && !sent[static_cast<size_t>(after)]))
                continue;
            size_t cost = change_cost(changes[i]);
            if (cost < best_cost) {
                best = i;
                best_cost = cost;
            }
        }
        send_change(changes[best]);
        sent[best] = true;
    }
}

void send_changes()
{
    send_claims();
    std::vector<Change> changes;
    for (int y = 0; y < MODEL_ROWS; ++y) {
        if (writer.changed[y])
            collect_row_changes(y, changes);
        writer.changed[y] = false;
        writer.erase_from[y] = -1;
    }
    if (changes.size() <= ORDER_LIMIT) {
        send_cheapest_first(changes);
        return;
    }
    for (const Change& change : changes)
        send_change(change);
}

void forget_screen()
{
    for (auto& row : writer.shown)
        row.fill(Cell{});
    writer.target = writer.shown;
    writer.tail_blank.fill(false);
}

// Bytes the writer does not model go out as they are, with everything before
// them sent and the cursor and attributes where the plain bytes had them;
// what they did to the screen is not known afterwards.
void pass_through(std::string_view bytes)
{
    send_changes();
    sync_cursor(writer.want_x, writer.want_y);
    sync_pen(writer.want_pen);
    writer.held += bytes;
    forget_screen();
}

// ---- reading the plain bytes

void read_glyph(uint32_t glyph, std::string_view bytes)
{
    int x = writer.want_x;
    int y = writer.want_y;
    if (!in_model(x, y) || x >= terminal.screen_columns - 1) {
        // The last column may leave a wrap pending, which moves the cursor in
        // ways the plain bytes did not count on: copy them up to the newline.
        pass_through(bytes);
        writer.wrap_pending = true;
        writer.at_x = ++writer.want_x;
        return;
    }
    writer.target[y][x] = Cell{glyph, writer.want_pen};
    writer.changed[y] = true;
    ++writer.want_x;
}

void read_newline()
{
    if (writer.wrap_pending || !in_model(0, writer.want_y + 1)) {
        pass_through("\n");
        writer.wrap_pending = false;
        writer.claimed = std::max(writer.claimed, writer.want_y + 1);
        writer.want_x = writer.at_x = 0;
        writer.want_y = writer.at_y = writer.want_y + 1;
        return;
    }
    int from = writer.want_y++;
    writer.want_x = 0;
    if (writer.want_y <= std::max(writer.claimed, writer.claim_to))
        return;
    // A row the plain bytes moved to exists as far as they count, so the
    // claiming newlines start from the lowest such row.
    if (writer.claim_to <= writer.claimed) {
        writer.claim_from = std::max(writer.claimed, from);
        writer.claim_pen = writer.want_pen;
    }
    writer.claim_to = writer.want_y;
}

void read_erase(std::string_view bytes)
{
    int x = writer.want_x;
    int y = writer.want_y;
    if (!in_model(x, y) || x >= terminal.screen_columns) {
        pass_through(bytes);
        return;
    }
    if (writer.want_pen != Pen{}) {
        // Terminals differ in what an erase with colours leaves; send it
        // in its place in the sequence.
        send_changes();
        sync_cursor(x, y);
        sync_pen(writer.want_pen);
        writer.held += bytes;
        std::fill(writer.shown[y].begin() + x, writer.shown[y].end(), Cell{COLOURED_BLANK, writer.want_pen});
        writer.target[y] = writer.shown[y];
        writer.tail_blank[y] = false;
        return;
    }
    std::fill(writer.target[y].begin() + x, writer.target[y].end(), BLANK_CELL);
    int16_t from = writer.erase_from[y];
    writer.erase_from[y] = static_cast<int16_t>(from < 0 ? x : std::min<int>(from, x));
    writer.changed[y] = true;
}

// ESC [ ... m with the attributes the primitives use; false for any other.
bool read_rendition(const std::vector<int>& params)
{
    Pen pen = writer.want_pen;
    for (int p : params) {
        if (p == 0)
            pen = Pen{};
        else if (p == 1)
            pen.bold = true;
        else if (p == 4)
            pen.underline = true;
        else if (p == 7)
            pen.reverse = true;
        else if (p >= 30 && p <= 37)
            pen.fg = static_cast<int8_t>(p - 30);
        else if (p >= 40 && p <= 47)
            pen.bg = static_cast<int8_t>(p - 40);
        else
            return false;
    }
    writer.want_pen = pen;
    return true;
}

bool is_parameter_byte(char c)
{
    return (c >= '0' && c <= '9') || c == ';';
}

bool is_csi(std::string_view element)
{
    return element.size() >= 3 && element[0] == '\033' && element[1] == '[';
}

std::vector<int> sequence_parameters(std::string_view sequence)
{
    std::vector<int> params{0};
    for (char c : sequence.substr(2, sequence.size() - 3)) {
        if (c == ';')
            params.push_back(0);
        else
            params.back() = params.back() * 10 + (c - '0');
    }
    return params;
}

// The relative moves; a terminal stops a move left at column 0.
bool read_move(char command, int n)
{
    switch (command) {
    case 'A': writer.want_y -= n; return true;
    case 'B': writer.want_y += n; return true;
    case 'C': writer.want_x += n; return true;
    case 'D': writer.want_x = std::max(0, writer.want_x - n); return true;
    default: return false;
    }
}

void read_sequence(std::string_view sequence)
{
    if (!is_csi(sequence)) {
        pass_through(sequence);
        return;
    }
    std::vector<int> params = sequence_parameters(sequence);
    char command = sequence.back();
    if (read_move(command, std::max(1, params[0])))
        return;
    if (command == 'K')
        read_erase(sequence);
    else if (command != 'm' || !read_rendition(params))
        pass_through(sequence);
}

// While a wrap may be pending every byte goes out as it is; the cursor and
// attributes are counted as the plain bytes count them.
void copy_while_wrap_pending(std::string_view element)
{
    writer.held += element;
    if (is_csi(element)) {
        std::vector<int> params = sequence_parameters(element);
        char command = element.back();
        if (!read_move(command, std::max(1, params[0])) && command == 'm' && !read_rendition(params))
            writer.pen_known = false;
    } else if (element[0] == '\b') {
        writer.want_x = std::max(0, writer.want_x - 1);
    } else if (static_cast<unsigned char>(element[0]) >= 0x20) {
        ++writer.want_x;
    }
    writer.at_x = writer.want_x;
    writer.at_y = writer.want_y;
    writer.at_pen = writer.want_pen;
}

size_t utf8_length(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    return lead < 0xF0 ? 3 : 4;
}

// The length of the character, control byte or ESC sequence that starts bytes.
size_t element_length(std::string_view bytes)
{
    if (bytes[0] != '\033')
        return std::min(utf8_length(static_cast<unsigned char>(bytes[0])), bytes.size());
    if (bytes.size() < 2 || bytes[1] != '[')
        return 1;
    size_t i = 2;
    while (i < bytes.size() && is_parameter_byte(bytes[i]))
        ++i;
    return std::min(i + 1, bytes.size());
}

uint32_t packed_glyph(std::string_view bytes)
{
    uint32_t glyph = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        glyph |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return glyph;
}

void read_element(std::string_view element)
{
    unsigned char lead = static_cast<unsigned char>(element[0]);
    if (lead == '\n')
        read_newline();
    else if (writer.wrap_pending)
        copy_while_wrap_pending(element);
    else if (lead == '\033')
        read_sequence(element);
    else if (lead == '\b')
        writer.want_x = std::max(0, writer.want_x - 1);
    else if (lead == '\r')
        writer.want_x = 0;
    else if (lead < 0x20 || lead == 0x7F)
        pass_through(element);
    else
        read_glyph(packed_glyph(element), element);
}

void read_plain_bytes(std::string_view bytes)
{
    while (!bytes.empty()) {
        size_t n = element_length(bytes);
        read_element(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
}

void send_held()
{
    if (writer.held.empty())
        return;
    write_screen_bytes(writer.held);
    writer.held.clear();
}

}  // namespace

void reset_output_writer()
{
    writer = OutputWriter{};
}

void set_plain_output(bool on)
{
    writer.plain = on;
}

bool output_optimised()
{
    return writer.optimised;
}

void start_optimised_output()
{
    bool plain = writer.plain;
    bool parking = writer.parking;
    reset_output_writer();
    writer.plain = plain;
    writer.parking = parking;
    if (plain)
        return;
    writer.optimised = true;
    writer.at_x = writer.want_x = terminal.cursor_x;
    writer.at_y = writer.want_y = terminal.cursor_y;
    writer.claimed = writer.claim_from = writer.claim_to = std::max(0, static_cast<int>(terminal.cursor_y));
    platform_tie_output(write_held_output);
}

void set_cursor_parking(bool on)
{
    writer.parking = on;
}

void hold_plain_output(std::string_view bytes)
{
    read_plain_bytes(bytes);
}

void write_held_output()
{
    if (!writer.optimised)
        return;
    send_changes();
    if (writer.parking && !writer.wrap_pending)
        sync_cursor(writer.want_x, writer.want_y);
    send_held();
}

void stop_optimised_output()
{
    if (!writer.optimised)
        return;
    send_changes();
    if (!writer.wrap_pending) {
        sync_cursor(writer.want_x, writer.want_y);
        sync_pen(writer.want_pen);
    }
    send_held();
    platform_tie_output(nullptr);
    writer.optimised = false;
}
