// The two-player match: two playfields fed from one piece sequence, garbage
// rows sent by clearing several lines at once, and a loop that waits only
// for the nearest countdown of either player, so that both players' gravity,
// lock delay, clear effect and entry delay run on real time.

#include "game/two_player.h"

#include "game/game_record.h"
#include "drawing/drawing.h"
#include "clock/clock.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::array<int, 5> GARBAGE_SENT = {0, 0, 1, 2, 4};   // by lines cleared at once
constexpr int FIRST_EFFECT_STEP = 6;   // counts down; each step wipes one pair of columns

Player& player_at(int i) { return current_game->players[i]; }

// The colour of the leftmost settled cell of a row, 0 when it is empty.
int leftmost_colour(FieldRow row)
{
    for (int c = 0; c < FIELD_WIDTH; c++)
        if (row_cell(row, c) != 0)
            return row_cell(row, c);
    return 0;
}

// A player who is done has reached the line target of a B-type game.
bool is_done(int i)
{
    return (current_game->flags & GAME_B_TYPE) && player_at(i).lines == 0;
}

void reset_players_for_next_game()
{
    for (int number = 1; number <= 2; ++number) {
        reset_player(player_at(number - 1));   // the win count stays
        draw_field(number, FIELD_HEIGHT - 1);
        update_panel(number, false);
        draw_garbage_meter(number, 0);
        reset_drop_indicator(number);
    }
}

// A match started on a terminal too narrow for its two fields shows what it
// needs until the terminal grows, as a shrink during the match does.
void draw_match_screen()
{
    if (screen_fits())
        draw_two_player_screen();
    else
        repaint_screen();
}

}  // namespace

void reset_two_player()
{
    duel = TwoPlayerState{};
}

int play_match()
{
    draw_match_screen();
    bool decided = false;
    for (;;) {
        int result = play_match_game();
        if (result == NO_RESULT) {
            end_game_record(false, NO_WINNER);
            break;
        }
        decided = score_match_game(result);
        if (!between_games() || decided)
            break;
        begin_game_record();
        reset_players_for_next_game();
    }
    free_sequence();
    current_game->state = GAME_READY;
    return decided ? 1 : 0;
}

bool score_match_game(int result)
{
    free_sequence();
    if (result != DRAW_RESULT) {
        player_at(result - 1).score += 1;
        update_panel(result, false);
    }
    show_match_result(result);
    end_game_record(true, result == DRAW_RESULT ? MATCH_DRAW : result);
    return result != DRAW_RESULT && player_at(result - 1).score == WINS_TO_MATCH;
}

void begin_match_game(const std::array<int32_t, 2>& wins)
{
    for (int i = 0; i < 2; ++i)
        player_at(i).score = wins[i];   // a player's score counts the games won
    begin_game_record();
    reset_player(player_at(0));
    reset_player(player_at(1));
}

void play_one_match_game(const std::array<int32_t, 2>& wins)
{
    begin_match_game(wins);
    draw_match_screen();
    int result = play_match_game();
    if (result == NO_RESULT)
        end_game_record(false, NO_WINNER);
    else
        score_match_game(result);
    free_sequence();
    current_game->state = GAME_READY;
}

int play_match_game()
{
    reset_game_loop();   // nothing of the last game's keys counts in this one
    int lost = 0;
    if (!start_match_game())
        return NO_RESULT;
    spawn_from_sequence(player_at(0));
    spawn_from_sequence(player_at(1));
    while (lost == 0) {
        int16_t t = time_stamp(0);
        int who = 0;
        int r = read_duel_key(who);
        if (r == -2)
            return NO_RESULT;
        if (r == 2)
            continue;   // paused: the time away moves no countdown
        if (r == 0)
            finish_lock(player_at(who), duel.timers[who]);
        else
            tick_player(lost, who, t);
        tick_player(lost, 1 - who, t);
    }
    return decide_match_game(lost);
}

int decide_match_game(int lost)
{
    const bool b_type = current_game->flags & GAME_B_TYPE;
    if (lost == 3) {
        // Both stopped in the same pass: only a reached target tells them apart.
        if (b_type && is_done(0) != is_done(1))
            return is_done(0) ? 1 : 2;
        return DRAW_RESULT;
    }
    const int stopped = lost == 1 ? 0 : 1;
    return is_done(stopped) ? stopped + 1 : 2 - stopped;
}

int start_match_game()
{
    duel.timers = {};
    extend_sequence(0, SEQUENCE_STEP);
    Piece first{};
    init_piece(first, duel.sequence[0]);
    draw_next_piece(1, &first);
    draw_next_piece(2, &first);
    return wait_for_start(0);
}

int between_games()
{
    current_game->state = GAME_ENDED;
    // Keys hammered as the game ended must not skip the result.
    int remaining = BETWEEN_GAMES_MS;
    while (remaining > 0) {
        int16_t t = time_stamp(0);
        int c = game_key(remaining, READ_GAME) & KEY_CODE_MASK;
        if (c == KEY_REDRAW)
            repaint_screen();
        if (c == KEY_ENTER)
            return 1;
        if (c == KEY_ESC)
            return 0;
        remaining -= elapsed_since(t);
    }
    return handle_game_key(game_key_repainting(0), KEYS_NO_MOVES) == -2 ? 0 : 1;
}

int spawn_from_sequence(Player& player)
{
    if (player.piece.y < 0)
        return 0;
    const int number = player_number(player);
    mark_new_piece(number);
    std::vector<uint8_t>& sequence = duel.sequence;
    int16_t& own = duel.read_index[number - 1];
    int16_t& other = duel.read_index[2 - number];
    if (own + 1 >= static_cast<int>(sequence.size())) {
        // Only the entries from the slower player on are still to be read;
        // the slower player is the other one here, at or behind own.
        std::copy(sequence.begin() + other, sequence.begin() + own + 1, sequence.begin());
        own = static_cast<int16_t>(own - other);
        other = 0;
        sequence.resize(own + 1);
        extend_sequence(own + 1, SEQUENCE_STEP);
    }
    init_piece(player.piece, sequence[own++]);
    Piece next{};
    init_piece(next, sequence[own]);
    draw_next_piece(number, &next);
    DuelTimers& timers = duel.timers[number - 1];
    timers.fall_ms = player.fall_delay;
    timers.hold_ms = 0;
    if (!step_down(player, false) || !step_down(player, false))
        return 0;
    update_drop_indicator(number, 0);
    finish_area(AREA_SCREEN);
    park_cursor();
    return 1;
}

void tick_player(int& lost, int i, int16_t start)
{
    Player& player = player_at(i);
    if (advance_player(player, duel.timers[i], elapsed_since(start)) == 0 && spawn_from_sequence(player) == 0)
        lost |= 1 << i;
}

int advance_player(Player& player, DuelTimers& timers, int elapsed_ms)
{
    if (timers.hold_ms != 0) {
        timers.hold_ms = static_cast<int16_t>(timers.hold_ms - elapsed_ms);
        if (timers.fall_ms != 0)   // entry delay
            return timers.hold_ms > 0 ? 1 : 0;
        if (timers.lock_start_shape != 0) {
            if (check_lock(player, timers) == 0)
                finish_lock(player, timers);
            return 1;
        }
        if (timers.hold_ms <= 0 && clear_step(player, timers, false) == 0)
            begin_entry_delay(player, timers);
        return 1;
    }
    // At most one gravity step per call.
    timers.fall_ms = static_cast<int16_t>(timers.fall_ms - elapsed_ms);
    if (timers.fall_ms > 0)
        return 1;
    if (step_down(player, false))
        timers.fall_ms = player.fall_delay;
    else
        start_lock(player, timers);
    return 1;
}

int next_deadline()
{
    auto countdown = [](const DuelTimers& timers) {
        return timers.hold_ms != 0 ? timers.hold_ms : timers.fall_ms;
    };
    return std::min(countdown(duel.timers[0]), countdown(duel.timers[1]));
}

int read_duel_key(int& who)
{
    KeyCode key = game_key(next_deadline(), READ_GAME);
    who = 0;
    if (key == 0)
        return -1;
    if (key & READ_PLAYER2)
        who = 1;
    const DuelTimers& timers = duel.timers[who];
    // The entry delay and the clear effect take no moves and, as in the
    // one-player game, no pause.
    bool waiting = timers.hold_ms != 0 && (timers.fall_ms != 0 || timers.clearing_rows[0] != 0);
    return handle_game_key(key, waiting ? KEYS_WHILE_WAITING : 0);
}

int pause_match(bool repaint)
{
    int16_t paused_at = time_stamp(0);
    current_game->state = GAME_PAUSED;
    if (repaint)
        repaint_screen();   // the paused fields: the game is paused now
    else
        show_match_pause(pause_question());
    // Any key of the keyboard ends it, bound or not, as the pause says.
    if (end_pause(paused_at, 0) == -2)
        return -2;
    current_game->state = GAME_RUNNING;
    draw_field(1, FIELD_HEIGHT - 1);
    draw_field(2, FIELD_HEIGHT - 1);
    finish_area(AREA_SCREEN);
    park_cursor();
    return 2;
}

void start_lock(Player& player, DuelTimers& timers)
{
    timers.fall_ms = 0;
    timers.hold_ms = LOCK_DELAY_MS;
    timers.lock_prev_x = timers.lock_cur_x = player.piece.x;
    timers.lock_start_shape = timers.lock_cur_shape = player.piece.shape;
}

int check_lock(Player& player, DuelTimers& timers)
{
    const Piece& piece = player.piece;
    if (!is_resting(piece, player)) {
        // Slid or turned off its support: it falls again, one row at once.
        timers.hold_ms = 0;
        timers.fall_ms = player.fall_delay;
        timers.lock_start_shape = 0;
        step_down(player, false);
        return 1;
    }
    if (timers.hold_ms <= 0)
        return 0;
    // Every slide or turn to a new position gives the full delay again;
    // sliding back, or turning back to the landing shape, locks at once.
    if (piece.x != timers.lock_cur_x) {
        if (piece.x == timers.lock_prev_x)
            return 0;
        timers.hold_ms = LOCK_DELAY_MS;
        timers.lock_prev_x = timers.lock_cur_x;
        timers.lock_cur_x = piece.x;
    } else if (piece.shape != timers.lock_cur_shape) {
        if (piece.shape == timers.lock_start_shape)
            return 0;
        timers.hold_ms = LOCK_DELAY_MS;
        timers.lock_cur_shape = piece.shape;
    }
    return 1;
}

void finish_lock(Player& player, DuelTimers& timers)
{
    const FullRows full_rows = lock_piece(player);
    if (full_rows[0] == 0) {
        end_drawing_step(player_number(player));
        begin_entry_delay(player, timers);
    } else {
        timers.fall_ms = 0;
        timers.clearing_rows = full_rows;
        clear_step(player, timers, true);
        send_garbage(timers);
    }
    timers.lock_start_shape = 0;
}

// The rows are gone from the field data already; this only animates.
int clear_step(Player& player, DuelTimers& timers, bool first)
{
    const int number = player_number(player);
    const int lines = full_row_count(timers.clearing_rows);
    if (first)
        timers.effect_step = FIRST_EFFECT_STEP;
    const int s = --timers.effect_step;
    if (s == 0) {
        draw_field(number, timers.clearing_rows[lines - 1] - 1);
        timers.clearing_rows.fill(0);
        return 0;
    }
    // Wipe from the middle outwards: columns 4 and 5 first, 0 and 9 last.
    for (int i = lines - 1; i >= 0; --i)
        erase_mirrored_cells(number, timers.clearing_rows[i] - 1, s - 1);
    end_drawing_step(number);
    timers.hold_ms = CLEAR_STEP_MS;
    return s;
}

void send_garbage(DuelTimers& timers)
{
    const int rows = GARBAGE_SENT[full_row_count(timers.clearing_rows)];
    if (rows == 0)
        return;
    const int opponent = &timers == &duel.timers[0] ? 2 : 1;
    DuelTimers& received = duel.timers[opponent - 1];
    received.pending_garbage = static_cast<int8_t>(std::min(received.pending_garbage + rows, MAX_PENDING_GARBAGE));
    draw_garbage_meter(opponent, received.pending_garbage);
}

void begin_entry_delay(Player& player, DuelTimers& timers)
{
    timers.fall_ms = player.fall_delay;
    timers.hold_ms = ENTRY_DELAY_MS;
    receive_garbage(player, timers);
}

// Garbage arrives only here, after the player's own piece has locked,
// never under a falling piece.
void receive_garbage(Player& player, DuelTimers& timers)
{
    if (timers.pending_garbage == 0)
        return;
    const int number = player_number(player);
    FieldRows& rows = player.rows;
    while (timers.pending_garbage > 0 && rows[0] == 0) {
        std::copy(rows.begin() + 1, rows.end(), rows.begin());
        rows[FIELD_HEIGHT - 1] = 0;
        add_garbage_row(player, timers);
        draw_field(number, FIELD_HEIGHT - 1);
        timers.pending_garbage -= 1;
    }
    reset_drop_indicator(number);
    draw_garbage_meter(number, timers.pending_garbage);
    // The rows did not fit: the next piece reports that this player cannot go on.
    if (timers.pending_garbage > 0)
        player.piece.y = -1;
}

void add_garbage_row(Player& player, DuelTimers& timers)
{
    if (timers.gap_column == 0 || timers.gap_uses == GAP_ROWS) {
        int column = 0;
        do
            column = random_below(FIELD_WIDTH) + 1;
        while (column == timers.gap_column);
        timers.gap_column = static_cast<uint8_t>(column);
        timers.gap_uses = 0;
    }
    timers.gap_uses += 1;
    int colour = leftmost_colour(player.rows[FIELD_HEIGHT - 2]);
    if (colour == 0)
        colour = 1;
    FieldRow row = 0;
    for (int c = 0; c < FIELD_WIDTH; c++)
        if (c != timers.gap_column - 1)
            row |= static_cast<FieldRow>(colour) << (CELL_BITS * c);
    player.rows[FIELD_HEIGHT - 1] = row;
}

void extend_sequence(int from, int count)
{
    const size_t end = static_cast<size_t>(from + count);
    if (end > duel.sequence.size()) {
        if (!duel.release_registered) {
            atexit(free_sequence);
            duel.release_registered = true;
        }
        duel.sequence.resize(end);
    }
    for (size_t i = static_cast<size_t>(from); i < end; ++i)
        duel.sequence[i] = static_cast<uint8_t>(random_below(PIECE_TYPES));
}

void free_sequence()
{
    std::vector<uint8_t>().swap(duel.sequence);
    duel.read_index = {0, 0};
}
